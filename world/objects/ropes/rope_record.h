#pragma once
// rope_anchor and rope_record: one end of a rope, and one rope with its saved keys ("r"
// elements of the world's rope lists).

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_array.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "engine/serialise/vx_archive.h"
#include "world/characters/rope_character.h"

#include <cstdint>

class c_resource_manager_deferred;
class c_scene_vehicle_component_rope_hook;
class vx_physics_rope;
class vx_physics_scene;
class vx_physics_scene_object;
struct rope_record;

struct rope_anchor
{
    // 0 for the character end.
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_id = 0;
    vx_vec3i voxel_pos;
    // Not owned; null while the rope is inactive and for the character end.
    c_scene_vehicle_component_rope_hook* component = nullptr;

    // "vehicle_id", "body_id", "voxel_pos".
    void serialise(vx_archive& archive, vx_xml_node* element);
};

inline constexpr std::uint32_t rope_node_count = 16;
inline constexpr std::uint32_t rope_mesh_vertex_count = 384;
inline constexpr std::uint32_t rope_mesh_index_count = 576;
// The longest rope a save, a peer or a vehicle file may ask for.
inline constexpr float rope_length_limit = 1000.0f;
// The shortest rope: spooling and winches stop here, and a shorter saved length reads as this.
inline constexpr float rope_length_shortest = 0.1f;

struct rope_record final : public rope_carried_end
{
    rope_record() = default;
    rope_record(const rope_record&) = delete;
    rope_record& operator=(const rope_record&) = delete;

    // The keys of "r"; reading puts lengths and slack that are not usable back in range.
    void serialise(vx_archive& archive, vx_xml_node* element);
    [[nodiscard]] bool has_end_on(std::uint32_t vehicle_id) const
    {
        return anchor_a.vehicle_id == vehicle_id || anchor_b.vehicle_id == vehicle_id;
    }
    // Both anchors name a vehicle, and not the same one.
    [[nodiscard]] bool joins_two_vehicles() const
    {
        return anchor_a.vehicle_id != 0 && anchor_b.vehicle_id != 0 &&
               anchor_a.vehicle_id != anchor_b.vehicle_id;
    }

    // The holder lets go and the rope is marked for removal.
    void holder_gone() override;

    // The physics rope from a's point to b's (16 nodes) with its mass and end velocities, the
    // mesh when there is a resource manager, and the bounds.
    void build_physics_and_mesh(c_resource_manager_deferred* resources, vx_physics_scene& physics,
                                vx_physics_scene_object* body_a, const vx_vec3d& local_a,
                                const vx_vec3d& world_a, vx_physics_scene_object* body_b,
                                const vx_vec3d& local_b, const vx_vec3d& world_b, float rest_length);

    // Not owned by the record: the physics scene owns it; null while inactive.
    vx_physics_rope* physics_rope = nullptr;
    c_resource_handle geometry;
    vx_array<vx_vec3> previous_positions;
    bool previous_positions_valid = false;
    // Not owned; a holder that goes first tells the rope (holder_gone).
    rope_character* held_by = nullptr;
    std::uint32_t rope_type = 0;
    bool auto_spool = false;
    bool is_winch = false;
    float spool_slack = 0.35f;
    float rope_length = 10.0f;
    std::uint32_t item_variant = 0;
    vx_aabbd bounds;
    vx_color color{255, 255, 255, 255};
    bool deferred_destroy_flag = false;
    std::uint16_t character_peer_id = 0xFFFF;
    rope_anchor anchor_a;
    rope_anchor anchor_b;
    bool is_deferred_spawn = false;
};
