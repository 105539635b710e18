#pragma once
#include <string>

#include "engine/core/Event.h"

namespace eng {

// A named event with an opaque user datum that belongs to the sender for the length of the dispatch.
class EventCustom : public Event {
public:
    explicit EventCustom(std::string name) : Event(Type::Custom), m_name(std::move(name)) {}
    const std::string& getEventName() const { return m_name; }
    void setUserData(void* data) { m_userData = data; }
    void* getUserData() const { return m_userData; }

private:
    std::string m_name;
    void* m_userData = nullptr;
};

}  // namespace eng
