/*
 * Keeps a set of points in unit-cube coordinates and turns them into small quads near the camera.
 * The points hold no world position: the tick moves them within the cube, and the build scales
 * them by the cell size around the camera it is given, without changing them. Creation comes
 * first, as it fills the points the other two work on.
 */
#include "effects_audio/effects/ambient_particle_field.h"

#include "engine/platform/gpu/vertex_formats.h"

#include <cmath>

void ambient_particle_field_create(ambient_particle_field& field, c_resource_manager_deferred* manager)
{
    effect_quad_geometry_create(field.geometry, manager, ambient_particle_field::point_count,
                                sizeof(vx_vf_pos));
    field.points.set_count(ambient_particle_field::point_count);
    const float h = field.drift_range;
    for (ambient_point& point : field.points)
    {
        point.position.x = effect_random_unit();
        point.position.y = effect_random_unit();
        point.position.z = effect_random_unit();
        // Maps a unit random number to -h..h: with h = 0.0002, 0.75 gives 0.0001 of a cell per
        // tick.
        point.drift.x = effect_random_unit() * 2.0f * h - h;
        point.drift.y = effect_random_unit() * 2.0f * h - h;
        point.drift.z = effect_random_unit() * 2.0f * h - h;
    }
}

void ambient_particle_field_tick(ambient_particle_field& field)
{
    if (!field.drawn)
        return;
    // One step of 1 is enough because a drift is far smaller than the cube: 1.0001 becomes 0.0001.
    const auto wrap = [](double value)
    {
        if (value > 1.0)
            return value - 1.0;
        if (value < 0.0)
            return value + 1.0;
        return value;
    };
    for (ambient_point& point : field.points)
    {
        point.position.x = wrap(point.position.x + point.drift.x);
        point.position.y = wrap(point.position.y + point.drift.y);
        point.position.z = wrap(point.position.z + point.drift.z);
    }
}

void ambient_particle_field_build_vertices(ambient_particle_field& field,
                                           c_resource_manager_deferred* manager, const vx_vec3d& camera,
                                           const vx_vec3& up, const vx_vec3& right, std::uint32_t colour)
{
    // Reset before the early return, so an empty field leaves no quads counted from the previous
    // build.
    field.geometry.built = 0;
    field.colour = colour;
    if (field.points.size() == 0)
    {
        return;
    }
    constexpr std::uint32_t vertex_count = 4 * ambient_particle_field::point_count;
    vx_array<std::uint8_t> bytes;
    vx_vec3* out = effect_vertex_block<vx_vec3>(bytes, vertex_count);
    const effect_corner_offsets corners(up, right, 0.005f);
    const double c = field.cell_size;
    const double h = c / 2.0;
    // Per axis, the index of the cell that holds camera + h.
    const double n[3] = {std::floor((camera.x + h) / c), std::floor((camera.y + h) / c),
                         std::floor((camera.z + h) / c)};
    for (const ambient_point& point : field.points)
    {
        // The vertex block has room for point_count quads; more points would write past its end.
        if (field.geometry.built >= ambient_particle_field::point_count)
        {
            break;
        }
        double g[3];
        for (int axis = 0; axis < 3; ++axis)
        {
            g[axis] = c * point.position[axis] + n[axis] * c;
            // Moves a point beyond the camera's half cell to the opposite side. With camera 12 and
            // c = 5, n is 2 and the limit 14.5: 0.3 gives 11.5 and stays, 0.95 gives 14.75 and
            // becomes 9.75.
            if (g[axis] > camera[axis] + h)
            {
                g[axis] -= c;
            }
        }
        const vx_vec3 centre{static_cast<float>(g[0]), static_cast<float>(g[1]), static_cast<float>(g[2])};
        effect_write_position_quad(out + 4 * field.geometry.built, centre, corners, 1.0f);
        ++field.geometry.built;
    }
    // Passes the full vertex_count even when fewer quads were written; built holds the number
    // written.
    effect_quad_geometry_post(field.geometry, manager, bytes, vertex_count, sizeof(vx_vec3),
                              field.geometry.built > 0);
}
