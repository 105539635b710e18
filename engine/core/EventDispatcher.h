#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/KeyCode.h"
#include "engine/core/Touch.h"

namespace eng {

class Node;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// One piece of input as a back end or a driver handed it to the engine, for an observer that records
// sessions: a touch phase, a key phase, or the application leaving or returning to the screen.
struct InputEvent {
    enum class Kind { Touch, KeyPressed, KeyReleased, Background, Foreground };
    Kind kind = Kind::Touch;
    TouchPhase phase = TouchPhase::Began;
    Vec2 point;
    int touchId = 0;
    KeyCode key = KeyCode::None;
};

// Delivers touches, keys and custom events synchronously.
//
// Order of delivery: fixed negative priorities ascending, then scene-graph listeners front-most node first
// (the reverse of drawing order: later siblings and higher z in front), then fixed positive priorities
// ascending; equal priorities in order of registration. Listeners bound to (or owned by) a node that is not
// in the running scene hear nothing; during a scene transition that is every node-bound listener.
// While a transition runs, new touches and keys reach nobody at all, so that a tap during the slide cannot
// act on either screen; custom events still reach fixed-priority listeners without an owner.
// Listeners added during a dispatch first hear the next event; listeners removed during a dispatch hear
// nothing more, not even the rest of the current one.
class EventDispatcher {
public:
    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    ~EventDispatcher();

    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // priority must not be 0. An owned listener hears only while `owner` is in the running scene.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority, Node* owner = nullptr);
    void removeEventListener(EventListener* listener);
    // Every listener bound to or owned by `node` (not those of its children).
    void removeEventListenersForTarget(Node* node);
    void removeAllEventListeners();
    std::size_t getListenerCount() const { return m_listeners.size(); }

    // Touch input from a back end, in design points. Returns true when some listener claimed a `Began`.
    bool dispatchTouch(TouchPhase phase, Vec2 designPoint, int touchId = 0);
    void dispatchKeyPressed(KeyCode key);
    void dispatchKeyReleased(KeyCode key);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    // Hears every touch and key handed to dispatchTouch/dispatchKey… (transitions included, before
    // delivery) and every life-cycle report passed to notifyInput; empty to stop.
    using InputObserver = std::function<void(const InputEvent&)>;
    void setInputObserver(InputObserver observer) { m_inputObserver = std::move(observer); }
    void notifyInput(const InputEvent& event) {
        if (m_inputObserver) m_inputObserver(event);
    }

private:
    bool deliverTouch(TouchPhase phase, Vec2 designPoint, int touchId);
    using KeyHandler = std::function<void(KeyCode, Event*)>;
    // Both key phases: the listeners in order, each through its handler of that phase.
    void dispatchKey(KeyCode key, KeyHandler EventListenerKeyboard::*handler);
    bool hears(const EventListener* l) const;
    std::vector<RefPtr<EventListener>> ordered(EventListener::Type type, const std::string* customName) const;
    void unregister(EventListener* l);

    struct ActiveTouch {
        RefPtr<Touch> touch;
        std::vector<RefPtr<EventListener>> claimedBy;
    };
    std::vector<RefPtr<EventListener>> m_listeners;
    std::map<int, ActiveTouch> m_touches;
    uint64_t m_serial = 0;
    InputObserver m_inputObserver;
};

}  // namespace eng
