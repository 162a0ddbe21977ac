#pragma once
// c_game_render_assets: the fixed meshes, animated hand meshes, textures and built geometries that
// the scene collector and the frame pipeline draw without any object owning them. A plain member
// of the game application state, built empty, filled once by load at the state's build and emptied
// by release at its release, on every process.
//
// Everything goes through the deferred resource manager, so loading only queues work: no GL object
// is made here. On the dedicated server the queued events run against the no-op GL table. Files our
// data lacks leave their slot unloaded without a line.

#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_shared_ptr.h"
#include "engine/core/vx_string.h"
#include "engine/platform/gpu/c_resource_mesh.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "world/characters/skinned/c_skinned_mesh_instance.h"
#include "world/objects/movable_object_types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

class c_resource_manager_deferred;
class vx_log_output;

// One row of the item table: the mesh names under "meshes/" without ".mesh" (empty: none) and the
// suffix of the first-person hand animation (empty: the plain hands).
struct render_asset_item_row
{
    std::string_view stowed;
    std::string_view held;
    std::string_view hands;
};

class c_game_render_assets
{
public:
    // Indexed by inventory item type.
    static constexpr std::size_t item_type_count = 79;
    static constexpr std::size_t seabed_rock_count = 12;
    static constexpr std::size_t foliage_count = 9;
    // Indexed by the resource variant of item type 28.
    static constexpr std::size_t resource_item_count = 12;
    static constexpr std::size_t deposit_kind_count = 12;
    static constexpr std::size_t deposit_stage_count = 3;
    static constexpr std::size_t block_shape_count = 67;
    static constexpr std::size_t block_shape_set_count = 3;
    // Indexed by movable type.
    static constexpr std::size_t movable_type_count = movable_object_type_count;
    // Grid of the tornado funnel: vertices per side.
    static constexpr std::uint32_t tornado_grid = 129;

    using mesh_slot = vx_shared_ptr<c_resource_mesh>;
    using render_object_set = std::array<c_resource_handle, block_shape_count>;

    // Every member empty.
    c_game_render_assets();
    // Members go in reverse order; nothing is queued here (release first).
    ~c_game_render_assets();
    c_game_render_assets(const c_game_render_assets&) = delete;
    c_game_render_assets& operator=(const c_game_render_assets&) = delete;

    // Queues every file slot (textures, meshes through the mesh cache, animations; the loot
    // types' models follow the Christmas bit of `seasonal_flags`), loads the
    // creature meshes by the seasonal flags (bit 0 first, then bit 1; the one line about them goes
    // to `log`), builds the beam quad, spot cone and tornado funnel, and has the 3 x 67 block-shape
    // geometries built. A slot already filled is left as it is.
    void load(c_resource_manager_deferred& resources, vx_fair_mutex& file_lock, std::uint32_t seasonal_flags,
              vx_log_output* log = nullptr);
    // Releases every slot load filled, through destroy events of the manager, then the creature
    // meshes; every slot is empty afterwards.
    void release(c_resource_manager_deferred& resources);

    // Whether every slot is empty (as built, and after release).
    [[nodiscard]] bool is_empty() const;

    c_resource_handle texture_zero;
    c_resource_handle texture_one;
    c_resource_handle texture_ies_default;
    c_resource_handle texture_jet;
    mesh_slot mesh_sky_sphere;
    mesh_slot mesh_unit_cube;
    mesh_slot mesh_smoke_particle;
    // Seven big, then five medium seabed rocks.
    std::array<mesh_slot, seabed_rock_count> meshes_seabed_rocks;
    mesh_slot mesh_fx_laser;
    mesh_slot mesh_fx_tracer;
    mesh_slot mesh_fx_muzzle_flash;
    mesh_slot mesh_projectile_speargun;
    mesh_slot mesh_projectile_rocket;
    mesh_slot mesh_meteor;
    mesh_slot mesh_meteor_additive;
    mesh_slot mesh_ash_dome;
    c_skinned_mesh_instance anim_fish_herring;
    // Slot 3 x kind + level of detail: fir tree, burnt fir tree, snowy fir tree.
    std::array<mesh_slot, foliage_count> meshes_foliage;
    // By item type: the item carried on the body, and held in the hand.
    std::array<mesh_slot, item_type_count> meshes_item_stowed;
    std::array<mesh_slot, item_type_count> meshes_item_held;
    mesh_slot mesh_compass_needle;
    mesh_slot mesh_speargun_unloaded;
    mesh_slot mesh_speargun_unloaded_held;
    mesh_slot mesh_geiger_dial;
    mesh_slot mesh_geiger_screen;
    mesh_slot mesh_pistol_slide;
    std::array<mesh_slot, resource_item_count> meshes_resource_items;
    // Slot 3 x kind + stage (low, mid, full); kinds 6 to 11 stay empty.
    std::array<mesh_slot, deposit_kind_count * deposit_stage_count> meshes_deposits;
    // The movable props' models by movable type; types sharing a file share its cached record.
    std::array<mesh_slot, movable_type_count> meshes_movables;
    // First-person hands by item type.
    std::array<c_skinned_mesh_instance, item_type_count> anims_hands_male;
    std::array<c_skinned_mesh_instance, item_type_count> anims_hands_female;
    c_resource_handle geometry_beam_quad;
    c_resource_handle geometry_spot_cone;
    c_resource_handle geometry_tornado;
    // The block mesher's shapes: plain, second mesher (outlined), plain with the alternative option.
    std::array<render_object_set, block_shape_set_count> geometries_block_shapes;

private:
    void load_meshes(c_resource_manager_deferred& resources, vx_fair_mutex& file_lock,
                     std::uint32_t seasonal_flags);
    void load_animations(c_resource_manager_deferred& resources, vx_fair_mutex& file_lock,
                         vx_log_output* log);
    void build_geometries(c_resource_manager_deferred& resources);
    // Every shared mesh slot, in member order.
    template <typename F>
    void for_each_mesh(F&& f);
    template <typename F>
    void for_each_animation(F&& f);
};

// The item table, by item type 0..78.
extern const std::array<render_asset_item_row, c_game_render_assets::item_type_count> render_asset_item_table;

// File names of the slots, below the data root: "meshes/" + name + ".mesh" and the hand animation
// "meshes/survivor_<male|female>_hands" + suffix + ".anim".
[[nodiscard]] vx_string render_asset_mesh_path(std::string_view name);
[[nodiscard]] vx_string render_asset_hands_path(bool female, std::string_view suffix);
