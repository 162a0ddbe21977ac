#pragma once
// Spatial questions to the physics scene: the closest hit of a segment, all hits of a segment
// nearest first (with and without sensors and non-solid objects), whether a segment is blocked at
// all, and the objects whose bounds reach into a sphere. They read Bullet's world: logic thread,
// no step running.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>
#include <vector>

class vx_physics_scene_object;
class vx_physics_simulation;
struct btDbvtNode;

// From start to end.
struct vx_physics_segment
{
    vx_vec3d start;
    vx_vec3d end;
};

// One hit of a segment.
struct vx_physics_ray_hit
{
    // Null for a Bullet object without a scene object (a rope).
    vx_physics_scene_object* object = nullptr;
    // start + (end - start) * hit fraction.
    vx_vec3d point;
    // World-space surface normal.
    vx_vec3 normal;
    // From the start to the point.
    float distance_squared = 0.0f;
};

// Whether a cast may stop at an object (null for a Bullet object without a scene object), from
// the object alone; `context` is the caller's.
using vx_physics_ray_filter = bool (*)(const vx_physics_scene_object* object, const void* context);

// The queries of one scene's world. Each waits for nothing: no step may run (checked).
class vx_physics_query
{
public:
    explicit vx_physics_query(vx_physics_simulation& simulation) : m_simulation(simulation) {}

    // The closest hit: its point and its object (null for a rope). False, outputs untouched, when
    // nothing is hit or the segment has no length.
    bool ray_cast_closest(const vx_physics_segment& segment, vx_vec3d& point,
                          vx_physics_scene_object*& object, std::int32_t group, std::int32_t mask);
    // Appends every hit, the list kept nearest first. False when nothing is hit.
    bool ray_cast_all(const vx_physics_segment& segment, vx_ring_array<vx_physics_ray_hit>& hits,
                      std::int32_t group, std::int32_t mask);
    // As ray_cast_all, passing over ghosts and objects without contact response.
    bool ray_cast_all_solid(const vx_physics_segment& segment, vx_ring_array<vx_physics_ray_hit>& hits,
                            std::int32_t group, std::int32_t mask);
    // The nearest hit on an object the filter accepts, at a finite point: the same hit as the first
    // of ray_cast_all's list that the filter accepts, but objects it refuses are never tested
    // against the segment and nothing beyond the nearest hit so far is. Boxes are cut exactly
    // (slab test, no hit from a start inside or on the surface), within 1e-8 m of the iterative
    // convex cast ray_cast_all runs. False, `hit` untouched, when there is none.
    bool ray_cast_first(const vx_physics_segment& segment, std::int32_t group, std::int32_t mask,
                        vx_physics_ray_filter filter, const void* context, vx_physics_ray_hit& hit);
    // Whether the segment hits an object the filter accepts: true exactly when ray_cast_first
    // takes a hit. It walks the broadphase trees itself, testing each node as Bullet's walk does,
    // and stops at the first accepted hit instead of walking on through everything the segment
    // crosses.
    bool ray_cast_any(const vx_physics_segment& segment, std::int32_t group, std::int32_t mask,
                      vx_physics_ray_filter filter, const void* context);
    // The farthest hit on an object the filter accepts: the same hit as the last of
    // ray_cast_all's list that the filter accepts (of equal distances, the one found last), with
    // the same exact cut of boxes as ray_cast_first and no list kept. The exact cut also drops the
    // rare hit Bullet's iterative cast reports for a ray grazing a box's edge, on the face's plane
    // beside the box. False, `hit` untouched, when there is none.
    bool ray_cast_last(const vx_physics_segment& segment, std::int32_t group, std::int32_t mask,
                       vx_physics_ray_filter filter, const void* context, vx_physics_ray_hit& hit);
    // Appends the scene objects whose bounds overlap the sphere's box (filtered as a static
    // object); true when the list holds anything afterwards.
    bool overlap_sphere(const vx_vec3d& centre, float radius,
                        vx_ring_array<vx_physics_scene_object*>& objects);

private:
    vx_physics_simulation& m_simulation;
    // The nodes still to visit of ray_cast_any's walk, kept from cast to cast.
    std::vector<const btDbvtNode*> m_walk_stack;
};
