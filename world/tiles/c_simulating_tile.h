#pragma once
// c_simulating_tile: a loaded tile in the world: its definition with every scene object, the four
// sea-floor patches under it and a few per-tile values. Activated once on the world-tick thread,
// updated every tick, its object states written to the tile state file, then deactivated.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/spatial/vx_bounds_tree.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"
#include "engine/core/vx_string.h"
#include "world/environment/world_heat_source.h"
#include "world/tiles/c_scene_tile_definition.h"
#include "world/tiles/c_sea_floor_cell.h"
#include "world/tiles/tile_cell.h"

#include <array>
#include <cstdint>

class c_scene_object_perch;
class c_simulating_tile;
class c_sound_bank;
class c_resource_manager_deferred;
class vx_fair_mutex;
class vx_physics_scene;
struct ladder_segment;
struct tile_inventory;

// What a tile reaches of the world it is placed in.
class c_tile_world_hooks
{
public:
    // The tile is in the world (birds settle on its perches).
    virtual void on_tile_activated(c_simulating_tile& tile) = 0;
    // The tile is about to leave the world: its objects are still there (birds give up its perches).
    virtual void on_tile_deactivating(c_simulating_tile&) {}
    // A perch of a tile in the world is about to be deleted on its own (birds give it up).
    virtual void on_perch_removing(c_scene_object_perch&) {}
    // A mission zone of kind 0 enters the weather's zone list under the tile's key.
    virtual void add_tile_weather_zone(std::uint64_t key, const c_scene_object_tile_zone& zone) = 0;
    // Every weather zone of the tile's key leaves the list; the others keep their order.
    virtual void remove_tile_weather_zones(std::uint64_t key) = 0;
    // A fire's node enters or leaves the world's fire layer. Adding gives the layer's node (seeded
    // from the fire's), whose handle the fire holds until the leave; the layer drops it after.
    [[nodiscard]] virtual vx_shared_ptr<world_fire_node> add_fire_node(world_fire_node& node) = 0;
    virtual void remove_fire_node(world_fire_node& node) = 0;
    // A new heat source of the world layers for a heater zone, which holds the handle while it
    // lives; empty where the world keeps no heat.
    [[nodiscard]] virtual vx_shared_ptr<world_heat_source> add_heat_source() { return {}; }

protected:
    c_tile_world_hooks() = default;
    ~c_tile_world_hooks() = default;
    c_tile_world_hooks(const c_tile_world_hooks&) = default;
    c_tile_world_hooks& operator=(const c_tile_world_hooks&) = default;
};

// The world services activation and deactivation use.
struct tile_activation_context
{
    vx_physics_scene& physics;
    vx_ring_array<ladder_segment*>& ladders;
    c_tile_world_hooks& world;
    // The scene's tile inventory list; may be null.
    vx_ring_array<vx_owned_ptr<tile_inventory>>* inventories = nullptr;
    bool unlock_all_islands = false;
    // The scene's sound bank and audio context, for the audio logic objects' sounds; may be null.
    c_sound_bank* sound_bank = nullptr;
    void* audio_context = nullptr;
    // The render-resource manager of a side that draws; null on the dedicated server, where
    // nothing asks for render objects.
    c_resource_manager_deferred* resources = nullptr;
    // The lock the render meshes' files are read under; with `resources`, the static meshes load.
    vx_fair_mutex* file_lock = nullptr;
    // The grid's island list, for a sea floor that loading did not build; empty: none.
    const vx_ring_array<island_floor_entry>* islands = nullptr;
};

// An entry of the tile's static mesh index: the triangle-mesh group of one static physics mesh
// of the definition, as it stood when the tile entered the world.
struct tile_physics_mesh_group
{
    // The group in the scene; emptied when the object's group leaves it (removed or released).
    vx_physics_mesh_group* created = nullptr;
    vx_mat4d transform;
    // The object's index in the definition's physics_meshes at activation, or no_object.
    std::uint32_t object = no_object;

    static constexpr std::uint32_t no_object = 0xffffffffu;
};

