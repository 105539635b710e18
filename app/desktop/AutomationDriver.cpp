/*
 * Turns one line of text into one action on the running game and answers with one JSON object,
 * either "ok" with the results or an error. The first word of the line selects a handler, which
 * checks its arguments before it acts, so a refused command leaves the game as it was. Handlers
 * reach the game through the director, the event dispatcher, the application and the shown web
 * views, and reach the session around it through optional hooks. Game time moves only with advance
 * and with taps, which run frames; single touches, keys and most other commands do not step the
 * clock themselves. A touch held by "down" is remembered between commands, and until "up" arrives
 * every command that taps is refused. After quit every further line is answered with an error.
 */
#include "app/desktop/AutomationDriver.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <utility>

#include "app/desktop/FloatChars.h"
#include "app/desktop/JsonLine.h"
#include "app/desktop/NodeQuery.h"
#include "engine/backend/headless/HeadlessRunner.h"
#include "engine/backend/html/HtmlWebView.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/resource/FileUtils.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"

namespace {

// Splits at whitespace of any length, so a blank line gives no words and the original spacing is
// lost; commands whose argument may hold spaces use restOf() instead.
std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// A finite decimal number ("12", "-0.5", "1e3") and nothing else: no hexadecimal ("0x10"), no "inf" or
// "nan", no leading "+" or spaces, nothing after it.
bool parseNumber(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    return floatchars::parse(text.data(), end, out) && std::isfinite(out);
}

// A decimal integer in range and nothing else.
bool parseInteger(const std::string& text, long long& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out, 10);
    // The test for the end is what refuses "12x": from_chars succeeds there and has already stored
    // 12. A caller must therefore not use `out` after a false result.
    return !text.empty() && ec == std::errc() && ptr == end;
}

std::string trim(const std::string& s) {
    auto first = s.find_first_not_of(" \t\r\n");
    // A text of blanks only has no first character to keep, and substr() from npos would throw.
    if (first == std::string::npos) return "";
    auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// The line after its command word, trimmed: for arguments that may hold spaces (paths, texts).
std::string restOf(const std::string& line, const std::string& cmd) {
    // The command is the first word, so its first occurrence is the command itself, even when the
    // argument repeats it. For "tapnode  Button 2" this gives "Button 2"; spaces inside the
    // argument stay as they were typed.
    return trim(line.substr(line.find(cmd) + cmd.size()));
}

std::string okLine() {
    JsonLine j;
    j.beginObject().field("ok", true).endObject();
    return j.str();
}

// The caller's text ends in its own verb, since only " not available" is added: "clock: the wall
// clock is" becomes "clock: the wall clock is not available".
std::string notAvailable(const std::string& what) {
    return JsonLine::error(what + " not available");
}

std::string usageError(const std::string& usage) {
    return JsonLine::error("usage: " + usage);
}

// Writes the value in the JSON form of its stored type, after the caller has written the key. Each
// type needs its case here: one without a case would leave the key with no value and the object
// malformed.
void writeValue(JsonLine& out, const eng::KeyValueStore::Entry& e) {
    using T = eng::KeyValueStore::Type;
    switch (e.type) {
        case T::Integer:
            out.value(e.value.asInt());
            break;
        case T::Bool:
            out.value(e.value.asBool());
            break;
        case T::Float:
            out.value(e.value.asFloat());
            break;
        case T::String:
            out.value(e.value.asString());
            break;
    }
}

// A size is a two-element array, width first, as in "frame":[1080,1920].
void writeSize(JsonLine& out, const char* key, const eng::Size& s) {
    out.key(key).beginArray().value(s.width).value(s.height).endArray();
}

// The class of the screen the player sees: a scene made by a screen's createScene() is a plain Scene
// holding the screen's layer, so that layer names it.
std::string screenName(eng::Scene* scene) {
    if (!scene) return "";
    std::string name = NodeQuery::className(scene);
    // Only a plain Scene is looked into. A scene of a class of its own keeps that name, and a
    // plain Scene with no children yet answers "Scene".
    if (name == "Scene" && !scene->getChildren().empty())
        return NodeQuery::className(scene->getChildren().front());
    return name;
}

}  // namespace

