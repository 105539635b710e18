// The phone's entry point: SDL's activity starts the native side here, on its own thread, after the
// host loaded the library and called the initialisation entry.
#include <SDL_main.h>

#include "app/android/PhoneSession.h"

int main(int, char*[]) {
    return runPhoneSession({});
}
