#include "engine/physics/vx_physics_compound_mesh_algorithm.h"

#include "engine/physics/vx_bullet.h"
#include "engine/physics/vx_physics_box_triangle.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <new>

namespace
{

// The mesh as the compound algorithm sees it: the real mesh's triangles, whose bounds are the
// whole mesh's when asked in the mesh's own world placement (the compound algorithm keeps and
// drops child algorithms with those, as it would for the mesh itself), and the bounds of the
// triangles near the compound in any other frame (its walk over the compound's children). With
// no triangle near, that walk takes no child.
//
// Its type is a concave one no Bullet shape uses, so a child meets it through the plain
// convex-concave (or compound) algorithm and nothing takes it for a mesh class.
class near_triangles_shape final : public btConcaveShape
{
public:
    near_triangles_shape() { m_shapeType = FAST_CONCAVE_MESH_PROXYTYPE; }

    void set(const btConcaveShape* mesh, const btTransform* placement)
    {
        m_mesh = mesh;
        m_placement = placement;
    }
    // Takes bounds in the mesh's local space, already widened by the caller, and ends an earlier
    // set_none_near.
    void set_near(const btVector3& lo, const btVector3& hi)
    {
        m_near_lo = lo;
        m_near_hi = hi;
        m_none_near = false;
    }
    void set_none_near() { m_none_near = true; }

    void getAabb(const btTransform& t, btVector3& aabb_min, btVector3& aabb_max) const override
    {
        // Compares addresses, not values: only the very transform object given to set() counts as
        // the mesh's world placement. An equal copy would get the near bounds, and children that
        // are still over the mesh could then be dropped along with their contact points.
        if (&t == m_placement)
        {
            m_mesh->getAabb(t, aabb_min, aabb_max);
        }
        else if (m_none_near)
        {
            // Empty: overlaps nothing.
            aabb_min.setValue(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
            // Minimum above maximum on each axis, so an overlap test against ordinary bounds
            // fails.
            aabb_max.setValue(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
        }
        else
        {
            btTransformAabb(m_near_lo, m_near_hi, btScalar(0), t, aabb_min, aabb_max);
        }
    }
    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabb_min,
                             const btVector3& aabb_max) const override
    {
        // Not narrowed to the near bounds: a child passes its own box and gets the same triangles
        // as from the mesh itself.
        m_mesh->processAllTriangles(callback, aabb_min, aabb_max);
    }
    btScalar getMargin() const override { return m_mesh->getMargin(); }
    // Margin and scaling belong to the real mesh, which other bodies may share, so the setters
    // change nothing and the getters read through.
    void setMargin(btScalar) override {}
    void setLocalScaling(const btVector3&) override {}
    const btVector3& getLocalScaling() const override { return m_mesh->getLocalScaling(); }
    void calculateLocalInertia(btScalar, btVector3& inertia) const override { inertia.setZero(); }
    const char* getName() const override { return "NearTriangles"; }

private:
    // Both are borrowed from the wrapper of the current collision call. They may dangle between
    // calls, so processCollision renews them before anything reads the shape.
    const btConcaveShape* m_mesh = nullptr;
    const btTransform* m_placement = nullptr;
    btVector3 m_near_lo{0, 0, 0};
    btVector3 m_near_hi{0, 0, 0};
    bool m_none_near = true;
};

// Bounds of the triangles a query returns.
class triangle_bounds final : public btTriangleCallback
{
public:
    void processTriangle(btVector3* triangle, int, int) override
    {
        // The first triangle seeds the bounds. Starting from the zero vectors would pull the mesh
        // origin in: triangles between x = 10 and x = 12 would give 0 to 12 instead of 10 to 12.
        if (count == 0)
        {
            lo = triangle[0];
            hi = triangle[0];
        }
        for (int i = 0; i < 3; ++i)
        {
            lo.setMin(triangle[i]);
            hi.setMax(triangle[i]);
        }
        ++count;
    }

