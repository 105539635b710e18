package com.picturo.test;

import com.picturo.game.HostBridge;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * A host for the JNI tests: records every call as "method\u0001arg\u0001arg...", answers from a table,
 * and throws from the methods it is told to.
 */
public final class RecordingDelegate implements HostBridge.Delegate {
    private static final char SEP = '\u0001';
    private static final List<String> calls = new ArrayList<>();
    private static final Map<String, Integer> answers = new HashMap<>();
    private static String throwFrom = "";
    private static boolean recording = true;
    private static long callCount = 0;

    /** Installs a fresh recorder as the host bridge's delegate. */
    public static void install() {
        calls.clear();
        answers.clear();
        throwFrom = "";
        recording = true;
        callCount = 0;
        HostBridge.setDelegate(new RecordingDelegate());
    }

    public static String[] takeCalls() {
        String[] out = calls.toArray(new String[0]);
        calls.clear();
        return out;
    }

    public static void setAnswer(String method, int value) {
        answers.put(method, value);
    }

    public static void setThrowFrom(String method) {
        throwFrom = method;
    }

    /** Off: calls are only counted (for long runs that must not grow the heap). */
    public static void setRecording(boolean on) {
        recording = on;
    }

    public static long getCallCount() {
        return callCount;
    }

    private static int record(String method, Object... args) {
        callCount++;
        if (recording) {
            StringBuilder b = new StringBuilder(method);
            for (Object a : args) b.append(SEP).append(a);
            calls.add(b.toString());
        }
        if (method.equals(throwFrom)) throw new IllegalStateException("host failure in " + method);
        Integer answer = answers.get(method);
        return answer == null ? 0 : answer;
    }

    @Override public int getPlatform() { return record("getPlatform"); }
    @Override public void showRewardVideo(String placement) { record("showRewardVideo", placement); }
    @Override public void trackEvent(String name, String json) { record("trackEvent", name, json); }
    @Override public void showFullscreenAd(String placement) { record("showFullscreenAd", placement); }
    @Override public void showBannerAd() { record("showBannerAd"); }
    @Override public void hideBannerAd() { record("hideBannerAd"); }
    @Override public void rateApp() { record("rateApp"); }
    @Override public void showAchievements() { record("showAchievements"); }
    @Override public void completeAchievement(int n) { record("completeAchievement", n); }
    @Override public void startPurchase(int product) { record("startPurchase", product); }
    @Override public void trackEventKochava(String name) { record("trackEventKochava", name); }
    @Override public void requestUserData() { record("requestUserData"); }
    @Override public void notifyConsent(int accepted) { record("notifyConsent", accepted); }
    @Override public void hapticFeedback(int level) { record("hapticFeedback", level); }
    @Override public boolean isAdCapped(int kind, String placement) { return record("isAdCapped", kind, placement) != 0; }
    @Override public void trackFirebaseEvent(String name) { record("trackFirebaseEvent", name); }
}
