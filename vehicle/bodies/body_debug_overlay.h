#pragma once
// A body's developer overlay over the debug drawer: its axes, its physics object (or the centre
// of mass cross without one), its fluid ports shaded by their network's fill, its spray strips,
// its door seals, openings and breaches, its tread loops (wrap arcs, markers, path and links) and
// the outlines of its open compartment openings. No GL call here; every shape is bounded and finite or left
// out.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

class c_scene_vehicle_body;
class vx_debug_drawer;

// Steps of an arc: one per tenth of pi, at most this many.
inline constexpr std::uint32_t debug_arc_step_limit = 20;

// The overlay of one body, with T = vehicle transform x the body's local transform.
// Unless `skip_compartments`, the compartment view (with the compartment drawing's flag bits) in
// the body's colour (white, red, green, blue, yellow, cyan, magenta by index modulo 7) comes before
// the open openings' outlines.
void body_draw_debug(const c_scene_vehicle_body& body, vx_debug_drawer& drawer,
                     const vx_mat4d& vehicle_transform, bool skip_compartments, std::uint32_t body_index,
                     std::uint8_t compartment_flags = 0);

// A shade byte: 255 x the value clamped to 0..1, NaN as 0.
[[nodiscard]] std::uint8_t debug_overlay_shade(float value);

// From angle 0 up to `angle` in steps of pi / 10: the radius vector (times `length`) turned about
// the axis and moved to the centre, with a 0.2 line along it, fading from red to green. Nothing
// for an angle not above 0 or not finite; returns the lines drawn.
std::uint32_t draw_debug_arc(vx_debug_drawer& drawer, const vx_mat4d& transform, const vx_vec3& axis,
                             float angle, const vx_vec3& radius, float length, const vx_vec3d& centre);
