// The scene's developer view: its layers drawn through the debug drawer.
#include "engine/core/vx_debug_drawer.h"
#include "world/scene/c_scene.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>
#include <shared_mutex>

namespace
{

// Bits of view_flags tested here, free to be combined. The whole value is also passed on to the
// tiles, the vehicles and the vehicle registry, so a new bit must not clash with one they read.
constexpr std::uint32_t flag_indexed_records = 0x200;
constexpr std::uint32_t flag_weather = 0x400;
constexpr std::uint32_t flag_all_records = 0x1000;
constexpr std::uint32_t flag_paths = 0x4000;
constexpr std::uint32_t flag_trees = 0x8000;
constexpr std::uint32_t flag_cargo_zones = 0x10000;
constexpr std::uint32_t flag_wildlife = 0x80000;
constexpr std::uint32_t flag_projectiles = 0x100000;
constexpr std::uint32_t flag_ground = 0x200000;

// A colour written as one little-endian number, 0xAABBGGRR.
constexpr vx_color debug_colour(std::uint32_t abgr)
{
    // Each cast keeps the lowest byte after the shift: 0xffc080ff gives red 0xff, green 0x80, blue
    // 0xc0 and alpha 0xff.
    return vx_color{static_cast<std::uint8_t>(abgr), static_cast<std::uint8_t>(abgr >> 8),
                    static_cast<std::uint8_t>(abgr >> 16), static_cast<std::uint8_t>(abgr >> 24)};
}

// The records' own colour: one box of 1 m at each.
constexpr vx_color record_colour = debug_colour(0xffc080ffu);
// Red is the last byte, so these read backwards from the usual web order: 0xffff0000 is opaque
// blue, not red, and 0xffffff00 below is cyan, not yellow.
constexpr vx_color weather_colour = debug_colour(0xffff0000u);
constexpr vx_color projectile_colour = debug_colour(0xff0080ffu);
constexpr vx_color cargo_zone_colour = debug_colour(0xff000000u);
constexpr vx_color tree_colour = debug_colour(0xffffff00u);
constexpr vx_color deposit_colour = debug_colour(0xff161616u);
constexpr vx_color volcano_colour = debug_colour(0xff00c0ffu);
constexpr vx_color ladder_colour = debug_colour(0xffff00ffu);
// Twelve straight pieces make the circle, 30 degrees each.
constexpr std::int32_t volcano_segments = 12;

// The sphere's segments, within the drawer's bounds.
constexpr std::uint32_t projectile_sphere_segments = static_cast<std::uint32_t>(
    std::clamp(6, vx_debug_drawer::circle_segments_min, vx_debug_drawer::circle_segments_max));

// One NaN or infinite part fails the whole vector. The layers below use this to leave out a broken
// item and still draw the rest.
bool finite(const vx_vec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void draw_record_box(vx_debug_drawer& drawer, const vx_vec3d& at)
{
    if (!finite(at))
        return;
    // The corners are world positions, so the matrix stays at its default. A record at x = 10 gets
    // a box from 9.5 to 10.5.
    drawer.draw_box_min_max(vx_mat4d(), {at.x - 0.5, at.y - 0.5, at.z - 0.5},
                            {at.x + 0.5, at.y + 0.5, at.z + 0.5}, record_colour);
}

void draw_records(c_scene& scene, vx_debug_drawer& drawer, std::uint32_t view_flags)
{
    // The full list wins when both bits are set; otherwise an indexed record would get its box
    // twice.
    if ((view_flags & flag_all_records) != 0)
    {
        for (const vx_owned_ptr<c_object_record>& record : scene.objects.records())
            if (record)
                draw_record_box(drawer, record->position());
    }
    else if ((view_flags & flag_indexed_records) != 0)
    {
        for (const c_object_record* record : scene.objects.indexed_records())
            if (record != nullptr)
                draw_record_box(drawer, record->position());
    }
}

void draw_vehicles(c_scene& scene, vx_debug_drawer& drawer, std::uint32_t view_flags,
                   std::uint32_t component_flags)
{
    // Held for the whole walk so that the list cannot change under it; being shared, it still lets
    // other readers in.
    const std::shared_lock<std::shared_mutex> guard(scene.vehicles.entries_guard);
    // An entry may be present before its vehicle is ready, so the pointers, the ready state and
    // the bodies are all tested before the vehicle draws itself.
    for (const vx_owned_ptr<vehicle_local_entry>& entry : scene.vehicles.entries)
        if (entry && entry->is_ready() && entry->vehicle && !entry->vehicle->bodies.empty())
            entry->vehicle->draw_debug(drawer, view_flags, component_flags);
}

void draw_cargo_zones(c_scene& scene, vx_debug_drawer& drawer)
{
    for (const vx_owned_ptr<addon_zone_record>& zone : scene.addon_zones)
    {
        if (zone->component_type != addon_zone_kind_cargo_zone)
            continue;
        const vx_mat4d frame = zone->get_world_transform();
        // The box is given in the zone's own space and the frame places it in the world, so both
        // have to be finite.
        if (!transform_is_finite(frame) || !finite(zone->zone_box.min) || !finite(zone->zone_box.max))
            continue;
        drawer.draw_box_min_max(frame, zone->zone_box.min, zone->zone_box.max, cargo_zone_colour);
    }
}

void draw_weather(c_scene& scene, vx_debug_drawer& drawer)
{
    // Draws from the first set of particles alone.
    for (const precipitation_particle& particle : scene.precipitation.sets[0])
    {
        const vx_vec3d at = particle.position;
        if (finite(at))
            drawer.draw_line(vx_mat4d(), {at.x, at.y - 0.2, at.z}, {at.x, at.y + 0.2, at.z}, weather_colour);
    }
}

void draw_projectiles(c_scene& scene, vx_debug_drawer& drawer)
{
    for (const c_projectile_list::projectile& projectile : scene.projectiles.projectiles)
    {
        if (!finite(projectile.position) || !finite(projectile.velocity))
            continue;
        vx_mat4d at;
        at.set_translation(projectile.position);
        drawer.draw_sphere(at, 0.5f, projectile_sphere_segments, projectile_sphere_segments,
                           projectile_colour);
        // The tail points back along the flight by a sixtieth of the velocity: at x = 100 with a
        // velocity of 120 along x it ends at 98. A resting projectile shows its sphere only.
        const vx_vec3d end{projectile.position.x - projectile.velocity.x / 60.0,
                           projectile.position.y - projectile.velocity.y / 60.0,
                           projectile.position.z - projectile.velocity.z / 60.0};
        drawer.draw_line(vx_mat4d(), projectile.position, end, projectile_colour);
    }
}

// Mineral deposits, volcanoes and the ladders that move with something.
void draw_ground(c_scene& scene, vx_debug_drawer& drawer)
{
    for (const c_mineral_rock& rock : scene.minerals.rocks)
    {
        const vx_vec3d at = rock.transform.translation();
        if (!finite(at))
            continue;
        // A solid box 6 m wide and deep and 2 m high, centred on the deposit. Its size is fixed
        // and says nothing about the rock's own.
        drawer.draw_box_min_max_filled(vx_mat4d(), {at.x - 3.0, at.y - 1.0, at.z - 3.0},
                                       {at.x + 3.0, at.y + 1.0, at.z + 3.0}, deposit_colour);
    }
    for (const vx_owned_ptr<volcano_record>& volcano : scene.volcanoes.records)
    {
        if (!volcano || !finite(volcano->position) || !std::isfinite(volcano->radius))
            continue;
        // The circle lies in the drawer's x-y plane: a quarter turn about x lays it flat.
        vx_mat4d flat;
        flat.set_rotation_x(std::numbers::pi / 2.0);
        flat.set_translation(volcano->position);
        // The centre is the local origin, as the matrix already carries the volcano's position.
        drawer.draw_circle(flat, {}, volcano->radius, volcano_segments, volcano_colour);
    }
    for (const ladder_segment* ladder : scene.ladders)
    {
        // The ends of a ladder are stored in its owner's space, so one without an owner has no
        // place to be drawn at.
        if (ladder == nullptr || ladder->owner == nullptr)
            continue;
        const vx_mat4d owner = ladder->owner_transform();
        if (!transform_is_finite(owner) || !finite(ladder->bottom) || !finite(ladder->top))
            continue;
        drawer.draw_line(owner, ladder->bottom, ladder->top, ladder_colour);
    }
}

} // namespace

// The tiles, oil, vehicles, records and vehicle bounds are called on every run, and apart from the
// oil they get view_flags to choose by. The layers after them are switched here, one bit each.
void c_scene::draw_debug(vx_debug_drawer& drawer, const vx_vec3d& camera_position, std::uint32_t view_flags,
                         std::uint32_t component_flags)
{
    tiles.draw_debug(drawer, camera_position, view_flags);
    oil.draw_debug(drawer);
    draw_vehicles(*this, drawer, view_flags, component_flags);
    draw_records(*this, drawer, view_flags);
    // These boxes come back in world space with their colours chosen, so they are drawn under the
    // default matrix.
    for (const vehicle_debug_box& box : vehicle_registry.draw_debug_bounds(camera_position, view_flags))
        drawer.draw_box_min_max(vx_mat4d(), box.box.min, box.box.max, box.colour);
    if ((view_flags & flag_cargo_zones) != 0)
        draw_cargo_zones(*this, drawer);
    if ((view_flags & flag_paths) != 0)
        tiles.ocean_paths.draw_debug(drawer);
    if ((view_flags & flag_weather) != 0)
        draw_weather(*this, drawer);
    if ((view_flags & flag_trees) != 0)
        trees.draw_debug(drawer, tree_colour);
    if ((view_flags & flag_projectiles) != 0)
        draw_projectiles(*this, drawer);
    // One bit covers deposits, volcanoes and ladders together.
    if ((view_flags & flag_ground) != 0)
        draw_ground(*this, drawer);
    if ((view_flags & flag_wildlife) != 0)
        wildlife.draw_debug(drawer);
}
