#include "app/desktop/DesktopSession.h"

#include <SDL.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <iostream>
#include <mutex>
#include <thread>

#include "app/desktop/AutomationDriver.h"
#include "app/desktop/DemoApplication.h"
#include "engine/backend/sdl/OffscreenRenderer.h"
#include "engine/backend/sdl/SdlFrameLoop.h"
#include "engine/backend/sdl/SdlInput.h"
#include "engine/backend/sdl/SdlWindow.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/resource/FileUtils.h"
#include "engine/store/KeyValueStore.h"

namespace {

constexpr const char* kTag = "picturo";

// The application object the executable runs. The game's own application takes over here.
std::unique_ptr<eng::Application> makeApplication() {
    return std::make_unique<DemoApplication>();
}

// Command lines read on a worker thread and run on the main thread between frames.
class LineQueue {
public:
    void push(std::string line) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(std::move(line));
    }
    void close() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
    }
    // False when the queue is empty; `closed` tells whether more can come.
    bool pop(std::string& line, bool& closed) {
        std::lock_guard<std::mutex> lock(m_mutex);
        closed = m_closed;
        if (m_lines.empty()) return false;
        line = std::move(m_lines.front());
        m_lines.pop_front();
        return true;
    }

private:
    std::mutex m_mutex;
    std::deque<std::string> m_lines;
    bool m_closed = false;
};

}  // namespace

DesktopSession::DesktopSession(const CommandLine& options) : m_options(options) {
    if (m_options.headless) m_options.automation = true;
}

DesktopSession::~DesktopSession() {
    shutDown();
    if (m_answers) std::fclose(m_answers);
}

void DesktopSession::answer(const std::string& line) {
    if (!m_answers) return;
    std::fputs(line.c_str(), m_answers);
    std::fputc('\n', m_answers);
    std::fflush(m_answers);
}

void DesktopSession::setUpServices() {
    auto* fu = eng::FileUtils::getInstance();
    std::string assets = m_options.assetsDir.empty() ? CommandLine::defaultAssetsDir() : m_options.assetsDir;
    fu->setSearchPaths({assets});
    if (!m_options.dataDir.empty()) fu->setWritablePath(m_options.dataDir);
    ENG_LOGI(kTag, "assets %s, data %s", assets.c_str(), fu->getWritablePath().c_str());
}

std::unique_ptr<AutomationDriver> DesktopSession::makeDriver() {
    AutomationDriver::Hooks hooks;
    hooks.screenshot = [](const std::string& path, std::string& error) {
        if (!eng::Director::getInstance()->getRunningScene()) {
            error = "no scene is running";
            return false;
        }
        if (!eng::OffscreenRenderer::saveScreenshot(path)) {
            error = "cannot write '" + path + "'";
            return false;
        }
        return true;
    };
    hooks.flushStore = [] { eng::KeyValueStore::getInstance()->flush(); };
    return std::make_unique<AutomationDriver>(std::move(hooks));
}

int DesktopSession::run() {
    if (m_options.automation) {
        // Answers keep the real standard output; anything else that prints there (a library, a stray
        // debug line) goes to the log on standard error instead of breaking the protocol.
        int fd = dup(STDOUT_FILENO);
        if (fd >= 0) m_answers = fdopen(fd, "w");
        if (!m_answers) {
            ENG_LOGE(kTag, "cannot keep standard output for the answers");
            return 1;
        }
        dup2(STDERR_FILENO, STDOUT_FILENO);
    }
    setUpServices();

    if (!m_options.headless) {
        const eng::Size frame = m_options.frame;
        eng::Application::setViewFactory([frame](const std::string& name) -> std::unique_ptr<eng::View> {
            std::string error;
            auto window = eng::SdlWindow::create(name, frame, error);
            if (!window) ENG_LOGE(kTag, "%s", error.c_str());
            return window;
        });
    } else {
        const eng::Size frame = m_options.frame;
        eng::Application::setViewFactory(
            [frame](const std::string& name) { return std::make_unique<eng::View>(name, frame); });
    }
    // The frame the view reports when the application makes one without the factory.
    eng::Director::getInstance()->setFrameSize(m_options.frame);

    std::unique_ptr<AutomationDriver> driver;
    if (m_options.automation) driver = makeDriver();

    m_app = makeApplication();
    if (!m_app->launch()) {
        shutDown();
        return 1;
    }
    int code = 0;
    auto* window = dynamic_cast<eng::SdlWindow*>(eng::Application::getView());
    if (m_options.headless || !window) {
        if (!m_options.headless) {
            ENG_LOGE(kTag, "no window could be opened (use --headless to run without one)");
            shutDown();
            return 1;
        }
        code = runHeadless(*driver);
    } else {
        code = runWindow(driver.get());
    }
    shutDown();
    return code;
}

int DesktopSession::runHeadless(AutomationDriver& driver) {
    std::string line;
    while (!driver.quitRequested() && std::getline(std::cin, line)) answer(driver.execute(line));
    // The end of input ends the session as `quit` does.
    driver.quit();
    return 0;
}

int DesktopSession::runWindow(AutomationDriver* driver) {
    auto* window = static_cast<eng::SdlWindow*>(eng::Application::getView());
    eng::SdlInput input(*window);
    eng::SdlFrameLoop loop(*window, input);

    auto queue = std::make_shared<LineQueue>();
    if (driver) {
        // Blocked in a read when the window closes: left behind, ended with the process.
        std::thread([queue] {
            std::string line;
            while (std::getline(std::cin, line)) queue->push(line);
            queue->close();
        }).detach();
    }
    loop.run([&]() {
        if (!driver) return true;
        std::string line;
        bool closed = false;
        while (queue->pop(line, closed)) {
            answer(driver->execute(line));
            if (driver->quitRequested()) return false;
        }
        return !closed;
    });
    if (driver) driver->quit();
    else eng::KeyValueStore::getInstance()->flush();
    return 0;
}

void DesktopSession::shutDown() {
    if (m_shutDown) return;
    m_shutDown = true;
    eng::Director::destroyInstance();
    m_app.reset();
    eng::Application::setView(nullptr);
    eng::Application::setViewFactory({});
    eng::KeyValueStore::destroyInstance();
}
