/*
 * Runs the game's host bridge against a real JVM inside the test process, in both directions: C++
 * calls out to Java static methods, and Java calls back into the game's native handlers. The JVM
 * starts on the first use of env(), loads the game library and then stays for the whole process,
 * while the fixture gives each test its own directory, store and game singletons. Outgoing calls
 * land in a Java recorder, which the tests script with setAnswer and setThrowFrom and drain with
 * takeJavaCalls. Everything the JVM prints gathers in one shared string, which TearDown searches
 * for checked JNI reports. The last test swaps in a counting JNI environment to compare local
 * references made and freed.
 */
#include <gtest/gtest.h>
#include <jni.h>

#include <unistd.h>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/android/AndroidMain.h"
#include "app/android/JniHostHolder.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/View.h"
#include "engine/platform/Log.h"
#include "engine/resource/FileUtils.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "game/app/AppDelegate.h"
#include "game/bridge/Achievements.h"
#include "game/bridge/BridgeLinks.h"
#include "game/bridge/HostCallbacks.h"
#include "game/core/ZGame.h"
#include "game/host/Host.h"
#include "game/host/HostCalls.h"
#include "game/host/HostMethods.h"
#include "game/host/JniHost.h"

namespace fs = std::filesystem;

namespace {

// ---- the one JVM of this process (a JVM cannot be created twice) ----

std::mutex s_outputMutex;
// Guarded by s_outputMutex, because the JVM may print from threads of its own. It is not cleared
// between tests.
std::string s_jvmOutput;  // everything the JVM printed (the -Xcheck:jni warnings land here)

// Installed through the "vfprintf" option, so it has to keep that function's contract and return
// the formatted length. A message longer than 2047 characters is stored cut off, yet n is still
// its full length.
jint JNICALL captureJvmOutput(FILE*, const char* format, va_list args) {
    char buf[2048];
    int n = vsnprintf(buf, sizeof buf, format, args);
    std::lock_guard<std::mutex> lock(s_outputMutex);
    s_jvmOutput += buf;
    fputs(buf, stderr);  // also shown, so a fatal report before an abort is not lost
    return n;
}

// Returns a copy made under the lock, so callers can search it while the JVM goes on printing.
std::string jvmOutput() {
    std::lock_guard<std::mutex> lock(s_outputMutex);
    return s_jvmOutput;
}

// Filled by env() and kept until the process ends. A JNIEnv belongs to one thread, so s_env is
// valid only on the thread that first called env().
JavaVM* s_vm = nullptr;
JNIEnv* s_env = nullptr;

// Creates the JVM on the first call and returns the cached environment after that. The other
// helpers call it each time instead of holding the pointer. It returns null when the JVM cannot
// start, which SetUp turns into a fatal failure.
JNIEnv* env() {
    if (s_vm) return s_env;
    // The option array keeps only a pointer into this string, so it must live until
    // JNI_CreateJavaVM has returned.
    std::string classPath = std::string("-Djava.class.path=") + JNI_TEST_CLASSPATH;
    JavaVMOption options[] = {
        {const_cast<char*>(classPath.c_str()), nullptr},
        // Checked JNI: misuse (pending exceptions ignored, bad strings, local reference overflow) is
        // reported, and the report is captured below.
        {const_cast<char*>("-Xcheck:jni"), nullptr},
        // A fixed, pre-touched heap, so that resident memory reflects native growth only.
        {const_cast<char*>("-Xms64m"), nullptr},
        {const_cast<char*>("-Xmx64m"), nullptr},
        {const_cast<char*>("-XX:+AlwaysPreTouch"), nullptr},
        {const_cast<char*>("-Xrs"), nullptr},
        {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&captureJvmOutput)},
    };
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = sizeof options / sizeof options[0];
    args.options = options;
    // An option this JVM does not know makes the creation fail instead of being skipped, so a
    // missing -Xcheck:jni cannot go unnoticed.
    args.ignoreUnrecognized = JNI_FALSE;
    void* e = nullptr;
    if (JNI_CreateJavaVM(&s_vm, &e, &args) != JNI_OK) {
        ADD_FAILURE() << "cannot start the JVM";
        return nullptr;
    }
    s_env = static_cast<JNIEnv*>(e);
    // Load the game library from Java, which runs its JNI_OnLoad (installing the JNI host) and binds the
    // host bridge class's native methods to its exports.
    jclass loader = s_env->FindClass("com/picturo/test/NativeLoader");
    jmethodID load = s_env->GetStaticMethodID(loader, "load", "(Ljava/lang/String;)V");
    jstring path = s_env->NewStringUTF(PICTURO_LIBRARY_PATH);
    s_env->CallStaticVoidMethod(loader, load, path);
    // A pending exception must be described and cleared before the DeleteLocalRef calls and
    // whatever JNI use follows. The environment is still returned after a failed load, with the
    // failure recorded against the running test.
    if (s_env->ExceptionCheck()) {
        s_env->ExceptionDescribe();
        s_env->ExceptionClear();
        ADD_FAILURE() << "cannot load " << PICTURO_LIBRARY_PATH;
    }
    s_env->DeleteLocalRef(path);
    s_env->DeleteLocalRef(loader);
    return s_env;
}

