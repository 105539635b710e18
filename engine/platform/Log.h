#pragma once
#include <functional>
#include <string>

namespace eng {

enum class LogLevel { Debug, Info, Warn, Error };

// printf-style logging under a tag. Lines go to standard error unless a sink is installed.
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

}  // namespace eng

#define ENG_LOGD(tag, ...) ::eng::logMessage(::eng::LogLevel::Debug, tag, __VA_ARGS__)
#define ENG_LOGI(tag, ...) ::eng::logMessage(::eng::LogLevel::Info, tag, __VA_ARGS__)
#define ENG_LOGW(tag, ...) ::eng::logMessage(::eng::LogLevel::Warn, tag, __VA_ARGS__)
#define ENG_LOGE(tag, ...) ::eng::logMessage(::eng::LogLevel::Error, tag, __VA_ARGS__)
