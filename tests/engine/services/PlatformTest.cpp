/*
 * Tests the engine's random numbers, clock, message box, link opener and web view. Apart from the
 * random generator, these services can be replaced while running, so most tests install a recorder
 * or fixed source, drive the public calls and then read back what arrived. The replacements are
 * shared by the whole process, so a test that installs one puts the default back before it ends,
 * because later tests use the same globals.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <ctime>
#include <fstream>
#include <sstream>

#include "ServicesTestSupport.h"
#include "engine/backend/posix/DesktopUrlOpener.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FakeWebView.h"
#include "engine/platform/MessageBox.h"
#include "engine/platform/Random.h"
#include "engine/platform/RecordingMessageBox.h"
#include "engine/platform/RecordingUrlOpener.h"

namespace eng {
namespace {

using test::LogCapture;
using test::TempDir;

TEST(RandomTest, SeededRunsRepeatAndBoundsAreInclusive) {
    Random& r = Random::shared();
    // 5489 is the default seed of std::mt19937, so this pins both the algorithm and the way seed()
    // feeds it.
    r.seed(5489);
    EXPECT_EQ(r.next(), 3499211612u);  // the Mersenne Twister's reference first output
    r.seed(42);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) first.push_back(r.between(0, 1000));
    r.seed(42);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(r.between(0, 1000), first[i]);

    // Covers a reversed pair (10, 1), a single value, negative bounds and the full int range,
    // whose 2^32 values cannot be counted in 32 bits.
    const struct {
        int lo, hi;
    } ranges[] = {{5, 20}, {-3, 3}, {7, 7}, {10, 1}, {INT_MIN, INT_MAX}, {INT_MAX - 1, INT_MAX}};
    for (const auto& c : ranges) {
        const int lo = std::min(c.lo, c.hi), hi = std::max(c.lo, c.hi);
        bool sawLo = false, sawHi = false;
        for (int i = 0; i < 2000; ++i) {
            const int v = r.between(c.lo, c.hi);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            sawLo |= v == lo;
            sawHi |= v == hi;
        }
        // The width is taken in 64 bits because INT_MAX - INT_MIN overflows an int. Only narrow
        // ranges must show both ends: 2000 draws from the 16 values of 5..20 practically cannot
        // miss one, while the full range would.
        if (static_cast<int64_t>(hi) - lo < 100) {
            EXPECT_TRUE(sawLo && sawHi) << c.lo << ".." << c.hi;
        }
    }
    // A fair die gives 10000 of each face with a standard deviation of about 91, so 600 leaves
    // over six deviations while still catching a skewed mapping.
    int counts[6] = {};
    for (int i = 0; i < 60000; ++i) ++counts[r.between(1, 6) - 1];
    for (int c : counts) EXPECT_NEAR(c, 10000, 600);
    // The upper bound is exclusive, which rounding can break: 4294967295 / 2^32 becomes exactly
    // 1.0f as a float.
    for (int i = 0; i < 1000; ++i) {
        const float u = r.unit();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
    }
}

TEST(ClockTest, SecondsAreTruncatedTo32BitsAndTheSourceIsReplaceable) {
    const auto before = static_cast<int64_t>(std::time(nullptr));
    EXPECT_GE(Clock::nowSeconds64(), before);
    EXPECT_LE(Clock::nowSeconds64(), before + 5);

    // Only the low 32 bits survive, read as signed: 2^32 + 5 gives 5, and 2^31 gives INT32_MIN.
    Clock::setFixed((int64_t{1} << 32) + 5);
    EXPECT_EQ(Clock::nowSeconds(), 5);
    Clock::setFixed(int64_t{1} << 31);
    EXPECT_EQ(Clock::nowSeconds(), INT32_MIN);
    Clock::setFixed(1000);
    Clock::advance(86400);
    EXPECT_EQ(Clock::nowSeconds(), 87400);
    // The source is asked at each reading, so changing t is enough. It refers to a local, so it
    // must be replaced before the test returns.
    int64_t t = 7;
    Clock::setSource([&] { return t; });
    t = 9;
    EXPECT_EQ(Clock::nowSeconds(), 9);
    Clock::setSource({});
    EXPECT_GE(Clock::nowSeconds64(), before);
}

TEST(MessageBoxTest, TheInstalledImplementationShowsMessages) {
    // The unique_ptr takes ownership and rec only borrows, so rec is not used once another
    // implementation is installed.
    auto* rec = new RecordingMessageBox();
    MessageBox::setImplementation(std::unique_ptr<MessageBox>(rec));
    MessageBox::message("No connection", "Oops");
    ASSERT_EQ(rec->shown().size(), 1u);
    EXPECT_EQ(rec->shown()[0], (RecordingMessageBox::Shown{"No connection", "Oops"}));
    MessageBox::setImplementation(nullptr);
    LogCapture log;
    MessageBox::get()->show("m", "t");  // the default only logs
}

TEST(UrlOpenerTest, OnlyHttpHttpsAndStoreLinksAreOpened) {
    // The refused links include one with no host, one holding a space, one holding a newline, and
    // two starting with a dash, which a command could read as an option. Schemes match in any
    // letter case.
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://example.com/apps?x=1", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"market://details?id=com.example.game", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-https://example.com", false},
        {"--help", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--version", false},
        {"", false},
        {"mailto:someone@example.com", false},
    };
    auto* rec = new RecordingUrlOpener();
    UrlOpener::setImplementation(std::unique_ptr<UrlOpener>(rec));
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        // A fresh capture for each link, so the count covers this case alone: isAllowed and
        // openUrl together log one line for a refused link and none for an allowed one.
        LogCapture log;
        EXPECT_EQ(UrlOpener::isAllowed(c.url), c.allowed) << c.url;
        EXPECT_EQ(UrlOpener::openUrl(c.url), c.allowed) << c.url;
        EXPECT_EQ(log.size(), c.allowed ? 0u : 1u) << c.url;
        if (c.allowed) expected.push_back(c.url);
    }
    EXPECT_EQ(rec->opened(), expected);
    UrlOpener::setImplementation(nullptr);
}

TEST(UrlOpenerTest, DesktopOpenerPassesTheLinkAsItsOnlyArgumentWithoutAShell) {
    TempDir dir;
    const std::string script = dir.file("fake-open");
    const std::string out = dir.file("args.txt");
    {
        // The inner block closes the stream, so the script is complete and no longer open for
        // writing when it is run.
        std::ofstream s(script);
        s << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" << out
          << "'\n";
    }
    chmod(script.c_str(), 0755);
    DesktopUrlOpener opener(script);
    // Holds a command substitution, backquotes, quotes and separators. A shell parsing it would
    // create the file "pwned", whose absence is checked below.
    const std::string url = "https://example.com/?q=$(touch${IFS}" + dir.file("pwned") + ");echo`id`&x='y'";
    ASSERT_TRUE(opener.open(url));
    // The script must have ended before its output is read, or args.txt could be absent or
    // incomplete.
    opener.waitAll();
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "1\n" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("pwned")));

    // The opener checks the link itself, without UrlOpener::openUrl in front. The refused scheme
    // and the program that cannot be started log one line each.
    LogCapture log;
    EXPECT_FALSE(opener.open("file:///etc/passwd"));
    DesktopUrlOpener missing(dir.file("no-such-opener"));
    EXPECT_FALSE(missing.open("https://example.com"));
    EXPECT_EQ(log.size(), 2u);
}

TEST(WebViewTest, InterfaceSchemeGoesToTheCallbackAndOtherPagesLoad) {
    auto view = WebView::create();
    auto* fake = dynamic_cast<FakeWebView*>(view.get());
    ASSERT_NE(fake, nullptr);
    std::vector<std::string> js, finished;
    fake->setJavascriptInterfaceScheme("picturo");
    fake->setOnJSCallback([&](const std::string& u) { js.push_back(u); });
    fake->setOnDidFinishLoading([&](const std::string& u) { finished.push_back(u); });
    fake->setScalesPageToFit(true);
    fake->setBackgroundTransparent(true);
    fake->setFrame(Rect(0, 100, 800, 1200));
    EXPECT_TRUE(fake->scalesPageToFit());
    EXPECT_TRUE(fake->isBackgroundTransparent());
    EXPECT_EQ(fake->getFrame(), Rect(0, 100, 800, 1200));

    // Loading stays pending until finishLoading, so the finished callback must not run from inside
    // loadUrl.
    fake->loadUrl("https://example.com/more?id=1");
    EXPECT_TRUE(fake->isLoading());
    EXPECT_TRUE(finished.empty());
    fake->finishLoading();
    EXPECT_EQ(finished, std::vector<std::string>{"https://example.com/more?id=1"});

    // navigate returns true when the link went to the callback. The scheme is compared whole and
    // in any letter case, needs no "//" after its colon, and "picturox" does not match by its
    // prefix.
    EXPECT_TRUE(fake->navigate("picturo://open?app=42"));
    EXPECT_TRUE(fake->navigate("PICTURO:close"));
    EXPECT_FALSE(fake->navigate("picturox://nope"));
    EXPECT_FALSE(fake->navigate("https://example.com/other"));
    EXPECT_EQ(js, (std::vector<std::string>{"picturo://open?app=42", "PICTURO:close"}));
    EXPECT_EQ(fake->currentUrl(), "https://example.com/other");
    // The first page and the two unmatched links count as loads; the two interface links do not.
    EXPECT_EQ(fake->loadedUrls().size(), 3u);

    // A callback may destroy the view it came from.
    fake->setOnJSCallback([&](const std::string&) { view.reset(); });
    // The view owns the callback that destroys it, so navigate must not touch either afterwards.
    // From here on fake dangles.
    EXPECT_TRUE(fake->navigate("picturo:bye"));
    EXPECT_EQ(view, nullptr);

    bool made = false;
    // The factory refers to the local made, so it is removed before the test ends.
    WebView::setFactory([&] {
        made = true;
        return std::make_unique<FakeWebView>();
    });
    EXPECT_NE(WebView::create(), nullptr);
    EXPECT_TRUE(made);
    WebView::setFactory({});
}

}  // namespace
}  // namespace eng
