#pragma once
// c_vehicle_tread_loop: the continuous tread around one row of tracked wheels of a body: the
// wheels on the row's convex outline and the outline's points, edges, normals, angles and frames
// in body space, its perimeter and its number of links. Built when the vehicle enters the scene;
// the wheels' tread step reads it.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"

#include <array>
#include <cstdint>

class c_scene_vehicle_component_base;

// A tread link as the wheel's tread step places it.
struct vehicle_tread_link
{
    vx_vec3d position;
    float distance = 0.0f;
};

class c_vehicle_tread_loop
{
public:
    // Every list empty, perimeter 0, link scale 1, identity frame, zero axes.
    c_vehicle_tread_loop() = default;

    // In outline order. Not owned.
    vx_ring_array<c_scene_vehicle_component_base*> wheels;
    // Each wheel's coordinates in the row's plane, in voxels from the first wheel.
    vx_ring_array<std::array<std::int32_t, 2>> hull_points;
    // Outward unit normal of the edge from point k to point k + 1, in the plane.
    vx_ring_array<std::array<float, 2>> edge_normals_2d;
    // Body metres about the centre of mass.
    vx_ring_array<vx_vec3d> vertex_positions;
    vx_ring_array<vx_vec3d> vertex_normals;
    // Radians between the normals of edges k - 1 and k.
    vx_ring_array<float> vertex_angles;
    vx_ring_array<vx_vec3d> vertex_binormals;
    // Columns: edge direction, binormal, inward normal.
    vx_ring_array<vx_mat3> vertex_frames;
    // Metres.
    float perimeter = 0.0f;
    // Links times link length over the perimeter.
    float link_scale = 1.0f;
    std::int32_t link_count_plus_8 = 0;
    // Links along each edge, fractional.
    vx_ring_array<float> edge_link_counts;
    // Filled by the tread at run time.
    vx_ring_array<vehicle_tread_link> links;
    vx_mat3 frame;
    vx_vec3i origin;
    vx_vec3i y_axis;
    vx_vec3i x_axis;
    vx_vec3i axle;
};

// One tracked wheel of a body, as the loop build reads it.
struct vehicle_tread_wheel
{
    c_scene_vehicle_component_base* wheel = nullptr;
    vx_vec3i position;
    // Axle, x axis and y axis: the orientation's columns 1, 0 and 2, each negated when the
    // definition is mirrored on that axis.
    vx_vec3i axle;
    vx_vec3i x_axis;
    vx_vec3i y_axis;
    vx_mat3 orientation;
    std::uint32_t wheel_type = 0;
    // The link length of the wheel's definition, metres.
    float link_length = 1.25f;
};

// Groups the wheels (in component order) into rows of one type, one set of axes and one plane,
// wraps each row in its convex outline and appends one loop per outline of two points or more.
// `loops` is emptied first. A link length that is not above 0 gives no links and link scale 1.
void build_tread_loops(const vx_ring_array<vehicle_tread_wheel>& wheels, const vx_vec3& centre_of_mass,
                       vx_ring_array<vx_owned_ptr<c_vehicle_tread_loop>>& loops);
