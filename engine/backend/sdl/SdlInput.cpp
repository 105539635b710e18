/*
 * Translates SDL events into touches, keys, wheel steps and life-cycle calls for the engine.
 * handle() sorts events by type and passes window events on to windowEvent(); positions go through
 * touch(), which converts them and dispatches to the Director's event dispatcher. The pressed flag
 * ties a touch together: moves and releases count only while it is set, and losing focus or going
 * to the background clears it with a Cancelled touch. Quitting is just a flag, left for the frame
 * loop to poll.
 */
#include "engine/backend/sdl/SdlInput.h"

#include "engine/backend/sdl/SdlWindow.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"

namespace eng {

namespace {
// The engine's key for an SDL key, or None for keys the game does not hear. With Ctrl, Alt or the
// system key held a key is a desktop shortcut, not play.
KeyCode engineKey(const SDL_Keysym& k) {
    const SDL_Keycode sym = k.sym;
    // Tested before the modifiers, so Back works even with Ctrl or Alt held.
    if (sym == SDLK_ESCAPE || sym == SDLK_AC_BACK) return KeyCode::Back;
    if (k.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return KeyCode::None;
    // SDL's letter codes are consecutive, so SDLK_c gives 'a' + 2, which is 'c'.
    if (sym >= SDLK_a && sym <= SDLK_z) return keyCodeForLetter(static_cast<char>('a' + (sym - SDLK_a)));
    if (sym >= SDLK_0 && sym <= SDLK_9) return keyCodeForDigit(static_cast<char>('0' + (sym - SDLK_0)));
    // SDL numbers the keypad 1 to 9 and then 0, so its 0 falls outside this range and has its own
    // case below.
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9)
        return keyCodeForDigit(static_cast<char>('1' + (sym - SDLK_KP_1)));
    switch (sym) {
        case SDLK_KP_0:
            return KeyCode::Num0;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Enter;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_SPACE:
            return KeyCode::Space;
        default:
            return KeyCode::None;
    }
}
}  // namespace

// Remembers the window position first, because a Cancelled touch comes from an event that carries
// no position and reuses the last one.
void SdlInput::touch(TouchPhase phase, int x, int y) {
    m_lastX = x, m_lastY = y;
    Director* d = Director::getInstance();
    Vec2 design = d->convertFrameToDesign(m_window.windowToFrame(x, y));
    d->getEventDispatcher()->dispatchTouch(phase, design);
}

void SdlInput::windowEvent(const SDL_WindowEvent& e) {
    if (e.windowID != m_window.windowId()) return;
    Application* app = Application::getInstance();
    switch (e.event) {
        case SDL_WINDOWEVENT_CLOSE:
            m_quit = true;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            if (m_down) {
                // Cleared before the dispatch, so a handler that asks isTouchDown() already sees
                // the touch as over. The cancel also reaches the game before it is told of the
                // background.
                m_down = false;
                touch(TouchPhase::Cancelled, m_lastX, m_lastY);
            }
            if (app) app->enterBackground();
            break;
        case SDL_WINDOWEVENT_RESTORED:
        // A visible window that is maximised comes here too, so enterForeground() can be called
        // with no enterBackground() before it.
        case SDL_WINDOWEVENT_MAXIMIZED:
            if (app) app->enterForeground();
            break;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            m_window.placementChanged();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // A button released outside an unfocused window may never be reported.
            if (m_down) {
                // With the flag cleared, a button release that does arrive later is ignored, so
                // the touch does not end twice.
                m_down = false;
                touch(TouchPhase::Cancelled, m_lastX, m_lastY);
            }
            break;
        default:
            break;
    }
}

void SdlInput::handle(const SDL_Event& event) {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    switch (event.type) {
        case SDL_QUIT:
            m_quit = true;
            break;
        case SDL_WINDOWEVENT:
            windowEvent(event.window);
            break;
        // The phone's activity life cycle, as SDL reports it: paused, then resumed.
        case SDL_APP_WILLENTERBACKGROUND:
            // The touch is cancelled while the application still counts as being in the
            // foreground, as for a minimised window.
            if (m_down) {
                m_down = false;
                touch(TouchPhase::Cancelled, m_lastX, m_lastY);
            }
            if (Application* app = Application::getInstance()) app->enterBackground();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            if (Application* app = Application::getInstance()) app->enterForeground();
            break;
        case SDL_APP_TERMINATING:
            m_quit = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.windowID != m_window.windowId() || event.button.button != SDL_BUTTON_LEFT ||
                m_down)
                break;
            // A press on the bars around the letterboxed picture touches nothing.
            if (!m_window.isOnPicture(event.button.x, event.button.y)) break;
            m_down = true;
            touch(TouchPhase::Began, event.button.x, event.button.y);
            break;
        case SDL_MOUSEMOTION:
            // There is no picture test here: a drag that began on the picture goes on over the
            // bars, with points outside the design area.
            if (event.motion.windowID != m_window.windowId() || !m_down) break;
            touch(TouchPhase::Moved, event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.windowID != m_window.windowId() || event.button.button != SDL_BUTTON_LEFT ||
                !m_down)
                break;
            m_down = false;
            touch(TouchPhase::Ended, event.button.x, event.button.y);
            break;
        case SDL_MOUSEWHEEL: {
            if (event.wheel.windowID != m_window.windowId() || !m_wheel) break;
            float steps = event.wheel.preciseY;
            // With a flipped ("natural") wheel SDL reports the opposite sign, so -1 becomes 1 and
            // handlers see one convention.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
            Director* d = Director::getInstance();
            m_wheel(d->convertFrameToDesign(m_window.windowToFrame(event.wheel.mouseX, event.wheel.mouseY)),
                    steps);
            break;
        }
        case SDL_KEYDOWN: {
            // Holding a key down therefore gives a single press, and holding F11 does not flip the
            // window back and forth.
            if (event.key.windowID != m_window.windowId() || event.key.repeat) break;
            // F11 belongs to the window, not the game.
            if (event.key.keysym.sym == SDLK_F11) {
                m_window.setFullscreen(!m_window.isFullscreen());
                break;
            }
            const KeyCode key = engineKey(event.key.keysym);
            if (key != KeyCode::None) dispatcher->dispatchKeyPressed(key);
            break;
        }
        case SDL_KEYUP: {
            if (event.key.windowID != m_window.windowId()) break;
            // Mapped by the same function as the press, so both report the same KeyCode for a key.
            const KeyCode key = engineKey(event.key.keysym);
            if (key != KeyCode::None) dispatcher->dispatchKeyReleased(key);
            break;
        }
        default:
            break;
    }
}

}  // namespace eng