// Any hook may be left empty. Each is tested before its call, and a command either reports that
// its feature is not available or answers with a null, a zero or another source.
AutomationDriver::AutomationDriver(Hooks hooks) : m_hooks(std::move(hooks)) {}

double AutomationDriver::roundedTime() {
    // The clock sums 1/60 s steps; rounding to microseconds shows 0.2, not 0.19999999999999998.
    return std::round(eng::Director::getInstance()->getTotalTime() * 1e6) / 1e6;
}

// Runs up to n frames. With an interruption hook the frames run one at a time and the hook is
// asked before each, so a long advance can stop early; without one they go to the runner in a
// single call.
void AutomationDriver::stepFrames(long long n) {
    if (!m_hooks.interrupted) {
        eng::HeadlessRunner().frames(n);
        return;
    }
    eng::HeadlessRunner runner;
    for (long long i = 0; i < n && !m_hooks.interrupted(); ++i) runner.frames(1);
}

// Runs one command line and returns its one-line answer. Handlers that need only words get the
// list without the command; those taking a filter, a text, a path or a URL get the rest of the
// line through restOf(), which keeps the inner spaces.
std::string AutomationDriver::execute(const std::string& line) {
    if (m_quit) return JsonLine::error("the session has ended");
    // Checked before the line is split, so an oversized line costs no further work. The limit is
    // spelled out in the message and has to be changed together with kMaxLine.
    if (line.size() > kMaxLine) return JsonLine::error("command line longer than 65536 bytes");
    Args words = splitWords(line);
    if (words.empty()) return JsonLine::error("empty command");
    std::string cmd = words.front();
    Args a(words.begin() + 1, words.end());

    if (cmd == "advance") return advance(a);
    if (cmd == "tap" || cmd == "down" || cmd == "move" || cmd == "up") return touch(cmd, a);
    if (cmd == "tapnode") return tapNode(restOf(line, cmd));
    if (cmd == "key") return key(a);
    if (cmd == "type") return type(restOf(line, cmd));
    if (cmd == "find") return find(restOf(line, cmd));
    if (cmd == "tree") return tree(a);
    if (cmd == "info") return info(a);
    if (cmd == "store") return store(a);
    if (cmd == "calls") return calls(a);
    if (cmd == "sounds") return sounds(a);
    if (cmd == "messages") return messages(a);
    if (cmd == "host") return host(a);
    if (cmd == "answer") return answer(a);
    if (cmd == "clock") return clock(a);
    if (cmd == "background" || cmd == "foreground") return lifeCycle(cmd, a);
    if (cmd == "screenshot") return screenshot(restOf(line, cmd));
    if (cmd == "web") return web(restOf(line, cmd));
    if (cmd == "quit") {
        // A quit with arguments is refused and the session goes on.
        if (!a.empty()) return usageError("quit");
        quit();
        return okLine();
    }
    return JsonLine::error("unknown command '" + cmd + "'");
}

// The flag makes a second call do nothing, so the store is flushed through the hook at most once,
// whether the end comes from the command or from a direct call.
void AutomationDriver::quit() {
    if (m_quit) return;
    m_quit = true;
    if (m_hooks.flushStore) m_hooks.flushStore();
}

std::string AutomationDriver::advance(const Args& a) {
    double seconds = 0;
    if (a.size() != 1 || !parseNumber(a[0], seconds)) return usageError("advance SECONDS");
    // parseNumber() lets only finite values through, so these two comparisons cover every case and
    // the frame count below stays bounded.
    if (seconds < 0 || seconds > kMaxAdvance)
        return JsonLine::error("advance: seconds must be from 0 to " + std::to_string(int(kMaxAdvance)));
    // Time passes in whole frames, rounded to the nearest: at 1/60 s a frame, 0.2 s runs 12
    // frames, and 0.005 s, 0.3 of a frame, runs none. The answer's "time" is read afterwards, so
    // it shows how far the game really got, also when the run was interrupted.
    stepFrames(std::llround(seconds / eng::HeadlessRunner::FRAME));
    JsonLine j;
    j.beginObject().field("ok", true).field("time", roundedTime()).endObject();
    return j.str();
}

