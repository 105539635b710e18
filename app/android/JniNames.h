#pragma once

// PICTURO_JNI(method) is the JNI short name of a native method of the host bridge class, e.g.
// Java_com_picturo_game_HostBridge_handleVideoCompleted. The build derives PICTURO_JNI_PREFIX from the
// class name setting, so the exports follow the class wherever it is moved.
#ifndef PICTURO_JNI_PREFIX
#error "PICTURO_JNI_PREFIX must be set by the build"
#endif
#define PICTURO_JNI_CAT2(a, b) a##b
#define PICTURO_JNI_CAT(a, b) PICTURO_JNI_CAT2(a, b)
#define PICTURO_JNI(method) PICTURO_JNI_CAT(PICTURO_JNI_PREFIX, method)
