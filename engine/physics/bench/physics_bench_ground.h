#pragma once
// Ground for the physics benches: a flat triangle mesh of square cells over [-half, half) in x and
// z at height 0, with any extra triangles after them, built as one static mesh object.

#include "engine/physics/vx_physics_commands_create.h"
#include "engine/physics/vx_physics_scene.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

inline vx_owned_ptr<vx_physics_mesh_group> make_bench_ground(float half, float cell,
                                                             std::initializer_list<vx_vec3> extra = {})
{
    std::vector<vx_vec3> corners;
    for (float x = -half; x < half; x += cell)
    {
        for (float z = -half; z < half; z += cell)
        {
            const vx_vec3 a(x, 0, z);
            const vx_vec3 b(x + cell, 0, z);
            const vx_vec3 c(x, 0, z + cell);
            const vx_vec3 d(x + cell, 0, z + cell);
            corners.insert(corners.end(), {a, b, c, b, d, c});
        }
    }
    corners.insert(corners.end(), extra);
    auto group = vx_make_owned<vx_physics_mesh_group>();
    group->parts.set_count(1);
    vx_physics_mesh_part& part = group->parts.at(0);
    part.vertices.set_count(static_cast<std::uint32_t>(corners.size()));
    for (std::uint32_t i = 0; i < corners.size(); ++i)
    {
        part.vertices.at(i) = corners[i];
    }
    auto object = vx_make_owned<vx_physics_scene_object_triangle_mesh>(vx_vec3d(), 0.0f, 0, 0, &part);
    object->build();
    group->add_object(std::move(object));
    return group;
}
