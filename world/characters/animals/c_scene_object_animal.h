#pragma once
// c_scene_object_animal: the live object of an animal record (type 59): a shark (the megalodon
// above size 10), a blue whale or a kraken. It owns the animated mesh, the physics body (one
// capsule, or the kraken's bone capsules), the animation slots and the water effects. The game
// logic writes the decision fields (behaviour_state, swim_direction, target_position); the tick
// turns them into thrust, turning couples, buoyancy, splashes and wakes.
//
// Everything runs on the tick thread; bodies change only through the physics scene's queued
// commands. Sizes from saves or scripts reach the body clamped to animal_size_limit, and a kind or
// size that cannot have a body gives none: the tick then does nothing.

#include "effects_audio/effects/c_water_effects.h"
#include "effects_audio/effects/wake_particles.h"
#include "effects_audio/effects/wake_trail.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"
#include "engine/core/vx_string.h"
#include "world/characters/animals/kraken_body.h"
#include "world/characters/skinned/c_skinned_mesh_instance.h"
#include "world/characters/water_contact_counters.h"
#include "world/objects/c_scene_object.h"
#include "world/objects/transform_track.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class c_object_record;
class c_resource_manager_deferred;
class vehicle_ocean;
class vx_debug_drawer;
class vx_fair_mutex;
class vx_log_output;
class vx_physics_constraint;
class vx_physics_scene;
class vx_physics_scene_object;
class vx_physics_scene_object_capsule;

inline constexpr std::int32_t animal_kind_shark = 0;
inline constexpr std::int32_t animal_kind_whale = 1;
inline constexpr std::int32_t animal_kind_kraken = 4;
// The largest size the body and its forces use; the record keeps its own value.
inline constexpr float animal_size_limit = 100.0f;
// The owner-tag kind of an animal's physics objects.
inline constexpr std::int32_t animal_owner_kind = 4;
// Client bodies: driven by replicated state.
inline constexpr std::int32_t animal_client_group = 128;
inline constexpr std::int32_t animal_client_mask = 32;

// A kind that goes live as an animal with a body (0, 1 or 4).
[[nodiscard]] constexpr bool animal_kind_has_body(std::int32_t kind)
{
    return kind == animal_kind_shark || kind == animal_kind_whale || kind == animal_kind_kraken;
}
// A size that can have a body: finite and above 0.
[[nodiscard]] bool animal_size_is_usable(float size);

// The owner tag given to an animal's physics objects as user data.
struct animal_owner_tag
{
    std::int32_t kind = 0;
    c_object_record* owner = nullptr;
};

// The capsule of kinds 0 and 1 (and the kraken's wake radius): r, h and m.
struct animal_capsule_size
{
    float radius = 0.0f;
    float height = 0.0f;
    float mass = 0.0f;
};
// From the size (clamped to animal_size_limit) and the kind.
[[nodiscard]] animal_capsule_size animal_capsule_of(std::int32_t kind, float size);
// 5 for the whale, 10 for the kraken, 1 otherwise.
[[nodiscard]] float animal_kind_scale(std::int32_t kind);
// The mesh file of a kind-0 or kind-1 animal; empty for others.
[[nodiscard]] const char* animal_mesh_path(std::int32_t kind, float size, bool halloween);

struct animal_animation_slot
{
    std::int32_t clip_index = -1;
    float speed = 15.0f;
    vx_string name;
    std::uint16_t time = 0;
    std::uint64_t value_a = 0;
    std::int16_t value_b = -1;
};

struct animal_probe
{
    float side_offset = 0.0f;
    float up_offset = 0.0f;
    std::uint8_t hit = 0;
    vx_vec3d start;
    vx_vec3d end;
};

// The blood emitter of a holding shark: nothing is drawn yet, the requests are counted.
struct animal_blood_emitter
{
    static constexpr std::int32_t particle_definition = 7;
    bool active = true;
    std::uint32_t particles_requested = 0;
    vx_vec3d last_position;
};

// A kraken limb as the game logic steers by it: its world transform and its length along its y axis.
struct animal_limb
{
    vx_mat4d transform;
    float length = 0.0f;
};

