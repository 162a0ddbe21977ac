#pragma once
// vx_broadphase_updates: sets the moving objects' new bounds on the scene's broadphase in their
// order, as Bullet's own loop does, with the overlap search each moved proxy makes served from
// candidates found side by side beforehand.
//
// Bullet moves a proxy whose bounds left its margin and then searches both trees for what its new
// volume touches, adding each pair it finds. Here the trees are first searched on the threads,
// each mover with its new bounds (plus the margin) grown by the farthest any mover may travel, so
// that every leaf its volume can touch in the loop is among its candidates; each candidate is
// marked when the filter refuses the pair outright or the cache holds it already. In the loop each
// proxy is moved by Bullet's own setAabb with its search held back; when every candidate its
// volume now touches is marked, every pair the search would add is there already, and only its
// count is taken; otherwise Bullet's search runs as it would have. The trees, pairs and counts
// come out the same.
//
// Movers close together (a crowd) touch much the same leaves: the searching movers are grouped by
// the cell their volume lies in, each group's trees searched once with the volume around all of
// them, and each member takes from those leaves the ones its own volume touches, the same leaves a
// search of its own finds. A large group's members do so in runs on the threads once its leaves
// are gathered. Leaves the filter refuses by a mark (ghosts that make no pairs) are only
// counted.

#include "engine/core/vx_pool_split.h"
#include "engine/physics/vx_bullet.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

struct btDbvtBroadphase;
struct btDbvtProxy;

struct vx_broadphase_mover
{
    btCollisionObject* object = nullptr;
    btVector3 min;
    btVector3 max;
};

class vx_broadphase_updates
{
public:
    // Movers whose new volume reaches at most this far past their leaf grow every search
    // volume by the farthest of them; those that reach farther (thrown, falling fast) are few and
    // are tried against each mover's volume one by one.
    static constexpr double near_reach = 0.25;
    // More far movers than this (a whole crowd teleported): the loop runs as Bullet's.
    static constexpr std::uint32_t most_far_movers = 64;

    // Sets every mover's bounds in order. False, with nothing done, when the broadphase or its
    // filter is not the scene's, when too many movers reach far, or without a pool: the caller
    // then sets them as before.
    bool apply(btDbvtBroadphase& broadphase, std::span<const vx_broadphase_mover> movers,
               btDispatcher* dispatcher, vx_worker_pool* pool);

    // Of the last apply's moved proxies: those whose search was served by the candidates, and
    // those that searched the trees.
    [[nodiscard]] std::uint32_t last_served() const { return m_last_served; }
    [[nodiscard]] std::uint32_t last_searched() const { return m_last_searched; }
    // Of the last apply's moved proxies, those whose new leaf was not the one foreseen (from the
    // first of them on, the loop reads every candidate's leaf as it is).
    [[nodiscard]] std::uint32_t last_unforeseen() const { return m_last_unforeseen; }
    // Of the last apply's searching movers, those searched in a group of more than one.
    [[nodiscard]] std::uint32_t last_grouped() const { return m_last_grouped; }
    // Of the last apply's movers, those that reached far.
    [[nodiscard]] std::uint32_t last_far_movers() const { return static_cast<std::uint32_t>(m_far.size()); }

private:
    static constexpr std::uint32_t not_moving = 0xffffffffu;

    struct candidate
    {
        btDbvtProxy* proxy = nullptr;
        // Its leaf's volume when found.
        btDbvtVolume volume;
        // The filter refuses the pair outright or the cache holds it.
        bool quiet = false;
        // The mover it is when the loop changes its leaf, or not_moving.
        std::uint32_t mover = not_moving;
    };

    // A leaf found by a group's search, with what each member's test needs of it.
    struct found_leaf
    {
        btDbvtProxy* proxy = nullptr;
        btDbvtVolume volume;
        int group = 0;
        int mask = 0;
        bool no_pairs = false;
        std::uint32_t mover = not_moving;
    };

