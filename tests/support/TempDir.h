#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>

// A fresh directory of the system's temporary folder for one test (a data directory, say), removed
// with everything in it when it goes out of scope, so an ASSERT that returns early removes it too.
// path() is empty when it could not be made.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "picturo-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data())) m_path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};
