#pragma once
// vx_world_batch_solve: the constraint batches of one solve, gathered in the island order Bullet
// solves them and then solved. A batch is a set of whole islands, so no two batches share a
// moving body: with enough of them they are solved side by side on the "physics_solve" threads,
// each by one solver call as in the serial solve, so every body comes out the same. Batches that
// touch a kinematic body (whose solver record Bullet keeps on the body itself) are solved in
// their order by one call after another on a single thread.
//
// An island with no contacts and no joints couples its bodies to nothing: the solver only adds
// each body's forces to its velocities, the same in any call. Such islands are kept out of the
// batches (whose constraints, and so whose iterations, are unchanged) and their bodies solved in
// runs of their own, side by side too.

#include "engine/core/vx_pool_split.h"
#include "engine/physics/vx_bullet.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class vx_physics_threads;

class vx_world_batch_solve
{
public:
    explicit vx_world_batch_solve(vx_physics_threads& threads);
    vx_world_batch_solve(const vx_world_batch_solve&) = delete;
    vx_world_batch_solve& operator=(const vx_world_batch_solve&) = delete;
    ~vx_world_batch_solve();

    // Empties the gathered batches (their storage is kept).
    void clear();
    void add_body(btCollisionObject* body) { m_bodies.push_back(body); }
    void add_manifold(btPersistentManifold* manifold) { m_manifolds.push_back(manifold); }
    void add_joint(btTypedConstraint* joint) { m_joints.push_back(joint); }
    // An island with no contacts and no joints; false, with nothing kept, when one of its bodies
    // is kinematic (it then goes to the batches as any island).
    bool add_free_island(btCollisionObject** bodies, int body_count);
    // Joints and manifolds added since the last batch was closed.
    [[nodiscard]] std::uint32_t open_constraints() const;
    // What was added since the last close becomes a batch (also when empty, as Bullet solves it).
    void close_batch();
    [[nodiscard]] std::uint32_t batch_count() const { return static_cast<std::uint32_t>(m_batches.size()); }

    // Solves every batch with `solver`'s kind of solver: side by side when there are at least
    // `least_batches` (0: never) and `solver` is Bullet's sequential impulse solver itself; else
    // each in order with `solver`.
    void solve(btConstraintSolver& solver, const btContactSolverInfo& info, btIDebugDraw* draw,
               btDispatcher* dispatcher, std::uint32_t least_batches);

    // Batches solved side by side in the last solve (0: it ran in order), and of those the ones
    // touching a kinematic body (solved in order on one thread).
    [[nodiscard]] std::uint32_t last_parallel_batches() const { return m_last_parallel; }
    [[nodiscard]] std::uint32_t last_kinematic_batches() const { return m_last_kinematic; }
    // Bodies of free islands in the last solve, and the runs they were solved in.
    [[nodiscard]] std::uint32_t last_free_bodies() const
    {
        return static_cast<std::uint32_t>(m_free_bodies.size());
    }
    [[nodiscard]] std::uint32_t last_free_runs() const { return m_last_free_runs; }

private:
    struct batch
    {
        std::uint32_t body_begin = 0;
        std::uint32_t body_end = 0;
        std::uint32_t manifold_begin = 0;
        std::uint32_t manifold_end = 0;
        std::uint32_t joint_begin = 0;
        std::uint32_t joint_end = 0;
    };

    // Free-island bodies solved in one call.
    static constexpr std::uint32_t free_run_bodies = 64;

    void solve_one(btConstraintSolver& solver, const batch& each, const btContactSolverInfo& info,
                   btIDebugDraw* draw, btDispatcher* dispatcher);
    // Free-island bodies [begin, end) by one call of `solver`.
    void solve_free(btConstraintSolver& solver, std::uint32_t begin, std::uint32_t end,
                    const btContactSolverInfo& info, btIDebugDraw* draw, btDispatcher* dispatcher);
    [[nodiscard]] std::uint32_t free_runs() const;
    [[nodiscard]] bool touches_kinematic(const batch& each) const;
    // The pool and one solver per thread that may solve at once; false when they cannot be made.
    bool ensure_threads(btSequentialImpulseConstraintSolver& solver);
    btSequentialImpulseConstraintSolver* take_solver();
    void give_solver(btSequentialImpulseConstraintSolver* solver);

    std::vector<btCollisionObject*> m_bodies;
    std::vector<btPersistentManifold*> m_manifolds;
    std::vector<btTypedConstraint*> m_joints;
    std::vector<btCollisionObject*> m_free_bodies;
    std::vector<batch> m_batches;
    batch m_open;
    // The batches of a side-by-side solve: first the kinematic ones, solved in order as one task.
    std::vector<std::uint32_t> m_kinematic;
    std::vector<std::uint32_t> m_free;
    vx_physics_threads& m_threads;
    std::vector<std::unique_ptr<btSequentialImpulseConstraintSolver>> m_solvers;
    std::vector<btSequentialImpulseConstraintSolver*> m_idle;
    std::mutex m_idle_lock;
    vx_pool_split m_split;
    std::uint32_t m_last_parallel = 0;
    std::uint32_t m_last_kinematic = 0;
    std::uint32_t m_last_free_runs = 0;
};
