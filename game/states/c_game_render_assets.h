#pragma once
// c_game_render_assets: the render resources every game state and the scene collector share: a few
// textures, the meshes of rocks, trees, items, ores and deposits, skinned item meshes and three
// sets of per-kind render objects. A plain member of the game application state, built empty;
// only the client's renderer fills it (and releases its render objects through the deferred
// resource manager before the record goes). The headless server never touches it.

#include "engine/core/vx_shared_ptr.h"
#include "engine/platform/gpu/c_resource_mesh.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "world/characters/skinned/c_skinned_mesh_instance.h"

#include <array>
#include <cstddef>

class c_game_render_assets
{
public:
    static constexpr std::size_t texture_count = 4;
    static constexpr std::size_t base_mesh_count = 3;
    static constexpr std::size_t rock_mesh_count = 12;
    static constexpr std::size_t effect_mesh_count = 8;
    static constexpr std::size_t tree_mesh_count = 9;
    // Indexed by inventory item type.
    static constexpr std::size_t item_type_count = 79;
    static constexpr std::size_t hand_item_extra_mesh_count = 6;
    // Indexed by the ore subtype of item type 28.
    static constexpr std::size_t ore_mesh_count = 12;
    static constexpr std::size_t deposit_mesh_count = 36;
    static constexpr std::size_t generated_mesh_count = 3;
    static constexpr std::size_t render_object_set_count = 3;
    static constexpr std::size_t render_object_kind_count = 67;

    using mesh_slot = vx_shared_ptr<c_resource_mesh>;
    using render_object_set = std::array<c_resource_handle, render_object_kind_count>;

    // Every member empty.
    c_game_render_assets();
    // Members go in reverse order; no render object is released here.
    ~c_game_render_assets();
    c_game_render_assets(const c_game_render_assets&) = delete;
    c_game_render_assets& operator=(const c_game_render_assets&) = delete;

    // 1. texture_zero, texture_one, the default light profile, the jet effect.
    std::array<c_resource_handle, texture_count> textures;
    // 2. Sky sphere, unit cube, smoke particle.
    std::array<mesh_slot, base_mesh_count> base_meshes;
    // 3. Seven big, then five medium seabed rocks.
    std::array<mesh_slot, rock_mesh_count> rock_meshes;
    // 4. Laser, tracer, muzzle flash, speargun and rocket projectiles, two meteors, ash dome.
    std::array<mesh_slot, effect_mesh_count> effect_meshes;
    // 5. The fish shoal.
    c_skinned_mesh_instance fish;
    // 6. Fir tree, burnt and snowy, three levels of detail each.
    std::array<mesh_slot, tree_mesh_count> tree_meshes;
    // 7. Item meshes by type; slot 0 stays empty.
    std::array<mesh_slot, item_type_count> item_meshes;
    // 8. Hand-held item meshes by type, then compass needle, the two unloaded speargun meshes, geiger
    // dial and screen, pistol slide.
    std::array<mesh_slot, item_type_count> hand_item_meshes;
    std::array<mesh_slot, hand_item_extra_mesh_count> hand_item_extra_meshes;
    // 9.
    std::array<mesh_slot, ore_mesh_count> ore_meshes;
    // 10. Three per mineral (low, mid, full); the rest stay empty.
    std::array<mesh_slot, deposit_mesh_count> deposit_meshes;
    // 11. First-person hands by item type, male then female.
    std::array<c_skinned_mesh_instance, item_type_count> male_hand_animations;
    std::array<c_skinned_mesh_instance, item_type_count> female_hand_animations;
    // 12. Built by the renderer's asset loading.
    std::array<mesh_slot, generated_mesh_count> generated_meshes;
    // 13.
    std::array<render_object_set, render_object_set_count> render_objects;

    // Whether every slot is empty (as built, and after the renderer released everything).
    [[nodiscard]] bool is_empty() const;
};
