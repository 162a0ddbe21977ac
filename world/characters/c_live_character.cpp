/*
 * Implements the small state changes and queries that the per-tick logic makes on a live
 * character: its locomotion class, a step towards a goal, how deep it stands in water, its trail
 * and the rope it carries. Each works directly on the character's own fields.
 */
#include "world/characters/c_live_character.h"

#include <algorithm>
#include <cmath>

c_live_character::c_live_character()
    : reload_blend(0.0f, 20.0f, e_blend_mode_linear, e_blend_kind_power),
      grip_blend(0.0f, 20.0f, e_blend_mode_linear, e_blend_kind_power),
      raise_blend(0.0f, 20.0f, e_blend_mode_linear, e_blend_kind_power),
      first_person_blend(0.0f, 20.0f, e_blend_mode_linear, e_blend_kind_power)
{
}

std::int32_t c_live_character::locomotion_class() const
{
    if (speed_squared <= 0.0f)
    {
        return locomotion_still;
    }
    if (movement_state == character_movement_in_water)
    {
        return locomotion_walking;
    }
    // The limits apply to the squared speed, so they lie near speeds of 0.77 and 1.32. Exactly 0.6
    // or 1.75 counts as walking.
    if (speed_squared < 0.6f)
    {
        return locomotion_slow;
    }
    return speed_squared > 1.75f ? locomotion_running : locomotion_walking;
}

vx_mat3 c_live_character::look_rotation() const
{
    return vx_mat3_rotation_y(look_yaw) * vx_mat3_rotation_x(look_pitch);
}

void c_live_character::move_towards(const vx_vec3d& goal, bool run)
{
    // Distance covered by one call: a walk to a goal 1.0 away takes 42 full steps, and the 43rd
    // call lands on the goal.
    constexpr double walk_per_tick = 1.4 / 60.0;
    constexpr double run_per_tick = 4.0 / 60.0;
    has_move_goal = true;
    is_move_running = run;
    move_goal = goal;
    const vx_vec3d from = position();
    const vx_vec3d offset = goal - from;
    const double distance = offset.length();
    const double step = run ? run_per_tick : walk_per_tick;
    // The negated test also sends a NaN distance here, where isfinite leaves the position alone. A
    // distance of zero ends here too, before the division below.
    if (!(distance > step))
    {
        if (std::isfinite(distance))
            set_position(goal);
        return;
    }
    set_position(from + offset * (step / distance));
}

void c_live_character::stop_motion()
{
    velocity = {};
    previous_velocity = {};
}

void c_live_character::update_submersion(double surface_height)
{
    const double feet = position().y;
    const double depth = surface_height - feet;
    const double value = depth / eye_height;
    // Runs from 0 at the feet to 1 at eye height: water 0.8 above the feet with an eye height of
    // 1.6 gives 0.5. A non-finite ratio, as from an eye height of 0, gives 0.
    submersion = std::isfinite(value) ? static_cast<float>(std::clamp(value, 0.0, 1.0)) : 0.0f;
}

bool c_live_character::append_trail_point(const c_trail_point& point)
{
    // A full trail refuses the new point and keeps the old ones.
    if (trail.size() >= character_trail_capacity)
        return false;
    trail.push_back(point);
    return true;
}

void c_live_character::drop_carried_rope()
{
    let_go_of_rope();
    carried_rope = nullptr;
    rope_end_object = nullptr;
    // Any other action in progress keeps its state.
    if (action_state == rope_carrying_state)
        action_state = 0;
}