// Presses, runs one frame and releases at the same point, so the game gets a frame with the touch
// down, and each tap moves the clock on by that frame. The result is whether the press was
// claimed. It does not look at m_touchDown: callers must refuse a tap while a touch is held.
bool AutomationDriver::tapAt(float x, float y) {
    eng::HeadlessRunner runner;
    bool claimed = runner.touchDown(eng::Vec2(x, y));
    runner.frames(1);
    runner.touchUp(eng::Vec2(x, y));
    return claimed;
}

// Handles the four touch commands. "tap" is complete in itself and never sets m_touchDown; "down"
// sets it, "move" needs it and "up" clears it, so the dispatcher gets at most one touch at a time
// from here. "down", "move" and "up" run no frames, so a drag needs advance between them if the
// game is to draw or update on the way.
std::string AutomationDriver::touch(const std::string& cmd, const Args& a) {
    double x = 0, y = 0;
    if (a.size() != 2 || !parseNumber(a[0], x) || !parseNumber(a[1], y)) return usageError(cmd + " X Y");
    auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    eng::Vec2 p(static_cast<float>(x), static_cast<float>(y));
    JsonLine j;
    j.beginObject().field("ok", true);
    if (cmd == "tap" || cmd == "down") {
        // The answer begun above is simply dropped when an error is returned.
        if (m_touchDown) return JsonLine::error(cmd + ": a touch is already down; send up first");
        if (cmd == "tap") {
            j.field("claimed", tapAt(p.x, p.y));
        } else {
            m_touchDown = true;
            j.field("claimed", dispatcher->dispatchTouch(eng::TouchPhase::Began, p));
        }
    } else {
        if (!m_touchDown) return JsonLine::error(cmd + ": no touch is down; send down first");
        if (cmd == "up") m_touchDown = false;
        dispatcher->dispatchTouch(cmd == "move" ? eng::TouchPhase::Moved : eng::TouchPhase::Ended, p);
    }
    j.field("time", roundedTime()).endObject();
    return j.str();
}

// Finds the nodes matching a filter and taps the centre of the N-th, counted from 0. "tapnode
// Button 2" taps the third match of "Button"; without a number the first match is taken.
std::string AutomationDriver::tapNode(const std::string& rest) {
    if (rest.empty()) return usageError("tapnode FILTER [N]");
    // A last word that is a number is the index; the filter is everything before it.
    std::string filter = rest;
    long long index = 0;
    // With no space the whole text is the filter, even if it is a number. The text arrives
    // trimmed, so the last word is never empty.
    auto space = rest.find_last_of(" \t");
    if (space != std::string::npos) {
        std::string last = rest.substr(space + 1);
        if (parseInteger(last, index)) {
            if (index < 0) return JsonLine::error("tapnode: N must be a whole number from 0");
            filter = trim(rest.substr(0, space));
        } else {
            // A failed parse may still have stored something: a last word "3x" leaves 3 behind.
            // The word belongs to the filter then, and the index has to go back to the first
            // match.
            index = 0;
        }
    }
    NodeQuery query;
    std::string error;
    if (!query.parse(filter, error)) return JsonLine::error("tapnode: " + error);
    if (m_touchDown) return JsonLine::error("tapnode: a touch is already down; send up first");
    auto nodes = query.findAll(eng::Director::getInstance()->getRunningScene());
    // Covers a filter without matches too, since index 0 is already too large for an empty list.
    if (index >= static_cast<long long>(nodes.size()))
        return JsonLine::error("tapnode: no node " + std::to_string(index) + " matches '" + filter + "' (" +
                               std::to_string(nodes.size()) + " match)");
    // The touch carries only a point, not the node: a box at (100, 200) of 40 by 20 is tapped at
    // (120, 210). "claimed" therefore says that something took the touch there, not that this node
    // did.
    eng::Rect box = NodeQuery::worldBox(nodes[static_cast<std::size_t>(index)]);
    float x = box.origin.x + box.size.width / 2, y = box.origin.y + box.size.height / 2;
    bool claimed = tapAt(x, y);
    JsonLine j;
    j.beginObject().field("ok", true).field("x", x).field("y", y).field("claimed", claimed);
    j.field("time", roundedTime()).endObject();
    return j.str();
}