// ---- the Java recorder ----

jclass recorder() {
    // Looked up once. FindClass gives a local reference, which must not be kept in a static, so it
    // is exchanged for a global one that lives as long as the process.
    static jclass cls = [] {
        jclass local = env()->FindClass("com/picturo/test/RecordingDelegate");
        auto global = static_cast<jclass>(env()->NewGlobalRef(local));
        env()->DeleteLocalRef(local);
        return global;
    }();
    return cls;
}

// Calls a static void method of the recorder. The variadic arguments are passed on unchecked, so
// their types must match sig exactly. The assertion at the end returns from this helper only: the
// calling test is marked as failed but carries on.
void callRecorder(const char* method, const char* sig, ...) {
    va_list args;
    va_start(args, sig);
    jmethodID id = env()->GetStaticMethodID(recorder(), method, sig);
    env()->CallStaticVoidMethodV(recorder(), id, args);
    va_end(args);
    ASSERT_FALSE(env()->ExceptionCheck());
}

// Scripts what the recorder answers for a host method. Boolean methods use the same int, as with 1
// for isAdCapped.
void setAnswer(const char* method, int value) {
    jstring m = env()->NewStringUTF(method);
    callRecorder("setAnswer", "(Ljava/lang/String;I)V", m, value);
    env()->DeleteLocalRef(m);
}

void setThrowFrom(const char* method) {
    jstring m = env()->NewStringUTF(method);
    callRecorder("setThrowFrom", "(Ljava/lang/String;)V", m);
    env()->DeleteLocalRef(m);
}

// Copies UTF-16 units rather than going through JNI's modified UTF-8, so an emoji stays the
// surrogate pair Java saw. The length is passed explicitly because GetStringChars does not promise
// a terminator.
std::u16string toU16(jstring s) {
    const jchar* chars = env()->GetStringChars(s, nullptr);
    std::u16string out(reinterpret_cast<const char16_t*>(chars), env()->GetStringLength(s));
    env()->ReleaseStringChars(s, chars);
    return out;
}

// Each call the host bridge class received: method name then arguments, as Java saw them.
std::vector<std::vector<std::u16string>> takeJavaCalls() {
    // Java hands over one string per call, its fields joined by U+0001. The string
    // "hapticFeedback", U+0001, "2" becomes {"hapticFeedback", "2"}.
    jmethodID id = env()->GetStaticMethodID(recorder(), "takeCalls", "()[Ljava/lang/String;");
    auto array = static_cast<jobjectArray>(env()->CallStaticObjectMethod(recorder(), id));
    if (env()->ExceptionCheck() || !array) {
        env()->ExceptionDescribe();
        env()->ExceptionClear();
        ADD_FAILURE() << "takeCalls failed";
        return {};
    }
    std::vector<std::vector<std::u16string>> calls;
    for (jsize i = 0; i < env()->GetArrayLength(array); ++i) {
        auto s = static_cast<jstring>(env()->GetObjectArrayElement(array, i));
        std::u16string text = toU16(s);
        // Freed inside the loop, so a long list of calls does not pile up local references, which
        // checked JNI would report.
        env()->DeleteLocalRef(s);
        // Starting with one empty part means that a separator at the very end still yields an
        // empty last argument, as in trackEvent without parameters.
        std::vector<std::u16string> parts{u""};
        for (char16_t c : text) {
            if (c == u'\u0001') {
                parts.emplace_back();
            } else {
                parts.back() += c;
            }
        }
        calls.push_back(parts);
    }
    env()->DeleteLocalRef(array);
    return calls;
}

// Reads the second field of statm, which counts pages, and converts it: with 4096-byte pages, 1000
// pages give 1000 * 4 = 4000 KiB. If the file cannot be read the result is 0.
long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// ---- the fixture: a fresh store and game state; the JVM stays ----

class JvmTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(env(), nullptr);
        callRecorder("install", "()V");
        // The process id keeps test processes running side by side apart. Within one process the
        // tests share the path, hence the removal before the directories are made.
        m_dir = fs::temp_directory_path() / ("picturo-jni-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "assets");
        fs::create_directories(m_dir / "data");
        eng::FileUtils::getInstance()->setSearchPaths({(m_dir / "assets").string()});
        eng::FileUtils::getInstance()->setWritablePath((m_dir / "data").string());
        // The data directory has to exist by now, since the database file is created inside it.
        eng::KeyValueStore::getInstance()->open((m_dir / "data" / "store.sqlite").string());
        // Keeps only Error lines, for errorMentions. The lambda holds this fixture's pointer, so
        // TearDown has to take the sink away before the fixture is destroyed.
        eng::setLogSink([this](eng::LogLevel level, const std::string&, const std::string& line) {
            if (level == eng::LogLevel::Error) m_errors.push_back(line);
        });
    }
    void TearDown() override {
        // The sink goes first, so nothing logged during the teardown below reaches m_errors. The
        // singletons follow, so that the next test builds new ones, and the files are removed only
        // after the store is gone.
        eng::setLogSink(nullptr);
        ZGame::destroyInstance();
        eng::Director::destroyInstance();
        eng::KeyValueStore::destroyInstance();
        eng::FileUtils::destroyInstance();
        std::error_code ec;
        // The error_code overload does not throw, so a directory that cannot be removed does not
        // fail the test.
        fs::remove_all(m_dir, ec);
        EXPECT_FALSE(env()->ExceptionCheck()) << "a Java exception was left pending";
        // Checked JNI reports any misuse (an exception not checked, a bad string, too many local
        // references) as a warning.
        EXPECT_EQ(jvmOutput().find("WARNING"), std::string::npos) << jvmOutput();
        // The output covers the whole process, so one report fails the test that caused it and
        // also the later tests of the same run. Look at the first failing test for the cause.
        EXPECT_EQ(jvmOutput().find("FATAL"), std::string::npos) << jvmOutput();
    }
    // Matches any substring of any error collected since m_errors was last cleared. Tests clear it
    // where older errors could satisfy the check.
    bool errorMentions(const std::string& text) const {
        for (const auto& e : m_errors) {
            if (e.find(text) != std::string::npos) return true;
        }
        return false;
    }
    fs::path m_dir;
    std::vector<std::string> m_errors;
};

TEST_F(JvmTest, LoadingTheLibraryInstallsTheJniHost) {
    // The pointer cast gives null for another kind of host and so a plain test failure, where the
    // reference cast below would throw.
    EXPECT_NE(dynamic_cast<JniHost*>(&activeHost()), nullptr);
    EXPECT_EQ(dynamic_cast<JniHost&>(activeHost()).className(), PICTURO_HOST_CLASS);
}

// The holder switches the active host away before its host goes (as the library's holder does at
// process exit): a call after that reaches the null host and is logged, never a destroyed host; and a
// holder whose host is no longer active leaves the active one alone.
TEST_F(JvmTest, AHostHolderClearsTheActiveHostBeforeItsHostGoes) {
    // Remembered because the first block ends with no JNI host active. It is made active again in
    // the second block, and the tests that follow in this process depend on that.
    Host* const library = &activeHost();
    {
        JniHostHolder holder;
        holder.install(s_vm);
        ASSERT_EQ(&activeHost(), holder.get());
        PCHapticFeedback(2);
        EXPECT_EQ(takeJavaCalls(), (std::vector<std::vector<std::u16string>>{{u"hapticFeedback", u"2"}}));
        holder.install(s_vm);  // a replacement is active before the first host goes
        ASSERT_EQ(&activeHost(), holder.get());
    }
    EXPECT_EQ(dynamic_cast<JniHost*>(&activeHost()), nullptr);
    // Drops earlier errors so that the "no host" message must come from the next call.
    m_errors.clear();
    PCHapticFeedback(3);
    EXPECT_TRUE(errorMentions("no host")) << (m_errors.empty() ? "no error" : m_errors.back());
    EXPECT_TRUE(takeJavaCalls().empty());

    {
        JniHostHolder holder;
        holder.install(s_vm);
        // Takes the active place from the holder's host while that host still exists. When the
        // holder is destroyed, it must notice that its host is not the active one and leave the
        // library's host in place.
        setHost(library);
    }
    EXPECT_EQ(&activeHost(), library);
    PCHapticFeedback(1);
    EXPECT_EQ(takeJavaCalls().size(), 1u);
}

TEST_F(JvmTest, TheInitialisationEntryCreatesAndReplacesTheApplicationObject) {
    std::vector<std::string> debug;
    eng::setLogSink([&](eng::LogLevel level, const std::string& tag, const std::string&) {
        if (level == eng::LogLevel::Debug && tag == "main") debug.push_back(tag);
    });
    picturo_android_app_init(env());
    AppDelegate* first = picturoHeldApplication();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(eng::Application::getInstance(), first);
    picturo_android_app_init(nullptr);  // the environment is not used
    AppDelegate* second = picturoHeldApplication();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(eng::Application::getInstance(), second);
    // One Debug line under the tag "main" is expected for each of the two calls.
    EXPECT_EQ(debug.size(), 2u);
    // The sink refers to the local vector, so it is removed before that vector goes out of scope.
    eng::setLogSink(nullptr);
}

