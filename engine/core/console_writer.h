#pragma once
// console_writer: console text written to an output descriptor by a thread of its own, so that a
// reader that stops reading (a full pipe, a paused terminal) never holds up the caller.
//
// Each write is one entry, written as it is and in order. The queue holds at most `entries`
// entries and `bytes` bytes; a write that does not fit is dropped and counted, and the first
// entry written after a drop is one line that says how many were dropped. Entries the output
// refuses (a pipe whose reader left) are dropped the same way; a reader that comes back gets the
// line first. Stopping (or the destructor) writes what is queued, waiting at most the given time
// for a reader that does not read.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

class console_writer
{
public:
    struct limits
    {
        std::size_t entries = 4096;
        std::size_t bytes = std::size_t{1} << 20;
    };
    static constexpr std::chrono::milliseconds stop_wait{2000};

    // Starts the thread that writes to `fd` (standard output unless given).
    explicit console_writer(int fd, limits caps);
    console_writer();
    ~console_writer();
    console_writer(const console_writer&) = delete;
    console_writer& operator=(const console_writer&) = delete;

    // Queues the text; never waits for the output. False when it was dropped (the queue is full
    // or the writer stopped).
    bool write(std::string_view text);
    // Waits until every entry queued before the call is written or dropped, giving up once the
    // output took nothing for `limit`; true when all were written.
    bool flush(std::chrono::milliseconds limit);
    // Writes what is queued as flush does, then ends the thread. Later writes are dropped.
    void stop(std::chrono::milliseconds limit = stop_wait);

    // Entries dropped so far.
    [[nodiscard]] std::uint64_t dropped() const;
    // The line written in place of `count` dropped entries.
    [[nodiscard]] static std::string dropped_line(std::uint64_t count);

private:
    enum class e_write_out : std::uint8_t
    {
        written,
        refused,   // the output has no reader or fails: this entry is lost
        timed_out, // stopping, and the output took nothing until the deadline
    };
    struct entry
    {
        std::string text;
        // For the line of drops: how many it tells of.
        std::uint64_t tells = 0;
    };

    void run();
    e_write_out write_out(std::string_view text);
    // Queues the line for the drops not told yet.
    void queue_dropped_line();

    int m_fd;
    limits m_caps;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_progress;
    std::deque<entry> m_queue;
    // Bytes of the entries queued or being written.
    std::size_t m_bytes = 0;
    // Entries queued so far, and entries written (or given up) so far.
    std::uint64_t m_queued = 0;
    std::uint64_t m_done = 0;
    std::uint64_t m_dropped = 0;
    // Drops the output has not been told of yet.
    std::uint64_t m_untold = 0;
    // Entries taken from the queue and not written.
    std::uint64_t m_lost = 0;
    // The last write went out: the output reads.
    bool m_reading = true;
    bool m_stopping = false;
    bool m_stopped = false;
    // Stopping, the output did not take data within the stop wait: the rest is dropped.
    bool m_given_up = false;
    std::chrono::steady_clock::time_point m_stop_deadline;
    std::thread m_thread;
};
