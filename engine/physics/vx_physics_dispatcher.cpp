#include "engine/physics/vx_physics_dispatcher.h"

#include "engine/core/clock.h"
#include "engine/physics/vx_physics_threads.h"

#include <LinearMath/btPoolAllocator.h>

#include <algorithm>
#include <atomic>
#include <typeinfo>
#include <utility>

namespace
{

// Pairs taken at a time by a thread of the pass.
constexpr std::uint32_t pair_chunk = 16;
// Algorithms each thread's pool holds (its memory is touched only as far as it is used); more
// come from the heap, as the dispatcher's own do. Algorithms made for one triangle are freed at
// once, but those of new pairs live on in the pool of the thread that made them.
constexpr std::uint32_t lane_algorithms = 16384;

// The pass this thread runs pairs of, if any: its dispatcher and its lane.
struct pass_binding
{
    const void* owner = nullptr;
    void* lane = nullptr;
};

thread_local pass_binding running_pass;

// Every shared pass of every dispatcher has its own number, so a thread's lane of an earlier pass
// is never taken for the lane of this one.
std::atomic<std::uint64_t> pass_numbers{0};

// The lane this thread took in a pass.
struct lane_claim
{
    std::uint64_t pass = 0;
    void* lane = nullptr;
};

thread_local lane_claim claimed_lane;

bool has_soft_body(const btBroadphasePair& pair)
{
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    return a->getInternalType() == btCollisionObject::CO_SOFT_BODY ||
           b->getInternalType() == btCollisionObject::CO_SOFT_BODY;
}

} // namespace

vx_physics_dispatcher::vx_physics_dispatcher(btCollisionConfiguration* configuration)
    : btCollisionDispatcher(configuration)
{
}

vx_physics_dispatcher::~vx_physics_dispatcher() = default;

void vx_physics_dispatcher::set_threads(vx_physics_threads* threads, std::uint32_t least_pairs,
                                        std::uint64_t costly_ns)
{
    m_threads = threads;
    m_least_pairs = least_pairs == 0 ? 0 : std::max<std::uint32_t>(least_pairs, 2);
    m_costly_ns = std::max<std::uint64_t>(costly_ns, 1);
    m_costly_left = 0;
}

bool vx_physics_dispatcher::shares_out(btOverlappingPairCache* pairs, const btDispatcherInfo& info,
                                       bool costly)
{
    const auto count = static_cast<std::uint32_t>(pairs->getNumOverlappingPairs());
    const std::uint32_t least = costly ? std::min(m_least_pairs, costly_pairs_least) : m_least_pairs;
    // Only the hashed cache is known to run its pairs in the order of its array, and only the
    // discrete search keeps nothing but per-pair state.
    if (m_threads == nullptr || m_least_pairs == 0 || count < least ||
        info.m_dispatchFunc != btDispatcherInfo::DISPATCH_DISCRETE || info.m_debugDraw != nullptr ||
        info.m_deterministicOverlappingPairs || typeid(*pairs) != typeid(btHashedOverlappingPairCache) ||
        m_threads->pool() == nullptr)
    {
        return false;
    }
    ensure_lanes();
    return true;
}

void vx_physics_dispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* pairs,
                                                      const btDispatcherInfo& info, btDispatcher* dispatcher)
{
    m_last_parallel = 0;
    const bool costly = m_costly_left > 0;
    m_costly_left -= costly ? 1 : 0;
    if (!shares_out(pairs, info, costly))
    {
        const std::uint64_t start = time_now_ns();
        btCollisionDispatcher::dispatchAllCollisionPairs(pairs, info, dispatcher);
        if (m_threads != nullptr && m_least_pairs != 0 && time_now_ns() - start >= m_costly_ns)
            m_costly_left = costly_passes;
        return;
    }
    btBroadphasePairArray& array = pairs->getOverlappingPairArray();
    const auto count = static_cast<std::uint32_t>(array.size());
    auto body = [&](std::uint32_t begin, std::uint32_t end)
    { run_pairs(array, info, thread_lane(), begin, end); };
    // A thread keeps the lane it takes for its first chunk to the end of the pass.
    m_pass = pass_numbers.fetch_add(1, std::memory_order_relaxed) + 1;
    // The stepping thread's own work first, while the helpers wake and take the first pairs.
    const beside_work work = std::exchange(m_beside, nullptr);
    void* const context = std::exchange(m_beside_context, nullptr);
    auto beside = [&]
    {
        if (work != nullptr)
            work(context);
    };
    m_split.run_beside(m_threads->pool(), count, pair_chunk, body, beside);
    run_soft_pairs(array, info);
    settle_pass();
    m_last_parallel = count;
}

void vx_physics_dispatcher::run_pairs(btBroadphasePairArray& pairs, const btDispatcherInfo& info, lane& own,
                                      std::uint32_t begin, std::uint32_t end)
{
    running_pass = {this, &own};
    for (std::uint32_t i = begin; i < end; ++i)
    {
        btBroadphasePair& pair = pairs[static_cast<int>(i)];
        if (has_soft_body(pair))
        {
            own.soft_pairs.push_back(i);
            continue;
        }
        own.pair = i;
        m_nearCallback(pair, *this, info);
    }
    running_pass = {};
}

