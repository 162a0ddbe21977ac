#pragma once
// Commands that create, change and destroy the joints between two scene objects: fixed,
// ball-socket, cone-twist, slider and hinge. The push operations of vx_physics_scene build them.
//
// A parameter command writes into the record's Bullet constraint only; a record without one
// (an object was missing at creation, or a joined body has been destroyed since) or whose
// constraint is of another kind is left alone.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/physics/vx_bullet.h"
#include "engine/physics/vx_physics_commands_create.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_world.h"

#include <utility>

// Bullet's slider, with angular limits that may reach past +-pi, so that a range crossing the
// half turn stays a range instead of inverting (Bullet's angle adjustment handles such limits).
class vx_physics_slider_constraint final : public btSliderConstraint
{
public:
    using btSliderConstraint::btSliderConstraint;

    void set_angular_limits(btScalar lower, btScalar upper)
    {
        m_lowerAngLimit = lower;
        m_upperAngLimit = upper;
    }
};

// Slider angular limits as stored: a range (lower <= upper) of a full turn or more leaves the
// rotation free (-pi .. pi); a shorter one keeps its width from its lower limit wrapped into
// [-pi, pi]. An inverted pair (no limit) is wrapped and stays inverted.
std::pair<btScalar, btScalar> slider_angular_limits(float lower, float upper);

// ---- Create and destroy ----

// Clears the contact pairs of the two bodies, lists the record and, when both objects have a
// body, links it to them and adds the Bullet constraint of kind K.
template <e_physics_list L>
class vx_physics_constraint_create_event : public vx_physics_create_event<vx_physics_constraint>
{
public:
    using vx_physics_create_event::vx_physics_create_event;
    void execute(vx_physics_scene& scene) override
    {
        vx_physics_scene_object* a = object->object_a;
        vx_physics_scene_object* b = object->object_b;
        if (a != nullptr && b != nullptr && a->body && b->body)
        {
            scene.simulation().clear_contact_pairs(a->body.get(), b->body.get());
        }
        scene.registry().add_constraint<L>(std::move(object));
    }
};

// Removes the record from its list (with its Bullet constraint) and deletes it; a record that
// is not in the list is left alone.
template <e_physics_list L>
class vx_physics_constraint_destroy_event : public vx_physics_scene::event
{
public:
    explicit vx_physics_constraint_destroy_event(vx_physics_constraint* record) : record(record) {}
    void execute(vx_physics_scene& scene) override { scene.registry().remove_constraint<L>(record); }

    vx_physics_constraint* record;
};

class vx_physics_scene::event_create_constraint_fixed final
    : public vx_physics_constraint_create_event<e_physics_list::fixed_constraints>
{
public:
    using vx_physics_constraint_create_event::vx_physics_constraint_create_event;
};

class vx_physics_scene::event_create_constraint_ball_socket final
    : public vx_physics_constraint_create_event<e_physics_list::ball_socket_constraints>
{
public:
    using vx_physics_constraint_create_event::vx_physics_constraint_create_event;
};

class vx_physics_scene::event_create_constraint_cone_twist final
    : public vx_physics_constraint_create_event<e_physics_list::cone_twist_constraints>
{
public:
    using vx_physics_constraint_create_event::vx_physics_constraint_create_event;
};

class vx_physics_scene::event_create_constraint_slider final
    : public vx_physics_constraint_create_event<e_physics_list::slider_constraints>
{
public:
    using vx_physics_constraint_create_event::vx_physics_constraint_create_event;
};

class vx_physics_scene::event_create_constraint_hinge final
    : public vx_physics_constraint_create_event<e_physics_list::hinge_constraints>
{
public:
    using vx_physics_constraint_create_event::vx_physics_constraint_create_event;
};

class vx_physics_scene::event_destroy_constraint_fixed final
    : public vx_physics_constraint_destroy_event<e_physics_list::fixed_constraints>
{
public:
    using vx_physics_constraint_destroy_event::vx_physics_constraint_destroy_event;
};

class vx_physics_scene::event_destroy_constraint_ball_socket final
    : public vx_physics_constraint_destroy_event<e_physics_list::ball_socket_constraints>
{
public:
    using vx_physics_constraint_destroy_event::vx_physics_constraint_destroy_event;
};

