#pragma once
// vx_http_orphans: HTTP tasks whose owner has gone while the worker still held them. The holder
// deletes each once the worker is done with it and delivers nothing; its owner collects once in a
// while and, at the end, releases or destroys it, which aborts the tasks still in flight and waits
// until the worker lets go of them. Safe on every thread.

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
    // Aborts every task, then deletes each once the worker is done with it: a stop waits for one poll
    // of the running request's connection, not for any time-out.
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
