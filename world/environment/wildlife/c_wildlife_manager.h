#pragma once
// c_wildlife_manager: the scene's birds and fish, the bird kinds a tile may spawn, the fish
// species grid and the scare sources gathered between two wildlife ticks. Wildlife lives only
// while the manager is active; the fish population is decided on the authority alone and
// reaches every side as events (c_wildlife_manager_fish.cpp).

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/serialise/xml_library.h"
#include "world/characters/skinned/c_skinned_mesh_instance.h"
#include "world/environment/wildlife/c_fish.h"
#include "world/environment/wildlife/c_scene_bird.h"
#include "world/environment/wildlife/fish_species.h"
#include "world/environment/wildlife/wildlife_world.h"

#include <array>
#include <cstdint>

class c_resource_manager_deferred;
class c_scene_object_perch;
class c_simulating_tile;
struct wind_particle_record;
class rate_limited_log;
class vx_archive;
class vx_debug_drawer;
class vx_fair_mutex;
class vx_physics_scene;

// A tile may spawn bird kind `kind` when low <= its bird value <= high.
struct bird_kind_range
{
    std::int32_t kind = 0;
    float low = 0.0f;
    float high = 0.0f;
};

// The wind particle set's render buffers: its geometry of 400 zeroed quads per block (44-byte
// vertices, indices b+1, b, b+3, b+3, b+2, b+1 for b = 4q) and its streak texture. Nothing
// without a resource manager (the server draws nothing).
void wind_particle_buffers_create(c_resource_manager_deferred* resources, wind_particle_record& set);

class c_wildlife_manager
{
public:
    static constexpr std::uint32_t bird_kind_count = 10;
    // Fish per step of fish_spawn_rate.
    static constexpr std::uint32_t fish_per_rate = 32;
    // Scare sources kept between two ticks; further ones are counted.
    static constexpr std::uint32_t scare_source_limit = 1024;
    // Fish read from one save or join snapshot; further entries are dropped.
    static constexpr std::uint32_t saved_fish_limit = 256;
    // The most fish the list holds from spawn events.
    static constexpr std::uint32_t fish_limit = 4096;
    // An anchor: a character below this height over open sea or deep water.
    static constexpr double anchor_height_limit = 100.0;
    static constexpr float anchor_floor_limit = -20.0f;
    // Fish within this distance of an anchor stay; away from all for more ticks than the limit go.
    static constexpr double despawn_distance = 150.0;
    static constexpr std::int32_t despawn_tick_limit = 300;
    // Peers within this distance plus the fish's scale receive the probed fish's state.
    static constexpr double sync_distance = 50.0;
    // The most birds alive; a tile built again and again near a player adds no more.
    static constexpr std::uint32_t bird_limit = 256;
    // Birds farther than about 2828 m from the viewer go (squared, single precision).
    static constexpr float bird_removal_distance_squared = 8000000.0f;

    c_wildlife_manager();
    c_wildlife_manager(const c_wildlife_manager&) = delete;
    c_wildlife_manager& operator=(const c_wildlife_manager&) = delete;
    ~c_wildlife_manager();

    // Empty lists, the ten bird ranges, max_fish 32, counters 0, inactive; builds the species grid.
    void construct();
    // Loads the ten bird meshes and gets every fish species mesh where a resource manager exists
    // (none on the server), then activates the manager in every case. A bird mesh that cannot be
    // read is named (rate-limited) and its birds go unanimated.
    void load_meshes(c_resource_manager_deferred* resources, vx_fair_mutex* file_lock);
    // Frees every bird's perch and deletes the birds, destroys every fish capsule (queued), deletes
    // the fish, drops the meshes, deactivates.
    void release(c_resource_manager_deferred* resources, vx_physics_scene* physics);
    // One wildlife tick (nothing while inactive).
    void tick(const wildlife_tick_context& context);

    // Explosions and blast waves between two ticks; seen by the next tick. At most
    // scare_source_limit are kept, further ones counted in scare_sources_dropped.
    void add_scare_source(const wildlife_scare_source& source);

