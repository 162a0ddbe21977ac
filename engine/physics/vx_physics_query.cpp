#include "engine/physics/vx_physics_query.h"

#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_convert.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/physics/vx_physics_simulation.h"
#include "engine/physics/vx_physics_world.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// Takes every hit of a cast straight into the caller's list, each sorted into place nearest first
// (equal distances keep their order). It keeps no arrays of its own, so a list reused from cast to
// cast makes a cast allocate nothing. With `solid_only` it passes over sensors: objects without
// contact response and ghost objects are not reported.
class vx_ray_hit_list_callback final : public btCollisionWorld::RayResultCallback
{
public:
    vx_ray_hit_list_callback(const vx_physics_segment& segment, vx_ring_array<vx_physics_ray_hit>& hits,
                             bool solid_only)
        : m_segment(segment), m_hits(hits), m_solid_only(solid_only)
    {
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normal_in_world_space) override;

private:
    const vx_physics_segment& m_segment;
    vx_ring_array<vx_physics_ray_hit>& m_hits;
    bool m_solid_only;
};

// Keeps the nearest hit on an object the filter accepts, or with `farthest` the farthest one.
// Refused objects are dropped before the narrow phase; for the nearest, each hit taken shortens
// the ray for the objects still to come. Boxes are cut here exactly (see vx_ray_cut_box) instead
// of by Bullet's iterative convex cast.
class vx_ray_first_callback final : public btCollisionWorld::RayResultCallback
{
public:
    vx_ray_first_callback(const vx_physics_segment& segment, vx_physics_ray_filter filter,
                          const void* context, bool farthest)
        : m_segment(segment), m_filter(filter), m_context(context), m_farthest(farthest)
    {
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normal_in_world_space) override;

    vx_physics_ray_hit hit;

private:
    // Cuts a box-shaped object and takes the hit as Bullet's narrow phase would report it.
    void take_box(const btCollisionObject& object, const btBoxShape& box);

private:
    const vx_physics_segment& m_segment;
    vx_physics_ray_filter m_filter;
    const void* m_context;
    bool m_farthest;
};

namespace
{
// Where the segment enters the box (Bullet's extents with the margin, in the object's frame):
// the fraction along the segment and the entered face's normal in the world. Only a segment
// that starts strictly outside and enters at fraction <= 1 cuts it, as Bullet's convex cast
// reports (a start inside or on the surface is no hit).
bool vx_ray_cut_box(const vx_physics_segment& segment, const btTransform& place, const btBoxShape& box,
                    double& fraction, btVector3& normal)
{
    const btVector3 from = place.invXform(to_bt(segment.start));
    const btVector3 to = place.invXform(to_bt(segment.end));
    const btVector3 extent = box.getHalfExtentsWithMargin();
    double enter = 0.0;
    double leave = 1.0;
    int enter_axis = -1;
    double enter_side = 0.0;
    bool outside = false;
    for (int axis = 0; axis < 3; ++axis)
    {
        const double start = from[axis];
        const double step = to[axis] - from[axis];
        const double half = extent[axis];
        outside = outside || start < -half || start > half;
        if (step == 0.0)
        {
            if (start < -half || start > half)
            {
                return false;
            }
            continue;
        }
        double near = (-half - start) / step;
        double far = (half - start) / step;
        double side = -1.0;
        if (near > far)
        {
            std::swap(near, far);
            side = 1.0;
        }
        if (enter_axis < 0 || near > enter)
        {
            enter = near;
            enter_axis = axis;
            enter_side = side;
        }
        leave = std::min(leave, far);
    }
    if (!outside || enter_axis < 0 || !(enter > 0.0) || !(enter <= 1.0) || !(enter <= leave))
    {
        return false;
    }
    btVector3 local(0, 0, 0);
    local[enter_axis] = btScalar(enter_side);
    fraction = enter;
    normal = place.getBasis() * local;
    return true;
}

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

// Every hit of the segment appended to the list nearest first; true when one was taken.
bool cast_all(btCollisionWorld& world, const vx_physics_segment& segment,
              vx_ring_array<vx_physics_ray_hit>& hits, std::int32_t group, std::int32_t mask, bool solid_only)
{
    vx_ray_hit_list_callback callback(segment, hits, solid_only);
    return cast(world, segment, callback, group, mask);
}

// The nearest or the farthest hit the filter accepts into `hit`; true when one was taken.
bool cast_filtered(btCollisionWorld& world, const vx_physics_segment& segment, std::int32_t group,
                   std::int32_t mask, vx_physics_ray_filter filter, const void* context, bool farthest,
                   vx_physics_ray_hit& hit)
{
    vx_ray_first_callback callback(segment, filter, context, farthest);
    if (!cast(world, segment, callback, group, mask))
    {
        return false;
    }
    hit = callback.hit;
    return true;
}

// The segment as the world's cast prepares it for the broadphase walk: the inverse of the unit
// direction (1e30 for a zero component), its signs and the length along it; and the two places
// the narrow phase casts between.
struct vx_ray_walk
{
    explicit vx_ray_walk(const vx_physics_segment& segment)
        : from(to_bt(segment.start)), to(to_bt(segment.end))
    {
        btVector3 direction = to - from;
        direction.normalize();
        for (int axis = 0; axis < 3; ++axis)
        {
            inverse[axis] =
                direction[axis] == btScalar(0.0) ? btScalar(1e30) : btScalar(1.0) / direction[axis];
            signs[axis] = inverse[axis] < 0.0 ? 1u : 0u;
        }
        lambda_max = direction.dot(to - from);
        from_place.setIdentity();
        from_place.setOrigin(from);
        to_place.setIdentity();
        to_place.setOrigin(to);
    }