    // Searching movers [begin, end) of m_grouped, searched as one.
    struct search_group
    {
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
    };
    // Members of the large group `group` tested together: a part of its movers in m_grouped.
    struct member_run
    {
        std::uint32_t group = 0;
        search_group members;
    };

    // A searching mover's leaf as Bullet will set it, and what its candidates say of that leaf as
    // the loop reaches it (those moved before it by their foreseen leaves): how many it touches
    // and whether all of those are quiet.
    struct search_plan
    {
        btDbvtVolume leaf;
        std::uint32_t touched = 0;
        bool quiet = true;
        // Every candidate it touches is listed (none refused by a mark left out).
        bool listed_all = true;
    };

    // The farthest reach of the near movers, the far ones listed in m_far, and the searching
    // movers' foreseen leaves; below 0 when a mover has no proxy.
    [[nodiscard]] double near_movers_reach(const btDbvtBroadphase& broadphase,
                                           std::span<const vx_broadphase_mover> movers, vx_worker_pool* pool);
    void find_candidates(const btDbvtBroadphase& broadphase, std::span<const vx_broadphase_mover> movers,
                         double reach, vx_worker_pool* pool);
    // The searching movers in groups, the largest groups first, and the large groups' member runs.
    void group_searching(std::span<const vx_broadphase_mover> movers, double reach);
    // Gathers the leaves of group `index` and, unless it is large, tests its members.
    void find_group(const btDbvtBroadphase& broadphase, std::span<const vx_broadphase_mover> movers,
                    double reach, std::uint32_t index);
    // Mover i's candidates among the leaves its group's search found.
    void find_member(const btDbvtBroadphase& broadphase, std::span<const vx_broadphase_mover> movers,
                     double reach, std::uint32_t i, std::span<const found_leaf> leaves);
    // A mover's new volume grown by the tree's margin and the near movers' reach.
    static btDbvtVolume grown_volume(const vx_broadphase_mover& mover, double reach);
    // What mover i's candidates say of its foreseen leaf.
    void judge_candidates(std::uint32_t i);
    void move_in_order(btDbvtBroadphase& broadphase, std::span<const vx_broadphase_mover> movers,
                       btDispatcher* dispatcher);
    // Whether the candidates of mover i all allow its search to be skipped, and how many of them
    // its moved leaf `now` touches: from its plan while every leaf so far was foreseen, otherwise
    // from the leaves as they are.
    [[nodiscard]] bool search_served(std::uint32_t i, const btDbvtVolume& now, int& touched) const;
    // The mover whose proxy is `proxy` when the loop changes its leaf, or not_moving.
    [[nodiscard]] std::uint32_t moving_mover(const btDbvtProxy* proxy) const;

    vx_pool_split m_split;
    std::vector<double> m_reach;
    std::vector<std::uint32_t> m_far;
    // Per mover, 1 when Bullet will move its leaf and search; those movers in order.
    std::vector<std::uint8_t> m_searches;
    std::vector<std::uint32_t> m_searching;
    // The movers' proxies in order, and those of the movers that search, by proxy, with their
    // movers.
    std::vector<btDbvtProxy*> m_proxies;
    std::vector<std::pair<const btDbvtProxy*, std::uint32_t>> m_searching_proxies;
    std::vector<std::vector<candidate>> m_candidates;
    // The searching movers by cell (with their indices into m_searching), and their groups.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> m_cells;
    std::vector<std::uint32_t> m_grouped;
    std::vector<search_group> m_groups;
    // Per group, the leaves its search found (kept, with their storage, for the next apply).
    std::vector<std::vector<found_leaf>> m_group_leaves;
    std::vector<member_run> m_member_runs;
    std::uint32_t m_last_grouped = 0;
    std::vector<search_plan> m_plans;
    std::uint32_t m_last_served = 0;
    std::uint32_t m_last_searched = 0;
    std::uint32_t m_last_unforeseen = 0;
    // A moved leaf of this loop was not the one foreseen: the plans no longer hold.
    bool m_plans_broken = false;
};
