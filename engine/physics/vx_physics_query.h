#pragma once
// Spatial questions to the physics scene: the closest hit of a segment, all hits of a segment
// nearest first (with and without sensors and non-solid objects), and the objects whose bounds
// reach into a sphere. They read Bullet's world: logic thread, no step running.

#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_bullet.h"

class vx_physics_scene_object;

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

// Bullet's all-hits callback that passes over sensors: objects without contact response and
// ghost objects are not reported.
class vx_raycast_result_callback final : public btCollisionWorld::AllHitsRayResultCallback
{
public:
    using AllHitsRayResultCallback::AllHitsRayResultCallback;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normal_in_world_space) override;
};