    btVector3 from;
    btVector3 to;
    btVector3 inverse;
    unsigned int signs[3] = {0, 0, 0};
    btScalar lambda_max = 0.0;
    btTransform from_place;
    btTransform to_place;
};

// A leaf the walk reached, tested as the world's cast tests it; true once the callback holds a hit.
bool vx_ray_walk_leaf(const vx_ray_walk& walk, const btDbvtNode& leaf, vx_ray_first_callback& callback)
{
    const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf.data);
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (callback.needsCollision(object->getBroadphaseHandle()))
    {
        btSoftRigidDynamicsWorld::rayTestSingle(walk.from_place, walk.to_place, object,
                                                object->getCollisionShape(), object->getWorldTransform(),
                                                callback);
    }
    return callback.hasHit();
}

// The broadphase's own test of a node's box against the segment: btRayAabb2's arithmetic and
// comparisons, with the ray's signs (which corner it enters by on each axis) fixed at compile time.
template <bool back_x, bool back_y, bool back_z>
bool vx_ray_walk_crosses(const vx_ray_walk& walk, const btDbvtNode& node)
{
    const btVector3& low = node.volume.Mins();
    const btVector3& high = node.volume.Maxs();
    const btVector3& from = walk.from;
    const btVector3& inverse = walk.inverse;
    btScalar enter = ((back_x ? high : low).x() - from.x()) * inverse.x();
    btScalar leave = ((back_x ? low : high).x() - from.x()) * inverse.x();
    const btScalar enter_y = ((back_y ? high : low).y() - from.y()) * inverse.y();
    const btScalar leave_y = ((back_y ? low : high).y() - from.y()) * inverse.y();
    if (enter > leave_y || enter_y > leave)
        return false;
    if (enter_y > enter)
        enter = enter_y;
    if (leave_y < leave)
        leave = leave_y;
    const btScalar enter_z = ((back_z ? high : low).z() - from.z()) * inverse.z();
    const btScalar leave_z = ((back_z ? low : high).z() - from.z()) * inverse.z();
    if (enter > leave_z || enter_z > leave)
        return false;
    if (enter_z > enter)
        enter = enter_z;
    if (leave_z < leave)
        leave = leave_z;
    return enter < walk.lambda_max && leave > btScalar(0.0);
}

// Walks one broadphase tree until a leaf gives the callback a hit; true then. Both children of a
// node are tested together (their boxes load side by side) and only those crossed go on the
// stack, their own children fetched ahead. The stack only grows (a tree deeper than any before),
// so a walk allocates nothing in steady state.
template <bool back_x, bool back_y, bool back_z>
bool vx_ray_walk_tree(const btDbvt& tree, const vx_ray_walk& walk, vx_ray_first_callback& callback,
                      std::vector<const btDbvtNode*>& stack)
{
    const auto crosses = [&walk](const btDbvtNode* node)
    { return vx_ray_walk_crosses<back_x, back_y, back_z>(walk, *node); };
    if (tree.m_root == nullptr || !crosses(tree.m_root))
        return false;
    if (stack.size() < 64)
        stack.resize(64);
    const btDbvtNode** slots = stack.data();
    std::size_t room = stack.size();
    std::size_t depth = 0;
    slots[depth++] = tree.m_root;
    while (depth > 0)
    {
        const btDbvtNode* node = slots[--depth];
        if (node->isleaf())
        {
            if (vx_ray_walk_leaf(walk, *node, callback))
                return true;
            continue;
        }
        if (depth + 2 > room)
        {
            stack.resize(room * 2);
            slots = stack.data();
            room = stack.size();
        }
        for (const btDbvtNode* child : node->childs)
        {
            if (!crosses(child))
                continue;
            if (child->isinternal())
            {
                __builtin_prefetch(child->childs[0]);
                __builtin_prefetch(child->childs[1]);
            }
            slots[depth++] = child;
        }
    }
    return false;
}

