#pragma once
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "app/desktop/HostCallbackRelay.h"
#include "engine/base/Geometry.h"
#include "engine/core/EventDispatcher.h"
#include "engine/store/KeyValueStore.h"
#include "game/host/Host.h"

// A recorded session (`picturo --record FILE`), one JSON object per line:
//
//   {"event":"start","version":1,"seed":S,"frame":[W,H],"clock":T,"host":"desktop"|"recording",
//    "store":[{"key":K,"type":"int"|"bool"|"float"|"string","value":V},…]}
//   {"frame":N,"event":"touch","phase":"began"|"moved"|"ended"|"cancelled","x":X,"y":Y,"id":I}
//   {"frame":N,"event":"key","phase":"pressed"|"released","key":NAME}
//   {"frame":N,"event":"window","what":"background"|"foreground"}
//   {"frame":N,"event":"host","callback":"video"|"iap"|"consent"|"banner","source":"desktop"|"automation",
//    "product":P,"passThrough":A,"height":B}
//   {"frame":N,"event":"wheel","x":X,"y":Y,"steps":S}      (the mouse wheel over a web page)
//   {"frame":N,"event":"web","url":U}                        (a message the page on top sent)
//   {"frame":N,"event":"clock","t":T}
//   {"frame":N,"event":"call","method":M,"signature":G,"args":[…],"ret":R}
//   {"frame":N,"event":"end","store":[…],"tree":{…}}
//
// N is the number of frames the Director had stepped when the event happened. An event with
// "start":true happened inside frame N, at its start (the clock's reading for the frame, a callback
// the simulated host delivered); the others between frame N and frame N+1.
struct RecordedEvent {
    enum class Kind { Input, Host, Clock, Call, Wheel, WebMessage };
    Kind kind = Kind::Input;
    uint64_t frame = 0;
    bool atStart = false;
    int line = 0;
    eng::InputEvent input;
    HostCallbackEvent callback;
    HostCallbackSource source = HostCallbackSource::Automation;
    int64_t clock = 0;
    float wheelSteps = 0;  // Wheel: at input.point
    std::string url;       // WebMessage
    HostCall call;
    int ret = 0;
};

struct Recording {
    static constexpr int kVersion = 1;
    // Longest replay a recording may ask for: a day of frames.
    static constexpr uint64_t kMaxFrame = 60ull * 60 * 60 * 24;
    // Longest line read (the end line carries the whole scene tree).
    static constexpr std::size_t kMaxLine = 64u * 1024 * 1024;
    // Deepest scene tree read (each node is two levels: itself and its children list).
    static constexpr std::size_t kMaxTreeDepth = 512;

    uint32_t seed = 0;
    eng::Size frame;
    int64_t clock = 0;
    bool desktopHost = false;
    std::vector<eng::KeyValueStore::Entry> store;
    std::vector<RecordedEvent> events;  // in the order they happened
    uint64_t endFrame = 0;
    std::vector<eng::KeyValueStore::Entry> endStore;
    std::string endTree;  // the scene tree as JSON text ("null" without a scene)

    // Reads a whole recording; false with "line N: reason" when a line is damaged or missing. Nothing
    // of a refused recording is to be used.
    static bool parse(std::istream& in, Recording& out, std::string& error);
    // Reads the recording in the file at `path`, which must be a regular file (a link to one is
    // followed); a FIFO, directory or device is refused for what it is, never opened to wait on. False
    // with the whole reason ("refusing the recording 'F': …" or "cannot read the recording 'F': …").
    static bool load(const std::string& path, Recording& out, std::string& error);

    // The line texts, without the line end.
    static std::string startLine(uint32_t seed, eng::Size frame, int64_t clock, bool desktopHost,
                                 const std::vector<eng::KeyValueStore::Entry>& store);
    static std::string eventLine(const RecordedEvent& e);
    static std::string endLine(uint64_t frame, const std::vector<eng::KeyValueStore::Entry>& store,
                               const std::string& treeJson);
    // The running scene's tree as JSON text, as the end line holds it.
    static std::string currentTree();
    // One store entry's value as JSON text, for comparisons and reports.
    static std::string valueText(const eng::KeyValueStore::Entry& e);
};
