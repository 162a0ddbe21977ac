#pragma once
// c_scene_tile_definition: one tile file in memory: the tile's scene objects sorted into 24 lists
// of one class each, the tile's flags and the state bytes of its objects.
//
// A tile file ("data/tiles/<name>.xml" below "rom/") has the top element "definition" holding the
// 24 list elements in file order (each written even when empty), then the tile's attributes on
// "definition". Reading a list appends to it; load_from_file resets the definition first.

#include "engine/core/vx_array.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/xml_library.h"
#include "world/objects/c_scene_object_container.h"
#include "world/objects/tile/c_scene_object_dynamic_marker.h"
#include "world/objects/tile/c_scene_object_edit_grid.h"
#include "world/objects/tile/c_scene_object_fire.h"
#include "world/objects/tile/c_scene_object_interactable.h"
#include "world/objects/tile/c_scene_object_ladder.h"
#include "world/objects/tile/c_scene_object_light_omni.h"
#include "world/objects/tile/c_scene_object_light_spot.h"
#include "world/objects/tile/c_scene_object_light_tube.h"
#include "world/objects/tile/c_scene_object_logic_audio.h"
#include "world/objects/tile/c_scene_object_logic_light.h"
#include "world/objects/tile/c_scene_object_logic_multi_switch.h"
#include "world/objects/tile/c_scene_object_logic_rotation.h"
#include "world/objects/tile/c_scene_object_logic_two_pos.h"
#include "world/objects/tile/c_scene_object_mineral_rock.h"
#include "world/objects/tile/c_scene_object_perch.h"
#include "world/objects/tile/c_scene_object_physics_dynamic.h"
#include "world/objects/tile/c_scene_object_physics_mesh_static.h"
#include "world/objects/tile/c_scene_object_physics_static.h"
#include "world/objects/tile/c_scene_object_screen.h"
#include "world/objects/tile/c_scene_object_static_mesh.h"
#include "world/objects/tile/c_scene_object_tile_marker.h"
#include "world/objects/tile/c_scene_object_tile_zone.h"
#include "world/objects/tile/c_scene_object_train_track.h"
#include "world/objects/tile/c_scene_object_volcano_marker.h"

#include <cstdint>
#include <string_view>

class vx_xml_document;
class vx_binary_stream;
class vx_physics_scene;
class vx_debug_drawer;
class c_tile_world_hooks;
class c_sound_bank;
struct ladder_segment;

// The tile's kind ("tile_type"); any other stored integer is kept as it is.
enum class e_tile_type : std::int32_t
{
    none = 0,
    player = 1,
    uninhabited = 2,
    civilian = 3,
    hospital = 4,
    police = 5,
    science = 6,
    oil_rig = 7,
    brinkfield = 8,
    airport = 9,
    wind_turbine = 10,
    wind_farm = 11,
};

template <typename C>
using tile_object_list = vx_ring_array<vx_owned_ptr<C>>;

// What a load takes from the running game: the seasonal-event bits (bit 0 Halloween, bit 1
// Christmas) and whether this process is the authority (only the authority reads state files).
struct tile_load_settings
{
    std::uint32_t seasonal_event_flags = 0;
    bool is_authority = false;
};

// True when a tile file path may be read: a relative path that stays below "rom/", starting
// "data/tiles/" and ending in `suffix` (".xml" for tile files).
[[nodiscard]] bool is_tile_data_path(std::string_view path, std::string_view suffix);

// The path of a companion file: the tile file path cut before its last '.', then `suffix`.
[[nodiscard]] vx_string tile_companion_path(const vx_string& tile_path, std::string_view suffix);

// How a tile's fires reach the vehicles near them (the vehicle container implements it).
class c_tile_fire_vehicles
{
public:
    // Called once per tick for each fire of a simulating tile, after its node took the fire's
    // position, magnitude, size and armed flag.
    virtual void fire_acts_on_vehicles(const world_fire_node& node) = 0;

protected:
    c_tile_fire_vehicles() = default;
    ~c_tile_fire_vehicles() = default;
    c_tile_fire_vehicles(const c_tile_fire_vehicles&) = default;
    c_tile_fire_vehicles& operator=(const c_tile_fire_vehicles&) = default;
};

class c_scene_tile_definition : public c_scene_object_container
{
public:
    // Out of line: building and destroying the 24 lists is compiled once, not in every includer.
    c_scene_tile_definition();
    virtual ~c_scene_tile_definition();
    c_scene_tile_definition(const c_scene_tile_definition&) = delete;
    c_scene_tile_definition& operator=(const c_scene_tile_definition&) = delete;

