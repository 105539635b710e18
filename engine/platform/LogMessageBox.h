#pragma once
#include "engine/platform/MessageBox.h"

namespace eng {

// The default message box: one info line in the log.
class LogMessageBox : public MessageBox {
public:
    void show(const std::string& message, const std::string& title) override;
};

}  // namespace eng
