#pragma once
#include <set>
#include <string>

// What the player has paid for (or watched a video for) on the puzzle in play: the slots whose letter
// was exposed and whether the letters outside the answer were removed. Kept in the key-value store
// beside the puzzle index it belongs to, so a relaunch, a reload or a return to the puzzle screen finds
// them again; a record of another puzzle reads as empty.
//
// The writes go into the store's open transaction; the caller commits them together with the charge.
class PaidHints {
public:
    struct Record {
        std::set<std::size_t> exposed;  // slot positions, 0-based over the answer's letters
        bool removed = false;
        bool empty() const { return exposed.empty() && !removed; }
    };

    // The record of puzzle `index`, each exposed slot below `slotCount`.
    static Record load(int index, std::size_t slotCount);
    static void addExposed(int index, std::size_t slot);
    static void setRemoved(int index);
    // The puzzle is solved: its record goes with it.
    static void clear();

private:
    // The record as stored, started afresh when it belongs to another puzzle.
    static Record current(int index);
    static void save(int index, const Record& record);
};
