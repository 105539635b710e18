#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "app/desktop/Recording.h"
#include "engine/base/Geometry.h"
#include "game/host/Host.h"

// Writes a session as it runs (`--record FILE`, the format in Recording.h): every input the engine's
// dispatcher hears, every host callback, every host call with its result, the wall clock's moves, and
// at the end the store and the scene tree. Each line is flushed as it is written, so a session that
// dies leaves a recording cut short, which a replay refuses.
//
// While recording, the wall clock the game reads is fixed at each frame's start to the system clock
// (moved by the automation's `clock`), so a frame reads one time and a replay can give it the same.
class SessionRecorder : public Host {
public:
    // Opens (creates or empties) the file; null with a reason.
    static std::unique_ptr<SessionRecorder> open(const std::string& path, std::string& error);
    ~SessionRecorder() override;

    // Seeds the shared generator, fixes the clock, writes the start line with the store as it is and
    // starts listening. Call once the writable directory is set, before anything else adds a frame-start
    // hook (the simulated host), so a replay can place its own hook at the same turn.
    void begin(uint32_t seed, eng::Size frame, bool desktopHost);
    // The same for a session whose clock someone else drives (a test's virtual clock): the clock is
    // left as it is, and each move of it is recorded when the next frame starts or before the next
    // event, whichever comes first, so a replay reads the same time at the same moments.
    void beginFollowingClock(uint32_t seed, eng::Size frame, bool desktopHost);
    // The host whose calls are recorded (not owned).
    void setInner(Host* inner) { m_inner = inner; }
    int call(const HostCall& call) override;
    // The automation's `clock`: the clock reads `seconds` from now on, moving with the system clock.
    void setClock(int64_t seconds);
    // The mouse wheel turned over `point` (design points), and a message the page on top sent: inputs
    // that reach the web views, not the event dispatcher.
    void wheel(eng::Vec2 point, float steps);
    void webMessage(const std::string& url);
    // Writes the end line and stops listening; later events are not recorded.
    void finish();
    bool failed() const { return m_failed; }

private:
    explicit SessionRecorder(FILE* file) : m_file(file) {}
    void write(const RecordedEvent& e);
    void writeLine(const std::string& line);
    void start(uint32_t seed, eng::Size frame, bool desktopHost);
    void syncClock();
    void followClock(bool atStart);
    static int64_t systemSeconds();

    FILE* m_file = nullptr;
    Host* m_inner = nullptr;
    bool m_recording = false;
    bool m_failed = false;
    bool m_following = false;
    int64_t m_clock = 0, m_clockOffset = 0;
    std::shared_ptr<SessionRecorder*> m_self;
};
