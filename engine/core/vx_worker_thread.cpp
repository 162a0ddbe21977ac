/*
 * Two kinds of thread run here: a thread object repeats a virtual loop body until its stop flag is
 * set, and a worker sleeps until a task is queued, then runs it unlocked. A task is marked in
 * flight when posted, set to pending while the worker's mutex is held, and released by finish,
 * which changes the mark and the state together and wakes the waiters. The mark is separate from
 * the state because a task that was never posted also reads as pending.
 */
#include "engine/core/vx_worker_thread.h"

#include "engine/core/task_queue_steps.h"
#include "engine/core/vx_log_output.h"
#include "engine/platform/threads.h"
#include "engine/platform/time.h"

#include <cassert>
#include <cstdio>
#include <typeinfo>

namespace
{

void log_lifetime_fault(const char* what, const char* name)
{
    char line[256];
    std::snprintf(line, sizeof line, "thread: %s \"%s\" %s\n", what, name,
                  "was destroyed while its derived code could still run; its class must stop it in its own "
                  "destructor");
    console_log_output().write(line);
}

} // namespace

void set_current_thread_name(const char* name)
{
    if (!platform::set_current_thread_name(name))
        set_thread_name_by_exception(name);
}

void set_thread_name_by_exception(const char* name)
{
    platform::set_current_thread_name_fallback(name);
}

// ---- vx_thread_object

vx_thread_object::~vx_thread_object()
{
    if (!m_thread.joinable())
        return;
    if (m_derived)
    {
        log_lifetime_fault("thread object", m_name.c_str());
        assert(!"a derived thread object must stop its thread in its own destructor");
    }
    // In this destructor virtual calls reach only the base versions, so a derived
    // on_stop_requested no longer runs and cannot end a blocked loop body's wait.
    stop();
}

void vx_thread_object::start()
{
    {
        std::lock_guard lock(m_mutex);
        // Cleared before the thread exists; after an earlier stop() the new thread would otherwise
        // see the old request and leave without a pass.
        m_stop_requested = false;
    }
    // Recorded now because typeid(*this) inside the base destructor would name the base class,
    // whatever the object had been.
    m_derived = typeid(*this) != typeid(vx_thread_object);
    m_thread = std::thread([this] { vx_thread_object_main(*this); });
    m_started = true;
}

void vx_thread_object::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop_requested = true;
    }
    // Called with the mutex released and before the join. A second stop() runs this hook again but
    // finds nothing to join; the object's own thread must not call stop(), as a thread cannot join
    // itself.
    on_stop_requested();
    if (m_thread.joinable())
        m_thread.join();
}

void vx_thread_object::on_thread_loop()
{
    platform::sleep_ms(1);
}

void vx_thread_object_main(vx_thread_object& object)
{
    set_current_thread_name(object.m_name.c_str());
    object.on_thread_start();
    for (;;)
    {
        bool stop;
        {
            std::lock_guard lock(object.m_mutex);
            // The flag is tested before the first pass too, so an early stop may leave the loop
            // body unrun, while on_thread_start and on_thread_stop still run once each.
            stop = object.m_stop_requested;
        }
        if (stop)
        {
            object.on_thread_stop();
            return;
        }
        object.on_thread_loop();
    }
}

// ---- vx_thread_task

vx_thread_task::~vx_thread_task()
{
    const std::type_info* derived_in_flight = nullptr;
    {
        std::lock_guard lock(m_mutex);
        // The type saved by mark_posted is compared, since the derived part of the object is
        // already gone at this point.
        if (m_in_flight && m_posted_type != nullptr && *m_posted_type != typeid(vx_thread_task))
            derived_in_flight = m_posted_type;
    }
    if (derived_in_flight != nullptr)
    {
        log_lifetime_fault("task", derived_in_flight->name());
        assert(!"a derived task must wait while it is in flight in its own destructor");
    }
    wait_while_in_flight();
}

