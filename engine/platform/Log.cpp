#include "engine/platform/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <unordered_set>

namespace eng {

namespace {
// Worker threads (picture decoding) may log, so the sink and the seen-set are guarded.
std::mutex s_mutex;
LogSink s_sink;
LogLevel s_minLevel = LogLevel::Debug;
std::unordered_set<std::string> s_seen;

std::string format(const char* fmt, va_list ap) {
    va_list copy;
    va_copy(copy, ap);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    std::vsnprintf(out.data(), out.size() + 1, fmt, ap);
    return out;
}

void emit(LogLevel level, const char* tag, const std::string& line) {
    std::lock_guard lock(s_mutex);
    if (level < s_minLevel) return;
    if (s_sink) {
        s_sink(level, tag, line);
        return;
    }
    std::fprintf(stderr, "%s/%s: %s\n", logLevelName(level), tag, line.c_str());
}
}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "D";
        case LogLevel::Info: return "I";
        case LogLevel::Warn: return "W";
        case LogLevel::Error: return "E";
    }
    return "?";
}

void logMessage(LogLevel level, const char* tag, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    const std::string line = format(fmt, ap);
    va_end(ap);
    emit(level, tag, line);
}

void logOnce(LogLevel level, const char* tag, const std::string& key, const char* fmt, ...) {
    {
        std::lock_guard lock(s_mutex);
        if (!s_seen.insert(key).second) return;
    }
    va_list ap;
    va_start(ap, fmt);
    const std::string line = format(fmt, ap);
    va_end(ap);
    emit(level, tag, line);
}

void setLogSink(LogSink sink) {
    std::lock_guard lock(s_mutex);
    s_sink = std::move(sink);
}

void setLogLevel(LogLevel level) {
    std::lock_guard lock(s_mutex);
    s_minLevel = level;
}

void resetLogOnce() {
    std::lock_guard lock(s_mutex);
    s_seen.clear();
}

}  // namespace eng
