/*
 * Appends each message and its title to a list in call order and displays nothing.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/platform/MessageBox.h"

namespace eng {

// Remembers every message shown (tests, automation).
class RecordingMessageBox : public MessageBox {
public:
    struct Shown {
        std::string message;
        std::string title;
        // Compares both strings, so recorded entries can be checked directly against expected
        // ones.
        bool operator==(const Shown&) const = default;
    };
    void show(const std::string& message, const std::string& title) override {
        m_shown.push_back({message, title});
    }
    // A live reference: later show() calls grow the list and can invalidate iterators into it.
    const std::vector<Shown>& shown() const { return m_shown; }

private:
    std::vector<Shown> m_shown;
};

}  // namespace eng
