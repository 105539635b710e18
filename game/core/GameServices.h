#pragma once
#include <string>

#include "engine/base/Value.h"

// The services many screens share around the game's state: sound effects under the sound switch, the
// one custom event channel, the analytics parameter text, the rationing of full-screen adverts, and
// the wall clock. ZGame offers each under its own name too; a new ZGame (a launch) starts them afresh.
// Main thread only.
class GameServices {
public:
    // The name of the one custom event channel; the event's user datum is the std::string* of the name.
    static constexpr const char* CUSTOM_EVENT_CHANNEL = "ZAK_CUSTOM_EVENT";

    static GameServices& get();
    // As at launch: sound on, the advert toggle off.
    void reset();

    bool isSoundEnabled() const { return soundEnabled; }
    // The switch alone; ZGame::setSoundEnabled stores it too.
    void setSoundSwitch(bool enabled) { soundEnabled = enabled; }
    // Plays the file once at full volume while the sound switch is on.
    void playSound(const std::string& path);

    // Dispatches `name` synchronously on the custom event channel; `name` must live until it returns.
    void sendCustomEvent(const std::string& name);
    // Asks the host for a full-screen advert on every second call of the run, starting with the second.
    void showFullScreenAd(const std::string& placement);
    // {"key": value, ...} in the map's iteration order; keys and texts are not escaped.
    std::string valueMapToJSONString(const eng::ValueMap& params) const;
    // Seconds since 1970 on the engine's wall clock, truncated to 32 bits.
    int getTimeInSec() const;

private:
    bool soundEnabled = true;
    bool fullScreenAdToggle = false;
};
