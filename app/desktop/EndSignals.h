#pragma once

// The signals that ask a session to end (SIGTERM, SIGINT, SIGHUP): the handler only notes the signal and
// wakes the headless reader through a pipe; the session then ends as `quit` does, between two frames.
namespace EndSignals {

// Installs the handlers, once the game runs, over SDL's own for SIGINT and SIGTERM (which only post a
// quit event, and none for SIGHUP).
void install();
// The signal received, or 0.
int received();
// The read end of the pipe a signal writes to (-1 without one): a reader polls it beside its input.
int wakeFd();
// "SIGTERM", "SIGINT", "SIGHUP".
const char* name(int signal);

}  // namespace EndSignals
