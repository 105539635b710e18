/*
 * Checks the audio engine's backends through the shared AudioEngine instance: one that only
 * records what it is asked to play, and the SDL_mixer one, run on SDL's dummy driver. A test that
 * installs a backend gives it away in a unique_ptr and keeps a raw pointer for the counts the base
 * interface lacks. Captured log lines show that a bad file is reported without being reported
 * again on each use.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "ServicesTestSupport.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/audio/SdlMixerAudio.h"
#include "engine/resource/FileUtils.h"

namespace eng {
namespace {

using test::LogCapture;

class AudioTest : public ::testing::Test {
protected:
    // The last argument of setenv is 0, so a driver already chosen in the environment stays. It
    // has to be set before a test opens a device.
    void SetUp() override {
        // Test machines have no sound card; SDL's dummy driver plays into nothing in real time.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        FileUtils::getInstance()->setSearchPaths({PICTURO_FIXTURES_DIR});
    }
    // Both are shared between tests, so both are dropped here; the next test starts with no
    // backend or search paths left over.
    void TearDown() override {
        AudioEngine::end();
        FileUtils::destroyInstance();
    }
};

TEST_F(AudioTest, RecordingBackendRecordsPlaysAndRefusesMissingSounds) {
    auto* rec = new RecordingAudio();
    AudioEngine::setBackend(std::unique_ptr<AudioEngine>(rec));
    ASSERT_EQ(AudioEngine::get(), rec);
    LogCapture log;
    AudioEngine::get()->preload("sounds/beep.wav");
    AudioEngine::get()->preload("sounds/none.mp3");
    const int a = AudioEngine::get()->play2d("sounds/beep.mp3");
    const int b = AudioEngine::get()->play2d("sounds/beep.wav", true, 0.5f);
    EXPECT_EQ(AudioEngine::get()->play2d("sounds/none.mp3"), -1);
    EXPECT_GE(a, 0);
    EXPECT_NE(a, b);
    // The missing sound was both preloaded and played, yet gives one line.
    EXPECT_EQ(log.countContaining("none.mp3"), 1u);
    EXPECT_EQ(rec->preloaded(), std::vector<std::string>{"sounds/beep.wav"});
    const std::vector<RecordingAudio::Play> expected = {{"sounds/beep.mp3", false, 1.0f},
                                                        {"sounds/beep.wav", true, 0.5f}};
    // Taking the plays empties the list, so the second call finds nothing. The refused sound is
    // not among them.
    EXPECT_EQ(rec->takePlayed(), expected);
    EXPECT_TRUE(rec->takePlayed().empty());
    AudioEngine::get()->stopAll();
    EXPECT_EQ(rec->stopAllCount(), 1);
}

TEST_F(AudioTest, RecordingBackendKeepsTheNewestPlaysAndCountsTheDropped) {
    RecordingAudio rec;
    // Three plays too many push out indices 0, 1 and 2. Index 3 alone has volume 0.5, which marks
    // it as the new front of the list.
    for (size_t i = 0; i < RecordingAudio::kKeptPlays + 3; ++i)
        rec.play2d("sounds/beep.mp3", false, i == 3 ? 0.5f : 1.0f);
    EXPECT_EQ(rec.takeDropped(), 3u);
    const auto played = rec.takePlayed();
    ASSERT_EQ(played.size(), RecordingAudio::kKeptPlays);
    EXPECT_EQ(played.front().volume, 0.5f);  // the fourth play is now the oldest kept
    EXPECT_EQ(rec.takeDropped(), 0u);
}

TEST_F(AudioTest, DefaultBackendIsSilent) {
    AudioEngine::end();
    // The cast gives null both for no backend and for one of another type, so one check covers the
    // two.
    ASSERT_NE(dynamic_cast<RecordingAudio*>(AudioEngine::get()), nullptr);
}

TEST_F(AudioTest, SdlMixerPlaysLoopsAndStopsAll) {
    auto* mixer = new SdlMixerAudio();
    AudioEngine::setBackend(std::unique_ptr<AudioEngine>(mixer));
    ASSERT_TRUE(mixer->isOpen()) << "the dummy audio driver should open";
    LogCapture log;
    mixer->preload("sounds/beep.wav");
    // Looped, because the dummy driver plays in real time and a short beep could end before
    // playingCount() is asked.
    const int a = mixer->play2d("sounds/beep.wav", true, 0.3f);
    const int b = mixer->play2d("sounds/beep.mp3", true, 2.0f);
    EXPECT_GE(a, 0);
    EXPECT_GE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(mixer->playingCount(), 2);
    mixer->stopAll();
    EXPECT_EQ(mixer->playingCount(), 0);

    // A second round would show a repeated report. The counts 1 + 1 + 2 make up the whole log of
    // 4, so the good sounds logged nothing.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(mixer->play2d("sounds/missing.mp3"), -1);
        EXPECT_EQ(mixer->play2d("sounds/garbage.mp3"), -1);
        EXPECT_EQ(mixer->play2d("../secret.wav"), -1);
    }
    EXPECT_EQ(log.countContaining("missing.mp3"), 1u);
    EXPECT_EQ(log.countContaining("garbage.mp3"), 1u);
    EXPECT_EQ(log.countContaining("secret.wav"), 2u);  // refused by the file look-up, then not found
    EXPECT_EQ(log.size(), 4u);
}

// A window opens its device after its first frame: what is preloaded before is read once the device is
// open, a sound asked to play before is skipped, and a back end never opened ends cleanly.
TEST_F(AudioTest, SdlMixerOpenedLaterReadsTheEarlierPreloadsOnceOpen) {
    // Captures from the start, so that the counts at the end cover preloading, the skipped play
    // and the plays after opening together.
    LogCapture log;
    {
        SdlMixerAudio never{SdlMixerAudio::OpenLater{}};
        never.preload("sounds/beep.wav");
        EXPECT_FALSE(never.isOpen());
    }
    auto* mixer = new SdlMixerAudio(SdlMixerAudio::OpenLater{});
    AudioEngine::setBackend(std::unique_ptr<AudioEngine>(mixer));
    mixer->preload("sounds/beep.wav");
    mixer->preload("sounds/beep.wav");
    mixer->preload("sounds/garbage.mp3");
    mixer->preload("sounds/missing.mp3");
    EXPECT_FALSE(mixer->isOpen());
    EXPECT_EQ(mixer->play2d("sounds/beep.wav"), -1);
    EXPECT_EQ(mixer->playingCount(), 0);
    mixer->stopAll();

    mixer->openInBackground();
    // A second request to open must do no harm. Opening runs in the background, so isOpen() means
    // something only after the wait.
    mixer->openInBackground();
    mixer->waitUntilOpened();
    ASSERT_TRUE(mixer->isOpen()) << "the dummy audio driver should open";
    EXPECT_GE(mixer->play2d("sounds/beep.wav", true), 0);
    EXPECT_EQ(mixer->playingCount(), 1);
    mixer->stopAll();
    EXPECT_EQ(mixer->playingCount(), 0);
    // Each bad file named once, not again when played.
    EXPECT_EQ(mixer->play2d("sounds/garbage.mp3"), -1);
    EXPECT_EQ(mixer->play2d("sounds/missing.mp3"), -1);
    EXPECT_EQ(log.countContaining("garbage.mp3"), 1u);
    EXPECT_EQ(log.countContaining("missing.mp3"), 1u);
    EXPECT_EQ(log.countContaining("beep.wav"), 0u);
}

}  // namespace
}  // namespace eng
