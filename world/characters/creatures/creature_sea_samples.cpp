#include "world/characters/creatures/creature_sea_samples.h"

#include "engine/physics/vx_physics_scene.h"
#include "world/characters/creatures/c_scene_object_creature.h"

#include <atomic>
#include <bit>

namespace
{

// Passes are numbered across every sample set, so no set's pass is taken for another's.
std::atomic<std::uint64_t> sea_passes{0};

// The very same position, to the bit (a zero's sign too).
bool same_position(const vx_vec3d& a, const vx_vec3d& b)
{
    return std::bit_cast<std::uint64_t>(a.x) == std::bit_cast<std::uint64_t>(b.x) &&
           std::bit_cast<std::uint64_t>(a.y) == std::bit_cast<std::uint64_t>(b.y) &&
           std::bit_cast<std::uint64_t>(a.z) == std::bit_cast<std::uint64_t>(b.z);
}

} // namespace

std::uint64_t creature_sea_samples::take(std::span<c_scene_object_creature* const> creatures,
                                         const vehicle_ocean& ocean, vx_worker_pool* pool)
{
    m_last_taken = 0;
    if (pool == nullptr || creatures.size() < side_by_side_from)
        return 0;
    const std::uint64_t pass = sea_passes.fetch_add(1, std::memory_order_relaxed) + 1;
    constexpr std::uint32_t chunk = 32;
    auto sample = [&](std::uint32_t begin, std::uint32_t end)
    {
        for (std::uint32_t i = begin; i < end; ++i)
        {
            c_scene_object_creature& creature = *creatures[i];
            creature_sea_sample& slot = creature.sea_sample;
            slot.at = creature.transform.translation();
            slot.sample = ocean.get_surface(slot.at);
            slot.pass = pass;
        }
    };
    m_last_taken = static_cast<std::uint32_t>(creatures.size());
    m_split.run(pool, m_last_taken, chunk, sample);
    return pass;
}

std::uint64_t creature_sea_samples::take(std::span<c_scene_object_creature* const> creatures,
                                         const vehicle_ocean& ocean, vx_physics_scene& physics)
{
    if (creatures.size() < side_by_side_from)
    {
        m_last_taken = 0;
        return 0;
    }
    return take(creatures, ocean, physics.idle_threads());
}

ocean_surface_sample creature_sea_samples::read(const c_scene_object_creature& creature, std::uint64_t pass,
                                                const vehicle_ocean* ocean, const vx_vec3d& at)
{
    const creature_sea_sample& slot = creature.sea_sample;
    if (pass != 0 && slot.pass == pass && same_position(slot.at, at))
        return slot.sample;
    return ocean_get_surface(ocean, at);
}
