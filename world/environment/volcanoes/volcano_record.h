#pragma once
// volcano_record: one volcano of the world, one per tile, made from the tile's first volcano
// marker; its eruption state (volcano_eruption.cpp), saved and sent to joining players.

#include "effects_audio/effects/c_particle_emitter.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"
#include "engine/core/vx_string.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "engine/serialise/vx_archive.h"
#include "world/objects/tile/volcano_heightmap_name.h"

#include <cstdint>
#include <string_view>

class c_particle_manager;
class c_pseudo_data_tile;
class c_resource_manager_deferred;
class rate_limited_log;
class vx_fair_mutex;
class vx_physics_scene_object;
struct volcano_tick_context;
struct world_point_source;

// The reach of an eruption is at most this (metres).
inline constexpr float volcano_eruption_radius_max = 5000.0f;
// Below this reach a volcano only smokes.
inline constexpr float volcano_eruption_radius_min = 1.0f;
// A height map or noise image of more pixels than this is refused before it is read.
inline constexpr std::uint64_t volcano_map_pixels_max = 4096ull * 4096ull;
// The noise ring keeps at most this many bytes.
inline constexpr std::uint32_t volcano_noise_bytes_max = 4096;
// The noise ring around the crater, below "rom/".
inline constexpr const char* volcano_noise_file = "graphics/noise/fractal_noise_0.txtr";
// The eruption's progress per tick is this over the eruption radius (one step above 0.64 in single
// precision).
inline constexpr float volcano_eruption_step = 0.64000005f;

// Where volcano_load_maps reads: the file lock, the deferred resources (null on the server: no
// texture), and the data root (rom, or a folder given by tests as a path prefix).
struct volcano_map_source
{
    vx_fair_mutex* file_lock = nullptr;
    c_resource_manager_deferred* resources = nullptr;
    std::uint8_t location = 1;
    std::string_view root;
    // Refusals; null: the console's shared log.
    rate_limited_log* log = nullptr;
};

struct volcano_record
{
    // Tile x and tile z; as a key (make_tile_key) x is the low half.
    vx_vec2i tile_pos;
    vx_vec3d position;
    float radius = 1.0f;
    vx_string heightmap_filename;
    // x and z: the map's world extent about the tile centre; y: the height of a full map value.
    vx_vec3 heightmap_size;
    float eruption_radius = 0.0f;
    bool is_eruption_capable = true;
    c_resource_handle heightmap_texture;
    bool is_eruption_triggered = false;
    bool is_erupting = false;
    float eruption_anim_prev = 0.0f;
    float eruption_anim_next = 0.0f;
    float volcanic_heat = 0.0f;
    float rumble_volume = 0.0f;
    // Ticks until the scene throws the next rock.
    std::int32_t rock_countdown = 0;
    bool emitters_dirty = true;
    vx_shared_ptr<c_particle_emitter> smoke_emitter;
    vx_shared_ptr<c_particle_emitter> lava_emitter;
    // The tile of tile_pos, looked up by the scene tick; not owned.
    const c_pseudo_data_tile* tile = nullptr;
    vx_shared_ptr<world_point_source> heat_source;
    vx_shared_ptr<c_particle_emitter> steam_emitter;
    std::uint32_t particle_effect = 0;
    vx_vec3 particle_offset;
    float particle_radius = 0.0f;
    std::uint32_t heightmap_width = 0;
    std::uint32_t heightmap_height = 0;
    vx_array<std::uint8_t> heightmap;
    std::uint32_t noise_length = 0;
    vx_array<std::uint8_t> noise;
    // The eruption's overlap query, kept between ticks.
    vx_ring_array<vx_physics_scene_object*> overlaps;

    volcano_record() = default;
    ~volcano_record();
    volcano_record(const volcano_record&) = delete;
    volcano_record& operator=(const volcano_record&) = delete;

    [[nodiscard]] std::uint64_t tile_key() const;

    // The saved keys in either archive mode; read values are made safe (volcano_record_sanitise).
    void serialise(vx_archive& archive, vx_xml_node* node);

    // ---- the eruption (volcano_eruption.cpp), on the tick thread only
    void tick(const volcano_tick_context& context);
    // 0..1: the lava's heat at the point while the volcano erupts, else 0.
    [[nodiscard]] float heat_at(const vx_vec3d& point) const;
    // The slopes' height under the point from the height map; 0 without one.
    [[nodiscard]] float terrain_height_at(const vx_vec3d& point) const;
    void apply_eruption_forces(const volcano_tick_context& context);
    void refresh_emitters(c_particle_manager* particles);
    // Starts the rumble of a quiet volcano; false for one that cannot erupt or is already
    // triggered or erupting.
    bool trigger();
    // Lets go of the emitters and the heat source.
    void release_runtime();
};

// Every field to its construction value: radius 1, capable, emitters dirty, the rest empty.
void volcano_record_construct(volcano_record& record);

// Values read from a save or a peer made safe: non-finite values to their defaults, the progress,
// heat and rumble clamped, the reach clamped to volcano_eruption_radius_max, a reach below 1 not
// capable, and an unusable height map name emptied (one line naming `source`).
void volcano_record_sanitise(volcano_record& record, std::string_view source, rate_limited_log* log);

// The texture request, then the height map and the noise ring read from their ".txtr" files (the
// first channel of each pixel; of the noise its first row). A file that does not read keeps the
// old values; an unusable name reads nothing and leaves the maps empty.
void volcano_load_maps(volcano_record& record, const volcano_map_source& source);
