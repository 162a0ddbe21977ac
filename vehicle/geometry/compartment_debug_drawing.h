#pragma once
// compartment_debug_drawing: a developer view of what a body's compartments and buoyancy work
// with, over the debug drawer (no GL call here): the hull volume samples shaded by how deep they
// lie, the outer-surface samples, the outer and compartment meshes, the sea grid around the body,
// the total buoyancy force and torque, and the opening rectangles' meshes. The walks run over the
// set's sample cache (a volume node's box is its centre +- its extent). Bounded and finite: a body
// extent that is not finite, and a node of extent not above 0, draw nothing.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>
#include <span>

class c_vehicle_compartment_set;
class vx_debug_drawer;
class sea_height_grid;
struct c_vehicle_opening_rect;
struct hull_flat_volume_node;
struct hull_flat_surface_node;
struct hull_flat_face;
struct face_mesh_row;

// Flag bits of the drawing.
inline constexpr std::uint8_t compartment_debug_volume = 1;
inline constexpr std::uint8_t compartment_debug_forces = 2;
inline constexpr std::uint8_t compartment_debug_surface = 4;
inline constexpr std::uint8_t compartment_debug_sea_grid = 8;

// The walks' depth limits from the body's largest extent: 10, 7 and 10, one less each (shortcut
// not below 2, surface limit not below 4) per halving while the extent is above 8 m. False (no
// walk) for an extent that is not finite.
struct compartment_debug_limits
{
    std::uint32_t limit = 10;
    std::uint32_t shortcut = 7;
    std::uint32_t surface_limit = 10;
};
[[nodiscard]] bool compartment_debug_limits_for(double extent, compartment_debug_limits& out);

// The shade of a light from (1, -5, 3) on a normal: (light . n) x 0.5 + 0.5.
[[nodiscard]] float compartment_debug_shade(const vx_vec3& normal);

// The volume walk from node `index` of the flat array (its subtree up to its `end`), node size
// `size` (halved per level) at `depth`; returns the boxes drawn.
std::uint32_t debug_draw_volume_tree(vx_debug_drawer& drawer, std::span<const hull_flat_volume_node> nodes,
                                     std::uint32_t index, const sea_height_grid& grid,
                                     const vx_mat4d& transform, std::int32_t size, std::uint32_t depth,
                                     std::uint32_t limit);
// The surface walk; `samples` false walks without drawing the samples. Returns the lines drawn.
std::uint32_t debug_draw_surface_tree(vx_debug_drawer& drawer, std::span<const hull_flat_surface_node> nodes,
                                      std::span<const hull_flat_face> faces, bool samples,
                                      std::uint32_t index, const sea_height_grid& grid,
                                      const vx_mat4d& transform, std::int32_t size, std::uint32_t depth,
                                      std::uint32_t shortcut, std::uint32_t limit);
// Every triangle of the rows filled, shaded from its first vertex's normal; `alpha` 255 opaque.
// A triangle with an index past its row's vertices is dropped. Returns the triangles drawn.
std::uint32_t debug_draw_mesh_triangles(vx_debug_drawer& drawer, const vx_mat4d& transform,
                                        const vx_ring_array<vx_owned_ptr<face_mesh_row>>& rows,
                                        const vx_color& colour, bool opening_tint);

// The whole view of one body's set: nothing (and no state change) unless the set has gone down
// once.
void compartment_set_draw_debug(const c_vehicle_compartment_set& set, vx_debug_drawer& drawer,
                                const vx_mat4d& body_transform, const vx_aabbd& body_bounds,
                                std::uint8_t flags,
                                const vx_ring_array<vx_owned_ptr<c_vehicle_opening_rect>>& openings,
                                const vx_color& colour);
