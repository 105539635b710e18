/*
 * Writes a session as lines of JSON and reads them back strictly. startLine, eventLine and endLine
 * each build one line, while load reads a file and hands its text to parse, which takes one start
 * line, then events in frame order, then one end line. LineReader carries a line's fields and its
 * first error through readStart, readEvent and readStore. The writing and reading halves depend on
 * the same member names and tables, so a change to a field has to be made on both sides; kVersion,
 * written on the start line, tells formats apart.
 */
#include "app/desktop/Recording.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sstream>
#include <utility>

#include "app/desktop/JsonLine.h"
#include "app/desktop/NodeQuery.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"

namespace {

using Entry = eng::KeyValueStore::Entry;
using Type = eng::KeyValueStore::Type;
using eng::InputEvent;
using eng::TouchPhase;

// What a file that is not a regular file is, in a player's words.
const char* fileKind(mode_t mode) {
    // stat follows symbolic links, so a link is judged by its target and needs no case here.
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    return "something else";
}

// The order has to follow the values of TouchPhase: eventLine indexes this table with the phase,
// and readEvent casts the index it finds back to one.
constexpr const char* kPhases[] = {"began", "moved", "ended", "cancelled"};
// readEvent accepts these names alone and copies the matched one into the event, while eventLine
// writes the name the event holds.
constexpr const char* kCallbacks[] = {"video", "iap", "consent", "banner"};

// Writes the bare value, so inside an object the key has to be written first. A float takes its
// shortest form: 1.0f comes out as 1, which is why writeStore records the type beside it.
void writeEntryValue(JsonLine& out, const Entry& e) {
    switch (e.type) {
        case Type::Integer:
            out.value(e.value.asInt());
            break;
        case Type::Bool:
            out.value(e.value.asBool());
            break;
        case Type::Float:
            out.value(e.value.asFloat());
            break;
        case Type::String:
            out.value(e.value.asString());
            break;
    }
}

// Adds a member to the object the caller has open. An empty store still gives "store":[], because
// readStore refuses a line without the member.
void writeStore(JsonLine& out, const std::vector<Entry>& store) {
    out.key("store").beginArray();
    for (const Entry& e : store) {
        out.beginObject()
            .field("key", e.key)
            .field("type", eng::KeyValueStore::typeName(e.type))
            .key("value");
        writeEntryValue(out, e);
        out.endObject();
    }
    out.endArray();
}

// ---- reading ----

// A text from the file as an error message may show it: printable ASCII, at most 40 characters.
std::string shown(const std::string& s) {
    std::string out;
    for (char c : s.substr(0, 40)) out += c >= 0x20 && c < 0x7f ? c : '?';
    return s.size() > 40 ? out + "..." : out;
}

// The first reason a line is refused; the parse helpers return false after setting it.
struct LineReader {
    // Must be a JSON object, since member() calls FindMember, which RapidJSON allows on objects
    // alone. parse and readStore test IsObject before they build a reader.
    const rapidjson::Value& v;
    // Refers to the caller's text, so the nested reader that readStore makes for each entry
    // reports into the same place as the outer one.
    std::string& error;

