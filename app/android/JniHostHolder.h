#pragma once
#include <jni.h>

#include <memory>

class JniHost;

// Owns the process's JNI host and keeps the active host pointing at a live one only: the active host
// is switched before the host it named goes, so a call never reaches a destroyed host. The library's
// holder lives until process exit; a call made after it is gone reaches the null host and is logged.
class JniHostHolder {
public:
    JniHostHolder();
    ~JniHostHolder();
    JniHostHolder(const JniHostHolder&) = delete;
    JniHostHolder& operator=(const JniHostHolder&) = delete;

    // Makes a JNI host on `vm` the active host; a host held before is destroyed after the switch.
    void install(JavaVM* vm);
    // Clears the active host if it is ours, then destroys ours.
    void release();
    JniHost* get() const { return m_host.get(); }

private:
    std::unique_ptr<JniHost> m_host;
};
