#pragma once
#include <sys/types.h>

#include <string>

// A temporary directory that every test of one process shares (a small catalogue the fixtures of a
// folder read, say), made once and removed when the process exits. A test runner that runs each test
// as a process of its own makes one for each test, so leaving them behind fills the temporary folder.
// Only the process that made it removes it (a forked child's exit does not). One that a crashed or
// killed process left is removed, an hour on, by the next process that makes one of the same prefix.
class ProcessTempDir {
public:
    explicit ProcessTempDir(const std::string& prefix);
    ~ProcessTempDir();
    ProcessTempDir(const ProcessTempDir&) = delete;
    ProcessTempDir& operator=(const ProcessTempDir&) = delete;

    // Empty when it could not be made.
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    pid_t m_owner = 0;
};
