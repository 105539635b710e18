#pragma once
#include <functional>
#include <string>
#include <utility>

// One of the four host callbacks as the desktop fires them: "video", "iap" (with `product`),
// "consent", "banner" (with `passThrough` and `height`, in device pixels, as the host's floats).
struct HostCallbackEvent {
    HostCallbackEvent() = default;
    explicit HostCallbackEvent(std::string w, int p = 0, double a = 0, double h = 0)
        : what(std::move(w)), product(p), passThrough(a), height(h) {}
    std::string what;
    int product = 0;
    double passThrough = 0, height = 0;
};

// Where a callback came from: the simulated desktop host (delivered at a frame start) or the
// automation's `host` command (between frames).
enum class HostCallbackSource { Desktop, Automation };

// Every host callback of the desktop build goes through here, so a recording hears it. Fires the
// game's handler (the banner through the host's float road, as the JNI export does).
void fireHostCallback(const HostCallbackEvent& event, HostCallbackSource source);
// Hears every callback before it is fired; empty to stop.
void setHostCallbackObserver(std::function<void(const HostCallbackEvent&, HostCallbackSource)> observer);
