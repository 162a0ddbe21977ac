#pragma once
// kraken_body: the kraken's skeleton as physics capsules, one per bone with a bone shape, joined
// to the capsule of the nearest shaped ancestor by cone-twist joints. The water acts on every
// capsule; the arms are driven by impulse patterns for swimming, curling and reaching.
//
// Entries are made in the mesh's bone order (depth first), so the entry of a bone is found by its
// bone index (bone_entry_index), never by position. A model without "head" or "body" capsules
// keeps no bodies at all, and the motion and water steps then do nothing.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_ring_array.h"
#include "world/characters/skinned/c_skinned_mesh_instance.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class vehicle_ocean;
class vx_log_output;
class vx_physics_constraint;
class vx_physics_scene;
class vx_physics_scene_object_capsule;
struct wake_trail;
struct wake_particle_set;

class kraken_body
{
public:
    static constexpr std::uint32_t arm_count = 8;
    static constexpr float arm_impulse = 15000.0f;
    static constexpr std::uint32_t cycle_ticks = 600;
    static constexpr std::uint32_t wake_point_limit = 16;

    struct bone_entry
    {
        std::int32_t bone_index = 0;
        vx_physics_scene_object_capsule* parent_capsule = nullptr;
        vx_physics_scene_object_capsule* capsule = nullptr;
        vx_physics_constraint* joint = nullptr;
        vx_mat3 rest;
        std::int32_t first_child = -1;
        float submersion = 0.0f;
    };

    struct debug_segment
    {
        vx_vec3d from;
        vx_vec3d to;
    };

    // Everything the physics side needs to make the capsules.
    struct build_context
    {
        vx_physics_scene* physics = nullptr;
        // The animal's owner tag, the capsules' user data.
        void* owner_tag = nullptr;
        bool authority = true;
        // Where a model without head or body capsules is reported; the console when null.
        vx_log_output* log = nullptr;
    };

    // Builds the bone bodies at the base transform and returns the body capsule (null when the
    // model has no head or body capsule; no bodies are then kept).
    vx_physics_scene_object_capsule* build(const build_context& context, c_skinned_mesh_instance& mesh,
                                           const vx_mat4d& base);
    void destroy_bodies(vx_physics_scene& physics);
    // The arm impulses of one tick.
    void arm_step(vx_physics_scene& physics, std::uint32_t tick, const vx_vec3d& target);
    // The water on every capsule and the wake. The points are reused lists.
    void water_step(vx_physics_scene& physics, const vehicle_ocean* ocean, wake_trail& trail,
                    wake_particle_set& particles, bool alive, std::vector<vx_vec3d>& trail_points,
                    std::vector<vx_vec3d>& spray_points);

    // The entry of the bone (by bone index); -1 when the bone has none.
    [[nodiscard]] std::int32_t bone_entry_index(std::uint32_t bone) const;
    // Whether the steering capsules exist.
    [[nodiscard]] bool has_bodies() const { return body_capsule != nullptr && head_capsule != nullptr; }
    // The submersion of the bone's entry; 0 without one.
    [[nodiscard]] float submersion_of_bone(std::uint32_t bone) const;

    vx_ring_array<bone_entry> bone_entries;
    c_skinned_mesh_instance::bone_reference* head_bone = nullptr;
    c_skinned_mesh_instance::bone_reference* body_bone = nullptr;
    std::array<c_skinned_mesh_instance::bone_reference*, arm_count> arm_bones{};
    vx_physics_scene_object_capsule* body_capsule = nullptr;
    vx_physics_scene_object_capsule* head_capsule = nullptr;
    vx_mat4d body_transform;
    vx_mat4d head_transform;
    std::array<std::int32_t, arm_count> arm_root_entries{-1, -1, -1, -1, -1, -1, -1, -1};
    std::int32_t arm_mode = 0;
    float arm_pulse = 0.0f;
    vx_vec3 arm_impulse_sum;
    std::uint8_t grab_sound_armed = 0;
    vx_ring_array<debug_segment> debug_segments;

private:
    // Step 2 of build: the "head" and "body" capsules; without either the bodies are destroyed and
    // a line is logged (null).
    vx_physics_scene_object_capsule* find_steering_capsules(const build_context& context,
                                                            c_skinned_mesh_instance& mesh);
    // Entry index by bone index (-1: none); sized to the bone count at build.
    std::vector<std::int32_t> m_entry_of_bone;
    // The build's scratch lists, kept so a rebuild reuses them.
    std::vector<vx_mat4> m_pose;
    std::vector<vx_mat4> m_world;
};

// The impulse of mode 2 on the i-th segment of an arm at P (before the 0.3 factor): the push-away
// branch behind the plane through E, else the reaching branch towards the target.
[[nodiscard]] vx_vec3 kraken_grab_impulse(const vx_vec3d& segment_position, const vx_vec3& segment_axis,
                                          std::uint32_t segment, const vx_vec3d& body_centre,
                                          const vx_vec3& body_axis, const vx_vec3d& far_point,
                                          const vx_vec3d& target);
// The swim phase of a tick: 2 pi (tick mod 600) / 600.
[[nodiscard]] float kraken_swim_phase(std::uint32_t tick);
