#pragma once
#include <emscripten.h>

#include <string>

#include "engine/platform/UrlOpener.h"

// Links open in a new tab of the browser, cut off from the game's page (the tab's opener is cleared).
// A tab the browser blocks (a pop-up blocker) gives no window: reported as not opened. Every link
// handed over is listed in Module.picturoOpened, for the browser test.
class WebUrlOpener : public eng::UrlOpener {
protected:
    bool doOpen(const std::string& url) override {
        return EM_ASM_INT(
                   {
                       const url = UTF8ToString($0);
                       (Module.picturoOpened = Module.picturoOpened || []).push(url);
                       const tab = window.open(url, "_blank");
                       if (!tab) return 0;
                       try {
                           tab.opener = null;
                       } catch (e) {
                       }
                       return 1;
                   },
                   url.c_str()) != 0;
    }
};
