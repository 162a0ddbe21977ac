#pragma once
// c_character_editor_world: what the wardrobe asks of the world about the local player character
// it dresses; c_character_editor_scene_world answers it from the world container.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

class c_scene;
struct c_character_visual_data;

// Mesh groups built again after a change of the look.
enum e_character_editor_meshes : std::uint32_t
{
    character_editor_mesh_body = 1u << 0,
    character_editor_mesh_hair = 1u << 1,
    character_editor_mesh_eyebrows = 1u << 2,
    character_editor_mesh_moustache = 1u << 3,
    character_editor_mesh_beard = 1u << 4,
    character_editor_mesh_hat = 1u << 5,
    character_editor_mesh_glasses = 1u << 6,
    character_editor_mesh_mask = 1u << 7,
    character_editor_mesh_clothing = 1u << 8,
    // Hair with the face's hair.
    character_editor_mesh_all_hair = character_editor_mesh_hair | character_editor_mesh_eyebrows |
                                     character_editor_mesh_moustache | character_editor_mesh_beard,
    // Everything worn over the body.
    character_editor_mesh_outfit = character_editor_mesh_all_hair | character_editor_mesh_hat |
                                   character_editor_mesh_glasses | character_editor_mesh_mask |
                                   character_editor_mesh_clothing,
};

// Where the turned character stands: its position, up axis and capsule.
struct character_editor_pivot
{
    vx_vec3d position{};
    vx_vec3 up{0.0f, 1.0f, 0.0f};
    float capsule_height = 0.0f;
    float capsule_radius = 0.0f;
};

class c_character_editor_world
{
public:
    virtual ~c_character_editor_world() = default;

    // The look of the local player character's record; null without one. The operations on its
    // live object (meshes, turntable, simulation) do nothing while the record is not live.
    [[nodiscard]] virtual c_character_visual_data* local_character_look() = 0;
    // Builds these mesh groups of the character again from its look.
    virtual void reload_meshes(std::uint32_t meshes) = 0;
    virtual void set_editor_pose(bool on) = 0;
    // Turns the character about the vertical axis at its position and makes it look along the
    // turned forward axis; answers where it stands.
    virtual character_editor_pivot place_on_turntable(float yaw) = 0;
    // The character's own simulation for one tick.
    virtual void simulate_character() = 0;
    // The world's copy of the local player's look, marked present.
    virtual void store_local_look(const c_character_visual_data& look) = 0;
    // The large-item slot stored again with its own item (the carrying pose follows the outfit).
    virtual void restore_large_item_slot() = 0;
    // The environment-audio layers take their enclosure override.
    virtual void hold_environment_audio() = 0;
};

class c_character_editor_scene_world final : public c_character_editor_world
{
public:
    explicit c_character_editor_scene_world(c_scene& world) : m_world(world) {}

    [[nodiscard]] c_character_visual_data* local_character_look() override;
    void reload_meshes(std::uint32_t meshes) override;
    void set_editor_pose(bool on) override;
    character_editor_pivot place_on_turntable(float yaw) override;
    void simulate_character() override;
    void store_local_look(const c_character_visual_data& look) override;
    void restore_large_item_slot() override;
    void hold_environment_audio() override;

private:
    c_scene& m_world;
};
