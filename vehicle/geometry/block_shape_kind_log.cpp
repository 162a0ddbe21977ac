/*
 * Lets valid kinds through without locking, then uses a set of owner names under a mutex to write
 * one line per owner, turning to the rate-limited log once the set is full.
 */
#include "vehicle/geometry/block_shape_kind_log.h"

#include "vehicle/geometry/c_vehicle_block_shape.h"

bool block_shape_kind_log::check(std::string_view owner, std::int64_t kind)
{
    if (kind >= 0 && kind < voxel_physics_shape_count)
    {
        return false;
    }
    const std::string line = "[WARNING] Collision shape kind " + std::to_string(kind) + " outside 0-" +
                             std::to_string(voxel_physics_shape_count - 1) + " in " + std::string(owner) +
                             ": those voxels collide nowhere";
    std::unique_lock lock(m_mutex);
    if (m_reported.contains(std::string(owner)))
    {
        return true;
    }
    if (m_reported.size() >= max_owners)
    {
        lock.unlock();
        m_overflow.write("block_shape_kind", line);
        return true;
    }
    // Recorded before the lock is released, so of two threads reporting the same owner only one
    // writes.
    m_reported.emplace(owner);
    lock.unlock();
    m_sink.write((line + "\n").c_str());
    return true;
}