void vx_physics_dispatcher::run_soft_pairs(btBroadphasePairArray& pairs, const btDispatcherInfo& info)
{
    std::vector<std::uint32_t> soft;
    for (const std::unique_ptr<lane>& each : m_lanes)
    {
        soft.insert(soft.end(), each->soft_pairs.begin(), each->soft_pairs.end());
        each->soft_pairs.clear();
    }
    if (soft.empty())
        return;
    std::sort(soft.begin(), soft.end());
    lane& own = *m_lanes.front();
    running_pass = {this, &own};
    for (const std::uint32_t i : soft)
    {
        own.pair = i;
        m_nearCallback(pairs[static_cast<int>(i)], *this, info);
    }
    running_pass = {};
}

void vx_physics_dispatcher::settle_pass()
{
    m_settling.clear();
    for (const std::unique_ptr<lane>& each : m_lanes)
    {
        m_settling.insert(m_settling.end(), each->changes.begin(), each->changes.end());
        each->changes.clear();
        each->order = 0;
    }
    std::sort(m_settling.begin(), m_settling.end(),
              [](const manifold_change& a, const manifold_change& b)
              { return a.pair != b.pair ? a.pair < b.pair : a.order < b.order; });
    for (const manifold_change& change : m_settling)
    {
        if (!change.added)
        {
            btCollisionDispatcher::releaseManifold(change.manifold);
            continue;
        }
        change.manifold->m_index1a = m_manifoldsPtr.size();
        m_manifoldsPtr.push_back(change.manifold);
    }
    for (const std::unique_ptr<lane>& each : m_lanes)
    {
        for (void* block : each->frees)
            freeCollisionAlgorithm(block);
        each->frees.clear();
    }
}

void vx_physics_dispatcher::ensure_lanes()
{
    const std::uint32_t wanted = m_threads->participants();
    while (m_lanes.size() < wanted)
    {
        auto made = std::make_unique<lane>();
        made->algorithms = std::make_unique<vx_physics_block_pool>(
            static_cast<std::size_t>(m_collisionAlgorithmPoolAllocator->getElementSize()), lane_algorithms);
        m_lanes.push_back(std::move(made));
    }
    m_idle.clear();
    for (const std::unique_ptr<lane>& each : m_lanes)
        m_idle.push_back(each.get());
}

vx_physics_dispatcher::lane& vx_physics_dispatcher::thread_lane()
{
    if (claimed_lane.pass == m_pass)
        return *static_cast<lane*>(claimed_lane.lane);
    lane* own = nullptr;
    {
        const std::lock_guard lock(m_idle_lock);
        own = m_idle.back();
        m_idle.pop_back();
    }
    claimed_lane = {m_pass, own};
    return *own;
}

vx_physics_dispatcher::lane* vx_physics_dispatcher::running_lane() const
{
    return running_pass.owner == this ? static_cast<lane*>(running_pass.lane) : nullptr;
}

btPersistentManifold* vx_physics_dispatcher::getNewManifold(const btCollisionObject* body0,
                                                            const btCollisionObject* body1)
{
    lane* own = running_lane();
    if (own == nullptr)
        return btCollisionDispatcher::getNewManifold(body0, body1);
    btPersistentManifold* made = nullptr;
    {
        // Made as the dispatcher makes it; it joins the list once the pass is over.
        const std::lock_guard lock(m_manifold_lock);
        const int before = m_manifoldsPtr.size();
        made = btCollisionDispatcher::getNewManifold(body0, body1);
        if (m_manifoldsPtr.size() > before)
            m_manifoldsPtr.pop_back();
    }
    if (made != nullptr)
        own->changes.push_back({own->pair, own->order++, made, true});
    return made;
}

void vx_physics_dispatcher::releaseManifold(btPersistentManifold* manifold)
{
    lane* own = running_lane();
    if (own == nullptr)
    {
        btCollisionDispatcher::releaseManifold(manifold);
        return;
    }
    own->changes.push_back({own->pair, own->order++, manifold, false});
}

void* vx_physics_dispatcher::allocateCollisionAlgorithm(int size)
{
    lane* own = running_lane();
    if (own == nullptr)
        return btCollisionDispatcher::allocateCollisionAlgorithm(size);
    void* block = static_cast<std::size_t>(size) <= own->algorithms->block_bytes()
                      ? own->algorithms->allocate()
                      : nullptr;
    return block != nullptr ? block : btAlignedAlloc(static_cast<std::size_t>(size), 16);
}

void vx_physics_dispatcher::freeCollisionAlgorithm(void* block)
{
    if (lane* own = running_lane())
    {
        if (own->algorithms->owns(block))
            own->algorithms->free(block);
        else
            own->frees.push_back(block);
        return;
    }
    for (const std::unique_ptr<lane>& each : m_lanes)
    {
        if (each->algorithms->owns(block))
        {
            each->algorithms->free(block);
            return;
        }
    }
    btCollisionDispatcher::freeCollisionAlgorithm(block);
}
