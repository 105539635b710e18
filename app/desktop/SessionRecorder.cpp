/*
 * Turns a running session into a recording, one JSON line per event, and closes it with the final
 * store and scene tree. begin() or beginFollowingClock() fixes the clock and hands over to
 * start(), which writes the start line and then hooks into the input observer, the host callback
 * observer and the Director's frame start. What those report, along with host calls, wheel turns
 * and page messages, becomes a RecordedEvent stamped with the Director's frame count and goes
 * through write() to writeLine(). m_recording opens and shuts that path, while m_failed silences
 * the writer for good after the first failed write.
 */
#include "app/desktop/SessionRecorder.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include "app/desktop/HostCallbackRelay.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/store/KeyValueStore.h"

namespace {
constexpr const char* kTag = "record";
}  // namespace

std::unique_ptr<SessionRecorder> SessionRecorder::open(const std::string& path, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        error = "cannot write the recording '" + path + "': " + std::strerror(errno);
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it. From here on the recorder
    // owns the file handle.
    return std::unique_ptr<SessionRecorder>(new SessionRecorder(f));
}

// The order matters: finish() still needs the open file for the end line. Clearing the shared cell
// turns the frame-start hook, which stays with the Director, into a no-op. m_self is empty when no
// recording was ever begun.
SessionRecorder::~SessionRecorder() {
    finish();
    if (m_self) *m_self = nullptr;
    if (m_file) std::fclose(m_file);
}

int64_t SessionRecorder::systemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void SessionRecorder::writeLine(const std::string& line) {
    if (m_failed) return;
    if (std::fputs(line.c_str(), m_file) < 0 || std::fputc('\n', m_file) == EOF || std::fflush(m_file) != 0) {
        ENG_LOGE(kTag, "cannot write the recording: %s; recording stopped", std::strerror(errno));
        m_failed = true;
    }
}

void SessionRecorder::write(const RecordedEvent& e) {
    if (!m_recording) return;
    // A clock move noticed now has to stand before the event, so a replay sets the new time first.
    // If the outside clock goes from 100 to 105 and a touch follows, the file gets clock 105, then
    // the touch. Clock events skip this because they carry a reading themselves.
    if (m_following && e.kind != RecordedEvent::Kind::Clock) followClock(false);
    writeLine(Recording::eventLine(e));
}

void SessionRecorder::begin(uint32_t seed, eng::Size frame, bool desktopHost) {
    m_clock = systemSeconds();
    m_clockOffset = 0;
    eng::Clock::setFixed(m_clock);
    start(seed, frame, desktopHost);
}

void SessionRecorder::beginFollowingClock(uint32_t seed, eng::Size frame, bool desktopHost) {
    m_following = true;
    m_clock = eng::Clock::nowSeconds64();
    // A replay fixes its clock at the recorded reading.
    eng::Clock::setFixed(m_clock);
    start(seed, frame, desktopHost);
}

void SessionRecorder::start(uint32_t seed, eng::Size frame, bool desktopHost) {
    eng::Random::shared().seed(seed);
    writeLine(Recording::startLine(seed, frame, m_clock, desktopHost,
                                   eng::KeyValueStore::getInstance()->allEntries()));
    // Set only after the start line is out, so write() cannot let an event in ahead of it.
    m_recording = true;

    eng::Director* d = eng::Director::getInstance();
    d->getEventDispatcher()->setInputObserver([this, d](const eng::InputEvent& input) {
        RecordedEvent e;
        e.kind = RecordedEvent::Kind::Input;
        e.frame = d->getFrameCount();
        e.input = input;
        write(e);
    });
    setHostCallbackObserver([this, d](const HostCallbackEvent& callback, HostCallbackSource source) {
        RecordedEvent e;
        e.kind = RecordedEvent::Kind::Host;
        e.frame = d->getFrameCount();
        // The simulated host delivers at the start of a frame; the automation between frames.
        e.atStart = source == HostCallbackSource::Desktop;
        e.callback = callback;
        e.source = source;
        write(e);
    });
    m_self = std::make_shared<SessionRecorder*>(this);
    std::weak_ptr<SessionRecorder*> self = m_self;
    // finish() does not take this hook back, so it holds a weak pointer to a cell with the
    // recorder's address instead of the address itself. Once the recorder is gone, the hook finds
    // nothing to call.
    d->addFrameStartHook([self] {
        if (auto s = self.lock(); s && *s) (*s)->syncClock();
    });
}

