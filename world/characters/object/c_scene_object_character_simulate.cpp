// Kept out of unity batches: its helpers share names with the other character files.
// The per-tick simulation of a character: the walking wheel, jumps, crouching, swimming and
// diving, water and wind, ladders and the climb out of the water, footstep noises, the animation
// inputs and the drop of a carried character. Every body change is a queued physics command; the
// cached transforms and velocities read here are those of the last completed step.

#include "definitions/c_component_definition.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/random.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_ghost.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/serialise/formats/c_character_visual_data.h"
#include "net/messages/network_roles.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/geometry/vehicle_ocean.h"
#include "world/characters/object/c_scene_object_character.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace
{

// The tuning values below count time in ticks and angles in radians. At 60 ticks per second the
// jump cooldown of 30 ticks lasts half a second and the ground memory of 60 ticks one second.
constexpr float pi = std::numbers::pi_v<float>;
// 99 degrees: the head's turn limit and the backwards test.
constexpr float back_angle = 1.7278761f;
constexpr float ticks_per_second = 60.0f;
constexpr std::int32_t jump_cooldown_ticks = 30;
constexpr std::int32_t ground_memory_start = 60;
constexpr float capsule_radius = 0.22f;
constexpr float capsule_height = 1.16f;
constexpr float wheel_pivot = 0.64f;
constexpr float lower_frame = 0.45f;
constexpr float lower_rise_in_water = 0.682f;
constexpr float drive_scale = 0.13f;
constexpr float wheel_spin = 200.0f;
constexpr float jump_velocity = 5.0f;
constexpr std::int32_t climb_out_start = 100;
constexpr float ladder_motor_force = 2500.0f;
constexpr float move_epsilon = 1.1920929e-7f;

using e_mode = e_character_attach_mode;

// Brings an angle into the range from -pi to pi and turns a value that is not finite into 0. The
// sum is shifted by pi before fmod and shifted back after it. fmod keeps the sign of its input, so
// a negative remainder needs one more full turn: -4 gives -0.858, then 5.425, then 2.283.
float wrap_angle(float a)
{
    if (!std::isfinite(a))
        return 0.0f;
    a = std::fmod(a + pi, 2.0f * pi);
    if (a < 0.0f)
        a += 2.0f * pi;
    return a - pi;
}

vx_vec2 normalised_or_x(vx_vec2 v)
{
    v.normalise();
    return v;
}

// (R col2.x, R col2.z) normalised, (1, 0) when zero.
vx_vec2 horizontal_forward(const vx_vec3& column2)
{
    return normalised_or_x({column2.x, column2.z});
}

vx_vec3 column2(const vx_mat4d& m)
{
    return vx_vec3_from_vec3d(m.column3(2));
}

bool finite3(const vx_vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The modes in which the character stands on its own wheel. Jumping, crouching, the wheel drive
// and the tornado wind depend on this test, so a new attach mode gets none of them until it is
// listed here.
bool is_walking_mode(e_mode mode)
{
    return mode == e_mode::attach_none || mode == e_mode::attach_carrying_character ||
           mode == e_mode::attach_carrying_object || mode == e_mode::attach_following ||
           mode == e_mode::attach_carrying_creature;
}

// Drops the push when the body is null or a component is not finite, so callers may pass
// capsule_body unchecked and one bad velocity or wind sample cannot reach the physics scene.
void impulse(vx_physics_scene& physics, vx_physics_scene_object* body, const vx_vec3& v)
{
    if (body != nullptr && finite3(v))
        physics.apply_impulse(body, v, vx_vec3(), true);
}

// A variant 0..n-1 other than the last one, from the thread's generator.
std::int32_t draw_variant(std::int32_t last, std::uint32_t n)
{
    // Draws again until the result differs from the last variant, so n must be at least 2: with n
    // of 1 and a last variant of 0 the loop would not end. The callers pass 3 and 10.
    std::int32_t v = static_cast<std::int32_t>(random_next() % n);
    while (v == last)
        v = static_cast<std::int32_t>(random_next() % n);
    return v;
}

bool named(const animation_slot* slot, const char* name)
{
    return slot != nullptr && slot->name == name;
}

// The controller's action, else its current source animation.
const animation_slot* playing(const c_animation_controller& controller)
{
    return controller.action != nullptr ? controller.action : controller.current;
}

float clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

// A player's character driven from another process takes the input its player last sent: the
// buttons as the tick's bits, the two move values as the analog axes and the eight axes after
// them. The analog values count as valid once any of them is set; a value that is not finite
// keeps the last one.
void take_network_input(c_scene_object_character& character)
{
    const character_input_record& sent = character.logic_state.input;
    // Packs the button bytes into two 64-bit words, lowest byte first: byte 9 lands in word 1,
    // shifted left by 8. The two words hold 16 bytes, which is the most the button array may have.
    std::array<std::uint64_t, 2> bits{};
    for (std::uint32_t i = 0; i < sent.buttons.size(); ++i)
        bits[i / 8] |= static_cast<std::uint64_t>(sent.buttons[i]) << (8 * (i % 8));
    character.input_bits = bits;
    bool any = sent.mode != 0;
    for (std::uint32_t i = 0; i < sent.axes.size(); ++i)
    {
        if (std::isfinite(sent.axes[i]))
            character.input_axes.extra_axes[i] = std::clamp(sent.axes[i], -1.0f, 1.0f);
        // Tests the stored axis and not the one just received, so an older value kept in place of
        // a non-finite one still counts as analog input.
        any = any || character.input_axes.extra_axes[i] != 0.0f;
    }
    // This call sets the valid flag to 0 as a side effect. The real flag is worked out from the
    // stored axes and written afterwards, so the two steps cannot change places.
    character.set_analog_axes({sent.move[0], sent.move[1]}, false);
    any = any || character.input_axes.axes.x != 0.0f || character.input_axes.axes.y != 0.0f;
    character.input_axes.valid = any ? 1 : 0;
}

} // namespace

// The result scales the move intent in apply_input, and through it both the wheel's speed and the
// animation's speed level. A mesh number not listed leaves the speed as it is.
float character_outfit_speed_factor(std::int32_t special_outfit_mesh)
{
    switch (special_outfit_mesh)
    {
    case 13:
    case 14:
        return 0.85f;
    case 17:
    case 18:
        return 0.5f;
    case 20:
    case 21:
        return 0.7f;
    default:
        return 1.0f;
    }
}

// ---- values from peers

void c_scene_object_character::set_analog_axes(const vx_vec2& axes, bool valid)
{
    if (std::isfinite(axes.x))
        input_axes.axes.x = std::clamp(axes.x, -1.0f, 1.0f);
    if (std::isfinite(axes.y))
        input_axes.axes.y = std::clamp(axes.y, -1.0f, 1.0f);
    // The flag follows the caller even when an axis above was refused, in which case it vouches
    // for the older value that was kept.
    input_axes.valid = valid ? 1 : 0;
}

void c_scene_object_character::set_look_replicated(float yaw, float pitch)
{
    // Yaw and pitch are checked separately, so a bad value in one does not hold back the other.
    // Wrapping keeps both in the range that the head turn and the seat's look inputs work with.
    if (std::isfinite(yaw))
        look_replicated.yaw = wrap_angle(yaw);
    if (std::isfinite(pitch))
        look_replicated.pitch = wrap_angle(pitch);
}

// ---- the locomotion mode

std::int32_t c_scene_object_character::locomotion_mode() const
{
    // The order of the tests is the priority. A carried character gives 7 whatever else is true, a
    // seat comes before a ladder, and a ladder before water, so climbing while partly submerged
    // still gives 5.
    if (attach_mode == e_mode::attach_carried)
        return 7;
    if (attach_mode == e_mode::attach_seated)
    {
        // A missing seat, a missing definition and a pose outside 1 to 6 all end in mode 0. The
        // first table entry only pads the index: pose 2 gives 9 and pose 6 gives 13.
        const std::int32_t kind =
            seat != nullptr && seat->definition != nullptr ? seat->definition->seat_pose : 0;
        static constexpr std::int32_t by_kind[7] = {0, 1, 9, 10, 11, 12, 13};
        return kind >= 1 && kind <= 6 ? by_kind[kind] : 0;
    }
    if (ladder != nullptr)
        return 5;
    if (submersion > 0.0f)
        return 6;
    // Mode 3 holds itself: once the controller has it, it stays until the character touches ground
    // or water, even after the jump clip has ended. An open parachute gives the same mode without
    // a jump.
    const bool airborne = is_grounded == 0 && submersion == 0.0f;
    if ((animation_controller.is_initialised && named(playing(animation_controller), "jump")) ||
        (airborne && animation_controller.locomotion_mode == 3) || (airborne && parachute_open != 0))
        return 3;
    // Walking off an edge takes 31 ticks in the air to reach mode 2, so small steps do not start
    // it. A jump presets air_ticks to 30, so a crouched jump, which plays no jump action, gets
    // there in the same tick.
    if (airborne && air_ticks > 30)
        return 2;
    return 4;
}

// ---- input

void c_scene_object_character::add_move_axes(const vx_vec2& axes)
{
    // One bad axis discards the pair, because a single non-finite component would spoil the summed
    // move intent for the whole tick.
    if (!std::isfinite(axes.x) || !std::isfinite(axes.y))
        return;
    if (ladder == nullptr)
    {
        // Forward is negative here, as apply_input passes -1 for the forward key. A positive value
        // is a move backwards, which is cut to 0 in the water.
        float f = axes.y;
        if (submersion != 0.0f && f > 0.0f)
            f = 0.0f;
        const vx_mat3 r = look_rotation(is_local_player != 0);
        vx_vec3 d = r.column(0) * axes.x - r.column(2) * f;
        // Only a free dive follows the pitch of the look. Otherwise the vertical part is removed,
        // which shortens the vector when looking steeply up or down; the normalising in
        // apply_input restores its length before the speed factors are applied.
        const bool free_dive =
            allow_free_swim != 0 && is_diving != 0 &&
            animation_controller.locomotion_mode == c_animation_controller::mode_swimming &&
            animation_controller.is_underwater;
        if (!free_dive)
            d.y = 0.0f;
        move_intent += d;
        return;
    }
    const float g = sprint_active != 0 ? sprint_factor : 1.0f;
    // Analog input and keys add up in climb_input, and the clamp stops both together from
    // exceeding full speed. Forward, passed as -1, gives +1. On a ladder nothing is added to
    // move_intent.
    climb_input = std::clamp(climb_input - g * axes.y, -1.0f, 1.0f);
}

void c_scene_object_character::jump(vx_physics_scene& physics, character_surroundings* surroundings)
{
    if (can_jump == 0)
        return;
    // The upward intent is added before the kind of jump is chosen, so it also remains when no
    // jump follows. In the water it is what makes the held jump key swim upwards.
    move_intent.y += 1.0f;
    const bool seated = attach_mode == e_mode::attach_seated;
    // The climb out is for a local player who is between 0.05 and 0.95 submerged, not diving, not
    // seated and off the ladder. Every other case is a jump from the ground, which needs a walking
    // mode and ground contact.
    if (submersion <= 0.05f || submersion >= 0.95f || is_diving != 0 || is_local_player == 0 || seated ||
        ladder != nullptr)
    {
        if (!is_walking_mode(attach_mode) || is_grounded == 0)
            return;
        ticks_since_jump = 0;
        if (third_body != nullptr && capsule_body != nullptr)
        {
            // Both commands are queued, so the wheel's velocity read for the second is still that
            // of the last step. Wheel and capsule therefore get the same speed, and the 5.0 is not
            // added twice.
            physics.set_linear_velocity(third_body,
                                        third_body->linear_velocity + vx_vec3(0.0f, jump_velocity, 0.0f));
            physics.set_linear_velocity(capsule_body,
                                        third_body->linear_velocity + vx_vec3(0.0f, jump_velocity, 0.0f));
        }
        // Clearing the ground flag now makes the rest of this tick treat the character as
        // airborne. test_ground works it out afresh in the next tick.
        can_jump = 0;
        is_grounded = 0;
        has_jumped = 1;
        // Holds what the character jumped from for this one tick: apply_input empties it at its
        // start.
        jump_ground_ids = ground_ids;
        if (is_crouched == 0)
            animation_controller.set_action(animation_controller.jump);
        air_ticks = 30;
        // The same counter guards the landing in play_footsteps, which needs more than 5 ticks
        // since the jump. Resetting it here keeps ground contact during the take-off from counting
        // as a landing.
        if (jump_counter > 5)
        {
            last_jump_index = draw_variant(last_jump_index, 3);
            jump_counter = 0;
        }
        if (surroundings != nullptr)
            surroundings->add_noise(transform.translation(), 10.0f);
        return;
    }
    // Half in the water: the climb out.
    if (climb_out_ticks == 0)
    {
        // Set only when no climb is running, so holding the jump key does not start the path over.
        // The animation action below is requested on each call.
        climb_out_ticks = climb_out_start;
        if (capsule_body != nullptr && third_body != nullptr)
        {
            // Puts the wheel 0.64 above the capsule's centre, the same offset the joint's pivot
            // gets below and the first point of the climb path. Moving only one of the two would
            // make the joint pull the bodies together.
            vx_mat4d raised = capsule_body->transform;
            raised.set_translation(raised.translation() + vx_vec3d(0.0, wheel_pivot, 0.0));
            physics.set_transform(third_body, raised);
        }
        if (ball_joint != nullptr)
            physics.set_constraint_ball_socket_pivot_a(ball_joint, {0.0f, wheel_pivot, 0.0f});
    }
    animation_controller.set_action(animation_controller.climb_onto_surface);
}

void c_scene_object_character::apply_seat_controls(c_scene_vehicle_component_seat& target)
{
    const auto bit = [&](std::uint32_t b) { return input_bit(input_bits, b); };
    // In trim mode the movement keys shift the seat's trims and its axis inputs are left as they
    // were. Outside it the keys drive the axes and the trims stay put.
    if (bit(input_bit_trim_mode))
    {
        struct trim_bits
        {
            std::uint32_t down;
            std::uint32_t up;
        };
        static constexpr trim_bits trims[4] = {{input_bit_left, input_bit_right},
                                               {input_bit_back, input_bit_forward},
                                               {input_bit_turn_left, input_bit_turn_right},
                                               {input_bit_tilt_down, input_bit_tilt_up}};
        for (std::uint32_t k = 0; k < 4; ++k)
        {
            // One key moves the trim by 0.005 a tick, so going from 0 to 1 takes 200 ticks. Both
            // keys together bring it towards 0 by at most 0.05: 0.5 becomes 0.45, while 0.03
            // becomes exactly 0 without overshooting.
            float& trim = target.trims[k];
            if (!std::isfinite(trim))
                trim = 0.0f;
            const bool down = bit(trims[k].down);
            const bool up = bit(trims[k].up);
            if (up && !down)
                trim += 0.005f;
            else if (down && !up)
                trim -= 0.005f;
            else if (up && down)
                trim -= std::copysign(std::min(0.05f, std::abs(trim)), trim);
            trim = std::clamp(trim, -1.0f, 1.0f);
        }
    }
    else
    {
        std::array<float, 8> axes{};
        axes[0] = (bit(input_bit_left) ? -1.0f : 0.0f) + (bit(input_bit_right) ? 1.0f : 0.0f);
        axes[1] = (bit(input_bit_back) ? -1.0f : 0.0f) + (bit(input_bit_forward) ? 1.0f : 0.0f);
        axes[2] = (bit(input_bit_turn_left) ? -1.0f : 0.0f) + (bit(input_bit_turn_right) ? 1.0f : 0.0f);
        axes[3] = (bit(input_bit_tilt_down) ? -1.0f : 0.0f) + (bit(input_bit_tilt_up) ? 1.0f : 0.0f);
        if (input_axes.valid != 0)
        {
            // The analog values: the two move axes, then the eight further ones from axis 3 on.
            const std::array<float, 8> analog{input_axes.axes.x,        input_axes.axes.y,
                                              input_axes.extra_axes[0], input_axes.extra_axes[1],
                                              input_axes.extra_axes[2], input_axes.extra_axes[3],
                                              input_axes.extra_axes[4], input_axes.extra_axes[5]};
            for (std::uint32_t i = 0; i < 8; ++i)
            {
                // On the first four axes the larger magnitude wins and a tie keeps the key: a key
                // at 1 beats an analog 0.4. The last four have no keys, so they take the analog
                // value even when it is 0.
                const float a = std::isfinite(analog[i]) ? analog[i] : 0.0f;
                if (i >= 4 || std::abs(a) > std::abs(axes[i]))
                    axes[i] = a;
            }
        }
        for (std::uint32_t i = 0; i < 8; ++i)
            target.axis_inputs[i] = std::clamp(axes[i], -1.0f, 1.0f);
        target.analog_input = input_axes.valid;
    }
    // The look is passed on only for the seat the character sits in, not for a device operated
    // through control_seat. The angles become fractions of a turn from -0.5 to 0.5: a yaw of pi/2
    // gives 0.25, a pitch of pi/2 gives -0.25.
    if (&target != &control_seat)
    {
        target.look_inputs[0] = wrap_angle(look_replicated.yaw) / pi * 0.5f;
        target.look_inputs[1] = wrap_angle(look_replicated.pitch) / -pi * 0.5f;
    }
    target.trigger_input = bit(input_bit_extra_button) ? 1 : 0;
    // The seat keeps its first 48 buttons.
    for (std::uint32_t k = 0; k < c_scene_vehicle_component_seat::hotkey_count; ++k)
        target.hotkey_inputs[k] = bit(input_bit_first_seat_button + k) ? 1 : 0;
}

void c_scene_object_character::apply_input(vx_physics_scene& physics, character_surroundings* surroundings)
{
    const auto bit = [&](std::uint32_t b) { return input_bit(input_bits, b); };
    // The throw's charge: the ticks it has been held.
    if (is_throwing == 0)
        throw_charge = 0;
    else if (throw_charge < std::numeric_limits<std::uint32_t>::max())
        ++throw_charge;
    // 1, 2.
    jump_ground_ids = {};
    // The cooldown is tested before the counter goes up, and a jump later in this method sets the
    // counter to 0. After a ground jump the test sees 0 in the next tick and 30 in the 31st, the
    // first that allows another. The ground flag is fresh from test_ground, the submersion is that
    // of the last tick.
    can_jump = ticks_since_jump >= jump_cooldown_ticks &&
                       (is_grounded != 0 || (submersion > 0.1f && submersion < 1.0f))
                   ? 1
                   : 0;
    ++ticks_since_jump;
    // 3.
    crouch_requested = bit(input_bit_crouch) && is_walking_mode(attach_mode) && submersion == 0.0f ? 1 : 0;
    // Crouching in the water starts a dive. rise_in_water ends it again later in the same tick
    // when the character is less than 0.9 submerged, so it lasts only in deep enough water.
    if (bit(input_bit_crouch) && submersion > 0.0f && is_diving == 0)
        is_diving = 1;
    // 4.
    climb_input = 0.0f;
    // 5. A character operating a seat or a device does not move.
    c_scene_vehicle_component_seat* target = nullptr;
    // A device operated through control_seat comes before the seat the character sits in. An
    // ordinary seat without a linked weapon or camera takes no controls here.
    if (control_seat.occupant == this)
        target = &control_seat;
    else if (attach_mode == e_mode::attach_seated && seat != nullptr &&
             (seat->linked_weapon != nullptr || seat->linked_camera != nullptr))
        target = seat;
    // Leaving here keeps move_intent and drive at the zero that end_tick gave them, so the wheel
    // gets no drive. A character of the AI is held still in the same way, but its input does not
    // reach the seat.
    if (target != nullptr)
    {
        if (char_type == 0)
            apply_seat_controls(*target);
        return;
    }
    // 6, 7.
    if (input_axes.valid != 0)
        add_move_axes(input_axes.axes);
    // Keys are added to the analog axes instead of replacing them. The sum may be longer than 1,
    // which the normalising further down corrects, and opposite keys cancel out.
    add_move_axes({(bit(input_bit_left) ? -1.0f : 0.0f) + (bit(input_bit_right) ? 1.0f : 0.0f),
                   (bit(input_bit_back) ? 1.0f : 0.0f) + (bit(input_bit_forward) ? -1.0f : 0.0f)});
    // 8. Swim down.
    if (bit(input_bit_crouch) && is_grounded == 0 &&
        !(allow_free_swim != 0 && is_diving != 0 &&
          animation_controller.locomotion_mode == c_animation_controller::mode_swimming &&
          animation_controller.is_underwater))
        move_intent.y -= 1.0f;
    // 9.
    if (bit(input_bit_jump) && !bit(input_bit_trim_mode))
        jump(physics, surroundings);
    // 10. Turning and tilting what is carried.
    if (carried_object != nullptr || handle_right != nullptr || handle_left != nullptr)
    {
        const float turn =
            (bit(input_bit_turn_left) ? -0.05f : 0.0f) + (bit(input_bit_turn_right) ? 0.05f : 0.0f);
        const float tilt =
            (bit(input_bit_tilt_down) ? -0.05f : 0.0f) + (bit(input_bit_tilt_up) ? 0.05f : 0.0f);
        if (turn != 0.0f || tilt != 0.0f)
        {
            // The tilt about x is applied first and the turn about y second. Normalising each axis
            // afterwards stops rounding errors from building up over many ticks of turning.
            const vx_mat3 r = vx_mat3_rotation_y(turn) * vx_mat3_rotation_x(tilt);
            for (vx_vec3& axis : carry_axes)
            {
                axis = r * axis;
                axis.normalise();
            }
        }
    }
    // 11. No sprinting backwards except on a ladder.
    sprint_active = bit(input_bit_sprint) && attach_mode != e_mode::attach_carrying_character &&
                            attach_mode != e_mode::attach_carrying_creature && two_handed == 0 &&
                            !(ladder == nullptr && bit(input_bit_back))
                        ? 1
                        : 0;
    walk_active = bit(input_bit_walk) ? 1 : 0;
    // 12 to 14.
    if (move_intent.length_squared() > 0.0f)
        move_intent.normalise();
    const float outfit =
        visual_data != nullptr ? character_outfit_speed_factor(visual_data->special_outfit_mesh) : 1.0f;
    // Walking wins over sprinting when both are held. The land sprint factor needs ground contact
    // and no dive; a sprint in the air or in a dive uses the water factor.
    float s = 1.0f;
    if (walk_active != 0)
        s = walk_factor;
    else if (sprint_active != 0)
        s = is_diving == 0 && is_grounded != 0 ? sprint_factor : sprint_factor_water;
    // The floor of 0.2 keeps a slow gait in a heavy outfit from stopping the character. The length
    // left here also selects the animation: an outfit factor of 0.5 at normal pace gives a squared
    // length of 0.25, which is speed level 1.
    move_intent *= std::max(0.2f, s * outfit);
    // 15.
    if (parachute_open != 0 && bit(input_bit_forward))
        impulse(physics, capsule_body,
                {400.0f * std::sin(look_replicated.yaw), 0.0f, 400.0f * std::cos(look_replicated.yaw)});
    // 16. Each axis keeps its extreme value of the tick.
    for (int a = 0; a < 3; ++a)
    {
        // At full intent an axis gets 0.13. A component of 0 changes nothing, and drive is cleared
        // only at the end of the tick, so a stronger value already stored in the same direction
        // survives.
        const float m = drive_scale * move_intent[a];
        if (m > 0.0f)
            drive[a] = std::max(drive[a], m);
        else if (m < 0.0f)
            drive[a] = std::min(drive[a], m);
    }
    // 17. Water brakes a character that does not swim.
    if (drive.x == 0.0f && drive.y == 0.0f && drive.z == 0.0f && submersion > 0.0f && capsule_body != nullptr)
        physics.set_linear_velocity(capsule_body, capsule_body->linear_velocity * 0.9f);
}

// ---- climbing out of the water

void c_scene_object_character::update_climb_out(vx_physics_scene& physics)
{
    if (climb_out_ticks <= 0)
        return;
    // Counts down before use, so the path runs from just after its start at 99 to exactly its end
    // at 0. The climb also takes its first step in the tick that started it.
    const std::int32_t c = --climb_out_ticks;
    static constexpr vx_vec3 points[5] = {{0.0f, 0.64f, 0.0f},
                                          {0.0f, 1.24f, 0.0f},
                                          {0.0f, 1.24f, 0.6f},
                                          {0.0f, -0.64f, 0.6f},
                                          {0.0f, -0.64f, 0.0f}};
    // Shares of the path parameter for each leg, not distances: the first leg covers 0.6 in a
    // share of 1.0 and so runs slower than the second. Their sum must match the 3.28 below, or the
    // path would end early or be cut off.
    static constexpr float lengths[4] = {1.0f, 0.5f, 1.28f, 0.5f};
    const float t = 3.28f * (1.0f - static_cast<float>(c) / static_cast<float>(climb_out_start));
    float start = 0.0f;
    std::uint32_t i = 0;
    // Finds the leg that holds t. With 50 ticks left t is 1.64; the first two legs take 1.5, so
    // the third is 0.14 / 1.28 = 0.11 done and the pivot's height is about 1.03. Stopping at index
    // 3 leaves the last leg to absorb rounding at the end.
    for (; i < 3; ++i)
    {
        if (start + lengths[i] >= t)
            break;
        start += lengths[i];
    }
    const vx_vec3 p = points[i] + (points[i + 1] - points[i]) * ((t - start) / lengths[i]);
    const float y = look_replicated.yaw;
    // Turns the path about the vertical axis so that its z offset points where the character
    // looks. The yaw is read each tick, so the path follows the look during the climb.
    const vx_vec3 pivot(p.x * std::cos(y) + p.z * std::sin(y), p.y, -p.x * std::sin(y) + p.z * std::cos(y));
    if (ball_joint != nullptr && finite3(pivot))
        physics.set_constraint_ball_socket_pivot_a(ball_joint, pivot);
}

// ---- a ragdoll in the water

void c_scene_object_character::ragdoll_water_forces(c_resource_manager_deferred* resources,
                                                    vx_physics_scene& physics, c_water_effects* water_effects,
                                                    const vx_vec3& water_velocity, float level)
{
    const std::uint32_t n = ragdoll_bones.size();
    if (n == 0 || ragdoll_bones.at(0).body == nullptr)
        return;
    // The first bone's velocity stands for the whole ragdoll: each bone is pushed by the same
    // difference from the water, so the forces move the body as one instead of pulling the limbs
    // apart.
    const vx_vec3 b0 = ragdoll_bones.at(0).body->linear_velocity;
    const vx_vec3& u = water_velocity;
    const float dy = u.y - b0.y;
    const float per_bone = 1.0f / static_cast<float>(n);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        vx_physics_scene_object* body = ragdoll_bones.at(i).body;
        if (body == nullptr)
            continue;
        const vx_vec3d at = body->transform.translation();
        // How far the bone is in the water: 0 at half a unit above the surface, 0.5 at the surface
        // and 1 from half a unit below. Dividing the forces by the bone count keeps their total
        // independent of how many bones there are.
        const float f = clamp01(level + 0.5f - static_cast<float>(at.y));
        impulse(physics, body,
                {(u.x - b0.x) * 8.0f * f * per_bone * ticks_per_second,
                 (dy * 8.0f + 26.0f) * f * per_bone * ticks_per_second,
                 (u.z - b0.z) * 8.0f * f * per_bone * ticks_per_second});
        if (f > 0.1f)
            physics.set_activate(body);
        // Only the first bone can start a splash, so one fall makes one effect. Fully in the water
        // it must sink more than 2 faster than the water moves, after more than 30 ticks outside
        // it.
        if (i == 0 && dy * f * 4.0f > 8.0f && water_contact.ticks_out_of_water > 30)
        {
            splash_effect.reset();
            if (water_effects != nullptr)
                splash_effect = water_effects->spawn(resources, at, dy - 2.0f);
        }
        if (splash_effect && dy * f * 4.0f > 1.0f)
            splash_effect->add_bubbles(at, (dy - 2.0f) * 0.25f, 0.5f);
    }
}

