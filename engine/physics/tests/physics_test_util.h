#pragma once
// Shared fixture of the physics tests: a scene with its world made and the default box queued.

#include "engine/physics/vx_physics_commands_create.h"
#include "engine/physics/vx_physics_convert.h"
#include "engine/physics/vx_physics_log.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_world.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class PhysicsSceneFixture : public ::testing::Test
{
protected:
    void SetUp() override { default_box = scene.init_world(); }

    // Commands, one synchronous step, read-back; `ticks` times.
    void run_ticks(int ticks, std::uint32_t rate = 60, bool authority = true)
    {
        for (int i = 0; i < ticks; ++i)
        {
            scene.tick_synchronous(nullptr, rate, authority);
        }
    }

    vx_physics_scene scene;
    vx_physics_scene_object_box* default_box = nullptr;
};

// A flat square of two triangles at height y, centred on (cx, cz), whose stored face points up.
inline vx_physics_mesh_part make_floor_part(float cx, float cz, float half, float y)
{
    vx_physics_mesh_part part;
    part.vertices.set_count(6);
    const vx_vec3 a(cx - half, y, cz - half);
    const vx_vec3 b(cx + half, y, cz - half);
    const vx_vec3 c(cx - half, y, cz + half);
    const vx_vec3 d(cx + half, y, cz + half);
    // The part's own winding faces down; the mesh stores it reversed.
    const vx_vec3 corners[6] = {a, b, c, b, d, c};
    for (std::uint32_t i = 0; i < 6; ++i)
    {
        part.vertices.at(i) = corners[i];
    }
    return part;
}

// A mesh group of one triangle-mesh object per part, built and ready for the scene.
inline vx_owned_ptr<vx_physics_mesh_group> make_mesh_group(std::initializer_list<vx_physics_mesh_part*> parts)
{
    auto group = vx_make_owned<vx_physics_mesh_group>();
    group->parts.set_count(static_cast<std::uint32_t>(parts.size()));
    std::uint32_t i = 0;
    for (vx_physics_mesh_part* part : parts)
    {
        group->parts.at(i) = std::move(*part);
        auto object =
            vx_make_owned<vx_physics_scene_object_triangle_mesh>(vx_vec3d(), 0.0f, 0, 0, &group->parts.at(i));
        object->build();
        group->add_object(std::move(object));
        ++i;
    }
    group->update_bounds();
    return group;
}

// The eight corners of an axis-aligned cube of half size h, as points of a convex piece.
inline vx_physics_mesh_part make_cube_piece(float h)
{
    vx_physics_mesh_part part;
    part.vertices.set_count(8);
    std::uint32_t i = 0;
    for (float x : {-h, h})
    {
        for (float y : {-h, h})
        {
            for (float z : {-h, h})
            {
                part.vertices.at(i++) = {x, y, z};
            }
        }
    }
    return part;
}

// Lowest point of a body's shape in world space.
inline double body_bottom(const vx_physics_scene_object& object)
{
    btVector3 lo;
    btVector3 hi;
    object.body->getCollisionShape()->getAabb(object.body->getWorldTransform(), lo, hi);
    return lo.y();
}

// Collects the physics log lines while it lives.
class physics_log_capture final : public vx_log_output
{
public:
    physics_log_capture() { set_physics_log_output(this); }
    ~physics_log_capture() override { set_physics_log_output(nullptr); }
    physics_log_capture(const physics_log_capture&) = delete;
    physics_log_capture& operator=(const physics_log_capture&) = delete;

    void write(const char* text) override { lines.emplace_back(text); }
    [[nodiscard]] const char* name() const override { return "test"; }

    std::vector<std::string> lines;
};