// Where animal meshes come from: the scene reads rom files, tests put their own.
class animal_mesh_library
{
public:
    // Builds the mesh from the named model; false (mesh without clips) when there is none.
    virtual bool load(c_skinned_mesh_instance& mesh, c_resource_manager_deferred* resources,
                      const char* path) = 0;

protected:
    ~animal_mesh_library() = default;
};

// Flooded compartments of vehicles, which the animal's water measure looks into.
class animal_vehicle_water
{
public:
    // The water level of the first flooded compartment holding the point and the velocity of its
    // body there; false when no compartment holds it.
    virtual bool flooded_at(const vx_vec3d& point, double& level, vx_vec3& velocity) const = 0;

protected:
    ~animal_vehicle_water() = default;
};

struct animal_setup_context
{
    vx_physics_scene* physics = nullptr;
    c_resource_manager_deferred* resources = nullptr;
    animal_mesh_library* meshes = nullptr;
    bool authority = true;
    // Bit 0: Halloween.
    std::uint32_t seasonal_flags = 0;
    // Where refusals go; the console when null.
    vx_log_output* log = nullptr;
};

struct animal_tick_context
{
    vx_physics_scene* physics = nullptr;
    const vehicle_ocean* ocean = nullptr;
    c_water_effects* water_effects = nullptr;
    const animal_vehicle_water* vehicles = nullptr;
    c_resource_manager_deferred* resources = nullptr;
    std::uint32_t tick = 0;
    // The graphics settings' blood effect level; 2 shows none.
    std::int32_t blood_level = 0;
};

class c_scene_object_animal final : public c_scene_object
{
public:
    static constexpr std::uint32_t slot_count = 7;
    static constexpr std::uint32_t probe_limit = 10;
    static constexpr std::uint32_t bone_matrix_count = 64;
    static constexpr std::uint32_t wake_point_limit = 16;
    static constexpr float launch_limit = 5000.0f;

    // construct: every field at its initial value, the target at the transform's translation and
    // the whole record transform as the object's.
    c_scene_object_animal(c_object_record* owner, const vx_mat4d& record_transform, std::int32_t kind_,
                          float size_);
    // The destruction order: wake particles, wake trail, blood emitter, probes, kraken lists,
    // slots, mesh, track. release() comes first when bodies or effects exist.
    ~c_scene_object_animal() override;

    c_scene_object_animal* as_animal() override { return this; }
    // Stores the translation; a body is moved there and stopped.
    void set_position(vx_physics_scene& physics, const vx_vec3d& position) override;
    // Sets the rotation; a body is turned with it, its velocities kept.
    void set_rotation(vx_physics_scene& physics, const vx_mat3& rotation) override;

    // Makes the animal ready after on_perch and alive are set.
    void setup(const animal_setup_context& context);
    // The single capsule of kinds 0 and 1.
    void create_body(vx_physics_scene& physics, bool authority);
    void destroy_body(vx_physics_scene& physics);
    // The despawn: mesh released, bodies destroyed, splash finished, wake geometries queued.
    void release(vx_physics_scene* physics, c_resource_manager_deferred* resources);

    [[nodiscard]] vx_mat4d render_transform() const;
    void play_animation(std::uint32_t slot);
    void resolve_animations();
    void launch_from_perch(vx_physics_scene& physics);
    // A megalodon or kraken holds the vehicle body where it is now with a fixed joint from its
    // steering body (a hold already there is let go first); nothing without either body.
    void grab_vehicle(vx_physics_scene& physics, vx_physics_scene_object& vehicle_body, void* vehicle);
    // Lets go of whatever it holds: the joint, the held vehicle and the held character.
    void release_hold(vx_physics_scene& physics);
    void draw_debug(vx_debug_drawer& drawer) const;

    // After a physics step: the object follows its body (on the authority the track too).
    void sync_after_physics(bool authority);
    // The per-tick update (c_scene_object_animal_tick.cpp).
    void tick(const animal_tick_context& context);
    // Shark and whale: submersion, with the water velocity, wake factor and damping factor.
    float measure_water(const animal_tick_context& context, vx_vec3& water_velocity, float& wake,
                        float& damping) const;

    // The size the body and forces use.
    [[nodiscard]] float body_size() const;
    [[nodiscard]] bool is_megalodon() const { return kind == animal_kind_shark && size > 10.0f; }
    // The capsule's mass, the mass scale of every clamped impulse.
    [[nodiscard]] float mass() const;

