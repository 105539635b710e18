#pragma once

// Installs the daily rewards and coin store dialogs as the base layer's hosted dialogs (opened on
// "EVENT_SHOW_DAILY_REWARDS" and "EVENT_SHOW_STORE_DIALOG") and the rate prompt in the puzzle screen's
// links. Called once at launch, before the first scene.
void installRewards();
