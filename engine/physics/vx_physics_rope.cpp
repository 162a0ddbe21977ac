#include "engine/physics/vx_physics_rope.h"
#include "engine/core/math/vx_vec.h"

#include "engine/physics/vx_physics_convert.h"
#include "engine/physics/vx_physics_log.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/physics/vx_physics_world.h"

vx_physics_rope::vx_physics_rope() = default;

vx_physics_rope::~vx_physics_rope() = default;

void vx_physics_rope::build(btSoftBodyWorldInfo& info, const vx_vec3d& from, const vx_vec3& v_from,
                            const vx_vec3d& to, const vx_vec3& v_to, std::uint32_t segments, float mass_,
                            float length)
{
    // Past this Bullet's node count would turn negative and the spacing divide by zero.
    if (segments > max_segments)
    {
        physics_log("physics: a rope of %u segments is cut to %u\n", segments, max_segments);
        segments = max_segments;
    }
    mass = mass_;
    body.reset(btSoftBodyHelpers::CreateRope(info, to_bt(from), to_bt(to), static_cast<int>(segments), 0));
    body->setTotalMass(mass, false);
    body->m_cfg.piterations = 5;
    body->m_cfg.kDP = btScalar(0.01f);
    body->m_cfg.kCHR = 1.0;
    body->m_cfg.kKHR = 1.0;
    body->m_cfg.kSHR = 1.0;

    const std::uint32_t node_count = segments + 2;
    nodes.set_count(node_count);
    for (std::uint32_t i = 0; i < node_count; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(segments + 1);
        vx_physics_rope_node& node = nodes.at(i);
        node.position = from + (to - from) * static_cast<double>(t);
        node.previous_position = node.position;
        node.normal = {0.0f, 1.0f, 0.0f};
        node.velocity = v_from + (v_to - v_from) * t;
    }

    const float r = length / static_cast<float>(segments + 1);
    links.set_count(segments + 1);
    for (vx_physics_rope_link& link : links)
    {
        link = {r, 0.0f, r * r, r * r, {}};
    }

    set_rest_length(length);
}

void vx_physics_rope::set_rest_length(float length)
{
    if (!body || body->m_links.size() == 0)
    {
        return;
    }
    // Bullet resets every rest length to the nodes' distance on the first step after links or
    // masses changed; do that pending reset now, so that the lengths written here last.
    if (body->m_bUpdateRtCst)
    {
        body->m_bUpdateRtCst = false;
        body->updateConstants();
        body->m_fdbvt.clear();
    }
    // With the scale at 1 the links keep exactly the rest lengths written below.
    body->setRestLengthScale(1.0);
    const btScalar rest = btScalar(length) / body->m_links.size();
    for (int i = 0; i < body->m_links.size(); ++i)
    {
        body->m_links[i].m_rl = rest;
        body->m_links[i].m_c1 = rest * rest;
    }
    if (body->getActivationState() == ISLAND_SLEEPING)
    {
        body->activate();
    }
}

vx_vec3d vx_physics_rope::get_node_position(std::uint32_t i) const
{
    const vx_physics_rope_anchor& anchor = anchors.at(i);
    return anchor.object->transform.transform_point(vx_vec3d_from_vec3(anchor.local_point));
}
