/*
 * Ties a newly constructed character to its record, its appearance and the services of the scene
 * it joins. A null service skips the steps that need it, so one path serves both the drawing side
 * and the server. The character keeps pointers to the record and the appearance, so both must
 * outlive that use. Physics comes last because its arguments read values set earlier.
 */
#include "world/characters/object/character_completion.h"

#include "engine/core/math/finite_or.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"

#include <cmath>

namespace
{

constexpr std::int32_t render_target_size = 256;
constexpr std::int32_t render_target_colour_format = 0;
constexpr std::int32_t render_target_depth_format = 2;
constexpr std::uint32_t outfit_slot_index = 10;

} // namespace

void complete_character(c_scene_object_character& character, c_object_record& record,
                        c_character_visual_data& appearance, const character_completion_services& services)
{
    character.is_local_player = record.is_local_player ? 1 : 0;
    character.char_network_peer_id = record.char_network_peer_id;
    character.visual_data = &appearance;
    character.owner_tag.kind = physics_owner_tag::kind_character;
    character.owner_tag.owner = &record;

    // A reference into the record's own inventory; its address is handed on to the visuals below.
    const c_inventory_slot& outfit_slot = record.inventory_data.get_slot(outfit_slot_index);
    if (services.meshes != nullptr)
    {
        character.load_body_mesh(services.resources, *services.meshes);
        character.rebuild_visuals(services.resources, *services.meshes, &outfit_slot);
    }

    // Only a drawing side makes the target; the server has no resources.
    if (character.char_network_peer_id != c_scene_object_character::no_peer && services.resources != nullptr)
    {
        services.resources->create_target(render_target_size, render_target_size, render_target_colour_format,
                                          render_target_depth_format, character.render_target);
    }

    if ((character.char_type == 0 || character.char_type == 1) && services.radio_link_list != nullptr)
        services.radio_link_list->push_back(&character.radio_link);

    if (services.sounds != nullptr)
        character.copy_sound_names(services.audio_context, *services.sounds);

    // Each angle is checked by itself: a bad one becomes 0 and the other is kept.
    const character_look look{finite_or_zero(record.char_orientation.x),
                              finite_or_zero(record.char_orientation.y)};
    character.look_local = look;
    character.look_replicated = look;
    // Target and current look start equal, so the idle smoothing changes nothing until a new
    // target is set.
    character.ai_control.look_target = look;
    // The idle look eases from where the record left it.
    character.logic_state.look_yaw = look.yaw;
    character.logic_state.look_pitch = look.pitch;
    character.facing =
        vx_vec3(finite_or_zero(record.char_tail_offset.x), finite_or_zero(record.char_tail_offset.y),
                finite_or_zero(record.char_tail_offset.z));
    character.allow_free_swim = 1;
    // Both replicated samples start at the same place, so there is no movement between them at
    // first.
    const vx_vec3d position = character.transform.translation();
    character.replicated_position.position = position;
    character.replicated_position_previous.position = position;

    // A player's character is its player's proxy; one whose player left (a saved one) walks.
    character.without_player = record.without_player;
    // The last argument is true only for type 0 with a player who is not the local one. The local
    // player's own character and one without a player both get false.
    if (services.physics != nullptr)
        character.create_physics(*services.physics, character.char_type == 0 &&
                                                        character.is_local_player == 0 &&
                                                        character.without_player == 0);
}
