#pragma once
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "engine/platform/MessageBox.h"

// The engine's message box on the desktop. Headless, a message is only recorded (for the automation's
// `messages`); with a window it is also shown: as the system's message box (SDL's, modal like the
// platform's) when the game is played by hand, or as an in-game notice with an OK button when an
// automation script drives the window, so that no modal loop holds the protocol up. An in-game notice
// is also the fallback when the system cannot show its box.
class DesktopMessageBox : public eng::MessageBox {
public:
    enum class Presentation { RecordOnly, InGameNotice, SystemBox };
    struct Shown {
        std::string title;
        std::string text;
    };

    // The record keeps the newest messages; older ones are dropped and counted, as the other records.
    static constexpr std::size_t kKeptMessages = 10'000;

    DesktopMessageBox(Presentation presentation, bool record);

    void show(const std::string& message, const std::string& title) override;
    // The messages shown since the last take, oldest first.
    std::vector<Shown> takeShown();
    // Messages dropped from the record since the last take.
    std::size_t takeDropped();

private:
    Presentation m_presentation;
    bool m_record;
    std::deque<Shown> m_shown;
    std::size_t m_dropped = 0;
};
