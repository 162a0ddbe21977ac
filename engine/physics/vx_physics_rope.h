#pragma once
// Ropes of the physics scene: Bullet soft bodies, a chain of nodes joined by links, anchored at
// chosen nodes to scene objects. The soft body is only named here.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/physics/vx_physics_list.h"

#include <cstdint>

class btSoftBody;
class vx_physics_scene_object;
struct btSoftBodyWorldInfo;

// Bullet's node x, q, n and v.
struct vx_physics_rope_node
{
    vx_vec3d position;
    vx_vec3d previous_position;
    vx_vec3 normal;
    vx_vec3 velocity;
};

// Bullet's link rl, c0, c1, c2 and c3.
struct vx_physics_rope_link
{
    float rest_length = 0.0f;
    float c0 = 0.0f;
    // Rest length squared.
    float c1 = 0.0f;
    float c2 = 0.0f;
    vx_vec3 gradient;
};

struct vx_physics_rope_anchor
{
    std::int32_t node_index = 0;
    vx_physics_scene_object* object = nullptr;
    // In the object's own frame.
    vx_vec3 local_point;
};

class vx_physics_rope : public vx_physics_list_entry
{
public:
    static constexpr float default_mass = 20.0f;
    // Longest rope the scene builds; a larger segment count is cut to this, with a log line.
    static constexpr std::uint32_t max_segments = 4096;

    vx_physics_rope();
    // Deletes the soft body, if any.
    ~vx_physics_rope() override;
    vx_physics_rope(const vx_physics_rope&) = delete;
    vx_physics_rope& operator=(const vx_physics_rope&) = delete;

    // Soft body of segments + 2 nodes evenly spaced from `from` to `to`, and the node and link
    // states; `v_from` and `v_to` are the velocities of the anchored ends. At most max_segments.
    void build(btSoftBodyWorldInfo& info, const vx_vec3d& from, const vx_vec3& v_from, const vx_vec3d& to,
               const vx_vec3& v_to, std::uint32_t segments, float mass, float length);
    // Every link rests at length / link count; a sleeping rope is woken.
    void set_rest_length(float length);

    // The number of anchors.
    [[nodiscard]] std::uint32_t get_node_count() const { return anchors.size(); }
    // World position of anchor i: its object's cached transform applied to the anchor's point.
    [[nodiscard]] vx_vec3d get_node_position(std::uint32_t i) const;

    vx_owned_ptr<btSoftBody> body;
    vx_array<vx_physics_rope_node> nodes;
    vx_array<vx_physics_rope_link> links;
    vx_ring_array<vx_physics_rope_anchor> anchors;
    float mass = default_mass;
};
