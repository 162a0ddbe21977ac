/*
 * Each pool thread takes tasks from m_first before m_queue, both guarded by m_mutex, and runs and
 * finishes them with no lock held. A direct post marks the task in flight, queues it and sets it
 * pending under that mutex, then wakes sleepers once the lock is released. During a hold, ordinary
 * posts collect in m_gathered under m_stage_mutex, which is taken before m_mutex. While threads
 * run, a change to the queues must be followed by note_queued under the same lock, because
 * spinning threads watch its count.
 */
#include "engine/core/vx_worker_pool.h"

#include "engine/core/task_queue_steps.h"
#include "engine/platform/threads.h"

#include <algorithm>
#include <chrono>

vx_worker_pool::vx_worker_pool(const char* name, std::uint32_t count, bool above_normal,
                               std::uint32_t idle_spin_us)
    : m_above_normal(above_normal), m_idle_spin_us(idle_spin_us), m_name(name)
{
    const std::uint32_t threads = std::max<std::uint32_t>(count, 1);
    m_threads.reserve(threads);
    try
    {
        for (std::uint32_t i = 0; i < threads; ++i)
            m_threads.emplace_back([this] { vx_worker_pool_main(*this); });
    }
    catch (...)
    {
        // No destructor runs when a constructor throws, and destroying a joinable std::thread ends
        // the program, so the threads already made are joined here.
        stop_threads();
        throw;
    }
}

vx_worker_pool::~vx_worker_pool()
{
    stop_threads();
    // Every thread has ended, so the queue is no longer shared.
    while (!m_gathered.empty())
        m_gathered.pop_front()->finish(e_task_state::cancelled);
    while (!m_first.empty())
        m_first.pop_front()->finish(e_task_state::cancelled);
    while (!m_queue.empty())
        m_queue.pop_front()->finish(e_task_state::cancelled);
}

void vx_worker_pool::stop_threads()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex, so that the request and its wake-up cannot slip in between a
        // thread's test of the flag and its sleep.
        m_stop_requested = true;
        m_signal.notify_all();
    }
    for (std::thread& thread : m_threads)
    {
        if (thread.joinable())
            thread.join();
    }
}

bool vx_worker_pool::post(vx_thread_task* task)
{
    if (task == nullptr || !task->mark_posted())
        return false;
    bool held = false;
    bool woken = false;
    {
        std::lock_guard stage(m_stage_mutex);
        if (m_holds != 0)
        {
            task->set_state(e_task_state::pending);
            m_gathered.push_back(task);
            held = true;
            // The counter is read before it grows, so posts that find it at 0, 16 or 32 move the
            // group: the first goes at once, the second to the sixteenth stay gathered, and the
            // seventeenth takes those fifteen along.
            woken = m_held_posts++ % held_wake_every == 0 && move_gathered();
        }
    }
    if (woken)
        m_signal.notify_one();
    if (!held)
        queue_marked(m_queue, task);
    return true;
}

bool vx_worker_pool::batch::post(vx_thread_task* task)
{
    if (task == nullptr || !task->mark_posted())
        return false;
    // The task reads as pending although no thread can take it yet, so the batch must be flushed
    // before its own thread waits for it.
    task->set_state(e_task_state::pending);
    m_tasks.push_back(task);
    return true;
}

void vx_worker_pool::batch::flush()
{
    if (m_tasks.empty())
        return;
    m_pool.queue_batch(m_tasks);
    m_tasks.clear();
}

