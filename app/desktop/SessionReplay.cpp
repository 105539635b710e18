/*
 * Runs the game again from a recording and reports the first point where it departs from it. The
 * constructor splits the events into those the replay performs itself and those it expects the
 * game or the simulated host to produce. prepare() restores seed, clock and store and installs the
 * hooks, and must come before run(), which steps frames, applies events at their recorded frame
 * and finally compares the end state. Meanwhile call() answers the game's host calls with the
 * recorded results. The first difference, kept in m_difference, stops the stepping and the checks
 * in all of these paths.
 */
#include "app/desktop/SessionReplay.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <map>

#include "app/desktop/HostCallbackRelay.h"
#include "engine/backend/headless/HeadlessRunner.h"
#include "engine/backend/html/HtmlWebView.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/store/KeyValueStore.h"

namespace {

constexpr const char* kTag = "replay";
using Entry = eng::KeyValueStore::Entry;
using Type = eng::KeyValueStore::Type;

std::string callText(const HostCall& c) {
    std::string s = c.method + "(";
    for (std::size_t i = 0; i < c.args.size(); ++i) s += (i ? ", " : "") + hostArgText(c.args[i]);
    return s + ")";
}

std::string callbackText(const HostCallbackEvent& e) {
    if (e.what == "iap") return "iap " + std::to_string(e.product);
    if (e.what == "banner") return "banner " + std::to_string(e.passThrough) + " " + std::to_string(e.height);
    return e.what;
}

std::string jsonText(const rapidjson::Value& v) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    v.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Names a node for the difference path: the type alone, or the type followed by the quoted name
// when there is a name that is not empty. "?" stands in when the value is no object or has no type
// string.
std::string nodeLabel(const rapidjson::Value& node) {
    std::string label = "?";
    if (node.IsObject() && node.HasMember("type") && node["type"].IsString())
        label = node["type"].GetString();
    if (node.IsObject() && node.HasMember("name") && node["name"].IsString() &&
        node["name"].GetStringLength())
        label += " \"" + std::string(node["name"].GetString()) + "\"";
    return label;
}

// The first place two scene trees (as the automation writes them) differ, "" when they are equal.
std::string treeDifference(const rapidjson::Value& a, const rapidjson::Value& b, const std::string& path) {
    // Covers a missing scene, where the tree is the JSON value null: two nulls are equal, and null
    // against an object is a difference.
    if (!a.IsObject() || !b.IsObject()) {
        if (a == b) return "";
        return path + ": " + jsonText(a) + " in the recording, " + jsonText(b) + " in the replay";
    }
    // Only the root call comes with an empty path and starts it with its own label. Deeper calls
    // get the full path from their parent, with each child's label taken from the recording and
    // its index in brackets.
    const std::string here = path.empty() ? nodeLabel(a) : path;
    for (auto it = a.MemberBegin(); it != a.MemberEnd(); ++it) {
        const std::string key = it->name.GetString();
        // Children wait until the node's own members have been compared, so a change in a parent
        // is reported before one further down.
        if (key == "children") continue;
        // Looked up by name, so the order in which members were written makes no difference.
        auto other = b.FindMember(it->name);
        if (other == b.MemberEnd()) return here + ": \"" + key + "\" is missing in the replay";
        if (it->value != other->value)
            return here + ": " + key + " is " + jsonText(it->value) + " in the recording, " +
                   jsonText(other->value) + " in the replay";
    }
    const bool ac = a.HasMember("children") && a["children"].IsArray();
    const bool bc = b.HasMember("children") && b["children"].IsArray();
    // Two nodes without a children array are equal here; an array on one side only is a
    // difference.
    if (!ac || !bc) return ac == bc ? "" : here + ": children differ";
    const auto& ka = a["children"];
    const auto& kb = b["children"];
    // The shared positions are compared first, so a changed node is reported in preference to a
    // differing count. With 3 recorded and 5 replayed children n is 3, and if those three match,
    // the message below names kb[3] as the first extra.
    const rapidjson::SizeType n = std::min(ka.Size(), kb.Size());
    for (rapidjson::SizeType i = 0; i < n; ++i) {
        std::string d =
            treeDifference(ka[i], kb[i], here + " > " + nodeLabel(ka[i]) + " [" + std::to_string(i) + "]");
        if (!d.empty()) return d;
    }
    if (ka.Size() != kb.Size())
        return here + ": " + std::to_string(ka.Size()) + " children in the recording, " +
               std::to_string(kb.Size()) +
               " in the replay (first extra: " + nodeLabel(ka.Size() > n ? ka[n] : kb[n]) + ")";
    return "";
}

void writeEntry(eng::KeyValueStore* store, const Entry& e) {
    // Each value goes in through the setter of its own type, because checkEnd() compares the type
    // of an entry as well as its text.
    switch (e.type) {
        case Type::Integer:
            store->setIntegerForKey(e.key, e.value.asInt());
            break;
        case Type::Bool:
            store->setBoolForKey(e.key, e.value.asBool());
            break;
        case Type::Float:
            store->setFloatForKey(e.key, e.value.asFloat());
            break;
        case Type::String:
            store->setStringForKey(e.key, e.value.asString());
            break;
    }
}

}  // namespace