    // Returns false so that a helper can set the reason and leave in one statement.
    bool fail(const std::string& why) {
        error = why;
        return false;
    }
    const rapidjson::Value* member(const char* name) {
        auto it = v.FindMember(name);
        // nullptr stands for a missing member; string, integer and number answer it with the same
        // message as a wrong type. When a name is repeated, FindMember gives the first one.
        return it == v.MemberEnd() ? nullptr : &it->value;
    }
    bool string(const char* name, std::string& out) {
        const rapidjson::Value* m = member(name);
        if (!m || !m->IsString()) return fail(std::string("\"") + name + "\" must be a text");
        out.assign(m->GetString(), m->GetStringLength());
        return true;
    }
    bool integer(const char* name, int64_t lo, int64_t hi, int64_t& out) {
        const rapidjson::Value* m = member(name);
        // Both bounds are included, and callers rely on them for their narrowing casts. IsInt64 is
        // false for 5.0 and 1e3, so a number written with a point or an exponent is refused even
        // when its value is whole.
        if (!m || !m->IsInt64() || m->GetInt64() < lo || m->GetInt64() > hi)
            return fail(std::string("\"") + name + "\" must be an integer from " + std::to_string(lo) +
                        " to " + std::to_string(hi));
        out = m->GetInt64();
        return true;
    }
    bool number(const char* name, double& out) {
        const rapidjson::Value* m = member(name);
        if (!m || !m->IsNumber() || !std::isfinite(m->GetDouble()))
            return fail(std::string("\"") + name + "\" must be a finite number");
        out = m->GetDouble();
        return true;
    }
    // Gives the position of the text in `names`, compared exactly, case included: "ended" in
    // kPhases gives 2. `n` must not exceed the table's length, and `index` is left alone on
    // failure.
    bool oneOf(const char* name, const char* const* names, std::size_t n, int& index) {
        std::string s;
        if (!string(name, s)) return false;
        for (std::size_t i = 0; i < n; ++i) {
            if (s == names[i]) {
                index = static_cast<int>(i);
                return true;
            }
        }
        return fail(std::string("unknown ") + name + " '" + shown(s) + "'");
    }
};

// Appends in file order and does not look for repeated keys. Entries read before a bad one stay in
// `out`.
bool readStore(LineReader& r, std::vector<Entry>& out) {
    const rapidjson::Value* store = r.member("store");
    if (!store || !store->IsArray()) return r.fail("\"store\" must be a list");
    for (const auto& item : store->GetArray()) {
        if (!item.IsObject()) return r.fail("a store entry must be an object");
        LineReader e{item, r.error};
        Entry entry;
        std::string type;
        // The nested reader has already put its reason in the shared error, so a plain false is
        // enough.
        if (!e.string("key", entry.key) || !e.string("type", type)) return false;
        const rapidjson::Value* value = e.member("value");
        if (!value) return r.fail("the store entry '" + shown(entry.key) + "' has no value");
        // The declared type picks the rule and the JSON value has to fit it: "int" with 1.5, or
        // "bool" with 1, falls through to the refusal at the end.
        if (type == "int" && value->IsInt()) {
            entry.type = Type::Integer, entry.value = eng::Value(value->GetInt());
        } else if (type == "bool" && value->IsBool()) {
            entry.type = Type::Bool, entry.value = eng::Value(value->GetBool());
        } else if (type == "float" && value->IsNumber() && std::isfinite(value->GetDouble()) &&
                   std::fabs(value->GetDouble()) <= 3.4028234663852886e38) {
            // Whole numbers pass as well, because 1.0f is written as 1. The size is tested before
            // the cast, since converting a double beyond the range of float is undefined.
            entry.type = Type::Float, entry.value = eng::Value(static_cast<float>(value->GetDouble()));
        } else if (type == "string" && value->IsString()) {
            entry.type = Type::String,
            entry.value = eng::Value(std::string(value->GetString(), value->GetStringLength()));
        } else {
            return r.fail("the store entry '" + shown(entry.key) + "' has a bad type or value");
        }
        out.push_back(std::move(entry));
    }
    return true;
}

bool readStart(LineReader& r, Recording& out) {
    int64_t version = 0, seed = 0, clock = 0;
    if (!r.integer("version", 0, INT32_MAX, version)) return false;
    // Tested before the other fields, so a file of another version is refused for its version and
    // not for a field that it lacks or writes differently.
    if (version != Recording::kVersion)
        return r.fail("recording version " + std::to_string(version) + " (this build reads version " +
                      std::to_string(Recording::kVersion) + ")");
    // UINT32_MAX fits in an int64_t, so the whole range of seeds passes and the cast below loses
    // nothing. Half of INT64_MAX as the clock's limit means that two such values can be added
    // without overflow.
    if (!r.integer("seed", 0, UINT32_MAX, seed) || !r.integer("clock", 0, INT64_MAX / 2, clock)) return false;
    const rapidjson::Value* frame = r.member("frame");
    // The order of the tests matters: the array's size comes before indexing it, and IsInt before
    // GetInt, as RapidJSON requires.
    if (!frame || !frame->IsArray() || frame->Size() != 2 || !(*frame)[0].IsInt() || !(*frame)[1].IsInt() ||
        (*frame)[0].GetInt() < 1 || (*frame)[1].GetInt() < 1 || (*frame)[0].GetInt() > 16384 ||
        (*frame)[1].GetInt() > 16384)
        return r.fail("\"frame\" must be [W,H] in pixels, each 1 to 16384");
    std::string host;
    if (!r.string("host", host)) return false;
    if (host != "desktop" && host != "recording") return r.fail("unknown host '" + shown(host) + "'");
    // `out` is filled once the fields above have all passed; after this point only the store can
    // still be refused.
    out.seed = static_cast<uint32_t>(seed);
    out.clock = clock;
    out.frame = eng::Size(static_cast<float>((*frame)[0].GetInt()), static_cast<float>((*frame)[1].GetInt()));
    out.desktopHost = host == "desktop";
    return readStore(r, out.store);
}

// Fills the fields that belong to `kind` and leaves the rest at their defaults; the caller has
// already set frame, atStart and line. After a failure `e` may be half filled, and parse drops it.
bool readEvent(LineReader& r, const std::string& kind, RecordedEvent& e) {
    if (kind == "touch") {
        int phase = 0;
        double x = 0, y = 0;
        int64_t id = 0;
        if (!r.oneOf("phase", kPhases, 4, phase) || !r.number("x", x) || !r.number("y", y) ||
            !r.integer("id", INT32_MIN, INT32_MAX, id))
            return false;
        // Tested on the doubles, before they are narrowed to float; exactly 1e7 still passes.
        if (std::fabs(x) > 1e7 || std::fabs(y) > 1e7) return r.fail("the touch lies far outside any screen");
        e.kind = RecordedEvent::Kind::Input;
        e.input.kind = InputEvent::Kind::Touch;
        e.input.phase = static_cast<TouchPhase>(phase);
        e.input.point = eng::Vec2(static_cast<float>(x), static_cast<float>(y));
        e.input.touchId = static_cast<int>(id);
    } else if (kind == "key") {
        static const char* const kKeyPhases[] = {"pressed", "released"};
        int phase = 0;
        std::string name;
        if (!r.oneOf("phase", kKeyPhases, 2, phase) || !r.string("key", name)) return false;
        e.kind = RecordedEvent::Kind::Input;
        e.input.kind = phase == 0 ? InputEvent::Kind::KeyPressed : InputEvent::Kind::KeyReleased;
        e.input.key = eng::keyCodeNamed(name);
        if (e.input.key == eng::KeyCode::None) return r.fail("unknown key '" + shown(name) + "'");
    } else if (kind == "window") {
        static const char* const kWhat[] = {"background", "foreground"};
        int what = 0;
        if (!r.oneOf("what", kWhat, 2, what)) return false;
        e.kind = RecordedEvent::Kind::Input;
        e.input.kind = what == 0 ? InputEvent::Kind::Background : InputEvent::Kind::Foreground;
    } else if (kind == "host") {
        static const char* const kSources[] = {"desktop", "automation"};
        int callback = 0, source = 0;
        if (!r.oneOf("callback", kCallbacks, 4, callback) || !r.oneOf("source", kSources, 2, source))
            return false;
        e.kind = RecordedEvent::Kind::Host;
        e.callback.what = kCallbacks[callback];
        e.source = source == 0 ? HostCallbackSource::Desktop : HostCallbackSource::Automation;
        // eventLine makes the same split by name, so a callback that gains a number needs a branch
        // in both places. "video" and "consent" carry none.
        if (e.callback.what == "iap") {
            int64_t product = 0;
            if (!r.integer("product", INT32_MIN, INT32_MAX, product)) return false;
            e.callback.product = static_cast<int>(product);
        } else if (e.callback.what == "banner") {
            if (!r.number("passThrough", e.callback.passThrough) || !r.number("height", e.callback.height))
                return false;
        }
    } else if (kind == "wheel") {
        double x = 0, y = 0, steps = 0;
        if (!r.number("x", x) || !r.number("y", y) || !r.number("steps", steps)) return false;
        if (std::fabs(x) > 1e7 || std::fabs(y) > 1e7) return r.fail("the wheel lies far outside any screen");
        if (std::fabs(steps) > 1e4) return r.fail("\"steps\" is not a turn of a wheel");
        e.kind = RecordedEvent::Kind::Wheel;
        // A wheel event borrows input.point for its place although its kind is not Input, so
        // input.kind has no meaning for it. eventLine reads the point from the same field.
        e.input.point = eng::Vec2(static_cast<float>(x), static_cast<float>(y));
        e.wheelSteps = static_cast<float>(steps);
    } else if (kind == "web") {
        if (!r.string("url", e.url)) return false;
        if (e.url.empty() || e.url.find_first_of(" \t\r\n") != std::string::npos)
            return r.fail("\"url\" must be a URL without spaces");
        e.kind = RecordedEvent::Kind::WebMessage;
    } else if (kind == "clock") {
        e.kind = RecordedEvent::Kind::Clock;
        if (!r.integer("t", 0, INT64_MAX / 2, e.clock)) return false;
    } else if (kind == "call") {
        e.kind = RecordedEvent::Kind::Call;
        int64_t ret = 0;
        if (!r.string("method", e.call.method) || !r.string("signature", e.call.signature) ||
            !r.integer("ret", INT32_MIN, INT32_MAX, ret))
            return false;
        e.ret = static_cast<int>(ret);
        const rapidjson::Value* args = r.member("args");
        if (!args || !args->IsArray()) return r.fail("\"args\" must be a list");
        for (const auto& a : args->GetArray()) {
            // The JSON type decides the argument's type: 5 becomes an int and "5" a string. true,
            // 1.5 and 3000000000, which does not fit an int, are refused.
            if (a.IsInt())
                e.call.args.emplace_back(a.GetInt());
            else if (a.IsString())
                e.call.args.emplace_back(std::string(a.GetString(), a.GetStringLength()));
            else
                return r.fail("a call argument must be an integer or a text");
        }
    } else {
        return r.fail("unknown event '" + shown(kind) + "'");
    }
    return true;
}

// How deeply a value nests, found without recursion (the text is outside input).
std::size_t depthOf(const rapidjson::Value& root) {
    // Each value waits on this heap-held stack with its own depth, the root counting as 1. For
    // {"a":[7]} the object is at 1, the list at 2 and the number at 3, so the result is 3.
    std::vector<std::pair<const rapidjson::Value*, std::size_t>> stack{{&root, 1}};
    std::size_t deepest = 0;
    while (!stack.empty()) {
        auto [v, depth] = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, depth);
        if (v->IsArray()) {
            for (const auto& item : v->GetArray()) stack.emplace_back(&item, depth + 1);
        } else if (v->IsObject()) {
            for (const auto& m : v->GetObject()) stack.emplace_back(&m.value, depth + 1);
        }
    }
    return deepest;
}