// ---- the tick

void c_scene_object_character::simulate(const character_tick_context& context)
{
    if (context.physics == nullptr)
        return;
    vx_physics_scene& physics = *context.physics;
    character_surroundings* const surroundings = context.surroundings;
    const bool seated = attach_mode == e_mode::attach_seated;
    // True where this process decides the character's motion: characters of the AI and the local
    // player. Other players' characters are proxies.
    const bool simulated_here = char_type != 0 || is_local_player != 0;

    previous_velocity = velocity;
    // A velocity that is not finite is skipped, so the last good one remains for the animation and
    // the steps below.
    if (capsule_body != nullptr && finite3(capsule_body->linear_velocity))
        velocity = capsule_body->linear_velocity;
    // The order of these steps matters: the input must be taken before apply_input reads it, and
    // the ground test must come first because the jump depends on is_grounded.
    follow_ragdoll(physics, simulated_here);
    take_tick_input();
    push_by_tornado_wind(physics, surroundings);
    turn_head();
    test_ground(surroundings);
    apply_input(physics, surroundings);

    const vx_vec2 move_flat = normalised_or_x({move_intent.x, move_intent.z});
    // Below a speed of 0.1 the last move direction is kept, so move_yaw does not jump about while
    // the character stands.
    if (velocity.length_squared() > 0.01f)
        move_yaw = vx_vec2_signed_angle(move_flat, {0.0f, -1.0f});
    update_dive_blends();
    const bool backwards = update_facing(move_flat, seated);
    update_animation_playback(backwards);
    normalise_facing();

    // The submersion changes here, so the input and facing steps above worked with the last tick's
    // value and the steps below see the new one. The tick count must follow the water forces,
    // which use it to recognise a fresh entry, and rise_in_water must precede update_crouch
    // because it forces the crouch.
    update_water(context);
    count_water_ticks();
    rise_in_water(physics);
    update_crouch(physics);
    drive_walking_wheel(physics);
    // The motor runs against the sign of climb_input: climbing forward gives -1, or -2 when
    // sprinting. With no input the target speed is 0, so the motor holds the character in place on
    // the ladder.
    if (ladder_constraint != nullptr && ladder != nullptr && simulated_here)
        physics.set_constraint_slider_power(ladder_constraint, true, ladder_motor_force,
                                            -(sprint_active != 0 ? 2.0f : 1.0f) * climb_input);
    if (char_type == 0)
        play_footsteps(surroundings, seated);
    set_animation_inputs(simulated_here);
    drop_carried_when_due(physics);
    // Clears drive, move_intent and the sprint and walk flags, so a step that reads them belongs
    // above this line.
    end_tick(physics, seated);
    if (!network_is_authority() && seated)
        follow_seat_placement(physics);
    update_arm_pose();
}