void vx_thread_task::set_state(e_task_state state)
{
    std::lock_guard lock(m_mutex);
    m_state.exchange(static_cast<std::int32_t>(state));
    m_signal.notify_all();
}

void vx_thread_task::wait()
{
    std::unique_lock lock(m_mutex);
    // Waiting on a task that was never posted blocks until another thread sets or finishes it,
    // because the initial state is pending. Done and cancelled both end the wait, so the caller
    // must read the state to tell them apart.
    m_signal.wait(lock,
                  [this] { return m_state.load() != static_cast<std::int32_t>(e_task_state::pending); });
}

void vx_thread_task::wait_while_in_flight()
{
    std::unique_lock lock(m_mutex);
    m_signal.wait(lock, [this] { return !m_in_flight; });
}

e_task_state vx_thread_task::state() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<e_task_state>(m_state.load());
}

bool vx_thread_task::in_flight() const
{
    std::lock_guard lock(m_mutex);
    return m_in_flight;
}

void vx_thread_task::finish(e_task_state state)
{
    // The waiters are woken while the mutex is held: once it is released the owner may delete the task.
    std::lock_guard lock(m_mutex);
    m_in_flight = false;
    m_state.exchange(static_cast<std::int32_t>(state));
    m_signal.notify_all();
}

bool vx_thread_task::mark_posted()
{
    // Two posters racing for one task: the first marks it, the second sees the mark.
    std::lock_guard lock(m_mutex);
    if (m_in_flight)
        return false;
    m_in_flight = true;
    m_posted_type = &typeid(*this);
    return true;
}

void vx_thread_task_set_priority::run()
{
    platform::raise_current_thread_priority();
}

// ---- vx_worker_thread

vx_worker_thread::vx_worker_thread(const char* name)
{
    // The name is set before the thread starts, since the new thread reads it first thing.
    m_name = name;
    m_thread = std::thread([this] { vx_worker_thread_main(*this); });
    m_running = true;
}

vx_worker_thread::~vx_worker_thread()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop_requested = true;
        m_signal.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
    m_running = false;
    // The thread has ended, so the queue is no longer shared.
    while (!m_queue.empty())
        m_queue.pop_front()->finish(e_task_state::cancelled);
}

bool vx_worker_thread::post(vx_thread_task* task)
{
    if (task == nullptr || !task->mark_posted())
        return false;
    std::lock_guard lock(m_mutex);
    m_queue.push_back(task);
    // The worker cannot take the task until this lock is released, so pending never overwrites the
    // done it stores later.
    task->set_state(e_task_state::pending);
    m_signal.notify_all();
    return true;
}

bool vx_worker_thread::withdraw(vx_thread_task* task)
{
    {
        std::lock_guard lock(m_mutex);
        if (!erase_queued_task(m_queue, task))
            return false;
    }
    task->finish(e_task_state::cancelled);
    return true;
}

std::uint32_t vx_worker_thread::queued() const
{
    std::lock_guard lock(m_mutex);
    return m_queue.size();
}

std::uint32_t vx_worker_thread::queue_capacity() const
{
    std::lock_guard lock(m_mutex);
    return m_queue.capacity();
}

void vx_worker_thread_main(vx_worker_thread& worker)
{
    set_current_thread_name(worker.m_name.c_str());
    for (;;)
    {
        vx_thread_task* task;
        {
            std::unique_lock lock(worker.m_mutex);
            worker.m_signal.wait(lock, [&] { return worker.m_stop_requested || !worker.m_queue.empty(); });
            // Tasks still queued at a stop stay queued; the destructor cancels them.
            if (worker.m_stop_requested)
                return;
            task = worker.m_queue.pop_front();
            worker.m_current = task;
        }
        task->run();
        task->finish(e_task_state::done);
        std::lock_guard lock(worker.m_mutex);
        // The owner may have deleted the task once it was finished, so the pointer is only cleared
        // here, not followed.
        worker.m_current = nullptr;
    }
}
