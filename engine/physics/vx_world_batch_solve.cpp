/*
 * Gathers one solve's islands as index ranges over shared flat lists, then makes one solver call
 * per batch, in order or as tasks on a pool. A caller clears, adds bodies, manifolds and joints,
 * closes each batch and then solves; what was added after the last close belongs to no batch and
 * is not solved. Bodies of free islands go to a list of their own, cut into runs only when solved
 * side by side. There, each range of tasks borrows a solver from a locked idle list, so two
 * threads never work in the same one.
 */
#include "engine/physics/vx_world_batch_solve.h"

#include "engine/core/vx_worker_pool.h"
#include "engine/physics/vx_physics_threads.h"

#include <algorithm>
#include <typeinfo>

namespace
{

// An empty range may begin at list.size(), where indexing is undefined, so it gives null to go
// with its count of 0.
template <typename T>
T** first_or_null(std::vector<T*>& list, std::uint32_t begin, std::uint32_t end)
{
    return end > begin ? &list[begin] : nullptr;
}

bool is_kinematic(const btCollisionObject* object)
{
    return object != nullptr && object->isKinematicObject();
}

} // namespace

vx_world_batch_solve::vx_world_batch_solve(vx_physics_threads& threads) : m_threads(threads) {}

// The split waits for its helpers; the threads outlive it.
vx_world_batch_solve::~vx_world_batch_solve() = default;

void vx_world_batch_solve::clear()
{
    m_bodies.clear();
    m_manifolds.clear();
    m_joints.clear();
    m_free_bodies.clear();
    m_batches.clear();
    // The open begins index into the lists just emptied; a stale one would make open_constraints
    // wrap below zero.
    m_open = {};
}

std::uint32_t vx_world_batch_solve::open_constraints() const
{
    return static_cast<std::uint32_t>(m_manifolds.size()) - m_open.manifold_begin +
           static_cast<std::uint32_t>(m_joints.size()) - m_open.joint_begin;
}

// Ranges are half-open and each begins where the last ended, so they cover the lists without a
// gap: closing at 5 bodies and again at 8 gives [0, 5) and [5, 8).
void vx_world_batch_solve::close_batch()
{
    m_open.body_end = static_cast<std::uint32_t>(m_bodies.size());
    m_open.manifold_end = static_cast<std::uint32_t>(m_manifolds.size());
    m_open.joint_end = static_cast<std::uint32_t>(m_joints.size());
    m_batches.push_back(m_open);
    m_open.body_begin = m_open.body_end;
    m_open.manifold_begin = m_open.manifold_end;
    m_open.joint_begin = m_open.joint_end;
}

// Hands the solver pointers into the gathered lists themselves, so nothing may be added while a
// solve runs.
void vx_world_batch_solve::solve_one(btConstraintSolver& solver, const batch& each,
                                     const btContactSolverInfo& info, btIDebugDraw* draw,
                                     btDispatcher* dispatcher)
{
    solver.solveGroup(first_or_null(m_bodies, each.body_begin, each.body_end),
                      static_cast<int>(each.body_end - each.body_begin),
                      first_or_null(m_manifolds, each.manifold_begin, each.manifold_end),
                      static_cast<int>(each.manifold_end - each.manifold_begin),
                      first_or_null(m_joints, each.joint_begin, each.joint_end),
                      static_cast<int>(each.joint_end - each.joint_begin), info, draw, dispatcher);
}

bool vx_world_batch_solve::add_free_island(btCollisionObject** bodies, int body_count)
{
    if (std::any_of(bodies, bodies + body_count, is_kinematic))
        return false;
    m_free_bodies.insert(m_free_bodies.end(), bodies, bodies + body_count);
    return true;
}

void vx_world_batch_solve::solve_free(btConstraintSolver& solver, std::uint32_t begin, std::uint32_t end,
                                      const btContactSolverInfo& info, btIDebugDraw* draw,
                                      btDispatcher* dispatcher)
{
    solver.solveGroup(first_or_null(m_free_bodies, begin, end), static_cast<int>(end - begin), nullptr, 0,
                      nullptr, 0, info, draw, dispatcher);
}

// Rounded up, so a last partial run counts: 130 bodies give (130 + 63) / 64 = 3 runs, and none
// give 0.
std::uint32_t vx_world_batch_solve::free_runs() const
{
    return (static_cast<std::uint32_t>(m_free_bodies.size()) + free_run_bodies - 1) / free_run_bodies;
}

// Contacts and joints are searched too, since they can name a body that is not in the batch's own
// body list.
bool vx_world_batch_solve::touches_kinematic(const batch& each) const
{
    for (std::uint32_t i = each.body_begin; i < each.body_end; ++i)
    {
        if (is_kinematic(m_bodies[i]))
            return true;
    }
    for (std::uint32_t i = each.manifold_begin; i < each.manifold_end; ++i)
    {
        if (is_kinematic(m_manifolds[i]->getBody0()) || is_kinematic(m_manifolds[i]->getBody1()))
            return true;
    }
    for (std::uint32_t i = each.joint_begin; i < each.joint_end; ++i)
    {
        if (is_kinematic(&m_joints[i]->getRigidBodyA()) || is_kinematic(&m_joints[i]->getRigidBodyB()))
            return true;
    }
    return false;
}

