#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class JsonLine;

// Runs the automation protocol: one command line in, one JSON line out (see docs/automation.md).
// Every command is parsed and checked completely before it acts, so a malformed one answers
// {"ok":false,"error":…} and changes nothing. Commands run on the main thread, between frames.
//
// The pieces that belong to the game or to a platform service are reached through hooks; a command
// whose hook is not set answers {"ok":false,"error":"… not available"}.
class AutomationDriver {
public:
    struct Hooks {
        // Renders the current frame offscreen into a PNG of the frame's pixel size.
        std::function<bool(const std::string& path, std::string& error)> screenshot;
        // The launch's screen classification and asset variant.
        std::function<int()> screenType;
        std::function<std::string()> variant;
        // Writes the host calls recorded since the last take, as a JSON array.
        std::function<void(JsonLine& out)> takeCalls;
        // Sets what the recording host answers for `method` called with `args`.
        std::function<bool(const std::string& method, const std::vector<std::string>& args,
                           const std::string& value, std::string& error)>
            answer;
        // Fires a host callback: args[0] is "video", "iap", "consent" or "banner", then its numbers.
        std::function<bool(const std::vector<std::string>& args, std::string& error)> hostCallback;
        // Writes the message boxes shown since the last take, as a JSON array of {title, text}.
        std::function<void(JsonLine& out)> takeMessages;
        // How many messages the record dropped since the last take (it keeps the newest 10,000).
        std::function<std::size_t()> takeDroppedMessages;
        // The sound files played since the last take.
        std::function<std::vector<std::string>()> takeSounds;
        // How many calls / plays the records dropped since the last take (they keep the newest 10,000).
        std::function<std::size_t()> takeDroppedCalls;
        std::function<std::size_t()> takeDroppedSounds;
        // The wall clock the game reads, in seconds since 1970.
        std::function<int64_t()> clockNow;
        std::function<void(int64_t seconds)> setClock;
        // The window's place and size on the desktop (x, y, w, h); false without a window.
        std::function<bool(int placement[4])> window;
        // Ends the game and commits the key-value store (on `quit` and at the end of input).
        std::function<void()> flushStore;
        // Told of every `web message` before the page on top receives it (the recorder).
        std::function<void(const std::string& url)> webMessage;
        // True once the session must end (a signal): a long `advance` stops after the frame it is in.
        std::function<bool()> interrupted;
    };

    explicit AutomationDriver(Hooks hooks);

    // Runs one command; returns its answer without a line end.
    std::string execute(const std::string& line);
    // Set once `quit` has run; the caller ends the process with exit code 0.
    bool quitRequested() const { return m_quit; }
    // What `quit` does, for the end of input too.
    void quit();

    // Longest `advance`, in simulated seconds.
    static constexpr double kMaxAdvance = 3600;
    // Longest command line, in bytes.
    static constexpr std::size_t kMaxLine = 64 * 1024;

private:
    using Args = std::vector<std::string>;
    std::string advance(const Args& a);
    std::string touch(const std::string& cmd, const Args& a);
    std::string tapNode(const std::string& rest);
    std::string key(const Args& a);
    // Each character's key pressed and released, in order (letters, digits, spaces).
    std::string type(const std::string& text);
    std::string find(const std::string& filter);
    std::string tree(const Args& a);
    std::string info(const Args& a);
    std::string store(const Args& a);
    std::string calls(const Args& a);
    std::string sounds(const Args& a);
    std::string messages(const Args& a);
    std::string host(const Args& a);
    std::string answer(const Args& a);
    std::string clock(const Args& a);
    // `background` / `foreground`: the host's life-cycle calls.
    std::string lifeCycle(const std::string& cmd, const Args& a);
    std::string screenshot(const std::string& rest);
    std::string web(const std::string& rest);

    void stepFrames(long long n);
    // Touch at a design point, one frame between began and ended.
    bool tapAt(float x, float y);
    static double roundedTime();

    Hooks m_hooks;
    bool m_quit = false;
    bool m_touchDown = false;
};
