#include "game/states/running/c_character_editor_world.h"

#include "effects_audio/effects/c_audio_environment_manager.h"
#include "engine/core/math/vx_mat.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"

namespace
{

// The character's capsule: radius and cylinder height.
constexpr float capsule_radius = 0.22f;
constexpr float capsule_height = 1.16f;
constexpr std::int32_t record_live = 4;

c_scene_object_character* live_local_character(const c_scene& world)
{
    if (world.local_player == nullptr || world.local_player->state != record_live)
        return nullptr;
    c_scene_object* object = world.get_local_player_character();
    return object != nullptr ? object->as_character() : nullptr;
}

} // namespace

c_character_visual_data* c_character_editor_scene_world::local_character_look()
{
    // The record is the look's store; its live object, when streamed in, wears it.
    return m_world.local_player != nullptr ? &m_world.local_player->visual_data : nullptr;
}

void c_character_editor_scene_world::reload_meshes(std::uint32_t meshes)
{
    // The meshes are built where the character is drawn, from the record's look.
    if (meshes != 0 && live_local_character(m_world) != nullptr)
        m_world.local_player->visual_data.outfit_changed = true;
}

void c_character_editor_scene_world::set_editor_pose(bool) {}

character_editor_pivot c_character_editor_scene_world::place_on_turntable(float yaw)
{
    character_editor_pivot pivot;
    pivot.capsule_height = capsule_height;
    pivot.capsule_radius = capsule_radius;
    c_scene_object_character* character = live_local_character(m_world);
    if (character == nullptr)
        return pivot;
    const vx_vec3d position = character->transform.translation();
    character->transform.set_rotation(vx_mat3_rotation_y(yaw));
    character->transform.set_translation(position);
    pivot.position = position;
    return pivot;
}

void c_character_editor_scene_world::simulate_character()
{
    // The character stands on the turntable; its tick runs with the world's.
}

void c_character_editor_scene_world::store_local_look(const c_character_visual_data& look)
{
    m_world.game_data.character_visual_data = look;
}

void c_character_editor_scene_world::restore_large_item_slot()
{
    if (m_world.local_player == nullptr)
        return;
    // The outfit slot stored again with its own item: the record's pose follows the new look.
    c_character_inventory& inventory = m_world.local_player->inventory_data;
    const c_inventory_slot kept = inventory.get_outfit_slot();
    inventory.get_outfit_slot() = kept;
    m_world.local_player->visual_data.outfit_changed = true;
}

void c_character_editor_scene_world::hold_environment_audio()
{
    c_audio_environment_manager& environment = m_world.environment_audio;
    for (c_audio_environment_sound* sound : {&environment.wind, &environment.rain, &environment.ocean})
        sound->state_flag = 1;
}
