#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop/Recording.h"
#include "game/host/Host.h"

// Replays a recording headless, frame by frame (`--replay FILE`): the recorded seed, clock, frame size
// and store; the inputs, the automation's host callbacks and the clock's moves at their frames. It
// checks as it goes that the game makes the same host calls (answering each with the recorded result)
// and that the simulated host delivers the same callbacks, and at the end that the store and the scene
// tree are the recorded ones. The first difference stops the replay.
class SessionReplay : public Host {
public:
    explicit SessionReplay(Recording recording);
    ~SessionReplay() override;

    const Recording& recording() const { return m_rec; }

    // Seeds the generator, fixes the clock, writes the recorded store into the (empty) store of the
    // writable directory and places the frame-start hook. Call before anything else adds a hook, at the
    // turn the recorder placed its own. False with a reason when the store cannot be written.
    bool prepare(std::string& error);
    // The simulated host that answered the recorded session, for the overlays and callbacks it makes
    // (not owned; null for a recording host).
    void setForward(Host* host) { m_forward = host; }
    int call(const HostCall& call) override;

    // Runs the recording to its end line and compares the state there; true when nothing differed. `report`
    // is the outcome in one line.
    bool run(std::string& report);
    // The first difference found, "" while none.
    const std::string& difference() const { return m_difference; }

private:
    void applyAtFrameStart();
    void apply(const RecordedEvent& e);
    bool stepTo(uint64_t frame);
    void differ(const std::string& what);
    bool checkEnd();

    Recording m_rec;
    std::vector<const RecordedEvent*> m_inputs;     // applied: inputs, automation callbacks, clock moves
    std::vector<const RecordedEvent*> m_calls;      // expected host calls
    std::vector<const RecordedEvent*> m_callbacks;  // expected callbacks of the simulated host
    std::size_t m_nextInput = 0, m_nextCall = 0, m_nextCallback = 0;
    Host* m_forward = nullptr;
    std::string m_difference;
    // The recorded end line was reached and checked: what the replay's own teardown does comes after
    // the recording and is not compared.
    bool m_ended = false;
    std::shared_ptr<SessionReplay*> m_self;
};
