/*
 * Shows a message in SDL's modal box and falls back to the log when SDL reports failure.
 */
#include "engine/backend/sdl/SdlMessageBox.h"

#include <SDL.h>

#include "engine/backend/sdl/SdlWindow.h"
#include "engine/core/Application.h"
#include "engine/platform/Log.h"

namespace eng {

namespace {
constexpr const char* kTag = "MessageBox";
}

void SdlMessageBox::show(const std::string& message, const std::string& title) {
    if (!showSystemBox(message, title)) ENG_LOGI(kTag, "%s: %s", title.c_str(), message.c_str());
}

bool SdlMessageBox::showSystemBox(const std::string& message, const std::string& title) {
    // Null when there is no view or it is not an SDL window; SDL then shows the box without a
    // parent.
    auto* window = dynamic_cast<SdlWindow*>(Application::getView());
    const int rc =
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.empty() ? kUntitledCaption : title.c_str(),
                                 message.c_str(), window ? window->sdlWindow() : nullptr);
    // SDL returns 0 on success and a negative code on failure.
    if (rc == 0) return true;
    ENG_LOGW(kTag, "the system cannot show a message box: %s", SDL_GetError());
    return false;
}

}  // namespace eng