void vx_worker_pool::queue_batch(const std::vector<vx_thread_task*>& tasks)
{
    // The threads are woken once the locks are let go, so that a woken thread does not wait on
    // them and no other poster waits for the wake-up.
    bool held = false;
    bool woken = false;
    {
        std::lock_guard stage(m_stage_mutex);
        if (m_holds != 0)
        {
            for (vx_thread_task* task : tasks)
                m_gathered.push_back(task);
            m_held_posts += static_cast<std::uint32_t>(tasks.size());
            held = true;
            woken = move_gathered();
        }
        else
        {
            std::lock_guard lock(m_mutex);
            for (vx_thread_task* task : tasks)
                m_queue.push_back(task);
            (void)note_queued(0);
        }
    }
    if (held)
    {
        if (woken)
            m_signal.notify_one();
    }
    else if (tasks.size() > 1)
    {
        m_signal.notify_all();
    }
    else
    {
        m_signal.notify_one();
    }
}

bool vx_worker_pool::move_gathered()
{
    std::lock_guard lock(m_mutex);
    while (!m_gathered.empty())
        m_queue.push_back(m_gathered.pop_front());
    if (m_queue.empty() && m_first.empty())
        return false;
    (void)note_queued(0);
    return true;
}

bool vx_worker_pool::post_first(vx_thread_task* task)
{
    if (task == nullptr || !task->mark_posted())
        return false;
    queue_marked(m_first, task);
    return true;
}

std::uint32_t vx_worker_pool::post_first(vx_thread_task* const* tasks, std::uint32_t count)
{
    std::uint32_t marked = 0;
    // A null or a task in flight ends the run: with the third of four refused, two are queued. A
    // task listed twice is refused at its second place.
    while (marked < count && tasks[marked] != nullptr && tasks[marked]->mark_posted())
        ++marked;
    if (marked == 0)
        return 0;
    std::uint32_t wakes = 0;
    {
        std::lock_guard lock(m_mutex);
        for (std::uint32_t i = 0; i < marked; ++i)
        {
            m_first.push_back(tasks[i]);
            tasks[i]->set_state(e_task_state::pending);
        }
        wakes = note_queued(marked);
        // Eight tasks on empty queues, with no thread spinning and nothing owed, give 8 wake-ups:
        // the poster makes 2 and leaves 6 owed. The first thread to take a task makes 2 more,
        // which leaves 4.
        const std::uint32_t direct = std::min(wakes, relay_fan);
        m_relay_wakes = std::min(m_relay_wakes + wakes - direct, m_queue.size() + m_first.size());
        wakes = direct;
    }
    wake(wakes);
    return marked;
}

void vx_worker_pool::queue_marked(vx_ring_array<vx_thread_task*>& queue, vx_thread_task* task)
{
    std::uint32_t wakes = 0;
    {
        std::lock_guard lock(m_mutex);
        queue.push_back(task);
        // Pending must be stored before the lock is let go; otherwise a thread could finish the
        // task first, and the late pending would overwrite done and strand its waiters.
        task->set_state(e_task_state::pending);
        wakes = note_queued(1);
    }
    wake(wakes);
}

std::uint32_t vx_worker_pool::note_queued(std::uint32_t most)
{
    const std::uint32_t queued = m_queue.size() + m_first.size();
    m_queued.store(queued, std::memory_order_release);
    // No more wake-ups are owed than tasks wait.
    m_relay_wakes = std::min(m_relay_wakes, queued);
    // Spinning threads need no wake-up, so only the surplus counts: 5 queued, 2 spinning and most
    // = 1 give 1; 2 queued and 2 spinning give 0. The comparison also keeps the subtraction from
    // wrapping.
    return queued > m_spinning ? std::min(queued - m_spinning, most) : 0;
}

void vx_worker_pool::wake(std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i)
        m_signal.notify_one();
}

std::uint32_t vx_worker_pool::take_relay_wakes()
{
    const std::uint32_t queued = m_queue.size() + m_first.size();
    const std::uint32_t wanted = queued > m_spinning ? queued - m_spinning : 0;
    const std::uint32_t relay = std::min({m_relay_wakes, relay_fan, wanted});
    m_relay_wakes -= relay;
    return relay;
}

