#pragma once
// The creature kind table's values under the names the creature object uses: the table keeps
// them as body_size, model_offset, turn_limit, scale, strength, speed_factor, walk_rate/run_rate
// and flags. Read through here so there is one mapping and no copy of the table.

#include "engine/core/math/vx_vec_types.h"
#include "world/characters/creature_definitions.h"

#include <cstdint>

struct creature_definition_values
{
    float body_radius = 0.0f;
    float body_length = 0.0f;
    float leg_drop = 0.0f;
    vx_vec3 mesh_offset;
    float mass = 0.0f;
    float max_turn_rate = 0.0f;
    float size_scale = 0.0f;
    float bite_damage = 0.0f;
    float move_speed = 0.0f;
    float animation_rate_a = 0.0f;
    float animation_rate_b = 0.0f;
    std::uint32_t behaviour_flags = 0;
    std::int32_t body_axis = 0;
    std::uint32_t idle_sound_count = 0;
    std::uint32_t alarm_sound_count = 0;
    std::uint32_t hurt_sound_count = 0;
};

[[nodiscard]] inline creature_definition_values creature_definition_values_of(const c_creature_definition& d)
{
    creature_definition_values v;
    v.body_radius = d.body_size.x;
    v.body_length = d.body_size.y;
    v.leg_drop = d.body_size.z;
    v.mesh_offset = d.model_offset;
    v.mass = d.mass;
    v.max_turn_rate = d.turn_limit;
    v.size_scale = d.scale;
    v.bite_damage = d.strength;
    v.move_speed = d.speed_factor;
    v.animation_rate_a = d.walk_rate;
    v.animation_rate_b = d.run_rate;
    v.behaviour_flags = d.flags;
    v.body_axis = d.body_axis;
    v.idle_sound_count = d.idle_sounds.size();
    v.alarm_sound_count = d.alert_sounds.size();
    v.hurt_sound_count = d.pain_sounds.size();
    return v;
}