// ---- steps of the tick, in their order

// A ragdoll pulls the character along; an index past the list takes the first entry.
void c_scene_object_character::follow_ragdoll(vx_physics_scene& physics, bool simulated_here)
{
    // A held character follows its ragdoll on every process, other modes only where the character
    // is simulated. The chosen bone matters only while held; otherwise the first one leads.
    if (ragdoll_bones.empty() || (attach_mode != e_mode::attach_held && !simulated_here))
        return;
    if (attach_mode != e_mode::attach_held)
        held_bone_index = 0;
    const std::uint32_t index =
        held_bone_index >= 0 && static_cast<std::uint32_t>(held_bone_index) < ragdoll_bones.size()
            ? static_cast<std::uint32_t>(held_bone_index)
            : 0;
    if (const vx_physics_scene_object* bone = ragdoll_bones.at(index).body)
    {
        const vx_vec3d b = bone->transform.translation();
        const vx_vec3d at = transform.translation();
        // Sideways the character goes exactly to the bone, but its height moves only once they are
        // more than 0.8 apart. With the bone at 10 and the character at 12 it comes down to 10.8,
        // so small bobbing does not shake it.
        double y = at.y;
        if (b.y - at.y < -0.8)
            y = b.y + 0.8;
        else if (b.y - at.y > 0.8)
            y = b.y - 0.8;
        move_to(physics, {b.x, y, b.z});
    }
}

