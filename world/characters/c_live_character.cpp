#include "world/characters/c_live_character.h"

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
    if (speed_squared < 0.6f)
    {
        return locomotion_slow;
    }
    return speed_squared > 1.75f ? locomotion_running : locomotion_walking;
}
