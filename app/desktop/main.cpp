#include <cstdio>
#include <string>
#include <vector>

#include <SDL_main.h>

#include "app/desktop/CommandLine.h"
#include "app/desktop/DesktopSession.h"

// SDL's main on every platform (on Linux SDL leaves main as it is); the desktop only reads its
// command line here.
int main(int argc, char* argv[]) {
    std::vector<std::string> args(argv + 1, argv + argc);
    CommandLine options;
    std::string error;
    if (!options.parse(args, error)) {
        std::fprintf(stderr, "picturo: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(CommandLine::usage(), stdout);
        return 0;
    }
    DesktopSession session(options);
    return session.run();
}
