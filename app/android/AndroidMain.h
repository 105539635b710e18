#pragma once
#include <jni.h>

class AppDelegate;

extern "C" {
// The library initialisation entry: the host calls it before the engine launches the application. It
// creates the application object; a second call replaces the held one, which is destroyed. The
// environment is not used.
JNIEXPORT void picturo_android_app_init(JNIEnv* env);
}

// The application object the entry holds, or null before the first call.
AppDelegate* picturoHeldApplication();
