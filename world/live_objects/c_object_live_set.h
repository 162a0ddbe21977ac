#pragma once
// c_object_live_set: the live objects of one object record while it is spawned. The record owns
// one live scene object (`live_object`): a character, an animal, a creature, a movable, or a
// plain object carrying a fire node; a flare's burn record or a glowstick's glow record hangs on
// the movable. The set gives typed access to them, builds them from the record's fields
// (spawn_live_object), ticks them, measures them and takes them apart again (despawn).
//
// Update thread only. Bodies change through the physics scene's queued commands.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"
#include "world/objects/c_scene_object_movable.h"

#include <cstdint>
#include <span>

class c_object_record;
class c_object_registry;
class c_particle_manager;
class c_resource_manager_deferred;
class c_scene_object;
class c_scene_object_animal;
class c_scene_object_character;
class c_scene_object_creature;
class c_scene_object_movable;
class c_world_layers;
class rate_limited_log;
class vx_log_output;
class vx_physics_scene;
struct animal_tick_context;
struct character_tick_context;
struct creature_tick_context;
struct flare_effect_store;
struct flare_record;
struct glow_record;
struct world_fire_node;

// The most segments a drill rod's ends and body are sized for.
inline constexpr std::int32_t drill_rod_segments_max = 1024;
// Burning flares' and glowsticks' fade-in per tick.
inline constexpr float glow_fade_in_step = 0.005f;

// One end of a drill rod of that many segments: the transform applied to (0, 0, side x 5 x segments).
[[nodiscard]] vx_vec3d drill_rod_end(const vx_mat4d& transform, std::int32_t segments, double side);
// Movable kinds by record type and contents.
[[nodiscard]] std::int32_t movable_kind_of_type(std::int32_t type);
[[nodiscard]] std::int32_t cartridge_movable_kind(std::int32_t weapon_cartridge_type, bool spent);
[[nodiscard]] std::int32_t item_movable_kind(std::int32_t item_type, std::int32_t uses);
[[nodiscard]] std::int32_t ore_type_to_movable_kind(std::int32_t ore_type);

// Builds the live objects the spawner cannot make itself: characters and animals need the
// scene's meshes, sounds and radios. Both return the finished live object.
class live_object_people
{
public:
    [[nodiscard]] virtual vx_owned_ptr<c_scene_object> make_character(c_object_record& record) = 0;
    [[nodiscard]] virtual vx_owned_ptr<c_scene_object> make_animal(c_object_record& record) = 0;
    // Gives back what a character or animal holds outside itself (radio link, render objects).
    virtual void release_person(c_object_record& record, vx_physics_scene* physics) = 0;

protected:
    ~live_object_people() = default;
};

// What spawning and despawning use of the world.
struct live_object_spawn_services
{
    vx_physics_scene* physics = nullptr;
    c_world_layers* layers = nullptr;
    flare_effect_store* flares = nullptr;
    c_particle_manager* particles = nullptr;
    live_object_people* people = nullptr;
    vx_log_output* log = nullptr;
    // The rate-limited lines about bad records; null: over `log` when there is one, else the
    // shared console log.
    rate_limited_log* lines = nullptr;
    bool authority = true;
};

// What the record upkeep raises for the peers; only the authority raises them.
class object_upkeep_events
{
public:
    virtual void spawn_chaff(const vx_vec3d& position, float value) = 0;
    virtual void spawn_explosion(const vx_vec3d& position, float magnitude, float second) = 0;
    virtual void detonate_grenade(std::uint32_t object_id) = 0;

protected:
    ~object_upkeep_events() = default;
};

// What the live objects' tick reads of the world around them.
class live_object_surroundings
{
public:
    // The weather's wind at the position (tornadoes included).
    [[nodiscard]] virtual vx_vec3 wind_at(const vx_vec3d& position) const = 0;
    // The world transform of the main body of a loaded vehicle; false when it is not loaded.
    virtual bool vehicle_body_transform(std::int32_t vehicle_id, vx_mat4d& out) const = 0;

protected:
    ~live_object_surroundings() = default;
};