    // Empty lists and byte arrays, then reset().
    void construct();
    // Frees both state buffers, deletes every object and empties the lists, and sets the flags to
    // their defaults.
    void reset();
    // Frees the state buffers, then deletes the objects of every list, last member first.
    void destroy();

    // The content of "definition" in either direction: the 24 lists in file order, then the
    // tile's attributes.
    void serialise(vx_xml_document& document, vx_xml_node* definition);

    // Resets, then reads the tile file (a path that is_tile_data_path refuses reads as missing),
    // drops the objects of seasons that are not on, and on the authority takes the saved object
    // state from the state file when that file names this tile file. Nothing is reported: a
    // missing or broken file leaves the definition reset.
    void load_from_file(vx_fair_mutex& file_lock, const vx_string& state_path, const vx_string& tile_path,
                        const tile_load_settings& settings);
    // The same with the running game's seasonal-event bits and this process's role.
    void load_from_file(vx_fair_mutex& file_lock, const vx_string& state_path, const vx_string& tile_path);

    // Deletes each object whose season bits are set but share none with `seasonal_event_flags`;
    // the others keep their order.
    void apply_season_filter(std::uint32_t seasonal_event_flags);
    // Takes the saved object state from the bytes of a state file: a u16 length and a path, then
    // the state. Kept only when the path equals `tile_path`; an empty or all-zero file, or a length
    // beyond the bytes, keeps nothing.
    void take_saved_state(const vx_array<std::uint8_t>& file, const vx_string& tile_path);

    // ---- runtime
    // Numbers every object from 1, list by list in the fixed id order.
    void assign_object_ids();
    // The first object with the index in the id order, or null.
    [[nodiscard]] c_scene_object* find_object_by_id(std::int32_t index) override;
    // The first object whose id equals `id` byte for byte, in the lookup order; null for none
    // and for an empty id.
    [[nodiscard]] c_scene_object* find_object(std::string_view id) override;
    // A refused parent link: one warning line naming the tile file and the object.
    void on_parent_loop(c_scene_object& object) override;
    // Deletes the object from its list (the last entry takes its place) after giving up what it
    // holds in the world and unlinking it from its parent and children, and clears every
    // reference of this definition's objects to it. False when the definition does not hold it.
    // A placed tile passes the world its fires entered.
    virtual bool remove_object(const c_scene_object* object, vx_physics_scene& physics,
                               vx_ring_array<ladder_segment*>& ladder_list,
                               c_tile_world_hooks* world = nullptr);
    // Builds the collision of the static physics objects and meshes from their files; part of
    // loading, off the world-tick thread, touching only this definition. Each file that cannot be
    // read is appended to `unreadable` and its object stays without collision.
    void build_physics_shapes(vx_fair_mutex& file_lock, vx_ring_array<vx_string>& unreadable);
    // Puts a loaded definition into the world at tile (x, z): static physics queued into the
    // scene, objects moved to the tile, runtimes created in the tile's order (dynamic boxes made
    // first, parents linked), ladders added to `ladder_list`, tracks linked, objects numbered.
    void place_objects(std::int32_t x, std::int32_t z, vx_physics_scene& physics,
                       vx_ring_array<ladder_segment*>& ladder_list,
                       scene_platform_context* platform = nullptr,
                       c_resource_manager_deferred* resources = nullptr);
    // Each logic object finds its targets by id (null when absent): doors take the poses of their
    // ends and apply them, rotations their target's rotation, lights switch their light, and audio
    // objects take their sounds' names from the sound bank (none when null) with the audio context.
    void link_logic_objects(vx_physics_scene& physics, c_sound_bank* sound_bank, void* audio_context);
    // The per-tick update: the logic objects step (doors move, lights flicker and flash, rotations
    // turn with `wind_speed`, the horizontal wind speed in m/s, switches count down), then the
    // other objects (roots moving their children), then each fire's node follows its fire and
    // acts on the vehicles (none when null), and lit fires spread to the unlit fires of the tile
    // that are close enough.
    void update_objects(vx_physics_scene& physics, float wind_speed,
                        c_tile_fire_vehicles* vehicles = nullptr);
    // Writes or reads the state record of every stateful object, list by list.
    void sync_object_states(vx_physics_scene& physics, vx_binary_stream& stream);
    // The same, writing only (no body is touched).
    void write_object_states(vx_binary_stream& stream);
    // Gives up the runtime resources of a dropped tile (spot lights and screens queue the destroy
    // of their render objects on `resources`, else on the manager that made them) and deletes the
    // objects that hold them.
    void release_objects(vx_physics_scene& physics, vx_ring_array<ladder_segment*>& ladder_list,
                         c_resource_manager_deferred* resources = nullptr);
    // Each heater zone takes its heat source from the world (once).
    void register_heaters(c_tile_world_hooks& world);

