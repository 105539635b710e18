/*
 * Pairs one event name with one callback, which EventDispatcher::dispatchCustomEvent calls when
 * the dispatched name matches exactly. The name is fixed at creation, while the callback stays
 * public and can be replaced.
 */
#pragma once
#include <functional>
#include <string>

#include "engine/core/EventCustom.h"
#include "engine/core/EventListener.h"

namespace eng {

// Hears the custom events of one name.
class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName,
                                       std::function<void(EventCustom*)> callback) {
        auto* l = new EventListenerCustom(eventName, std::move(callback));
        l->autorelease();
        return l;
    }
    const std::string& getEventName() const { return m_eventName; }
    // May be empty; the dispatcher then passes over this listener.
    std::function<void(EventCustom*)> onEvent;

private:
    EventListenerCustom(const std::string& name, std::function<void(EventCustom*)> cb)
        : EventListener(Type::Custom), onEvent(std::move(cb)), m_eventName(name) {}
    std::string m_eventName;
};

}  // namespace eng
