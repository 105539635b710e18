// Runs a fuzz target's entry point over files and directories of inputs, without libFuzzer: the corpus
// replay that every build (GCC ones included) runs as a test.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Defined by the fuzz target linked with this program, one target for each executable.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

namespace {
// Returns 1 only for a file that can't be opened. A target reports a bad input by aborting, which
// ends the whole replay.
int runFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    int failures = 0, inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg)) {
            // Directory order is unspecified, so sorting makes each run replay in the same order.
            // Subdirectories are not entered.
            std::vector<std::filesystem::path> files;
            for (const auto& e : std::filesystem::directory_iterator(arg))
                if (e.is_regular_file()) files.push_back(e.path());
            std::sort(files.begin(), files.end());
            // Unreadable files count as inputs too, and as failures.
            for (const auto& f : files) failures += runFile(f), ++inputs;
        } else {
            failures += runFile(arg), ++inputs;
        }
    }
    std::printf("%d inputs replayed\n", inputs);
    // Without this, an empty or wrongly named corpus directory would pass as a successful test.
    if (inputs == 0) {
        std::fprintf(stderr, "no inputs\n");
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
