#pragma once
#include <memory>
#include <string>

namespace eng {

// A modal notice to the player. The active implementation is process-wide; the default writes the
// message to the log (the window build may install one that shows a real dialog).
class MessageBox {
public:
    virtual ~MessageBox() = default;
    virtual void show(const std::string& message, const std::string& title) = 0;

    static void setImplementation(std::unique_ptr<MessageBox> impl);
    static MessageBox* get();
    // Shorthand for get()->show(message, title).
    static void message(const std::string& message, const std::string& title);
};

}  // namespace eng
