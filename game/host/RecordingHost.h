#pragma once
#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/host/Host.h"

// Records the host calls (the newest kKeptCalls; older ones are dropped and counted, so a long
// automation run that never reads them stays small) and answers from a table that a test or the automation
// driver fills.
//
// Answers are keyed by method and the arguments' texts (hostArgText): setAnswer("isAdCapped",
// {"2", "10_MORE_COINS"}, 1). An answer set for any arguments applies when no exact one matches.
// A call without an answer is passed to the forward host if one is set (the desktop's simulation),
// otherwise it returns 0.
class RecordingHost : public Host {
public:
    static constexpr std::size_t kKeptCalls = 10'000;

    int call(const HostCall& call) override;

    // Every kept call since the last takeCalls, oldest first; the record is emptied.
    std::vector<HostCall> takeCalls();
    // Calls dropped from the record since the last takeDropped (the oldest, beyond kKeptCalls).
    std::size_t takeDropped();
    const std::deque<HostCall>& calls() const { return m_calls; }
    // The recorded calls of one method, oldest first.
    std::vector<HostCall> callsOf(const std::string& method) const;
    void clearCalls() { m_calls.clear(); }

    void setAnswer(const std::string& method, const std::vector<std::string>& args, int value);
    void setAnswerForAnyArgs(const std::string& method, int value);
    void clearAnswers();
    // The answer the table holds for a call, if any.
    std::optional<int> answerFor(const std::string& method, const std::vector<HostArg>& args) const;

    // Reads an answer value as the automation writes it: "true"/"false" or a decimal integer.
    static std::optional<int> parseAnswerValue(const std::string& text);

    // Unanswered calls go on to `host` (not owned); nullptr stops forwarding.
    void setForward(Host* host) { m_forward = host; }

private:
    std::deque<HostCall> m_calls;
    std::size_t m_dropped = 0;
    std::map<std::pair<std::string, std::vector<std::string>>, int> m_answers;
    std::map<std::string, int> m_anyArgsAnswers;
    Host* m_forward = nullptr;
};
