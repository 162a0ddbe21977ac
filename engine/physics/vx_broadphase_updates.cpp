#include "engine/physics/vx_broadphase_updates.h"

#include "engine/physics/vx_physics_pair_filter.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr std::uint32_t mover_chunk = 64;
// A mover without a broadphase proxy: nothing can be set side by side.
constexpr std::uint8_t no_proxy = 2;
// Movers ahead whose proxies, and half as far ahead whose leaves, are fetched while the loop sets
// one.
constexpr std::uint32_t prefetch_ahead = 16;
// Added to the farthest reach, so that rounding in the grown volumes never leaves a leaf out.
constexpr double reach_slack = 1e-3;
// The cells searching movers are grouped by, in metres; a mover larger than a cell, or far from
// the origin, is searched alone. A cell's movers are cut into groups of at most this many.
constexpr double group_cell = 8.0;
constexpr double group_cell_limit = 1e6;
constexpr std::uint32_t group_most = 1024;
// A group of more members has its leaves gathered first and its members tested in runs of this
// many side by side after, so that a crowd is not left to one thread.
constexpr std::uint32_t members_together = 8;

// Bullet's tree collider of a moved proxy's search: each leaf its volume touches makes a pair.
struct search_collider final : btDbvt::ICollide
{
    explicit search_collider(btDbvtBroadphase& b) : broadphase(b) {}
    void Process(const btDbvtNode* a, const btDbvtNode* b) override
    {
        if (a == b)
            return;
        broadphase.m_paircache->addOverlappingPair(static_cast<btDbvtProxy*>(a->data),
                                                   static_cast<btDbvtProxy*>(b->data));
        ++broadphase.m_newpairs;
    }
    btDbvtBroadphase& broadphase;
};

// The very same volume, to the bit; a volume that is not finite never counts as unchanged.
bool same_volume(const btDbvtVolume& a, const btDbvtVolume& b)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (!std::isfinite(a.Mins()[axis]) || !std::isfinite(a.Maxs()[axis]))
            return false;
    }
    return std::memcmp(&a.Mins(), &b.Mins(), sizeof(btVector3)) == 0 &&
           std::memcmp(&a.Maxs(), &b.Maxs(), sizeof(btVector3)) == 0;
}

btDbvtProxy* proxy_of(const vx_broadphase_mover& mover)
{
    return static_cast<btDbvtProxy*>(mover.object->getBroadphaseHandle());
}

// The leaf Bullet's setAabb gives a proxy that leaves its leaf or the fixed tree: one of the new
// bounds from the fixed tree or for a teleport (bounds that miss the leaf); for a move, the bounds
// grown by the margin and pushed along the predicted motion.
btDbvtVolume foreseen_leaf(const btDbvtProxy& proxy, const vx_broadphase_mover& mover,
                           const btDbvtBroadphase& broadphase)
{
    btDbvtVolume leaf = btDbvtVolume::FromMM(mover.min, mover.max);
    if (proxy.stage == btDbvtBroadphase::STAGECOUNT || !Intersect(proxy.leaf->volume, leaf))
        return leaf;
    const btVector3 delta = mover.min - proxy.m_aabbMin;
    btVector3 velocity(((proxy.m_aabbMax - proxy.m_aabbMin) / 2) * broadphase.m_prediction);
    for (int axis = 0; axis < 3; ++axis)
    {
        if (delta[axis] < 0)
            velocity[axis] = -velocity[axis];
    }
    leaf.Expand(btVector3(gDbvtMargin, gDbvtMargin, gDbvtMargin));
    leaf.SignedExpand(velocity);
    return leaf;
}

// Calls `found` with every leaf under `root` whose volume touches `volume`.
template <typename found_type>
void leaves_touching(const btDbvtNode* root, const btDbvtVolume& volume,
                     std::vector<const btDbvtNode*>& stack, found_type&& found)
{
    if (root == nullptr)
        return;
    stack.clear();
    stack.push_back(root);
    while (!stack.empty())
    {
        const btDbvtNode* node = stack.back();
        stack.pop_back();
        if (!Intersect(node->volume, volume))
            continue;
        if (node->isinternal())
        {
            stack.push_back(node->childs[0]);
            stack.push_back(node->childs[1]);
        }
        else
        {
            found(node);
        }
    }
}

} // namespace

