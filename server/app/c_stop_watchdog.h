#pragma once
// c_stop_watchdog: makes a stop signal end the process in bounded time. The signal handler only
// pokes it (one byte down a pipe, safe in a handler); its own thread, which never runs the world,
// then gives the ordered end `grace` to finish. When the end has not come by then (a stalled tick,
// a stalled save or release), it runs `expire` (the server's: one console line, the console
// flushed, then the process ends with status 0).

#include <chrono>
#include <functional>
#include <thread>

class c_stop_watchdog
{
public:
    static constexpr std::chrono::milliseconds default_grace{5000};

    c_stop_watchdog(std::chrono::milliseconds grace, std::function<void()> expire);
    // Finishes the watch (see finish).
    ~c_stop_watchdog();
    c_stop_watchdog(const c_stop_watchdog&) = delete;
    c_stop_watchdog& operator=(const c_stop_watchdog&) = delete;

    // A stop signal came: the grace starts. Async-signal-safe; later pokes change nothing.
    void poke() const;
    // The ordered end is done: the watch ends without expiring. Waits for its thread.
    void finish();
    // Whether the pipe and the thread were made (without them a poke does nothing).
    [[nodiscard]] bool running() const { return m_thread.joinable(); }

private:
    void run();

    std::chrono::milliseconds m_grace;
    std::function<void()> m_expire;
    int m_read_fd = -1;
    int m_write_fd = -1;
    std::thread m_thread;
};
