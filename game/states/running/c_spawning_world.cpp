#include "game/states/running/c_spawning_world.h"

#include "world/scene/c_scene.h"

void c_spawning_scene_world::update_client_streaming()
{
    // The client's tile streaming and vehicle state requests come with the client world.
}

bool c_spawning_scene_world::local_tile_loading() const
{
    if (m_world.local_player == nullptr)
    {
        return false;
    }
    const c_pseudo_data_tile* tile = m_world.tiles.find_tile_at_position(m_world.local_player->position());
    return tile != nullptr && !tile->is_simulating();
}

bool c_spawning_scene_world::load_groups_pending() const
{
    return !m_world.streaming.loading_groups.empty();
}

bool c_spawning_scene_world::tiles_loading() const
{
    for (const c_pseudo_data_tile* tile : m_world.tiles.active_tiles)
    {
        if (!tile->is_simulating())
        {
            return true;
        }
    }
    // On a client, a tile the server added is loading until it simulates, unless it was removed
    // again: a player placed before the island under it has loaded falls through its ground.
    for (const c_pseudo_data_tile* tile : m_world.tiles.tiles)
    {
        if (tile->request == 4 && !tile->is_simulating() && !m_world.tiles.is_unload_queued(tile->x, tile->z))
        {
            return true;
        }
    }
    return false;
}

bool c_spawning_scene_world::local_look_chosen() const
{
    return m_world.game_data.character_visual_data.is_generated;
}

void c_spawning_scene_world::place_characters()
{
    // Attachments restored from the records and the placement settle count come with the
    // characters' records; the world's characters have neither yet.
}

void c_spawning_scene_world::hold_environment_audio()
{
    c_audio_environment_manager& environment = m_world.environment_audio;
    for (c_audio_environment_sound* sound : {&environment.wind, &environment.rain, &environment.ocean})
    {
        sound->state_flag = 1;
    }
}
