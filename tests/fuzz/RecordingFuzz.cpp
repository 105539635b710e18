// The recording reader (`picturo --replay FILE`): the input is a recording file. A damaged one is
// refused with its line; one that is read must be written back by the recorder's own line writers into
// a recording that reads again, with the same events.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "app/desktop/Recording.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::quietLogs();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    Recording rec;
    std::string error;
    if (!Recording::parse(in, rec, error)) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    std::string text =
        Recording::startLine(rec.seed, rec.frame, rec.clock, rec.desktopHost, rec.store) + "\n";
    for (const RecordedEvent& e : rec.events) text += Recording::eventLine(e) + "\n";
    text += Recording::endLine(rec.endFrame, rec.endStore, rec.endTree) + "\n";
    std::istringstream again(text);
    Recording back;
    if (!Recording::parse(again, back, error)) {
        std::fprintf(stderr, "a recording read and written back does not read again: %s\n", error.c_str());
        std::abort();
    }
    if (back.events.size() != rec.events.size() || back.seed != rec.seed || back.endFrame != rec.endFrame)
        std::abort();
    return 0;
}