    // The "wildlife" element's content: "fish_uid" and one "fish" child per fish. Reading empties
    // the fish list first, drops entries of a species outside the table and keeps at most
    // saved_fish_limit fish (one line to `log` for each kind of drop).
    void serialise(vx_archive& archive, vx_xml_node* node);
    [[nodiscard]] c_fish* find_fish(std::uint32_t uid) const;
    // Destroys the capsule (queued) and deletes the fish; false when no fish has the uid.
    bool remove_fish(vx_physics_scene* physics, std::uint32_t uid);

    // The spawn event's fish: appended with uid fish_uid (then fish_uid + 1), rotated -90 degrees
    // about X. Null (nothing made, one line) for a species outside the table or a value that is
    // not finite.
    c_fish* spawn_fish(std::int32_t species, const vx_vec3d& position, const vx_vec3& heading, float scale);
    // Developer drawing: target and flee headings.
    void draw_debug(vx_debug_drawer& drawer) const;

    // Every bird's tick, then the birds farther than about 2828 m from the viewer (or no longer at
    // a finite position) leave, freeing their perches.
    void tick_birds(const vx_ring_array<wildlife_scare_source>& sources,
                    const wildlife_tick_context& context);
    void tick_birds(const wildlife_scare_list& sources, const wildlife_tick_context& context);
    // A tile's content is ready (active manager only): a bird on one perch in three of type bird,
    // of a kind the tile's bird value allows. A perch a bird already holds gets none, and no more
    // than bird_limit birds live (the cap is logged, rate-limited).
    void spawn_birds_on_tile(c_simulating_tile& tile);
    // A tile's content goes: every bird sitting on or heading for one of its perches loses it.
    void forget_tile_perches(c_simulating_tile& tile);
    // The same for one perch deleted on its own.
    void forget_perch(const c_scene_object_perch* perch);
    // The mesh of a bird kind; null outside 0..9.
    [[nodiscard]] c_skinned_mesh_instance* bird_mesh(std::int32_t kind);

    vx_ring_array<vx_owned_ptr<c_scene_bird>> birds;
    vx_ring_array<vx_owned_ptr<c_fish>> fish;
    vx_ring_array<bird_kind_range> bird_kind_ranges;
    vx_ring_array<wildlife_scare_source> scare_sources;
    std::array<c_skinned_mesh_instance, bird_kind_count> bird_meshes;
    std::int32_t max_fish = static_cast<std::int32_t>(fish_per_rate);
    std::uint32_t fish_uid = 0;
    std::uint32_t fish_probe_index = 0;
    std::uint32_t random_state = 0;
    bool active = false;

    fish_species_grid species_grid;
    // Caps hit and bad values, rate-limited; null: the console.
    rate_limited_log* log = nullptr;
    std::uint64_t scare_sources_dropped = 0;
    // Spawns refused at bird_limit.
    std::uint64_t birds_refused = 0;
    // The draws the birds take, 0..32767 each (the process's generator unless a test scripts it).
    std::uint32_t (*bird_random)() = bird_rand;

    // The manager's own generator: a draw 0..32767.
    std::uint32_t draw();
    // The fish part of the tick (c_wildlife_manager_fish.cpp).
    void tick_fish(const wildlife_scare_list& sources, const wildlife_tick_context& context);

private:
    void write_log(const char* line);
    void spawn_bird(c_scene_object_perch& perch, float bird_value);
    // The anchors of the tick; false when no player has a character (an empty world).
    bool collect_anchors(const wildlife_tick_context& context);
    void spawn_one(const wildlife_tick_context& context);
    void despawn_at(std::uint32_t index, const wildlife_tick_context& context);
    void check_despawns(const wildlife_tick_context& context);
    void create_body(c_fish& one, const wildlife_tick_context& context);
    void probe(const wildlife_tick_context& context);

    // The tick's anchors and its local scare list; storage kept between ticks.
    vx_ring_array<vx_vec3d> m_anchors;
    vx_ring_array<wildlife_scare_source> m_tick_sources;
};
