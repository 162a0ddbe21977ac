/*
 * Steers the look and the idle gestures of characters of types 1 and 2, one tick at a time. The
 * player checks only write a target yaw; the smoothing step later moves the actual look towards it
 * and replicates the result. The list refresh collects the animations from which the gesture step
 * picks. Timers, target, list and index live in the character's ai_control, so they carry over
 * between ticks.
 */
#include "world/characters/object/character_idle.h"

#include "engine/core/math/vx_vec.h"
#include "engine/core/random.h"
#include "world/characters/object/c_scene_object_character.h"

#include <cmath>

namespace
{

// The share of the remaining difference covered by each smoothing step. From 0 towards 1, two
// steps reach 0.19 when standing and 0.75 in state 5.
constexpr float smooth_standing = 0.1f;
constexpr float smooth_state_5 = 0.5f;
// The look turns to a near player only when the player is more than this off its back (radians).
constexpr float behind_angle = 1.0f;

bool runs_idle(const c_scene_object_character& character)
{
    return character.char_type == 1 || character.char_type == 2;
}

std::int32_t state_of(const c_scene_object_character& character)
{
    return character.logic_state.movement_state;
}

// The horizontal offset to the player as f32 and its unit direction ((1, 0) at distance 0).
vx_vec2 offset_to(const c_scene_object_character& player, const c_scene_object_character& character)
{
    // Subtracting before narrowing to float keeps the offset exact enough far from the world's
    // origin.
    const vx_vec3d d = player.position() - character.position();
    return {static_cast<float>(d.x), static_cast<float>(d.z)};
}

vx_vec2 direction_of(const vx_vec2& offset)
{
    const float length = std::sqrt(offset.x * offset.x + offset.y * offset.y);
    // The negated test also catches a NaN length, which a plain comparison with zero would let
    // through.
    if (!(length > 0.0f) || !std::isfinite(length))
        return {1.0f, 0.0f};
    return {offset.x / length, offset.y / length};
}

// Yaw 0 looks along +z and yaw half pi along +x; the second component holds z.
vx_vec2 facing_of(float yaw)
{
    return {std::sin(yaw), std::cos(yaw)};
}

void set_target_yaw(c_scene_object_character& character, float yaw)
{
    // A yaw that is not finite leaves the previous target in force.
    if (std::isfinite(yaw))
        character.ai_control.look_target.yaw = yaw;
}

void smooth_look(c_scene_object_character& character)
{
    const std::int32_t state = state_of(character);
    if (state != 0 && state != 5)
        return;
    const float factor = state == 0 ? smooth_standing : smooth_state_5;
    character_logic_state& logic = character.logic_state;
    const character_look& target = character.ai_control.look_target;
    // The difference is not wrapped at a full turn. The player checks build their target as the
    // current yaw plus a signed angle, which keeps the two close enough for this.
    const float yaw = logic.look_yaw + (target.yaw - logic.look_yaw) * factor;
    const float pitch = logic.look_pitch + (target.pitch - logic.look_pitch) * factor;
    if (!std::isfinite(yaw) || !std::isfinite(pitch))
        return;
    // Once the look has settled, nothing is replicated.
    if (yaw == logic.look_yaw && pitch == logic.look_pitch)
        return;
    logic.look_yaw = yaw;
    logic.look_pitch = pitch;
    character.set_look_replicated(yaw, pitch);
}

void turn_to_close_player(const c_scene_object_character* player, c_scene_object_character& character)
{
    const std::int32_t state = state_of(character);
    if (player == nullptr || (state != 0 && state != 5))
        return;
    const vx_vec2 offset = offset_to(*player, character);
    const float limit = character_idle_turn_distance * character_idle_turn_distance;
    // Compares squares to avoid a root; the negated form also turns away a NaN offset.
    if (!(offset.x * offset.x + offset.y * offset.y < limit))
        return;
    const float yaw = character.logic_state.look_yaw;
    // With yaw 0 and the player along +x, the signed angle is half pi, and that yaw faces the
    // player.
    set_target_yaw(character, yaw + vx_vec2_signed_angle(direction_of(offset), facing_of(yaw)));
}

void refresh_idle_list(c_scene_object_character& character)
{
    // The logic thread's scratch list; it keeps its storage.
    static thread_local vx_ring_array<animation_slot*> current;
    character.animation_controller.collect_idle_animations(current);
    character_ai_control& ai = character.ai_control;
    // An equal count keeps the stored list and its index, so the gesture sequence runs on
    // undisturbed.
    if (current.size() == ai.idle_animations.size())
        return;
    ai.idle_animations.clear_keeping_storage();
    for (animation_slot* slot : current)
        ai.idle_animations.push_back(slot);
    const std::uint32_t n = random_next();
    // An empty list must not reach the modulo, which would divide by zero.
    ai.idle_index = current.empty() ? 0 : static_cast<std::uint16_t>(n % current.size());
}

bool free_for_gesture(const c_scene_object_character& character)
{
    const std::int32_t state = state_of(character);
    const bool state_allows = state == 0 || state == 2 || state == 3 || state == 5 || state == 7;
    return state_allows && character.animation_controller.action == nullptr &&
           character.logic_state.speed_squared == 0.0f;
}

void gesture(c_scene_object_character& character)
{
    character_ai_control& ai = character.ai_control;
    const std::uint16_t was = ai.idle_countdown;
    // At 0 this wraps to 65535, but the new interval replaces it below. A countdown of 3 fires on
    // the fourth call.
    ai.idle_countdown = static_cast<std::uint16_t>(was - 1u);
    if (was != 0)
        return;
    // The interval restarts before the checks, so a character that is not free now waits out a
    // full new one.
    ai.idle_countdown = character_gesture_interval(ai.idle_min_ticks, ai.idle_max_ticks, random_next());
    if (ai.idle_animations.empty() || !free_for_gesture(character))
        return;
    c_animation_controller& animation = character.animation_controller;
    // With no player near, this set plays its ground idle and leaves the list index where it was.
    if (ai.player_near == 0 && animation.idle_set == 1)
    {
        animation.set_action(animation.ground_idle);
        return;
    }
    // Wraps at the end of the list: with three entries, index 2 is followed by 0.
    ai.idle_index = static_cast<std::uint16_t>((ai.idle_index + 1u) % ai.idle_animations.size());
    animation.set_action(
        static_cast<animation_slot*>(const_cast<void*>(ai.idle_animations.at(ai.idle_index))));
}

} // namespace

