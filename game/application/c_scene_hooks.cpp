/*
 * Resets the held game data on build and reads the clock straight from it, so no publish_status
 * call is needed first.
 */
#include "game/application/c_scene_hooks.h"

#include "settings/c_application_data.h"

void c_scene_stand_in::build(vx_platform*, c_resource_manager_deferred&, c_application_data& application)
{
    m_game_data.reset_for_new_game(application);
}

c_scene_clock c_scene_stand_in::clock() const
{
    return {m_game_data.minute, m_game_data.hour, m_game_data.day, m_game_data.month,
            static_cast<std::int32_t>(m_game_data.year)};
}
