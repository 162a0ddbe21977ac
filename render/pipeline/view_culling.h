#pragma once
// View geometry of the renderer: cameras copied out of other cameras, the six bounding planes of a
// perspective camera, the per-frame view culling that marks a render queue's entries visible and
// gathers its heat box, the spot cone test and the render origin a queue is placed around.
//
// The planes face inward: a point p is inside a plane when dot(normal, p) >= distance.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/platform/gpu/vx_camera.h"

#include <array>

class c_render_queue;

using frustum_planes = std::array<vx_plane, 6>;

// Near and far planes of the frame camera the pipeline draws with.
inline constexpr float render_frame_near_plane = 0.1f * 0.25f;
inline constexpr float render_frame_far_plane = 20100.0f;

// The camera becomes a plain copy of the source's transform, five matrices, three axes, near and
// far.
void vx_camera_construct_from(vx_camera& camera, const vx_camera& source);
// The base copy, then the field of view.
void vx_camera_perspective_construct_from(vx_camera_perspective& camera, const vx_camera_perspective& source);
// The base copy, then the four extents.
void vx_camera_orthographic_construct_from(vx_camera_orthographic& camera,
                                           const vx_camera_orthographic& source);

// Six default planes.
void frustum_planes_init(frustum_planes& planes);
// Near, far, top, left, bottom, right of the camera's view for the aspect ratio (width over
// height), from its position, axes, field of view and near and far distances. Each distance is
// worked out in double precision and stored rounded to single precision.
void camera_frustum_planes(frustum_planes& planes, const vx_camera_perspective& camera, float aspect);

// The pipeline's frame camera: a fresh perspective camera with the source's transform, the
// queue origin added to its position, the source's field of view, near 0.025 and far 20100,
// updated for the aspect ratio.
void render_frame_camera(vx_camera_perspective& out, const vx_camera_perspective& source,
                         const vx_vec3d& origin, float aspect);

// Marks every entry of the culled lists visible or not against the frame camera's planes (for
// the queue's aspect ratio when aspect_override is set, else `screen_aspect`), adds to the queue's
// cull_tested and cull_visible, and gathers heat_bounds and heat_visible from the visible heat
// sources and lava meshes.
void render_cull_queue(c_render_queue& queue, const vx_camera_perspective& camera, float screen_aspect);

// Whether the point lies in the cone from b = apex - axis x 0.5 along the (not normalised) axis,
// at most `range` from b along it and within the half angle.
bool spot_cone_contains_point(const vx_vec3d& point, const vx_vec3d& apex, const vx_vec3& axis,
                              float half_angle, float range);

// Per axis 1000 x floor(0.5 - p / 1000): minus the position rounded to whole kilometres, halves
// toward minus infinity. A position that is not finite gives origin 0.
void render_origin_from_position(vx_vec3d& origin, const vx_vec3d& position);