// Accept walks the value by recursion, so the depth has to be limited beforehand. The text comes
// out compact, whatever spacing the file had.
std::string toText(const rapidjson::Value& v) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    v.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace

// A string keeps its quotes, so the string 5 and the integer 5 give different texts. The type
// itself is not in the result: an integer 1 and a float 1 both give 1.
std::string Recording::valueText(const Entry& e) {
    JsonLine j;
    writeEntryValue(j, e);
    return j.str();
}

std::string Recording::startLine(uint32_t seed, eng::Size frame, int64_t clock, bool desktopHost,
                                 const std::vector<Entry>& store) {
    JsonLine j;
    j.beginObject().field("event", "start").field("version", kVersion).field("seed", seed);
    // The casts drop any fraction of a pixel, because readStart takes integers alone.
    j.key("frame")
        .beginArray()
        .value(static_cast<int>(frame.width))
        .value(static_cast<int>(frame.height))
        .endArray();
    // The cast picks one overload of value(): int64_t may be a long, for which JsonLine has no
    // exact match, and the call would be ambiguous. The frame numbers below are cast for the same
    // reason.
    j.field("clock", static_cast<long long>(clock)).field("host", desktopHost ? "desktop" : "recording");
    writeStore(j, store);
    j.endObject();
    return j.str();
}

