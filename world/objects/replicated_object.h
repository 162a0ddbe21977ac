#pragma once
// Replicated kinematic objects on a client: the states received from the authority, oldest
// first, and their playback, which moves the object's kinematic body between two states.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>

class vx_physics_scene;
class vx_physics_scene_object;

// One received state.
struct replicated_transform_snapshot
{
    // Tick number.
    std::uint32_t time = 0;
    // Its translation is the position.
    vx_mat4d transform;
    // 0: no parent.
    std::uint32_t parent_kind = 0;
    std::uint32_t parent_id = 0;
    // Relative to the parent.
    vx_vec3 local_position;
};

struct replicated_object
{
    vx_ring_array<replicated_transform_snapshot> snapshots;
    float clock = 0.0f;
};

// How the world finds the parent a snapshot's position is relative to.
class replicated_parent_resolver
{
public:
    // The parent's world transform; false when there is no such parent.
    virtual bool find_parent_transform(std::uint32_t kind, std::uint32_t id, vx_mat4d& transform) const = 0;

protected:
    ~replicated_parent_resolver() = default;
};

// Advances the playback clock and hands the interpolated transform to the physics scene as the
// object's kinematic target. Nothing on the authority. Snapshots whose time does not advance
// are dropped before they are divided by, so no infinite or not-a-number transform is made.
void replicated_object_smooth(const replicated_parent_resolver& resolver, bool is_authority,
                              vx_physics_scene& physics, replicated_object& object,
                              vx_physics_scene_object* physics_object);