// A character of the AI takes its controller's input; a player's proxy what its player sent.
void c_scene_object_character::take_tick_input()
{
    // The AI's input is cleared at the end of each tick and has to be written again before the
    // next. A local player's input is used as it already stands in the members.
    if (char_type != 0)
    {
        input_bits = ai_control.ai_input.bits;
        input_axes = ai_control.ai_input;
    }
    else if (is_local_player == 0)
    {
        take_network_input(*this);
    }
}

void c_scene_object_character::push_by_tornado_wind(vx_physics_scene& physics,
                                                    character_surroundings* surroundings)
{
    if (surroundings == nullptr || !is_walking_mode(attach_mode) || !surroundings->any_tornado_active())
        return;
    const vx_vec3d at = transform.translation();
    const vx_vec3 w = surroundings->wind_at(at);
    // A zone factor of 1 blocks the wind entirely, as does standing in a vehicle's water. Sideways
    // the push is a quarter of the vertical one: a wind of (10, 2, 0) in the open gives (75, 60,
    // 0).
    const float g = 1.0f - surroundings->zone_factor_at(at);
    const float h = in_vehicle_water != 0 ? 0.0f : 1.0f;
    impulse(physics, capsule_body,
            {w.x * 30.0f * 0.25f * g * h, w.y * 30.0f * g * h, w.z * 30.0f * 0.25f * g * h});
}