bool vx_broadphase_updates::apply(btDbvtBroadphase& broadphase, std::span<const vx_broadphase_mover> movers,
                                  btDispatcher* dispatcher, vx_worker_pool* pool)
{
    m_last_served = 0;
    m_last_searched = 0;
    m_last_unforeseen = 0;
    m_far.clear();
    // The candidates bound the new volumes only without velocity prediction, and only this
    // filter's outright refusals are known to count nothing.
    if (pool == nullptr || movers.empty() || broadphase.m_prediction != btScalar(0) ||
        broadphase.m_deferedcollide || broadphase.m_paircache == nullptr ||
        dynamic_cast<const vx_physics_pair_filter*>(broadphase.m_paircache->getOverlapFilterCallback()) ==
            nullptr)
        return false;
    const double reach = near_movers_reach(broadphase, movers, pool);
    if (!(reach >= 0.0) || m_far.size() > most_far_movers)
        return false;
    find_candidates(broadphase, movers, reach + reach_slack, pool);
    move_in_order(broadphase, movers, dispatcher);
    return true;
}

double vx_broadphase_updates::near_movers_reach(const btDbvtBroadphase& broadphase,
                                                std::span<const vx_broadphase_mover> movers,
                                                vx_worker_pool* pool)
{
    // Which movers Bullet will move and search (those coming from the fixed tree or leaving their
    // leaf: nothing else in the loop changes a proxy's own leaf), and how far each one's new
    // volume (its bounds grown by the margin, as Bullet grows a moved leaf) reaches past its leaf.
    m_reach.resize(movers.size());
    m_searches.resize(movers.size());
    m_proxies.resize(movers.size());
    m_plans.resize(movers.size());
    m_plans_broken = false;
    auto reach = [&](std::uint32_t begin, std::uint32_t end)
    {
        const btVector3 margin(gDbvtMargin, gDbvtMargin, gDbvtMargin);
        for (std::uint32_t i = begin; i < end; ++i)
        {
            btDbvtProxy* proxy = proxy_of(movers[i]);
            m_proxies[i] = proxy;
            if (proxy == nullptr || proxy->leaf == nullptr)
            {
                m_searches[i] = no_proxy;
                continue;
            }
            const btDbvtVolume& leaf = proxy->leaf->volume;
            m_searches[i] = proxy->stage == btDbvtBroadphase::STAGECOUNT ||
                            !leaf.Contain(btDbvtVolume::FromMM(movers[i].min, movers[i].max));
            if (m_searches[i] == 0)
                continue;
            m_plans[i].leaf = foreseen_leaf(*proxy, movers[i], broadphase);
            const btVector3 low = leaf.Mins() - (movers[i].min - margin);
            const btVector3 high = (movers[i].max + margin) - leaf.Maxs();
            double most = 0.0;
            for (int axis = 0; axis < 3; ++axis)
                most = std::max({most, static_cast<double>(low[axis]), static_cast<double>(high[axis])});
            // Not finite: far.
            m_reach[i] = std::isfinite(most) ? most : near_reach * 2.0;
        }
    };
    m_split.run(pool, static_cast<std::uint32_t>(movers.size()), mover_chunk, reach);
    m_far.clear();
    m_searching.clear();
    m_searching_proxies.clear();
    double farthest = 0.0;
    for (std::uint32_t i = 0; i < movers.size(); ++i)
    {
        if (m_searches[i] == no_proxy)
            return -1.0;
        if (m_searches[i] == 0)
            continue;
        m_searching.push_back(i);
        m_searching_proxies.emplace_back(m_proxies[i], i);
        if (m_reach[i] <= near_reach)
            farthest = std::max(farthest, m_reach[i]);
        else
            m_far.push_back(i);
    }
    std::sort(m_searching_proxies.begin(), m_searching_proxies.end());
    return farthest;
}

