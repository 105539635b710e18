#pragma once
#include <sys/types.h>
#include <string>
#include <vector>

#include "engine/platform/UrlOpener.h"

namespace eng {

// Starts the desktop's opener ("xdg-open" by default) directly, without a shell, with the link as
// its one and only argument. Allowed links start with a scheme, so none can be read as an option.
// The opener runs on its own; finished ones are reaped on the next open and on destruction.
class DesktopUrlOpener : public UrlOpener {
public:
    explicit DesktopUrlOpener(std::string program = "xdg-open") : m_program(std::move(program)) {}
    ~DesktopUrlOpener() override;

    // Waits for every opener started so far (tests).
    void waitAll();

protected:
    bool doOpen(const std::string& url) override;

private:
    void reap(bool block);
    std::string m_program;
    std::vector<pid_t> m_children;
};

}  // namespace eng