// Sends the press and the release straight after each other, with no frame between them. An
// unknown name is refused before anything is sent.
std::string AutomationDriver::key(const Args& a) {
    static const char* kUsage = "key NAME (back, escape, enter, backspace, space, a letter, a digit, ...)";
    if (a.size() != 1) return usageError(kUsage);
    const eng::KeyCode code = eng::keyCodeNamed(a[0]);
    if (code == eng::KeyCode::None) return JsonLine::error("key: unknown key '" + a[0] + "'");
    auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    dispatcher->dispatchKeyPressed(code);
    dispatcher->dispatchKeyReleased(code);
    return okLine();
}

std::string AutomationDriver::type(const std::string& text) {
    if (text.empty()) return usageError("type TEXT");
    // All characters are turned into key codes before the first one is sent, so a text with one
    // character that has no key types nothing at all, rather than its first half.
    std::vector<eng::KeyCode> codes;
    for (char c : text) {
        // The space is handled by itself, then letters are tried, then digits. Only spaces inside
        // the text arrive here, since restOf() has trimmed both ends.
        eng::KeyCode code = c == ' ' ? eng::KeyCode::Space : eng::keyCodeForLetter(c);
        if (code == eng::KeyCode::None) code = eng::keyCodeForDigit(c);
        if (code == eng::KeyCode::None)
            return JsonLine::error(std::string("type: no key types '") + c +
                                   "' (letters, digits and spaces)");
        codes.push_back(code);
    }
    auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    for (eng::KeyCode code : codes) {
        dispatcher->dispatchKeyPressed(code);
        dispatcher->dispatchKeyReleased(code);
    }
    return okLine();
}

// Lists the nodes that match, without their children. A valid filter that matches nothing is not
// an error: the answer is "ok" with an empty list.
std::string AutomationDriver::find(const std::string& filter) {
    if (filter.empty()) return usageError("find FILTER");
    NodeQuery query;
    std::string error;
    if (!query.parse(filter, error)) return JsonLine::error("find: " + error);
    JsonLine j;
    j.beginObject().field("ok", true).key("nodes").beginArray();
    for (eng::Node* n : query.findAll(eng::Director::getInstance()->getRunningScene()))
        NodeQuery::write(j, n, false);
    j.endArray().endObject();
    return j.str();
}

// Writes the running scene with everything below it, or null when no scene is running.
std::string AutomationDriver::tree(const Args& a) {
    if (!a.empty()) return usageError("tree");
    JsonLine j;
    j.beginObject().field("ok", true).key("tree");
    if (eng::Scene* scene = eng::Director::getInstance()->getRunningScene())
        NodeQuery::write(j, scene, true);
    else
        j.null();
    j.endObject();
    return j.str();
}

// Reports the sizes, the asset variant, the scene and the time. What only a hook can tell, the
// screen type and the window's placement, is null without it, so the keys of the answer are the
// same in every session.
std::string AutomationDriver::info(const Args& a) {
    if (!a.empty()) return usageError("info");
    auto* d = eng::Director::getInstance();
    JsonLine j;
    j.beginObject().field("ok", true);
    writeSize(j, "frame", d->getFrameSize());
    writeSize(j, "design", d->getDesignResolutionSize());
    writeSize(j, "visible", d->getVisibleSize());
    j.key("screenType");
    if (m_hooks.screenType)
        j.value(m_hooks.screenType());
    else
        j.null();
    std::string variant;
    if (m_hooks.variant) {
        variant = m_hooks.variant();
    } else {
        // Without the hook the variant is the first directory of the resource search order,
        // without its trailing slashes: "hd/" is reported as "hd". An empty order gives "".
        const auto& order = eng::FileUtils::getInstance()->getSearchResolutionsOrder();
        if (!order.empty()) variant = order.front();
        while (!variant.empty() && variant.back() == '/') variant.pop_back();
    }
    j.field("variant", variant)
        .field("contentScale", d->getContentScaleFactor())
        .field("scene", screenName(d->getRunningScene()))
        .field("time", roundedTime());
    // The window's four numbers are filled in by the hook, and are written only when it returns
    // true.
    int placement[4] = {};
    j.key("window");
    if (m_hooks.window && m_hooks.window(placement))
        j.beginArray()
            .value(placement[0])
            .value(placement[1])
            .value(placement[2])
            .value(placement[3])
            .endArray();
    else
        j.null();
    j.endObject();
    return j.str();
}

