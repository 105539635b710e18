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
//
// Where there are no threads (the browser), or when asked for, it runs inline instead: a request is
// only noted, and the checkpoint runs on the caller's thread at the next poll() (the store polls at
// the start of its next flush, once the commit that asked has let go of its snapshot).
class WalCheckpointer {
public:
    enum class Mode { Worker, Inline };
#ifdef ENG_NO_THREADS
    static constexpr Mode kDefaultMode = Mode::Inline;
#else
    static constexpr Mode kDefaultMode = Mode::Worker;
#endif
    explicit WalCheckpointer(std::string path, Mode mode = kDefaultMode);
    ~WalCheckpointer();  // finishes a running checkpoint, then stops
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Asks for one checkpoint soon; requests that arrive while one is pending are merged. Never blocks.
    void request();
    // Checkpoints completed so far, and a wait until none is asked for or running (tests, shutdown).
    int completed() const;
    void waitUntilIdle();
    // Inline mode: runs the checkpoint asked for, if any. Worker mode: nothing to do.
    void poll();
    Mode mode() const {
        return m_mode;
    }

private:
    void run();
    // One passive checkpoint through the own connection (opened on first use); true when it copied.
    bool checkpoint();

    std::string m_path;
    Mode m_mode;
    sqlite3* m_db = nullptr;  // used by one thread only: the worker, or the inline caller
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