    int count = 0;
    btVector3 lo{0, 0, 0};
    btVector3 hi{0, 0, 0};
};

// Wraps one btCompoundCollisionAlgorithm, created lazily, for a compound and mesh pair. With
// `swapped` the mesh is the first body; the same flag and body order go to the inner algorithm,
// and the two must agree.
class compound_mesh_algorithm final : public btActivatingCollisionAlgorithm
{
public:
    compound_mesh_algorithm(const btCollisionAlgorithmConstructionInfo& ci,
                            const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                            bool swapped)
        : btActivatingCollisionAlgorithm(ci, body0, body1), m_shared_manifold(ci.m_manifold),
          m_swapped(swapped)
    {
    }
    ~compound_mesh_algorithm() override { release_children(); }
    compound_mesh_algorithm(const compound_mesh_algorithm&) = delete;
    compound_mesh_algorithm& operator=(const compound_mesh_algorithm&) = delete;

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* result) override
    {
        const btCollisionObjectWrapper* compound = m_swapped ? body1 : body0;
        const btCollisionObjectWrapper* mesh = m_swapped ? body0 : body1;
        const auto* mesh_shape = static_cast<const btConcaveShape*>(mesh->getCollisionShape());
        m_near.set(mesh_shape, &mesh->getWorldTransform());

        // A child meets the triangles whose tree nodes overlap its bounds widened by the mesh
        // margin; the nodes are quantized outwards from the triangles. The reach covers both, and
        // the breaking threshold besides.
        btVector3 mesh_lo;
        btVector3 mesh_hi;
        mesh_shape->getAabb(btTransform::getIdentity(), mesh_lo, mesh_hi);
        // Example: threshold 0.02, mesh margin 0.04 and no extra query distance give a slack of
        // 0.07.
        const btScalar slack = breaking_threshold(*compound, *mesh) + mesh_shape->getMargin() +
                               result->m_closestPointDistanceThreshold + btScalar(0.01);
        // The first term grows with the mesh: an extent of 655.33 on an axis adds 0.04 there, so a
        // slack of 0.07 becomes a reach of 0.11. Too small a reach could miss a triangle that a
        // child would still have met.
        const btVector3 reach =
            (mesh_hi - mesh_lo) * btScalar(4.0 / 65533.0) + btVector3(slack, slack, slack);

        // The query runs in the mesh's local space, where its triangles are stored, so the
        // compound is brought there instead of moving the triangles.
        const btTransform compound_in_mesh =
            mesh->getWorldTransform().inverse() * compound->getWorldTransform();
        btVector3 lo;
        btVector3 hi;
        compound->getCollisionShape()->getAabb(compound_in_mesh, lo, hi);
        triangle_bounds near;
        mesh_shape->processAllTriangles(&near, lo - reach, hi + reach);
        if (near.count > 0)
        {
            // Never wider than the whole mesh, which bounds the children a plain walk would take.
            btVector3 near_lo = near.lo - reach;
            btVector3 near_hi = near.hi + reach;
            // A single large triangle can stretch far past the compound, and the added reach can
            // pass the mesh's edge, so both corners are cut back: with the mesh starting at x = 0,
            // a near bound of -0.11 becomes 0.
            near_lo.setMax(mesh_lo);
            near_hi.setMin(mesh_hi);
            m_near.set_near(near_lo, near_hi);
        }
        else if (m_children == nullptr)
        {
            // A compound over a gap in the mesh, with nothing kept from earlier calls, costs one
            // mesh query and allocates nothing.
            return;
        }
        else if (!holds_points())
        {
            // Only empty manifolds left: nothing to refresh or keep.
            release_children();
            return;
        }
        else
        {
            // Kept points are still refreshed, and dropped with their children, as before.
            m_near.set_none_near();
        }

        // The wrapper keeps a reference to the transform, so the inner algorithm passes getAabb
        // the same address that set() stored. Handing it a local copy would break that comparison.
        const btCollisionObjectWrapper near_mesh(mesh->m_parent, &m_near, mesh->getCollisionObject(),
                                                 mesh->getWorldTransform(), mesh->m_partId, mesh->m_index);
        const btCollisionObjectWrapper* first = m_swapped ? &near_mesh : compound;
        const btCollisionObjectWrapper* second = m_swapped ? compound : &near_mesh;
        if (m_children == nullptr)
        {
            btCollisionAlgorithmConstructionInfo ci(m_dispatcher, 0);
            ci.m_manifold = m_shared_manifold;
            // Memory comes from the dispatcher, so the object is built in place and
            // release_children has to pair an explicit destructor call with
            // freeCollisionAlgorithm.
            void* memory = m_dispatcher->allocateCollisionAlgorithm(sizeof(btCompoundCollisionAlgorithm));
            m_children = new (memory) btCompoundCollisionAlgorithm(ci, first, second, m_swapped);
        }
        m_children->processCollision(first, second, info, result);
    }

