/*
 * Prepares a spot light's shadow camera, cone scale and render handles, and later replaces or
 * gives back the handles. The camera and cone scale need no resource manager, so they are set up
 * even when none is given.
 */
#include "world/objects/tile/c_scene_object_light_spot.h"

#include "world/objects/tile/tile_render_handle.h"

#include <algorithm>
#include <cmath>

c_scene_object_light_spot::~c_scene_object_light_spot()
{
    release_gpu(nullptr);
}

void c_scene_object_light_spot::create_runtime(scene_platform_context* platform,
                                               c_resource_manager_deferred* resources,
                                               c_scene_object_container& container)
{
    c_scene_object::create_runtime(platform, resources, container);
    // Both values are tested together because the cone's width depends on both; a single NaN or
    // infinity would spread into the matrix.
    const bool lens_is_finite = std::isfinite(range) && std::isfinite(fov);
    if (lens_is_finite)
    {
        shadow_camera.far_plane = range;
        shadow_camera.field_of_view = 2.0f * fov;
    }
    if (resources != nullptr)
    {
        resources->create_texture(texture, ies_texture, 1);
        resources->create_target(shadow_target_size, shadow_target_size, 0, 2, shadow_target);
    }
    if (lens_is_finite)
    {
        // The cone's radius at its far end: a `fov` of 0.5 and a `range` of 10 give about 5.46 for
        // x and y, and 10 for z.
        const float t = std::tan(fov) * range;
        cone_scale = vx_mat4();
        cone_scale.at(0, 0) = t;
        cone_scale.at(1, 1) = t;
        cone_scale.at(2, 2) = range;
    }
}

void c_scene_object_light_spot::release_gpu(c_resource_manager_deferred* resources)
{
    tile_release_render_handle(ies_texture, resources);
    tile_release_render_handle(shadow_target, resources);
}

void c_scene_object_light_spot::set_fov_degrees(float degrees)
{
    // std::clamp would return a NaN unchanged; infinities need no test, as they land on a limit.
    if (std::isnan(degrees))
    {
        return;
    }
    const float v = std::clamp(degrees * 0.017453292f, 0.1f, 1.5707964f);
    fov = v;
    shadow_camera.field_of_view = v;
}

void c_scene_object_light_spot::set_ies_texture(c_resource_manager_deferred* resources,
                                                const vx_string& file_name)
{
    texture = file_name;
    // The old handle is emptied before it is passed to the new request. Without a manager it stays
    // empty and only the file name changes.
    tile_release_render_handle(ies_texture, resources);
    if (resources != nullptr)
    {
        resources->create_texture(texture, ies_texture, 1);
    }
}