class vx_physics_scene::event_destroy_constraint_cone_twist final
    : public vx_physics_constraint_destroy_event<e_physics_list::cone_twist_constraints>
{
public:
    using vx_physics_constraint_destroy_event::vx_physics_constraint_destroy_event;
};

class vx_physics_scene::event_destroy_constraint_slider final
    : public vx_physics_constraint_destroy_event<e_physics_list::slider_constraints>
{
public:
    using vx_physics_constraint_destroy_event::vx_physics_constraint_destroy_event;
};

class vx_physics_scene::event_destroy_constraint_hinge final
    : public vx_physics_constraint_destroy_event<e_physics_list::hinge_constraints>
{
public:
    using vx_physics_constraint_destroy_event::vx_physics_constraint_destroy_event;
};

// ---- Parameters ----

// Base of the parameter commands: the record, and its Bullet constraint when it holds one of
// type Type (built as C).
template <typename C, btTypedConstraintType Type>
class vx_physics_constraint_param_event : public vx_physics_scene::event
{
public:
    explicit vx_physics_constraint_param_event(vx_physics_constraint* record) : record(record) {}

    vx_physics_constraint* record;

protected:
    [[nodiscard]] C* target() const
    {
        if (record == nullptr || !record->constraint || record->constraint->getConstraintType() != Type)
        {
            return nullptr;
        }
        return static_cast<C*>(record->constraint.get());
    }
};

// A lower and an upper limit.
template <typename C, btTypedConstraintType Type>
class vx_physics_constraint_limits_event : public vx_physics_constraint_param_event<C, Type>
{
public:
    vx_physics_constraint_limits_event(vx_physics_constraint* record, float lower, float upper)
        : vx_physics_constraint_param_event<C, Type>(record), lower(lower), upper(upper)
    {
    }

    float lower;
    float upper;
};

// A motor switch, its strength (force or impulse) and its target velocity.
template <typename C, btTypedConstraintType Type>
class vx_physics_constraint_motor_event : public vx_physics_constraint_param_event<C, Type>
{
public:
    vx_physics_constraint_motor_event(vx_physics_constraint* record, bool on, float maximum,
                                      float target_velocity)
        : vx_physics_constraint_param_event<C, Type>(record), on(on), maximum(maximum),
          target_velocity(target_velocity)
    {
    }

    bool on;
    float maximum;
    float target_velocity;
};

// Two frames, each in its object's space.
template <typename C, btTypedConstraintType Type>
class vx_physics_constraint_frames_event : public vx_physics_constraint_param_event<C, Type>
{
public:
    vx_physics_constraint_frames_event(vx_physics_constraint* record, const vx_mat4d& frame_a,
                                       const vx_mat4d& frame_b)
        : vx_physics_constraint_param_event<C, Type>(record), frame_a(frame_a), frame_b(frame_b)
    {
    }

    vx_mat4d frame_a;
    vx_mat4d frame_b;
};

class vx_physics_scene::event_set_constraint_silder_linear_limits final
    : public vx_physics_constraint_limits_event<vx_physics_slider_constraint, SLIDER_CONSTRAINT_TYPE>
{
public:
    using vx_physics_constraint_limits_event::vx_physics_constraint_limits_event;
    void execute(vx_physics_scene& scene) override;
};

class vx_physics_scene::event_set_constraint_silder_angular_limits final
    : public vx_physics_constraint_limits_event<vx_physics_slider_constraint, SLIDER_CONSTRAINT_TYPE>
{
public:
    using vx_physics_constraint_limits_event::vx_physics_constraint_limits_event;
    void execute(vx_physics_scene& scene) override;
};

class vx_physics_scene::event_set_constraint_slider_power final
    : public vx_physics_constraint_motor_event<vx_physics_slider_constraint, SLIDER_CONSTRAINT_TYPE>
{
public:
    using vx_physics_constraint_motor_event::vx_physics_constraint_motor_event;
    void execute(vx_physics_scene& scene) override;
};

class vx_physics_scene::event_set_constraint_slider_power_angular final
    : public vx_physics_constraint_motor_event<vx_physics_slider_constraint, SLIDER_CONSTRAINT_TYPE>
{
public:
    using vx_physics_constraint_motor_event::vx_physics_constraint_motor_event;
    void execute(vx_physics_scene& scene) override;
};

