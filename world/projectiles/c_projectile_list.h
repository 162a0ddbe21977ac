#pragma once
// c_projectile_list: every bullet, shell, rocket and fragment in flight in one world, with the
// hits they leave for the hit processing. One per scene; every process runs the tick on its own
// copy (projectiles are not replicated as state). Tick thread only.
//
// Ghosts of the self-propelled kinds are made and destroyed through the physics scene's queue;
// clear() destroys them and must run while the physics scene lives. The destructor drops the
// records without touching the physics scene.

#include "definitions/projectile_types.h"
#include "effects_audio/effects/sound_source.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"
#include "world/projectiles/impact_request.h"

#include <array>
#include <cstdint>

class c_scene_object;
class c_world_layers;
class rate_limited_log;
class vx_physics_ghost_object;
class vx_physics_scene;
class vx_physics_scene_object;
class world_sea_surface;
class world_vehicle_water_query;

// The kinds are rows of projectile_kind_table: 0-2 fragments, 3-5 hand-held, 6-9 and 12-14
// vehicle weapons, 10 and 11 self-propelled.
inline constexpr std::int32_t projectile_kind_count = 15;
inline constexpr std::int32_t projectile_flight_sound_none = 499;
// Peer id of a projectile that no hand-held weapon fired.
inline constexpr std::uint16_t projectile_no_owner = 0xFFFF;

struct projectile_kind_row
{
    // Ticks; the projectile expires when its age reaches it.
    std::uint32_t lifetime;
    std::uint32_t spent_case_lifetime;
    // Velocity factor per tick in air.
    float drag;
    float damage;
    // Splash and bubble size.
    float effect_size;
    std::int32_t flight_sound;
    // High-explosive and fragmentation ammunition of this kind deal fixed damage.
    bool explosive;
    std::int32_t fragment_kind;
    std::int32_t fragment_count;
    // Velocity factor per body passed by armour-piercing ammunition.
    float penetration;
    // Above 0: the projectile carries a ghost sphere other projectiles can hit.
    float ghost_radius;
};

inline constexpr std::array<projectile_kind_row, projectile_kind_count> projectile_kind_table{{
    {1, 1, 0.7f, 0.1f, 2.0f, 499, false, 0, 0, 0.0f, 0.0f},
    {3, 1, 0.8f, 0.3f, 4.0f, 499, false, 0, 0, 0.0f, 0.0f},
    {8, 1, 0.9f, 0.8f, 8.0f, 499, false, 0, 0, 0.0f, 0.0f},
    {600, 0, 1.0f, 4.0f, 1.0f, 499, false, 0, 0, 0.0f, 0.0f},
    {300, 120, 0.96f, 0.1f, 1.2f, 499, false, 0, 0, 0.0f, 0.0f},
    {300, 120, 0.97f, 0.1f, 1.6f, 499, false, 0, 0, 0.0f, 0.0f},
    {300, 120, 0.975f, 0.1f, 2.0f, 499, false, 0, 0, 0.5f, 0.0f},
    {300, 120, 0.98f, 0.2f, 3.0f, 499, true, 0, 2, 0.5f, 0.0f},
    {300, 90, 0.99f, 0.3f, 4.0f, 499, true, 0, 2, 0.5f, 0.0f},
    {600, 300, 0.995f, 0.6f, 10.0f, 499, true, 0, 12, 0.5f, 0.0f},
    {3600, 0, 0.996f, 0.6f, 5.0f, 127, true, 0, 24, 0.0f, 0.5f},
    {3600, 0, 0.997f, 0.8f, 8.0f, 127, true, 1, 35, 0.0f, 0.5f},
    {3600, 600, 0.998f, 1.0f, 20.0f, 499, true, 1, 40, 0.6f, 0.0f},
    {3600, 600, 0.999f, 2.0f, 30.0f, 499, true, 1, 60, 0.6f, 0.0f},
    {3600, 600, 0.9995f, 4.0f, 60.0f, 499, true, 2, 80, 0.6f, 0.0f},
}};

// The owner kinds that the first four bytes of a physics object's user data name.
inline constexpr std::int32_t collision_owner_character = 2;
inline constexpr std::int32_t collision_owner_projectile = 8;
inline constexpr std::int32_t collision_owner_creature = 12;

