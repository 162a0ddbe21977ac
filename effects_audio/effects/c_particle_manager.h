#pragma once
// c_particle_manager: the world's short-lived effect state. It holds the 37 particle
// definitions, the live emitters, the spark batches, the fire, forest-fire and flare effects,
// the timed lights, the exhaust flames and the explosions the authority has decided on, and
// steps them once per world tick. Nothing is drawn here; the same state runs on every process.
//
// Every list has a cap (a named constant below); a full list refuses and counts. The manager is
// changed only on the thread that runs the world tick.

#include "effects_audio/effects/c_particle_emitter.h"
#include "effects_audio/effects/particle_batch.h"
#include "effects_audio/effects/timed_light.h"
#include "effects_audio/records/particle_definition.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"

#include <array>
#include <cstdint>

class vx_fair_mutex;
class vx_log_output;
class rate_limited_log;
class c_particle_effect_fire;
class c_particle_effect_forest_fire;
class c_particle_effect_flare;
class c_resource_manager_deferred;
struct particle_draw_data;
struct particle_fire_vertex;

// An explosion or a pulse to announce to every peer at the end of the tick.
struct explosion_request
{
    vx_vec3d position;
    // > 0: an explosion of this magnitude.
    float explosion_magnitude = 0.0f;
    // Outer radius of the pulse.
    float emp_radius = 0.0f;
    // > 0: a pulse of this strength.
    std::uint32_t emp_strength = 0;
};

// A flash the next frame shows.
struct flash_record
{
    vx_vec3d position;
    float radius = 0.0f;
};

class c_particle_manager
{
public:
    static constexpr std::uint32_t definition_count = particle_definition_count;
    static constexpr std::uint32_t emitter_limit = 4096;
    static constexpr std::uint32_t batch_limit = 1024;
    static constexpr std::uint32_t timed_light_limit = 1024;
    static constexpr std::uint32_t exhaust_flame_limit = 1024;
    static constexpr std::uint32_t flash_limit = 256;
    // Explosion requests one tick announces; further ones are dropped and counted.
    static constexpr std::uint32_t explosion_requests_per_tick = 64;
    // The explosion magnitudes a request may carry.
    static constexpr float explosion_magnitude_max = 10.0f;

    c_particle_manager();
    ~c_particle_manager();
    c_particle_manager(const c_particle_manager&) = delete;
    c_particle_manager& operator=(const c_particle_manager&) = delete;

    // Each slot's file name and index from the table, then every slot read in order. A slot
    // whose file cannot be used keeps the defaults and writes one line naming it to `log`
    // (null: the console). Also the reload: emitters keep their slots.
    void load_definitions(vx_fair_mutex& file_lock, vx_log_output* log = nullptr);
    void set_definition_name(std::uint32_t index, const char* file_name);

    // A new emitter of definition n in the list and in `handle`. An index above 36 or a full
    // list leaves the handle empty.
    void create_emitter(vx_shared_ptr<c_particle_emitter>& handle, std::uint32_t definition_index);
    // An emitter held by the list only, fed once; its particles live out their lives.
    void emit_once(std::uint32_t definition_index, const vx_vec3d& position, const vx_vec3& velocity,
                   const vx_vec3& spawn_box, float rate, float velocity_scale, const vx_vec3& axis_y,
                   const vx_vec3& axis_x, const vx_vec3& axis_z, float size_factor);

    // A new empty batch in the list; the caller copies the slot into its own handle. Null when
    // the list is full.
    vx_shared_ptr<particle_batch>* add_particle_batch();
    // A light of `ticks` ticks in the list and in `handle`; a full list leaves the handle empty.
    void add_timed_light(vx_shared_ptr<timed_light>& handle, const vx_vec3d& position, const vx_vec3& colour,
                         float range, std::uint32_t ticks);
    // A new flame record in the list and in `handle`; a full list leaves the handle empty.
    void add_exhaust_flame(vx_shared_ptr<exhaust_flame_record>& handle);
    // False (counted in dropped_lights) when the flash list is full.
    bool add_flash(const flash_record& flash);

