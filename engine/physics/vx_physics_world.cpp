/*
 * Steps the soft-rigid world with three departures from Bullet: a world of resting static bodies
 * is not simulated, bodies with physics_no_forces_flag are driven towards a target by velocity,
 * and islands are gathered into batches before any is solved. A step goes from stepSimulation to
 * saveKinematicState, which computes the target velocities, then for each substep through
 * internalSingleStepSimulation to collision detection, islands and constraints.
 * m_last_islands_beside links those last three: when the dispatcher has had the islands found
 * during detection, the later stages reuse them.
 */
#include "engine/physics/vx_physics_world.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletSoftBody/btDefaultSoftBodySolver.h>

#include "engine/physics/vx_physics_dispatcher.h"
#include "engine/physics/vx_physics_threads.h"
#include "engine/physics/vx_world_batch_solve.h"

#include <algorithm>

namespace
{

// The island a joint is solved in: its first body's, else its second's (as Bullet decides).
int vx_world_joint_island(const btTypedConstraint* joint)
{
    // Static bodies carry a negative tag in Bullet, so a joint from a static body (-1) to a body
    // in island 7 belongs to 7. With both tags negative the result is negative and matches no
    // island that processIsland looks up.
    const btCollisionObject& a = joint->getRigidBodyA();
    return a.getIslandTag() >= 0 ? a.getIslandTag() : joint->getRigidBodyB().getIslandTag();
}

// Bullet's in-place island callback with the joints of an island found by a binary search: they
// lie in one run of the sorted list, the run Bullet's scan finds. Islands are gathered into
// batches of more than the solver's minimum batch size, as Bullet gathers them, and the batches
// are solved once every island is gathered.
class vx_world_island_solver final : public btSimulationIslandManager::IslandCallback
{
public:
    vx_world_island_solver(const btContactSolverInfo& info, btTypedConstraint** sorted, int sorted_count,
                           vx_world_batch_solve& batches)
        : m_info(info), m_sorted(sorted), m_sorted_count(sorted_count), m_batches(batches)
    {
    }

    void processIsland(btCollisionObject** bodies, int body_count, btPersistentManifold** manifolds,
                       int manifold_count, int island) override
    {
        // Bullet passes a negative id when island splitting is off: that one call covers the whole
        // world, so it takes every joint and closes its own batch.
        if (island < 0)
        {
            add(bodies, body_count, manifolds, manifold_count, m_sorted, m_sorted_count);
            m_batches.close_batch();
            return;
        }
        btTypedConstraint** const end = m_sorted + m_sorted_count;
        // Needs m_sorted in ascending island order. With joints in islands 2, 2, 5, 7 and island 5
        // asked for, first stops at index 2 and last at 3, which gives one joint; an island
        // without joints gives an empty run.
        btTypedConstraint** first = std::lower_bound(m_sorted, end, island,
                                                     [](const btTypedConstraint* joint, int id)
                                                     { return vx_world_joint_island(joint) < id; });
        btTypedConstraint** last = first;
        while (last != end && vx_world_joint_island(*last) == island)
            ++last;
        // An island coupled to nothing adds no constraint to the open batch: it is never what
        // closes one.
        if (manifold_count == 0 && last == first && m_batches.add_free_island(bodies, body_count))
            return;
        add(bodies, body_count, manifolds, manifold_count, first, static_cast<int>(last - first));
        // With a minimum of 128, a batch at 128 open constraints waits for more islands and one at
        // 129 is closed. A minimum of 1 or less closes the batch after each island that gets this
        // far.
        if (m_info.m_minimumSolverBatchSize <= 1 ||
            static_cast<int>(m_batches.open_constraints()) > m_info.m_minimumSolverBatchSize)
            m_batches.close_batch();
    }

private:
    void add(btCollisionObject** bodies, int body_count, btPersistentManifold** manifolds, int manifold_count,
             btTypedConstraint** joints, int joint_count)
    {
        for (int i = 0; i < body_count; ++i)
            m_batches.add_body(bodies[i]);
        for (int i = 0; i < manifold_count; ++i)
            m_batches.add_manifold(manifolds[i]);
        for (int i = 0; i < joint_count; ++i)
            m_batches.add_joint(joints[i]);
    }

    const btContactSolverInfo& m_info;
    btTypedConstraint** m_sorted;
    int m_sorted_count;
    vx_world_batch_solve& m_batches;
};

} // namespace

vx_physics_rigid_body::vx_physics_rigid_body(const btRigidBodyConstructionInfo& info) : btRigidBody(info)
{
    // While the target is unmoved, a body still standing at this transform gets zero velocity from
    // saveKinematicState.
    target_transform = info.m_startWorldTransform;
}

vx_physics_world::vx_physics_world(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                                   btConstraintSolver* solver, btCollisionConfiguration* configuration)
    : vx_physics_world(dispatcher, broadphase, solver, configuration,
                       std::make_unique<btDefaultSoftBodySolver>())
{
}

