#pragma once
#include <functional>
#include <string>

namespace eng {

enum class LogLevel { Debug, Info, Warn, Error };

// printf-style logging under a tag. Lines go through SDL's log (the platform log on the phone,
// standard error on the desktop as "W/tag: text") unless a sink is installed. A line longer than
// SDL's message limit (4 KiB) is cut there.
void logMessage(LogLevel level, const char* tag, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// Logs only the first time `key` is seen in this process (for "missing asset" style warnings).
void logOnce(LogLevel level, const char* tag, const std::string& key, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));

using LogSink = std::function<void(LogLevel, const std::string& tag, const std::string& line)>;
// Replaces the sink (tests capture lines with it); an empty sink restores standard error.
void setLogSink(LogSink sink);
// Lines below this level are dropped (default Debug).
void setLogLevel(LogLevel level);
// Forgets the keys seen by logOnce.
void resetLogOnce();

const char* logLevelName(LogLevel level);

// Sets SDL's log up for the engine's lines (every priority passed; on the desktop the standard-error
// writer). Done by the first line logged; call it first to replace SDL's output function afterwards.
void installPlatformLog();

}  // namespace eng

#define ENG_LOGD(tag, ...) ::eng::logMessage(::eng::LogLevel::Debug, tag, __VA_ARGS__)
#define ENG_LOGI(tag, ...) ::eng::logMessage(::eng::LogLevel::Info, tag, __VA_ARGS__)
#define ENG_LOGW(tag, ...) ::eng::logMessage(::eng::LogLevel::Warn, tag, __VA_ARGS__)
#define ENG_LOGE(tag, ...) ::eng::logMessage(::eng::LogLevel::Error, tag, __VA_ARGS__)