    btScalar calculateTimeOfImpact(btCollisionObject* body0, btCollisionObject* body1,
                                   const btDispatcherInfo& info, btManifoldResult* result) override
    {
        // With no inner algorithm there is nothing to hit, and 1 stands for the full motion.
        return m_children != nullptr ? m_children->calculateTimeOfImpact(body0, body1, info, result)
                                     : btScalar(1);
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override
    {
        if (m_children != nullptr)
        {
            m_children->getAllContactManifolds(manifolds);
        }
    }

private:
    // The larger of the global threshold and the one relative to the shapes' sizes: the
    // dispatcher gives the children's manifolds one of them.
    static btScalar breaking_threshold(const btCollisionObjectWrapper& a, const btCollisionObjectWrapper& b)
    {
        // Example: with a global threshold of 0.02 and relative ones of 0.05 and 0.3, the smaller
        // relative value is 0.05 and the result is 0.05. If the relative value were 0.01, the
        // global 0.02 would win.
        const btScalar relative =
            std::min(a.getCollisionObject()->getCollisionShape()->getContactBreakingThreshold(
                         gContactBreakingThreshold),
                     b.getCollisionObject()->getCollisionShape()->getContactBreakingThreshold(
                         gContactBreakingThreshold));
        return std::max(relative, gContactBreakingThreshold);
    }

    // Needs m_children to be set; the caller tests that first. Stops at the first manifold with a
    // point.
    bool holds_points()
    {
        // Shrinking to zero keeps the array's storage, so repeated calls need not allocate again.
        m_manifolds.resize(0);
        m_children->getAllContactManifolds(m_manifolds);
        for (int i = 0; i < m_manifolds.size(); ++i)
        {
            if (m_manifolds[i]->getNumContacts() > 0)
            {
                return true;
            }
        }
        return false;
    }

    // Frees the compound algorithm, its child algorithms and their manifolds.
    void release_children()
    {
        if (m_children != nullptr)
        {
            m_children->~btCollisionAlgorithm();
            m_dispatcher->freeCollisionAlgorithm(m_children);
            // Cleared because the outer algorithm lives on: a later call tests this pointer to
            // decide whether to build a new one, and the destructor calls this method again.
            m_children = nullptr;
        }
    }

    near_triangles_shape m_near;
    btCollisionAlgorithm* m_children = nullptr;
    btPersistentManifold* m_shared_manifold = nullptr;
    btManifoldArray m_manifolds;
    bool m_swapped = false;
};

// A box child against the mesh's triangles, in place of the convex-concave algorithm's GJK per
// triangle: one manifold, as that one keeps, and the triangles of the box's bounds each giving up
// to four points through the result (so identifiers, thresholds and the contact-added callback,
// which sees each triangle as its shape, stay as they were).
class box_mesh_algorithm final : public btActivatingCollisionAlgorithm
{
public:
    box_mesh_algorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                       const btCollisionObjectWrapper* body1, bool swapped)
        : btActivatingCollisionAlgorithm(ci, body0, body1), m_swapped(swapped)
    {
        const btCollisionObjectWrapper* box = swapped ? body1 : body0;
        const btCollisionObjectWrapper* mesh = swapped ? body0 : body1;
        // The manifold lives as long as the algorithm, so contact points carry over from one step
        // to the next.
        m_manifold = m_dispatcher->getNewManifold(box->getCollisionObject(), mesh->getCollisionObject());
        m_dispatcher->clearManifold(m_manifold);
    }
    ~box_mesh_algorithm() override
    {
        m_dispatcher->clearManifold(m_manifold);
        m_dispatcher->releaseManifold(m_manifold);
    }
    box_mesh_algorithm(const box_mesh_algorithm&) = delete;
    box_mesh_algorithm& operator=(const box_mesh_algorithm&) = delete;

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo&, btManifoldResult* result) override
    {
        const btCollisionObjectWrapper* box = m_swapped ? body1 : body0;
        const btCollisionObjectWrapper* mesh = m_swapped ? body0 : body1;
        const auto* mesh_shape = static_cast<const btConcaveShape*>(mesh->getCollisionShape());
        const auto* box_shape = static_cast<const btBoxShape*>(box->getCollisionShape());

        result->setPersistentManifold(m_manifold);
        // Box first and mesh second, whatever the order of the pair. The result takes an added
        // point as lying on the manifold's second body, which fits the point_on_triangle that
        // processTriangle passes.
        m_manifold->setBodies(box->getCollisionObject(), mesh->getCollisionObject());

        triangle_contacts contacts(*box, *mesh, *result);
        contacts.core = box_shape->getImplicitShapeDimensions();
        // A margin larger than a half extent would leave a negative core: 0.03 less 0.04 is -0.01,
        // which becomes 0, so the box is flat on that axis.
        contacts.core.setMax(btVector3(0, 0, 0));
        contacts.box_margin = box_shape->getMargin();
        contacts.triangle_margin = mesh_shape->getMargin();
        contacts.max_distance =
            m_manifold->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold;
        const btTransform box_in_mesh = mesh->getWorldTransform().inverseTimes(box->getWorldTransform());
        contacts.mesh_in_box = box_in_mesh.inverse();
        box_shape->getAabb(box_in_mesh, contacts.lo, contacts.hi);
        // The box's own margin is already in the bounds from getAabb; only the triangle side's
        // margin and the query distance are added.
        const btScalar extra = contacts.triangle_margin + result->m_closestPointDistanceThreshold;
        contacts.lo -= btVector3(extra, extra, extra);
        contacts.hi += btVector3(extra, extra, extra);
        mesh_shape->processAllTriangles(&contacts, contacts.lo, contacts.hi);
        // Runs even when no triangle was found: it updates kept points for the bodies' current
        // placement and drops those that have separated or slid too far.
        result->refreshContactPoints();
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override
    {
        return btScalar(1);
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override { manifolds.push_back(m_manifold); }

private:
    class triangle_contacts final : public btTriangleCallback
    {
    public:
        triangle_contacts(const btCollisionObjectWrapper& box_, const btCollisionObjectWrapper& mesh_,
                          btManifoldResult& result_)
            : box(box_), mesh(mesh_), result(result_)
        {
        }

        void processTriangle(btVector3* triangle, int part, int index) override
        {
            // The mesh reports by tree node, whose bounds can be wider than the triangle, so each
            // one is tested again before the costlier contact search.
            if (!TestTriangleAgainstAabb2(triangle, lo, hi))
            {
                return;
            }
            // The contact search works in the box's frame, where the core is axis-aligned and
            // centred on the origin.
            const btVector3 in_box[3] = {mesh_in_box(triangle[0]), mesh_in_box(triangle[1]),
                                         mesh_in_box(triangle[2])};
            const vx_box_triangle_contacts found =
                vx_box_triangle_collide(core, box_margin, in_box, triangle_margin, max_distance);
            if (found.count == 0)
            {
                return;
            }
            // The result sees the triangle as the mesh side's shape while its points are added.
            btTriangleShape shape(triangle[0], triangle[1], triangle[2]);
            shape.setMargin(triangle_margin);
            const btCollisionObjectWrapper wrap(&mesh, &shape, mesh.getCollisionObject(),
                                                mesh.getWorldTransform(), part, index);
            // Decided by the result's own first object rather than by m_swapped, so wrapper and
            // identifiers land on the side where this result holds the mesh.
            const bool mesh_first = result.getBody0Internal() == mesh.getCollisionObject();
            const btCollisionObjectWrapper* kept = mesh_first ? result.getBody0Wrap() : result.getBody1Wrap();
            if (mesh_first)
            {
                result.setBody0Wrap(&wrap);
                result.setShapeIdentifiersA(part, index);
            }
            else
            {
                result.setBody1Wrap(&wrap);
                result.setShapeIdentifiersB(part, index);
            }
            const btTransform& box_world = box.getWorldTransform();
            for (int i = 0; i < found.count; ++i)
            {
                const vx_box_triangle_contact& c = found.points[static_cast<std::size_t>(i)];
                // Box frame to world: the normal is only rotated, the point is also moved, and the
                // distance is the same in both frames.
                result.addContactPoint(box_world.getBasis() * c.normal, box_world(c.point_on_triangle),
                                       c.distance);
            }
            // The original wrapper must go back before returning: `wrap` and `shape` are locals,
            // and the result outlives them.
            if (mesh_first)
            {
                result.setBody0Wrap(kept);
            }
            else
            {
                result.setBody1Wrap(kept);
            }
        }

        const btCollisionObjectWrapper& box;
        const btCollisionObjectWrapper& mesh;
        btManifoldResult& result;
        btTransform mesh_in_box;
        btVector3 core{0, 0, 0};
        btScalar box_margin = 0;
        btScalar triangle_margin = 0;
        btScalar max_distance = 0;
        btVector3 lo{0, 0, 0};
        btVector3 hi{0, 0, 0};
    };

    btPersistentManifold* m_manifold = nullptr;
    bool m_swapped = false;
};

// Makes `algorithm` in the dispatcher's pool, which frees it.
template <typename algorithm>
struct create_in_pool final : public btCollisionAlgorithmCreateFunc
{
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override
    {
        // Bullet's pool hands out blocks of one fixed size, so the pool's element size has to be
        // at least algorithm_size().
        void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(algorithm));
        return new (memory) algorithm(ci, body0, body1, m_swapped);
    }
};
using create_box_mesh = create_in_pool<box_mesh_algorithm>;
using create_compound_mesh = create_in_pool<compound_mesh_algorithm>;

} // namespace

