/*
 * Keeps a bounded queue of host calls and answers them from two tables: exact arguments first,
 * then any arguments, then the forward host, then 0. A call is recorded before its answer is
 * sought, so answered and forwarded calls alike appear in the record.
 */
#include "game/host/RecordingHost.h"

#include <charconv>
#include <iterator>
#include <utility>

int RecordingHost::call(const HostCall& call) {
    m_calls.push_back(call);
    // One call goes in at a time, so dropping one holds the bound: the 10,001st call pushes out
    // the first and raises m_dropped by 1.
    if (m_calls.size() > kKeptCalls) {
        m_calls.pop_front();
        ++m_dropped;
    }
    if (auto answer = answerFor(call.method, call.args)) return *answer;
    return m_forward ? m_forward->call(call) : 0;
}

std::vector<HostCall> RecordingHost::takeCalls() {
    std::vector<HostCall> taken(std::make_move_iterator(m_calls.begin()),
                                std::make_move_iterator(m_calls.end()));
    m_calls.clear();
    return taken;
}

std::size_t RecordingHost::takeDropped() {
    return std::exchange(m_dropped, 0);
}

std::vector<HostCall> RecordingHost::callsOf(const std::string& method) const {
    std::vector<HostCall> found;
    for (const auto& c : m_calls) {
        if (c.method == method) found.push_back(c);
    }
    return found;
}

void RecordingHost::setAnswer(const std::string& method, const std::vector<std::string>& args, int value) {
    m_answers[{method, args}] = value;
}

void RecordingHost::setAnswerForAnyArgs(const std::string& method, int value) {
    m_anyArgsAnswers[method] = value;
}

void RecordingHost::clearAnswers() {
    m_answers.clear();
    m_anyArgsAnswers.clear();
}

std::optional<int> RecordingHost::answerFor(const std::string& method,
                                            const std::vector<HostArg>& args) const {
    std::vector<std::string> texts;
    texts.reserve(args.size());
    for (const auto& a : args) texts.push_back(hostArgText(a));
    if (auto it = m_answers.find({method, texts}); it != m_answers.end()) return it->second;
    if (auto it = m_anyArgsAnswers.find(method); it != m_anyArgsAnswers.end()) return it->second;
    return std::nullopt;
}

std::optional<int> RecordingHost::parseAnswerValue(const std::string& text) {
    if (text == "true") return 1;
    if (text == "false") return 0;
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so ptr must have reached the end.
    // "12x", "+5" and a number too large for int all give no value.
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}