// A collision-owner record: its kind first, as every owner record of the world.
struct projectile_collision_owner
{
    std::int32_t kind = collision_owner_projectile;
};

// A sound request of this tick at a position (the server plays none; a client's audio may).
struct positional_sound_event
{
    vx_vec3d position;
    float reach = 0.0f;
    float gain = 0.0f;
    // Index in the sound table.
    std::int32_t sound_index = 0;
};

// Sound requests one tick keeps; further ones are dropped.
inline constexpr std::uint32_t positional_sound_event_limit = 256;

// A splash or a smoke trail: a handle its projectile drops at removal with the finished flag set.
struct projectile_effect
{
    virtual ~projectile_effect() = default;

    bool finished = false;
    // Bubbles or trail particles added so far.
    std::uint32_t emitted = 0;
};

// Where splashes, bubbles and smoke trails go. This implementation only counts (a server draws
// nothing); a client's renderer can derive from it.
class projectile_effects
{
public:
    virtual ~projectile_effects() = default;
    // A splash of the size at the point, held by the projectile until it is removed.
    virtual vx_shared_ptr<projectile_effect> spawn_splash(const vx_vec3d& point, float size);
    // Bubbles along the segment.
    virtual void add_bubbles(projectile_effect& splash, const vx_vec3d& from, const vx_vec3d& to,
                             float density, float spread);
    // An emitter of the smoke particle definition (4).
    virtual vx_shared_ptr<projectile_effect> create_trail();
    // One smoke particle at the position with the velocity, in the frame (right, up, direction).
    virtual void emit_trail(projectile_effect& trail, const vx_vec3d& position, const vx_vec3& velocity,
                            const vx_mat3& frame);

    std::uint64_t splashes = 0;
    std::uint64_t bubbles = 0;
    std::uint64_t trails = 0;
    std::uint64_t trail_particles = 0;
};

// The wind the projectiles feel, in metres per second.
class projectile_wind
{
public:
    [[nodiscard]] virtual vx_vec3 wind_at(const vx_vec3d& position) const = 0;

protected:
    ~projectile_wind() = default;
};

// Whether a physics object is the character of the connected peer with the id.
class projectile_peer_characters
{
public:
    [[nodiscard]] virtual bool is_peer_character(std::uint16_t peer_id,
                                                 const vx_physics_scene_object& object) const = 0;

protected:
    ~projectile_peer_characters() = default;
};

class c_projectile_list
{
public:
    // Spawns refused past this many projectiles in flight.
    static constexpr std::uint32_t max_projectiles = 4096;
    // Gunshots and spent cases one tick holds; further ones are counted and dropped.
    static constexpr std::uint32_t max_gunshots = 256;
    static constexpr std::uint32_t max_spent_cases = 1024;
    // Hits of one ray worked through per tick.
    static constexpr std::uint32_t max_ray_hits = 32;

    struct projectile
    {
        std::int32_t kind = 0;
        std::int32_t ammo_type = 0;
        std::uint32_t age = 0;
        vx_vec3d position;
        vx_vec3d velocity;
        vx_vec3 direction;
        std::uint16_t owner_peer_id = projectile_no_owner;
        bool in_water = false;
        bool started_in_compartment = false;
        vx_shared_ptr<projectile_effect> water_effect;
        vx_shared_ptr<projectile_effect> trail_emitter;
        // A looping state while it flies (kinds with a flight sound); stopped at removal.
        vx_owned_ptr<sound_source> flight_sound;
        // Not owned: destroyed through the physics queue at removal.
        vx_physics_ghost_object* ghost = nullptr;
    };

    struct hit
    {
        std::int32_t kind = 0;
        std::int32_t ammo_type = 0;
        // Null for a detonation without a target.
        vx_physics_scene_object* object = nullptr;
        vx_vec3d position;
        vx_vec3 direction;
        vx_vec3 normal;
        float damage = 0.0f;
    };

    // A shot heard within `range` metres; the tick turns each into a noise point.
    struct gunshot
    {
        vx_vec3d position;
        float range = 0.0f;
        float loudness = 0.0f;
        std::int32_t sound_id = 0;
    };

