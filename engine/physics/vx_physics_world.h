#pragma once
// The scene's Bullet world: a soft-rigid world that also drives "no forces" bodies toward their
// target transform by velocity before every substep.

#include "engine/core/vx_pool_split.h"
#include "engine/physics/vx_broadphase_updates.h"
#include "engine/physics/vx_bullet.h"
#include "engine/physics/vx_physics_dispatcher.h"
#include "engine/physics/vx_physics_scene_object.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

class vx_physics_threads;
class vx_world_batch_solve;

// Rigid body of the scene: a Bullet body with a target transform and the velocities that lead to
// it, saved once per step and restored before every substep.
class vx_physics_rigid_body : public btRigidBody
{
public:
    explicit vx_physics_rigid_body(const btRigidBodyConstructionInfo& info);

    const btTransform& get_target_transform() const { return target_transform; }
    // Used by the kinematic transform command; takes effect from the next step.
    void set_target_transform(const btTransform& transform) { target_transform = transform; }

    const btVector3& get_target_linear_velocity() const { return target_linear_velocity; }
    const btVector3& get_target_angular_velocity() const { return target_angular_velocity; }

private:
    friend class vx_physics_world;

    btTransform target_transform;
    btVector3 target_linear_velocity{0, 0, 0};
    btVector3 target_angular_velocity{0, 0, 0};
};

class vx_physics_world : public btSoftRigidDynamicsWorld
{
public:
    vx_physics_world(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                     btCollisionConfiguration* configuration);
    ~vx_physics_world() override;

    // The body of a collision object when it is one of the scene's rigid bodies, else null.
    static vx_physics_rigid_body* scene_body(btCollisionObject* object);

    // True when a step can move nothing and report nothing: every object is a static rigid body,
    // and there is no soft body, constraint, action, broadphase pair or contact manifold.
    [[nodiscard]] bool at_rest() const;

    // Bullet's own constraint solve (a scan of every joint per island) in place of the scene's
    // (a search in the sorted joints); both give the same results. For comparisons.
    void set_bullet_island_solve(bool on) { m_bullet_island_solve = on; }
    // The scene's solve hands its batches (whole islands, sharing no moving body) to the
    // "physics_solve" threads when there are enough of them; each batch is one solver call as in
    // the serial solve, so every result is the same. Off: in order on the stepping thread.
    // `least_batches`: the fewest batches solved side by side (for tests; at least 2).
    static constexpr std::uint32_t parallel_solve_least = 4;
    void set_parallel_solve(bool on, std::uint32_t least_batches = parallel_solve_least)
    {
        m_parallel_least = on ? std::max<std::uint32_t>(least_batches, 2) : 0;
    }
    // The contact pairs of a collision pass are shared out on the same threads when the
    // dispatcher is the scene's (vx_physics_dispatcher) and there are at least `least_pairs`
    // (for tests; at least 2), or fewer after a pass in order took `costly_ns` (see
    // vx_physics_dispatcher); the manifolds and contacts are the same. Off: in order.
    void set_parallel_pairs(bool on, std::uint32_t least_pairs = vx_physics_dispatcher::parallel_pairs_least,
                            std::uint64_t costly_ns = vx_physics_dispatcher::costly_pass_ns);
    // The moving bodies' motion (damping and predicted transforms before the collision pass,
    // integration after the solve) is shared out on the same threads when there are at least
    // `least_bodies` (for tests; at least 2) and no body sweeps for fast motion; each body's
    // result is the same. Off: in order.
    static constexpr std::uint32_t parallel_bodies_least = 512;
    void set_parallel_bodies(bool on, std::uint32_t least_bodies = parallel_bodies_least)
    {
        m_bodies_least = on ? std::max<std::uint32_t>(least_bodies, 2) : 0;
    }
    // Bodies moved side by side in the last substep's integration (0: in order).
    [[nodiscard]] std::uint32_t last_parallel_bodies() const { return m_last_parallel_bodies; }
    // The threads the step shares its work out on; idle between steps, when the read-back may
    // use them.
    [[nodiscard]] vx_physics_threads& threads() { return *m_threads; }
    // The batch solve of the last substep (its counts of batches side by side and kinematic).
    [[nodiscard]] const vx_world_batch_solve& batch_solve() const { return *m_batch_solve; }
    // The broadphase updates of the last substep (its counts of searches served and made).
    [[nodiscard]] const vx_broadphase_updates& broadphase_updates() const { return m_broadphase_updates; }

