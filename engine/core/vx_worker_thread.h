#pragma once
// Threads, tasks and workers: the engine's building blocks for work off the main thread.
//
// Lock order: a worker's mutex may be held while a task's mutex is taken (posting), never the
// reverse. No lock is held while a task runs, so a running task may post further tasks.
//
// Lifetimes: a thread may be running derived code (a loop body, a task's run) when its object is
// destroyed. The base destructors run after the derived members are gone, so they cannot wait for
// that code safely. Every derived thread object therefore calls stop(), and every derived task
// wait_while_in_flight(), first thing in its own destructor; the base destructors check it, log the
// fault and stop with an assertion when a derived class did not.

#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <typeinfo>

class vx_worker_thread;
class vx_worker_pool;

// Gives the calling thread its name; the system keeps at most 15 bytes of it. Never fails.
void set_current_thread_name(const char* name);
// The second way of naming, used when the first one is refused.
void set_thread_name_by_exception(const char* name);

// A named thread that runs its loop body until it is asked to stop.
class vx_thread_object
{
public:
    vx_thread_object() = default;
    vx_thread_object(const vx_thread_object&) = delete;
    vx_thread_object& operator=(const vx_thread_object&) = delete;
    // A derived class stops its thread in its own destructor. Reaching this one with the thread of
    // a derived object still running is a fault: it is logged and asserted (release builds still
    // join, as the least harm). A plain vx_thread_object is stopped here.
    virtual ~vx_thread_object();

    // Clears the stop request and creates the thread. Throws std::system_error when the system cannot
    // create a thread; the object then holds none. The thread must not be running.
    void start();
    // Requests the stop and joins the thread; the pass of the loop body that is running finishes first.
    void stop();

    [[nodiscard]] bool started() const { return m_started; }
    [[nodiscard]] const vx_string& name() const { return m_name; }

protected:
    // Runs once on the new thread before the loop.
    virtual void on_thread_start() {}
    // The loop body; the base sleeps 1 ms.
    virtual void on_thread_loop();
    // Runs once on the thread after the stop request was seen.
    virtual void on_thread_stop() {}
    // Runs on the thread that asks for the stop, once the request is set and before the join: a
    // loop body that blocks ends its wait here.
    virtual void on_stop_requested() {}

    // Set by the derived class's constructor, before the thread starts.
    vx_string m_name;

private:
    friend void vx_thread_object_main(vx_thread_object& object);

    std::thread m_thread;
    bool m_started = false;
    std::mutex m_mutex;
    bool m_stop_requested = false;
    // The started object is of a derived class (its own destructor must stop the thread).
    bool m_derived = false;
};

// The body of a thread object's thread.
void vx_thread_object_main(vx_thread_object& object);

enum class e_task_state : std::int32_t
{
    pending = 0, // constructed, or posted and not yet finished
    done = 1,
    cancelled = 2, // still queued when its worker was destroyed; never ran
};

// A unit of work with a state that other threads can wait for. The poster owns the task; a worker
// never deletes it.
class vx_thread_task
{
public:
    vx_thread_task() = default;
    vx_thread_task(const vx_thread_task&) = delete;
    vx_thread_task& operator=(const vx_thread_task&) = delete;
    // Waits until no worker holds the task any more. A derived task calls wait_while_in_flight()
    // first in its own destructor, so that its members (and its run()) outlive the worker's use;
    // reaching this one with a derived task still in flight is a fault that is logged and asserted
    // (release builds still wait).
    virtual ~vx_thread_task();

    // The work; runs on a worker thread with no lock held.
    virtual void run() {}
    // True when the task may also run on a thread that would otherwise wait for it (it blocks on
    // nothing and needs no thread of its own): see vx_worker_pool::run_queued_here.
    [[nodiscard]] virtual bool runs_on_waiter() const { return false; }

    // Stores the state under the task's mutex and wakes every waiter.
    void set_state(e_task_state state);
    // Waits while the state is pending.
    void wait();
    // Waits until no worker holds the task (run or cancelled).
    void wait_while_in_flight();

    // The state, read under the task's mutex.
    [[nodiscard]] e_task_state state() const;
    // True from posting until the worker has finished with the task.
    [[nodiscard]] bool in_flight() const;

private:
    friend class vx_worker_thread;
    friend class vx_worker_pool;
    friend void vx_worker_thread_main(vx_worker_thread& worker);
    friend void vx_worker_pool_main(vx_worker_pool& pool);

    // Marks the task in flight as posted; false when it is in flight already.
    bool mark_posted();

    // Under the task's mutex: clears in flight, stores the state and wakes the waiters.
    void finish(e_task_state state);

    std::atomic<std::int32_t> m_state{static_cast<std::int32_t>(e_task_state::pending)};
    mutable std::mutex m_mutex;
    vx_signal m_signal;
    bool m_in_flight = false;
    // The dynamic type the task was last posted as; a derived type must wait in its own destructor.
    const std::type_info* m_posted_type = nullptr;
};

// Raises the thread that runs it to the "above normal" level (best effort). An owner posts it first to
// a worker that must run at that level.
class vx_thread_task_set_priority : public vx_thread_task
{
public:
    ~vx_thread_task_set_priority() override { wait_while_in_flight(); }
    void run() override;
};

// Where tasks are posted: one worker thread or a pool of them.
class vx_task_poster
{
public:
    // Queues the task and sets it pending; false, with nothing changed, while it is in flight.
    virtual bool post(vx_thread_task* task) = 0;

protected:
    vx_task_poster() = default;
    ~vx_task_poster() = default;
};

// A named thread that runs posted tasks one at a time, oldest first. Its thread runs from
// construction to destruction; the destructor lets a running task finish and cancels the queued ones.
// Not a base class: an owner holds a worker as a member, so the worker is stopped before the rest of
// the owner goes.
class vx_worker_thread final : public vx_task_poster
{
public:
    // Starts the thread; throws std::system_error when the system cannot create it.
    explicit vx_worker_thread(const char* name);
    vx_worker_thread(const vx_worker_thread&) = delete;
    vx_worker_thread& operator=(const vx_worker_thread&) = delete;
    ~vx_worker_thread();

    // Queues the task, sets it pending and wakes the worker. A task that is still in flight (queued
    // or running, here or on another worker) is refused: the result is false and nothing changes.
    bool post(vx_thread_task* task) override;
    // Takes a task that is still queued here off the queue and marks it cancelled, so that it
    // never runs. False, with nothing changed, once the task runs or when it is not queued here.
    bool withdraw(vx_thread_task* task);

    [[nodiscard]] const vx_string& name() const { return m_name; }
    [[nodiscard]] bool running() const { return m_running; }
    // Tasks still queued (not counting the one running) and the queue's capacity.
    [[nodiscard]] std::uint32_t queued() const;
    [[nodiscard]] std::uint32_t queue_capacity() const;

private:
    friend void vx_worker_thread_main(vx_worker_thread& worker);

    std::thread m_thread;
    bool m_running = false;
    vx_ring_array<vx_thread_task*> m_queue;
    vx_thread_task* m_current = nullptr;
    mutable std::mutex m_mutex;
    vx_signal m_signal;
    bool m_stop_requested = false;
    vx_string m_name{"unnamed_thread"};
};

// The body of a worker's thread.
void vx_worker_thread_main(vx_worker_thread& worker);