// The three lists hold pointers into m_rec.events, so that vector must not be changed once they
// are built. Each list keeps the recorded order, which the matching by index relies on.
SessionReplay::SessionReplay(Recording recording) : m_rec(std::move(recording)) {
    for (const RecordedEvent& e : m_rec.events) {
        // Host calls and the simulated host's callbacks arise again by themselves in a replay and
        // are only checked. Automation callbacks have no such source, so they join the inputs and
        // are fired by apply().
        if (e.kind == RecordedEvent::Kind::Call)
            m_calls.push_back(&e);
        else if (e.kind == RecordedEvent::Kind::Host && e.source == HostCallbackSource::Desktop)
            m_callbacks.push_back(&e);
        else
            m_inputs.push_back(&e);
    }
}

SessionReplay::~SessionReplay() {
    // The frame-start hook stays with the Director and finds the cell cleared. The callback
    // observer holds a plain pointer to this object, so it has to be removed.
    if (m_self) *m_self = nullptr;
    setHostCallbackObserver({});
}

void SessionReplay::differ(const std::string& what) {
    // Only the first difference is kept, since later ones are often just its consequences. It also
    // acts as the stop flag that the rest of the replay tests.
    if (!m_difference.empty()) return;
    m_difference = "frame " + std::to_string(eng::Director::getInstance()->getFrameCount()) + ": " + what;
    ENG_LOGW(kTag, "%s", m_difference.c_str());
}

bool SessionReplay::prepare(std::string& error) {
    // Seed, clock and store must be in place before the game takes its first step, or it would
    // start from other values than the recorded session did.
    eng::Random::shared().seed(m_rec.seed);
    eng::Clock::setFixed(m_rec.clock);
    eng::KeyValueStore* store = eng::KeyValueStore::getInstance();
    if (!store->isOpen()) {
        error = "the replay's store cannot be opened";
        return false;
    }
    // Entries are written over what the store already holds and nothing is cleared. A key left
    // from elsewhere stays, and checkEnd() reports it unless the game removes it, so the replay
    // needs a store of its own.
    for (const Entry& e : m_rec.store) writeEntry(store, e);
    store->flush();

    eng::Director* d = eng::Director::getInstance();
    m_self = std::make_shared<SessionReplay*>(this);
    std::weak_ptr<SessionReplay*> self = m_self;
    // Has to be added before the simulated host adds its hook, the turn the recorder's hook had,
    // so that a recorded clock move is in force when the simulated host acts.
    d->addFrameStartHook([self] {
        if (auto s = self.lock(); s && *s) (*s)->applyAtFrameStart();
    });
    setHostCallbackObserver([this, d](const HostCallbackEvent& callback, HostCallbackSource source) {
        // The automation's callbacks come from the recording itself; the simulated host's must match.
        if (source != HostCallbackSource::Desktop || !m_difference.empty() || m_ended) return;
        if (m_nextCallback >= m_callbacks.size()) {
            differ("the simulated host delivered '" + callbackText(callback) +
                   "', which the recording does not have");
            return;
        }
        const RecordedEvent& want = *m_callbacks[m_nextCallback++];
        // The frame is part of the match: the right callback delivered one frame late is a
        // difference too.
        if (want.callback.what != callback.what || want.callback.product != callback.product ||
            want.callback.passThrough != callback.passThrough || want.callback.height != callback.height ||
            want.frame != d->getFrameCount())
            differ("host callback (line " + std::to_string(want.line) + ") is '" +
                   callbackText(want.callback) + "' at frame " + std::to_string(want.frame) +
                   " in the recording, '" + callbackText(callback) + "' at frame " +
                   std::to_string(d->getFrameCount()) + " in the replay");
    });
    return true;
}