// The counterpart of readEvent, so the names written here have to be ones it accepts. The result
// carries no line end; parse demands one after each line, so whoever stores the text has to add
// it.
std::string Recording::eventLine(const RecordedEvent& e) {
    JsonLine j;
    j.beginObject().field("frame", static_cast<unsigned long long>(e.frame));
    switch (e.kind) {
        case RecordedEvent::Kind::Input:
            switch (e.input.kind) {
                case InputEvent::Kind::Touch:
                    j.field("event", "touch").field("phase", kPhases[static_cast<int>(e.input.phase)]);
                    j.field("x", e.input.point.x).field("y", e.input.point.y).field("id", e.input.touchId);
                    break;
                case InputEvent::Kind::KeyPressed:
                case InputEvent::Kind::KeyReleased:
                    j.field("event", "key")
                        .field("phase", e.input.kind == InputEvent::Kind::KeyPressed ? "pressed" : "released")
                        .field("key", eng::keyCodeName(e.input.key));
                    break;
                case InputEvent::Kind::Background:
                case InputEvent::Kind::Foreground:
                    j.field("event", "window")
                        .field("what",
                               e.input.kind == InputEvent::Kind::Background ? "background" : "foreground");
                    break;
            }
            break;
        case RecordedEvent::Kind::Host:
            j.field("event", "host").field("callback", e.callback.what);
            j.field("source", e.source == HostCallbackSource::Desktop ? "desktop" : "automation");
            if (e.callback.what == "iap") j.field("product", e.callback.product);
            if (e.callback.what == "banner")
                j.field("passThrough", e.callback.passThrough).field("height", e.callback.height);
            break;
        case RecordedEvent::Kind::Clock:
            j.field("event", "clock").field("t", static_cast<long long>(e.clock));
            break;
        case RecordedEvent::Kind::Wheel:
            j.field("event", "wheel").field("x", e.input.point.x).field("y", e.input.point.y);
            j.field("steps", e.wheelSteps);
            break;
        case RecordedEvent::Kind::WebMessage:
            j.field("event", "web").field("url", e.url);
            break;
        case RecordedEvent::Kind::Call:
            j.field("event", "call").field("method", e.call.method).field("signature", e.call.signature);
            j.key("args").beginArray();
            for (const HostArg& a : e.call.args) {
                // Whatever is not an int is taken as a text, so a third type in HostArg would make
                // std::get throw here.
                if (const int* i = std::get_if<int>(&a))
                    j.value(*i);
                else
                    j.value(std::get<std::string>(a));
            }
            j.endArray().field("ret", e.ret);
            break;
    }
    // Left out when false, since parse takes a missing flag as false.
    if (e.atStart) j.field("start", true);
    j.endObject();
    return j.str();
}