    // Developer drawing of the placed objects (c_scene_tile_definition_debug_draw.cpp): with
    // overlay flag 0x40 each list in its shape and colour; flag 0x100 shades the collision meshes.
    void draw_debug(vx_debug_drawer& drawer, std::uint32_t overlay_flags);

    // Calls f(list_name, item_name, list) for the 24 lists in file order.
    template <typename F>
    void for_each_list(F&& f);
    // Objects in all lists.
    [[nodiscard]] std::uint32_t object_count();

    std::uint32_t next_object_id = 0;
    // Member order; the file order differs only in putting dynamic_markers before ladders.
    tile_object_list<c_scene_object_static_mesh> meshes;
    tile_object_list<c_scene_object_physics_static> physics_objects;
    tile_object_list<c_scene_object_physics_mesh_static> physics_meshes;
    tile_object_list<c_scene_object_physics_dynamic> physics_dynamics;
    tile_object_list<c_scene_object_light_omni> lights_omni;
    tile_object_list<c_scene_object_light_spot> lights_spot;
    tile_object_list<c_scene_object_light_tube> lights_tube;
    tile_object_list<c_scene_object_screen> screens;
    tile_object_list<c_scene_object_edit_grid> edit_areas;
    tile_object_list<c_scene_object_interactable> interactables;
    tile_object_list<c_scene_object_logic_two_pos> door_logic_nodes;
    tile_object_list<c_scene_object_logic_light> light_logic_nodes;
    tile_object_list<c_scene_object_logic_rotation> rotation_logic_nodes;
    tile_object_list<c_scene_object_logic_multi_switch> hangar_door_logic_nodes;
    tile_object_list<c_scene_object_logic_audio> audio_logic_nodes;
    tile_object_list<c_scene_object_tile_marker> tile_markers;
    tile_object_list<c_scene_object_tile_zone> mission_zones;
    tile_object_list<c_scene_object_ladder> ladders;
    tile_object_list<c_scene_object_perch> perches;
    tile_object_list<c_scene_object_dynamic_marker> dynamic_markers;
    tile_object_list<c_scene_object_fire> fires;
    tile_object_list<c_scene_object_train_track> train_tracks;
    tile_object_list<c_scene_object_volcano_marker> volcano_markers;
    tile_object_list<c_scene_object_mineral_rock> mineral_rocks;

    // The tile file it was read from (named in warnings).
    vx_string source_path;
    // Warning lines of refused parent links and boxes without a body, for the streaming step to
    // write once.
    vx_ring_array<vx_string> warnings;

    // State of the stateful objects right after the tile was placed in the world.
    vx_array<std::uint8_t> initial_state;
    // State read from the tile's state file (authority only).
    vx_array<std::uint8_t> saved_state;

    bool is_island = false;
    bool is_volcanic = false;
    float sea_floor_height = -6.0f;
    e_tile_type tile_type = e_tile_type::none;
    bool is_purchasable = false;
    std::uint32_t purchase_cost = 0;
};

template <typename F>
void c_scene_tile_definition::for_each_list(F&& f)
{
    f("meshes", "mesh", meshes);
    f("physics_objects", "physics_object", physics_objects);
    f("physics_meshes", "physics_mesh", physics_meshes);
    f("physics_dynamics", "physics_object", physics_dynamics);
    f("lights_omni", "light", lights_omni);
    f("lights_spot", "light", lights_spot);
    f("lights_tube", "light", lights_tube);
    f("screens", "screen", screens);
    f("edit_areas", "edit_area", edit_areas);
    f("interactables", "interactable", interactables);
    f("door_logic_nodes", "logic", door_logic_nodes);
    f("light_logic_nodes", "logic", light_logic_nodes);
    f("rotation_logic_nodes", "logic", rotation_logic_nodes);
    f("hangar_door_logic_nodes", "logic", hangar_door_logic_nodes);
    f("audio_logic_nodes", "logic", audio_logic_nodes);
    f("tile_markers", "markers", tile_markers);
    f("mission_zones", "zone", mission_zones);
    f("dynamic_markers", "dynamic_marker", dynamic_markers);
    f("ladders", "ladder", ladders);
    f("perches", "perch", perches);
    f("fires", "fire", fires);
    f("train_tracks", "track", train_tracks);
    f("volcano_markers", "volcano", volcano_markers);
    f("mineral_rocks", "rock", mineral_rocks);
}

// Reading: the first "definition" child of `parent` read into the definition (nothing when there
// is none). Writing: a new "definition" appended to `parent` and filled.
void serialise_child_definition(vx_xml_document& document, vx_xml_node* parent,
                                c_scene_tile_definition& definition);
