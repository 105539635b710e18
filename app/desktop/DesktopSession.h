#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "app/desktop/CommandLine.h"

namespace eng {
class Application;
}
class AutomationDriver;
class DesktopHost;
class DesktopMessageBox;
class RecordedAudio;
class RecordingHost;
class SessionRecorder;
class SessionReplay;
namespace eng {
class RecordingAudio;
class SdlMixerAudio;
}  // namespace eng

// One run of the executable: sets up the engine's services from the command line, launches the game's
// application object and drives it, either in a window with the real frame loop or headless under the
// automation protocol, and shuts everything down in order (the store is flushed at every normal end).
//
// Services by mode:
//   headless        recording host, silent recording audio, recording URL opener, recorded message boxes
//   window          simulated desktop host, SDL_mixer audio (its device opened once the first frame is
//                   presented), the desktop's URL opener, SDL's message box
//   both            web views drawn by the HTML renderer from the bundled pages
//   window + automation: as the window, but the host calls and sounds are recorded on their way
//                   (answers set with `answer` take precedence over the simulation); message boxes
//                   are recorded and shown as in-game notices.
//
// DesktopSessionSetUp.cpp sets the services up (and reads a recording to replay); DesktopSession.cpp
// runs and ends the session. Around it: EndSignals (SIGTERM, SIGINT, SIGHUP), StdinLines (the headless
// reader), LineQueue (command lines from a reader thread in a window), WindowPlacementFile.
class DesktopSession {
public:
    explicit DesktopSession(const CommandLine& options);
    ~DesktopSession();

    // Returns the process exit code.
    int run();

private:
    // False when the session cannot start (a replay's store cannot be prepared).
    bool setUpServices();
    // Opens the store in the data directory on a thread of its own (none when it is open already).
    std::thread startOpeningTheStore();
    // Reads and checks the --replay recording; false (after saying why on standard error) to refuse it.
    bool loadReplay();
    int runReplay();
    void removeReplayDirectory();
    std::unique_ptr<AutomationDriver> makeDriver();
    int runHeadless(AutomationDriver& driver);
    int runWindow(AutomationDriver* driver);
    void shutDown();
    // Whatever ends the session (`quit`, the end of input, the window closed, a signal): the game's
    // screens leave as on a close, the store is committed, one log line says what was saved and why.
    void endAndSave();
    // Writes one answer line to the protocol's output; false when it can no longer be written.
    bool answer(const std::string& line);

    CommandLine m_options;
    std::unique_ptr<eng::Application> m_app;
    std::unique_ptr<RecordingHost> m_recordingHost;
    std::unique_ptr<DesktopHost> m_desktopHost;
    // The audio back end's recorder (owned by the audio engine), for `sounds`.
    eng::RecordingAudio* m_recordingAudio = nullptr;
    RecordedAudio* m_recordedAudio = nullptr;
    // The window's sound back end (owned by the audio engine), whose device opens after the first frame.
    eng::SdlMixerAudio* m_mixer = nullptr;
    DesktopMessageBox* m_messageBox = nullptr;  // owned by eng::MessageBox
    std::unique_ptr<SessionRecorder> m_recorder;
    std::unique_ptr<SessionReplay> m_replay;
    std::string m_replayDataDir;  // made for a replay without --data; removed at the end
    FILE* m_answers = nullptr;
    bool m_shutDown = false;
    bool m_videoStarted = false;  // SDL's video, set up by the session ahead of its window
    std::string m_endReason;      // for the log line of endAndSave
};
