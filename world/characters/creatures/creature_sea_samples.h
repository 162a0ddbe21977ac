#pragma once
// creature_sea_samples: the sea under many creatures read side by side before a pass over them.
//
// The sea is a function of the position (and of the field, which no pass changes), so the sample
// taken ahead is the one the pass would read. A pass reads a taken sample only when it is its own
// (each `take` opens a new pass) and the creature stands exactly where it was taken; otherwise,
// and with fewer creatures than `side_by_side_from` or no pool, it reads the sea on the spot.
// Given the scene's ocean, a take keeps the samples of the take before it for the creatures still
// where they were, while the sea is the same (the object pass and the creature pass of a tick).

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_pool_split.h"
#include "vehicle/geometry/vehicle_ocean.h"
#include "world/environment/ocean_surface_memo.h"

#include <atomic>
#include <optional>

#include <cstdint>
#include <span>

class c_scene_object_creature;
class c_scene_ocean;
class vx_physics_scene;
class vx_worker_pool;

class creature_sea_samples
{
public:
    // Below this many creatures the samples are read on the spot: the threads' wake-up would
    // cost more than they save.
    static constexpr std::uint32_t default_side_by_side_from = 256;

    // Takes the sea under each creature on `pool`'s threads and the caller's; gives the pass that
    // may read them, or 0 when none were taken.
    std::uint64_t take(std::span<c_scene_object_creature* const> creatures, const vehicle_ocean& ocean,
                       vx_worker_pool* pool, const ocean_sea_key* sea = nullptr);
    // As above on the physics threads while no step is posted; they are asked for (and made) only
    // when there are enough creatures.
    std::uint64_t take(std::span<c_scene_object_creature* const> creatures, const vehicle_ocean& ocean,
                       vx_physics_scene& physics);
    std::uint64_t take(std::span<c_scene_object_creature* const> creatures, const c_scene_ocean& ocean,
                       vx_physics_scene& physics);
    // The sea under `at` for `creature` in `pass`.
    [[nodiscard]] static ocean_surface_sample read(const c_scene_object_creature& creature,
                                                   std::uint64_t pass, const vehicle_ocean* ocean,
                                                   const vx_vec3d& at);

    // The creatures whose sea the last `take` read ahead, and of those the ones whose sample of
    // the take before was kept.
    [[nodiscard]] std::uint32_t last_taken() const { return m_last_taken; }
    [[nodiscard]] std::uint32_t last_kept() const { return m_last_kept.load(std::memory_order_relaxed); }

    std::uint32_t side_by_side_from = default_side_by_side_from;

private:
    std::uint32_t m_last_taken = 0;
    std::atomic<std::uint32_t> m_last_kept = 0;
    // The pass and sea of the last take, when its sea was known.
    std::uint64_t m_last_pass = 0;
    std::optional<ocean_sea_key> m_last_sea;
    vx_pool_split m_split;
};
