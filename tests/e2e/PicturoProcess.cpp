/*
 * Starts the game binary as a child process and drives it by text lines: a command goes down the
 * child's standard input, and one answer line comes back from its standard output. The screen
 * helpers are built on that exchange, so each command waits for its answer before the next is
 * sent. The destructor ends the input, reaps the child if nobody has yet, and then removes the
 * log. A separate one-shot path runs the binary without a conversation and collects its output
 * from temporary files.
 */
#include "PicturoProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

// The returned pointers refer into `storage`, so the caller must keep it alive and unchanged until
// the spawn. It is filled completely before any pointer is taken, since a later push could move
// the strings. The closing null marks the end of the list for posix_spawn.
std::vector<char*> argvOf(const std::vector<std::string>& args, std::vector<std::string>& storage,
                          const std::string& binary = PICTURO_BINARY) {
    storage.clear();
    storage.push_back(binary);
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    return argv;
}

std::string tempPath(const char* stem) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(stem) + "XXXXXX")).string();
    // mkstemp writes the unique name over the X's in place and creates the file, so the name is
    // already taken on disk when it is returned.
    int fd = mkstemp(pattern.data());
    if (fd >= 0) close(fd);
    return pattern;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Polls every 5 ms, because waitpid has no timeout of its own. A normal exit gives its code; death
// by a signal, a waitpid error and a timeout all give -1. On a timeout the child is killed and
// then reaped with a blocking wait, so no zombie stays behind.
int waitFor(pid_t pid, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0) return -1;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The test's environment with the launch's NAME=VALUE entries in place of those names.
std::vector<char*> envOf(const std::vector<std::string>& overrides, std::vector<std::string>& storage) {
    storage.clear();
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // Names are compared up to the first '=', so an override "HOME=/x" drops the inherited
        // "HOME=/root" and is itself appended after the loop.
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& o : overrides) replaced = replaced || o.substr(0, o.find('=')) == name;
        if (!replaced) storage.push_back(entry);
    }
    storage.insert(storage.end(), overrides.begin(), overrides.end());
    std::vector<char*> envp;
    for (auto& s : storage) envp.push_back(s.data());
    envp.push_back(nullptr);
    return envp;
}

}  // namespace

PicturoProcess::PicturoProcess(const std::vector<std::string>& args) : PicturoProcess(args, Launch{}) {}

PicturoProcess::PicturoProcess(const std::vector<std::string>& args, const Launch& launch) {
    const std::string binary = launch.binary.empty() ? std::string(PICTURO_BINARY) : launch.binary;
    int in[2], out[2];
    // When a pipe can't be made, the members keep their initial -1, so started() is false and
    // send() answers "".
    if (pipe(in) != 0) return;
    if (pipe(out) != 0) {
        close(in[0]), close(in[1]);
        return;
    }
    m_logPath = tempPath("picturo-e2e-log");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, m_logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // The child must not keep the parent's ends: holding the write end of its own input, it would
    // never see the end of input after closeInput().
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    if (!launch.workDir.empty()) posix_spawn_file_actions_addchdir_np(&fa, launch.workDir.c_str());
    std::vector<std::string> storage, envStorage;
    auto argv = argvOf(args, storage, binary);
    auto envp = envOf(launch.env, envStorage);
    if (posix_spawn(&m_pid, binary.c_str(), &fa, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    // The parent drops the child's ends, so that a read on m_out reports the end of output once
    // the child has gone.
    close(in[0]);
    close(out[1]);
    m_in = in[1];
    m_out = out[0];
    // A child that dies must not kill the test with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
}

PicturoProcess::~PicturoProcess() {
    // Closing the input comes before the wait, so a child that reads to the end of its input can
    // finish. An exit code of -2 means that nobody has waited yet.
    closeInput();
    if (m_pid > 0 && m_exitCode == -2) wait(10000);
    if (m_out >= 0) close(m_out);
    if (!m_logPath.empty()) unlink(m_logPath.c_str());
}

std::string PicturoProcess::readLine(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        // One read may bring part of a line or several lines. What follows the newline stays in
        // m_pending for the next call: "a\nb" returns "a" and keeps "b".
        auto nl = m_pending.find('\n');
        if (nl != std::string::npos) {
            std::string line = m_pending.substr(0, nl);
            m_pending.erase(0, nl + 1);
            return line;
        }
        if (m_out < 0) return "";
        // The timeout covers the whole line, not each read: with 30000 ms allowed and 12000 gone,
        // the next poll waits at most 18000.
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count());
        if (left <= 0) return "";
        pollfd p{m_out, POLLIN, 0};
        if (poll(&p, 1, left) <= 0) return "";
        char buf[4096];
        ssize_t n = read(m_out, buf, sizeof buf);
        if (n <= 0) return "";
        m_pending.append(buf, static_cast<std::size_t>(n));
    }
}

std::string PicturoProcess::send(const std::string& line) {
    std::string text = line + "\n";
    if (m_in < 0 || write(m_in, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return "";
    return readLine();
}

rapidjson::Document PicturoProcess::command(const std::string& line) {
    rapidjson::Document doc;
    doc.Parse(send(line).c_str());
    return doc;
}

std::string PicturoProcess::screen() {
    rapidjson::Document info = command("info");
    if (!info.IsObject() || !info.HasMember("scene") || !info["scene"].IsString()) return "";
    return info["scene"].GetString();
}

bool PicturoProcess::playFromLaunch() {
    command("advance 3.4");  // the splash hands over at 3 s; home prepares the puzzle 0.3 s later
    if (!answerTermsIfShown() || screen() != "HomeScene") return false;
    command("tapnode name=play");
    command("advance 0.3");  // the 0.2 s slide
    return screen() == "GameScene";
}

bool PicturoProcess::answerTermsIfShown() {
    // Any other screen counts as success here, which is why playFromLaunch() still checks for the
    // home screen itself.
    if (screen() != "PrivacyScene") return true;
    command("tapnode name=terms_accept");
    command("tapnode name=accept");
    command("advance 0.4");
    return screen() == "HomeScene";
}

void PicturoProcess::closeInput() {
    if (m_in >= 0) close(m_in);
    m_in = -1;
}

int PicturoProcess::wait(int timeoutMs) {
    if (m_pid <= 0) return -1;
    // A child can be reaped once, so the first result is kept and returned by later calls,
    // including the -1 of a timeout.
    if (m_exitCode == -2) m_exitCode = waitFor(m_pid, timeoutMs);
    return m_exitCode;
}

std::string PicturoProcess::log() const {
    return slurp(m_logPath);
}

// Output goes to files rather than pipes, so the child can't block on a full pipe while the parent
// is only waiting for its exit.
int PicturoProcess::runToEnd(const std::vector<std::string>& args, std::string& out, std::string& err) {
    std::string outPath = tempPath("picturo-e2e-out"), errPath = tempPath("picturo-e2e-err");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // No O_CREAT is needed, because tempPath() has already created both files.
    posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_TRUNC, 0644);
    std::vector<std::string> storage;
    auto argv = argvOf(args, storage);
    pid_t pid = -1;
    int code = -1;
    if (posix_spawn(&pid, PICTURO_BINARY, &fa, nullptr, argv.data(), environ) == 0)
        code = waitFor(pid, 30000);
    posix_spawn_file_actions_destroy(&fa);
    out = slurp(outPath);
    err = slurp(errPath);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return code;
}
