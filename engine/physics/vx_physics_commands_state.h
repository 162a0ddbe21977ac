#pragma once
// Commands that change an existing body: placement, surface and filtering, motion and sleeping.
// The push operations of vx_physics_scene build them; several also update the object's cached
// fields at once, so that game code sees the new value in the same tick.
//
// Every execute looks the body up when it runs: a target that is missing or has no body (not
// built, or already taken down) is left alone. Force and torque commands also leave a body that
// follows its target transform (the no-forces flag) alone.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_shared_ptr.h"
#include "engine/physics/vx_physics_scene.h"

#include <cstdint>

// Largest squared change of force times inverse mass that a sleeping body ignores.
inline constexpr float physics_wake_force_threshold = 0.7f;
// Largest change of value that a sleeping body ignores.
inline constexpr float physics_wake_value_threshold = 0.01f;

// A new last-force record: (0, 0, 0), count 1.
[[nodiscard]] vx_shared_ptr<vx_vec3> shared_vec3_create();
// A new last-value record: 0, count 1.
[[nodiscard]] vx_shared_ptr<float> shared_float_create();

// The force limit of the clamped and threshold impulses: force / scale is cut to the length
// `maximum`, scaled back, and NaN components become 0.
[[nodiscard]] vx_vec3 physics_clamp_force(const vx_vec3& force, float maximum, float scale);

// Base of the body commands: the target object.
class vx_physics_body_event : public vx_physics_scene::event
{
public:
    explicit vx_physics_body_event(vx_physics_scene_object* object) : object(object) {}
    void prefetch_targets() const override { __builtin_prefetch(object); }
    void prefetch_bodies() const override;

    vx_physics_scene_object* object;

protected:
    // The target's body, or null.
    [[nodiscard]] vx_physics_rigid_body* target() const
    {
        return object != nullptr ? object->body.get() : nullptr;
    }
    // The target's body unless it follows its target transform, or null.
    [[nodiscard]] vx_physics_rigid_body* target_with_forces() const;
};

// A body command with one value.
template <typename T>
class vx_physics_body_value_event : public vx_physics_body_event
{
public:
    vx_physics_body_value_event(vx_physics_scene_object* object, const T& value)
        : vx_physics_body_event(object), value(value)
    {
    }

    T value;
};

// A body command with two values.
template <typename T>
class vx_physics_body_pair_event : public vx_physics_body_event
{
public:
    vx_physics_body_pair_event(vx_physics_scene_object* object, const T& first, const T& second)
        : vx_physics_body_event(object), first(first), second(second)
    {
    }

    T first;
    T second;
};

// Moves the body; a static body's bounds follow at once.
class vx_physics_scene::event_set_transform final : public vx_physics_body_value_event<vx_mat4d>
{
public:
    using vx_physics_body_value_event::vx_physics_body_value_event;
    void execute(vx_physics_scene& scene) override;
};

// The transform a no-forces body travels to; wakes the body.
class vx_physics_scene::event_set_transform_kinematic final : public vx_physics_body_value_event<vx_mat4d>
{
public:
    using vx_physics_body_value_event::vx_physics_body_value_event;
    void execute(vx_physics_scene& scene) override;
};

class vx_physics_scene::event_set_friction final : public vx_physics_body_value_event<float>
{
public:
    using vx_physics_body_value_event::vx_physics_body_value_event;
    void execute(vx_physics_scene& scene) override;
    [[nodiscard]] const void* own_target() const override { return object; }
};

// Replaces all of the body's collision flags.
class vx_physics_scene::event_set_collision_flags final : public vx_physics_body_value_event<std::int32_t>
{
public:
    using vx_physics_body_value_event::vx_physics_body_value_event;
    void execute(vx_physics_scene& scene) override;
};

// Group (first) and mask (second): the body leaves the world and enters it again with them.
class vx_physics_scene::event_set_collision_masks final : public vx_physics_body_pair_event<std::int32_t>
{
public:
    using vx_physics_body_pair_event::vx_physics_body_pair_event;
    void execute(vx_physics_scene& scene) override;
};