// The soft solver comes in as an argument because the base needs its raw pointer before any member
// here exists; ownership then moves to m_soft_solver. m_threads must be built before
// m_batch_solve, which is given a reference to it.
vx_physics_world::vx_physics_world(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                                   btConstraintSolver* solver, btCollisionConfiguration* configuration,
                                   std::unique_ptr<btSoftBodySolver> soft_solver)
    : btSoftRigidDynamicsWorld(dispatcher, broadphase, solver, configuration, soft_solver.get()),
      m_soft_solver(std::move(soft_solver)), m_threads(std::make_unique<vx_physics_threads>()),
      m_batch_solve(std::make_unique<vx_world_batch_solve>(*m_threads))
{
    set_parallel_pairs(true);
}

// The dispatcher outlives the world: it must not keep the world's threads.
vx_physics_world::~vx_physics_world()
{
    // Done in the destructor's body, while m_threads is still alive.
    if (auto* pairs = dynamic_cast<vx_physics_dispatcher*>(m_dispatcher1))
        pairs->set_threads(nullptr, 0);
}

void vx_physics_world::set_parallel_pairs(bool on, std::uint32_t least_pairs, std::uint64_t costly_ns)
{
    // A dispatcher of another type is left as it is. Switching off passes null threads and a least
    // count of 0, but costly_ns goes through either way.
    if (auto* pairs = dynamic_cast<vx_physics_dispatcher*>(m_dispatcher1))
        pairs->set_threads(on ? m_threads.get() : nullptr, on ? least_pairs : 0, costly_ns);
}

vx_physics_rigid_body* vx_physics_world::scene_body(btCollisionObject* object)
{
    return dynamic_cast<vx_physics_rigid_body*>(object);
}

bool vx_physics_world::at_rest() const
{
    if (m_nonStaticRigidBodies.size() != 0 || getSoftBodyArray().size() != 0 || m_constraints.size() != 0 ||
        m_actions.size() != 0 ||
        m_broadphasePairCache->getOverlappingPairCache()->getNumOverlappingPairs() != 0 ||
        m_dispatcher1->getNumManifolds() != 0)
    {
        return false;
    }
    // The counts above do not show ghosts or other plain collision objects, so each object is
    // checked too. An empty world counts as at rest.
    for (int i = 0; i < m_collisionObjects.size(); ++i)
    {
        const btCollisionObject* object = m_collisionObjects[i];
        if (object->getInternalType() != btCollisionObject::CO_RIGID_BODY || !object->isStaticObject() ||
            object->isKinematicObject())
        {
            return false;
        }
    }
    return true;
}

int vx_physics_world::stepSimulation(btScalar time_step, int max_substeps, btScalar fixed_time_step)
{
    // A variable step (no substep limit) and debug drawing keep Bullet's own path.
    if (!m_skip_steps_at_rest || max_substeps <= 0 || getDebugDrawer() != nullptr || !at_rest())
    {
        return btSoftRigidDynamicsWorld::stepSimulation(time_step, max_substeps, fixed_time_step);
    }
    return step_at_rest(time_step, max_substeps, fixed_time_step);
}

int vx_physics_world::step_at_rest(btScalar time_step, int max_substeps, btScalar fixed_time_step)
{
    // The fixed-step clock as Bullet's step keeps it, so the substeps after the rest fall on the
    // same ticks.
    m_fixedTimeStep = fixed_time_step;
    // With a fixed step of 0.5, no time left over and a time_step of 1.25, this gives 2 substeps
    // and keeps 0.25 for the next call.
    m_localTime += time_step;
    int substeps = 0;
    if (m_localTime >= fixed_time_step)
    {
        substeps = static_cast<int>(m_localTime / fixed_time_step);
        m_localTime -= substeps * fixed_time_step;
    }
    const int clamped = std::min(substeps, max_substeps);
    // The tick callbacks still fire once per substep, with the time steps set as a simulated
    // substep would set them, so a substep handler keeps its rhythm while nothing moves.
    for (int i = 0; i < clamped; ++i)
    {
        if (m_internalPreTickCallback != nullptr)
        {
            m_internalPreTickCallback(this, fixed_time_step);
        }
        getDispatchInfo().m_timeStep = fixed_time_step;
        getDispatchInfo().m_stepCount = 0;
        getSolverInfo().m_timeStep = fixed_time_step;
        if (m_internalTickCallback != nullptr)
        {
            m_internalTickCallback(this, fixed_time_step);
        }
    }
    // The count before clamping, as Bullet returns it: 2 substeps under a limit of 1 run the
    // callbacks once and still return 2, and the time cut off is not carried over.
    return substeps;
}

void vx_physics_world::saveKinematicState(btScalar time_step)
{
    btSoftRigidDynamicsWorld::saveKinematicState(time_step);
    // The velocity below is a distance divided by this time.
    if (time_step == btScalar(0))
    {
        return;
    }
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
    {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticObject() || body->getActivationState() == ISLAND_SLEEPING ||
            (body->getCollisionFlags() & physics_no_forces_flag) == 0)
        {
            continue;
        }
        vx_physics_rigid_body* driven = scene_body(body);
        if (driven == nullptr)
        {
            continue;
        }
        // Bullet passes the time of all the substeps about to run, so the velocity covers the way
        // to the target over the whole step. With 3 substeps of 1/180 s, a target 0.5 away gives a
        // speed of 30, and each substep covers a third of the way.
        btTransformUtil::calculateVelocity(body->getWorldTransform(), driven->target_transform, time_step,
                                           driven->target_linear_velocity, driven->target_angular_velocity);
    }
}