// What one tick of the upkeep uses. Null members skip what needs them.
struct object_upkeep_services
{
    vx_physics_scene* physics = nullptr;
    bool authority = true;
    object_upkeep_events* events = nullptr;
    const live_object_surroundings* surroundings = nullptr;
    const character_tick_context* characters = nullptr;
    const animal_tick_context* animals = nullptr;
    const creature_tick_context* creatures = nullptr;
    flare_effect_store* flares = nullptr;
    c_particle_manager* particles = nullptr;
    // Follow chains resolve their record ids here.
    const c_object_registry* registry = nullptr;
    // The live player characters, gathered once a tick, for the NPCs' idle behaviour.
    std::span<const c_scene_object_character* const> players;
    // The movables' water step: vehicle water, ocean, splashes.
    movable_water_context water;
};

class c_object_live_set
{
public:
    explicit c_object_live_set(c_object_record& record) : m_record(record) {}

    [[nodiscard]] c_scene_object_character* character() const;
    [[nodiscard]] c_scene_object_animal* animal() const;
    [[nodiscard]] c_scene_object_creature* creature() const;
    [[nodiscard]] c_scene_object_movable* movable() const;
    [[nodiscard]] world_fire_node* fire() const;
    [[nodiscard]] flare_record* flare() const;
    [[nodiscard]] glow_record* effect() const;

    // The record's live objects by its type. A record that cannot live (a transform that is not
    // finite, a creature kind outside the table) gets an empty object and one console line.
    [[nodiscard]] static vx_owned_ptr<c_scene_object>
    spawn_live_object(c_object_record& record, const live_object_spawn_services& services);
    // A movable of type t, scale s and (drill rods) its segments at the record's transform, woken
    // with the record's velocity when its squared length is above 1.1920929e-07.
    [[nodiscard]] static vx_owned_ptr<c_scene_object_movable>
    spawn_movable(c_object_record& record, vx_physics_scene& physics, std::int32_t type, float scale,
                  std::uint32_t segments, bool is_client = false);
    // The creature of the record, its scale clamped to 1..5 and written back.
    [[nodiscard]] static vx_owned_ptr<c_scene_object_creature>
    spawn_creature(c_object_record& record, vx_physics_scene& physics, bool authority = true);
    // A plain object holding a new fire node of the world layers set up from the record.
    [[nodiscard]] static vx_owned_ptr<c_scene_object> spawn_fire(c_object_record& record,
                                                                 c_world_layers& layers);
    // The ore lump's movable by its ore kind; on the authority also its tracker in the world
    // layers' item list, held by the record.
    [[nodiscard]] static vx_owned_ptr<c_scene_object_movable>
    spawn_ore_lump(c_object_record& record, const live_object_spawn_services& services);
    // The flare movable of the kind with its burn record.
    [[nodiscard]] static vx_owned_ptr<c_scene_object_movable>
    spawn_flare(c_object_record& record, const live_object_spawn_services& services, std::int32_t kind);

    // Destroys every live object of the set in order: movable, character, animal, creature,
    // fire, flare. The record keeps its fields.
    void despawn(const live_object_spawn_services& services);
    // The same, leaving the emptied object to the caller to delete.
    void release_parts(const live_object_spawn_services& services);
    // One tick: character, animal, creature, movable with its flare or glow, fire binding.
    void tick(const object_upkeep_services& services);
    // The box around the object's own origin; `unchanged` when the set holds nothing it knows.
    [[nodiscard]] vx_aabbd get_local_bounds(const vx_aabbd& unchanged) const;

private:
    c_object_record& m_record;
};

// The nearest player character within 50 m horizontally of the NPC among `players` (the live
// characters of char_type 0, gathered once a tick: live records leave the registry's index); null
// when none.
[[nodiscard]] const c_scene_object_character*
related_player(std::span<const c_scene_object_character* const> players, const c_scene_object_character& npc);

// Why a record cannot live, for its console line; null when it can.
[[nodiscard]] const char* object_record_cannot_live(const c_object_record& record);
