#pragma once
// latching_swarm: flyers that appear one at a time 500 units from a target, home in on it, and
// latch onto the first owned physics object their path crosses, pulling it down from then on.
//
// A flyer refers to its object through a handle into the swarm's latch table, looked up each
// step. The table hears of every latched object's destruction (the physics scene's destroy
// callbacks); a flyer whose object is gone is free again. The swarm unregisters itself from the
// objects still alive when it is destroyed.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>
#include <functional>
#include <memory>

class vx_physics_scene;
class vx_physics_scene_object;

// A latched object by table slot and generation; slot 0 is none.
struct swarm_latch_handle
{
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;

    [[nodiscard]] bool is_set() const { return slot != 0; }
};

struct swarm_flyer
{
    // Its translation is the position.
    vx_mat4d transform;
    // Units per step.
    vx_vec3 velocity;
    std::uint8_t latched = 0;
    // In the latched object's frame.
    vx_mat4d relative_transform;
    swarm_latch_handle object;
    // Advanced by 8192 per step, wrapping.
    std::uint16_t phase = 0;
};

class latching_swarm
{
public:
    // The owner id of a physics object's game record; 0 for none (terrain, world geometry).
    using owner_id_fn = std::function<std::uint32_t(const vx_physics_scene_object&)>;

    static constexpr std::int32_t spawn_interval = 240;
    static constexpr double spawn_distance = 500.0;
    static constexpr double spawn_depth = 100.0;
    static constexpr float pull_force = -6000.0f;

    latching_swarm();
    ~latching_swarm();
    latching_swarm(latching_swarm&&) noexcept;
    latching_swarm& operator=(latching_swarm&&) noexcept;
    latching_swarm(const latching_swarm&) = delete;
    latching_swarm& operator=(const latching_swarm&) = delete;

    // One step: perhaps a new flyer, then every flyer pulls its object or moves and may latch.
    void step(vx_physics_scene& physics, const vx_vec3d& target, const owner_id_fn& owner_id);

    // The object the flyer holds, or null when it is free or its object is gone.
    [[nodiscard]] vx_physics_scene_object* latched_object(const swarm_flyer& flyer) const;

    vx_ring_array<swarm_flyer> flyers;
    // Steps since the last spawn.
    std::int32_t spawn_counter = 0;

    class latch_table;

private:
    void spawn(const vx_vec3d& target);
    void pull(vx_physics_scene& physics, swarm_flyer& flyer, vx_physics_scene_object& object);
    void move_free(vx_physics_scene& physics, swarm_flyer& flyer, const vx_vec3d& target,
                   const owner_id_fn& owner_id);
    void release(swarm_flyer& flyer);

    std::unique_ptr<latch_table> m_latches;
};
