/*
 * Logs each message, keeps a bounded record of it when recording is on, then presents it according
 * to the mode fixed at construction. The record is filled by show and emptied by takeShown, while
 * the drop count is taken separately.
 */
#include "app/desktop/DesktopMessageBox.h"

#include <utility>

#include "app/desktop/DesktopOverlay.h"
#include "engine/backend/sdl/SdlMessageBox.h"
#include "engine/platform/Log.h"

namespace {
constexpr const char* kTag = "MessageBox";
}

DesktopMessageBox::DesktopMessageBox(Presentation presentation, bool record)
    : m_presentation(presentation), m_record(record) {}

void DesktopMessageBox::show(const std::string& message, const std::string& title) {
    ENG_LOGI(kTag, "%s: %s", title.c_str(), message.c_str());
    // Recorded before presenting, because the system box below blocks until it is closed.
    if (m_record) {
        m_shown.push_back({title, message});
        // Message 10,001 pushes out the oldest, so 10,000 stay and the count rises by one.
        if (m_shown.size() > kKeptMessages) {
            m_shown.pop_front();
            ++m_dropped;
        }
    }
    switch (m_presentation) {
        case Presentation::RecordOnly:
            return;
        case Presentation::SystemBox:
            // Blocks until the player closes it, as a modal box does; the game's frames wait meanwhile.
            if (eng::SdlMessageBox::showSystemBox(message, title)) return;
            // Reached only when the system box could not be shown.
            [[fallthrough]];
        case Presentation::InGameNotice:
            if (!DesktopOverlay::show(title, message, {{"OK", {}}}))
                ENG_LOGW(kTag, "no scene to show the message on");
            return;
    }
}

std::vector<DesktopMessageBox::Shown> DesktopMessageBox::takeShown() {
    std::vector<Shown> shown(m_shown.begin(), m_shown.end());
    m_shown.clear();
    return shown;
}

std::size_t DesktopMessageBox::takeDropped() {
    // Returns the count and resets it in one step; takeShown leaves it alone.
    return std::exchange(m_dropped, 0);
}
