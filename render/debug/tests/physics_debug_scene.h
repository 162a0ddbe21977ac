#pragma once
// The physics debug view's test scene: a static plate below the origin, a dynamic box put to sleep
// up to the right and an awake sphere up to the left (the default box of the world is taken out),
// and a camera 10 m from the origin looking at it.

#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_world.h"
#include "engine/platform/gpu/vx_camera.h"

#include <array>
#include <cmath>

struct physics_debug_scene
{
    static constexpr float sphere_radius = 0.5f;
    static constexpr float box_half = 0.45f;
    static inline const vx_vec3d sphere_at{-1.6, 1.2, 0.0};
    static inline const vx_vec3d box_at{1.6, 1.1, -0.4};
    static inline const vx_vec3d plate_at{0.3, -2.1, -0.4};
    static inline const vx_vec3 plate_half{1.8f, 0.05f, 0.7f};

    physics_debug_scene()
    {
        scene.destroy_box(scene.init_world());
        plate = scene.create_box(plate_at, plate_half, 0.0f, 0, 0, false, false);
        box = scene.create_box(box_at, {box_half, box_half, box_half}, 1.0f, 0, 0, false, false);
        sphere = scene.create_sphere(sphere_at, sphere_radius, 1.0f, 0, 0, false);
        scene.execute_events();
        box->collision_object()->setActivationState(ISLAND_SLEEPING);
    }

    // The corners of each object's box (the sphere's bounding cube).
    [[nodiscard]] static std::array<vx_vec3d, 2> sphere_bounds()
    {
        const vx_vec3d r(sphere_radius, sphere_radius, sphere_radius);
        return {sphere_at - r, sphere_at + r};
    }
    [[nodiscard]] static std::array<vx_vec3d, 2> box_bounds()
    {
        const vx_vec3d h(box_half, box_half, box_half);
        return {box_at - h, box_at + h};
    }
    [[nodiscard]] static std::array<vx_vec3d, 2> plate_bounds()
    {
        const vx_vec3d h(plate_half.x, plate_half.y, plate_half.z);
        return {plate_at - h, plate_at + h};
    }

    vx_physics_scene scene;
    vx_physics_scene_object_box* plate = nullptr;
    vx_physics_scene_object_box* box = nullptr;
    vx_physics_scene_object_sphere* sphere = nullptr;
};

// A perspective camera at `eye` looking at `target` with the world's y up.
inline vx_camera_perspective camera_looking_at(const vx_vec3d& eye, const vx_vec3d& target,
                                               float field_of_view, float aspect = 1.0f)
{
    const auto normalised = [](vx_vec3d v)
    {
        const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        return vx_vec3d(v.x / length, v.y / length, v.z / length);
    };
    const auto cross = [](const vx_vec3d& a, const vx_vec3d& b)
    { return vx_vec3d(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x); };
    const vx_vec3d forward = normalised(target - eye);
    const vx_vec3d right = normalised(cross(forward, {0.0, 1.0, 0.0}));
    const vx_vec3d up = cross(right, forward);
    vx_camera_perspective camera;
    const vx_vec3d columns[3] = {right, up, forward};
    for (int column = 0; column < 3; ++column)
    {
        camera.transform.m[column * 4 + 0] = columns[column].x;
        camera.transform.m[column * 4 + 1] = columns[column].y;
        camera.transform.m[column * 4 + 2] = columns[column].z;
    }
    camera.transform.set_translation(eye);
    camera.field_of_view = field_of_view;
    camera.update(aspect);
    return camera;
}
