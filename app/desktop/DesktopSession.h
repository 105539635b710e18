#pragma once
#include <cstdio>
#include <memory>

#include "app/desktop/CommandLine.h"

namespace eng {
class Application;
}
class AutomationDriver;

// One run of the executable: sets up the engine's services from the command line, launches the
// application object and drives it, either in a window with the real frame loop or headless under the
// automation protocol, and shuts everything down in order (the store is flushed at every normal end).
class DesktopSession {
public:
    explicit DesktopSession(const CommandLine& options);
    ~DesktopSession();

    // Returns the process exit code.
    int run();

private:
    void setUpServices();
    std::unique_ptr<AutomationDriver> makeDriver();
    int runHeadless(AutomationDriver& driver);
    int runWindow(AutomationDriver* driver);
    void shutDown();
    // Writes one answer line to the protocol's output.
    void answer(const std::string& line);

    CommandLine m_options;
    std::unique_ptr<eng::Application> m_app;
    FILE* m_answers = nullptr;
    bool m_shutDown = false;
};