void vx_worker_pool::spin_for_task(std::unique_lock<std::mutex>& lock)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(m_idle_spin_us);
    ++m_spinning;
    for (bool over = false; !over && !m_stop_requested && m_queue.empty() && m_first.empty();)
    {
        // Others can post and take tasks while this thread polls the count. The poll does not
        // watch for a stop, which is noticed once the spin time ends or a task is queued.
        lock.unlock();
        while (m_queued.load(std::memory_order_acquire) == 0 && !over)
        {
            platform::spin_pause();
            over = std::chrono::steady_clock::now() >= until;
        }
        lock.lock();
    }
    --m_spinning;
}

vx_worker_pool::held_wakes::held_wakes(vx_worker_pool& pool) : m_pool(pool)
{
    std::lock_guard stage(m_pool.m_stage_mutex);
    if (m_pool.m_holds++ == 0)
        m_pool.m_held_posts = 0;
}

vx_worker_pool::held_wakes::~held_wakes()
{
    bool woken = false;
    {
        std::lock_guard stage(m_pool.m_stage_mutex);
        woken = --m_pool.m_holds == 0 && m_pool.move_gathered();
    }
    if (woken)
        m_pool.m_signal.notify_all();
}

bool vx_worker_pool::withdraw(vx_thread_task* task)
{
    {
        // With both mutexes held, the task cannot pass from m_gathered to m_queue between the
        // searches and be missed.
        std::lock_guard stage(m_stage_mutex);
        std::lock_guard lock(m_mutex);
        if (!erase_queued_task(m_gathered, task) && !erase_queued_task(m_first, task) &&
            !erase_queued_task(m_queue, task))
            return false;
        (void)note_queued(0);
    }
    task->finish(e_task_state::cancelled);
    return true;
}

bool vx_worker_pool::run_queued_here()
{
    vx_thread_task* task = nullptr;
    {
        std::lock_guard lock(m_mutex);
        // The pool's threads take from the front: the back is the last they would reach.
        for (std::uint32_t i = m_queue.size(); i-- > 0;)
        {
            // Tasks in m_first and those still gathered are not considered here; they are left to
            // the pool's threads.
            if (m_queue.at(i)->runs_on_waiter())
            {
                task = m_queue.erase_at(i);
                break;
            }
        }
        if (task == nullptr)
            return false;
        (void)note_queued(0);
    }
    task->run();
    task->finish(e_task_state::done);
    return true;
}

std::uint32_t vx_worker_pool::queued() const
{
    std::lock_guard stage(m_stage_mutex);
    std::lock_guard lock(m_mutex);
    return m_queue.size() + m_first.size() + m_gathered.size();
}

void vx_worker_pool_main(vx_worker_pool& pool)
{
    set_current_thread_name(pool.m_name.c_str());
    if (pool.m_above_normal)
        platform::raise_current_thread_priority();
    bool ran = false;
    for (;;)
    {
        vx_thread_task* task;
        std::uint32_t relay = 0;
        {
            std::unique_lock lock(pool.m_mutex);
            auto ready = [&]
            { return pool.m_stop_requested || !pool.m_queue.empty() || !pool.m_first.empty(); };
            // The flag is never cleared, so after its first task the thread spins whenever it runs
            // dry; before that it sleeps at once.
            if (ran && pool.m_idle_spin_us != 0 && !ready())
                pool.spin_for_task(lock);
            pool.m_signal.wait(lock, ready);
            // Tasks still queued at a stop stay queued; the destructor cancels them.
            if (pool.m_stop_requested)
                return;
            task = !pool.m_first.empty() ? pool.m_first.pop_front() : pool.m_queue.pop_front();
            (void)pool.note_queued(0);
            relay = pool.take_relay_wakes();
        }
        // The relayed wake-ups come before the task runs, so that a long task does not delay the
        // other threads.
        pool.wake(relay);
        ran = true;
        task->run();
        task->finish(e_task_state::done);
    }
}
