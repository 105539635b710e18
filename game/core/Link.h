#pragma once
#include <functional>
#include <type_traits>
#include <utility>

// The one road from a lower floor to a screen, dialog or handler that a higher floor builds: the floor
// that needs it declares a `Link` in its links struct (`BridgeLinks`, `FrameworkLinks`, `PlayLinks`)
// and calls it; the floor that owns the screen installs it from its module's install function, which
// `AppDelegate` runs before the first scene. A link that was never installed is a wiring fault (or a
// test that took it away): calling it logs the link's name once and does nothing.
template <class Signature>
class Link;

void logMissingLink(const char* what);

template <class R, class... Args>
class Link<R(Args...)> {
public:
    using Function = std::function<R(Args...)>;

    explicit Link(const char* what, Function function = {}) : m_what(what), m_function(std::move(function)) {}
    // Installs `function` (an empty one uninstalls).
    Link& operator=(Function function) {
        m_function = std::move(function);
        return *this;
    }
    explicit operator bool() const { return static_cast<bool>(m_function); }
    // What it opens, for the log.
    const char* what() const { return m_what; }

    // Calls the installed function; without one, logs and returns R's empty value.
    R operator()(Args... args) const {
        if (!m_function) {
            logMissingLink(m_what);
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R{};
        }
        return m_function(std::forward<Args>(args)...);
    }

private:
    const char* m_what;
    Function m_function;
};
