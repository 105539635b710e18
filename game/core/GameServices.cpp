/*
 * Holds the sound switch and the advert toggle in one process-wide object and passes requests on
 * to the audio engine, the event dispatcher and the host. The two flags are its only state; the
 * event, JSON and clock methods depend on their arguments or on the engine alone.
 */
#include "game/core/GameServices.h"

#include <sstream>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/platform/Clock.h"
#include "game/host/HostCalls.h"

// Lives until the process ends, so a later launch in the same process meets the old flags unless
// reset() is called.
GameServices& GameServices::get() {
    static GameServices services;
    return services;
}

void GameServices::reset() {
    soundEnabled = true;
    fullScreenAdToggle = false;
}

void GameServices::playSound(const std::string& path) {
    if (!soundEnabled) return;
    // Without an audio engine the sound is simply dropped.
    if (eng::AudioEngine* audio = eng::AudioEngine::get()) audio->play2d(path, false, 1.0f);
}

void GameServices::sendCustomEvent(const std::string& name) {
    // Listeners copy the name out during the dispatch; nothing keeps the pointer afterwards.
    eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(CUSTOM_EVENT_CHANNEL,
                                                                            const_cast<std::string*>(&name));
}

void GameServices::showFullScreenAd(const std::string& placement) {
    // Calls 1, 3 and 5 only arm the toggle and their placement is discarded; calls 2, 4 and 6
    // reach the host with their own.
    if (fullScreenAdToggle) {
        fullScreenAdToggle = false;
        PCShowFullscreenAd(placement);
    } else {
        fullScreenAdToggle = true;
    }
}

// An empty map gives {}, and an int entry gives {"Index": 7}. Booleans come out as the quoted
// texts "TRUE" and "FALSE", not as JSON literals, and floating values with the stream's default
// six significant digits.
std::string GameServices::valueMapToJSONString(const eng::ValueMap& params) const {
    std::ostringstream out;
    out << "{";
    bool first = true;
    for (const auto& [key, value] : params) {
        if (!first) out << ",";
        first = false;
        out << "\"" << key << "\": ";
        switch (value.getType()) {
            case eng::Value::Type::Int:
                out << value.asInt();
                break;
            case eng::Value::Type::Float:
                out << value.asFloat();
                break;
            case eng::Value::Type::Double:
                out << value.asDouble();
                break;
            case eng::Value::Type::Bool:
                out << (value.asBool() ? "\"TRUE\"" : "\"FALSE\"");
                break;
            case eng::Value::Type::String:
                out << "\"" << value.asString() << "\"";
                break;
            case eng::Value::Type::None:
                out << "null";
                break;
        }
    }
    out << "}";
    return out.str();
}

int GameServices::getTimeInSec() const {
    return eng::Clock::nowSeconds();
}
