#pragma once
// What the physics contacts of a substep become on the authority: vehicle damage, burn and touch
// records, character and creature damage, tree fellings and one-shot effects. The owner records
// read here, the merged pair and the working merge map of one callback run.

#include "engine/core/math/vx_vec_types.h"
#include "engine/physics/vx_physics_contact_manifolds.h"
#include "world/environment/c_tree_manager.h"

#include <atomic>
#include <cstdint>
#include <vector>

class vx_physics_scene_object;

// Owner kinds: the first i32 of every owner record.
inline constexpr std::int32_t contact_owner_vehicle_body = 1;
inline constexpr std::int32_t contact_owner_character = 2;
inline constexpr std::int32_t contact_owner_object = 4;
inline constexpr std::int32_t contact_owner_vehicle_piece = 5;
inline constexpr std::int32_t contact_owner_tree = tree_owner_trunk;
inline constexpr std::int32_t contact_owner_fallen_tree = tree_owner_fallen;
inline constexpr std::int32_t contact_owner_fire_volume = 9;
inline constexpr std::int32_t contact_owner_creature = 12;

// Vehicle records kept between two announcements; the rest are counted and dropped.
inline constexpr std::uint32_t contact_vehicle_record_limit = 4096;
// Ready ticks a vehicle must have passed before contacts harm it.
inline constexpr std::uint32_t contact_ready_ticks = 300;
// The effect the fire contacts play.
inline constexpr std::int32_t contact_fire_effect = 35;
// Kind-12 objects take impact damage only when their definition has this flag.
inline constexpr std::uint32_t contact_creature_impact_flag = 0x100;

// A block piece of a vehicle body with its own physics object.
struct contact_piece_owner
{
    std::int32_t kind = contact_owner_vehicle_piece;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    vx_vec3i voxel;
};

// A live object (kind 4) or creature (kind 12); the flags are its definition's.
struct contact_object_owner
{
    std::int32_t kind = contact_owner_object;
    std::int32_t object_id = 0;
    std::uint32_t definition_flags = 0;
};

// A fire volume burning in a tree group (its fire intensity), or in none (intensity 1).
struct contact_fire_owner
{
    std::int32_t kind = contact_owner_fire_volume;
    const tree_group* group = nullptr;
};

// One pair of one substep: the objects in address order with their local points, the largest
// impulse seen, the world point on the first object, the normal and the severity.
struct merged_contact
{
    vx_physics_scene_object* object_a = nullptr;
    vx_physics_scene_object* object_b = nullptr;
    float impulse = 0.0f;
    vx_vec3 local_a;
    vx_vec3 local_b;
    vx_vec3d world;
    vx_vec3 normal;
    float severity = 0.0f;
};

// The pairs of one callback run, merged by their ordered pair through an open-addressed index.
// Storage is kept between runs.
class contact_pair_merge
{
public:
    void clear();
    // Orders the pair by address (the local points with it); an existing pair is replaced when the
    // new impulse is larger, else kept; a new pair is appended.
    void record(float impulse, vx_physics_scene_object* a, vx_physics_scene_object* b, const vx_vec3& local_a,
                const vx_vec3& local_b, const vx_vec3d& world, const vx_vec3& normal, float severity);
    [[nodiscard]] const std::vector<merged_contact>& pairs() const { return m_pairs; }

private:
    void grow();

    std::vector<merged_contact> m_pairs;
    // Index + 1 into m_pairs; 0 is empty. The size is a power of two, at least twice the pairs.
    std::vector<std::uint32_t> m_slots;
};

// The burning voxel of a body-local position (metres about the voxel grid):
// floor(p * 4 + 0.5) per axis; false when an axis is out of the i32 range or not finite.
[[nodiscard]] bool contact_voxel_of(const vx_vec3& position, vx_vec3i& voxel);
