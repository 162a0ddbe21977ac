/*
 * Builds a drawer for this one call and passes the camera's position along with it, so the layers
 * are drawn relative to the view.
 */
#include "render/world/scene_debug_pass.h"

#include "engine/platform/gpu/vx_camera.h"
#include "render/debug/c_platform_debug_drawer.h"
#include "world/scene/c_scene.h"

void draw_scene_debug(c_scene& scene, vx_platform_api& platform, const vx_camera& camera,
                      std::uint32_t view_flags, std::uint32_t component_flags)
{
    c_platform_debug_drawer drawer(platform, camera);
    scene.draw_debug(drawer, camera.transform.translation(), view_flags, component_flags);
}
