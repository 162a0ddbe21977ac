#pragma once
// c_scene_ocean: the scene's sea. It holds the spectrum values, the wave vertices, two triangle
// lookup grids, the ocean time, the link to the world's wave-amplitude map, the rogue wave or
// whirlpool and the wave thread "ocean_wave".
//
// A double-buffered pipeline: during world tick n the thread computes the field for tick n into
// the grid queries do not read; the ocean tick of tick n + 1 waits for it, makes that grid the
// current one and asks for the next. Queries (ocean_surface) read the current grid, the event and
// the map without locks, between ocean ticks only. The grids and vertices exist from the first
// start, so a scene that never starts an ocean pays nothing for them.
//
// With deferral on, a field nothing read for a second of ticks is no longer asked for ahead: the
// tick only notes the time each field was due, and the first query of a grid so left computes it
// then (with the field before it, whose positions give the velocities), which gives the same
// positions and velocities as the pipeline; the next tick resumes it. Only the foam, which no query
// reads, starts again from the last computed field.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_array.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "vehicle/geometry/vehicle_ocean.h"
#include "world/environment/ocean_event.h"
#include "world/environment/ocean_surface.h"
#include "world/environment/ocean_wave_field.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class c_resource_manager_deferred;
class vx_archive;

// A vertex of an ocean patch mesh: position relative to the 208 m cell's centre, uv, normal.
struct ocean_render_vertex
{
    vx_vec3 position;
    vx_vec2 uv;
    vx_vec3 normal;
};
static_assert(sizeof(ocean_render_vertex) == 32);
class vx_log_output;

class c_scene_ocean final : public vehicle_ocean
{
public:
    static constexpr std::uint32_t render_level_count = 6;

    c_scene_ocean();
    // Runs destroy.
    ~c_scene_ocean() override;
    c_scene_ocean(const c_scene_ocean&) = delete;
    c_scene_ocean& operator=(const c_scene_ocean&) = delete;

    // Remembers the deferred manager the render index lists go to at start.
    void set_up(c_resource_manager_deferred& resources) { m_resources = &resources; }

    // World start: the map link and the spectrum of a new world, the render indices, the water
    // colours, the Gaussians from a copy of the seed and the spectrum (reset), the wave thread
    // started with the field for 0 requested into grid 1, then tick(0). A restart first stops the
    // running thread.
    void start(std::uint32_t world_seed, const vx_array<std::uint8_t>* wave_map = nullptr);
    // The same field without a thread: the field for 0 is computed on the calling thread into grid
    // 1, which becomes current. For tools and tests that drive the computation themselves.
    void start_without_thread(std::uint32_t world_seed);
    [[nodiscard]] bool started() const { return wave_thread != nullptr; }
    // Fields nobody reads are computed when first asked for (see above); off by default.
    void set_deferral(bool on) { m_deferral = on; }
    // True while the current grid waits for its first query to be computed.
    [[nodiscard]] bool field_deferred() const { return m_stale.load(std::memory_order_acquire); }
    // Fields the wave thread computed since start (the start's own included).
    [[nodiscard]] std::uint32_t fields_computed() const { return m_fields_computed; }

    // One ocean tick with the new ocean time: the event, the wait for the requested field, the
    // grid swap, the time, wind and amplitude toward their targets (spectrum rebuilt when they
    // moved) and the request for the next field.
    void tick(std::uint32_t new_ocean_time);
    // Stops and joins the thread (one last computation ends its wait) and frees the previous
    // vertices; then the thread object, the geometry handles and the grids go. A later start
    // makes them again.
    void destroy();
    // Six index lists for the render geometries (n = 64 >> level quads a side) handed to the
    // deferred manager, whose server side frees them.
    void build_render_indices(c_resource_manager_deferred& resources);
    // After each ocean tick on a drawing process: each level's (n + 1)^2 vertices (n = 64 >> level)
    // from the current field's vertices taken every 2^level-th, queued as a vertex update of its
    // render geometry. A level whose geometry was never made is skipped; a second call for the
    // same ocean time (a paused tick) queues nothing. The first call after a start of an ocean
    // that was set up queues the index lists there too.
    void build_render_vertices(c_resource_manager_deferred& resources);
    // One level's vertices from a field's 65 x 65 positions (row-major): uv = (column, row) / n,
    // the normal from the neighbouring positions of the whole field. Fewer positions give none.
    static void render_level_vertices(std::span<const ocean_triangle_vertex> field, std::uint32_t level,
                                      std::vector<ocean_render_vertex>& out);

    // The "ocean" element. Reading checks the event: one that cannot be used resets to the calm
    // record with a line to the log; a usable one has its age kept for the first tick after the
    // load, which moves the base time onto the new ocean time.
    void serialise(vx_archive& archive, vx_xml_node* node, vx_log_output* log = nullptr);

    // Fills the two Gaussian pairs of every vertex from the generator state, advanced in place.
    void generate_gaussians(std::uint32_t& seed);
    // h0 and conj(h0(-k)) of every vertex from the Gaussians and the spectrum values; with reset
    // also the rest positions, upright normals and no foam.
    void build_spectrum(bool reset);
    // The same from other values (the ocean's own stay as they are).
    void build_spectrum(const ocean_spectrum_values& values, bool reset);
    // ocean_field_checksum of the vertices; 0 before they exist. Only while the thread is idle.
    [[nodiscard]] std::uint32_t field_checksum() const;
    // The checksum of the first field (time 0) the last start computed.
    [[nodiscard]] std::uint32_t start_checksum() const { return m_start_checksum; }
    [[nodiscard]] std::span<ocean_vertex, ocean_vertex_count> vertex_array();

