/*
 * Carries a HostCall into a JVM as a static method call on the configured bridge class. A call
 * obtains the thread's JNIEnv, checks the signature against the arguments, looks up class and
 * method, converts the arguments to jvalues and picks the JNI call by the signature's last
 * character. A failure on the way is logged and gives 0, and Java exceptions found at these steps
 * are cleared rather than passed to the game. Where <jni.h> is unavailable, a second
 * implementation just logs and returns 0.
 */
#include "game/host/JniHost.h"

#include <utility>
#include <vector>

#include "engine/platform/Log.h"
#include "game/host/HostBridgeClass.h"

#if __has_include(<jni.h>)
#include <jni.h>
#define PICTURO_HAVE_JNI 1
#endif

namespace {
constexpr const char* kTag = "host";
}

#ifdef PICTURO_HAVE_JNI

namespace {

// A JNIEnv belongs to one thread, so the provider asks the VM anew on each call instead of caching
// a pointer. GetEnv does not attach a thread: on an unattached one it fails and the provider gives
// null.
JniHost::EnvProvider envOf(JavaVM* vm) {
    return [vm]() -> JNIEnv* {
        if (!vm) return nullptr;
        void* env = nullptr;
        if (vm->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) return nullptr;
        return static_cast<JNIEnv*>(env);
    };
}

// Deletes the local references it holds when the call ends, whichever way it ends.
class LocalRefs {
public:
    explicit LocalRefs(JNIEnv* env) : m_env(env) {}
    ~LocalRefs() {
        // The references are deleted through the env they were made with, so the holder must stay
        // on the thread that created it.
        for (jobject ref : m_refs) m_env->DeleteLocalRef(ref);
    }
    LocalRefs(const LocalRefs&) = delete;
    LocalRefs& operator=(const LocalRefs&) = delete;
    template <typename T>
    T add(T ref) {
        // Null results are returned but not stored, so a JNI lookup can be wrapped directly and
        // tested afterwards.
        if (ref) m_refs.push_back(ref);
        return ref;
    }

private:
    JNIEnv* m_env;
    std::vector<jobject> m_refs;
};

// The argument codes of a signature, one char each ('I', 'L' for a text), or false when the signature
// holds anything a host call cannot carry.
bool argCodes(const std::string& signature, std::string& codes) {
    // For "(ILjava/lang/String;)Z" the codes become "IL". They are appended as parsing goes, so
    // after a false result the string may hold a partial list.
    static const std::string text = "Ljava/lang/String;";
    if (signature.empty() || signature[0] != '(') return false;
    std::size_t i = 1;
    while (i < signature.size() && signature[i] != ')') {
        if (signature[i] == 'I') {
            codes += 'I';
            ++i;
        } else if (signature.compare(i, text.size(), text) == 0) {
            codes += 'L';
            i += text.size();
        } else {
            return false;
        }
    }
    // Exactly one character must follow the ')'. In "(I)V" the loop stops at i = 2 and 2 + 2
    // equals the size 4; without a ')' i reaches the size and the test fails.
    if (i + 2 != signature.size()) return false;
    char r = signature.back();
    return r == 'V' || r == 'I' || r == 'Z';
}

// The pending exception's text, with the exception cleared. Takes care not to leave references behind
// or to let a second exception escape.
std::string takeException(JNIEnv* env) {
    // The throwable is fetched before clearing, since clearing drops the pending state, and
    // cleared before the lookups below, since most JNI functions must not run with an exception
    // pending.
    jthrowable ex = env->ExceptionOccurred();
    env->ExceptionClear();
    if (!ex) return "unknown exception";
    LocalRefs refs(env);
    refs.add(ex);
    std::string text = "exception";
    jclass cls = refs.add(env->GetObjectClass(ex));
    jmethodID toString = cls ? env->GetMethodID(cls, "toString", "()Ljava/lang/String;") : nullptr;
    if (toString) {
        auto str = refs.add(static_cast<jstring>(env->CallObjectMethod(ex, toString)));
        // toString is Java code and may itself throw; the generic text is then kept.
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        } else if (str) {
            const char* chars = env->GetStringUTFChars(str, nullptr);
            if (chars) {
                text = chars;
                env->ReleaseStringUTFChars(str, chars);
            }
        }
    } else {
        // A failed GetMethodID leaves its own exception pending, which is cleared here.
        env->ExceptionClear();
    }
    return text;
}

}  // namespace

// The constructors taking a VM end in the EnvProvider one; a null VM is accepted and makes each
// call be skipped.
JniHost::JniHost(JavaVM_* vm) : JniHost(vm, hostBridgeClassName()) {}

JniHost::JniHost(JavaVM_* vm, std::string className) : JniHost(envOf(vm), std::move(className)) {}

JniHost::JniHost(EnvProvider env, std::string className)
    : m_env(std::move(env)), m_className(std::move(className)) {}