// Writes each entry under its own key in a nested object, so that no stored key can clash with
// "ok".
std::string AutomationDriver::store(const Args& a) {
    if (!a.empty()) return usageError("store");
    JsonLine j;
    j.beginObject().field("ok", true).key("store").beginObject();
    for (const auto& e : eng::KeyValueStore::getInstance()->allEntries()) {
        j.key(e.key);
        writeValue(j, e);
    }
    j.endObject().endObject();
    return j.str();
}

std::string AutomationDriver::calls(const Args& a) {
    if (!a.empty()) return usageError("calls");
    if (!m_hooks.takeCalls) return notAvailable("calls: the recording host is");
    JsonLine j;
    j.beginObject().field("ok", true).key("calls");
    // The hook writes the value of "calls" itself, so it must add exactly one complete JSON value.
    // The key is already written and "dropped" follows directly.
    m_hooks.takeCalls(j);
    j.field("dropped",
            static_cast<unsigned long long>(m_hooks.takeDroppedCalls ? m_hooks.takeDroppedCalls() : 0));
    j.endObject();
    return j.str();
}

// Unlike calls and messages, the hook returns a plain list and the array is written here. The
// dropped count is 0 when no hook supplies it.
std::string AutomationDriver::sounds(const Args& a) {
    if (!a.empty()) return usageError("sounds");
    if (!m_hooks.takeSounds) return notAvailable("sounds: the recording audio is");
    JsonLine j;
    j.beginObject().field("ok", true).key("sounds").beginArray();
    for (const auto& s : m_hooks.takeSounds()) j.value(s);
    j.endArray();
    j.field("dropped",
            static_cast<unsigned long long>(m_hooks.takeDroppedSounds ? m_hooks.takeDroppedSounds() : 0));
    j.endObject();
    return j.str();
}

std::string AutomationDriver::messages(const Args& a) {
    if (!a.empty()) return usageError("messages");
    if (!m_hooks.takeMessages) return notAvailable("messages: the recording message box is");
    JsonLine j;
    j.beginObject().field("ok", true).key("messages");
    // As with calls, the hook has to write one whole value for the key just written.
    m_hooks.takeMessages(j);
    j.field("dropped",
            static_cast<unsigned long long>(m_hooks.takeDroppedMessages ? m_hooks.takeDroppedMessages() : 0));
    j.endObject();
    return j.str();
}

// Plays the part of the host calling into the game. Name, argument count and number ranges are all
// checked before the hook is looked for, so a malformed command gets the same error with or
// without it.
std::string AutomationDriver::host(const Args& a) {
    static const char* kUsage = "host video | host iap N | host consent | host banner A B";
    if (a.empty()) return usageError(kUsage);
    const std::string& what = a[0];
    // An unknown name also counts as taking no numbers, which is why the names are tested
    // separately below.
    std::size_t numbers = what == "iap" ? 1 : what == "banner" ? 2 : 0;
    if ((what != "video" && what != "iap" && what != "consent" && what != "banner") ||
        a.size() != numbers + 1)
        return usageError(kUsage);
    for (std::size_t i = 1; i < a.size(); ++i) {
        double v = 0;
        long long n = 0;
        // An iap number must be an integer that fits 32 bits, so 2147483648 is refused; banner
        // numbers may have a fraction but must stay below that magnitude.
        bool ok = what == "iap" ? parseInteger(a[i], n) && n >= INT32_MIN && n <= INT32_MAX
                                : parseNumber(a[i], v) && std::fabs(v) < 2147483648.0;
        if (!ok) return JsonLine::error("host " + what + ": bad number '" + a[i] + "'");
    }
    if (!m_hooks.hostCallback) return notAvailable("host: the host callbacks are");
    std::string error;
    // The hook gets all the words, the callback's name first, and the numbers still as text.
    if (!m_hooks.hostCallback(a, error)) return JsonLine::error("host " + what + ": " + error);
    JsonLine j;
    j.beginObject().field("ok", true).field("time", roundedTime()).endObject();
    return j.str();
}

