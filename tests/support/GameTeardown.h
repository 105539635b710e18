#pragma once
#include <memory>

class AppDelegate;

// Ends a game launched in this process and releases every process-wide piece it set up, in the order
// they need: the Director (its scenes leave first), the application object, the view, the game state,
// the store, the caches, the files, the audio back end and the host. The next launch starts afresh.
// The caller then drops the hooks it installed itself (its host, clock, web view factory…).
void endLaunchedGame(std::unique_ptr<AppDelegate>& app);
