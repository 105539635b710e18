#include <jni.h>

#include "app/android/AndroidMain.h"
#include "app/android/JniNames.h"
#include "game/bridge/HostCallbacks.h"

// The host bridge class's native methods; the class argument is not used.
extern "C" {

// The library initialisation entry as the host reaches it: a native method of its bridge class.
JNIEXPORT void JNICALL PICTURO_JNI(nativeInit)(JNIEnv* env, jclass) {
    picturo_android_app_init(env);
}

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
