/*
 * Holds separate callbacks for key presses and releases; EventDispatcher::dispatchKey picks one by
 * member pointer and skips it when empty, so a listener may set just one.
 */
#pragma once
#include <functional>

#include "engine/core/Event.h"
#include "engine/core/EventListener.h"
#include "engine/core/KeyCode.h"

namespace eng {

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create() {
        auto* l = new EventListenerKeyboard();
        l->autorelease();
        return l;
    }
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

}  // namespace eng
