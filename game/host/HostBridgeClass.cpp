/*
 * Hands out the bridge class name compiled in by the build.
 */
#include "game/host/HostBridgeClass.h"

#ifndef PICTURO_HOST_CLASS
#error "PICTURO_HOST_CLASS must name the host bridge class (set by the build)"
#endif

const char* hostBridgeClassName() {
    return PICTURO_HOST_CLASS;
}