int JniHost::call(const HostCall& call) {
    const char* cls = m_className.c_str();
    const char* method = call.method.c_str();
    const char* sig = call.signature.c_str();
    JNIEnv* env = m_env ? m_env() : nullptr;
    if (!env) {
        ENG_LOGE(kTag, "%s.%s%s: no JNI environment on this thread, call skipped", cls, method, sig);
        return 0;
    }
    std::string codes;
    // The counts must agree because the loop below indexes codes and arguments with the same i.
    if (!argCodes(call.signature, codes) || codes.size() != call.args.size()) {
        ENG_LOGE(kTag, "%s.%s%s: the signature does not fit the %zu arguments, call skipped", cls, method,
                 sig, call.args.size());
        return 0;
    }
    // A call must never start with an exception pending from someone else's JNI work.
    if (env->ExceptionCheck()) {
        ENG_LOGE(kTag, "%s.%s%s: clearing an earlier pending exception: %s", cls, method, sig,
                 takeException(env).c_str());
    }

    // Declared ahead of the lookups so that each return below releases the class and string
    // references made so far. A native thread that stays attached would otherwise pile them up.
    LocalRefs refs(env);
    jclass klass = refs.add(env->FindClass(cls));
    if (!klass) {
        std::string ex = takeException(env);
        ENG_LOGE(kTag, "host bridge class %s not found (calling %s%s): %s", cls, method, sig, ex.c_str());
        return 0;
    }
    jmethodID id = env->GetStaticMethodID(klass, method, sig);
    if (!id) {
        // A failed lookup leaves a Java exception pending; taking it supplies the log text and
        // lets the next JNI call start normally.
        std::string ex = takeException(env);
        ENG_LOGE(kTag, "static method %s.%s%s not found, call skipped: %s", cls, method, sig, ex.c_str());
        return 0;
    }

    std::vector<jvalue> values(call.args.size());
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        const bool isInt = std::holds_alternative<int>(call.args[i]);
        // Passing a value of the wrong kind would make the JVM read an int as an object reference
        // or the reverse, so the variant is checked against the signature's code.
        if ((codes[i] == 'I') != isInt) {
            ENG_LOGE(kTag, "%s.%s%s: argument %zu has the wrong kind, call skipped", cls, method, sig, i + 1);
            return 0;
        }
        if (isInt) {
            values[i].i = std::get<int>(call.args[i]);
            continue;
        }
        // NewStringUTF expects modified UTF-8, which differs from UTF-8 for characters outside the BMP:
        // build the string from UTF-16 instead.
        std::u16string utf16 = utf8ToUtf16(std::get<std::string>(call.args[i]));
        jstring str = refs.add(
            env->NewString(reinterpret_cast<const jchar*>(utf16.data()), static_cast<jsize>(utf16.size())));
        if (!str) {
            std::string ex = takeException(env);
            ENG_LOGE(kTag, "%s.%s%s: cannot make argument %zu: %s", cls, method, sig, i + 1, ex.c_str());
            return 0;
        }
        // NewString copied the characters, so utf16 may go out of scope, while refs keeps the Java
        // string alive until after the call.
        values[i].l = str;
    }

    int result = 0;
    switch (call.signature.back()) {
        case 'V':
            env->CallStaticVoidMethodA(klass, id, values.data());
            break;
        case 'I':
            result = env->CallStaticIntMethodA(klass, id, values.data());
            break;
        case 'Z':
            result = env->CallStaticBooleanMethodA(klass, id, values.data()) ? 1 : 0;
            break;
    }
    if (env->ExceptionCheck()) {
        std::string ex = takeException(env);
        ENG_LOGE(kTag, "%s.%s%s threw, ignored: %s", cls, method, sig, ex.c_str());
        // JNI leaves the return value of a call that threw undefined, so 0 is returned instead of
        // result.
        return 0;
    }
    return result;
}

#else  // no <jni.h>: the class exists so that code naming it builds, but it can reach no JVM.

JniHost::JniHost(JavaVM_*) : JniHost(EnvProvider{}, hostBridgeClassName()) {}
JniHost::JniHost(JavaVM_*, std::string className) : JniHost(EnvProvider{}, std::move(className)) {}
JniHost::JniHost(EnvProvider env, std::string className)
    : m_env(std::move(env)), m_className(std::move(className)) {}

int JniHost::call(const HostCall& call) {
    ENG_LOGE(kTag, "%s.%s%s: built without JNI, call skipped", m_className.c_str(), call.method.c_str(),
             call.signature.c_str());
    return 0;
}

#endif

// Decodes by lead byte, then validates the whole sequence. Malformed input never fails the
// conversion: U+FFFD stands in for the bad bytes and decoding resumes after them. Embedded zero
// bytes pass through, as the length comes from the string's size.
std::u16string JniHost::utf8ToUtf16(const std::string& text) {
    std::u16string out;
    // The byte count is an upper bound: one to three bytes give one UTF-16 unit and four bytes
    // give two.
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        char32_t cp;
        std::size_t len;
        char32_t min;
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
            // The smallest code point that needs this length, used below to reject overlong forms
            // such as C0 80, which decodes to 0.
            min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
            min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
            min = 0x10000;
        } else {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        std::size_t k = 1;
        // Stops at the end of the text or at a byte that is not a continuation, leaving k as the
        // number of bytes consumed. For E2 41, k stays 1, so the 'A' is decoded on its own next.
        for (; k < len && i + k < n && (s[i + k] & 0xC0) == 0x80; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
        if (k < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            // Skip the lead byte and the continuation bytes that belonged to it.
            out.push_back(u'\uFFFD');
            i += k;
            continue;
        }
        i += len;
        if (cp >= 0x10000) {
            // Splits into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose top bits 0x3D
            // give D83D and low ten bits 0x200 give DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}
