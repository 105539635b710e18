/*
 * Keeps one global host pointer that is not owned, and falls back to a static NullHost while it is
 * null. The helpers read signatures and arguments as text.
 */
#include "game/host/Host.h"

#include "game/host/NullHost.h"

namespace {
NullHost s_nullHost;
Host* s_host = nullptr;
}  // namespace

Host& activeHost() {
    return s_host ? *s_host : s_nullHost;
}

Host* setHost(Host* host) {
    Host* previous = s_host;
    s_host = host;
    return previous;
}

char hostResultCode(const std::string& signature) {
    auto close = signature.rfind(')');
    // The last ')' must be second from the end: "(I)Z" has it at 2 with size 4.
    if (signature.empty() || signature[0] != '(' || close == std::string::npos ||
        close + 2 != signature.size()) {
        return 0;
    }
    return signature.back();
}

std::string hostArgText(const HostArg& arg) {
    if (const int* i = std::get_if<int>(&arg)) return std::to_string(*i);
    return std::get<std::string>(arg);
}