void vx_physics_world::internalSingleStepSimulation(btScalar time_step)
{
    // The velocities are set again before each substep, since gravity or contacts may have changed
    // them in the one before. The target velocities stay those that saveKinematicState computed
    // for the whole step.
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
    {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if ((body->getCollisionFlags() & physics_no_forces_flag) == 0 ||
            body->getActivationState() == ISLAND_SLEEPING)
        {
            continue;
        }
        if (vx_physics_rigid_body* driven = scene_body(body))
        {
            body->setLinearVelocity(driven->target_linear_velocity);
            body->setAngularVelocity(driven->target_angular_velocity);
        }
    }
    m_in_substep = true;
    // Must be cleared before the base step, or this substep would skip its island search and solve
    // with the islands of the last one.
    m_last_islands_beside = false;
    btSoftRigidDynamicsWorld::internalSingleStepSimulation(time_step);
    m_in_substep = false;
}

void vx_physics_world::performDiscreteCollisionDetection()
{
    // Detection called outside a substep gets no island work, because no solve follows that would
    // use it.
    auto* pairs = m_in_substep ? dynamic_cast<vx_physics_dispatcher*>(m_dispatcher1) : nullptr;
    if (pairs != nullptr)
        pairs->arm_beside(&vx_physics_world::find_islands_beside, this);
    btSoftRigidDynamicsWorld::performDiscreteCollisionDetection();
    if (pairs != nullptr)
        pairs->disarm_beside();
}

void vx_physics_world::find_islands_beside(void* world)
{
    auto& self = *static_cast<vx_physics_world*>(world);
    // Islands come from the overlapping pairs and joints, not from the contacts this detection
    // makes, so they can be found before it ends.
    self.btSoftRigidDynamicsWorld::calculateSimulationIslands();
    // Bullet's own island solve sorts its joints itself.
    if (!self.m_bullet_island_solve)
        self.sort_joints_by_island();
    // Set last, so that the flag stands for finished islands and, unless Bullet solves them
    // itself, sorted joints.
    self.m_last_islands_beside = true;
}

void vx_physics_world::calculateSimulationIslands()
{
    // When the dispatcher did not run find_islands_beside, the islands are found here, at Bullet's
    // usual place.
    if (!m_last_islands_beside)
        btSoftRigidDynamicsWorld::calculateSimulationIslands();
}

void vx_physics_world::sort_joints_by_island()
{
    // Bullet's own sort with its order, so that equal islands keep Bullet's joint order. Its
    // steps follow the comparisons alone, so sorting the islands read once beside their joints
    // moves the joints exactly as sorting the joints themselves.
    const int count = m_constraints.size();
    m_keyed_joints.resize(count);
    // Joints in islands 5, 2 and -1 come out as -1, 2, 5: those between two static bodies go to
    // the front, where no island lookup reaches them.
    for (int i = 0; i < count; ++i)
        m_keyed_joints[i] = {vx_world_joint_island(m_constraints[i]), m_constraints[i]};
    m_keyed_joints.quickSort([](const keyed_joint& a, const keyed_joint& b) { return a.island < b.island; });
    m_sortedConstraints.resize(count);
    for (int i = 0; i < count; ++i)
        m_sortedConstraints[i] = m_keyed_joints[i].joint;
}

void vx_physics_world::solveConstraints(btContactSolverInfo& solver_info)
{
    if (m_bullet_island_solve)
    {
        btSoftRigidDynamicsWorld::solveConstraints(solver_info);
        return;
    }
    if (!m_last_islands_beside)
        sort_joints_by_island();
    // Taking the address of element 0 is not valid on an empty array; null with a count of 0 gives
    // empty joint runs.
    btTypedConstraint** sorted = m_sortedConstraints.size() != 0 ? &m_sortedConstraints[0] : nullptr;
    // Drops the batches of the previous substep before this one's are gathered.
    m_batch_solve->clear();
    vx_world_island_solver islands(solver_info, sorted, m_sortedConstraints.size(), *m_batch_solve);
    m_constraintSolver->prepareSolve(getNumCollisionObjects(), getDispatcher()->getNumManifolds());
    // This only fills the batches, through processIsland. Bullet leaves sleeping islands out of
    // these calls, so they are not solved.
    m_islandManager->buildAndProcessIslands(getDispatcher(), this, &islands);
    // What the last batch holds is solved too, as Bullet solves what is left.
    m_batch_solve->close_batch();
    // All batches are solved here, between the solver's prepareSolve and allSolved.
    m_batch_solve->solve(*m_constraintSolver, solver_info, getDebugDrawer(), getDispatcher(),
                         m_parallel_least);
    m_constraintSolver->allSolved(solver_info, m_debugDrawer);
}