    c_object_record* owner_record = nullptr;
    std::int32_t kind = 0;
    std::int32_t behaviour_state = 0;
    std::int32_t state_timer = 0;
    std::int32_t bite_timer = 0;
    std::int32_t target_vehicle_id = 0;
    // The prey the game logic chose: a character's or creature's object id, for a megalodon a
    // vehicle id (0 none).
    std::int32_t prey_id = 0;
    float orbit_radius = 100.0f;
    std::uint8_t on_perch = 0;
    std::uint8_t alive = 1;
    std::uint8_t just_died = 0;
    // The kraken's death sound went out for this kill; cleared with just_died.
    std::uint8_t death_sound_sent = 0;
    float pain = 0.0f;
    vx_physics_scene_object_capsule* body = nullptr;
    vx_physics_constraint* hold_constraint = nullptr;
    c_scene_object* held_character = nullptr;
    // The held character's object id (0 none): the logic reads it, never the pointer.
    std::uint32_t held_character_id = 0;
    void* held_vehicle = nullptr;
    animal_owner_tag physics_owner_tag;
    float density = 500.0f;
    float kind_scale = 1.0f;
    float size = 1.0f;
    transform_track<> track;
    float submersion = 0.0f;
    water_contact_counters water_contact;
    water_effect_handle splash_effect;
    std::uint32_t anim_current = 0;
    std::uint32_t anim_previous = 0;
    float anim_blend = 1.0f;
    std::uint8_t anims_resolved = 0;
    c_skinned_mesh_instance mesh;
    std::array<vx_mat4, bone_matrix_count> bone_matrices{};
    vx_ring_array<vx_owned_ptr<animal_animation_slot>> anim_slots;
    kraken_body kraken;
    // The kraken's limbs the game logic aims with: the attack limb (its body capsule) and the idle
    // limb (its head capsule), refreshed by every motion step.
    animal_limb attack_limb;
    animal_limb idle_limb;
    vx_vec3 local_forward{1.0f, 0.0f, 0.0f};
    vx_vec3 local_up{0.0f, 1.0f, 0.0f};
    vx_vec3 swim_direction{1.0f, 0.0f, 0.0f};
    vx_vec3d target_position;
    vx_ring_array<animal_probe> probes;
    vx_shared_ptr<animal_blood_emitter> blood_emitter;
    wake_trail trail;
    wake_particle_set wake_particles;

    // Counts of what the tick gave the wake and the splash effects.
    std::uint32_t wake_updates = 0;
    std::uint32_t splashes_spawned = 0;
    // The last wake points and strength handed over (reused every tick).
    std::vector<vx_vec3d> wake_trail_points;
    std::vector<vx_vec3d> wake_spray_points;
    float wake_strength = 0.0f;
    // The turning errors of the last motion step.
    float last_yaw_error = 0.0f;
    float last_pitch_error = 0.0f;
    // Whether setup gave it a body-bearing kind and size.
    bool usable = false;

private:
    struct steering
    {
        float probe_start = 2.75f;
        float probe_step = 0.5f;
        bool ignore_vehicles = true;
        float thrust = 4000.0f;
        // The thrust of states 2 and 3 while few probes hit; 0 when the kind has none.
        float agitated = 0.0f;
        float thrust_limit = 20.0f;
        float yaw_gain = 5000.0f;
        float pitch_gain = 1000.0f;
        float roll_gain = 200.0f;
    };
    [[nodiscard]] steering steering_of() const;
    void steer(const animal_tick_context& context);
    // Steps of steer.
    struct probe_sight
    {
        float hit_ratio = 0.0f;
        float left = 0.0f;
        float right = 0.0f;
        float down = 0.0f;
        float up = 0.0f;
    };
    bool steer_kraken_arms(vx_physics_scene& physics, std::uint32_t tick);
    [[nodiscard]] probe_sight read_probes() const;
    void hold_grabbed_target(const animal_tick_context& context, vx_physics_scene& physics,
                             vx_physics_scene_object_capsule* g, float sz);
    void place_wake_points(const animal_tick_context& context, const vx_mat4d& capsule_transform,
                           float radius, float height, const vx_vec3& linear_velocity,
                           const vx_vec3& angular_velocity, float wake);
    void make_slots(std::span<const char* const> names);
};
