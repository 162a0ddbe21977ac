/*
 * Turns the ids and positions that events carry into records, live characters, tile objects and
 * vehicle components, giving an empty result when a step fails. Lookups by object id pass through
 * applier_find_record, which stops id 0 before the world is asked. The peer lookup goes from peer
 * id to record id and then through the same checks as a direct character lookup. Nothing is kept
 * between calls: the pointers come from the world passed in.
 */
#include "game/logic/applier_lookups.h"

#include "game/logic/c_logic_peer_session.h"
#include "game/logic/c_logic_world.h"
#include "game/logic/logic_role.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/characters/object/character_physics_binding.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"
#include <cmath>

// A character of kind 0 that is not the local player gives false even on the authority.
bool logic_simulates_character(const logic_role& role, const c_scene_object_character& character)
{
    return character.is_local_player || (role.is_authority && character.kind() != 0);
}

void applier_set_character_limp(c_logic_world& world, c_scene_object_character& character, bool limp)
{
    if (c_scene* scene = world.scene())
        character_set_limp(scene->physics, character, limp);
    else
        character.ragdoll_started = limp ? 1 : 0;
}

c_object_record* applier_find_record(c_logic_world& world, std::uint32_t object_id)
{
    return object_id != 0 ? world.find_object_record(object_id) : nullptr;
}

applier_character applier_find_character(c_logic_world& world, std::uint32_t object_id)
{
    c_object_record* record = applier_find_record(world, object_id);
    // A record can exist without a live object, and an id can name another type, so both are ruled
    // out first.
    if (record == nullptr || record->type != dynamic_object_type_character || !record->live_object)
        return {};
    // This second lookup can still fail; returning the empty pair then keeps a record from coming
    // back without its character.
    c_scene_object_character* character = world.find_live_character(object_id);
    if (character == nullptr)
        return {};
    return {record, character};
}

applier_character applier_find_peer_character(c_logic_world& world, c_logic_peer_session& session,
                                              std::uint16_t peer_id)
{
    const std::uint32_t count = session.peer_count();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        c_logic_peer& peer = session.peer_at(i);
        if (peer.peer_id() != peer_id)
            continue;
        // The first peer with the id decides: without a record the result is empty and later peers
        // are not tried.
        const c_object_record* record = peer.character_record();
        return record != nullptr ? applier_find_character(world, record->id) : applier_character{};
    }
    return {};
}

c_scene_object* applier_find_tile_object(c_logic_world& world, const vx_vec3d& position,
                                         std::uint32_t runtime_id)
{
    // A NaN or infinite coordinate names no tile, so it is stopped before the world sees it.
    if (runtime_id == 0 || !std::isfinite(position.x) || !std::isfinite(position.y) ||
        !std::isfinite(position.z))
        return nullptr;
    return world.find_tile_object(position, runtime_id);
}

applier_character applier_find_local_player(c_logic_world& world)
{
    c_scene_object_character* local = world.local_character();
    if (local == nullptr)
        return {};
    // Unlike applier_find_character, this checks neither the record's type nor its live_object.
    c_object_record* record = applier_find_record(world, local->logic_state.object_id);
    if (record == nullptr)
        return {};
    return {record, local};
}

c_scene_vehicle_component_base* applier_find_any_component(c_logic_world& world, std::uint32_t vehicle_id,
                                                           std::uint32_t body_index, const vx_vec3i& voxel)
{
    if (vehicle_id == 0)
        return nullptr;
    return world.find_vehicle_component(vehicle_id, body_index, voxel);
}