void c_scene_object_character::turn_head()
{
    const vx_vec2 a = horizontal_forward(column2(get_world_transform(true, true)));
    const vx_vec2 c = capsule_body != nullptr ? horizontal_forward(column2(capsule_body->transform))
                                              : horizontal_forward(column2(transform));
    const float y0 = is_local_player != 0 ? look_local.yaw : look_replicated.yaw;
    const vx_vec2 up(0.0f, 1.0f);
    // The head angle is the look yaw measured against the body's present heading, wrapped so that
    // the shorter way round is taken.
    float v = wrap_angle(y0 + vx_vec2_signed_angle(c, up) - vx_vec2_signed_angle(a, up) - pi);
    float r = 0.5f;
    if (is_death_screen != 0 && is_local_player != 0)
    {
        // On the death screen the head turns more slowly, and a look beyond the limit brings it
        // back to the middle instead of holding it at the side.
        r = 0.1f;
        if (v < -back_angle || v > back_angle)
            v = 0.0f;
    }
    v = std::clamp(v, -back_angle, back_angle);
    // Covers the given share of the remaining way each tick: at 0.5 a turn from 0 to 1 passes 0.5,
    // 0.75 and 0.875. Both ends lie within the turn limit, so the head passes the front and does
    // not swing through the back.
    head_yaw += (v - head_yaw) * r;
    // Moves towards the target that update_crouch set in the previous tick, since that step comes
    // later.
    crouch_blend.update();
}

// Grounded while the ground ghost touches anything; what it stands on is remembered for a while.
void c_scene_object_character::test_ground(character_surroundings* surroundings)
{
    const auto* ground = static_cast<const vx_physics_ghost_object*>(ghost_ground);
    is_grounded = ground != nullptr && !ground->contacts.empty() ? 1 : 0;
    ground_ids = {};
    if (ground != nullptr && surroundings != nullptr)
    {
        // Stops at the first contact for which an owner is found. Touching something without one
        // still makes the character grounded, with empty ids.
        for (const vx_physics_contact& contact : ground->contacts)
        {
            if (contact.other != nullptr && surroundings->ground_owner(*contact.other, ground_ids))
                break;
        }
    }
    if (is_grounded != 0)
    {
        last_ground_ids = ground_ids;
        // Refilled on each tick on the ground. In the air it counts down from 60, and the 60th
        // tick without contact forgets the last ground; a shorter hop keeps it.
        ground_memory_ticks = ground_memory_start;
    }
    else if (ground_memory_ticks <= 0 || --ground_memory_ticks <= 0)
    {
        last_ground_ids = {};
        ground_memory_ticks = ground_memory_start;
    }
}

void c_scene_object_character::update_dive_blends()
{
    dive_blend.set_target(
        is_diving != 0 || (animation_controller.locomotion_mode == c_animation_controller::mode_swimming &&
                           animation_controller.speed_level == 2)
            ? 1.0f
            : 0.0f);
    if (is_local_player != 0 && is_diving == 0 &&
        animation_controller.locomotion_mode == c_animation_controller::mode_swimming)
    {
        // How deep the eyes are under a surface taken slightly higher than the real one: with the
        // water at 0, the eyes at -0.05 and the head view's 0.3 this gives 0.35. At 0 or below and
        // from 1 on the effect is off. The water level is that of the last tick.
        const float d = water_level + (eye_from_head != 0 ? 0.3f : 0.15f) -
                        static_cast<float>(eye_position(true, true).y);
        eye_under_surface_blend.set_target(d > 0.0f && d < 1.0f ? d : 0.0f);
    }
    else
    {
        eye_under_surface_blend.set_target(0.0f);
    }
    dive_blend.update();
    eye_under_surface_blend.update();
}

