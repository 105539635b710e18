/*
 * Waits on standard input and the end-signal descriptor together, cutting what arrives into lines
 * and keeping bytes past a newline for later calls.
 */
#include "app/desktop/StdinLines.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "app/desktop/EndSignals.h"

bool StdinLines::next(std::string& line) {
    for (;;) {
        const std::size_t nl = m_buffer.find('\n');
        if (nl != std::string::npos) {
            line.assign(m_buffer, 0, nl);
            m_buffer.erase(0, nl + 1);
            return true;
        }
        // An unterminated last line is still returned once; the next call finds the buffer empty
        // and gives false.
        if (m_end) {
            if (m_buffer.empty()) return false;
            line = std::move(m_buffer);
            m_buffer.clear();
            return true;
        }
        if (EndSignals::received()) return false;
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {EndSignals::wakeFd(), POLLIN, 0}};
        if (::poll(fds, EndSignals::wakeFd() >= 0 ? 2 : 1, -1) < 0) {
            if (errno != EINTR) m_end = true;
            continue;
        }
        if (EndSignals::received()) return false;
        // A closed pipe also sets revents (POLLHUP), so it goes on to the read, whose 0 ends the
        // input.
        if (fds[0].revents == 0) continue;
        char chunk[65536];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n > 0) {
            m_buffer.append(chunk, static_cast<std::size_t>(n));
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            m_end = true;
        }
    }
}
