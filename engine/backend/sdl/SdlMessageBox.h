#pragma once
#include <string>

#include "engine/platform/MessageBox.h"

namespace eng {

// The system's message box through SDL, over the game's window: a modal box with an OK button (on the
// phone the platform's dialog). The call returns when the player has closed it. Where the system can
// show none (no video, SDL's dummy driver) the message goes to the log.
class SdlMessageBox : public MessageBox {
public:
    void show(const std::string& message, const std::string& title) override;

    // Shows the box; false, with the reason logged, when the system cannot show one.
    static bool showSystemBox(const std::string& message, const std::string& title);
    // The caption of a message without a title: a box without one looks broken on most desktops.
    static constexpr const char* kUntitledCaption = "Picturo";
};

}  // namespace eng
