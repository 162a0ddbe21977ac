/*
 * Turns joint operations on a scene into queued commands and carries those commands out on the
 * Bullet constraints. A create call fills a record, hands it to a command and returns a plain
 * pointer, which the caller passes to the later setters and to the destroy call. A setter stores
 * just that pointer and its values; when its command runs, target() fetches the record's
 * constraint, and nothing happens if there is none of the expected kind. A setter therefore works
 * only if its command runs after the creating one, and no command may use the record once the
 * destroying one has deleted it.
 */
#include "engine/physics/vx_physics_commands_constraints.h"
#include "engine/physics/vx_physics_commands_state.h"
#include "engine/physics/vx_physics_event_pool.h"

#include "engine/physics/vx_physics_convert.h"

#include <array>
#include <cmath>

namespace
{
// Fills in what all the joint kinds share. Either object may be null here, because the create
// command checks both pointers before it looks at their bodies.
vx_owned_ptr<vx_physics_constraint> make_record(vx_physics_scene_object* object_a,
                                                vx_physics_scene_object* object_b,
                                                std::int32_t disable_collisions)
{
    auto record = vx_make_owned<vx_physics_constraint>();
    record->object_a = object_a;
    record->object_b = object_b;
    record->disable_collisions = disable_collisions;
    return record;
}

// For the joints that need axes as well as a place: fixed, cone-twist, slider and hinge. A
// ball-socket joint has no axes, so it takes make_record and adds two pivots.
vx_owned_ptr<vx_physics_constraint> make_framed_record(vx_physics_scene_object* object_a,
                                                       vx_physics_scene_object* object_b,
                                                       const vx_mat4d& frame_a, const vx_mat4d& frame_b,
                                                       std::int32_t disable_collisions)
{
    vx_owned_ptr<vx_physics_constraint> record = make_record(object_a, object_b, disable_collisions);
    record->frame_a = frame_a;
    record->frame_b = frame_b;
    return record;
}
} // namespace

// Works in radians. For an ordered pair the lower result lies in [-pi, pi] and the upper one stays
// below 3 pi, so the upper may pass pi and must not be wrapped again by the caller. Equal limits
// come back equal, which holds the angle in one place.
std::pair<btScalar, btScalar> slider_angular_limits(float lower, float upper)
{
    const btScalar lo = lower;
    const btScalar hi = upper;
    if (lo <= hi)
    {
        const btScalar width = hi - lo;
        // The width has to be tested before any wrapping, which would lose the full turns: -4 to 4
        // is 8 wide and so is free, but wrapped one by one the limits would be 2.283 and -2.283.
        if (width >= SIMD_2_PI)
        {
            return {-SIMD_PI, SIMD_PI};
        }
        // Only the lower limit is wrapped, and the width is added back to it. 4 to 5 becomes
        // -2.283 to -1.283, and 3 to 4 stays 3 to 4 although 4 is past pi; wrapping that 4 too
        // would give -2.283 and turn the range into an inverted pair.
        const btScalar start = btNormalizeAngle(lo);
        return {start, start + width};
    }
    btScalar wrapped_lo = btNormalizeAngle(lo);
    btScalar wrapped_hi = btNormalizeAngle(hi);
    // Wrapping each limit by itself can put an inverted pair in order, which Bullet would then
    // take for a real range. Lower 4 and upper 3 wrap to -2.283 and 3; the swap gives 3 and
    // -2.283, inverted again. Lower 1 and upper -1 need no swap.
    if (wrapped_lo <= wrapped_hi)
    {
        std::swap(wrapped_lo, wrapped_hi);
    }
    return {wrapped_lo, wrapped_hi};
}

// ---- Push operations ----

vx_physics_constraint* vx_physics_scene::create_constraint_fixed(vx_physics_scene_object* object_a,
                                                                 vx_physics_scene_object* object_b,
                                                                 const vx_mat4d& frame_a,
                                                                 const vx_mat4d& frame_b,
                                                                 std::int32_t disable_collisions)
{
    // Ownership of the record goes to the command and, when that runs, on to the scene's registry.
    // The returned pointer owns nothing and must not be deleted by the caller.
    return push_create<event_create_constraint_fixed>(
        make_framed_record(object_a, object_b, frame_a, frame_b, disable_collisions));
}

vx_physics_constraint* vx_physics_scene::create_constraint_ball_socket(vx_physics_scene_object* object_a,
                                                                       vx_physics_scene_object* object_b,
                                                                       const vx_vec3d& pivot_a,
                                                                       const vx_vec3d& pivot_b,
                                                                       std::int32_t disable_collisions)
{
    vx_owned_ptr<vx_physics_constraint> record = make_record(object_a, object_b, disable_collisions);
    record->pivot_a = pivot_a;
    record->pivot_b = pivot_b;
    return push_create<event_create_constraint_ball_socket>(std::move(record));
}