// Both trees of the broadphase, the moving one first, as Bullet walks them.
template <bool back_x, bool back_y, bool back_z>
bool vx_ray_walk_trees(const btDbvtBroadphase& broadphase, const vx_ray_walk& walk,
                       vx_ray_first_callback& callback, std::vector<const btDbvtNode*>& stack)
{
    return vx_ray_walk_tree<back_x, back_y, back_z>(broadphase.m_sets[0], walk, callback, stack) ||
           vx_ray_walk_tree<back_x, back_y, back_z>(broadphase.m_sets[1], walk, callback, stack);
}

bool vx_ray_walk_broadphase(const btDbvtBroadphase& broadphase, const vx_ray_walk& walk,
                            vx_ray_first_callback& callback, std::vector<const btDbvtNode*>& stack)
{
    switch (walk.signs[0] * 4u + walk.signs[1] * 2u + walk.signs[2])
    {
    case 0:
        return vx_ray_walk_trees<false, false, false>(broadphase, walk, callback, stack);
    case 1:
        return vx_ray_walk_trees<false, false, true>(broadphase, walk, callback, stack);
    case 2:
        return vx_ray_walk_trees<false, true, false>(broadphase, walk, callback, stack);
    case 3:
        return vx_ray_walk_trees<false, true, true>(broadphase, walk, callback, stack);
    case 4:
        return vx_ray_walk_trees<true, false, false>(broadphase, walk, callback, stack);
    case 5:
        return vx_ray_walk_trees<true, false, true>(broadphase, walk, callback, stack);
    case 6:
        return vx_ray_walk_trees<true, true, false>(broadphase, walk, callback, stack);
    default:
        return vx_ray_walk_trees<true, true, true>(broadphase, walk, callback, stack);
    }
}
} // namespace

btScalar vx_ray_hit_list_callback::addSingleResult(btCollisionWorld::LocalRayResult& result,
                                                   bool normal_in_world_space)
{
    const btCollisionObject* object = result.m_collisionObject;
    if (m_solid_only && ((object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0 ||
                         object->getInternalType() == btCollisionObject::CO_GHOST_OBJECT))
    {
        return m_closestHitFraction;
    }
    m_collisionObject = object;
    const btVector3 normal = normal_in_world_space
                                 ? result.m_hitNormalLocal
                                 : object->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    const double fraction = result.m_hitFraction;
    const vx_vec3d& start = m_segment.start;
    const vx_vec3d& end = m_segment.end;
    vx_physics_ray_hit hit;
    hit.object = vx_physics_scene_object::from_bullet(object);
    hit.point = vx_vec3d(start.x + (end.x - start.x) * fraction, start.y + (end.y - start.y) * fraction,
                         start.z + (end.z - start.z) * fraction);
    hit.normal = vx_vec3_from_bt(normal);
    const double ox = hit.point.x - start.x;
    const double oy = hit.point.y - start.y;
    const double oz = hit.point.z - start.z;
    hit.distance_squared = static_cast<float>(ox * ox + oy * oy + oz * oz);
    m_hits.push_back(hit);
    for (std::uint32_t j = m_hits.size() - 1;
         j > 0 && m_hits.at(j - 1).distance_squared > m_hits.at(j).distance_squared; --j)
    {
        std::swap(m_hits.at(j - 1), m_hits.at(j));
    }
    // Every hit along the whole segment is wanted.
    return m_closestHitFraction;
}

bool vx_ray_first_callback::needsCollision(btBroadphaseProxy* proxy) const
{
    if (!RayResultCallback::needsCollision(proxy))
    {
        return false;
    }
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!m_filter(object != nullptr ? vx_physics_scene_object::from_bullet(object) : nullptr, m_context))
    {
        return false;
    }
    if (object != nullptr && object->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE)
    {
        // Bullet asks from a const step; the callback itself is the caller's own, not const.
        const_cast<vx_ray_first_callback*>(this)->take_box(
            *object, *static_cast<const btBoxShape*>(object->getCollisionShape()));
        return false;
    }
    return true;
}

