#include "engine/physics/vx_physics_query.h"

#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_convert.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/physics/vx_physics_simulation.h"
#include "engine/physics/vx_physics_world.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <cmath>
#include <utility>

// Bullet's all-hits callback that passes over sensors: objects without contact response and
// ghost objects are not reported.
class vx_raycast_result_callback final : public btCollisionWorld::AllHitsRayResultCallback
{
public:
    using AllHitsRayResultCallback::AllHitsRayResultCallback;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normal_in_world_space) override;
};

namespace
{
// A segment worth casting: finite, of some length.
bool is_castable(const vx_physics_segment& segment)
{
    if (!vx_vec3_is_finite(segment.start) || !vx_vec3_is_finite(segment.end))
    {
        return false;
    }
    const double dx = segment.end.x - segment.start.x;
    const double dy = segment.end.y - segment.start.y;
    const double dz = segment.end.z - segment.start.z;
    return dx * dx + dy * dy + dz * dz > 0.0;
}

// Casts the segment with the group and mask of the caller (Bullet's own defaults replaced) and
// back faces of triangles filtered out; true when the callback took a hit.
bool cast(btCollisionWorld& world, const vx_physics_segment& segment,
          btCollisionWorld::RayResultCallback& callback, std::int32_t group, std::int32_t mask)
{
    callback.m_collisionFilterGroup = group;
    callback.m_collisionFilterMask = mask;
    // A triangle seen from behind is not hit.
    callback.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    world.rayTest(to_bt(segment.start), to_bt(segment.end), callback);
    return callback.hasHit();
}

// Appends the callback's hits, each sorted into place nearest first (equal distances keep
// their order).
void append_hits(const vx_physics_segment& segment,
                 const btCollisionWorld::AllHitsRayResultCallback& callback,
                 vx_ring_array<vx_physics_ray_hit>& hits)
{
    const vx_vec3d delta(segment.end.x - segment.start.x, segment.end.y - segment.start.y,
                         segment.end.z - segment.start.z);
    for (int i = 0; i < callback.m_collisionObjects.size(); ++i)
    {
        const double fraction = callback.m_hitFractions[i];
        vx_physics_ray_hit hit;
        hit.object = vx_physics_scene_object::from_bullet(callback.m_collisionObjects[i]);
        hit.point = vx_vec3d(segment.start.x + delta.x * fraction, segment.start.y + delta.y * fraction,
                             segment.start.z + delta.z * fraction);
        hit.normal = vx_vec3_from_bt(callback.m_hitNormalWorld[i]);
        const double ox = hit.point.x - segment.start.x;
        const double oy = hit.point.y - segment.start.y;
        const double oz = hit.point.z - segment.start.z;
        hit.distance_squared = static_cast<float>(ox * ox + oy * oy + oz * oz);
        hits.push_back(hit);
        for (std::uint32_t j = hits.size() - 1;
             j > 0 && hits.at(j - 1).distance_squared > hits.at(j).distance_squared; --j)
        {
            std::swap(hits.at(j - 1), hits.at(j));
        }
    }
}

// Every hit the callback of type C takes, appended nearest first. The callback is made per cast:
// its arrays come from the physics allocator, which a callback kept past a thread's end would
// outlive.
template <typename C>
bool cast_all(btCollisionWorld& world, const vx_physics_segment& segment,
              vx_ring_array<vx_physics_ray_hit>& hits, std::int32_t group, std::int32_t mask)
{
    C callback(to_bt(segment.start), to_bt(segment.end));
    if (!cast(world, segment, callback, group, mask))
    {
        return false;
    }
    append_hits(segment, callback, hits);
    return true;
}
} // namespace

btScalar vx_raycast_result_callback::addSingleResult(btCollisionWorld::LocalRayResult& result,
                                                     bool normal_in_world_space)
{
    const btCollisionObject* object = result.m_collisionObject;
    if ((object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0 ||
        object->getInternalType() == btCollisionObject::CO_GHOST_OBJECT)
    {
        return m_closestHitFraction;
    }
    return AllHitsRayResultCallback::addSingleResult(result, normal_in_world_space);
}

bool vx_physics_query::ray_cast_closest(const vx_physics_segment& segment, vx_vec3d& point,
                                        vx_physics_scene_object*& object, std::int32_t group,
                                        std::int32_t mask)
{
    m_simulation.assert_no_step();
    btCollisionWorld& world = m_simulation.world();
    if (!is_castable(segment))
    {
        return false;
    }
    btCollisionWorld::ClosestRayResultCallback callback(to_bt(segment.start), to_bt(segment.end));
    if (!cast(world, segment, callback, group, mask))
    {
        return false;
    }
    point = vx_vec3d_from_bt(callback.m_hitPointWorld);
    object = vx_physics_scene_object::from_bullet(callback.m_collisionObject);
    return true;
}

bool vx_physics_query::ray_cast_all(const vx_physics_segment& segment,
                                    vx_ring_array<vx_physics_ray_hit>& hits, std::int32_t group,
                                    std::int32_t mask)
{
    m_simulation.assert_no_step();
    btCollisionWorld& world = m_simulation.world();
    return is_castable(segment) &&
           cast_all<btCollisionWorld::AllHitsRayResultCallback>(world, segment, hits, group, mask);
}

bool vx_physics_query::ray_cast_all_solid(const vx_physics_segment& segment,
                                          vx_ring_array<vx_physics_ray_hit>& hits, std::int32_t group,
                                          std::int32_t mask)
{
    m_simulation.assert_no_step();
    btCollisionWorld& world = m_simulation.world();
    return is_castable(segment) && cast_all<vx_raycast_result_callback>(world, segment, hits, group, mask);
}

bool vx_physics_query::overlap_sphere(const vx_vec3d& centre, float radius,
                                      vx_ring_array<vx_physics_scene_object*>& objects)
{
    m_simulation.assert_no_step();
    btCollisionWorld& world = m_simulation.world();
    // A sphere without a finite place or size would give the broadphase a box it cannot sort.
    if (vx_vec3_is_finite(centre) && std::isfinite(radius) && radius >= 0.0f)
    {
        btSphereShape sphere(radius);
        btPairCachingGhostObject probe;
        btTransform place;
        place.setIdentity();
        place.setOrigin(to_bt(centre));
        probe.setCollisionShape(&sphere);
        probe.setWorldTransform(place);
        probe.setInterpolationWorldTransform(place);
        probe.setCollisionFlags(probe.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // The broadphase pairs the probe at once; the ghost pair callback hands the pairs to it.
        world.addCollisionObject(&probe, physics_static_group, physics_static_mask);
        for (int i = 0; i < probe.getNumOverlappingObjects(); ++i)
        {
            if (vx_physics_scene_object* object =
                    vx_physics_scene_object::from_bullet(probe.getOverlappingObject(i)))
            {
                objects.push_back(object);
            }
        }
        world.removeCollisionObject(&probe);
    }
    return objects.size() > 0;
}
