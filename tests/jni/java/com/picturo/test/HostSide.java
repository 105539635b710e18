package com.picturo.test;

import com.picturo.game.HostBridge;

/**
 * Plays the host layer's part for the callbacks: Java code calling the bridge's native methods, as the
 * application's purchase, advert and consent code does. Banner values come as text so that every float
 * (NaN, the infinities, values beyond the int range) reaches the native side exactly as Java holds it.
 */
public final class HostSide {
    private HostSide() {}

    public static void initialiseNative() {
        HostBridge.nativeInit();
    }

    public static void purchased(int product) {
        HostBridge.handleIAPComplete(product);
    }

    public static void consentNeeded() {
        HostBridge.handlePromptConsent();
    }

    public static void videoWatched() {
        HostBridge.handleVideoCompleted();
    }

    public static void bannerLoaded(String passThrough, String height) {
        HostBridge.handleBannerAdLoaded(Float.parseFloat(passThrough), Float.parseFloat(height));
    }
}
