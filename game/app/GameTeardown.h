#pragma once
#include <functional>

// Ends a game launched in this process and releases every process-wide piece it set up, in the order
// they need: the Director (its scenes leave first), then `dropApplication` (the caller's application
// object, and whatever it made that the scenes used), the view, the game state, the store (unflushed
// writes dropped, as a kill drops them: every normal end committed before), the caches, the audio back
// end, the host and the files. The next launch starts afresh. The desktop, the tests and the benchmarks
// end a game through it, so the order is written once.
void endLaunchedGame(const std::function<void()>& dropApplication);