// Sets what the recording host is to answer to a method. The first lone "=" separates the call
// from the value: "answer getName 1 = a b" gives the method getName, the argument "1" and the
// value "a b".
std::string AutomationDriver::answer(const Args& a) {
    static const char* kUsage = "answer METHOD [ARGS...] = VALUE";
    std::size_t eq = 0;
    while (eq < a.size() && a[eq] != "=") ++eq;
    // Refuses a missing method, a missing "=" and a missing value, in that order. It also
    // guarantees that a[0] exists below.
    if (eq == 0 || eq == a.size() || eq + 1 == a.size()) return usageError(kUsage);
    std::string method = a[0];
    Args args(a.begin() + 1, a.begin() + static_cast<long>(eq));
    std::string value;
    // The value is joined from words again, so several spaces in a row become one. A further "="
    // is part of the value.
    for (std::size_t i = eq + 1; i < a.size(); ++i) value += (value.empty() ? "" : " ") + a[i];
    if (!m_hooks.answer) return notAvailable("answer: the recording host is");
    std::string error;
    if (!m_hooks.answer(method, args, value, error)) return JsonLine::error("answer: " + error);
    return okLine();
}

// Sets the wall clock to an absolute number of seconds, or moves it when the number has a sign. At
// 1000, "clock +5" gives 1005, "clock -5" gives 995 and "clock 5" gives 5. The game's own time,
// shown as "time" by other commands, is not touched.
std::string AutomationDriver::clock(const Args& a) {
    if (a.size() != 1) return usageError("clock T | clock +S");
    bool relative = !a[0].empty() && (a[0][0] == '+' || a[0][0] == '-');
    long long n = 0;
    // "+S" moves the clock on: the "+" is the command's, the number after it plain decimal digits.
    const bool forward = !a[0].empty() && a[0][0] == '+';
    // The number parser accepts no "+", so it is cut off first. The test on the first digit then
    // refuses "+" alone and "+-5", which would otherwise be read as a step back.
    const std::string digits = forward ? a[0].substr(1) : a[0];
    if ((forward && (digits.empty() || digits[0] < '0' || digits[0] > '9')) || !parseInteger(digits, n))
        return JsonLine::error("clock: bad number of seconds '" + a[0] + "'");
    if (!m_hooks.setClock || !m_hooks.clockNow) return notAvailable("clock: the wall clock is");
    long long target = n;
    // Adding a very large step could overflow a signed integer, which is undefined in C++; the
    // builtin reports it instead and the clock stays as it is.
    if (relative && __builtin_add_overflow(static_cast<long long>(m_hooks.clockNow()), n, &target))
        return JsonLine::error("clock: the time would be out of range");
    // Only a step back can get here, as a number with a minus sign is always taken as relative.
    if (target < 0) return JsonLine::error("clock: the time would be before 1970");
    m_hooks.setClock(target);
    JsonLine j;
    // The clock is read again through the hook, so the answer shows the time now in force rather
    // than the one asked for.
    j.beginObject().field("ok", true).field("clock", static_cast<long long>(m_hooks.clockNow())).endObject();
    return j.str();
}

// Both commands answer with the state after the change; "unsaved" is the store's count of
// unflushed entries at that moment, which shows whether the game saved when it was sent to the
// background.
std::string AutomationDriver::lifeCycle(const std::string& cmd, const Args& a) {
    if (!a.empty()) return usageError(cmd);
    eng::Application* app = eng::Application::getInstance();
    if (!app) return notAvailable(cmd + ": the application is");
    // As the host's own calls: a phone's pause and resume, a window minimised and restored.
    if (cmd == "background")
        app->enterBackground();
    else
        app->enterForeground();
    JsonLine j;
    j.beginObject()
        .field("ok", true)
        .field("background", app->isInBackground())
        .field("unsaved", static_cast<long long>(eng::KeyValueStore::getInstance()->unflushedCount()))
        .endObject();
    return j.str();
}

