#pragma once
// The Bullet side of the physics scene: the double-precision soft-rigid world with its
// collision configuration, dispatcher, broadphase and solver, and the step protocol that runs
// one stepSimulation per tick, on the calling thread or as a task of the "physics" worker.
//
// Between post_step and wait_for_step the world belongs to the worker: nothing on the logic
// thread may read or change it (assert_no_step checks this in every build type).
//
// Bullet's classes are only named here; code that uses the world includes vx_physics_world.h.

#include "engine/core/vx_owned_ptr.h"

#include <atomic>
#include <cstdint>

class btCollisionDispatcher;
class btCollisionObject;
class btDefaultCollisionConfiguration;
class btDynamicsWorld;
class btGhostPairCallback;
class btManifoldPoint;
class btSequentialImpulseConstraintSolver;
class vx_physics_compound_mesh_dispatch;
class vx_physics_step_task;
class vx_physics_world;
class vx_worker_thread;
struct btBroadphasePair;
struct btOverlapFilterCallback;
struct btCollisionObjectWrapper;
struct btDbvtBroadphase;
struct btDispatcherInfo;
struct btSoftBodyWorldInfo;

// Called on the physics worker after every substep, with the owner given to init_world as the
// world's user info (world->getWorldUserInfo()). Bullet's btInternalTickCallback (btScalar is
// double; checked where the world is made).
using vx_physics_substep_handler = void (*)(btDynamicsWorld* world, double time_step);

// The second user index of a collision object that forms no broadphase pairs (a query-only ghost).
inline constexpr int vx_physics_no_pairs_mark = 0x6e6f7072;

class vx_physics_simulation
{
public:
    // Game ticks per second (one step each), and the cap on substeps per step.
    static constexpr std::uint32_t ticks_per_second = 60;
    static constexpr int max_substeps = 1000;
    // Pairs with other moving bodies a moving body may have before it forms no new one (pairs with
    // static, kinematic and ghost objects always form); refusals give a rate-limited line.
    static constexpr std::uint32_t moving_pairs_per_body = 256;

    vx_physics_simulation();
    // Waits for a posted step, then deletes the Bullet world and its parts.
    ~vx_physics_simulation();
    vx_physics_simulation(const vx_physics_simulation&) = delete;
    vx_physics_simulation& operator=(const vx_physics_simulation&) = delete;

    // Makes the Bullet world once: contact hook, pools, dispatcher (with the compound against
    // triangle mesh algorithm), solver, broadphase, gravity, substep handler, ghost pair callback
    // and the soft-body world info.
    void init_world(void* owner, vx_physics_substep_handler substep_handler);
    [[nodiscard]] bool has_world() const { return static_cast<bool>(m_world); }

    // One stepSimulation: time step tick_count / 60 s, substeps of 1 / rate s on the authority,
    // else of 1/60 s. Runs on the calling thread. Gives the number of substeps run.
    int step(std::uint32_t rate, std::uint32_t tick_count, bool authority);
    // Posts one step to `worker` and returns at once. Refused (false, nothing posted) while a
    // posted step has not been waited for, or before init_world.
    bool post_step(vx_worker_thread& worker, std::uint32_t rate, bool authority);
    // Waits for the posted step, if any; true when there was one.
    bool wait_for_step();
    // True between post_step and wait_for_step.
    [[nodiscard]] bool step_pending() const { return m_stepping.load(std::memory_order_acquire); }
    // Waits for a posted step's run without ending it: the world then rests until the next post,
    // and the step stays pending for the tick that ends it.
    void wait_for_step_run();
    // A posted step whose run is not over.
    [[nodiscard]] bool step_running() const;
    // Check for everything that reads or changes the world on the logic thread: asserts in debug
    // builds; in every build a touch while a step may run ends the wait first, so the world is
    // never used from two threads.
    void assert_no_step();
    // True when the world holds only static bodies and no pair, so that a step moves nothing
    // (vx_physics_world::at_rest); false before init_world or while a step may run.
    [[nodiscard]] bool at_rest() const;
    // Substeps run by the last step that finished.
    [[nodiscard]] int last_substeps() const { return m_last_step_substeps; }

    // New pairs refused by the share of moving_pairs_per_body since the world was made.
    [[nodiscard]] std::uint64_t refused_pairs() const { return m_refused_pairs; }

    // Forgets every overlapping pair of both bodies (and its contacts), when both are set.
    void clear_contact_pairs(btCollisionObject* object_a, btCollisionObject* object_b);

    // The world and its parts; only with init_world done and no step running.
    [[nodiscard]] vx_physics_world& world() const { return *m_world; }
    [[nodiscard]] btDbvtBroadphase& broadphase() const { return *m_broadphase; }
    [[nodiscard]] btCollisionDispatcher& dispatcher() const { return *m_dispatcher; }
    [[nodiscard]] btSoftBodyWorldInfo& soft_body_world_info() const { return *m_soft_body_world_info; }

    // Bullet's contact-added hook: mirrors a contact normal that points to the back of a mesh
    // triangle onto the triangle's face side. Always returns false.
    static bool on_contact_added(btManifoldPoint& point, const btCollisionObjectWrapper* object0, int part0,
                                 int index0, const btCollisionObjectWrapper* object1, int part1, int index1);
    // Bullet's default near callback; the scene filters by groups, masks and ignore lists only.
    static void near_callback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                              const btDispatcherInfo& info);

private:
    // Adds the filter's refusals since the last call to refused_pairs, with one rate-limited line.
    void report_refused_pairs();

    vx_owned_ptr<btDefaultCollisionConfiguration> m_collision_configuration;
    // Compound against triangle mesh; destroyed after the dispatcher that calls it.
    vx_owned_ptr<vx_physics_compound_mesh_dispatch> m_compound_mesh_dispatch;
    vx_owned_ptr<btCollisionDispatcher> m_dispatcher;
    vx_owned_ptr<btDbvtBroadphase> m_broadphase;
    vx_owned_ptr<btSequentialImpulseConstraintSolver> m_solver;
    vx_owned_ptr<vx_physics_world> m_world;
    vx_owned_ptr<btSoftBodyWorldInfo> m_soft_body_world_info;
    // One for the scene's lifetime; installed in the pair cache by init_world.
    vx_owned_ptr<btGhostPairCallback> m_ghost_pair_callback;
    vx_owned_ptr<btOverlapFilterCallback> m_pair_filter;
    // Declared last: destroyed first, after waiting for its run.
    vx_owned_ptr<vx_physics_step_task> m_step_task;
    std::atomic<bool> m_stepping = false;
    int m_last_step_substeps = 0;
    std::uint64_t m_refused_pairs = 0;
};
