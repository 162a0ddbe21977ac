/*
 * Keeps the grid's size and world box in step: the setters and both key paths end in
 * update_bounds, where a preset overrides the size before the box is rebuilt.
 */
#include "world/objects/tile/c_scene_object_edit_grid.h"
#include "engine/core/math/finite_or.h"

#include <cmath>

namespace
{

// Halves round up: 1.13 gives floor(5.02) * 0.25 = 1.25, and -0.125 gives 0.
float quarter_metres(float v)
{
    return std::floor(v * 4.0f + 0.5f) * 0.25f;
}

} // namespace

// While a preset from 1 to 7 is set, update_bounds replaces the size stored here, so
// set_size_typed clears grid_size first.
void c_scene_object_edit_grid::set_size(float x, float y, float z)
{
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
    {
        return;
    }
    size = {quarter_metres(x), quarter_metres(y), quarter_metres(z)};
    update_bounds();
}

void c_scene_object_edit_grid::update_bounds()
{
    if (grid_size >= 1 && grid_size < presets.size())
    {
        size = presets[grid_size].size;
    }
    const vx_vec3d half{static_cast<double>(size.x) * 0.5, static_cast<double>(size.y) * 0.5,
                        static_cast<double>(size.z) * 0.5};
    bounds = vx_aabbd_transform(transform, vx_aabbd({-half.x, -half.y, -half.z}, half));
}

void c_scene_object_edit_grid::after_keys()
{
    size = {finite_or_zero(size.x), finite_or_zero(size.y), finite_or_zero(size.z)};
    update_bounds();
}