void vx_broadphase_updates::find_candidates(const btDbvtBroadphase& broadphase,
                                            std::span<const vx_broadphase_mover> movers, double reach,
                                            vx_worker_pool* pool)
{
    if (m_candidates.size() < movers.size())
        m_candidates.resize(movers.size());
    group_searching(movers, reach);
    if (m_group_leaves.size() < m_groups.size())
        m_group_leaves.resize(m_groups.size());
    auto find = [&](std::uint32_t first, std::uint32_t past)
    {
        for (std::uint32_t g = first; g < past; ++g)
            find_group(broadphase, movers, reach, g);
    };
    m_split.run(pool, static_cast<std::uint32_t>(m_groups.size()), 1, find);
    if (m_member_runs.empty())
        return;
    auto test = [&](std::uint32_t first, std::uint32_t past)
    {
        for (std::uint32_t r = first; r < past; ++r)
        {
            const member_run& run = m_member_runs[r];
            for (std::uint32_t k = run.members.begin; k < run.members.end; ++k)
                find_member(broadphase, movers, reach, m_grouped[k], m_group_leaves[run.group]);
        }
    };
    m_split.run(pool, static_cast<std::uint32_t>(m_member_runs.size()), 1, test);
}

void vx_broadphase_updates::group_searching(std::span<const vx_broadphase_mover> movers, double reach)
{
    // Each searching mover's cell by the centre of its bounds; one alone gets a key of its own.
    m_cells.clear();
    for (std::uint32_t k = 0; k < m_searching.size(); ++k)
    {
        const vx_broadphase_mover& mover = movers[m_searching[k]];
        const btVector3 centre = (mover.min + mover.max) * btScalar(0.5);
        const btVector3 size = mover.max - mover.min;
        bool alone = false;
        std::uint64_t key = 0;
        for (int axis = 0; axis < 3; ++axis)
        {
            const double at = centre[axis] / group_cell;
            alone = alone || !(std::abs(at) < group_cell_limit) || !(size[axis] + 2.0 * reach <= group_cell);
            const auto cell = alone ? 0
                                    : static_cast<std::int64_t>(std::floor(at)) +
                                          static_cast<std::int64_t>(group_cell_limit);
            key = key * 2097152u + static_cast<std::uint64_t>(cell);
        }
        m_cells.emplace_back(alone ? ~std::uint64_t{0} - k : key, k);
    }
    std::sort(m_cells.begin(), m_cells.end());
    m_grouped.clear();
    m_groups.clear();
    m_last_grouped = 0;
    for (std::uint32_t c = 0; c < m_cells.size();)
    {
        const auto begin = static_cast<std::uint32_t>(m_grouped.size());
        const std::uint64_t key = m_cells[c].first;
        while (c < m_cells.size() && m_cells[c].first == key && m_grouped.size() - begin < group_most)
            m_grouped.push_back(m_searching[m_cells[c++].second]);
        const auto end = static_cast<std::uint32_t>(m_grouped.size());
        m_groups.push_back({begin, end});
        m_last_grouped += end - begin > 1 ? end - begin : 0;
    }
    // The largest first, so that no thread is left with a large one at the end.
    std::stable_sort(m_groups.begin(), m_groups.end(),
                     [](const search_group& a, const search_group& b)
                     { return a.end - a.begin > b.end - b.begin; });
    m_member_runs.clear();
    for (std::uint32_t g = 0; g < m_groups.size() && m_groups[g].end - m_groups[g].begin > members_together;
         ++g)
    {
        for (std::uint32_t k = m_groups[g].begin; k < m_groups[g].end; k += members_together)
            m_member_runs.push_back({g, {k, std::min(k + members_together, m_groups[g].end)}});
    }
}