// Stands in as the game's host. Each call must match the next recorded one in method, signature,
// arguments and frame, and gets the recorded result back.
int SessionReplay::call(const HostCall& c) {
    // Once run() is over there is nothing left to match, so calls just pass on to the forward
    // host, if there is one, and return 0.
    if (m_ended) {
        if (m_forward) m_forward->call(c);
        return 0;
    }
    // After a difference the rest of the session means nothing, so calls are neither matched nor
    // forwarded.
    if (!m_difference.empty()) return 0;
    const uint64_t frame = eng::Director::getInstance()->getFrameCount();
    if (m_nextCall >= m_calls.size()) {
        differ("the replay calls the host " + callText(c) + ", a call the recording does not have");
        return 0;
    }
    const RecordedEvent& want = *m_calls[m_nextCall++];
    if (want.call.method != c.method || want.call.signature != c.signature || want.call.args != c.args ||
        want.frame != frame) {
        differ("host call (line " + std::to_string(want.line) + ") is " + callText(want.call) + " at frame " +
               std::to_string(want.frame) + " in the recording, " + callText(c) + " at frame " +
               std::to_string(frame) + " in the replay");
        return 0;
    }
    // The forward host's own result is dropped. The game has to receive the recorded one, or it
    // could branch differently from the recorded session.
    if (m_forward) m_forward->call(c);
    return want.ret;
}

void SessionReplay::apply(const RecordedEvent& e) {
    eng::EventDispatcher* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    switch (e.kind) {
        case RecordedEvent::Kind::Input:
            switch (e.input.kind) {
                case eng::InputEvent::Kind::Touch:
                    dispatcher->dispatchTouch(e.input.phase, e.input.point, e.input.touchId);
                    break;
                case eng::InputEvent::Kind::KeyPressed:
                    dispatcher->dispatchKeyPressed(e.input.key);
                    break;
                case eng::InputEvent::Kind::KeyReleased:
                    dispatcher->dispatchKeyReleased(e.input.key);
                    break;
                case eng::InputEvent::Kind::Background:
                    if (eng::Application* app = eng::Application::getInstance()) app->enterBackground();
                    break;
                case eng::InputEvent::Kind::Foreground:
                    if (eng::Application* app = eng::Application::getInstance()) app->enterForeground();
                    break;
            }
            break;
        case RecordedEvent::Kind::Host:
            // The source is never Desktop here, because the constructor sorted those events into
            // m_callbacks. The observer set in prepare() therefore ignores this callback and does
            // not match it.
            fireHostCallback(e.callback, e.source);
            break;
        case RecordedEvent::Kind::Clock:
            eng::Clock::setFixed(e.clock);
            break;
        case RecordedEvent::Kind::Wheel:
            eng::HtmlWebView::wheelAt(e.input.point, e.wheelSteps);
            break;
        case RecordedEvent::Kind::WebMessage: {
            // The recording holds only the message and not which view sent it, so the last view
            // shown takes it. With no view shown the replay has already departed from the session.
            const auto views = eng::HtmlWebView::shownViews();
            if (views.empty()) {
                differ("the page message of line " + std::to_string(e.line) + " finds no web view shown");
                break;
            }
            views.back()->navigate(e.url);
            break;
        }
        // Calls are kept in m_calls and do not come through here; the case completes the switch.
        case RecordedEvent::Kind::Call:
            break;
    }
}

// Runs from the hook inside a frame and takes the run of start events that belong to it. It stops
// at the first event that is of another frame or falls between frames, so nothing is applied out
// of order.
void SessionReplay::applyAtFrameStart() {
    const uint64_t frame = eng::Director::getInstance()->getFrameCount();
    while (m_difference.empty() && m_nextInput < m_inputs.size() && m_inputs[m_nextInput]->atStart &&
           m_inputs[m_nextInput]->frame == frame)
        apply(*m_inputs[m_nextInput++]);
}

// Steps one frame at a time, so that a difference found inside a frame ends the stepping right
// after it. When the count is already at or beyond the target it does nothing and returns true.
bool SessionReplay::stepTo(uint64_t frame) {
    eng::Director* d = eng::Director::getInstance();
    eng::HeadlessRunner runner(d);
    while (m_difference.empty() && d->getFrameCount() < frame) {
        // No frames pass while the loop is stopped. A foreground event recorded at the same frame
        // as the background event needs no step and still gets applied; a later target cannot be
        // reached.
        if (!d->isAnimationRunning() || d->isEnded()) {
            differ("the recording steps to frame " + std::to_string(frame) +
                   ", but the replay's frame loop has stopped (in the background or ended)");
            return false;
        }
        runner.frames(1);
    }
    return m_difference.empty();
}

