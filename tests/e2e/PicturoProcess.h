#pragma once
#include <rapidjson/document.h>
#include <sys/types.h>

#include <string>
#include <vector>

// The `picturo` binary started with pipes on its standard input and output; its log goes to a file.
class PicturoProcess {
public:
    explicit PicturoProcess(const std::vector<std::string>& args);
    // Where and how the binary starts; empty fields keep the built binary, the test's working
    // directory and its environment.
    struct Launch {
        std::string binary;
        std::string workDir;
        std::vector<std::string> env;  // NAME=VALUE, set over the test's own environment
    };
    PicturoProcess(const std::vector<std::string>& args, const Launch& launch);
    ~PicturoProcess();
    PicturoProcess(const PicturoProcess&) = delete;
    PicturoProcess& operator=(const PicturoProcess&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    // Sends one line and returns the answer line ("" when none came within the timeout or the output ended).
    std::string send(const std::string& line);
    // Sends one line and parses the answer; a parse failure leaves the document holding a parse error.
    rapidjson::Document command(const std::string& line);
    // Reads the next output line ("" at the end of output or after the timeout).
    std::string readLine(int timeoutMs = 30000);
    // The running screen's class as `info` names it ("" when there is no answer).
    std::string screen();
    // From a fresh launch to the puzzle screen the way a player gets there: the splash's 3 s, the terms
    // if they are asked for, then play on the home screen once it has prepared the puzzle screen, and the
    // slide. True when the puzzle screen runs.
    bool playFromLaunch();
    // When the terms screen runs (a window session's first run, where the simulated host asks for
    // consent), accepts the terms and the ad consent as a player would and waits for the home screen to
    // prepare the puzzle screen. True when the home screen runs afterwards or the terms were not shown.
    bool answerTermsIfShown();
    // Closes the standard input (the end of input).
    void closeInput();
    // Waits for the exit; returns the exit code, or -1 when it did not exit normally within the timeout.
    int wait(int timeoutMs = 30000);
    // The log written so far.
    std::string log() const;

    // Runs the binary to its end with no input; returns the exit code and fills stdout / stderr.
    static int runToEnd(const std::vector<std::string>& args, std::string& out, std::string& err);

private:
    pid_t m_pid = -1;
    int m_in = -1, m_out = -1;
    std::string m_logPath;
    std::string m_pending;
    int m_exitCode = -2;
};
