/*
 * Stands in when there is no host: it logs the method under the configured class name and answers
 * 0.
 */
#include "game/host/NullHost.h"

#include "engine/platform/Log.h"
#include "game/host/HostBridgeClass.h"

int NullHost::call(const HostCall& call) {
    ENG_LOGE("host", "no host: static method %s.%s%s not found, call skipped", hostBridgeClassName(),
             call.method.c_str(), call.signature.c_str());
    return 0;
}
