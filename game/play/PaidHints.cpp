/*
 * Keeps the hint record as three stored values: the puzzle index, the exposed slots as
 * comma-separated text, and the removed flag. Both updates read the record through current(),
 * change one part and write the whole back through save(), so a record of another puzzle is
 * replaced, not merged. Only load() checks the slots against the answer's length.
 */
#include "game/play/PaidHints.h"

#include <charconv>

#include "engine/platform/Log.h"
#include "engine/store/KeyValueStore.h"
#include "game/host/PersistedKeys.h"

namespace {
const char* const kTag = "PaidHints";
// No puzzle: the record is empty.
constexpr int kNoPuzzle = keys::kHintsPuzzle.number;
}  // namespace

PaidHints::Record PaidHints::current(int index) {
    Record record;
    if (keys::readInt(keys::kHintsPuzzle) != index) return record;
    record.removed = keys::readBool(keys::kHintsRemoved);
    // "0,3,5": the exposed slots. Anything else in the text is skipped, with one line in the log.
    const std::string text = keys::readText(keys::kHintsExposed);
    const char* p = text.data();
    const char* end = p + text.size();
    // Each pass takes one comma-separated piece: "0,x,5" yields 0 and 5, while "3a" is dropped
    // whole because its number stops before a comma or the end.
    while (p < end) {
        std::size_t slot = 0;
        const auto [next, ec] = std::from_chars(p, end, slot);
        if (ec == std::errc() && (next == end || *next == ',')) {
            record.exposed.insert(slot);
        } else {
            eng::logOnce(eng::LogLevel::Warn, kTag, "exposed-text",
                         "stored exposed letters \"%s\" are damaged; the readable ones are kept",
                         text.c_str());
        }
        p = next;
        while (p < end && *p != ',') ++p;
        if (p < end) ++p;
    }
    return record;
}

PaidHints::Record PaidHints::load(int index, std::size_t slotCount) {
    Record record = current(index);
    // With four slots, a stored "0,3,5" loses the 5 here; the returned copy changes, the store
    // does not.
    for (auto it = record.exposed.begin(); it != record.exposed.end();) {
        if (*it < slotCount) {
            ++it;
            continue;
        }
        ENG_LOGW(kTag, "stored exposed slot %zu is past the answer's %zu letters: skipped", *it, slotCount);
        it = record.exposed.erase(it);
    }
    return record;
}

void PaidHints::save(int index, const Record& record) {
    eng::KeyValueStore* store = eng::KeyValueStore::getInstance();
    std::string text;
    // The set iterates in ascending order without duplicates, so equal sets give equal text.
    for (std::size_t slot : record.exposed) {
        if (!text.empty()) text += ',';
        text += std::to_string(slot);
    }
    store->setIntegerForKey(keys::kHintsPuzzle.name, index);
    store->setStringForKey(keys::kHintsExposed.name, text);
    store->setBoolForKey(keys::kHintsRemoved.name, record.removed);
}

void PaidHints::addExposed(int index, std::size_t slot) {
    Record record = current(index);
    record.exposed.insert(slot);
    save(index, record);
}

void PaidHints::setRemoved(int index) {
    Record record = current(index);
    record.removed = true;
    save(index, record);
}

void PaidHints::clear() {
    // With no puzzle on record, the three writes are skipped.
    if (keys::readInt(keys::kHintsPuzzle) == kNoPuzzle) return;
    save(kNoPuzzle, {});
}
