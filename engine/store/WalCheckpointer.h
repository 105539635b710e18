#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace eng {

// Copies a store's write-ahead log back into its database file on a thread of its own, with its own
// connection, so that the main thread's commits never wait for a checkpoint. A passive checkpoint never
// blocks writers or readers; frames it cannot copy yet are copied by the next one.
class WalCheckpointer {
public:
    explicit WalCheckpointer(std::string path);
    ~WalCheckpointer();  // finishes a running checkpoint, then stops
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Asks for one checkpoint soon; requests that arrive while one is pending are merged. Never blocks.
    void request();
    // Checkpoints completed so far, and a wait until none is asked for or running (tests, shutdown).
    int completed() const;
    void waitUntilIdle();

private:
    void run();

    std::string m_path;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    bool m_pending = false;
    bool m_running = false;
    bool m_stop = false;
    int m_completed = 0;
    std::thread m_thread;
};

}  // namespace eng
