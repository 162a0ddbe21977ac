// The developer drawing of a tile's placed objects, through the debug drawer.
#include "engine/core/vx_debug_drawer.h"
#include "world/tiles/c_scene_tile_definition.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace
{

// Both constants are bits tested against overlay_flags in draw_debug. The first gates the whole
// drawing and the second only changes how the physics shapes are drawn, so 0x100 alone draws
// nothing, while 0x140 draws everything with the shaded option on.
constexpr std::uint32_t tile_debug_flag_objects = 0x40;
constexpr std::uint32_t tile_debug_flag_shaded = 0x100;
// Logic nodes and perches keep no box of their own: a metre around their transform.
constexpr vx_vec3d tile_debug_unit_min{-0.5, -0.5, -0.5};
constexpr vx_vec3d tile_debug_unit_max{0.5, 0.5, 0.5};

// Callers hand over only the translation of an object's transform, so the object's own rotation
// never reaches the sphere or cylinder drawn with the result.
vx_mat4d tile_debug_at(const vx_vec3d& position)
{
    vx_mat4d m;
    m.set_translation(position);
    return m;
}

template <typename C>
void draw_tile_filled_units(vx_debug_drawer& drawer, const tile_object_list<C>& list, const vx_color& colour)
{
    // A transform with a non-finite value is skipped here and in the other loops of this file, so
    // one broken object costs only its own marker and the rest of the list is still drawn.
    for (const vx_owned_ptr<C>& object : list)
        if (transform_is_finite(object->transform))
            drawer.draw_box_min_max_filled(object->transform, tile_debug_unit_min, tile_debug_unit_max,
                                           colour);
}

// Mission zones: the inner box filled, the outer box (scaled and moved from it) outlined, in the
// colour of the zone's kind; kinds past the table are not drawn.
void draw_tile_zones(vx_debug_drawer& drawer, c_scene_tile_definition& tile)
{
    constexpr std::array<vx_color, 5> zone_colours{vx_color{0, 128, 255, 75}, vx_color{0, 255, 128, 75},
                                                   vx_color{0, 255, 220, 75}, vx_color{50, 240, 85, 75},
                                                   vx_color{255, 129, 45, 75}};
    for (const vx_owned_ptr<c_scene_object_tile_zone>& zone : tile.mission_zones)
    {
        // The kind is tested before the table is indexed. Kinds 0 to 4 have a colour; 5 equals the
        // table's size and is already skipped, so adding a kind needs a new colour here to make it
        // visible.
        if (zone->zone_type >= zone_colours.size() || !transform_is_finite(zone->transform))
            continue;
        const vx_color& colour = zone_colours[static_cast<std::size_t>(zone->zone_type)];
        // The size is the full edge length and the box is centred on the transform: a size of 10 x
        // 4 x 6 gives corners (-5, -2, -3) and (5, 2, 3).
        const vx_vec3d half{zone->size.x * 0.5, zone->size.y * 0.5, zone->size.z * 0.5};
        drawer.draw_box_min_max_filled(zone->transform, {-half.x, -half.y, -half.z}, {half.x, half.y, half.z},
                                       colour);
        // The scale applies to the half extents and the offset is added afterwards, unscaled, in
        // the zone's own space. With half.x 5, a scale of 2 and an offset of 1, the outer box runs
        // from -9 to 11 on x.
        const vx_vec3d outer{half.x * zone->outer_scale.x, half.y * zone->outer_scale.y,
                             half.z * zone->outer_scale.z};
        const vx_vec3& at = zone->outer_offset;
        drawer.draw_box_min_max(zone->transform, {at.x - outer.x, at.y - outer.y, at.z - outer.z},
                                {at.x + outer.x, at.y + outer.y, at.z + outer.z}, colour);
    }
}

void draw_tile_boxes(vx_debug_drawer& drawer, c_scene_tile_definition& tile)
{
    for (const vx_owned_ptr<c_scene_object_edit_grid>& area : tile.edit_areas)
        if (transform_is_finite(area->transform))
            drawer.draw_box_min_max(
                area->transform, {-area->size.x * 0.5, -area->size.y * 0.5, -area->size.z * 0.5},
                {area->size.x * 0.5, area->size.y * 0.5, area->size.z * 0.5}, vx_color{255, 0, 255, 255});
    for (const vx_owned_ptr<c_scene_object_interactable>& object : tile.interactables)
        if (transform_is_finite(object->transform))
            drawer.draw_box_min_max(
                object->transform, {-object->size.x * 0.5, -object->size.y * 0.5, -object->size.z * 0.5},
                {object->size.x * 0.5, object->size.y * 0.5, object->size.z * 0.5}, vx_color{255, 0, 0, 255});
    c_scene_object_logic_two_pos::draw_debug_list(drawer, tile.door_logic_nodes);
    draw_tile_filled_units(drawer, tile.hangar_door_logic_nodes, vx_color{130, 130, 255, 255});
    draw_tile_filled_units(drawer, tile.rotation_logic_nodes, vx_color{130, 0, 65, 255});
    draw_tile_filled_units(drawer, tile.light_logic_nodes, vx_color{150, 150, 15, 255});
    draw_tile_filled_units(drawer, tile.audio_logic_nodes, vx_color{0, 0, 255, 255});
    for (const vx_owned_ptr<c_scene_object_screen>& screen : tile.screens)
    {
        const vx_vec4& c = screen->background_color;
        // The finite test has to precede the byte conversion, because std::clamp lets a NaN
        // through and casting that to an integer is undefined. The fourth component is neither
        // tested nor used, since the alpha is fixed at 255.
        if (!transform_is_finite(screen->transform) || !std::isfinite(c.x) || !std::isfinite(c.y) ||
            !std::isfinite(c.z))
            continue;
        // Clamps first, then cuts off the fraction: 0.5 becomes 127, and 1.2 becomes 255 instead
        // of overflowing the byte.
        const auto byte = [](float v)
        { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
        // A screen has no depth of its own, so its box is given 0.1 along z, centred on the
        // transform.
        drawer.draw_box_min_max(screen->transform, {-screen->width * 0.5, -screen->height * 0.5, -0.05},
                                {screen->width * 0.5, screen->height * 0.5, 0.05},
                                vx_color{byte(c.x), byte(c.y), byte(c.z), 255});
    }
    draw_tile_zones(drawer, tile);
    // Unlike the unit boxes above, this one stands on the transform: y runs from 0 to 1 rather
    // than from -0.5 to 0.5.
    for (const vx_owned_ptr<c_scene_object_perch>& perch : tile.perches)
        if (transform_is_finite(perch->transform))
            drawer.draw_box_min_max_filled(perch->transform, {-0.5, 0.0, -0.5}, {0.5, 1.0, 0.5},
                                           vx_color{242, 0, 255, 50});
}

void draw_tile_points(vx_debug_drawer& drawer, c_scene_tile_definition& tile)
{
    // The sphere has a fixed radius of 2.5 and shows where a fire is placed, not its size or
    // magnitude; a fire that is out is drawn as well.
    for (const vx_owned_ptr<c_scene_object_fire>& fire : tile.fires)
        if (transform_is_finite(fire->transform))
            drawer.draw_sphere(tile_debug_at(fire->transform.translation()), 2.5f, 8, 8,
                               vx_color{255, 255, 255, 255});
    constexpr vx_color track_colour{127, 63, 255, 255};
    for (const vx_owned_ptr<c_scene_object_train_track>& track : tile.train_tracks)
    {
        if (!transform_is_finite(track->transform))
            continue;
        const vx_vec3d from = track->transform.translation();
        drawer.draw_sphere(tile_debug_at(from), 0.8f, 8, 8, track_colour);
        // Links that resolved to no track are skipped. Lines go from each track to its targets, so
        // two tracks that link to each other get the same line twice.
        for (const train_track_link& link : track->links)
            if (link.track != nullptr && transform_is_finite(link.track->transform))
                drawer.draw_line(vx_mat4d(), from, link.track->transform.translation(), track_colour);
    }
    for (const vx_owned_ptr<c_scene_object_volcano_marker>& marker : tile.volcano_markers)
    {
        // Radius and height go to the drawer as they are, so they need their own finite test
        // beside that of the transform.
        if (!transform_is_finite(marker->transform) || !std::isfinite(marker->radius) ||
            !std::isfinite(marker->height))
            continue;
        // The cylinder stands up: its axis turned from z to y.
        vx_mat4d upright = tile_debug_at(marker->transform.translation());
        upright.set_rotation_x(std::numbers::pi / 2.0);
        drawer.draw_cylinder(upright, marker->radius, marker->height, 16, vx_color{255, 192, 0, 255});
    }
    constexpr vx_color rock_colour{222, 222, 222, 255};
    for (const vx_owned_ptr<c_scene_object_mineral_rock>& rock : tile.mineral_rocks)
    {
        if (!transform_is_finite(rock->transform))
            continue;
        const vx_vec3d at = rock->transform.translation();
        drawer.draw_sphere(tile_debug_at(at), 2.8f, 8, 8, rock_colour);
        // The line rises along the world's y axis whatever the rock's rotation. It starts at the
        // sphere's centre, so of its 4 units the top 1.2 stand clear of the 2.8 radius.
        drawer.draw_line(vx_mat4d(), at, {at.x, at.y + 4.0, at.z}, rock_colour);
    }
}

} // namespace

// Without the objects bit the call returns before it touches any list, so callers can pass their
// overlay flags unfiltered on each frame.
void c_scene_tile_definition::draw_debug(vx_debug_drawer& drawer, std::uint32_t overlay_flags)
{
    if ((overlay_flags & tile_debug_flag_objects) == 0)
        return;
    draw_tile_boxes(drawer, *this);
    draw_tile_points(drawer, *this);
    c_scene_object_physics_static::draw_physics_debug(physics_objects, physics_meshes, drawer, ~0u,
                                                      (overlay_flags & tile_debug_flag_shaded) != 0);
}
