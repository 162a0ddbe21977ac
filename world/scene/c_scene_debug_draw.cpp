// The scene's developer view: its layers drawn through the debug drawer.
#include "engine/core/vx_debug_drawer.h"
#include "world/scene/c_scene.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr std::uint32_t flag_indexed_records = 0x200;
constexpr std::uint32_t flag_weather = 0x400;
constexpr std::uint32_t flag_all_records = 0x1000;
constexpr std::uint32_t flag_projectiles = 0x100000;

// A colour written as one little-endian number, 0xAABBGGRR.
constexpr vx_color debug_colour(std::uint32_t abgr)
{
    return vx_color{static_cast<std::uint8_t>(abgr), static_cast<std::uint8_t>(abgr >> 8),
                    static_cast<std::uint8_t>(abgr >> 16), static_cast<std::uint8_t>(abgr >> 24)};
}

// The records' own colour: one box of 1 m at each.
constexpr vx_color record_colour = debug_colour(0xffc080ffu);
constexpr vx_color weather_colour = debug_colour(0xffff0000u);
constexpr vx_color projectile_colour = debug_colour(0xff0080ffu);

// The sphere's segments, within the drawer's bounds.
constexpr std::uint32_t projectile_sphere_segments = static_cast<std::uint32_t>(
    std::clamp(6, vx_debug_drawer::circle_segments_min, vx_debug_drawer::circle_segments_max));

bool finite(const vx_vec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void draw_record_box(vx_debug_drawer& drawer, const vx_vec3d& at)
{
    if (!finite(at))
        return;
    drawer.draw_box_min_max(vx_mat4d(), {at.x - 0.5, at.y - 0.5, at.z - 0.5},
                            {at.x + 0.5, at.y + 0.5, at.z + 0.5}, record_colour);
}

} // namespace

void c_scene::draw_debug(vx_debug_drawer& drawer, const vx_vec3d& camera_position, std::uint32_t view_flags,
                         std::uint32_t) const
{
    if ((view_flags & flag_all_records) != 0)
    {
        for (const vx_owned_ptr<c_object_record>& record : objects.records())
            if (record)
                draw_record_box(drawer, record->position());
    }
    else if ((view_flags & flag_indexed_records) != 0)
    {
        for (const c_object_record* record : objects.indexed_records())
            if (record != nullptr)
                draw_record_box(drawer, record->position());
    }
    for (const vehicle_debug_box& box : vehicle_registry.draw_debug_bounds(camera_position, view_flags))
        drawer.draw_box_min_max(vx_mat4d(), box.box.min, box.box.max, box.colour);
    if ((view_flags & flag_weather) != 0)
    {
        for (const weather_particle& particle : weather_particles.lists[0])
        {
            const vx_vec3d at{particle.position.x, particle.position.y, particle.position.z};
            if (finite(at))
                drawer.draw_line(vx_mat4d(), {at.x, at.y - 0.2, at.z}, {at.x, at.y + 0.2, at.z},
                                 weather_colour);
        }
    }
    if ((view_flags & flag_projectiles) != 0)
    {
        for (const c_projectile_list::projectile& projectile : projectiles.projectiles)
        {
            if (!finite(projectile.position) || !finite(projectile.velocity))
                continue;
            vx_mat4d at;
            at.set_translation(projectile.position);
            drawer.draw_sphere(at, 0.5f, projectile_sphere_segments, projectile_sphere_segments,
                               projectile_colour);
            const vx_vec3d end{projectile.position.x - projectile.velocity.x / 60.0,
                               projectile.position.y - projectile.velocity.y / 60.0,
                               projectile.position.z - projectile.velocity.z / 60.0};
            drawer.draw_line(vx_mat4d(), projectile.position, end, projectile_colour);
        }
    }
}
