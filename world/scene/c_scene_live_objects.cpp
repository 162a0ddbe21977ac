/*
 * Builds the scene's live objects from their records and takes them apart again. make hands the
 * record and a bundle of scene services to the live set; that bundle names this object as the
 * maker of people, which is how characters and animals come to be built by the methods here.
 * Release runs the other way: the links to other objects go first, then the parts.
 */
#include "world/scene/c_scene_live_objects.h"

#include "settings/c_game_settings.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/characters/object/character_completion.h"
#include "world/objects/character_look.h"
#include "world/objects/object_fire_node.h"
#include "world/objects/world_fire_node.h"
#include "world/scene/c_scene.h"
#include "world/scene/scene_animals.h"
#include "world/scene/scene_object_upkeep.h"

// The physics scene is a parameter because release may be given none, while make passes the
// scene's own.
live_object_spawn_services c_scene_live_objects::services(vx_physics_scene* physics)
{
    live_object_spawn_services out;
    out.physics = physics;
    out.layers = &m_scene.layers;
    out.flares = &m_scene.flare_effects;
    out.particles = &m_scene.particles;
    out.people = this;
    out.log = m_scene.objects.log;
    out.lines = &m_scene.objects.live_lines();
    out.authority = m_scene.objects.is_authority;
    return out;
}

vx_owned_ptr<c_scene_object> c_scene_live_objects::make(c_object_record& record)
{
    vx_owned_ptr<c_scene_object> live =
        c_object_live_set::spawn_live_object(record, services(&m_scene.physics));
    // A bomb waits if it names another bomb id, or a vehicle and a body together. With vehicle 5
    // but body -1 and no unique id there is nothing definite to stick to, so it is not noted.
    if (record.type == dynamic_object_type_bomb && live && live->as_movable() != nullptr &&
        (record.bomb_unique_id != -1 || (record.bomb_vehicle_id != -1 && record.bomb_body_id != -1)))
        m_scene.objects.note_waiting_bomb(record.id);
    return live;
}

vx_owned_ptr<c_scene_object> c_scene_live_objects::make_animal(c_object_record& record)
{
    return scene_make_animal(m_scene, record, animal_meshes);
}

vx_owned_ptr<c_scene_object> c_scene_live_objects::make_character(c_object_record& record)
{
    auto character =
        vx_make_owned<c_scene_object_character>(&record, record.transform.translation(), record.char_type);
    c_character_visual_data& look = prepare_character_look(record, game_settings_seasonal_event_flags());
    character_completion_services services;
    services.resources = m_scene.character_resources;
    services.meshes = meshes;
    services.radio_link_list = &m_scene.radios;
    services.sounds = &m_scene.character_sounds;
    services.audio_context = &m_scene.audio_context;
    services.physics = &m_scene.physics;
    complete_character(*character, record, look, services);
    bind_character_logic(*character, record, m_scene.particles.fire_effects);
    return character;
}

void c_scene_live_objects::release(c_object_record& record, vx_physics_scene* physics)
{
    // Nothing keeps a pointer to it; the registry deletes the object once its parts are back.
    if (physics != nullptr)
        live_object_release_links(*physics, record);
    // Runs even without physics; only the links above need it.
    c_object_live_set(record).release_parts(services(physics));
}

void c_scene_live_objects::release_person(c_object_record& record, vx_physics_scene* physics)
{
    if (!record.live_object)
        return;
    // The radio list is handed over for characters alone. A live object that is neither character
    // nor animal is left as it is.
    if (c_scene_object_character* character = record.live_object->as_character())
        character->release_runtime(m_scene.character_resources, physics, &m_scene.radios);
    else if (c_scene_object_animal* animal = record.live_object->as_animal())
        animal->release(physics, m_scene.character_resources);
}

void bind_character_logic(c_scene_object_character& character, const c_object_record& record,
                          vx_ring_array<c_particle_effect_fire*>& fire_effects)
{
    character_logic_state& logic = character.logic_state;
    logic.object_id = record.id;
    logic.is_ai_controlled = record.is_ai;
    // Points at the caller's list and makes no copy, so the list must outlive the character.
    logic.burning_effect.effect_list = &fire_effects;
    // Null as long as the record has no live object stored in it.
    logic.rope_end_object = record.live_object ? record.live_object->physics_object : nullptr;
    // Starts at the record's place, so the first comparison with it shows no jump from the origin.
    logic.last_tick_position = record.transform.translation();
    character.transform = record.transform;
    character.is_local_player = record.is_local_player ? 1 : 0;
    character.char_network_peer_id = record.char_network_peer_id;
}
