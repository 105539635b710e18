#pragma once

// The game's achievements, kept once per installation in the store ("ach_<n>") and reported to the
// host's achievement service.

// Resets the count of completions not yet viewed, then opens the host's achievement view.
void PCShowAchievements();
// Completes an achievement once per installation: "ach_<n>" becomes 1, the unviewed count grows, the
// "Achievement" event is tracked and the host told. Later calls for the same number do nothing.
void PCCompleteAchievement(int achievement);
