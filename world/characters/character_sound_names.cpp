/*
 * Fills a character's sound names from the sound table by fixed ids, each group taking consecutive
 * ids from its first one.
 */
#include "world/characters/character_sound_names.h"

#include "effects_audio/sound_bank/sound_table.h"

namespace
{

constexpr std::uint32_t footstep_first_id = 31;
constexpr std::uint32_t jump_first_id = 48;
constexpr std::uint32_t landing_first_id = 51;
constexpr std::uint32_t parachute_deploy_id = 81;
constexpr std::uint32_t parachute_loop_id = 82;

// N comes from the array, so its size decides which ids are read: ten footsteps from 31 end at 40,
// and an eighteenth would read 48, the first jump.
template <std::size_t N>
void copy_range(const sound_table& table, std::uint32_t first_id, std::array<vx_string, N>& names)
{
    for (std::uint32_t i = 0; i < N; ++i)
        names[i].assign(sound_table_get_name(table, first_id + i));
}

} // namespace

void copy_sound_names(const sound_table& table, character_sound_names& sounds)
{
    copy_range(table, footstep_first_id, sounds.footsteps);
    copy_range(table, jump_first_id, sounds.jumps);
    copy_range(table, landing_first_id, sounds.landings);
    sounds.parachute_deploy.assign(sound_table_get_name(table, parachute_deploy_id));
    sounds.parachute_loop.assign(sound_table_get_name(table, parachute_loop_id));
}
