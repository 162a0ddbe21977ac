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

#include "engine/core/vx_pool_split.h"
#include "engine/physics/vx_bullet.h"

#include <cstdint>
#include <span>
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
    // Of the last apply's movers, those that reached far.
    [[nodiscard]] std::uint32_t last_far_movers() const { return static_cast<std::uint32_t>(m_far.size()); }

private:
    struct candidate
    {
        btDbvtProxy* proxy = nullptr;
        // Its leaf's volume when found; kept for the loop unless `moves`.
        btDbvtVolume volume;
        // The filter refuses the pair outright or the cache holds it.
        bool quiet = false;
        // A mover whose leaf the loop changes: its volume is read from its leaf there.
        bool moves = false;
    };

    // The farthest reach of the near movers, the far ones listed in m_far; below 0 when a mover
    // has no proxy.
    [[nodiscard]] double near_movers_reach(std::span<const vx_broadphase_mover> movers, vx_worker_pool* pool);
    void find_candidates(const btDbvtBroadphase& broadphase, std::span<const vx_broadphase_mover> movers,
                         double reach, vx_worker_pool* pool);
    void move_in_order(btDbvtBroadphase& broadphase, std::span<const vx_broadphase_mover> movers,
                       btDispatcher* dispatcher);
    // Whether the loop changes the leaf of `proxy`: it is one of the movers that search.
    [[nodiscard]] bool moves_in_loop(const btDbvtProxy* proxy) const;

    vx_pool_split m_split;
    std::vector<double> m_reach;
    std::vector<std::uint32_t> m_far;
    // Per mover, 1 when Bullet will move its leaf and search; those movers in order.
    std::vector<std::uint8_t> m_searches;
    std::vector<std::uint32_t> m_searching;
    // The movers' proxies in order, and those of the movers that search, sorted.
    std::vector<btDbvtProxy*> m_proxies;
    std::vector<const btDbvtProxy*> m_searching_proxies;
    std::vector<std::vector<candidate>> m_candidates;
    std::uint32_t m_last_served = 0;
    std::uint32_t m_last_searched = 0;
};