// The path is the rest of the line and may hold spaces. The reported width and height are the
// director's frame size cut to whole pixels, not values read back from the image.
std::string AutomationDriver::screenshot(const std::string& path) {
    if (path.empty()) return usageError("screenshot PATH");
    if (!m_hooks.screenshot) return notAvailable("screenshot: offscreen rendering is");
    std::string error;
    if (!m_hooks.screenshot(path, error)) return JsonLine::error("screenshot: " + error);
    const eng::Size& frame = eng::Director::getInstance()->getFrameSize();
    JsonLine j;
    j.beginObject().field("ok", true).field("path", path).field("w", static_cast<int>(frame.width));
    j.field("h", static_cast<int>(frame.height)).endObject();
    return j.str();
}

// Without arguments lists the shown web views; "click" taps a link by its text and "message" sends
// the front view to a URL. The list of views is fetched once at the start and is ordered from back
// to front.
std::string AutomationDriver::web(const std::string& rest) {
    static const char* kUsage = "web | web click TEXT | web message URL";
    const auto views = eng::HtmlWebView::shownViews();
    if (rest.empty()) {
        JsonLine j;
        j.beginObject().field("ok", true).key("views").beginArray();
        for (eng::HtmlWebView* v : views) {
            const eng::Rect& r = v->getFrame();
            j.beginObject().field("url", v->currentUrl()).key("rect").beginArray();
            j.value(r.origin.x).value(r.origin.y).value(r.size.width).value(r.size.height).endArray();
            j.field("title", v->title()).endObject();
        }
        j.endArray().endObject();
        return j.str();
    }
    const auto space = rest.find_first_of(" \t");
    // If there is no space, substr() with npos takes everything, so "web click" gives the
    // sub-command with an empty argument and is answered with the usage.
    const std::string sub = rest.substr(0, space);
    const std::string arg = space == std::string::npos ? "" : trim(rest.substr(space));
    if ((sub != "click" && sub != "message") || arg.empty()) return usageError(kUsage);
    if (views.empty()) return JsonLine::error("web " + sub + ": no web view is shown");
    if (sub == "message") {
        if (arg.find_first_of(" \t") != std::string::npos)
            return JsonLine::error("web message: a URL has no spaces");
        // The front-most view, as the page on top would have sent it.
        if (m_hooks.webMessage) m_hooks.webMessage(arg);
        // The hook is told about the URL before the view navigates, so whatever it records
        // precedes the effects of the navigation.
        views.back()->navigate(arg);
        JsonLine j;
        j.beginObject().field("ok", true).field("time", roundedTime()).endObject();
        return j.str();
    }
    // A link is clicked with a real tap, so the rule about a held touch applies here as well; it
    // is checked before reveal() moves anything.
    if (m_touchDown) return JsonLine::error("web click: a touch is already down; send up first");
    // Searches from the front view to the back and takes the first link whose text is exactly the
    // argument, so a link in the view on top wins over one with the same text below it.
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        for (const auto& link : (*it)->links()) {
            if (link.text != arg) continue;
            // Brought into view first, then tapped where the player would tap it.
            const eng::HtmlWebView::Link shown = (*it)->reveal(link);
            const std::string href = shown.href;
            // The point comes from the link that reveal() returned, since bringing it into view
            // may have moved it from where it was found.
            const bool claimed = tapAt(shown.tapPoint.x, shown.tapPoint.y);
            JsonLine j;
            j.beginObject().field("ok", true).field("href", href).field("x", shown.tapPoint.x);
            j.field("y", shown.tapPoint.y).field("claimed", claimed).field("time", roundedTime()).endObject();
            return j.str();
        }
    }
    return JsonLine::error("web click: no link with the text '" + arg + "'");
}
