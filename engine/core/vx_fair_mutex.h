#pragma once
// vx_fair_mutex: a first-come-first-served ticket lock. Callers are served strictly in
// the order in which they drew their tickets, whatever the scheduler does. Not recursive.
//
// vx_signal: a condition variable without a mutex of its own; every wait and notify
// uses the mutex of the object that holds the signal.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class vx_fair_mutex
{
public:
    // Holds the lock from vx_fair_mutex::lock until unlock or destruction. Unlocking an
    // empty guard (moved from, or already unlocked) does nothing.
    class guard
    {
    public:
        guard() = default;
        guard(guard&& other) noexcept : m_mutex(other.m_mutex) { other.m_mutex = nullptr; }
        guard& operator=(guard&& other) noexcept;
        ~guard() { unlock(); }

        void unlock();
        [[nodiscard]] bool holds_lock() const { return m_mutex != nullptr; }

    private:
        friend class vx_fair_mutex;
        explicit guard(vx_fair_mutex* mutex) : m_mutex(mutex) {}

        vx_fair_mutex* m_mutex = nullptr;
    };

    vx_fair_mutex() = default;
    vx_fair_mutex(const vx_fair_mutex&) = delete;
    vx_fair_mutex& operator=(const vx_fair_mutex&) = delete;

    // Draws a ticket and waits until it is served.
    [[nodiscard]] guard lock();

    // Callers holding or waiting for the lock (tickets drawn and not yet released).
    [[nodiscard]] std::uint32_t queue_length() const;

private:
    void release();

    mutable std::mutex m_mutex;
    std::condition_variable m_served;
    // Tickets wrap at 2^32; only equality is compared.
    std::uint32_t m_now_serving = 0;
    std::uint32_t m_next_ticket = 0;
};

class vx_signal
{
public:
    void wait(std::unique_lock<std::mutex>& lock) { m_condition.wait(lock); }

    template <typename Predicate>
    void wait(std::unique_lock<std::mutex>& lock, Predicate ready)
    {
        m_condition.wait(lock, ready);
    }

    // False when the time ran out before the predicate held.
    template <typename Predicate>
    bool wait_for_ms(std::unique_lock<std::mutex>& lock, std::uint32_t ms, Predicate ready)
    {
        return m_condition.wait_for(lock, std::chrono::milliseconds(ms), ready);
    }

    void notify_one() { m_condition.notify_one(); }
    void notify_all() { m_condition.notify_all(); }

private:
    std::condition_variable m_condition;
};
