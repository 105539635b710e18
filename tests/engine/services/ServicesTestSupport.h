/*
 * Shared helpers for the service tests: reading files, scratch directories, captured log lines and
 * fixture paths. TempDir and LogCapture do their work by lifetime, undoing it when they leave
 * scope.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/Log.h"

namespace eng::test {

// The whole content of the file at `path` ("" when it cannot be read).
inline std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "picturo-test-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's, so it needs the string's own writable
        // buffer.
        if (!mkdtemp(tmpl.data())) tmpl.clear();
        m_path = tmpl;
    }
    ~TempDir() {
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::string& path() const { return m_path; }
    std::string file(const std::string& rel) const { return m_path + "/" + rel; }
    void write(const std::string& rel, const std::string& content) const {
        // Creates missing parents first, so a name such as "a/b.png" works.
        std::filesystem::create_directories(std::filesystem::path(file(rel)).parent_path());
        std::ofstream(file(rel), std::ios::binary) << content;
    }

private:
    std::string m_path;
};

// Collects log lines while alive (worker threads may log too).
class LogCapture {
public:
    LogCapture() {
        // Lets lines that are logged only once appear again for this capture.
        resetLogOnce();
        setLogSink([this](LogLevel level, const std::string& tag, const std::string& line) {
            std::lock_guard lock(m_mutex);
            if (level >= LogLevel::Warn) m_lines.push_back(tag + ": " + line);
        });
    }
    // The sink holds this, so it must be removed before the members go.
    ~LogCapture() { setLogSink({}); }
    std::vector<std::string> lines() const {
        // Returns a copy made under the lock. The mutex is not recursive, so callers of lines()
        // must not already hold it.
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    size_t countContaining(const std::string& text) const {
        size_t n = 0;
        for (const auto& l : lines()) n += l.find(text) != std::string::npos;
        return n;
    }
    size_t size() const { return lines().size(); }
    void clear() {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

inline std::string fixture(const std::string& rel) {
    return std::string(PICTURO_FIXTURES_DIR) + "/" + rel;
}

}  // namespace eng::test
