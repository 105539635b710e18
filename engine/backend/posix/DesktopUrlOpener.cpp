/*
 * Runs the opener as a child process and remembers its pid, so that later opens and the destructor
 * can collect the ended ones without waiting.
 */
#include "engine/backend/posix/DesktopUrlOpener.h"

#include <sys/wait.h>
#if !defined(__ANDROID__)
#include <spawn.h>
#endif

#include <cerrno>
#include <cstring>

#include "engine/platform/Log.h"

extern char** environ;

namespace eng {

DesktopUrlOpener::~DesktopUrlOpener() {
    reap(false);
}

void DesktopUrlOpener::reap(bool block) {
    for (auto it = m_children.begin(); it != m_children.end();) {
        int status = 0;
        const pid_t r = ::waitpid(*it, &status, block ? 0 : WNOHANG);
        // Only 0 means still running. An ended child and a failed wait both leave the list, so no
        // pid is waited for twice.
        it = (r == 0) ? std::next(it) : m_children.erase(it);
    }
}

void DesktopUrlOpener::waitAll() {
    reap(true);
}

bool DesktopUrlOpener::doOpen(const std::string& url) {
    reap(false);
#if defined(__ANDROID__)
    // Devices open links through the host; this opener exists there only so the build links.
    ENG_LOGW("UrlOpener", "no desktop opener on this platform for \"%s\"", url.c_str());
    return false;
#else
    std::string program = m_program;
    // Copies, because argv needs writable strings.
    std::string arg = url;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    // posix_spawnp() returns the error number itself, which is why errno is not read.
    if (rc != 0) {
        ENG_LOGW("UrlOpener", "cannot start %s: %s", m_program.c_str(), std::strerror(rc));
        return false;
    }
    m_children.push_back(pid);
    return true;
#endif
}

}  // namespace eng
