/*
 * Builds the ground mesh of one quadrant and carries it into and out of the physics scene. The
 * mesh waits in pending until enter hands it over, after which created points at the scene's
 * group. Fill heights before build, which copies them into the vertices, and release an entered
 * patch before building again, because build simply drops the created pointer.
 */
#include "world/tiles/sea_floor_patch.h"

#include "engine/physics/vx_physics_scene.h"

void sea_floor_patch::build(std::int32_t cell_x, std::int32_t cell_z, double base)
{
    base_height = base;
    pending = vx_make_owned<vx_physics_mesh_group>();
    created = nullptr;
    pending->parts.set_count(1);
    vx_physics_mesh_part& part = pending->parts.at(0);
    // Two triangles for each of the four 250 m squares, vertices relative to the corner.
    part.vertices.set_count(24);
    std::uint32_t v = 0;
    const auto point = [this](int i, int j)
    {
        // Sample (2, 1) is heights[5]. Only the offset from the base is stored here; the base goes
        // into the object's position.
        return vx_vec3{static_cast<float>(i) * 250.0f, heights[static_cast<std::size_t>(i + 3 * j)],
                       static_cast<float>(j) * 250.0f};
    };
    for (int j = 0; j < 2; ++j)
    {
        for (int i = 0; i < 2; ++i)
        {
            // A part is wound facing down (the mesh stores it reversed), so the ground faces up.
            for (const auto& [a, b] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{0, 1}, std::pair{0, 0},
                                       std::pair{1, 0}, std::pair{1, 1}})
            {
                part.vertices.at(v++) = point(i + a, j + b);
            }
        }
    }
    const vx_vec3d corner{static_cast<double>(cell_x) * 250.0, base, static_cast<double>(cell_z) * 250.0};
    auto object = vx_make_owned<vx_physics_scene_object_triangle_mesh>(corner, 0.0f, 0, 0, &part);
    object->build();
    pending->add_object(std::move(object));
    pending->update_bounds();
}

void sea_floor_patch::enter(vx_physics_scene& physics)
{
    if (!pending)
    {
        return;
    }
    created = physics.create_triangle_meshes_prebuilt(std::move(pending));
    if (created != nullptr)
    {
        for (std::uint32_t i = 0; i < created->objects.size(); ++i)
        {
            physics.set_collision_flags(created->objects.at(i), 1);
        }
    }
}

void sea_floor_patch::release(vx_physics_scene& physics)
{
    if (created != nullptr)
    {
        physics.destroy_triangle_meshes(created);
        created = nullptr;
    }
    // Covers a patch released before it entered. The heights keep their values; clearing
    // has_samples is what stops their use.
    pending.destroy();
    has_samples = false;
}