bool vx_world_batch_solve::ensure_threads(btSequentialImpulseConstraintSolver& solver)
{
    if (m_threads.pool() == nullptr)
        return false;
    // One solver for each thread that may take a task at once: the pool's and the caller's.
    while (m_solvers.size() < m_threads.participants())
        m_solvers.push_back(std::make_unique<btSequentialImpulseConstraintSolver>());
    // Rebuilt for every solve, so it starts with each solver listed exactly once.
    m_idle.clear();
    for (const std::unique_ptr<btSequentialImpulseConstraintSolver>& each : m_solvers)
    {
        // The solver draws on this seed when its mode asks for a random constraint order.
        each->setRandSeed(solver.getRandSeed());
        m_idle.push_back(each.get());
    }
    return true;
}

// The idle list must not be empty here. That holds because a thread keeps one solver at a time and
// ensure_threads made one per participant.
btSequentialImpulseConstraintSolver* vx_world_batch_solve::take_solver()
{
    const std::lock_guard lock(m_idle_lock);
    btSequentialImpulseConstraintSolver* solver = m_idle.back();
    m_idle.pop_back();
    return solver;
}

void vx_world_batch_solve::give_solver(btSequentialImpulseConstraintSolver* solver)
{
    const std::lock_guard lock(m_idle_lock);
    m_idle.push_back(solver);
}

void vx_world_batch_solve::solve(btConstraintSolver& solver, const btContactSolverInfo& info,
                                 btIDebugDraw* draw, btDispatcher* dispatcher, std::uint32_t least_batches)
{
    m_last_parallel = 0;
    m_last_kinematic = 0;
    m_last_free_runs = 0;
    // The cast also accepts derived solvers, which the typeid test below turns away; it is needed
    // to read the seed. A debug drawer keeps the solve in order, as the tasks would otherwise call
    // it from several threads.
    auto* sequential = dynamic_cast<btSequentialImpulseConstraintSolver*>(&solver);
    const std::uint32_t runs = free_runs();
    // Only Bullet's own solver is known to keep nothing from one call to the next.
    const bool side_by_side = least_batches != 0 && batch_count() + runs >= least_batches &&
                              draw == nullptr && sequential != nullptr &&
                              typeid(solver) == typeid(btSequentialImpulseConstraintSolver) &&
                              ensure_threads(*sequential);
    if (!side_by_side)
    {
        for (const batch& each : m_batches)
            solve_one(solver, each, info, draw, dispatcher);
        if (!m_free_bodies.empty())
        {
            solve_free(solver, 0, static_cast<std::uint32_t>(m_free_bodies.size()), info, draw, dispatcher);
            m_last_free_runs = 1;
        }
        return;
    }
    // Task 0: the kinematic batches in their order (none: it does nothing); then one each.
    m_kinematic.clear();
    m_free.clear();
    // Indices are visited in rising order, so the kinematic batches keep the order they were
    // closed in.
    for (std::uint32_t i = 0; i < batch_count(); ++i)
        (touches_kinematic(m_batches[i]) ? m_kinematic : m_free).push_back(i);
    // Then the free-island runs.
    const auto batch_tasks = static_cast<std::uint32_t>(m_free.size()) + 1;
    // With 5 batches, 2 of them kinematic, and 130 free bodies: task 0 takes the 2, tasks 1 to 3
    // one batch each, tasks 4 to 6 the runs.
    const std::uint32_t tasks = batch_tasks + runs;
    const auto free_count = static_cast<std::uint32_t>(m_free_bodies.size());
    auto run = [&](std::uint32_t begin, std::uint32_t end)
    {
        btSequentialImpulseConstraintSolver* own = take_solver();
        for (std::uint32_t task = begin; task < end; ++task)
        {
            if (task == 0)
            {
                for (const std::uint32_t index : m_kinematic)
                    solve_one(*own, m_batches[index], info, draw, dispatcher);
            }
            else if (task < batch_tasks)
            {
                solve_one(*own, m_batches[m_free[task - 1]], info, draw, dispatcher);
            }
            else
            {
                // In that example task 6 begins at (6 - 4) * 64 = 128 and ends at min(192, 130) =
                // 130.
                const std::uint32_t first = (task - batch_tasks) * free_run_bodies;
                solve_free(*own, first, std::min(first + free_run_bodies, free_count), info, draw,
                           dispatcher);
            }
        }
        // A later range may need this solver; without its return the idle list would run out.
        give_solver(own);
    };
    // Tasks are handed out singly because their sizes can differ widely. The lambda holds
    // references to locals, so its work has to end before this function returns.
    m_split.run(m_threads.pool(), tasks, 1, run);
    m_last_parallel = batch_count();
    m_last_kinematic = static_cast<std::uint32_t>(m_kinematic.size());
    m_last_free_runs = runs;
}