// The host starts the native side from Java, through the bridge class's native method.
TEST_F(JvmTest, TheNativeInitMethodCalledFromJavaCreatesAndReplacesTheApplicationObject) {
    std::vector<std::string> mainLines;
    eng::setLogSink([&](eng::LogLevel level, const std::string& tag, const std::string& line) {
        if (level == eng::LogLevel::Debug && tag == "main") mainLines.push_back(line);
    });
    jclass side = env()->FindClass("com/picturo/test/HostSide");
    ASSERT_NE(side, nullptr);
    jmethodID init = env()->GetStaticMethodID(side, "initialiseNative", "()V");
    ASSERT_NE(init, nullptr);
    env()->CallStaticVoidMethod(side, init);
    ASSERT_FALSE(env()->ExceptionCheck());
    AppDelegate* first = picturoHeldApplication();
    ASSERT_NE(first, nullptr);
    env()->CallStaticVoidMethod(side, init);
    ASSERT_FALSE(env()->ExceptionCheck());
    AppDelegate* second = picturoHeldApplication();
    ASSERT_NE(second, nullptr);
    // Compares addresses only. The first object may already be gone, so it must not be
    // dereferenced here.
    EXPECT_NE(second, first);
    EXPECT_EQ(eng::Application::getInstance(), second);
    env()->DeleteLocalRef(side);
    eng::setLogSink(nullptr);
    EXPECT_EQ(mainLines.size(), 2u);
}

// Every PC function reaches its static method (so the name and signature are the class's) with its
// arguments intact, non-ASCII text included, and returns what the host answered.
TEST_F(JvmTest, EveryHostCallArrivesWithItsArgumentsAndResult) {
    // Both answers differ from 0, the value a failed call gives, so a matching result shows that
    // Java's answer really came through.
    setAnswer("getPlatform", 42);
    setAnswer("isAdCapped", 1);
    struct Row {
        const char* what;
        std::function<int()> call;
        std::vector<std::u16string> java;
        int result;  // -1: no result
    };
    // Calls without a result use the comma operator to run the function and then yield -1, which
    // tells the loop below to skip the result check. For getPlatform the 42 set above must come
    // back.
    const std::vector<Row> rows = {
        {"getPlatform", [] { return PCGetPlatform(); }, {u"getPlatform"}, 42},
        {"showRewardVideo",
         [] { return PCShowRewardVideo("EXPOSE_A_LETTER"), -1; },
         {u"showRewardVideo", u"EXPOSE_A_LETTER"},
         -1},
        {"trackEvent with non-ASCII text",
         [] { return PCTrackEvent("Rätsel gelöst ✓", "{\"Wort\": \"Grüße 😀\"}"), -1; },
         {u"trackEvent", u"Rätsel gelöst ✓", u"{\"Wort\": \"Grüße 😀\"}"},
         -1},
        {"trackEvent without parameters",
         [] { return PCTrackEvent("Special IAP", ""), -1; },
         {u"trackEvent", u"Special IAP", u""},
         -1},
        {"showFullscreenAd",
         [] { return PCShowFullscreenAd("PUZZLE_COMPLETE"), -1; },
         {u"showFullscreenAd", u"PUZZLE_COMPLETE"},
         -1},
        {"showBannerAd", [] { return PCShowBannerAd(), -1; }, {u"showBannerAd"}, -1},
        {"hideBannerAd", [] { return PCHideBannerAd(), -1; }, {u"hideBannerAd"}, -1},
        {"rateApp", [] { return PCRateApp(), -1; }, {u"rateApp"}, -1},
        {"showAchievements", [] { return PCShowAchievements(), -1; }, {u"showAchievements"}, -1},
        {"completeAchievement",
         [] { return PCCompleteAchievement(13), -1; },
         {u"completeAchievement", u"13"},
         -1},
        {"startPurchase", [] { return PCStartPurchase(5), -1; }, {u"startPurchase", u"5"}, -1},
        {"trackEventKochava",
         [] { return PCTrackEventKochava("Hint Used"), -1; },
         {u"trackEventKochava", u"Hint Used"},
         -1},
        {"requestUserData", [] { return PCRequestData(), -1; }, {u"requestUserData"}, -1},
        {"notifyConsent", [] { return PCNotifyConsent(0), -1; }, {u"notifyConsent", u"0"}, -1},
        {"hapticFeedback", [] { return PCHapticFeedback(2), -1; }, {u"hapticFeedback", u"2"}, -1},
        {"isAdCapped",
         [] { return PCIsAdCapped(1, "PUZZLE_EXIT") ? 1 : 0; },
         {u"isAdCapped", u"1", u"PUZZLE_EXIT"},
         1},
        {"trackFirebaseEvent",
         [] { return PCTrackFirebaseEvent("puzzle_complete"), -1; },
         {u"trackFirebaseEvent", u"puzzle_complete"},
         -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        int result = row.call();
        if (row.result != -1) {
            EXPECT_EQ(result, row.result);
        }
        auto calls = takeJavaCalls();
        if (std::string(row.what) == "completeAchievement") {
            // The achievement is tracked first, then completed.
            ASSERT_EQ(calls.size(), 2u);
            // The tracked index is one higher than the argument: achievement 13 is reported as 14
            // but completed as 13. Erasing the tracking call lets the row then pass through the
            // same check as the others.
            EXPECT_EQ(calls[0],
                      (std::vector<std::u16string>{u"trackEvent", u"Achievement", u"{\"Index\": 14}"}));
            calls.erase(calls.begin());
        }
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], row.java);
    }
    // The one row without a host method reaches Java not at all.
    PCScheduleDailyRewardsNotification(86400);
    EXPECT_TRUE(takeJavaCalls().empty());
    // The streamed message is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(m_errors.empty()) << m_errors.front();
}

