#pragma once
// Handle of one joint between two scene objects (fixed, ball-socket, cone-twist, slider or
// hinge). It owns the Bullet constraint once its create command has built one (only named here).

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/physics/vx_physics_list.h"

#include <cstdint>

struct btJointFeedback;
class btTypedConstraint;
class vx_physics_scene_object;

class vx_physics_constraint : public vx_physics_list_entry
{
public:
    vx_physics_constraint();
    // Deletes the Bullet constraint, if any.
    ~vx_physics_constraint() override;
    vx_physics_constraint(const vx_physics_constraint&) = delete;
    vx_physics_constraint& operator=(const vx_physics_constraint&) = delete;

    // When both objects are set: enters the handle in A's and then B's constraint list.
    void link_objects();
    // Takes the handle out of A's and then B's constraint list (first occurrence, order kept).
    // The Bullet constraint is removed from the world and deleted by the caller beforehand.
    void destroy();
    // Slider position or hinge angle, as read back after the last step.
    [[nodiscard]] float get_position() const { return position; }

    vx_physics_scene_object* object_a = nullptr;
    vx_physics_scene_object* object_b = nullptr;
    // Non-zero: Bullet does not collide A and B.
    std::int32_t disable_collisions = 0;
    // Ball-socket with feedback on: the forces the solver applied in the last substep, summed over
    // all rows. Declared before `constraint`, which points at it, so it outlives the constraint.
    vx_owned_ptr<btJointFeedback> feedback;
    // Null until the create command has run with both objects set.
    vx_owned_ptr<btTypedConstraint> constraint;
    // Fixed, cone-twist, slider and hinge: the frames in the objects' own spaces.
    vx_mat4d frame_a;
    vx_mat4d frame_b;
    // Ball-socket: the pivots in the objects' own spaces.
    vx_vec3d pivot_a;
    vx_vec3d pivot_b;
    // Slider and hinge: read back after every step.
    float position = 0.0f;
    // Ball-socket with feedback on: the length of the impulse all rows applied together in the
    // last substep, read back after every step.
    float applied_impulse = 0.0f;
};
