#include "engine/platform/Log.h"

#include <SDL_log.h>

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

SDL_LogPriority priorityOf(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return SDL_LOG_PRIORITY_DEBUG;
        case LogLevel::Info:
            return SDL_LOG_PRIORITY_INFO;
        case LogLevel::Warn:
            return SDL_LOG_PRIORITY_WARN;
        case LogLevel::Error:
            return SDL_LOG_PRIORITY_ERROR;
    }
    return SDL_LOG_PRIORITY_INFO;
}

#ifndef __ANDROID__
// The desktop keeps its one-letter lines on standard error ("W/tag: text"); on the phone SDL's own
// output function writes to the platform log.
void SDLCALL writeToStandardError(void*, int, SDL_LogPriority priority, const char* message) {
    const char* letter = priority <= SDL_LOG_PRIORITY_DEBUG  ? "D"
                         : priority == SDL_LOG_PRIORITY_INFO ? "I"
                         : priority == SDL_LOG_PRIORITY_WARN ? "W"
                                                             : "E";
    std::fprintf(stderr, "%s/%s\n", letter, message);
}
#endif

void emit(LogLevel level, const char* tag, const std::string& line) {
    installPlatformLog();
    std::lock_guard lock(s_mutex);
    if (level < s_minLevel) return;
    if (s_sink) {
        s_sink(level, tag, line);
        return;
    }
    // One line per message, the tag leading it, so the platform log keeps which part spoke.
    SDL_LogMessage(SDL_LOG_CATEGORY_APPLICATION, priorityOf(level), "%s: %s", tag, line.c_str());
}
}  // namespace

void installPlatformLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The engine filters by its own level; SDL must pass everything it is given.
        SDL_LogSetPriority(SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_VERBOSE);
#ifndef __ANDROID__
        SDL_LogSetOutputFunction(writeToStandardError, nullptr);
#endif
    });
}

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "D";
        case LogLevel::Info:
            return "I";
        case LogLevel::Warn:
            return "W";
        case LogLevel::Error:
            return "E";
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
