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
    vx_physics_debug_renderer renderer(&platform, &camera, &scene, range);
    renderer.allow_finished_step(finished_step_readable);
    if (!renderer.attach())
    {
        return;
    }
    renderer.setDebugMode(vx_physics_debug_renderer::pass_debug_mode);
    vx_platform_api::set_depth_func(depth_less_or_equal);
    renderer.draw_scene(static_objects ? 1 : 0);
    vx_platform_api::set_depth_func(depth_less);
}
