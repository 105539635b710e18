/*
 * Holds the one process-wide message box and routes message() to it, creating the logging one on
 * first use.
 */
#include "engine/platform/MessageBox.h"

#include "engine/platform/LogMessageBox.h"

namespace eng {

namespace {
std::unique_ptr<MessageBox> s_impl;
}

void MessageBox::setImplementation(std::unique_ptr<MessageBox> impl) {
    // Destroys the previous box, so pointers from get() go stale; null brings the default back at
    // the next get().
    s_impl = std::move(impl);
}

MessageBox* MessageBox::get() {
    if (!s_impl) s_impl = std::make_unique<LogMessageBox>();
    return s_impl.get();
}

void MessageBox::message(const std::string& message, const std::string& title) {
    get()->show(message, title);
}

}  // namespace eng
