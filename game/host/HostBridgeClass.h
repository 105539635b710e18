#pragma once

// The host bridge class in slash-separated form ("com/picturo/game/HostBridge"): a build setting.
const char* hostBridgeClassName();