// `treeJson` goes in as it stands, so it has to be one complete JSON value without line breaks,
// such as currentTree returns.
std::string Recording::endLine(uint64_t frame, const std::vector<Entry>& store, const std::string& treeJson) {
    JsonLine j;
    j.beginObject().field("frame", static_cast<unsigned long long>(frame)).field("event", "end");
    writeStore(j, store);
    j.key("tree").raw(treeJson).endObject();
    return j.str();
}

// Without a running scene the tree is null, which parse accepts on the end line as it does an
// object.
std::string Recording::currentTree() {
    JsonLine j;
    if (eng::Scene* scene = eng::Director::getInstance()->getRunningScene())
        NodeQuery::write(j, scene, true);
    else
        j.null();
    return j.str();
}

// `out` is reset first and filled as the lines pass, so after a failure it holds just what came
// before the refusal and is not a usable recording.
bool Recording::parse(std::istream& in, Recording& out, std::string& error) {
    out = Recording();
    std::string text;
    int lineNo = 0;
    bool started = false, ended = false;
    // Events of one frame keep their order; a frame's start comes before what follows the frame.
    uint64_t lastPosition = 0;
    const auto refuse = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (true) {
        text.clear();
        // Read by hand so a line longer than the limit is refused without being held whole.
        bool gotLine = false, endedWithNewline = false;
        for (int c; (c = in.get()) != EOF;) {
            gotLine = true;
            if (c == '\n') {
                endedWithNewline = true;
                break;
            }
            // The line end is not counted: exactly kMaxLine bytes pass, and one more is refused.
            // lineNo is raised here because the usual count comes after the loop, which this
            // return skips.
            if (text.size() >= kMaxLine) {
                ++lineNo;
                return refuse("longer than " + std::to_string(kMaxLine) + " bytes");
            }
            text.push_back(static_cast<char>(c));
        }
        // No byte at all means the end of the input. An empty line did read its '\n', so it goes
        // on and is refused below.
        if (!gotLine) break;
        ++lineNo;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (ended) return refuse("text after the end line");
        // A file can be cut right after a closing brace and still leave valid JSON, so the missing
        // '\n' is what gives the cut away. The end line needs one too.
        if (!endedWithNewline) return refuse("the last line has no line end (the file is cut short)");
        rapidjson::Document doc;
        // Iterative parsing: a deeply nested line cannot exhaust the stack.
        doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
        if (doc.HasParseError())
            return refuse(std::string("not JSON (") + rapidjson::GetParseError_En(doc.GetParseError()) +
                          " at byte " + std::to_string(doc.GetErrorOffset()) + ")");
        if (!doc.IsObject()) return refuse("not a JSON object");
        std::string why;
        LineReader r{doc, why};
        std::string kind;
        if (!r.string("event", kind)) return refuse(why);
        if (!started) {
            if (kind != "start") return refuse("a recording begins with its start line");
            if (!readStart(r, out)) return refuse(why);
            started = true;
            continue;
        }
        if (kind == "start") return refuse("a second start line");
        // On the start line "frame" is a pair of pixel sizes; from here on it is the number of a
        // frame.
        int64_t frame = 0;
        if (!r.integer("frame", 0, static_cast<int64_t>(kMaxFrame), frame)) return refuse(why);
        const rapidjson::Value* startFlag = r.member("start");
        if (startFlag && !startFlag->IsBool()) return refuse("\"start\" must be true or false");
        const bool atStart = startFlag && startFlag->GetBool();
        // One number orders both the frame and the place in it: the start of frame 5 gives 10,
        // what follows frame 5 gives 11, and the start of frame 6 gives 12. Equal positions pass,
        // so several events may share one.
        const uint64_t position = static_cast<uint64_t>(frame) * 2 + (atStart ? 0 : 1);
        if (position < lastPosition)
            return refuse("frame " + std::to_string(frame) + " comes after a later one");
        lastPosition = position;
        if (kind == "end") {
            if (atStart) return refuse("the end line lies between frames");
            const rapidjson::Value* tree = r.member("tree");
            if (!tree || !(tree->IsObject() || tree->IsNull()))
                return refuse("\"tree\" must be an object or null");
            // Has to come before toText below, whose recursion goes as deep as the tree does.
            if (depthOf(*tree) > kMaxTreeDepth)
                return refuse("\"tree\" nests deeper than " + std::to_string(kMaxTreeDepth) + " levels");
            if (!readStore(r, out.endStore)) return refuse(why);
            out.endFrame = static_cast<uint64_t>(frame);
            out.endTree = toText(*tree);
            // Reading goes on after the end line, so that a further line is noticed and refused,
            // even a blank one.
            ended = true;
            continue;
        }
        RecordedEvent e;
        e.frame = static_cast<uint64_t>(frame);
        e.atStart = atStart;
        e.line = lineNo;
        if (!readEvent(r, kind, e)) return refuse(why);
        out.events.push_back(std::move(e));
    }
    // Reached only when no line was read, since a first line of another kind has already been
    // refused.
    if (!started) {
        error = "line 1: the recording is empty";
        return false;
    }
    if (!ended) {
        error =
            "line " + std::to_string(lineNo + 1) + ": the recording ends without its end line (cut short?)";
        return false;
    }
    return true;
}