    // The authority's explosion (magnitude clamped to 0..10) or pulse (radius at least 0). Off
    // the authority, or with a value that is not finite, nothing; past the tick's cap, counted.
    void explosion_queue_add(const vx_vec3d& position, float explosion_magnitude, float emp_radius,
                             std::uint32_t emp_strength);
    // The requests dropped this tick: one line counting them to `log` (null: nothing), then 0.
    void report_dropped_explosions(rate_limited_log* log);

    // One tick: emitters, batches, fire, forest-fire and flare effects, then the lights. The
    // wind is in metres per tick; one that is not finite is taken as calm.
    void tick(const vx_vec3& wind);
    // Lights count down and the ended ones go; flames whose owner let go leave; flashes last
    // one tick.
    void tick_lights();

    // Once per drawn frame: every live particle as quads into the draw data's geometries, billboards
    // spanned by A and B (the view's up and right). Staging arrays go to the manager as whole vertex
    // updates; without a manager only the counts are made.
    void build_draw_data(c_resource_manager_deferred* resources, const vx_vec3& a, const vx_vec3& b,
                         particle_draw_data& data);
    // Fire effects into the fire staging array (16,384 vertices), after what the emitters left.
    void build_fire_effect_vertices(particle_fire_vertex* staging, const vx_vec3& a, const vx_vec3& b,
                                    particle_draw_data& data) const;
    void build_forest_fire_vertices(c_resource_manager_deferred* resources, const vx_vec3& a,
                                    const vx_vec3& b, particle_draw_data& data) const;
    void build_flare_vertices(c_resource_manager_deferred* resources, const vx_vec3& a, const vx_vec3& b,
                              particle_draw_data& data) const;
    void build_spark_vertices(c_resource_manager_deferred* resources, particle_draw_data& data) const;

    // The number of live particles over every emitter, held by the list or not.
    [[nodiscard]] std::uint32_t live_particles() const { return m_budget->live; }
    [[nodiscard]] std::uint64_t dropped_particles() const { return m_budget->dropped; }

    std::array<particle_definition, definition_count> definitions;
    vx_ring_array<vx_shared_ptr<c_particle_emitter>> emitters;
    vx_ring_array<vx_shared_ptr<particle_batch>> batches;
    // Owned here, filled by the effect holders' first emissions (c_particle_effect_object).
    vx_ring_array<c_particle_effect_fire*> fire_effects;
    vx_ring_array<c_particle_effect_forest_fire*> forest_fire_effects;
    vx_ring_array<c_particle_effect_flare*> flare_effects;
    vx_ring_array<vx_shared_ptr<timed_light>> timed_lights;
    vx_ring_array<vx_shared_ptr<exhaust_flame_record>> exhaust_flames;
    vx_ring_array<explosion_request> explosion_queue;
    vx_ring_array<flash_record> flashes;
    // Reduced effects: owners skip optional emissions. Set by the world tick.
    bool paused = false;
    // False on a process that draws nothing: billboard emitters only age their particles (the
    // caps and the deaths stay as they are); strips, which read their newest points, still move.
    bool drawn = true;
    // Set by the world from the network role; only the authority queues explosions.
    bool authority = false;

    // Refusals of a full list, per kind.
    std::uint64_t dropped_emitters = 0;
    std::uint64_t dropped_batches = 0;
    std::uint64_t dropped_lights = 0;
    std::uint64_t dropped_flames = 0;
    std::uint64_t dropped_explosions = 0;
    // Of those, the explosion requests refused since the last report.
    std::uint32_t explosions_dropped_this_tick = 0;
    // Play-once and emitter calls with an index outside the table.
    std::uint64_t bad_definition_indices = 0;

    // The world's ticks move to another thread (the update thread starts or stops): the next
    // thread that ticks the manager owns it. Called while no tick runs.
    void hand_over_tick_thread() { m_tick_thread = 0; }

private:
    // A debug check: the manager is changed on one thread only, the first one that ticks it.
    void check_thread() const;

    vx_shared_ptr<particle_budget> m_budget;
    // The ticking thread's mark; 0 before the first tick.
    std::uintptr_t m_tick_thread = 0;
};
