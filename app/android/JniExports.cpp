#include <jni.h>

#include "app/android/JniNames.h"
#include "game/bridge/HostCallbacks.h"

// The host bridge class's native methods; the environment and class arguments are not used.
extern "C" {

JNIEXPORT void JNICALL PICTURO_JNI(handleIAPComplete)(JNIEnv*, jclass, jint product) {
    handleIAPComplete(product);
}

JNIEXPORT void JNICALL PICTURO_JNI(handlePromptConsent)(JNIEnv*, jclass) {
    handleShowConsent();
}

JNIEXPORT void JNICALL PICTURO_JNI(handleVideoCompleted)(JNIEnv*, jclass) {
    handleVideoCompleted();
}

JNIEXPORT void JNICALL PICTURO_JNI(handleBannerAdLoaded)(JNIEnv*, jclass, jfloat passThrough, jfloat height) {
    handleBannerAdLoadedFromHost(passThrough, height);
}

}  // extern "C"
