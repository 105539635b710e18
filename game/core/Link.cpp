/*
 * Logs calls through an empty Link, using a separate log-once key per name.
 */
#include "game/core/Link.h"

#include <string>

#include "engine/platform/Log.h"

void logMissingLink(const char* what) {
    eng::logOnce(eng::LogLevel::Warn, "Link", std::string("missing:") + what, "no %s is installed", what);
}