bool SessionReplay::run(std::string& report) {
    eng::Director* d = eng::Director::getInstance();
    while (m_difference.empty() && m_nextInput < m_inputs.size()) {
        const RecordedEvent& e = *m_inputs[m_nextInput];
        // For a start event this step is also what applies it: stepping to frame 5 runs the hook
        // with the count at 5, and applyAtFrameStart() moves m_nextInput on. An event between
        // frames is applied below, after its frame has run.
        if (!stepTo(e.frame)) break;
        if (e.atStart) {
            // Its frame has run without reaching it: the frame lay behind already.
            if (m_nextInput < m_inputs.size() && m_inputs[m_nextInput] == &e)
                differ("the event of line " + std::to_string(e.line) + " belongs to the start of frame " +
                       std::to_string(e.frame) + ", which the replay had passed");
            continue;
        }
        apply(e);
        ++m_nextInput;
    }
    // The session may have run on after its last event, and those frames can still bring host
    // calls and callbacks to match.
    if (m_difference.empty()) stepTo(m_rec.endFrame);
    if (m_difference.empty()) checkEnd();
    // Set only after checkEnd(), on success and failure alike. From here on call() and the
    // callback observer stop comparing.
    m_ended = true;
    if (!m_difference.empty()) {
        report = m_difference;
        return false;
    }
    // The event count covers what the replay applied itself, clock moves included, but not the
    // simulated host's callbacks.
    report = "the same end state after " + std::to_string(d->getFrameCount()) + " frames, " +
             std::to_string(m_inputs.size()) + " events and " + std::to_string(m_calls.size()) +
             " host calls";
    return true;
}

// Looks for what the recording has and the replay never produced, then compares the stores and
// last the scene trees. It returns at the first difference.
bool SessionReplay::checkEnd() {
    if (m_nextCall < m_calls.size()) {
        const RecordedEvent& want = *m_calls[m_nextCall];
        differ("the recording calls the host " + callText(want.call) + " at frame " +
               std::to_string(want.frame) + " (line " + std::to_string(want.line) +
               "); the replay never did");
        return false;
    }
    if (m_nextCallback < m_callbacks.size()) {
        const RecordedEvent& want = *m_callbacks[m_nextCallback];
        differ("the recording's simulated host delivered '" + callbackText(want.callback) + "' at frame " +
               std::to_string(want.frame) + " (line " + std::to_string(want.line) +
               "); the replay's never did");
        return false;
    }
    // Maps make the comparison independent of the order in which the store lists its entries. They
    // point into m_rec.endStore and into now, so now has to live as long as replayed is used.
    std::map<std::string, const Entry*> recorded, replayed;
    for (const Entry& e : m_rec.endStore) recorded[e.key] = &e;
    const std::vector<Entry> now = eng::KeyValueStore::getInstance()->allEntries();
    for (const Entry& e : now) replayed[e.key] = &e;
    for (const auto& [key, want] : recorded) {
        auto it = replayed.find(key);
        const std::string wantText = Recording::valueText(*want);
        if (it == replayed.end()) {
            differ("store key '" + key + "' is " + wantText + " in the recording, missing in the replay");
            return false;
        }
        const std::string gotText = Recording::valueText(*it->second);
        if (it->second->type != want->type || gotText != wantText) {
            differ("store key '" + key + "' is " + wantText + " in the recording, " + gotText +
                   " in the replay");
            return false;
        }
    }
    // The loop above only walks the recorded keys; this one finds the keys that only the replay
    // has.
    for (const auto& [key, got] : replayed) {
        if (!recorded.count(key)) {
            differ("store key '" + key + "' is missing in the recording, " + Recording::valueText(*got) +
                   " in the replay");
            return false;
        }
    }
    rapidjson::Document want, got;
    // The iterative flag keeps rapidjson from recursing while it parses, so a deeply nested tree
    // does not use up the call stack there. Both trees are parsed instead of compared as text so
    // that the message can name the node that differs.
    want.Parse<rapidjson::kParseIterativeFlag>(m_rec.endTree.c_str(), m_rec.endTree.size());
    // Reads the scene that is running now, so the check has to happen before the scene is torn
    // down.
    const std::string gotText = Recording::currentTree();
    got.Parse<rapidjson::kParseIterativeFlag>(gotText.c_str(), gotText.size());
    const std::string d = treeDifference(want, got, "");
    if (!d.empty()) {
        differ("scene tree: " + d);
        return false;
    }
    return true;
}