// The list of host methods the game calls is what the host bridge class offers: a method renamed or
// retyped on either side fails here, not on a phone.
TEST_F(JvmTest, TheHostBridgeClassHasEveryListedMethodWithItsSignature) {
    jclass bridge = env()->FindClass(PICTURO_HOST_CLASS);
    ASSERT_TRUE(bridge);
    for (const HostMethodEntry& m : host_methods::kAll) {
        const std::string signature = m.signature();
        SCOPED_TRACE(std::string(m.name) + signature);
        EXPECT_TRUE(env()->GetStaticMethodID(bridge, m.name, signature.c_str()));
        // A failed lookup leaves NoSuchMethodError pending. Clearing it lets the loop go on and
        // report each mismatch, not just the first.
        env()->ExceptionClear();
    }
    env()->DeleteLocalRef(bridge);
}

TEST_F(JvmTest, MalformedUtf8ArrivesAsReplacementCharacters) {
    // The literal is split because a hex escape takes in every hex digit after it, so "\xffb"
    // would swallow the b. The byte ff is invalid on its own and gives one U+FFFD. The pair e2 82
    // is the start of a three-byte sequence cut short, and gives one as well, not two.
    PCTrackFirebaseEvent(
        std::string("a\xff"
                    "b\xe2\x82"
                    "c"));
    auto calls = takeJavaCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0][1], u"a\uFFFDb\uFFFDc");
}

