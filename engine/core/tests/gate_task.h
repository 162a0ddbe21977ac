#pragma once
// A worker task that holds its worker until it is opened: tests use it to keep a worker busy
// while they act on the other side.

#include "engine/core/vx_worker_thread.h"

#include <condition_variable>
#include <mutex>

class gate_task final : public vx_thread_task
{
public:
    ~gate_task() override
    {
        open();
        wait_while_in_flight();
    }
    void run() override
    {
        std::unique_lock lock(m_mutex);
        m_running = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void wait_running()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_running; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    bool m_running = false;
};