vx_physics_constraint* vx_physics_scene::create_constraint_cone_twist(vx_physics_scene_object* object_a,
                                                                      vx_physics_scene_object* object_b,
                                                                      const vx_mat4d& frame_a,
                                                                      const vx_mat4d& frame_b)
{
    // A cone-twist joint never collides its two bodies.
    return push_create<event_create_constraint_cone_twist>(
        make_framed_record(object_a, object_b, frame_a, frame_b, 1));
}

vx_physics_constraint* vx_physics_scene::create_constraint_slider(vx_physics_scene_object* object_a,
                                                                  vx_physics_scene_object* object_b,
                                                                  const vx_mat4d& frame_a,
                                                                  const vx_mat4d& frame_b,
                                                                  std::int32_t disable_collisions)
{
    return push_create<event_create_constraint_slider>(
        make_framed_record(object_a, object_b, frame_a, frame_b, disable_collisions));
}

vx_physics_constraint* vx_physics_scene::create_constraint_hinge(vx_physics_scene_object* object_a,
                                                                 vx_physics_scene_object* object_b,
                                                                 const vx_mat4d& frame_a,
                                                                 const vx_mat4d& frame_b,
                                                                 std::int32_t disable_collisions)
{
    return push_create<event_create_constraint_hinge>(
        make_framed_record(object_a, object_b, frame_a, frame_b, disable_collisions));
}

// Each destroy command looks in the list of its own joint kind, so the call has to match the one
// that created the record; a record of another kind is not found there and stays alive.
void vx_physics_scene::destroy_constraint_fixed(vx_physics_constraint* record)
{
    push<event_destroy_constraint_fixed>(record);
}

void vx_physics_scene::destroy_constraint_ball_socket(vx_physics_constraint* record)
{
    push<event_destroy_constraint_ball_socket>(record);
}

void vx_physics_scene::destroy_constraint_cone_twist(vx_physics_constraint* record)
{
    push<event_destroy_constraint_cone_twist>(record);
}

void vx_physics_scene::destroy_constraint_slider(vx_physics_constraint* record)
{
    push<event_destroy_constraint_slider>(record);
}

void vx_physics_scene::destroy_constraint_hinge(vx_physics_constraint* record)
{
    push<event_destroy_constraint_hinge>(record);
}

void vx_physics_scene::set_constraint_slider_linear_limits(vx_physics_constraint* record, float lower,
                                                           float upper)
{
    push<event_set_constraint_silder_linear_limits>(record, lower, upper);
}

// The limits travel as given and are wrapped by slider_angular_limits when the command runs.
void vx_physics_scene::set_constraint_slider_angular_limits(vx_physics_constraint* record, float lower,
                                                            float upper)
{
    push<event_set_constraint_silder_angular_limits>(record, lower, upper);
}

void vx_physics_scene::set_constraint_slider_power(vx_physics_constraint* record, bool on,
                                                   float maximum_force, float target_velocity)
{
    push<event_set_constraint_slider_power>(record, on, maximum_force, target_velocity);
}

void vx_physics_scene::set_constraint_slider_power_angular(vx_physics_constraint* record, bool on,
                                                           float maximum_force, float target_velocity)
{
    push<event_set_constraint_slider_power_angular>(record, on, maximum_force, target_velocity);
}

void vx_physics_scene::set_constraint_cone_twist_limits(vx_physics_constraint* record, float swing_span_1,
                                                        float swing_span_2, float twist_span, float softness,
                                                        float bias_factor)
{
    push<event_set_constraint_cone_twist_limits>(record, swing_span_1, swing_span_2, twist_span, softness,
                                                 bias_factor);
}

void vx_physics_scene::set_constraint_cone_twist_damping(vx_physics_constraint* record, float damping)
{
    push<event_set_constraint_cone_twist_damping>(record, damping);
}

void vx_physics_scene::set_constraint_cone_twist_power(vx_physics_constraint* record, bool on,
                                                       float maximum_motor_impulse,
                                                       const vx_quat& target_rotation)
{
    push<event_set_constraint_cone_twist_power>(record, on, maximum_motor_impulse, target_rotation);
}