class vx_physics_scene::event_set_constraint_cone_twist_limits final
    : public vx_physics_constraint_param_event<btConeTwistConstraint, CONETWIST_CONSTRAINT_TYPE>
{
public:
    event_set_constraint_cone_twist_limits(vx_physics_constraint* record, float swing_span_1,
                                           float swing_span_2, float twist_span, float softness,
                                           float bias_factor)
        : vx_physics_constraint_param_event(record), swing_span_1(swing_span_1), swing_span_2(swing_span_2),
          twist_span(twist_span), softness(softness), bias_factor(bias_factor)
    {
    }
    void execute(vx_physics_scene& scene) override;

    float swing_span_1;
    float swing_span_2;
    float twist_span;
    float softness;
    float bias_factor;
};

class vx_physics_scene::event_set_constraint_cone_twist_damping final
    : public vx_physics_constraint_param_event<btConeTwistConstraint, CONETWIST_CONSTRAINT_TYPE>
{
public:
    event_set_constraint_cone_twist_damping(vx_physics_constraint* record, float damping)
        : vx_physics_constraint_param_event(record), damping(damping)
    {
    }
    void execute(vx_physics_scene& scene) override;

    float damping;
};

class vx_physics_scene::event_set_constraint_cone_twist_power final
    : public vx_physics_constraint_param_event<btConeTwistConstraint, CONETWIST_CONSTRAINT_TYPE>
{
public:
    event_set_constraint_cone_twist_power(vx_physics_constraint* record, bool on, float maximum_impulse,
                                          const vx_quat& target_rotation)
        : vx_physics_constraint_param_event(record), on(on), maximum_impulse(maximum_impulse),
          target_rotation(target_rotation)
    {
    }
    void execute(vx_physics_scene& scene) override;

    bool on;
    float maximum_impulse;
    vx_quat target_rotation;
};

// A fixed constraint is Bullet's six-degree spring constraint with every axis locked.
class vx_physics_scene::event_set_constraint_fixed_set_frames final
    : public vx_physics_constraint_frames_event<btGeneric6DofSpring2Constraint, D6_SPRING_2_CONSTRAINT_TYPE>
{
public:
    using vx_physics_constraint_frames_event::vx_physics_constraint_frames_event;
    void execute(vx_physics_scene& scene) override;
};

class vx_physics_scene::event_set_constraint_ball_socket_pivot_a final
    : public vx_physics_constraint_param_event<btPoint2PointConstraint, POINT2POINT_CONSTRAINT_TYPE>
{
public:
    event_set_constraint_ball_socket_pivot_a(vx_physics_constraint* record, const vx_vec3& pivot)
        : vx_physics_constraint_param_event(record), pivot(pivot)
    {
    }
    void execute(vx_physics_scene& scene) override;

    vx_vec3 pivot;
};

class vx_physics_scene::event_set_constraint_ball_socket_feedback final
    : public vx_physics_constraint_param_event<btPoint2PointConstraint, POINT2POINT_CONSTRAINT_TYPE>
{
public:
    event_set_constraint_ball_socket_feedback(vx_physics_constraint* record, bool on)
        : vx_physics_constraint_param_event(record), on(on)
    {
    }
    void execute(vx_physics_scene& scene) override;

    bool on;
};

class vx_physics_scene::event_set_constraint_hinge_angular_limits final
    : public vx_physics_constraint_limits_event<btHingeConstraint, HINGE_CONSTRAINT_TYPE>
{
public:
    using vx_physics_constraint_limits_event::vx_physics_constraint_limits_event;
    void execute(vx_physics_scene& scene) override;
};

class vx_physics_scene::event_set_constraint_hinge_power final
    : public vx_physics_constraint_motor_event<btHingeConstraint, HINGE_CONSTRAINT_TYPE>
{
public:
    using vx_physics_constraint_motor_event::vx_physics_constraint_motor_event;
    void execute(vx_physics_scene& scene) override;
};

class vx_physics_scene::event_set_constraint_hinge_set_frames final
    : public vx_physics_constraint_frames_event<btHingeConstraint, HINGE_CONSTRAINT_TYPE>
{
public:
    using vx_physics_constraint_frames_event::vx_physics_constraint_frames_event;
    void execute(vx_physics_scene& scene) override;
};