// Turns the facing toward the move, within the tolerance of the look; true when walking backwards.
bool c_scene_object_character::update_facing(const vx_vec2& move_flat, bool seated)
{
    bool backwards = false;
    // The facing vector points away from where the body faces, which is why directions are
    // subtracted from it below and the look is negated for the tolerance test.
    const vx_vec2 look_forward = horizontal_forward(look_rotation(false).column(2));
    const float b = body_turn_rate;
    if (is_diving != 0)
    {
        vx_vec3 d = look_rotation(false).column(2);
        if (move_intent.length_squared() > 0.01f)
            d = move_intent;
        d.normalise();
        facing -= d * b;
    }
    else if (seated || ladder != nullptr)
    {
        // On a seat or a ladder the body follows the capsule and neither the input nor the look
        // turns it. The factor 0.5 gives the same length that normalise_facing leaves on land.
        const vx_vec3 column = column2(capsule_body != nullptr ? capsule_body->transform : transform);
        facing = column * -0.5f;
    }
    else if (drive.length_squared() > move_epsilon && move_intent.length_squared() > move_epsilon)
    {
        // A move more than 99 degrees off the look counts as walking backwards. The step is then
        // reversed, so the body keeps its front towards the look while the legs go back.
        const float a = wrap_angle(vx_vec2_signed_angle(move_flat, look_forward));
        backwards = a < -back_angle || a > back_angle;
        vx_vec3 m = move_intent;
        m.normalise();
        facing -= m * (b * (backwards ? -1.0f : 1.0f));
    }
    if (!seated && ladder == nullptr)
    {
        const vx_vec2 g = normalised_or_x({facing.x, facing.z});
        // Limits how far the body may lag behind the look. Within the tolerance nothing happens;
        // beyond it the facing is turned only by the excess: an angle of 1.3 with a tolerance of
        // 1.0 gives a turn of 0.3.
        const float a = wrap_angle(vx_vec2_signed_angle({-look_forward.x, -look_forward.y}, g));
        const float t = facing_tolerance;
        float theta = 0.0f;
        if (a < -t)
            theta = a + t;
        else if (a > t)
            theta = a - t;
        if (theta != 0.0f)
        {
            const float x = facing.x;
            const float z = facing.z;
            facing.x = x * std::cos(theta) + z * std::sin(theta);
            facing.z = -x * std::sin(theta) + z * std::cos(theta);
        }
    }
    return backwards;
}

// The controller reads the velocity; clips play backwards on the ground when walking backwards; the
// controller starts once the body mesh holds clips.
void c_scene_object_character::update_animation_playback(bool backwards)
{
    animation_controller.update(velocity);
    const float target =
        animation_controller.locomotion_mode == c_animation_controller::mode_ground && backwards ? -1.0f
                                                                                                 : 1.0f;
    // Covers a quarter of the remaining way each tick, so the clip slows down before it reverses:
    // from 1 to -1 it passes 0.5, 0.125 and about -0.16.
    animation_controller.playback_factor += (target - animation_controller.playback_factor) * 0.25f;
    if (!animation_controller.is_initialised)
    {
        // The start is tried again each tick until the body mesh has clips, so a mesh that arrives
        // late needs no extra call.
        const c_skinned_mesh_instance& body = part_meshes[part_body].instance;
        if (!body.clips().empty())
            animation_controller.init(body, sprint_factor);
    }
}

void c_scene_object_character::normalise_facing()
{
    // A vector that is not finite or nearly zero cannot be normalised usefully and is replaced by
    // straight up. On land the step below then removes the vertical part.
    if (!finite3(facing) || facing.length_squared() < 0.0001f)
        facing = {0.0f, 1.0f, 0.0f};
    // The length kept here is the weight of the old direction: the next tick adds a step of
    // body_turn_rate to it, so without this the facing would grow and turn ever more slowly.
    // Halving it on land makes turning quicker there than in the water.
    facing.normalise();
    if (submersion == 0.0f)
        facing = {0.5f * facing.x, 0.0f, 0.5f * facing.z};
}

// ---- water

// The water around the character (a vehicle's compartment, else the ocean): sets the water members
// and the submersion, gives the water's velocity and the height above the surface.
vx_vec3 c_scene_object_character::measure_water(const character_tick_context& context, float& y_rel)
{
    // The vehicle values are cleared first, so a character that has left a flooded compartment
    // does not keep its ids and level.
    in_vehicle_water = 0;
    water_vehicle_id = 0;
    water_body_index = 0;
    water_compartment = 0;
    vehicle_water_level = 0.0f;
    const vx_vec3d p = transform.translation();
    vx_vec3 u;
    if (context.surroundings != nullptr)
    {
        character_vehicle_water found;
        if (context.surroundings->vehicle_water_at(eye_position(eye_from_head != 0, true), p, found))
        {
            in_vehicle_water = 1;
            water_vehicle_id = found.vehicle_id;
            water_body_index = found.body_index;
            water_compartment = found.compartment;
            vehicle_water_level = found.level;
            u = found.velocity;
        }
    }
    water_level = 0.0f;
    y_rel = 0.0f;
    if (in_vehicle_water != 0)
    {
        water_level = vehicle_water_level;
        // Measures from a point 0.25 above the character's origin. The submersion is 0 when that
        // point is 0.2 above the surface, 0.5 at it and 1 at 0.2 below, so the whole change
        // happens within a height of 0.4.
        y_rel = static_cast<float>(p.y) + 0.25f - water_level;
        submersion = clamp01((y_rel - 0.2f) / -0.4f);
    }
    else
    {
        const ocean_surface_sample surface = ocean_get_surface(context.ocean, {p.x, p.y + 0.25, p.z});
        const float h = static_cast<float>(surface.point.y);
        water_level = h;
        y_rel = static_cast<float>(p.y) + 0.25f - h;
        submersion = clamp01((y_rel - 0.2f) / -0.4f);
        // The ocean's current counts only as far as the character is submerged and fades with
        // depth: half of it is left 5 below the surface and nothing from 10 on. The water in a
        // vehicle gives its velocity unscaled.
        u = surface.water_velocity * submersion *
            clamp01(1.0f - (h - (static_cast<float>(p.y) + 0.25f)) / 10.0f);
    }
    return u;
}

void c_scene_object_character::update_water(const character_tick_context& context)
{
    vx_physics_scene& physics = *context.physics;
    const float old = submersion;
    float y_rel = 0.0f;
    vx_vec3 u = measure_water(context, y_rel);
    if (!std::isfinite(submersion))
        submersion = 0.0f;
    if (!finite3(u))
        u = {};
    // Drag sets in well before the body is submerged: it is 0 at 1.8 above the surface, 0.5 at 1.0
    // and already full at 0.2, where the submersion only begins.
    const float drag = clamp01((y_rel - 1.8f) / -1.6f);
    // The collision flags are renewed only when the character enters or leaves the water. This
    // comes before the return below, so a carried character gets them too but no water forces.
    if ((submersion > 0.0f) != (old > 0.0f))
        apply_collision_flags(physics);
    if (attach_mode == e_mode::attach_carried)
        return;
    if (!ragdoll_bones.empty())
        ragdoll_water_forces(context.resources, physics, context.water_effects, u, water_level);
    else if (capsule_body != nullptr)
        capsule_water_forces(context, u, drag);
    // Swimming strokes need more than a quarter of the body in the water. Full impairment leaves
    // 0.25 of their strength. The push goes to the capsule even while a ragdoll exists.
    if (attach_mode != e_mode::attach_held && submersion > 0.25f)
    {
        const float q = (1.0f - swim_impairment) * 0.75f + 0.25f;
        impulse(physics, capsule_body,
                {move_intent.x * 3.5f * q * ticks_per_second, move_intent.y * 12.0f * q * ticks_per_second,
                 move_intent.z * 3.5f * q * ticks_per_second});
    }
}

