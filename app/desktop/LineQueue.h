#pragma once
#include <deque>
#include <mutex>
#include <string>
#include <utility>

// Command lines read on a worker thread and run on the main thread between frames.
class LineQueue {
public:
    void push(std::string line) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(std::move(line));
    }
    void close() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
    }
    // False when the queue is empty; `closed` tells whether more can come.
    bool pop(std::string& line, bool& closed) {
        std::lock_guard<std::mutex> lock(m_mutex);
        closed = m_closed;
        if (m_lines.empty()) return false;
        line = std::move(m_lines.front());
        m_lines.pop_front();
        return true;
    }

private:
    std::mutex m_mutex;
    std::deque<std::string> m_lines;
    bool m_closed = false;
};
