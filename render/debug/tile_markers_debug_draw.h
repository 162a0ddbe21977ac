#pragma once
// The debug view of a tile's markers: NPC spots and the first kind as upright cylinders, every other
// kind as a sphere of the marker's radius, each kind in its colour.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_debug_drawer.h"
#include "engine/core/vx_ring_array.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "world/objects/tile/c_scene_object_tile_marker.h"

#include <array>
#include <cstdint>

// Colours of marker types 0 to 14; any other type is white.
inline constexpr std::array<vx_color, 15> tile_marker_colours{{
    {255, 50, 50, 255},
    {128, 255, 255, 255},
    {0, 255, 100, 255},
    {0, 128, 255, 255},
    {255, 128, 0, 255},
    {0, 0, 255, 255},
    {255, 200, 0, 255},
    {255, 120, 0, 255},
    {30, 230, 5, 255},
    {165, 15, 250, 255},
    {244, 66, 185, 255},
    {0, 66, 125, 255},
    {66, 0, 125, 255},
    {0, 66, 125, 255},
    {255, 0, 255, 255},
}};

inline constexpr float tile_marker_cylinder_radius = 0.22f;
inline constexpr float tile_marker_cylinder_height = 1.6f;
inline constexpr std::uint32_t tile_marker_cylinder_segments = 8;
inline constexpr std::uint32_t tile_marker_sphere_segments = 6;

// The colour of a marker type (the file's value read as signed).
[[nodiscard]] vx_color tile_marker_colour(std::int32_t type);

// Draws every marker in list order through the drawer; with a target, binds it and its viewport
// first. Null markers are skipped.
void tile_markers_debug_draw(const vx_ring_array<c_scene_object_tile_marker*>& markers,
                             vx_debug_drawer& drawer, const vx_resource_target_base* target);