void vx_broadphase_updates::find_group(const btDbvtBroadphase& broadphase,
                                       std::span<const vx_broadphase_mover> movers, double reach,
                                       std::uint32_t index)
{
    const search_group& group = m_groups[index];
    // Every leaf a mover's volume can touch in the loop: a leaf as it is now touches the mover's
    // new volume, a near mover's leaf after its move touches it grown by the near movers' reach,
    // and a far mover's new volume is tried as it is.
    thread_local std::vector<const btDbvtNode*> stack;
    std::vector<found_leaf>& leaves = m_group_leaves[index];
    btDbvtVolume all = grown_volume(movers[m_grouped[group.begin]], reach);
    for (std::uint32_t g = group.begin + 1; g < group.end; ++g)
        Merge(all, grown_volume(movers[m_grouped[g]], reach), all);
    leaves.clear();
    const auto take = [&](const btDbvtNode* leaf)
    {
        auto* proxy = static_cast<btDbvtProxy*>(leaf->data);
        leaves.push_back({proxy, leaf->volume, proxy->m_collisionFilterGroup, proxy->m_collisionFilterMask,
                          vx_physics_pair_filter::marked_no_pairs(proxy), moving_mover(proxy)});
    };
    leaves_touching(broadphase.m_sets[btDbvtBroadphase::FIXED_SET].m_root, all, stack, take);
    leaves_touching(broadphase.m_sets[btDbvtBroadphase::DYNAMIC_SET].m_root, all, stack, take);
    // A large group's members are tested by the runs that follow.
    if (group.end - group.begin > members_together)
        return;
    for (std::uint32_t g = group.begin; g < group.end; ++g)
        find_member(broadphase, movers, reach, m_grouped[g], leaves);
}

btDbvtVolume vx_broadphase_updates::grown_volume(const vx_broadphase_mover& mover, double reach)
{
    const btScalar grow = gDbvtMargin + static_cast<btScalar>(reach);
    const btVector3 grown(grow, grow, grow);
    return btDbvtVolume::FromMM(mover.min - grown, mover.max + grown);
}

void vx_broadphase_updates::find_member(const btDbvtBroadphase& broadphase,
                                        std::span<const vx_broadphase_mover> movers, double reach,
                                        std::uint32_t i, std::span<const found_leaf> leaves)
{
    btOverlappingPairCache& cache = *broadphase.m_paircache;
    btDbvtProxy* self = m_proxies[i];
    const bool self_no_pairs = vx_physics_pair_filter::marked_no_pairs(self);
    std::vector<candidate>& found = m_candidates[i];
    found.clear();
    const btDbvtVolume volume = grown_volume(movers[i], reach);
    const btDbvtVolume& foreseen = m_plans[i].leaf;
    // Leaves the filter refuses by a mark whatever else holds are quiet: only whether the
    // foreseen leaf touches them counts, and they are not listed.
    std::uint32_t unlisted = 0;
    std::uint32_t unlisted_touched = 0;
    for (const found_leaf& leaf : leaves)
    {
        if (leaf.proxy == self || !Intersect(leaf.volume, volume))
            continue;
        if (self_no_pairs || leaf.no_pairs)
        {
            const bool moved = leaf.mover != not_moving && leaf.mover < i;
            unlisted_touched += Intersect(moved ? m_plans[leaf.mover].leaf : leaf.volume, foreseen) ? 1 : 0;
            ++unlisted;
            continue;
        }
        const bool quiet = vx_physics_pair_filter::refused_outright(
                               self->m_collisionFilterGroup, self->m_collisionFilterMask, self_no_pairs,
                               leaf.group, leaf.mask, leaf.no_pairs) ||
                           cache.findPair(self, leaf.proxy) != nullptr;
        found.push_back({leaf.proxy, leaf.volume, quiet, leaf.mover});
    }
    // A far mover's new volume may touch this one's where its leaf does not.
    const btVector3 margin(gDbvtMargin, gDbvtMargin, gDbvtMargin);
    const btVector3 slack(reach_slack, reach_slack, reach_slack);
    const btDbvtVolume own = btDbvtVolume::FromMM(movers[i].min - margin, movers[i].max + margin);
    for (const std::uint32_t j : m_far)
    {
        btDbvtProxy* other = m_proxies[j];
        const btDbvtVolume far =
            btDbvtVolume::FromMM(movers[j].min - margin - slack, movers[j].max + margin + slack);
        if (other == self || !Intersect(far, own) ||
            std::any_of(found.begin(), found.end(), [&](const candidate& c) { return c.proxy == other; }))
            continue;
        const bool quiet =
            vx_physics_pair_filter::refused_outright(self, other) || cache.findPair(self, other) != nullptr;
        found.push_back({other, other->leaf->volume, quiet, moving_mover(other)});
    }
    judge_candidates(i);
    m_plans[i].touched += unlisted_touched;
    m_plans[i].listed_all = unlisted == 0;
}