class c_simulating_tile
{
public:
    // Empty path and definition, empty sea-floor cells, the cell, both noise values, no inventory.
    c_simulating_tile(std::int32_t x, std::int32_t z);
    c_simulating_tile(const c_simulating_tile&) = delete;
    c_simulating_tile& operator=(const c_simulating_tile&) = delete;

    // Builds the four sea-floor cells from a copy of the island list; part of loading, off the
    // world-tick thread.
    void build_sea_floor(const vx_ring_array<island_floor_entry>& islands);
    // Builds the collision of the definition's static physics objects (convex compounds) and
    // static physics meshes (one triangle-mesh body per piece) from their files ("file_name",
    // below "rom/"); part of loading, off the world-tick thread, touching only this tile. A file
    // that cannot be read or holds a bad index is named in unreadable_physics_meshes and its object
    // stays without collision.
    void load_physics_meshes(vx_fair_mutex& file_lock);
    // Puts the loaded tile into the world: objects placed and linked, the initial state taken in
    // full and the saved state applied when it has the same size, weather zones, inventory, the
    // sea floor (built here when loading did not), purchase objects when every island is
    // unlocked, the static mesh index of the physics meshes' groups, then the world is told.
    void activate(const tile_activation_context& context);
    // Takes it out of the world: objects released, its static mesh groups destroyed, weather zones
    // of its key removed, the sea floor released, inventory reference cleared.
    void deactivate(const tile_activation_context& context);
    // Writes the tile state file (u16 path length, path, object states the size of the initial
    // state) below the user data folder. False when the objects wrote nothing or the write failed.
    [[nodiscard]] bool save_object_states(vx_fair_mutex& file_lock, const vx_string& state_path);
    // The bytes save_object_states writes; empty when the objects write nothing.
    [[nodiscard]] vx_array<std::uint8_t> state_file_bytes();
    // Shows the island as bought: the interactable is marked purchased and disabled, and
    // the meshes and static physics meshes under it go 1000 m down.
    void hide_purchase_objects(vx_physics_scene& physics, c_scene_object_interactable& interactable);
    // The static mesh groups in the world whose bounds overlap a world box (touching counts), in
    // index order; none for a box that is not all finite numbers. Groups destroyed with their
    // object are left out.
    [[nodiscard]] vx_ring_array<tile_physics_mesh_group*> find_mesh_groups(const vx_aabbd& box);

    vx_string path;
    c_scene_tile_definition definition;
    // Quadrant index = column + 2 × row (column 0 for the smaller x, row 0 for the smaller z).
    std::array<c_sea_floor_cell, 4> cells;
    // The static mesh index: the bounds of each static mesh group in the world, relative to the
    // tile's centre (x × 1000, 0, z × 1000), holding the group's index in mesh_groups. Filled when
    // the groups enter the physics scene, emptied when they leave.
    vx_bounds_octree<std::uint32_t> mesh_index{{0.0f, 0.0f, 0.0f}, 1024.0f, 4.0f};
    // The static mesh groups of the tile, filled at activation and never grown once active (their
    // objects point at the entries' `created`).
    vx_ring_array<tile_physics_mesh_group> mesh_groups;
    // Physics mesh files that loading could not read, for the streaming step to report.
    vx_ring_array<vx_string> unreadable_physics_meshes;
    std::int32_t x = 0;
    std::int32_t z = 0;
    float noise = 0.0f;
    // Chooses the bird kinds of the tile's perches.
    float bird_noise = 0.0f;
    // Not owned; null when the tile has no inventory.
    tile_inventory* inventory = nullptr;
    bool activated = false;
};

// Terrain height at a world point: the point is clamped to the tile's square and the quadrant's
// 3 × 3 samples are interpolated over its base height. A non-finite coordinate gives the base
// height of quadrant 0.
[[nodiscard]] float tile_terrain_height_at(const c_simulating_tile& tile, double px, double pz);

// Per-tile value noise in 0..1: five octaves of cell sizes 32 to 2.
[[nodiscard]] float tile_noise(std::int32_t x, std::int32_t z, std::uint32_t seed);
