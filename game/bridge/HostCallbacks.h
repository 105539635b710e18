#pragma once

// The four pieces of news the host layer reports back, each through one native method of the host
// bridge class that forwards here. Main thread only: the host must deliver them on the engine's thread.

// A purchase of `product` completed: marks the player as a purchaser, closes the store, completes the
// purchase achievements and credits the product's coins (1: 100, 2: 250, 3: 750, 4: 3000, 5: 15000,
// 6: 500; 2 to 6 also switch adverts off). An unknown product credits nothing.
void handleIAPComplete(int product);
// The player must see the terms and consent screen: recorded and flushed at once; the screen is pushed
// now if the home screen has been reached, otherwise the splash opens it when it hands over.
void handleShowConsent();
// The rewarded video last requested was watched: its stored placement becomes the reward's event.
void handleVideoCompleted();
// A banner of `bannerHeight` device pixels was loaded (or removed): the current screen reserves a bar.
// Without a frame height (no view yet), or when the bar would not fit an int, it only logs.
void handleBannerAdLoaded(int passThrough, int bannerHeight);
// The banner callback as the host sends it, two floats, each truncated toward zero for
// handleBannerAdLoaded. A value that no int can hold (NaN, an infinity, beyond the int range) makes the
// call do nothing but log.
void handleBannerAdLoadedFromHost(float passThrough, float bannerHeight);

// The bar under a banner, in design units: banner / frame height * visible height + 6, in single
// precision, truncated toward zero; 0 when the frame height is not positive or the bar exceeds an int.
int bannerBarHeight(int bannerHeightPx, float frameHeightPx, float visibleHeight);
// A float truncated toward zero into `out`; false (and `out` untouched) when no int can hold it.
bool truncateToInt(float value, int& out);
