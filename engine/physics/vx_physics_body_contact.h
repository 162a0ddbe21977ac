#pragma once
// Contact points of a rigid body, copied after a step for the bodies that ask for them
// (vx_physics_scene::set_contact_read_back). Game code reads them only after the read-back.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

// The most contact points a body may ask to keep per step.
inline constexpr std::uint32_t physics_body_contact_limit = 64;
// Read-backs between two console lines about contacts over a body's cap.
inline constexpr std::uint64_t physics_contact_cap_log_interval = 600;

struct vx_physics_body_contact
{
    // On this body, world space.
    vx_vec3d point;
    // The same point in the body's own frame (its world transform, not its centre of mass).
    vx_vec3 local_point;
    // From the other object toward this body.
    vx_vec3 normal;
    // The impulse the solver applied at the point in the step's last substep.
    float impulse = 0.0f;
    // The other object's mass; 0 when it is static or not a rigid body.
    float other_mass = 0.0f;
};
