#pragma once
// vx_physics_dispatcher: Bullet's collision dispatcher whose pass over the contact pairs may run
// side by side on the physics threads. A pair's contact search touches only its own algorithm
// and manifolds; what pairs share is kept safe and in order here:
// - algorithms made during the pass come from a pool of the thread running it;
// - manifolds made or released during the pass join or leave the dispatcher's list afterwards,
//   in the order of their pairs, as the pass in order would have changed it, so the solver meets
//   the same manifolds in the same order and every result stays the same;
// - pairs with a soft body (whose contacts are kept on the body) run after the others, in their
//   order, on the stepping thread.
// The near callback must be safe to call for different pairs at once (Bullet's own is).

#include "engine/core/vx_pool_split.h"
#include "engine/physics/vx_bullet.h"
#include "engine/physics/vx_physics_block_pool.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class vx_physics_threads;

class vx_physics_dispatcher final : public btCollisionDispatcher
{
public:
    explicit vx_physics_dispatcher(btCollisionConfiguration* configuration);
    ~vx_physics_dispatcher() override;
    vx_physics_dispatcher(const vx_physics_dispatcher&) = delete;
    vx_physics_dispatcher& operator=(const vx_physics_dispatcher&) = delete;

    // The fewest pairs of a pass shared out by default: below it the pass runs in order.
    static constexpr std::uint32_t parallel_pairs_least = 256;
    // Fewer pairs are shared out too once a pass in order took this long (pairs of many
    // children: boats against boats), from this many pairs, for this many passes; the pass after
    // them runs in order again and is timed afresh.
    static constexpr std::uint64_t costly_pass_ns = 150'000;
    static constexpr std::uint32_t costly_pairs_least = 32;
    static constexpr std::uint32_t costly_passes = 60;
    // The threads a pass may share its pairs out on (null: none), the fewest pairs that are
    // shared out (0: never; for tests as few as 2) and how long a pass in order must take to be
    // costly (for tests as little as 1 ns).
    void set_threads(vx_physics_threads* threads, std::uint32_t least_pairs = parallel_pairs_least,
                     std::uint64_t costly_ns = costly_pass_ns);
    // Pairs of the last pass when it was shared out, else 0.
    [[nodiscard]] std::uint32_t last_parallel_pairs() const { return m_last_parallel; }
    // Work of the stepping thread's own for the next pass shared out: called on that thread once
    // the pass's helpers are posted, while they start on the pairs (vx_pool_split::run_beside).
    // It must touch nothing a pair's contact search reads or writes. A pass shared out takes it;
    // a pass in order leaves it armed (the caller then does the work itself, later).
    using beside_work = void (*)(void* context);
    void arm_beside(beside_work work, void* context)
    {
        m_beside = work;
        m_beside_context = context;
    }
    void disarm_beside() { arm_beside(nullptr, nullptr); }

    void dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info,
                                   btDispatcher* dispatcher) override;
    btPersistentManifold* getNewManifold(const btCollisionObject* body0,
                                         const btCollisionObject* body1) override;
    void releaseManifold(btPersistentManifold* manifold) override;
    void* allocateCollisionAlgorithm(int size) override;
    void freeCollisionAlgorithm(void* block) override;

private:
    // A manifold made (or released) while the pair of that index ran; `order` keeps a pair's
    // changes in the order they were made.
    struct manifold_change
    {
        std::uint32_t pair = 0;
        std::uint32_t order = 0;
        btPersistentManifold* manifold = nullptr;
        bool added = false;
    };

    // What one thread of the pass works with: its algorithm pool and its records.
    struct lane
    {
        std::unique_ptr<vx_physics_block_pool> algorithms;
        std::vector<manifold_change> changes;
        std::vector<void*> frees; // blocks of other pools, freed after the pass
        std::vector<std::uint32_t> soft_pairs;
        std::uint32_t pair = 0;
        std::uint32_t order = 0;
    };

    [[nodiscard]] bool shares_out(btOverlappingPairCache* pairs, const btDispatcherInfo& info, bool costly);
    void run_pairs(btBroadphasePairArray& pairs, const btDispatcherInfo& info, lane& own, std::uint32_t begin,
                   std::uint32_t end);
    void run_soft_pairs(btBroadphasePairArray& pairs, const btDispatcherInfo& info);
    // The manifold changes of the pass in pair order, then the frees it put off.
    void settle_pass();
    void ensure_lanes();
    // This thread's lane in the running pass, taken from the idle ones at its first chunk.
    lane& thread_lane();
    // The lane of the pass running on this thread, when the pass is this dispatcher's.
    [[nodiscard]] lane* running_lane() const;

    vx_physics_threads* m_threads = nullptr;
    std::uint32_t m_least_pairs = 0;
    std::uint64_t m_costly_ns = costly_pass_ns;
    // Passes still shared out since the last costly pass in order.
    std::uint32_t m_costly_left = 0;
    std::uint32_t m_last_parallel = 0;
    std::uint64_t m_pass = 0;
    std::vector<std::unique_ptr<lane>> m_lanes;
    std::vector<lane*> m_idle;
    std::mutex m_idle_lock;
    std::mutex m_manifold_lock;
    std::vector<manifold_change> m_settling;
    vx_pool_split m_split;
    beside_work m_beside = nullptr;
    void* m_beside_context = nullptr;
};
