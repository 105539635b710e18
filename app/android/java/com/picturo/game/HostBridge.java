package com.picturo.game;

/**
 * The host bridge class: the static methods the native game library calls, and the four native
 * callbacks through which the host reports back.
 *
 * <p>The platform side of the application installs a {@link Delegate} that does the real work (adverts,
 * purchases, analytics, achievements, haptics, consent, the store page). Without one, every call is a
 * no-op that answers 0 or false, which the game treats as "nothing happened".
 *
 * <p>Every method is called on the engine's thread and must return at once; results that take time come
 * back through the native callbacks, which must be called on the engine's thread too.
 */
public final class HostBridge {
    /** The host's side of every call the game makes. */
    public interface Delegate {
        int getPlatform();
        void showRewardVideo(String placement);
        void trackEvent(String eventName, String jsonParams);
        void showFullscreenAd(String placement);
        void showBannerAd();
        void hideBannerAd();
        void rateApp();
        void showAchievements();
        void completeAchievement(int achievement);
        void startPurchase(int product);
        void trackEventKochava(String eventName);
        void requestUserData();
        void notifyConsent(int accepted);
        void hapticFeedback(int level);
        boolean isAdCapped(int kind, String placement);
        void trackFirebaseEvent(String eventName);
    }

    private static volatile Delegate delegate;

    private HostBridge() {}

    public static void setDelegate(Delegate d) {
        delegate = d;
    }

    public static Delegate getDelegate() {
        return delegate;
    }

    // ---- called by the game ----

    public static int getPlatform() {
        Delegate d = delegate;
        return d == null ? 0 : d.getPlatform();
    }

    public static void showRewardVideo(String placement) {
        Delegate d = delegate;
        if (d != null) d.showRewardVideo(placement);
    }

    public static void trackEvent(String eventName, String jsonParams) {
        Delegate d = delegate;
        if (d != null) d.trackEvent(eventName, jsonParams);
    }

    public static void showFullscreenAd(String placement) {
        Delegate d = delegate;
        if (d != null) d.showFullscreenAd(placement);
    }

    public static void showBannerAd() {
        Delegate d = delegate;
        if (d != null) d.showBannerAd();
    }

    public static void hideBannerAd() {
        Delegate d = delegate;
        if (d != null) d.hideBannerAd();
    }

    public static void rateApp() {
        Delegate d = delegate;
        if (d != null) d.rateApp();
    }

    public static void showAchievements() {
        Delegate d = delegate;
        if (d != null) d.showAchievements();
    }

    public static void completeAchievement(int achievement) {
        Delegate d = delegate;
        if (d != null) d.completeAchievement(achievement);
    }

    public static void startPurchase(int product) {
        Delegate d = delegate;
        if (d != null) d.startPurchase(product);
    }

    public static void trackEventKochava(String eventName) {
        Delegate d = delegate;
        if (d != null) d.trackEventKochava(eventName);
    }

    public static void requestUserData() {
        Delegate d = delegate;
        if (d != null) d.requestUserData();
    }

    public static void notifyConsent(int accepted) {
        Delegate d = delegate;
        if (d != null) d.notifyConsent(accepted);
    }

    public static void hapticFeedback(int level) {
        Delegate d = delegate;
        if (d != null) d.hapticFeedback(level);
    }

    public static boolean isAdCapped(int kind, String placement) {
        Delegate d = delegate;
        return d != null && d.isAdCapped(kind, placement);
    }

    public static void trackFirebaseEvent(String eventName) {
        Delegate d = delegate;
        if (d != null) d.trackFirebaseEvent(eventName);
    }

    // ---- implemented by the game (libpicturo) ----

    /**
     * Initialises the game's native side: creates its application object. Called once the library is
     * loaded and before the engine starts; a second call replaces the object.
     */
    public static native void nativeInit();

    /** A purchase of {@code product} (1 to 6) completed. */
    public static native void handleIAPComplete(int product);

    /** The player must be shown the terms and consent screen. */
    public static native void handlePromptConsent();

    /** The rewarded video last requested was watched to the end. */
    public static native void handleVideoCompleted();

    /** A banner was loaded: {@code passThrough} is not used; {@code height} is in device pixels. */
    public static native void handleBannerAdLoaded(float passThrough, float height);
}
