// The automation command parser: each input is a session of command lines run against the real game,
// headless. Every line must be answered with one JSON object, ok or an error, and nothing may crash.
// The screenshot hook is left out (it would write files where the input says); `quit` ends a session
// and the next input starts a new driver.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/desktop/AutomationDriver.h"
#include "engine/platform/Clock.h"
#include "engine/store/KeyValueStore.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::launchGameOnce();
    AutomationDriver::Hooks hooks;
    hooks.screenType = [] { return 2; };
    hooks.variant = [] { return std::string("w1600"); };
    hooks.clockNow = [] { return eng::Clock::nowSeconds64(); };
    hooks.setClock = [](int64_t s) { eng::Clock::setFixed(s); };
    hooks.flushStore = [] { eng::KeyValueStore::getInstance()->flush(); };
    AutomationDriver driver(hooks);

    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    int lines = 0;
    while (start <= input.size() && lines++ < 64 && !driver.quitRequested()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        const std::string line = input.substr(start, end - start);
        // Long advances are allowed by the protocol (up to an hour) but would make one input take
        // seconds; the parser is what is fuzzed here, so a session runs at most a minute of frames.
        if (line.rfind("advance", 0) == 0 && line.size() > 8 && std::atof(line.c_str() + 8) > 60) {
            start = end + 1;
            continue;
        }
        const std::string answer = driver.execute(line);
        if (answer.empty() || answer.front() != '{' || answer.back() != '}') std::abort();
        start = end + 1;
    }
    return 0;
}