namespace
{

// The commands per-tick setters queue.
constexpr std::array<std::size_t, 10> tick_command_sizes{
    sizeof(vx_physics_scene::event_set_linear_velocity),
    sizeof(vx_physics_scene::event_set_angular_velocity),
    sizeof(vx_physics_scene::event_set_impulse),
    sizeof(vx_physics_scene::event_set_angular_factor),
    sizeof(vx_physics_scene::event_set_damping),
    sizeof(vx_physics_scene::event_set_activate),
    sizeof(vx_physics_scene::event_set_transform),
    sizeof(vx_physics_scene::event_set_constraint_fixed_set_frames),
    sizeof(vx_physics_scene::event_set_constraint_ball_socket_pivot_a),
    sizeof(vx_physics_scene::event_set_constraint_slider_power)};

} // namespace

// Asks the event pool for count blocks per table entry, not per distinct size: with a count of 4,
// two command types of equal size ask for 8 blocks of that size between them. A new setter that is
// called every tick needs its command in the table to be covered here.
void vx_physics_scene::reserve_tick_commands(std::uint32_t count)
{
    for (const std::size_t size : tick_command_sizes)
        vx_physics_event_pool::add_blocks(size, count);
}

// Walks the same table as reserve_tick_commands, so passing the count that was reserved takes back
// exactly what was asked for.
void vx_physics_scene::release_tick_commands(std::uint32_t count) noexcept
{
    for (const std::size_t size : tick_command_sizes)
        vx_physics_event_pool::remove_blocks(size, count);
}

void vx_physics_scene::set_constraint_fixed_frames(vx_physics_constraint* record, const vx_mat4d& frame_a,
                                                   const vx_mat4d& frame_b)
{
    push<event_set_constraint_fixed_set_frames>(record, frame_a, frame_b);
}

void vx_physics_scene::set_constraint_ball_socket_pivot_a(vx_physics_constraint* record, const vx_vec3& pivot)
{
    push<event_set_constraint_ball_socket_pivot_a>(record, pivot);
}

void vx_physics_scene::set_constraint_ball_socket_feedback(vx_physics_constraint* record, bool on)
{
    push<event_set_constraint_ball_socket_feedback>(record, on);
}

void vx_physics_scene::set_constraint_hinge_angular_limits(vx_physics_constraint* record, float lower,
                                                           float upper)
{
    push<event_set_constraint_hinge_angular_limits>(record, lower, upper);
}

void vx_physics_scene::set_constraint_hinge_power(vx_physics_constraint* record, bool on,
                                                  float maximum_motor_impulse, float target_velocity)
{
    push<event_set_constraint_hinge_power>(record, on, maximum_motor_impulse, target_velocity);
}

void vx_physics_scene::set_constraint_hinge_frames(vx_physics_constraint* record, const vx_mat4d& frame_a,
                                                   const vx_mat4d& frame_b)
{
    push<event_set_constraint_hinge_set_frames>(record, frame_a, frame_b);
}

// ---- Executes ----

void vx_physics_scene::event_set_constraint_silder_linear_limits::execute(vx_physics_scene&)
{
    // The constraint is looked up now rather than at the push, since it may have been created or
    // removed while the command waited.
    if (vx_physics_slider_constraint* slider = target())
    {
        // These are distances, so they need no wrapping. Bullet limits the slide only while lower
        // <= upper: an inverted pair leaves it free, and equal limits hold it at one position.
        slider->setLowerLinLimit(lower);
        slider->setUpperLinLimit(upper);
    }
}

void vx_physics_scene::event_set_constraint_silder_angular_limits::execute(vx_physics_scene&)
{
    if (vx_physics_slider_constraint* slider = target())
    {
        const auto [lo, hi] = slider_angular_limits(lower, upper);
        // Writes the limits past Bullet's own angular setters, which wrap each value by itself and
        // would break a range such as 3 to 4.
        slider->set_angular_limits(lo, hi);
    }
}

void vx_physics_scene::event_set_constraint_slider_power::execute(vx_physics_scene&)
{
    if (vx_physics_slider_constraint* slider = target())
    {
        // All three values are written even when the motor is switched off, so each command
        // replaces the whole motor state. Writing them does not wake sleeping bodies.
        slider->setPoweredLinMotor(on);
        slider->setMaxLinMotorForce(maximum);
        slider->setTargetLinMotorVelocity(target_velocity);
    }
}

void vx_physics_scene::event_set_constraint_slider_power_angular::execute(vx_physics_scene&)
{
    if (vx_physics_slider_constraint* slider = target())
    {
        // The angular motor is separate from the linear one: this leaves the slide's switch, force
        // and velocity as they were, and both motors can run at once.
        slider->setPoweredAngMotor(on);
        slider->setMaxAngMotorForce(maximum);
        slider->setTargetAngMotorVelocity(target_velocity);
    }
}

