// The desktop's message box in process: recorded for the automation's `messages`, shown in the window
// as an in-game notice that OK closes, and only recorded headless.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/desktop/AutomationDriver.h"
#include "app/desktop/DesktopMessageBox.h"
#include "app/desktop/JsonLine.h"
#include "app/desktop/NodeQuery.h"
#include "engine/backend/headless/HeadlessRunner.h"
#include "engine/core/Director.h"
#include "engine/resource/FileUtils.h"
#include "engine/resource/FontCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"

namespace {

// Gives each test its own Director running an empty scene, because the notice is a node that the
// message box hangs into that scene. The tests then look at the scene from outside: notice() finds
// the node by name and showsText() reads its labels.
class DesktopMessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FileUtils::getInstance()->setSearchPaths(
            {PICTURO_ASSETS_DIR, PICTURO_SOURCE_DIR "/app/desktop/assets"});
        auto* d = eng::Director::getInstance();
        d->setFrameSize(eng::Size(1080, 1920));
        d->setDesignResolutionSize(800, 1416);
        m_scene = eng::Scene::create();
        d->runWithScene(m_scene);
    }
    void TearDown() override {
        // These are process-wide singletons, so they are dropped here and the next SetUp starts
        // from new ones.
        eng::Director::destroyInstance();
        eng::FontCache::destroyInstance();
        eng::FileUtils::destroyInstance();
    }
    // Looked up afresh on every call, so it is null before a notice is shown and again once OK has
    // closed it.
    eng::Node* notice() const { return m_scene->getChildByName("desktop_overlay"); }
    // Compares whole strings and looks at direct children only. It dereferences notice(), so
    // assert that the notice is there first.
    bool showsText(const std::string& text) const {
        for (eng::Node* child : notice()->getChildren())
            if (auto* l = dynamic_cast<eng::Label*>(child); l && l->getString() == text) return true;
        return false;
    }
    eng::Scene* m_scene = nullptr;
};

TEST_F(DesktopMessageBoxTest, TheWindowShowsANoticeThatOkCloses) {
    // The second argument turns recording on. It is independent of the presentation: here the box
    // both shows a notice and records it.
    DesktopMessageBox box(DesktopMessageBox::Presentation::InGameNotice, true);
    box.show("You cannot play without the terms.", "");
    ASSERT_NE(notice(), nullptr);
    EXPECT_TRUE(showsText("You cannot play without the terms."));
    EXPECT_TRUE(showsText("OK"));
    eng::Node* ok = notice()->getChildByName("desktop_overlay_button_0");
    ASSERT_NE(ok, nullptr);
    const eng::Rect r = NodeQuery::worldBox(ok);
    // The tap lands on the centre of the button's world box. One more frame runs before the
    // lookup, so a notice that leaves the scene only on the next frame passes too.
    eng::HeadlessRunner().tap({r.getMidX(), r.getMidY()});
    eng::HeadlessRunner().frames(1);
    EXPECT_EQ(notice(), nullptr);

    const auto shown = box.takeShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "");
    EXPECT_EQ(shown[0].text, "You cannot play without the terms.");
    EXPECT_TRUE(box.takeShown().empty()) << "a take empties the record";
}

TEST_F(DesktopMessageBoxTest, WhereTheSystemCannotShowItsBoxTheWindowShowsTheNotice) {
    // No display to reach: the system box fails at once instead of waiting for a player.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    DesktopMessageBox box(DesktopMessageBox::Presentation::SystemBox, false);
    box.show("No display here.", "");
    ASSERT_NE(notice(), nullptr);
    EXPECT_TRUE(showsText("No display here."));
    EXPECT_TRUE(box.takeShown().empty()) << "recorded only for the automation";
}

TEST_F(DesktopMessageBoxTest, HeadlessOnlyRecordsAndMessagesAnswersWhatWasShownSinceTheLastCall) {
    DesktopMessageBox box(DesktopMessageBox::Presentation::RecordOnly, true);
    AutomationDriver::Hooks hooks;
    // The hook writes only the array; the driver puts it under "messages" in its reply. It holds
    // the box by reference, so the box is declared before the driver and outlives it.
    hooks.takeMessages = [&box](JsonLine& out) {
        out.beginArray();
        for (const auto& m : box.takeShown())
            out.beginObject().field("title", m.title).field("text", m.text).endObject();
        out.endArray();
    };
    hooks.takeDroppedMessages = [&box] { return box.takeDropped(); };
    // The hooks are moved into the driver, so they must all be set before this line.
    AutomationDriver driver(std::move(hooks));
    box.show("first \"quoted\"", "");
    box.show("second", "Title");
    EXPECT_EQ(notice(), nullptr);
    // Compared character for character: field order, no spaces, and the inner quotes escaped.
    EXPECT_EQ(
        driver.execute("messages"),
        R"({"ok":true,"messages":[{"title":"","text":"first \"quoted\""},{"title":"Title","text":"second"}],"dropped":0})");
    EXPECT_EQ(driver.execute("messages"), R"({"ok":true,"messages":[],"dropped":0})");
    // A script that never reads them keeps only the newest; the rest are counted.
    for (std::size_t i = 0; i < DesktopMessageBox::kKeptMessages + 2; ++i) box.show(std::to_string(i), "");
    // The earlier "messages" calls emptied the record, so the count is exact: two more than the
    // limit push out "0" and "1", and the oldest one kept is "2".
    EXPECT_EQ(box.takeDropped(), 2u);
    const auto kept = box.takeShown();
    ASSERT_EQ(kept.size(), DesktopMessageBox::kKeptMessages);
    EXPECT_EQ(kept.front().text, "2");
    EXPECT_EQ(driver.execute("messages now"), R"({"ok":false,"error":"usage: messages"})");
    // Without hooks the command answers with an error, not with an empty list that would look like
    // "nothing shown".
    EXPECT_EQ(AutomationDriver({}).execute("messages"),
              R"({"ok":false,"error":"messages: the recording message box is not available"})");
}

}  // namespace
