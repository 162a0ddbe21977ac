// The creature step's rules that stand alone: who hunts whom, the bleed-out timer and the
// whistle's call.

#include "game/logic/creature_tick.h"

#include "engine/core/math/scalar.h"
#include "world/characters/creature_definitions.h"
#include "world/characters/creatures/c_scene_object_creature.h"

#include <algorithm>
#include <cmath>

static_assert(creature_predator_groups == (creature_flag_predator | creature_flag_undead));

bool creature_may_hunt(std::uint32_t hunter_flags, std::uint32_t prey_flags)
{
    return (hunter_flags & creature_predator_groups) != 0 &&
           (hunter_flags & prey_flags & creature_predator_groups) == 0;
}

std::int32_t creature_bleed_out_after(std::int32_t timer, float health)
{
    if (timer <= bleed_out_damage_floor)
        return timer;
    // Health below -360 already takes a full timer down to the floor.
    const double step = std::floor(std::clamp(static_cast<double>(health), -1000.0, 0.0) * 100.0 + 0.5);
    const std::int32_t next = timer + checked_int32(step);
    return std::max(next, bleed_out_damage_floor);
}

bool creature_obey_whistle(c_scene_object_creature& creature, bool come, std::uint32_t whistler_id)
{
    if ((creature.definition->flags & creature_flag_answers_call) == 0)
        return false;
    creature.target_id = come ? static_cast<std::int32_t>(whistler_id) : -1;
    creature.reset_state(come ? creature_state_follow_target : creature_state_idle);
    creature.move_target = vx_vec3d();
    return true;
}
