#pragma once
#include <string>
#include <type_traits>

#include "game/host/Host.h"

// Builds a host call from the native argument and result types, so that the JNI type signature can
// never disagree with the arguments actually passed: int gives "I", text "Ljava/lang/String;"; the
// result void "V", int "I", bool "Z".
namespace hostcall {

template <typename T>
const char* argCode() {
    if constexpr (std::is_same_v<T, int>) {
        return "I";
    } else {
        static_assert(std::is_same_v<T, std::string>, "host calls take int or text arguments");
        return "Ljava/lang/String;";
    }
}

template <typename R>
char resultCode() {
    if constexpr (std::is_void_v<R>) {
        return 'V';
    } else if constexpr (std::is_same_v<R, bool>) {
        return 'Z';
    } else {
        static_assert(std::is_same_v<R, int>, "host calls return nothing, int or bool");
        return 'I';
    }
}

template <typename R, typename... A>
HostCall make(const char* method, const A&... args) {
    HostCall call;
    call.method = method;
    call.signature += '(';
    ((call.signature += argCode<A>()), ...);
    call.signature += ')';
    call.signature += resultCode<R>();
    (call.args.emplace_back(args), ...);
    return call;
}

template <typename R, typename... A>
R invoke(const char* method, const A&... args) {
    int result = activeHost().call(make<R>(method, args...));
    if constexpr (std::is_same_v<R, bool>) {
        return result != 0;
    } else if constexpr (!std::is_void_v<R>) {
        return result;
    }
}

}  // namespace hostcall
