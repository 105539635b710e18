#include <jni.h>

#include <cmath>
#include <limits>

#include "app/android/JniNames.h"
#include "game/bridge/HostCallbacks.h"

namespace {
// Truncation toward zero; a value no int can hold (NaN, infinities, huge values) would be undefined
// behaviour to convert, so NaN gives 0 and the rest the nearest int.
int truncateToInt(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0f) return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}
}  // namespace

// The host bridge class's native methods; the environment and class arguments are not used.
extern "C" {

JNIEXPORT void JNICALL PICTURO_JNI(handleIAPComplete)(JNIEnv*, jclass, jint product) {
    handleIAPComplete(product);
}

JNIEXPORT void JNICALL PICTURO_JNI(handlePromptConsent)(JNIEnv*, jclass) { handleShowConsent(); }

JNIEXPORT void JNICALL PICTURO_JNI(handleVideoCompleted)(JNIEnv*, jclass) { handleVideoCompleted(); }

JNIEXPORT void JNICALL PICTURO_JNI(handleBannerAdLoaded)(JNIEnv*, jclass, jfloat passThrough, jfloat height) {
    handleBannerAdLoaded(truncateToInt(passThrough), truncateToInt(height));
}

}  // extern "C"
