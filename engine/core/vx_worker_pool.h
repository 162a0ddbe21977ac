#pragma once
// vx_worker_pool: threads of one name that take posted tasks from one queue, oldest first, so that
// independent tasks run side by side. A task runs on one thread at a time and its poster waits for
// it as for a worker's task (its mutex and signal); the order in which tasks finish is not fixed.
// The threads run from construction to destruction; the destructor lets running tasks finish and
// cancels the queued ones. The lock order is a worker's: the pool's mutex may be held while a
// task's mutex is taken, never the reverse.

#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/core/vx_worker_thread.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class vx_worker_pool final : public vx_task_poster
{
public:
    // Starts `count` threads (at least one), each named `name`; with `above_normal` each raises
    // itself to the "above normal" level first (best effort). A thread that has run a task waits
    // up to `idle_spin_us` microseconds for the next one without sleeping, so that tasks posted
    // soon after (the next split of a loop) are taken without the poster waking a thread. Throws
    // std::system_error when the system cannot create a thread; the threads made until then are
    // stopped first.
    vx_worker_pool(const char* name, std::uint32_t count, bool above_normal = false,
                   std::uint32_t idle_spin_us = 0);
    vx_worker_pool(const vx_worker_pool&) = delete;
    vx_worker_pool& operator=(const vx_worker_pool&) = delete;
    ~vx_worker_pool();

    // Queues the task, sets it pending and wakes one thread. A task still in flight (here or on
    // another worker) is refused: false, and nothing changes.
    bool post(vx_thread_task* task) override;
    // As `post`, but ahead of every task queued by `post`: the threads take these first, oldest
    // first among themselves. For helpers of a loop whose caller waits on it.
    bool post_first(vx_thread_task* task);
    // As `post_first` for each task in order, with one turn of the queue's lock; stops at the
    // first task refused. Returns how many were queued. The poster wakes at most `relay_fan`
    // sleeping threads; each thread that takes one of the tasks wakes up to `relay_fan` more of
    // those still owed, so that the wake-ups of a large post are made side by side.
    static constexpr std::uint32_t relay_fan = 2;
    std::uint32_t post_first(vx_thread_task* const* tasks, std::uint32_t count);
    // Takes a task still queued here off the queue and marks it cancelled. False once it runs or
    // when it is not queued here.
    bool withdraw(vx_thread_task* task);
    // Takes the last queued task (by post) that runs_on_waiter and runs it on the calling thread,
    // for a thread about to wait for such tasks; false when none is queued.
    bool run_queued_here();

    [[nodiscard]] const vx_string& name() const { return m_name; }
    [[nodiscard]] std::uint32_t thread_count() const { return static_cast<std::uint32_t>(m_threads.size()); }
    // Tasks still queued, by either post (not counting the running ones).
    [[nodiscard]] std::uint32_t queued() const;

    // While held, posts are gathered and reach the queue `held_wake_every` at a time with one
    // wake-up (the first post of a hold at once), so that a burst of small posts costs few
    // wake-ups and few turns of the queue's lock against the threads taking tasks; the end of the
    // hold queues what is gathered and wakes every thread. Holds nest. A task posted by any
    // thread during a hold may wait for the next group or the hold's end before it can run.
    static constexpr std::uint32_t held_wake_every = 16;
    class held_wakes
    {
    public:
        explicit held_wakes(vx_worker_pool& pool);
        held_wakes(const held_wakes&) = delete;
        held_wakes& operator=(const held_wakes&) = delete;
        ~held_wakes();

    private:
        vx_worker_pool& m_pool;
    };

    // Posts made by one thread and queued together: `post` marks the task posted and pending and
    // keeps it; `flush`, and the end of the batch, queue what is kept with one turn of the pool's
    // locks (joining a hold's gathered posts while one is held). For many threads posting many
    // small tasks at once, which would otherwise take the pool's lock for each.
    class batch final : public vx_task_poster
    {
    public:
        explicit batch(vx_worker_pool& pool) : m_pool(pool) {}
        batch(const batch&) = delete;
        batch& operator=(const batch&) = delete;
        ~batch() { flush(); }
        bool post(vx_thread_task* task) override;
        void flush();

    private:
        vx_worker_pool& m_pool;
        std::vector<vx_thread_task*> m_tasks;
    };

private:
    friend void vx_worker_pool_main(vx_worker_pool& pool);

    // Queues tasks already marked posted and pending, in their order.
    void queue_batch(const std::vector<vx_thread_task*>& tasks);

    // Asks every thread to stop and joins them; the queue stays as it is.
    void stop_threads();
    // Queues a task already marked posted, sets it pending and wakes one thread.
    void queue_marked(vx_ring_array<vx_thread_task*>& queue, vx_thread_task* task);
    // Under m_stage_mutex: the gathered posts join the queue. True when tasks are queued, for
    // the caller to wake threads once it has let the lock go.
    bool move_gathered();
    // Under m_mutex: the count of queued tasks for the spinning threads, and how many sleeping
    // threads to wake (at most `most`) for the queued tasks no spinning thread will take.
    std::uint32_t note_queued(std::uint32_t most);
    // Wakes `count` sleeping threads (none may be asleep).
    void wake(std::uint32_t count);
    // Under m_mutex, by a thread that has taken a task: how many of the owed wake-ups it makes.
    std::uint32_t take_relay_wakes();
    // Under `lock`: waits without sleeping, the lock released, until a task is queued or the
    // spin time is over.
    void spin_for_task(std::unique_lock<std::mutex>& lock);

    std::vector<std::thread> m_threads;
    vx_ring_array<vx_thread_task*> m_queue;
    vx_ring_array<vx_thread_task*> m_first;
    mutable std::mutex m_mutex;
    vx_signal m_signal;
    bool m_stop_requested = false;
    bool m_above_normal = false;
    std::uint32_t m_idle_spin_us = 0;
    // Threads spinning in spin_for_task (under m_mutex) and the queued tasks they watch.
    std::uint32_t m_spinning = 0;
    std::atomic<std::uint32_t> m_queued{0};
    // Wake-ups of a post_first of many tasks not yet made (under m_mutex).
    std::uint32_t m_relay_wakes = 0;
    // Guards the gathering below; taken before m_mutex, never by the pool's threads.
    mutable std::mutex m_stage_mutex;
    vx_ring_array<vx_thread_task*> m_gathered;
    std::uint32_t m_holds = 0;
    std::uint32_t m_held_posts = 0;
    vx_string m_name;
};

// The body of each of a pool's threads.
void vx_worker_pool_main(vx_worker_pool& pool);