    // A step of a world at rest keeps Bullet's clock and calls the substep callbacks, as a full
    // step would, without running the collision and solver passes, which would move nothing
    // (an empty server's world). Off: every step runs whole. For comparisons.
    void set_skip_steps_at_rest(bool on) { m_skip_steps_at_rest = on; }

    // Bullet's step, or its clock and callbacks alone while at rest.
    int stepSimulation(btScalar time_step, int max_substeps, btScalar fixed_time_step) override;
    // In a substep, the islands (and the joints sorted by them) are found on the stepping thread
    // while the pair pass, when shared out, runs on the others: the union of the islands reads
    // the pairs and the objects' flags, which that pass does not change, and writes the objects'
    // island marks, which it does not read. The same islands as found after the pass.
    void performDiscreteCollisionDetection() override;
    // Whether the last substep's islands were found beside its pair pass.
    [[nodiscard]] bool last_islands_beside() const { return m_last_islands_beside; }

protected:
    // Once per stepSimulation with n * h, before the substeps.
    void saveKinematicState(btScalar time_step) override;
    // Once per substep.
    void internalSingleStepSimulation(btScalar time_step) override;
    void predictUnconstraintMotion(btScalar time_step) override;
    void integrateTransforms(btScalar time_step) override;
    void createPredictiveContacts(btScalar time_step) override;
    void updateAabbs() override;
    // Bullet's, unless this substep's pair pass found them already.
    void calculateSimulationIslands() override;
    // Bullet's island solve, each island's joints found by a binary search in the joints sorted by
    // island instead of a scan of all of them: the same groups, batches and calls in the same order.
    void solveConstraints(btContactSolverInfo& solver_info) override;

private:
    vx_physics_world(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                     btCollisionConfiguration* configuration, std::unique_ptr<btSoftBodySolver> soft_solver);

    // stepSimulation of a world at rest: the fixed-step clock, the substep count and the
    // callbacks each substep would make.
    int step_at_rest(btScalar time_step, int max_substeps, btScalar fixed_time_step);
    // True when the moving bodies are shared out this pass (`swept`: a body sweeping for fast
    // motion reads the others' transforms as integrated so far, so integration keeps its order).
    [[nodiscard]] bool shares_bodies(bool swept);
    [[nodiscard]] bool shares_objects(std::uint32_t count);
    [[nodiscard]] bool any_swept_body() const;
    // The bounds in m_bounds set on the broadphase, the searches served side by side; false,
    // with nothing set, when they cannot be.
    bool update_broadphase_side_by_side(std::uint32_t count);
    // An object's broadphase bounds, as Bullet's updateSingleAabb makes them.
    void object_bounds(const btCollisionObject& object, btVector3& min, btVector3& max) const;

    // Bullet's default soft body solver, ours so that the bodies' motion can be shared out.
    std::unique_ptr<btSoftBodySolver> m_soft_solver;
    bool m_bullet_island_solve = false;
    std::uint32_t m_parallel_least = parallel_solve_least;
    std::unique_ptr<vx_physics_threads> m_threads;
    std::unique_ptr<vx_world_batch_solve> m_batch_solve;
    // The joints with their islands, sorted as Bullet sorts the joints themselves.
    struct keyed_joint
    {
        int island = 0;
        btTypedConstraint* joint = nullptr;
    };
    btAlignedObjectArray<keyed_joint> m_keyed_joints;
    void sort_joints_by_island();
    // The islands and sorted joints, beside the pair pass (through the dispatcher).
    static void find_islands_beside(void* world);
    // Within internalSingleStepSimulation; this substep's islands (and our solve's sorted joints)
    // were found beside its pair pass.
    bool m_in_substep = false;
    bool m_last_islands_beside = false;
    std::uint32_t m_bodies_least = parallel_bodies_least;
    std::uint32_t m_last_parallel_bodies = 0;
    vx_pool_split m_body_split;
    struct object_bounds_entry
    {
        btVector3 min;
        btVector3 max;
        bool wanted = false;
    };
    btAlignedObjectArray<object_bounds_entry> m_bounds;
    std::vector<vx_broadphase_mover> m_movers;
    vx_broadphase_updates m_broadphase_updates;
    bool m_skip_steps_at_rest = true;
};