void vx_broadphase_updates::judge_candidates(std::uint32_t i)
{
    // A candidate moved before the mover has its foreseen leaf when the loop reaches the mover.
    search_plan& plan = m_plans[i];
    plan.touched = 0;
    plan.quiet = true;
    for (const candidate& c : m_candidates[i])
    {
        const bool moved = c.mover != not_moving && c.mover < i;
        if (!Intersect(moved ? m_plans[c.mover].leaf : c.volume, plan.leaf))
            continue;
        ++plan.touched;
        plan.quiet = plan.quiet && c.quiet;
    }
}

bool vx_broadphase_updates::search_served(std::uint32_t i, const btDbvtVolume& now, int& touched) const
{
    if (!m_plans_broken)
    {
        touched = static_cast<int>(m_plans[i].touched);
        return m_plans[i].quiet;
    }
    // Without every candidate listed the count cannot be made again: the search runs.
    touched = 0;
    if (!m_plans[i].listed_all)
        return false;
    for (const candidate& other : m_candidates[i])
    {
        if (!Intersect(other.mover != not_moving ? other.proxy->leaf->volume : other.volume, now))
            continue;
        ++touched;
        if (!other.quiet)
            return false;
    }
    return true;
}

std::uint32_t vx_broadphase_updates::moving_mover(const btDbvtProxy* proxy) const
{
    const auto found = std::lower_bound(m_searching_proxies.begin(), m_searching_proxies.end(),
                                        std::pair<const btDbvtProxy*, std::uint32_t>(proxy, 0u));
    return found != m_searching_proxies.end() && found->first == proxy ? found->second : not_moving;
}

void vx_broadphase_updates::move_in_order(btDbvtBroadphase& broadphase,
                                          std::span<const vx_broadphase_mover> movers,
                                          btDispatcher* dispatcher)
{
    search_collider collider(broadphase);
    // Bullet's setAabb moves the proxy and, with the search held back, marks the cleanup due.
    broadphase.m_deferedcollide = true;
    const auto count = static_cast<std::uint32_t>(movers.size());
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (i + prefetch_ahead < count)
            __builtin_prefetch(m_proxies[i + prefetch_ahead]);
        if (i + prefetch_ahead / 2 < count)
            __builtin_prefetch(m_proxies[i + prefetch_ahead / 2]->leaf);
        btDbvtProxy* proxy = m_proxies[i];
        // Bullet keeps the leaf of a proxy that stays within it and searches nothing.
        if (m_searches[i] == 0)
        {
            broadphase.setAabb(proxy, movers[i].min, movers[i].max, dispatcher);
            continue;
        }
        const bool was_fixed = proxy->stage == btDbvtBroadphase::STAGECOUNT;
        const btDbvtVolume before = proxy->leaf->volume;
        broadphase.setAabb(proxy, movers[i].min, movers[i].max, dispatcher);
        if (!same_volume(m_plans[i].leaf, proxy->leaf->volume))
        {
            m_plans_broken = true;
            ++m_last_unforeseen;
        }
        // Bullet searches after a move from the fixed tree or a change of the leaf.
        if (!was_fixed && same_volume(before, proxy->leaf->volume))
            continue;
        int touched = 0;
        if (search_served(i, proxy->leaf->volume, touched))
        {
            broadphase.m_newpairs += touched;
            ++m_last_served;
            continue;
        }
        broadphase.m_sets[btDbvtBroadphase::FIXED_SET].collideTTpersistentStack(
            broadphase.m_sets[btDbvtBroadphase::FIXED_SET].m_root, proxy->leaf, collider);
        broadphase.m_sets[btDbvtBroadphase::DYNAMIC_SET].collideTTpersistentStack(
            broadphase.m_sets[btDbvtBroadphase::DYNAMIC_SET].m_root, proxy->leaf, collider);
        ++m_last_searched;
    }
    broadphase.m_deferedcollide = false;
}