// A limit of 3 is due on every fourth call, and a limit of 0 on every call.
bool character_idle_timer_due(std::int32_t& counter, std::int32_t limit)
{
    const bool due = counter >= limit;
    counter = due ? 0 : counter + 1;
    return due;
}

std::uint16_t character_gesture_interval(std::uint16_t min, std::uint16_t max, std::uint32_t n)
{
    if (max <= min)
        return min;
    // The maximum itself is never reached: 100, 200 and n = 250 give 150. The test above keeps the
    // divisor above zero.
    return static_cast<std::uint16_t>(min + n % static_cast<std::uint32_t>(max - min));
}

// On an early return for a null player or another state, player_near keeps its last value, which
// gesture still reads.
void character_face_player(const c_scene_object_character* player, c_scene_object_character& character)
{
    if (player == nullptr || state_of(character) != 0)
        return;
    const vx_vec2 offset = offset_to(*player, character);
    const float limit = character_idle_near_distance * character_idle_near_distance;
    const bool near = offset.x * offset.x + offset.y * offset.y < limit;
    character.ai_control.player_near = near ? 1 : 0;
    if (!near)
        return;
    const vx_vec2 dir = direction_of(offset);
    float b = 0.0f;
    float pitch = 0.0f;
    character.look_angles(b, pitch);
    const vx_vec2 back{-std::sin(b), -std::cos(b)};
    // For a look along +z, a player straight ahead is pi off the back and is turned to; one
    // straight behind is 0 off and leaves the target alone.
    if (!(std::fabs(vx_vec2_signed_angle(dir, back)) > behind_angle))
        return;
    const float yaw = character.logic_state.look_yaw;
    set_target_yaw(character, yaw + vx_vec2_signed_angle(dir, facing_of(yaw)));
}

void character_idle_tick(const c_scene_object_character* player, c_scene_object_character& character)
{
    if (!runs_idle(character))
        return;
    character_ai_control& ai = character.ai_control;
    // Smoothing runs first, so a target set further down is not followed before the next smoothing
    // step.
    if (character_idle_timer_due(ai.look_smooth_counter, ai.look_smooth_period))
        smooth_look(character);
    if (character_idle_timer_due(ai.look_at_counter, ai.look_at_period))
        character_face_player(player, character);
    if (character_idle_timer_due(ai.turn_to_counter, ai.turn_to_period))
        turn_to_close_player(player, character);
    if (character_idle_timer_due(ai.idle_list_counter, ai.idle_list_period))
        refresh_idle_list(character);
    // Runs every tick, after the refresh, so the index it advances belongs to the current list.
    gesture(character);
}
