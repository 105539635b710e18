#pragma once
#include <functional>
#include <string>

#include "game/host/Host.h"

struct JNIEnv_;
struct JavaVM_;

// The host on a JVM: calls static methods of the host bridge class through JNI.
//
// Each call looks the class and the static method up afresh on the calling thread's environment
// (nothing is cached, so a host class reloaded by the platform is always found), turns UTF-8 texts into
// host strings, releases every local reference it made before returning, and if the method cannot be
// found or throws, clears the pending Java exception, logs it and returns 0 / false so the game goes on.
//
// Calls must come from a thread attached to the JVM (the engine's thread is); from any other thread
// the call is logged and skipped.
class JniHost : public Host {
public:
    // The environment of the calling thread, or null.
    using EnvProvider = std::function<JNIEnv_*()>;

    explicit JniHost(JavaVM_* vm);
    JniHost(JavaVM_* vm, std::string className);
    // For tests that watch what the host does with an environment.
    JniHost(EnvProvider env, std::string className);

    int call(const HostCall& call) override;

    const std::string& className() const { return m_className; }

    // UTF-8 to UTF-16; each malformed byte sequence becomes U+FFFD.
    static std::u16string utf8ToUtf16(const std::string& text);

private:
    EnvProvider m_env;
    std::string m_className;
};
