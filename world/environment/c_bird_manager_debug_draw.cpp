// The wildlife's developer drawing, through the debug drawer.
#include "engine/core/vx_debug_drawer.h"
#include "world/environment/c_bird_manager.h"

#include <cmath>

namespace
{

void draw_wildlife_box(vx_debug_drawer& drawer, const vx_vec3d& at, const vx_color& colour)
{
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z))
        return;
    // The corners are world coordinates half a metre either side of the position, so a bird at x =
    // 10 gets a box from 9.5 to 10.5.
    drawer.draw_box_min_max(vx_mat4d(), {at.x - 0.5, at.y - 0.5, at.z - 0.5},
                            {at.x + 0.5, at.y + 0.5, at.z + 0.5}, colour);
}

} // namespace

void c_bird_manager::draw_debug(vx_debug_drawer& drawer) const
{
    constexpr vx_color colour{255, 255, 255, 255};
    for (const bird_record& bird : birds)
        draw_wildlife_box(drawer, bird.position, colour);
    // A fish record has no position field, so its place is read from the translation of its
    // transform.
    for (const fish_record& one : fish)
        draw_wildlife_box(drawer, one.transform.translation(), colour);
}