void vx_ray_first_callback::take_box(const btCollisionObject& object, const btBoxShape& box)
{
    double fraction = 0.0;
    btVector3 normal;
    if (!vx_ray_cut_box(m_segment, object.getWorldTransform(), box, fraction, normal) ||
        !(fraction < m_closestHitFraction))
    {
        return;
    }
    btCollisionWorld::LocalRayResult result(&object, nullptr, normal, btScalar(fraction));
    (void)addSingleResult(result, true);
}

btScalar vx_ray_first_callback::addSingleResult(btCollisionWorld::LocalRayResult& result,
                                                bool normal_in_world_space)
{
    const btCollisionObject* object = result.m_collisionObject;
    const double fraction = result.m_hitFraction;
    const vx_vec3d& start = m_segment.start;
    const vx_vec3d& end = m_segment.end;
    const vx_vec3d point(start.x + (end.x - start.x) * fraction, start.y + (end.y - start.y) * fraction,
                         start.z + (end.z - start.z) * fraction);
    if (!vx_vec3_is_finite(point))
    {
        return m_closestHitFraction;
    }
    const double ox = point.x - start.x;
    const double oy = point.y - start.y;
    const double oz = point.z - start.z;
    const auto distance_squared = static_cast<float>(ox * ox + oy * oy + oz * oz);
    // Equal distances keep the order found in the sorted list: the nearest takes the first of
    // them, the farthest the last.
    const bool better =
        m_farthest ? !(distance_squared < hit.distance_squared) : distance_squared < hit.distance_squared;
    if (m_collisionObject != nullptr && !better)
    {
        return m_closestHitFraction;
    }
    m_collisionObject = object;
    const btVector3 normal = normal_in_world_space
                                 ? result.m_hitNormalLocal
                                 : object->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    hit.object = vx_physics_scene_object::from_bullet(object);
    hit.point = point;
    hit.normal = vx_vec3_from_bt(normal);
    hit.distance_squared = distance_squared;
    if (!m_farthest)
    {
        m_closestHitFraction = result.m_hitFraction;
    }
    return m_closestHitFraction;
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
    return is_castable(segment) && cast_all(world, segment, hits, group, mask, false);
}

bool vx_physics_query::ray_cast_all_solid(const vx_physics_segment& segment,
                                          vx_ring_array<vx_physics_ray_hit>& hits, std::int32_t group,
                                          std::int32_t mask)
{
    m_simulation.assert_no_step();
    btCollisionWorld& world = m_simulation.world();
    return is_castable(segment) && cast_all(world, segment, hits, group, mask, true);
}

bool vx_physics_query::ray_cast_first(const vx_physics_segment& segment, std::int32_t group,
                                      std::int32_t mask, vx_physics_ray_filter filter, const void* context,
                                      vx_physics_ray_hit& hit)
{
    m_simulation.assert_no_step();
    btCollisionWorld& world = m_simulation.world();
    if (filter == nullptr || !is_castable(segment))
    {
        return false;
    }
    return cast_filtered(world, segment, group, mask, filter, context, false, hit);
}

bool vx_physics_query::ray_cast_any(const vx_physics_segment& segment, std::int32_t group, std::int32_t mask,
                                    vx_physics_ray_filter filter, const void* context)
{
    m_simulation.assert_no_step();
    if (filter == nullptr || !is_castable(segment))
    {
        return false;
    }
    vx_ray_first_callback callback(segment, filter, context, false);
    callback.m_collisionFilterGroup = group;
    callback.m_collisionFilterMask = mask;
    callback.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    const vx_ray_walk walk(segment);
    return vx_ray_walk_broadphase(m_simulation.broadphase(), walk, callback, m_walk_stack);
}

bool vx_physics_query::ray_cast_last(const vx_physics_segment& segment, std::int32_t group, std::int32_t mask,
                                     vx_physics_ray_filter filter, const void* context,
                                     vx_physics_ray_hit& hit)
{
    m_simulation.assert_no_step();
    btCollisionWorld& world = m_simulation.world();
    if (filter == nullptr || !is_castable(segment))
    {
        return false;
    }
    return cast_filtered(world, segment, group, mask, filter, context, true, hit);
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