// The water carries the capsule with it and lifts it; a fast entry splashes.
void c_scene_object_character::capsule_water_forces(const character_tick_context& context,
                                                    const vx_vec3& water_velocity, float drag)
{
    vx_physics_scene& physics = *context.physics;
    const vx_vec3& u = water_velocity;
    const vx_vec3d p = transform.translation();
    const float s = submersion;
    const vx_vec3 v = capsule_body->linear_velocity;
    // The lift grows with the submersion and is added even when the body moves along with the
    // water. A diver gets 9 instead of 12, which makes staying down easier.
    const float lift = (is_diving != 0 ? 9.0f : 12.0f) * s;
    impulse(physics, capsule_body,
            {(u.x - v.x) * 2.0f * s * ticks_per_second, ((u.y - v.y) * 2.0f * s + lift) * ticks_per_second,
             (u.z - v.z) * 2.0f * s * ticks_per_second});
    physics.set_damping(capsule_body, 0.0f, 0.05f + 0.9f * drag);
    // The water's upward push from the speed difference: sinking at 4 in still water while half
    // submerged gives 4. A new splash also needs more than 30 ticks out of the water, so bobbing
    // at the surface does not start one each time.
    const float k = (u.y - v.y) * 2.0f * s;
    if (k > 1.0f && water_contact.ticks_out_of_water > 30)
    {
        splash_effect.reset();
        if (context.water_effects != nullptr)
            splash_effect = context.water_effects->spawn(context.resources, p, k - 2.0f);
    }
    if (splash_effect && k > 1.0f)
        splash_effect->add_bubbles(p, k - 2.0f, 0.5f);
}

void c_scene_object_character::count_water_ticks()
{
    if (water_contact.count(submersion))
        splash_effect.reset();
}

// In the water the lower capsule rises to the middle and the wheel to the centre.
void c_scene_object_character::rise_in_water(vx_physics_scene& physics)
{
    // Uses the submersion just measured, so coming up to less than 0.9 ends the dive in the same
    // tick.
    if (is_diving != 0 && submersion < 0.9f)
        is_diving = 0;
    // Overrides the zero that apply_input stores while in the water. The character thus counts as
    // crouched when swimming and needs the release delay and free space overhead to stand up after
    // leaving it.
    if (submersion > 0.0f)
        crouch_requested = 1;
    in_water_blend.set_target(submersion > 0.0f ? 1.0f : 0.0f);
    in_water_blend.update();
    if (in_water_blend.is_blending())
    {
        const float w = in_water_blend.get();
        vx_mat4d frame_a;
        // The joint offset goes from 0.45 on land to -0.232 in the water, and the wheel's pivot
        // below from -0.64 to 0. The joints are written only while the blend runs, so nothing is
        // sent once it has settled.
        frame_a.set_translation({0.0, static_cast<double>(lower_frame - lower_rise_in_water * w), 0.0});
        if (fixed_joint != nullptr)
            physics.set_constraint_fixed_frames(fixed_joint, frame_a, vx_mat4d());
        if (ball_joint != nullptr)
            physics.set_constraint_ball_socket_pivot_a(ball_joint,
                                                       {0.0f, wheel_pivot * w - wheel_pivot, 0.0f});
    }
}

// ---- walking

// A crouch starts at once and ends after its delay when nothing is overhead.
void c_scene_object_character::update_crouch(vx_physics_scene& physics)
{
    // The lowering when crouched on land is 0.6 of the capsule's full height: -0.6 * (0.44 + 1.16)
    // = -0.96. In the water it is 0 although is_crouched is set.
    crouch_blend.set_target(
        is_crouched != 0 && submersion <= 0.0f ? -0.6f * (2.0f * capsule_radius + capsule_height) : 0.0f);
    if (second_body == nullptr)
        return;
    // This ghost tells whether there is room to stand up. Any contact keeps the character crouched
    // after the delay has run out, and the test repeats each tick until the space is free.
    const auto* overlap = static_cast<const vx_physics_ghost_object*>(ghost_overlap);
    if (crouch_requested != 0)
    {
        if (is_crouched == 0)
        {
            is_crouched = 1;
            // Filled only when a crouch begins and counted down only while none is requested.
            // Pressing the key again before standing up pauses the delay but does not refill it.
            crouch_release_countdown = crouch_release_delay;
            apply_collision_flags(physics);
        }
    }
    else if (crouch_release_countdown > 0)
    {
        --crouch_release_countdown;
    }
    else if (is_crouched != 0 && (overlap == nullptr || overlap->contacts.empty()) &&
             (is_diving == 0 || submersion < 0.95f))
    {
        is_crouched = 0;
        apply_collision_flags(physics);
    }
    const float t = is_crouched != 0 && submersion <= 0.0f ? 1.0f : 0.0f;
    // Goes a fifth of the remaining way each tick: 0.2, 0.36, 0.488 and so on towards 1.
    crouch_amount += (t - crouch_amount) * 0.2f;
}

// The walking drive spins the wheel; in the air the drive pushes it instead.
void c_scene_object_character::drive_walking_wheel(vx_physics_scene& physics)
{
    if (!is_walking_mode(attach_mode) || third_body == nullptr)
        return;
    const float k = (1.0f - walk_impairment) * 0.25f + 0.75f;
    // Slows the wheel while it rises, so it cannot drive the character up at full speed: an upward
    // speed of 5 divides the spin by 4. Falling does not change it.
    const float s = 1.0f / (std::max(0.0f, third_body->linear_velocity.y) * 0.6f + 1.0f);
    const float flat = drive.x * drive.x + drive.z * drive.z;
    // Rolling along z needs a spin about x, and rolling along x a negative spin about z. A full
    // drive of 0.13 gives 26 before the two factors.
    const vx_vec3 spin(wheel_spin * k * s * drive.z, 0.0f, -wheel_spin * k * s * drive.x);
    if (finite3(spin))
        physics.set_angular_velocity(third_body, spin);
    // Without a drive the wheel is almost barred from turning, which makes it act as a brake; a
    // free wheel would let the character roll down slopes.
    physics.set_angular_factor(third_body, (k * s) * (k * s) * flat < 1e-7f ? 0.0001f : 1.0f);
    physics.set_activate(third_body);
    if (is_grounded == 0 && flat > 1e-7f)
    {
        const vx_vec2 n = normalised_or_x({drive.x, drive.z});
        // The push in the air depends on the drive's direction and not on its size, so walking
        // slowly steers as strongly as the normal pace; only a sprint changes it.
        const float f = 5.0f * (sprint_active != 0 ? sprint_factor_water : 1.0f);
        impulse(physics, third_body,
                {0.6f * f * n.x * ticks_per_second, 0.0f, 0.6f * f * n.y * ticks_per_second});
        physics.set_activate(third_body);
    }
}

// Footsteps and landings of a player's character: the sound variants and the noise creatures hear.
void c_scene_object_character::play_footsteps(character_surroundings* surroundings, bool seated)
{
    const bool can_step = is_grounded != 0 && std::sqrt(drive.x * drive.x + drive.z * drive.z) > 0.01f &&
                          submersion < 0.25f && !seated && ladder == nullptr;
    if (can_step)
    {
        // One step every 50 ticks walking, 30 at normal pace and 15 sprinting. The count is kept
        // while standing, so stopping and starting again does not delay the next step.
        const std::int32_t interval = walk_active != 0 ? 50 : (sprint_active != 0 ? 15 : 30);
        if (++footstep_ticks >= interval)
        {
            footstep_ticks = 0;
            footstep_index = draw_variant(footstep_index, 10);
            if (surroundings != nullptr)
                surroundings->add_noise(transform.translation(), 5.0f);
        }
    }
    ++jump_counter;
    ++land_counter;
    if (is_grounded == 0 && submersion <= 0.5f)
        ++sound_air_ticks;
    // A landing needs the change from air to ground, more than 20 ticks in the air, and more than
    // 5 ticks since both the last jump and the last landing. Short losses of contact on uneven
    // ground therefore stay silent.
    if (is_grounded != 0 && was_grounded == 0 && jump_counter > 5 && land_counter > 5 &&
        static_cast<float>(sound_air_ticks) > 20.0f)
    {
        last_land_index = draw_variant(last_land_index, 3);
        land_counter = 0;
        if (!seated && ladder == nullptr &&
            !land_sounds[static_cast<std::uint32_t>(last_land_index)].is_empty() && surroundings != nullptr)
            surroundings->add_noise(transform.translation(), 10.0f);
    }
    // Tests the previous tick's ground flag, so it must come before that flag is renewed: on the
    // landing tick the air time is still there for the test above and is cleared one tick later.
    if (was_grounded != 0 || submersion > 0.5f)
        sound_air_ticks = 0;
    was_grounded = is_grounded;
}