class vx_physics_scene::event_set_clear_ignore_collision_checks final : public vx_physics_body_event
{
public:
    using vx_physics_body_event::vx_physics_body_event;
    void execute(vx_physics_scene& scene) override;
};

// Swept-sphere radius of continuous collision detection.
class vx_physics_scene::event_set_ccd final : public vx_physics_body_value_event<float>
{
public:
    using vx_physics_body_value_event::vx_physics_body_value_event;
    void execute(vx_physics_scene& scene) override;
};

// Does not wake the body.
class vx_physics_scene::event_set_linear_velocity final : public vx_physics_body_value_event<vx_vec3>
{
public:
    using vx_physics_body_value_event::vx_physics_body_value_event;
    void execute(vx_physics_scene& scene) override;
    [[nodiscard]] const void* own_target() const override { return object; }
};

// Wakes the body.
class vx_physics_scene::event_set_angular_velocity final : public vx_physics_body_value_event<vx_vec3>
{
public:
    using vx_physics_body_value_event::vx_physics_body_value_event;
    void execute(vx_physics_scene& scene) override;
    [[nodiscard]] const void* own_target() const override { return object; }
};

// Added to the torque accumulator, times the linear and the angular factor; does not wake.
class vx_physics_scene::event_set_torque final : public vx_physics_body_value_event<vx_vec3>
{
public:
    using vx_physics_body_value_event::vx_physics_body_value_event;
    void execute(vx_physics_scene& scene) override;
    [[nodiscard]] const void* own_target() const override { return object; }
};

// The object's cached dampings, each clamped to [0, 1].
class vx_physics_scene::event_set_damping final : public vx_physics_body_event
{
public:
    using vx_physics_body_event::vx_physics_body_event;
    void execute(vx_physics_scene& scene) override;
    [[nodiscard]] const void* own_target() const override { return object; }
};

// The body's own gravity, (0, -value, 0).
class vx_physics_scene::event_set_gravity final : public vx_physics_body_value_event<float>
{
public:
    using vx_physics_body_value_event::vx_physics_body_value_event;
    void execute(vx_physics_scene& scene) override;
};

class vx_physics_scene::event_set_active final : public vx_physics_body_event
{
public:
    using vx_physics_body_event::vx_physics_body_event;
    void execute(vx_physics_scene& scene) override;
};

class vx_physics_scene::event_sleep_island final : public vx_physics_body_event
{
public:
    using vx_physics_body_event::vx_physics_body_event;
    void execute(vx_physics_scene& scene) override;
};

class vx_physics_scene::event_set_activate final : public vx_physics_body_event
{
public:
    using vx_physics_body_event::vx_physics_body_event;
    void execute(vx_physics_scene& scene) override;
    [[nodiscard]] const void* own_target() const override { return object; }
};

class vx_physics_scene::event_set_deactivation_time final : public vx_physics_body_value_event<float>
{
public:
    using vx_physics_body_value_event::vx_physics_body_value_event;
    void execute(vx_physics_scene& scene) override;
};

// Linear (first) and angular (second).
class vx_physics_scene::event_set_sleeping_thresholds final : public vx_physics_body_pair_event<float>
{
public:
    using vx_physics_body_pair_event::vx_physics_body_pair_event;
    void execute(vx_physics_scene& scene) override;
};

class vx_physics_scene::event_set_angular_factor final : public vx_physics_body_value_event<float>
{
public:
    using vx_physics_body_value_event::vx_physics_body_value_event;
    void execute(vx_physics_scene& scene) override;
    [[nodiscard]] const void* own_target() const override { return object; }
};

class vx_physics_scene::event_set_angular_factor_axes final : public vx_physics_body_value_event<vx_vec3>
{
public:
    using vx_physics_body_value_event::vx_physics_body_value_event;
    void execute(vx_physics_scene& scene) override;
    [[nodiscard]] const void* own_target() const override { return object; }
};

