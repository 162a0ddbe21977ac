/*
 * A plain vector of lines joins two halves: a short-lived renderer fills it from the scene, and
 * the draw half reads only that vector and the camera.
 */
#include "render/debug/physics_debug_pass.h"

#include "engine/platform/root/vx_platform_api.h"
#include "render/debug/vx_physics_debug_renderer.h"

namespace
{

constexpr std::int32_t depth_less = 1;
constexpr std::int32_t depth_less_or_equal = 3;

} // namespace

void physics_debug_pass(vx_platform_api& platform, const vx_camera& camera, vx_physics_scene& scene,
                        float range, bool static_objects, bool finished_step_readable)
{
    std::vector<physics_debug_line> lines;
    physics_debug_collect(camera, scene, range, static_objects, finished_step_readable, lines);
    physics_debug_draw(platform, camera, lines);
}

void physics_debug_collect(const vx_camera& camera, vx_physics_scene& scene, float range, bool static_objects,
                           bool finished_step_readable, std::vector<physics_debug_line>& lines)
{
    // Cleared before attach can refuse, so a refused pass yields an empty list instead of the
    // previous call's lines.
    lines.clear();
    vx_physics_debug_renderer renderer(nullptr, &camera, &scene, range);
    renderer.allow_finished_step(finished_step_readable);
    renderer.record_into(&lines);
    if (!renderer.attach())
    {
        return;
    }
    renderer.setDebugMode(vx_physics_debug_renderer::pass_debug_mode);
    renderer.draw_scene(static_objects ? 1 : 0);
}

void physics_debug_draw(vx_platform_api& platform, const vx_camera& camera,
                        const std::vector<physics_debug_line>& lines)
{
    // With no lines the depth comparison isn't touched.
    if (lines.empty())
    {
        return;
    }
    // Less-or-equal lets a line pass where it has the same depth as a surface already drawn; plain
    // less would reject it.
    vx_platform_api::set_depth_func(depth_less_or_equal);
    for (const physics_debug_line& line : lines)
    {
        platform.draw_line(camera, line.from, line.to, line.colour);
    }
    vx_platform_api::set_depth_func(depth_less);
}