TEST_F(JvmTest, AMissingMethodOrClassIsLoggedAndGivesTheDefault) {
    JniHost& host = dynamic_cast<JniHost&>(activeHost());
    struct Case {
        HostCall call;
        const char* className;
    };
    // The cases cover an unknown name, a wrong return type, a wrong parameter list and an unknown
    // class. Each must give 0, leave no exception pending and log both the class and the method
    // with its signature.
    const Case cases[] = {
        {{"noSuchMethod", "()V", {}}, PICTURO_HOST_CLASS},
        {{"getPlatform", "()Z", {}}, PICTURO_HOST_CLASS},  // exists, but not with this signature
        {{"isAdCapped", "(Ljava/lang/String;)Z", {std::string("x")}}, PICTURO_HOST_CLASS},
        {{"getPlatform", "()I", {}}, "com/picturo/game/NoSuchBridge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call.method + c.call.signature + " in " + c.className);
        m_errors.clear();
        // Only the case with the unknown class is called through this host. The others go through
        // the library's own host, which shows that failed lookups do not spoil it for the calls at
        // the end.
        JniHost other(s_vm, c.className);
        EXPECT_EQ((std::string(c.className) == PICTURO_HOST_CLASS ? host : other).call(c.call), 0);
        EXPECT_FALSE(env()->ExceptionCheck());
        EXPECT_TRUE(errorMentions(c.className)) << (m_errors.empty() ? "no error" : m_errors.back());
        EXPECT_TRUE(errorMentions(c.call.method + c.call.signature));
    }
    EXPECT_TRUE(takeJavaCalls().empty());
    // The bridge still works afterwards.
    setAnswer("getPlatform", 7);
    EXPECT_EQ(PCGetPlatform(), 7);
}

TEST_F(JvmTest, AThrowingHostMethodIsClearedLoggedAndReturnsTheDefault) {
    // The recorder would answer true, so the false expected below can only come from the handling
    // of the exception.
    setAnswer("isAdCapped", 1);
    setThrowFrom("isAdCapped");
    EXPECT_FALSE(PCIsAdCapped(2, "ROLL_AGAIN"));
    EXPECT_FALSE(env()->ExceptionCheck());
    EXPECT_TRUE(errorMentions("host failure in isAdCapped"));
    EXPECT_TRUE(errorMentions("isAdCapped(ILjava/lang/String;)Z"));

    setThrowFrom("rateApp");
    PCRateApp();
    EXPECT_FALSE(env()->ExceptionCheck());
    EXPECT_TRUE(errorMentions("host failure in rateApp"));

    setThrowFrom("");
    EXPECT_TRUE(PCIsAdCapped(2, "ROLL_AGAIN"));  // the game goes on
}

// Java code calling the host bridge class's native methods reaches the game's handlers through the
// exports: purchases, a watched video, the consent prompt and banner heights as Java floats.
TEST_F(JvmTest, HostCallbacksFromJavaReachTheGame) {
    ZGame::getInstance()->init(0, 1, 1.0f, true);
    jclass side = env()->FindClass("com/picturo/test/HostSide");
    ASSERT_NE(side, nullptr);
    // Calls a static void method of HostSide. As with callRecorder, the arguments must already
    // have their exact JNI types, hence jint{2} at the call sites, and a failed assertion leaves
    // just this lambda.
    auto call = [&](const char* name, const char* sig, auto... args) {
        jmethodID id = env()->GetStaticMethodID(side, name, sig);
        ASSERT_NE(id, nullptr) << name;
        env()->CallStaticVoidMethod(side, id, args...);
        ASSERT_FALSE(env()->ExceptionCheck()) << name;
    };
    // Passes the numbers as text, so the cases further down can send NaN and Infinity in the same
    // way as ordinary values.
    auto banner = [&](const char* first, const char* height) {
        jstring a = env()->NewStringUTF(first);
        jstring b = env()->NewStringUTF(height);
        call("bannerLoaded", "(Ljava/lang/String;Ljava/lang/String;)V", a, b);
        env()->DeleteLocalRef(a);
        env()->DeleteLocalRef(b);
    };
    ZGame* game = ZGame::getInstance();

    // Product 2 is worth 250 coins on top of the 50 held at the start, and it also switches ads
    // off and marks the user as a buyer. Product 5 later adds 15000.
    call("purchased", "(I)V", jint{2});
    EXPECT_EQ(game->getCoins(), 50 + 250);
    EXPECT_FALSE(game->isAd());
    EXPECT_TRUE(game->isPurchasedUser());
    call("purchased", "(I)V", jint{-3});  // not a product: nothing credited
    call("purchased", "(I)V", jint{7});
    EXPECT_EQ(game->getCoins(), 50 + 250);
    call("purchased", "(I)V", jint{5});
    EXPECT_EQ(game->getCoins(), 50 + 250 + 15000);
    auto calls = takeJavaCalls();
    int achievementsCompleted = 0;
    for (const auto& c : calls) achievementsCompleted += c[0] == u"completeAchievement" ? 1 : 0;
    EXPECT_EQ(achievementsCompleted, 2);  // 6 once, then 8

    PCShowRewardVideo("REMOVE_LETTERS");
    // Discards the call made by PCShowRewardVideo itself, so the next take holds only what the
    // watched videos caused.
    takeJavaCalls();
    call("videoWatched", "()V");
    call("videoWatched", "()V");  // the placement stays: reported twice, rewarded twice
    calls = takeJavaCalls();
    const std::vector<std::u16string> viewed{u"trackEvent", u"Video Viewed REMOVE", u""};
    EXPECT_EQ(calls, (std::vector<std::vector<std::u16string>>{viewed, viewed}));
    eng::KeyValueStore::getInstance()->setStringForKey("video_placement", "");
    call("videoWatched", "()V");
    EXPECT_TRUE(takeJavaCalls().empty());

    call("consentNeeded", "()V");
    EXPECT_EQ(game->consentPending, 1);
    EXPECT_TRUE(eng::KeyValueStore::getInstance()->getBoolForKey("show_terms", false));
    EXPECT_TRUE(eng::KeyValueStore::getInstance()->getBoolForKey("consent_dialog_shown", false));

    std::vector<std::vector<int>> bars;
    BridgeLinks::get().bannerBar = [&](eng::Node*, int a, int b) {
        bars.push_back({a, b});
        return true;
    };
    auto* director = eng::Director::getInstance();
    // These sizes set the scale for banner heights: 1416 / 1920 = 0.7375 design units per pixel.
    // The callback is handed a node, so a running scene with its "z_layer" child is put in place
    // first.
    director->setFrameSize(eng::Size(1080, 1920));
    director->setDesignResolutionSize(800, 1416);
    auto* scene = eng::Scene::create();
    scene->addChild(eng::Node::create(), 0, "z_layer");
    director->runWithScene(scene);
    banner("1.9", "100.7");
    // 1.9 -> 1; 100.7 -> 100, then 100 / 1920 * 1416 + 6 = 79.75 -> 79 (80 had the float not been truncated)
    ASSERT_EQ(bars, (std::vector<std::vector<int>>{{1, 79}}));
    // 150 / 1920 * 1416 = 110.625, plus 6 is 116.625, which is cut to 116.
    banner("0", "150");
    EXPECT_EQ(bars.back(), (std::vector<int>{0, 116}));
    // Values no int can hold reach the handler not at all.
    bars.clear();
    // Each kind of bad value is tried in both arguments, since either one alone must stop the
    // call. 3e9 is finite but beyond the int maximum of 2147483647.
    for (const auto& [a, b] : std::vector<std::pair<const char*, const char*>>{{"0", "NaN"},
                                                                               {"NaN", "150"},
                                                                               {"0", "Infinity"},
                                                                               {"-Infinity", "150"},
                                                                               {"0", "3e9"},
                                                                               {"-3e9", "150"}}) {
        SCOPED_TRACE(std::string(a) + ", " + b);
        m_errors.clear();
        banner(a, b);
    }
    EXPECT_TRUE(bars.empty());
    // An ordinary call afterwards shows that the empty list came from rejected values and not from
    // a broken link. A height of 0 still gets the fixed 6 added.
    banner("0", "0");
    EXPECT_EQ(bars, (std::vector<std::vector<int>>{{0, 6}}));
    // The link is global and its lambda refers to the local bars, so it must be cleared before
    // this test returns.
    BridgeLinks::get().bannerBar = nullptr;
    env()->DeleteLocalRef(side);
}

// ---- local references and memory over many calls ----

// Counts the local references the host makes and frees, by handing it an environment whose functions
// forward to the real ones. Every function the host uses must be forwarded: the JVM finds the calling
// thread from the environment pointer, so none may be called with this one.
struct CountingEnv {
    // env.functions points at this member, so a copied or moved CountingEnv would still use the
    // table of the original. Keep the object in place while a host uses it.
    JNINativeInterface_ table;
    JNIEnv_ env;
    // Static because the table takes plain function pointers, so its lambdas can capture nothing.
    // Two instances would therefore share these counters.
    static inline JNIEnv* real = nullptr;
    static inline long made = 0;
    static inline long freed = 0;

    template <typename R>
    static R counted(R ref) {
        // A failed call returns null and leaves nothing to free, so it is not counted.
        // DeleteLocalRef below skips null in the same way, which keeps the two totals comparable.
        if (ref) ++made;
        return ref;
    }
    CountingEnv() {
        // The leading :: is needed because the member env hides the function of that name.
        real = ::env();
        // Starts from a full copy, so entries not replaced below still hold the JVM's own
        // functions. If the host begins to use another JNI function, add a forwarder for it here,
        // counted when it returns a local reference.
        table = *real->functions;
        table.FindClass = [](JNIEnv*, const char* n) { return counted(real->FindClass(n)); };
        table.NewString = [](JNIEnv*, const jchar* c, jsize n) { return counted(real->NewString(c, n)); };
        table.NewStringUTF = [](JNIEnv*, const char* c) { return counted(real->NewStringUTF(c)); };
        table.GetObjectClass = [](JNIEnv*, jobject o) { return counted(real->GetObjectClass(o)); };
        table.ExceptionOccurred = [](JNIEnv*) { return counted(real->ExceptionOccurred()); };
        table.NewLocalRef = [](JNIEnv*, jobject o) { return counted(real->NewLocalRef(o)); };
        // The variadic CallObjectMethod wrapper in the C++ JNI header goes through this V entry,
        // so replacing it covers that form too.
        table.CallObjectMethodV = [](JNIEnv*, jobject o, jmethodID m, va_list a) {
            return counted(real->CallObjectMethodV(o, m, a));
        };
        table.CallObjectMethodA = [](JNIEnv*, jobject o, jmethodID m, const jvalue* a) {
            return counted(real->CallObjectMethodA(o, m, a));
        };
        table.CallStaticObjectMethodA = [](JNIEnv*, jclass c, jmethodID m, const jvalue* a) {
            return counted(real->CallStaticObjectMethodA(c, m, a));
        };
        // From here on the forwarders return no new local reference, so they only swap in the real
        // environment.
        table.ExceptionCheck = [](JNIEnv*) { return real->ExceptionCheck(); };
        table.ExceptionClear = [](JNIEnv*) { real->ExceptionClear(); };
        table.GetStaticMethodID = [](JNIEnv*, jclass c, const char* n, const char* sg) {
            return real->GetStaticMethodID(c, n, sg);
        };
        table.GetMethodID = [](JNIEnv*, jclass c, const char* n, const char* sg) {
            return real->GetMethodID(c, n, sg);
        };
        table.CallStaticVoidMethodA = [](JNIEnv*, jclass c, jmethodID m, const jvalue* a) {
            real->CallStaticVoidMethodA(c, m, a);
        };
        table.CallStaticIntMethodA = [](JNIEnv*, jclass c, jmethodID m, const jvalue* a) {
            return real->CallStaticIntMethodA(c, m, a);
        };
        table.CallStaticBooleanMethodA = [](JNIEnv*, jclass c, jmethodID m, const jvalue* a) {
            return real->CallStaticBooleanMethodA(c, m, a);
        };
        table.GetStringUTFChars = [](JNIEnv*, jstring s, jboolean* copy) {
            return real->GetStringUTFChars(s, copy);
        };
        table.ReleaseStringUTFChars = [](JNIEnv*, jstring s, const char* c) {
            real->ReleaseStringUTFChars(s, c);
        };
        table.DeleteLocalRef = [](JNIEnv*, jobject o) {
            if (o) ++freed;
            real->DeleteLocalRef(o);
        };
        env.functions = &table;
        // The counters outlive an instance, so each new one starts them again from zero.
        made = freed = 0;
    }
};

TEST_F(JvmTest, HundredThousandCallsLeaveNoLocalReferencesAndNoMemoryBehind) {
    CountingEnv counting;
    JniHost host([&counting] { return &counting.env; }, PICTURO_HOST_CLASS);
    // setHost returns the host that was active, which is put back before this local one is
    // destroyed.
    Host* loaded = setHost(&host);
    callRecorder("setRecording", "(Z)V", JNI_FALSE);
    // Makes every hapticFeedback call take the exception path, so references made while an
    // exception is handled are counted too.
    setThrowFrom("hapticFeedback");
    const std::string text(1000, 'x');  // each leaked argument would cost kilobytes
    const std::string utf8 = "Grüße 😀 " + text;

    // Cycles through five kinds of call, so 100,000 iterations make 20,000 of each: two strings,
    // mixed arguments with a result, no arguments, a throwing method and a failed lookup.
    auto batch = [&](int n) {
        for (int i = 0; i < n; ++i) {
            switch (i % 5) {
                case 0:
                    PCTrackEvent(utf8.c_str(), text.c_str());
                    break;
                case 1:
                    PCIsAdCapped(2, utf8);
                    break;
                case 2:
                    PCGetPlatform();
                    break;
                case 3:
                    PCHapticFeedback(1);
                    break;  // throws
                case 4:
                    host.call({"noSuchMethod", "(Ljava/lang/String;)V", {utf8}});
                    break;
            }
        }
    };
    // Replaces the fixture's sink. Two in five calls fail on purpose, and error lines kept in
    // m_errors would show up as memory growth.
    eng::setLogSink([](eng::LogLevel, const std::string&, const std::string&) {});
    batch(10'000);  // warm-up: JIT, log buffers, first allocations
    const long rssBefore = residentKiB();
    const long madeBefore = CountingEnv::made;
    batch(100'000);
    const long rssAfter = residentKiB();
    // Must happen before host and counting go out of scope, and before the recorder is used by
    // later tests.
    setHost(loaded);
    RecordProperty("resident_growth_kib", std::to_string(rssAfter - rssBefore));
    RecordProperty("local_refs_made", std::to_string(CountingEnv::made));

    // More than two references per call on average. Without this check the equality below would
    // also hold at 0 and 0.
    EXPECT_GT(CountingEnv::made - madeBefore, 200'000);  // the counter does see the references
    // Covers everything since the counters were reset, including the creation of the host and the
    // warm-up, so a single reference not freed fails it.
    EXPECT_EQ(CountingEnv::made, CountingEnv::freed);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in quarantine, so resident memory says nothing here.
    (void)rssBefore;
    (void)rssAfter;
#else
    // 16 MiB over 100,000 calls is about 168 bytes a call. Leaking just one 1000-byte text in each
    // of the 20,000 trackEvent calls would add about 20 MB and go over the limit.
    EXPECT_LT(rssAfter - rssBefore, 16 * 1024)
        << "resident memory grew by " << (rssAfter - rssBefore) << " KiB";
#endif
    EXPECT_EQ(jvmOutput().find("JNI local refs"), std::string::npos) << jvmOutput();
    // The recorder lives in the JVM and outlasts this test, so recording is switched on again for
    // those that follow.
    callRecorder("setRecording", "(Z)V", JNI_TRUE);
    setThrowFrom("");
}

}  // namespace