// "cannot read" introduces a failed system call, "refusing" a wrong kind of file or wrong content.
// `out` stays untouched until the whole file has been read, because parse is what resets it.
bool Recording::load(const std::string& path, Recording& out, std::string& error) {
    const std::string refusing = "refusing the recording '" + path + "': ";
    const std::string cannot = "cannot read the recording '" + path + "': ";
    const auto notRegular = [&](mode_t mode) {
        error = refusing + "it is " + fileKind(mode) + ", not a regular file";
        return false;
    };
    // Looked at before it is opened: opening a FIFO waits for a writer, and opening a device may
    // do something of its own.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = cannot + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) return notRegular(st.st_mode);
    // Non-blocking, and looked at again once open, in case the name was replaced in between.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = cannot + std::strerror(errno);
        return false;
    }
    std::string text;
    // Overwrites `st` with the facts of the opened file. If this fails, the read loop is skipped
    // and errno still holds the cause when the message is built.
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        ::close(fd);
        return notRegular(st.st_mode);
    }
    char buffer[1 << 16];
    while (ok) {
        // One call may return less than the buffer holds, so the loop runs until 0 marks the end
        // of the file. A call interrupted by a signal (EINTR) is simply tried again.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            ok = false;
        }
    }
    if (!ok) {
        // Built before the descriptor is closed, because close may change errno.
        error = cannot + std::strerror(errno);
        ::close(fd);
        return false;
    }
    ::close(fd);
    std::istringstream in(std::move(text));
    if (!parse(in, out, error)) {
        error = refusing + error;
        return false;
    }
    return true;
}
