/*
 * Turns a message box into one info log line, title first, without waiting for the player.
 */
#include "engine/platform/LogMessageBox.h"

#include "engine/platform/Log.h"

namespace eng {

void LogMessageBox::show(const std::string& message, const std::string& title) {
    ENG_LOGI("MessageBox", "%s: %s", title.c_str(), message.c_str());
}

}  // namespace eng
