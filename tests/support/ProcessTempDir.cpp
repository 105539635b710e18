#include "tests/support/ProcessTempDir.h"

#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Whether a process of that id is running (one of another user counts as running).
bool running(pid_t pid) {
    return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

// Removes PREFIX-PID-* directories whose process has ended without removing its own. Only those an
// hour old: a process id tells nothing of a process that another PID namespace sharing the folder runs,
// and no test process lives that long.
void removeOrphans(const fs::path& tmp, const std::string& prefix) {
    const auto cutoff = fs::file_time_type::clock::now() - std::chrono::hours(1);
    std::error_code ec;
    for (fs::directory_iterator it(tmp, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix + "-", 0) != 0) continue;
        const std::string rest = name.substr(prefix.size() + 1);
        const std::size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string::npos || rest.find_first_not_of("0123456789") != dash) continue;
        const pid_t pid = static_cast<pid_t>(std::strtol(rest.substr(0, dash).c_str(), nullptr, 10));
        std::error_code removeError;
        if (running(pid) || !it->is_directory(removeError)) continue;
        const auto written = fs::last_write_time(it->path(), removeError);
        if (!removeError && written < cutoff) fs::remove_all(it->path(), removeError);
    }
}

}  // namespace

ProcessTempDir::ProcessTempDir(const std::string& prefix) : m_owner(getpid()) {
    std::error_code ec;
    const fs::path tmp = fs::temp_directory_path(ec);
    if (ec) return;
    removeOrphans(tmp, prefix);
    std::string pattern = (tmp / (prefix + "-" + std::to_string(m_owner) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data())) m_path = pattern;
}

ProcessTempDir::~ProcessTempDir() {
    if (m_path.empty() || getpid() != m_owner) return;
    std::error_code ec;
    fs::remove_all(m_path, ec);
}
