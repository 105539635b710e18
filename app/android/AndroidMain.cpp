#include "app/android/AndroidMain.h"

#include <memory>

#include "app/android/JniHostHolder.h"
#include "engine/platform/Log.h"
#include "game/app/AppDelegate.h"

namespace {
// Destroyed at process exit, the host first: calls the application object's teardown might make reach
// the null host (and are logged) instead of a host already gone.
std::unique_ptr<AppDelegate> s_app;
JniHostHolder s_jniHost;
}  // namespace

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    // From now on every PC function reaches the host bridge class in this JVM.
    s_jniHost.install(vm);
    return JNI_VERSION_1_6;
}

extern "C" JNIEXPORT void picturo_android_app_init(JNIEnv*) {
    ENG_LOGD("main", "picturo_android_app_init: creating the application object");
    // The new object exists before the old one goes, so there is always an application instance.
    auto app = std::make_unique<AppDelegate>();
    s_app = std::move(app);
}

AppDelegate* picturoHeldApplication() {
    return s_app.get();
}
