#pragma once
// The real game, headless, for the benchmarks: launched like the automation binary (built assets, a
// fresh data directory, the recording host and silent audio, the virtual 60 Hz clock) and driven by
// taps and simulated time.
#include <string>

#include "engine/base/Geometry.h"

namespace eng {
class Node;
class Scene;
}  // namespace eng
class GameScene;
class HomeScene;

class BenchGame {
public:
    // Launches at `frame` pixels (w1600 above 800 wide), headless, or in an SDL window whose pictures
    // arrive from the decoder as they are ready, and runs the first frame. Headless, each frame waits
    // for the pictures asked for before it, unless `waitForPictures` is false (then they arrive as in
    // a window). The data directory is removed at the end.
    explicit BenchGame(eng::Size frame = eng::Size(1080, 1920), bool window = false,
                       bool waitForPictures = true);
    ~BenchGame();

    bool ok() const { return m_ok; }
    // Runs frames until the splash has cached every shared picture and sheet (a screen built before
    // that would miss its frames, which no player's screen ever does); false if it never does.
    bool waitForPreload();
    void advance(double seconds);
    void tap(eng::Vec2 designPoint);
    bool tapNode(const eng::Node* node);

    // From the splash to the puzzle screen as a player gets there: the splash hands over to the home
    // screen, the player comes back when the first daily reward is due (the fixed clock moved on),
    // opens the daily rewards from their row, claims and closes, then taps play.
    GameScene* openPuzzle();
    // On the home screen: play tapped, once the puzzle screen is prepared; the puzzle screen, or null.
    GameScene* play();
    // Frames until the splash has handed over to the home screen and it has prepared the puzzle screen.
    HomeScene* goHome();
    HomeScene* home() const;
    // On the home screen: the clock moved to the first reward, its row tapped, claimed, closed; false
    // (and a line saying why) when no reward falls due, no dialog opens or nothing is paid.
    bool claimDailyReward();
    // On the home screen: the store opened from its button, its picture shown, closed; false (and a line
    // saying why) when no store opens or it does not close.
    bool visitStore();
    GameScene* puzzle() const;
    // Types the current answer on the keys; the completion overlay opens (and, after the sixteenth
    // puzzle, the rate prompt over it, which is left for continueToNext to close).
    bool solve();
    // Closes any dialog as a player would, taps continue on the overlay (or plays the level-up's roll)
    // and waits until the next puzzle is set up and its coins have landed.
    bool continueToNext();
    // The dialog shown on the running screen (home or puzzle), if any: a player closes it (claiming a daily
    // reward that is due) before anything beneath it answers a tap.
    eng::Node* openDialog() const;
    // The node a player taps to get past `openDialog()`.
    static eng::Node* dialogExit(eng::Node* dialog);
    // Closes every open dialog with taps; false if one does not close.
    bool closeDialogs();

    // One step of a player, for a frame loop that cannot be stepped from outside: on the home screen the
    // first daily reward (the clock moved to it, claimed and closed), then play; on the puzzle screen the
    // next letter, continue, a dialog's exit or the level-up's buttons. Touches are sent
    // straight to the event dispatcher (began now, ended on the next call). Returns the puzzles solved
    // and continued so far.
    int playStep();

    // The host asks for consent before the splash hands over, as on a first run: the splash opens the
    // terms, then the consent page, which playStep accepts.
    void askForTerms();
    // playStep also opens the store and the more-apps screen once from the home screen (after the
    // daily reward), and leaves each as a player does.
    void setVisitsEveryScreen(bool visit) { m_visitEveryScreen = visit; }

    // Empties the recording host's and audio's records, as an automation client reading them does.
    void drainRecords();

    static std::string assetsDir();

private:
    std::string m_dir;
    bool m_ok = false;
    bool m_touchDown = false;
    eng::Vec2 m_touchAt;
    int m_played = 0;
    bool m_solvedSeen = false;
    bool m_rewardClaimed = false;
    bool m_visitEveryScreen = false;
    int m_storePresses = 0;
    bool m_storeSeen = false;
    int m_moreAppsPresses = 0;
    bool m_moreAppsSeen = false;
    int m_moreAppsSteps = 0;
};

// Resident set size and its peak, in KiB (from /proc/self/status).
long residentKiB();
long peakResidentKiB();
// Starts the peak over again from what is resident now (Linux: /proc/self/clear_refs); false where the
// system cannot, and the peak then stays the process's own.
bool resetPeakResident();