    // What a query reads: a deferred current field is computed first, and the read is noted.
    [[nodiscard]] ocean_surface_view surface_view() const;
    // The same without the field (the wave-amplitude map only): neither computes nor notes a read.
    [[nodiscard]] ocean_surface_view map_view() const;
    [[nodiscard]] ocean_surface_sample get_surface(const vx_vec3d& position) const override;
    // The wave height of the same query.
    [[nodiscard]] double surface_height_at(const vx_vec3d& position) const;
    [[nodiscard]] float wave_scale_at(const vx_vec3d& position) const;
    [[nodiscard]] vx_aabbd event_render_bounds(const vx_aabbd& box) const;
    // True while a restored event waits for the first tick to move its base time.
    [[nodiscard]] bool restore_pending() const { return m_restored_age.has_value(); }

    // Empty until the first start, then 32 x 32 cells each.
    std::unique_ptr<ocean_lookup_grid> grid_0;
    std::unique_ptr<ocean_lookup_grid> grid_1;
    float gravity = ocean_gravity;
    float amplitude = 0.0f;
    float built_amplitude = 0.0f;
    float choppiness = 0.0f;
    float wind_x = 0.0f;
    float wind_z = 0.0f;
    float built_wind_x = 0.0f;
    float built_wind_z = 0.0f;
    float patch_size = 0.0f;
    // What the weather asks for; they keep their start values until it writes them.
    float target_wind_x = 0.0f;
    float target_wind_z = 0.0f;
    float target_amplitude = 0.0f;
    // The grid the surface queries read; null before the first start.
    ocean_lookup_grid* current_grid = nullptr;
    // Empty until the first start, then 65 x 65.
    std::vector<ocean_vertex> vertices;
    // The wave-amplitude map (the tiles' island mask); null: scale 1.
    const vx_array<std::uint8_t>* wave_map_link = nullptr;
    float wave_map_scale = 0.0f;
    // World ticks.
    std::uint32_t ocean_time = 0;
    std::array<c_resource_handle, render_level_count> render_geometries;
    std::unique_ptr<c_scene_ocean_wave_update_thread_object> wave_thread;
    // Two water colours (red, green, blue each) for the renderer.
    std::array<float, 6> colours{};
    std::uint8_t thread_running = 0;
    ocean_event event;
    ocean_profile_table profile_table{};
    // Sea-floor height at the event origin, set by the scene before each tick.
    float floor_height = 0.0f;
    // Spectrum rebuilds by the tick since start.
    std::uint32_t spectrum_rebuilds = 0;

private:
    // The time of one field (seconds into the period) and of the field asked for before it.
    struct field_request
    {
        float seconds = 0.0f;
        float previous_seconds = 0.0f;
        // The spectra both were asked for with.
        ocean_spectrum_values spectrum;
        ocean_spectrum_values previous_spectrum;
    };

    [[nodiscard]] ocean_spectrum_values built_spectrum() const
    {
        return {built_amplitude, built_wind_x, built_wind_z};
    }
    // Builds the spectrum of `values` into the vertices when they hold another. Only while the
    // thread is idle.
    void use_spectrum(const ocean_spectrum_values& values) const;
    // The read check of step 8: true when the next field is only noted.
    bool next_field_noted();

    // Steps 1, 3 and 4 of start: the values of a new world and the spectrum from the seed.
    void prepare_field(std::uint32_t world_seed);
    // Asks the thread for one field into a grid and waits for it.
    void compute_now(float seconds, ocean_lookup_grid& grid) const;
    // A deferred current field computed (under the deferral mutex); nothing when it is not deferred.
    void compute_deferred() const;
    // Step 8: the next field asked for ahead, or only noted while nothing reads the fields.
    void request_next(float seconds, bool noted);
    void reset_deferral();

    c_resource_manager_deferred* m_resources = nullptr;
    // The ocean time whose vertices were last queued for the render geometries.
    std::optional<std::uint32_t> m_render_built;
    std::uint32_t m_start_checksum = 0;
    // Saved ocean time minus saved base time, until the first tick after a load.
    std::optional<std::uint32_t> m_restored_age;

    bool m_deferral = false;
    // The next swap makes current a grid that was only noted, not asked for.
    bool m_next_noted = false;
    // Ticks since the last read of a field.
    std::uint32_t m_unread_ticks = 0;
    // The last field asked for or noted, and its spectrum.
    float m_last_seconds = 0.0f;
    ocean_spectrum_values m_last_spectrum;
    // The spectrum the vertices hold; one nobody reads the fields of waits until a field needs it.
    mutable ocean_spectrum_values m_vertex_spectrum;
    field_request m_noted;
    // The current grid's field, while it waits to be computed.
    field_request m_deferred;
    // Written by queries from any thread, between ocean ticks.
    mutable std::atomic<bool> m_stale{false};
    mutable std::atomic<bool> m_read{false};
    mutable std::mutex m_deferral_mutex;
    // The time of the field the thread computed last (its positions are the next velocities' base).
    mutable float m_thread_seconds = 0.0f;
    mutable std::uint32_t m_fields_computed = 0;
};

// The queries on the scene's ocean.
[[nodiscard]] inline ocean_surface_sample ocean_get_surface(const c_scene_ocean& ocean,
                                                            const vx_vec3d& position)
{
    return ocean.get_surface(position);
}
[[nodiscard]] inline float ocean_get_wave_scale(const c_scene_ocean& ocean, const vx_vec3d& position)
{
    return ocean_get_wave_scale(ocean.map_view(), position);
}
