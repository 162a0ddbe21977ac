#include "engine/physics/vx_physics_threads.h"

#include "engine/core/vx_worker_pool.h"
#include "engine/platform/threads.h"

#include <algorithm>
#include <system_error>

namespace
{

// Threads beside the stepping one: the process's cores less two, at most eight.
std::uint32_t physics_thread_count()
{
    const unsigned hardware = platform::usable_core_count();
    return hardware > 2 ? std::min(hardware - 2, 8u) : 0;
}

// How long a thread that has run a share of a step waits for the next split before it sleeps:
// long enough for the splits that follow one another closely (the bounds, the reaches and the
// candidates of the broadphase updates), short enough not to keep cores from other work through
// the long serial parts.
constexpr std::uint32_t idle_spin_us = 100;

} // namespace

vx_physics_threads::vx_physics_threads() = default;

vx_physics_threads::~vx_physics_threads() = default;

vx_worker_pool* vx_physics_threads::pool()
{
    if (!m_tried)
    {
        m_tried = true;
        const std::uint32_t threads = physics_thread_count();
        try
        {
            if (threads != 0)
                m_pool = std::make_unique<vx_worker_pool>("physics_solve", threads, false, idle_spin_us);
        }
        catch (const std::system_error&)
        {
            m_pool.reset();
        }
    }
    return m_pool.get();
}

std::uint32_t vx_physics_threads::participants()
{
    vx_worker_pool* threads = pool();
    return (threads != nullptr ? threads->thread_count() : 0) + 1;
}