    struct spent_case_request
    {
        std::int32_t kind = 0;
        vx_mat4d transform;
        vx_vec3 velocity;
        std::uint8_t flag = 0;
    };

    // A hand-placed charge's target, set by the player logic each tick.
    struct placement_target
    {
        c_scene_object* object = nullptr;
        std::int32_t vehicle_id = -1;
        std::int32_t body_id = -1;
        std::int32_t object_id = -1;
        vx_mat4d local_transform;
        vx_mat4d world_transform;
        vx_mat4d previous_world_transform;
        std::uint8_t valid = 0;
    };

    c_projectile_list() = default;
    ~c_projectile_list() = default;
    c_projectile_list(const c_projectile_list&) = delete;
    c_projectile_list& operator=(const c_projectile_list&) = delete;

    // Every projectile removed (ghosts destroyed through `physics`), every request and hit dropped.
    void clear(vx_physics_scene* physics);
    // Projectiles with a flight sound (it has no sound data to bind, so it stays silent here).
    [[nodiscard]] std::uint32_t playing_flight_sounds() const;

    vx_ring_array<projectile> projectiles;
    vx_ring_array<spent_case_request> spent_cases;
    std::uint64_t spent_cases_refused = 0;
    vx_ring_array<gunshot> gunshots;
    std::uint64_t gunshots_dropped = 0;
    // Impacts for the world's explosion step (impact_queue_add).
    vx_ring_array<impact_request> impact_queue;
    std::uint64_t impacts_dropped = 0;
    vx_ring_array<hit> hits;
    // This tick's explosion sounds (emptied by each explosion step).
    vx_ring_array<positional_sound_event> sound_events;
    placement_target placement;
    projectile_collision_owner ghost_owner;
    // Where refused spawns are logged; null: the console, rate-limited.
    rate_limited_log* log = nullptr;
    std::uint64_t refused_spawns = 0;
};

// What projectile_list_tick reaches; a null member is a world without it.
struct projectile_tick_context
{
    // Ray casts and ghosts; skipped without a physics world.
    vx_physics_scene* physics = nullptr;
    // The noise of a new projectile.
    c_world_layers* layers = nullptr;
    const world_sea_surface* sea = nullptr;
    const world_vehicle_water_query* vehicles = nullptr;
    const projectile_wind* wind = nullptr;
    const projectile_peer_characters* peers = nullptr;
    projectile_effects* effects = nullptr;
};

// Appends a projectile; false, with a rate-limited log line, for a kind outside 0..14, an ammo
// type outside 0..4, a position, velocity or direction that is not finite, or a full list.
bool projectile_list_spawn(c_projectile_list& list, std::int32_t kind, std::int32_t ammo_type,
                           const vx_vec3d& position, const vx_vec3d& velocity, const vx_vec3& direction,
                           std::uint16_t owner_peer_id = projectile_no_owner);
// Appends a gunshot; false, counted and logged (rate-limited), when the tick's list is full or a
// value is not finite.
bool projectile_list_add_gunshot(c_projectile_list& list, const vx_vec3d& position, float range,
                                 float loudness, std::int32_t sound_id);
// Appends a spent case; false, counted and logged, when the tick's list is full or the transform
// or velocity is not finite.
bool projectile_list_add_spent_case(c_projectile_list& list, std::int32_t kind, const vx_mat4d& transform,
                                    const vx_vec3& velocity);
// The share of the wind a kind of this drag feels: all at 0.91 or less, none at 1.01 or more.
[[nodiscard]] float projectile_wind_factor(float drag);
// The damage of a hit by the projectile (its speed as it is).
[[nodiscard]] float projectile_hit_damage(const c_projectile_list::projectile& projectile);
// Appends the hit record with its damage; direction and normal are normalised.
void projectile_list_add_hit(c_projectile_list& list, const c_projectile_list::projectile& projectile,
                             vx_physics_scene_object* object, const vx_vec3d& position,
                             const vx_vec3& direction, const vx_vec3& normal);
// Moves every projectile one tick, refreshes the placement target's world transforms, and turns
// the tick's gunshots into noise points of their range (the list is emptied).
void projectile_list_tick(c_projectile_list& list, projectile_tick_context& context);
