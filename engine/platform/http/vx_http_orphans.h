#pragma once
// vx_http_orphans: HTTP tasks whose owner has gone while the worker still held them. The holder
// deletes each once the worker is done with it and delivers nothing; its owner collects once in a
// while and, at the end, destroys it, which waits for the tasks still in flight (each ends by its
// own time-out). Safe on every thread.

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/platform/http/vx_http_manager_task.h"

#include <cstdint>
#include <mutex>

class vx_http_orphans
{
public:
    vx_http_orphans() = default;
    vx_http_orphans(const vx_http_orphans&) = delete;
    vx_http_orphans& operator=(const vx_http_orphans&) = delete;
    ~vx_http_orphans() { release(); }

    void adopt(vx_owned_ptr<vx_http_manager_task> task);
    // Deletes the tasks the worker is done with; gives how many went.
    std::uint32_t collect();
    // Deletes every task, waiting for those still in flight.
    void release();

    [[nodiscard]] std::uint32_t count() const
    {
        std::lock_guard lock(m_mutex);
        return m_tasks.size();
    }

private:
    mutable std::mutex m_mutex;
    vx_ring_array<vx_owned_ptr<vx_http_manager_task>> m_tasks;
};