void SessionRecorder::followClock(bool atStart) {
    const int64_t now = eng::Clock::nowSeconds64();
    if (now == m_clock) return;
    m_clock = now;
    RecordedEvent e;
    e.kind = RecordedEvent::Kind::Clock;
    e.frame = eng::Director::getInstance()->getFrameCount();
    e.atStart = atStart;
    e.clock = now;
    // Goes straight to writeLine(), since write() is one of the callers of this method.
    writeLine(Recording::eventLine(e));
}

void SessionRecorder::syncClock() {
    if (!m_recording) return;
    if (m_following) return followClock(true);
    const int64_t now = systemSeconds() + m_clockOffset;
    // The clock counts whole seconds, so the frames that fall within one second add no further
    // clock lines.
    if (now == m_clock) return;
    m_clock = now;
    eng::Clock::setFixed(now);
    RecordedEvent e;
    e.kind = RecordedEvent::Kind::Clock;
    e.frame = eng::Director::getInstance()->getFrameCount();
    e.atStart = true;
    e.clock = now;
    write(e);
}

// Keeps the distance to the system clock, so time runs on from the value set: with the system at
// 900, setClock(1000) stores an offset of 100, and syncClock() reads 1003 when the system reaches
// 903. atStart stays false, which makes a replay apply the move between frames.
void SessionRecorder::setClock(int64_t seconds) {
    m_clockOffset = seconds - systemSeconds();
    m_clock = seconds;
    eng::Clock::setFixed(seconds);
    RecordedEvent e;
    e.kind = RecordedEvent::Kind::Clock;
    e.frame = eng::Director::getInstance()->getFrameCount();
    e.clock = seconds;
    write(e);
}

void SessionRecorder::wheel(eng::Vec2 point, float steps) {
    RecordedEvent e;
    e.kind = RecordedEvent::Kind::Wheel;
    e.frame = eng::Director::getInstance()->getFrameCount();
    e.input.point = point;
    e.wheelSteps = steps;
    write(e);
}

void SessionRecorder::webMessage(const std::string& url) {
    RecordedEvent e;
    e.kind = RecordedEvent::Kind::WebMessage;
    e.frame = eng::Director::getInstance()->getFrameCount();
    e.url = url;
    write(e);
}

int SessionRecorder::call(const HostCall& c) {
    // The inner host runs first because its result belongs in the line. Whatever gets recorded
    // during that call therefore stands before the call's own line. Without an inner host the call
    // is still recorded, with 0 as its result.
    const int ret = m_inner ? m_inner->call(c) : 0;
    RecordedEvent e;
    e.kind = RecordedEvent::Kind::Call;
    e.frame = eng::Director::getInstance()->getFrameCount();
    e.call = c;
    e.ret = ret;
    write(e);
    return ret;
}

void SessionRecorder::finish() {
    if (!m_recording) return;
    // Cleared before anything else, so the second finish() from the destructor returns at once and
    // no second end line is written.
    m_recording = false;
    if (eng::Director* d = eng::Director::peekInstance()) {
        d->getEventDispatcher()->setInputObserver({});
        writeLine(Recording::endLine(d->getFrameCount(), eng::KeyValueStore::getInstance()->allEntries(),
                                     Recording::currentTree()));
    }
    setHostCallbackObserver({});
    if (!m_failed) ENG_LOGI(kTag, "recording written");
}
