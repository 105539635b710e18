#pragma once
#include <string>
#include <variant>
#include <vector>

// The host layer: the application's platform side, reached through static methods of one host bridge
// class. Every PC function names the method and its JNI type signature and hands the call to the active
// Host, which is a real JVM (JniHost), nothing at all (NullHost), a recorder for tests and automation
// (RecordingHost) or the desktop's simulation.

// An argument of a host call: an integer ("I") or a UTF-8 text ("Ljava/lang/String;").
using HostArg = std::variant<int, std::string>;

struct HostCall {
    std::string method;
    // JNI type signature, e.g. "(ILjava/lang/String;)Z".
    std::string signature;
    std::vector<HostArg> args;
};

class Host {
public:
    virtual ~Host() = default;
    // Calls the static method. The result is the method's int, or its boolean as 0/1; 0 for a method
    // without a result and whenever the call could not be made.
    virtual int call(const HostCall& call) = 0;
};

// The host that PC functions call. Never null: without a host set it is the NullHost.
Host& activeHost();
// Makes `host` the active host (not owned; it must outlive its use). nullptr restores the NullHost.
// Returns the host that was active before, or nullptr if that was the NullHost.
Host* setHost(Host* host);

// The result code that ends a JNI type signature: 'V', 'I' or 'Z' (0 if the signature is malformed).
char hostResultCode(const std::string& signature);
// An argument as the automation and the logs write it: decimal for an integer, the text itself otherwise.
std::string hostArgText(const HostArg& arg);