void vx_physics_scene::event_set_constraint_cone_twist_limits::execute(vx_physics_scene&)
{
    if (btConeTwistConstraint* cone = target())
    {
        // A span reaches to both sides of the joint's rest direction, so a twist span of 0.5
        // allows -0.5 to 0.5. The last argument is Bullet's relaxation factor, kept at its default
        // of 1.
        cone->setLimit(swing_span_1, swing_span_2, twist_span, softness, bias_factor, 1.0);
    }
}

void vx_physics_scene::event_set_constraint_cone_twist_damping::execute(vx_physics_scene&)
{
    if (btConeTwistConstraint* cone = target())
    {
        cone->setDamping(damping);
    }
}

void vx_physics_scene::event_set_constraint_cone_twist_power::execute(vx_physics_scene&)
{
    if (btConeTwistConstraint* cone = target())
    {
        cone->enableMotor(on);
        // Not normalised by the bodies' inertia.
        cone->setMaxMotorImpulse(maximum_impulse);
        // The target is the rotation between the two joint frames, not between the bodies. Bullet
        // clamps it to the swing and twist spans in force at this call, so a limits command meant
        // to apply to it has to run first; widening the spans later does not bring back the part
        // cut off.
        cone->setMotorTargetInConstraintSpace(
            btQuaternion(target_rotation.x, target_rotation.y, target_rotation.z, target_rotation.w));
    }
}

void vx_physics_scene::event_set_constraint_fixed_set_frames::execute(vx_physics_scene&)
{
    if (btGeneric6DofSpring2Constraint* fixed = target())
    {
        // Replaces both frames in place, so the joint can be moved without destroying and creating
        // it again.
        fixed->setFrames(mat4d_to_bt_transform(frame_a), mat4d_to_bt_transform(frame_b));
    }
}

void vx_physics_scene::event_set_constraint_ball_socket_pivot_a::execute(vx_physics_scene&)
{
    if (btPoint2PointConstraint* ball = target())
    {
        // The pivot is in the space of object A. The pivot on object B is not touched, so the
        // solver pulls the bodies until the two points meet again.
        ball->setPivotA(to_bt(pivot));
    }
}

void vx_physics_scene::event_set_constraint_ball_socket_feedback::execute(vx_physics_scene&)
{
    if (btPoint2PointConstraint* ball = target())
    {
        // Bullet's own applied impulse keeps only the row solved last; the feedback sums them all.
        if (on && !record->feedback)
        {
            // Made at the first switch-on and then kept by the record, so switching off and on
            // again allocates nothing.
            record->feedback = vx_make_owned<btJointFeedback>();
        }
        // Bullet stores the bare pointer and writes through it while solving, so the record has to
        // keep the feedback alive as long as the constraint uses it. Switching off clears the
        // pointer, which stops the writes, but leaves the object in the record.
        ball->setJointFeedback(on ? record->feedback.get() : nullptr);
        ball->enableFeedback(on);
    }
}

void vx_physics_scene::event_set_constraint_hinge_angular_limits::execute(vx_physics_scene&)
{
    if (btHingeConstraint* hinge = target())
    {
        // The raw limits can go in without slider_angular_limits because Bullet's hinge keeps a
        // centre and a half range: 3 to 4 is stored as 3.5, wrapped to -2.783, with 0.5 to each
        // side. A lower limit above the upper one leaves the hinge free. The three constants are
        // Bullet's defaults for softness, bias and relaxation.
        hinge->setLimit(lower, upper, btScalar(0.9f), btScalar(0.3f), 1.0);
    }
}

void vx_physics_scene::event_set_constraint_hinge_power::execute(vx_physics_scene&)
{
    if (btHingeConstraint* hinge = target())
    {
        // Bullet takes the velocity before the strength, the reverse of the order in the command.
        // Both are plain numbers, so swapping them would still compile. The strength is an impulse
        // here, where the slider's motors take a force.
        hinge->enableAngularMotor(on, target_velocity, maximum);
    }
}

// Sent every tick by wheels: it must come from the pool, not the heap.
static_assert(sizeof(vx_physics_scene::event_set_constraint_hinge_set_frames) <=
              vx_physics_event_pool::largest_pooled);

void vx_physics_scene::event_set_constraint_hinge_set_frames::execute(vx_physics_scene&)
{
    if (btHingeConstraint* hinge = target())
    {
        // Bullet's hinge turns about the z axis of these frames, so new frames can change the axis
        // as well as the anchor. The limits and the motor settings stay as they were.
        hinge->setFrames(mat4d_to_bt_transform(frame_a), mat4d_to_bt_transform(frame_b));
    }
}