// ---- animation

// The air time, then what the animation controller is told: crouching, under water, the speed
// level, the locomotion mode, carrying; an action the move cancels; the place on a ladder.
void c_scene_object_character::set_animation_inputs(bool simulated_here)
{
    // Must run before the mode is chosen below, which compares air_ticks. A playing jump clip
    // keeps the count going even if the ground is touched again.
    if ((is_grounded == 0 && submersion == 0.0f) ||
        (animation_controller.is_initialised && named(playing(animation_controller), "jump")))
        ++air_ticks;
    else
        air_ticks = 0;
    if (animation_frozen == 0 && simulated_here)
    {
        animation_controller.set_crouching(is_crouched != 0);
        animation_controller.set_underwater(submersion == 1.0f);
        std::int32_t level = 0;
        if (submersion == 0.0f)
        {
            if (drive.x * drive.x + drive.z * drive.z > 0.0001f)
            {
                // The squared length shows the pace: normal pace gives 1 and level 2, an outfit
                // factor of 0.7 gives 0.49 and level 1, and level 3 needs a speed factor above
                // about 1.32.
                const float m = move_intent.length_squared();
                level = m < 0.6f ? 1 : (m > 1.75f ? 3 : 2);
            }
        }
        else
        {
            const vx_vec3 v = capsule_body != nullptr ? capsule_body->linear_velocity : velocity;
            // In the water either real movement, above a speed of about 1.73, or the wish to move
            // is enough: a full drive of 0.13 squares to 0.0169. Drifting in a strong current
            // therefore also gives level 2.
            level = v.x * v.x + v.z * v.z > 3.0f || drive.length_squared() > 0.01f ? 2 : 0;
        }
        animation_controller.set_speed_level(level);
        animation_controller.set_locomotion_mode(locomotion_mode());
        animation_controller.is_grounded = is_grounded != 0;
        animation_controller.set_carrying(attach_mode == e_mode::attach_carrying_character ||
                                          attach_mode == e_mode::attach_carrying_creature);
    }
    if (animation_controller.action != nullptr &&
        (submersion > 0.0f || animation_controller.speed_level != 0))
    {
        // Moving or entering the water ends an action, but jumps, landings and the climb out are
        // kept because they are played while moving or wet.
        const animation_slot* action = animation_controller.action;
        if (!named(action, "jump") && !named(action, "jump_landing_idle") &&
            !named(action, "jump_landing_jog") && !named(action, "climb_onto_surface"))
            animation_controller.set_action(nullptr);
    }
    if (ladder != nullptr && ladder_constraint != nullptr)
        animation_controller.ladder_position = -ladder_constraint->get_position();
}

// ---- the end of the tick

// A carried character being dropped leaves its carrier once the countdown is over.
void c_scene_object_character::drop_carried_when_due(vx_physics_scene& physics)
{
    if (drop_pending == 0)
        return;
    // A countdown of 3 waits three ticks and releases in the fourth. drop_pending stays set until
    // then.
    if (drop_countdown > 0)
    {
        --drop_countdown;
        return;
    }
    // The joint goes first, so the carried body is no longer tied to the carrier when it gets its
    // own body mode back.
    if (carry_constraint != nullptr)
        physics.destroy_constraint_fixed(carry_constraint);
    carry_constraint = nullptr;
    attach_mode = e_mode::attach_none;
    if (c_scene_object_character* c = carried_object != nullptr ? carried_object->as_character() : nullptr)
    {
        carried_object = nullptr;
        c->attach_mode = e_mode::attach_none;
        c->carrier = nullptr;
        c->set_body_mode(physics, true);
        // Lets the carrier's ground and overlap ghosts detect the dropped character's bodies and
        // ghosts again, so the carrier can stand on it and is kept from rising underneath it.
        for (vx_physics_scene_object* own : {ghost_ground, ghost_overlap})
        {
            auto* ghost = static_cast<vx_physics_ghost_object*>(own);
            if (ghost == nullptr)
                continue;
            for (vx_physics_scene_object* other : {c->capsule_body, c->second_body, c->third_body})
            {
                if (other != nullptr)
                    physics.set_ghost_ignore_collisions(ghost, other, false);
            }
            for (vx_physics_scene_object* other : {c->ghost_ground, c->ghost_overlap})
            {
                if (other != nullptr)
                    physics.set_ghost_ignore_collisions_ghost(
                        ghost, static_cast<vx_physics_ghost_object*>(other), false);
            }
        }
    }
    drop_pending = 0;
}

// The climb out goes on, the tick's intents are cleared and each kind of character ends its tick.
void c_scene_object_character::end_tick(vx_physics_scene& physics, bool seated)
{
    // Comes after rise_in_water, which may set the same pivot, so the climb's pivot is the later
    // command. Its last point, 0.64 below the centre, is the pivot used on land.
    update_climb_out(physics);
    // Saved before the clearing below, so the intent of this tick can still be read after it.
    last_move_intent = move_intent;
    drive = {};
    move_intent = {};
    sprint_active = 0;
    walk_active = 0;
    if (char_type != 0)
    {
        // Clearing the input makes the AI ask for each action anew; a button left set would
        // otherwise stay held.
        ai_control.ai_input.bits = {};
        ai_control.ai_input.axes = {};
        ai_control.ai_input.flags = {1, 255, 1, 1};
    }
    // A player's character is its player's proxy; one its player left walks by itself.
    else if (is_local_player == 0 && without_player == 0 && !seated && ladder == nullptr)
    {
        // A proxy is moved by what its player's process sends, so its own walking is off and its
        // capsules may not rotate. The flags must be set before apply_collision_flags is called
        // below.
        body_mode_kinematic = 1;
        body_mode_walking = 0;
        for (vx_physics_scene_object* body : {capsule_body, second_body})
        {
            if (body == nullptr)
                continue;
            physics.set_angular_factor(body, 0.0f);
            physics.set_angular_velocity(body, vx_vec3());
        }
        apply_collision_flags(physics);
    }
    if (capsule_body != nullptr)
        physics.set_activate(capsule_body);
    ticked = 1;
    if (emp_ticks > 0)
        --emp_ticks;
}

// On processes that are not the authority a seated character sits where its seat says.
void c_scene_object_character::follow_seat_placement(vx_physics_scene& physics)
{
    // A ragdoll is left to its bones, and without a seat there is no place to take.
    if (!ragdoll_bones.empty() || seat == nullptr)
        return;
    seat_placement placement;
    // Runs after the other steps that move the character, so the seat's placement is the last one
    // queued. When the seat gives none, the character stays where it is.
    if (seat->get_seat_placement(placement))
    {
        set_rotation(physics, placement.rotation);
        set_position(physics, placement.position);
    }
}
