#pragma once
// The real puzzle screen, headless on the built catalogue, as the screen on which the rewards dialogs
// open; with helpers to open them through their events, find the one on top and tap points of a panel.
#include <cstdint>
#include <string>

#include "engine/base/Geometry.h"
#include "tests/support/PuzzleFixture.h"

class ZDialog;

class RewardsFixture : public PuzzleFixture {
protected:
    void SetUp() override;
    // Runs a new puzzle screen (SetUp does; call it again after a new launch).
    void openScreen();

    // Sends `event` on the channel and lets the dialog pop in.
    void send(const std::string& event);
    // The dialog on top of the running screen's dialog host, if it is a D.
    template <class D>
    D* top() const {
        return dynamic_cast<D*>(topDialog());
    }
    ZDialog* topDialog() const;
    // Taps a point given in the coordinates of `node` (a dialog's panel or one of its children).
    void tapAt(const eng::Node* node, eng::Vec2 local);
    // Sets the wall clock to `seconds` since 1970 (beyond the 32-bit range too).
    static void setClock(int64_t seconds);
};
