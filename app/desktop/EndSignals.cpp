/*
 * Turns SIGTERM, SIGINT and SIGHUP into a remembered number and one byte in a pipe, the little a
 * handler may do at any moment. install() makes the pipe before it registers the handler, so the
 * handler finds the final descriptors. received() and wakeFd() give the polling side the two
 * results; a later signal overwrites the number.
 */
#include "app/desktop/EndSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "engine/platform/Log.h"

namespace {

volatile std::sig_atomic_t g_endSignal = 0;
int g_wakePipe[2] = {-1, -1};

void onEndSignal(int signal) {
    g_endSignal = signal;
    if (g_wakePipe[1] >= 0) {
        const char byte = 1;
        // Non-blocking: a full pipe drops the byte, and those already in it still wake the reader.
        [[maybe_unused]] const ssize_t written = ::write(g_wakePipe[1], &byte, 1);
    }
}

}  // namespace

namespace EndSignals {

void install() {
    if (g_wakePipe[0] < 0 && ::pipe2(g_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        ENG_LOGW("picturo", "no wake-up pipe for signals: %s", std::strerror(errno));
        g_wakePipe[0] = g_wakePipe[1] = -1;
    }
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

int received() {
    return g_endSignal;
}

int wakeFd() {
    return g_wakePipe[0];
}

const char* name(int signal) {
    switch (signal) {
        case SIGTERM:
            return "SIGTERM";
        case SIGINT:
            return "SIGINT";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "a signal";
    }
}

}  // namespace EndSignals
