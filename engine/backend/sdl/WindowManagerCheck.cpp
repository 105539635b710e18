#include "engine/backend/sdl/WindowManagerCheck.h"

#include <SDL.h>
#include <SDL_syswm.h>

#ifdef PICTURO_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace eng {

#ifdef PICTURO_HAVE_X11
namespace {

bool s_badWindow = false;

int noteError(Display*, XErrorEvent*) {
    s_badWindow = true;
    return 0;
}

// The window named by `owner`'s _NET_SUPPORTING_WM_CHECK property, or None.
Window checkWindow(Display* display, Window owner, Atom check) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window found = None;
    if (XGetWindowProperty(display, owner, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data)
        found = *reinterpret_cast<Window*>(data);
    if (data) XFree(data);
    return found;
}

// A window manager that follows the desktop standard names a child window on the root, which names
// itself again; a property left behind by a manager that has gone names a window that is gone (or
// another one), and asking about it is an X error, caught here.
bool x11ManagerRuns(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    const Window child = checkWindow(display, DefaultRootWindow(display), check);
    if (child == None) return false;
    XSync(display, False);
    s_badWindow = false;
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(noteError);
    const Window self = checkWindow(display, child, check);
    XSync(display, False);
    XSetErrorHandler(previous);
    return !s_badWindow && self == child;
}

}  // namespace
#endif

bool windowManagerCanFullscreen(SDL_Window* window) {
    if (!window) return true;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return true;
#ifdef PICTURO_HAVE_X11
    if (info.subsystem == SDL_SYSWM_X11 && info.info.x11.display)
        return x11ManagerRuns(info.info.x11.display);
#endif
    return true;
}

}  // namespace eng
