#pragma once
// scene_character_query: the characters near a point through the physics scene's sphere query:
// every object whose owner record is a character's gives that character once, where its record
// stands and with its kind.

#include "engine/core/vx_ring_array.h"
#include "world/environment/world_layers_tick_context.h"

#include <vector>

class vx_physics_scene;
class vx_physics_scene_object;
class c_object_record;

class scene_character_query final : public world_character_query
{
public:
    explicit scene_character_query(vx_physics_scene& physics) : m_physics(physics) {}
    void characters_near(const vx_vec3d& centre, float radius,
                         vx_ring_array<world_character_point>& out) override;

private:
    vx_physics_scene& m_physics;
    vx_ring_array<vx_physics_scene_object*> m_objects;
    std::vector<const c_object_record*> m_seen;
};
