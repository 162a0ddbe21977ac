#pragma once
// explosion_world: what explosions and blast waves reach outside the projectile store. The scene
// implements it over its physics scene, registry, vehicles, characters, fish, peers and effects;
// tests record.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>

class vx_physics_scene_object;

// Owner kinds of a physics object's owner record that explosions read.
inline constexpr std::int32_t explosion_target_vehicle_body = 1;
inline constexpr std::int32_t explosion_target_character = 2;
inline constexpr std::int32_t explosion_target_object = 3;
inline constexpr std::int32_t explosion_target_animal = 4;
inline constexpr std::int32_t explosion_target_vehicle_component = 5;
inline constexpr std::int32_t explosion_target_fish = 10;
inline constexpr std::int32_t explosion_target_creature = 12;

// A physics object resolved through its owner record, with the values the rules read.
struct explosion_target
{
    std::int32_t kind = 0;
    // The object the impulse goes to: the vehicle body (also for a component's own body), the
    // character's or animal's main body, the dynamic object, the fish.
    vx_physics_scene_object* body = nullptr;
    // Vehicle id, character or object record id, fish uid.
    std::uint32_t id = 0;
    std::uint32_t body_index = 0;
    vx_vec3d body_position;
    float mass = 0.0f;
    // A character of a player (else an npc).
    bool player = false;
    // The object named is the record's main body (animals and creatures).
    bool main_body = true;
    // The object named is the character's designated part capsule.
    bool part_capsule = false;
    // An object record of kind 66 whose removed flag is clear.
    bool live_bomb = false;
    bool invulnerable = false;
    // The explosion point in the body's local frame (the fish's own axes for fish), and in the
    // component body's frame for kind 5.
    vx_vec3 local_point;
    vx_vec3 component_local_point;
    // The fish's rotation applied to a world vector (the impulse in the fish's own axes).
    vx_vec3 fish_axes_x{1.0f, 0.0f, 0.0f};
    vx_vec3 fish_axes_y{0.0f, 1.0f, 0.0f};
    vx_vec3 fish_axes_z{0.0f, 0.0f, 1.0f};
};

// A vehicle physics contact as event 50 carries it.
struct explosion_vehicle_contact
{
    std::uint8_t mode = 0;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    float radius = 0.0f;
    vx_vec3 point;
    vx_vec3 second_point;
    float strength = 0.0f;
    bool fire = false;
};

// The damage switches of the game settings.
struct explosion_damage_switches
{
    bool vehicle_damage = false;
    bool player_damage = false;
    bool npc_damage = false;
};

class explosion_world
{
public:
    // The object's owner record resolved for an explosion at `point`; false for an object without
    // one, a kind explosions do not read, or a target that is gone (vehicle or body not found).
    virtual bool resolve(vx_physics_scene_object* object, const vx_vec3d& point, explosion_target& out) = 0;
    // Every physics object overlapping the sphere, appended to `out` (emptied first).
    virtual void overlap_sphere(const vx_vec3d& centre, float radius,
                                vx_ring_array<vx_physics_scene_object*>& out) = 0;
    // A queued impulse at a point relative to the object's position. Only finite values arrive.
    virtual void apply_impulse(vx_physics_scene_object* object, const vx_vec3& impulse,
                               const vx_vec3& point) = 0;
    // Whether every body of the vehicle that is not removed has its bounds' centre plus half the
    // largest extent within `reach` of the point.
    virtual bool vehicle_engulfed(std::uint32_t vehicle_id, const vx_vec3d& point, float reach) = 0;
    // Marks the vehicle for removal (removal and despawn flags) and appends it to the removal list.
    virtual void remove_vehicle(std::uint32_t vehicle_id) = 0;
    // The record with the id exists, is not removed and is not of kind 61.
    virtual bool bomb_may_detonate(std::uint32_t object_id) = 0;

    // Events to every peer.
    virtual void send_vehicle_contact(const explosion_vehicle_contact& contact) = 0;
    virtual void send_damage_character(std::uint32_t object_id, float amount, bool part, bool area,
                                       const vx_vec3& local_point) = 0;
    virtual void send_damage_fish(std::uint32_t uid, float amount, bool destroy, const vx_vec3& local_point,
                                  const vx_vec3& direction) = 0;
    virtual void send_detonate_bomb(std::uint32_t object_id, std::uint16_t value) = 0;

    // The sea surface height under the point (sea level 0).
    [[nodiscard]] virtual double surface_height(const vx_vec3d& point) = 0;
    // An emission of the particle definition with the index (particle_definition_files).
    virtual void emit(std::uint32_t definition, const vx_vec3d& position, const vx_vec3& scale,
                      float amount) = 0;
    virtual void add_light(const vx_vec3d& position, const vx_vec3& colour, float range,
                           std::uint32_t ticks) = 0;
    // A scare source of kind 1 for the wildlife.
    virtual void add_scare(const vx_vec3d& position, float radius) = 0;

    // Blast waves: each physics object of every live registry record, in list order.
    virtual void registered_objects(vx_ring_array<vx_physics_scene_object*>& out) = 0;
    // The object's position and mass; false when it has none.
    virtual bool object_state(vx_physics_scene_object* object, vx_vec3d& position, float& mass) = 0;
    // The tree manager's explosion (felling and lighting trees).
    virtual void trees_explosion(const vx_vec3d& position, float radius, float magnitude) = 0;

protected:
    ~explosion_world() = default;
};
