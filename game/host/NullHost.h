#pragma once
#include "game/host/Host.h"

// The host of a build without a host layer: every call logs the missing method and returns 0 / false,
// exactly what a host bridge class without that method would give.
class NullHost : public Host {
public:
    int call(const HostCall& call) override;
};