class vx_physics_scene::event_set_linear_factor final : public vx_physics_body_value_event<vx_vec3>
{
public:
    using vx_physics_body_value_event::vx_physics_body_value_event;
    void execute(vx_physics_scene& scene) override;
    [[nodiscard]] const void* own_target() const override { return object; }
};

// The object's cached mass, with the inertia of the body's shape for it.
class vx_physics_scene::event_set_mass final : public vx_physics_body_event
{
public:
    using vx_physics_body_event::vx_physics_body_event;
    void execute(vx_physics_scene& scene) override;
};

// On: the body skips collisions with the other object's body (one more entry in its list);
// off: one entry goes. The other body's list is not changed.
class vx_physics_scene::event_set_ignore_collision_check final : public vx_physics_body_event
{
public:
    event_set_ignore_collision_check(vx_physics_scene_object* object, vx_physics_scene_object* other, bool on)
        : vx_physics_body_event(object), other(other), on(on)
    {
    }
    void execute(vx_physics_scene& scene) override;

    vx_physics_scene_object* other;
    bool on;
};

// A force at a point (relative to the centre of mass, world axes) for the coming step.
class vx_physics_scene::event_set_impulse final : public vx_physics_body_event
{
public:
    event_set_impulse(vx_physics_scene_object* object, const vx_vec3& force, const vx_vec3& point,
                      bool activate)
        : vx_physics_body_event(object), force(force), point(point), activate(activate)
    {
    }
    void execute(vx_physics_scene& scene) override;
    [[nodiscard]] const void* own_target() const override { return object; }

    vx_vec3 force;
    vx_vec3 point;
    bool activate;
};

// A force that wakes a sleeping body only when it differs enough from the last force recorded
// while the body was awake. With a weight share above 0, a force that is not zero also wakes it
// when it and the body's weight differ by more than that share of the weight: a body held by
// such a force (a hull in the water) then sleeps only where the force carries it. A body that a
// contact pushed on in the last solved substep (a hull resting on the sea floor) is carried by
// that as well, so the weight share does not wake it; a change of force still does.
class vx_physics_scene::event_set_impulse_threshold final : public vx_physics_body_event
{
public:
    event_set_impulse_threshold(vx_physics_scene_object* object, const vx_vec3& force,
                                vx_shared_ptr<vx_vec3> last_force, const vx_vec3& point,
                                float weight_share = 0.0f)
        : vx_physics_body_event(object), force(force), last_force(std::move(last_force)), point(point),
          weight_share(weight_share), m_last(this->last_force.get())
    {
    }
    void execute(vx_physics_scene& scene) override;
    // Besides its body it writes only its last-force record, which belongs to the one part that
    // pushes this body's force; the contacts it reads for a sleeping body no such command changes.
    [[nodiscard]] const void* own_target() const override { return object; }
    void prefetch_targets() const override
    {
        vx_physics_body_event::prefetch_targets();
        __builtin_prefetch(m_last, 1);
    }
    void prefetch_release() const override { last_force.prefetch_count(); }

    vx_vec3 force;
    vx_shared_ptr<vx_vec3> last_force;
    vx_vec3 point;
    float weight_share = 0.0f;

private:
    // The record last_force shares, read without going through its count.
    vx_vec3* m_last;
};

// Wakes a sleeping body only when the value differs enough from the last value recorded while
// the body was awake.
class vx_physics_scene::event_set_activate_threshold final : public vx_physics_body_event
{
public:
    event_set_activate_threshold(vx_physics_scene_object* object, float value,
                                 vx_shared_ptr<float> last_value)
        : vx_physics_body_event(object), value(value), last_value(std::move(last_value))
    {
    }
    void execute(vx_physics_scene& scene) override;
    void prefetch_release() const override { last_value.prefetch_count(); }

    float value;
    vx_shared_ptr<float> last_value;
};

// Contact read-back of the body: up to `value` points per step (0: none).
class vx_physics_scene::event_set_contact_read_back final : public vx_physics_body_value_event<std::uint32_t>
{
public:
    using vx_physics_body_value_event::vx_physics_body_value_event;
    void execute(vx_physics_scene& scene) override;
};
