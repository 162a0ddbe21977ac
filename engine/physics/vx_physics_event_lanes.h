#pragma once
// vx_physics_event_lanes: runs a long run of queued commands that each change one object only
// side by side on a pool's threads. The run's commands are dealt out by their object, each
// object's commands to one lane in queue order, and the lanes run at once; since no command of
// the run reads or writes anything of another object, every object ends as the queue in order
// would have left it.

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_pool_split.h"
#include "engine/core/vx_ring_array.h"
#include "engine/physics/vx_physics_event.h"

#include <array>
#include <cstdint>
#include <vector>

class vx_physics_scene;
class vx_worker_pool;

class vx_physics_event_lanes
{
public:
    using event_list = vx_ring_array<vx_owned_ptr<vx_physics_event>>;
    // Each command's own_target, in queue order.
    using target_list = vx_ring_array<const void*>;

    // The shortest run shared out; shorter runs run in order.
    static constexpr std::uint32_t least_run = 512;
    static constexpr std::uint32_t lane_count = 64;

    // The commands from `begin` on that each change one object only, up to the first that does
    // not (0 when the one at `begin` does not).
    [[nodiscard]] static std::uint32_t own_run(const target_list& targets, std::uint32_t begin);
    // Runs the `count` commands from `begin`, each changing its target only, lane by lane on the
    // pool and this thread.
    void execute(vx_physics_scene& scene, const event_list& events, const target_list& targets,
                 std::uint32_t begin, std::uint32_t count, vx_worker_pool* pool);
    // Commands of the last execute that ran side by side.
    [[nodiscard]] std::uint32_t last_shared() const { return m_last_shared; }

private:
    void run_lane(vx_physics_scene& scene, const event_list& events, std::uint32_t lane) const;

    std::array<std::vector<std::uint32_t>, lane_count> m_lanes;
    vx_pool_split m_split;
    std::uint32_t m_last_shared = 0;
};