vx_physics_compound_mesh_dispatch::vx_physics_compound_mesh_dispatch()
    : m_create(vx_make_owned<create_compound_mesh>()),
      m_create_swapped(vx_make_owned<create_compound_mesh>()), m_create_box(vx_make_owned<create_box_mesh>()),
      m_create_box_swapped(vx_make_owned<create_box_mesh>())
{
    // The flag reaches each algorithm through its create function, so each body order needs an
    // object of its own.
    m_create_swapped->m_swapped = true;
    m_create_box_swapped->m_swapped = true;
}

vx_physics_compound_mesh_dispatch::~vx_physics_compound_mesh_dispatch() = default;

// The dispatcher keeps plain pointers to the create functions, so this object must outlive its use
// of them. Both body orders are registered because the dispatcher looks up the exact pair of shape
// types.
void vx_physics_compound_mesh_dispatch::install(btCollisionDispatcher& dispatcher, box_children boxes)
{
    dispatcher.registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, TRIANGLE_MESH_SHAPE_PROXYTYPE,
                                           m_create.get());
    dispatcher.registerCollisionCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE,
                                           m_create_swapped.get());
    if (boxes == box_children::own_contacts)
    {
        // Only the stand-in mesh the compound algorithm shows its children has this type.
        dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, FAST_CONCAVE_MESH_PROXYTYPE,
                                               m_create_box.get());
        dispatcher.registerCollisionCreateFunc(FAST_CONCAVE_MESH_PROXYTYPE, BOX_SHAPE_PROXYTYPE,
                                               m_create_box_swapped.get());
    }
}

int vx_physics_compound_mesh_dispatch::algorithm_size()
{
    // Either algorithm may land in a pool block, so the larger size counts.
    return static_cast<int>(std::max(sizeof(compound_mesh_algorithm), sizeof(box_mesh_algorithm)));
}
