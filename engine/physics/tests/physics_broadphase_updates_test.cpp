// The broadphase's bounds set side by side against Bullet's own loop on two copies of one small
// scene: the same pairs in the same order and the same count of pairs searched, whether a moved
// proxy's search is served by its candidates or runs over the trees.

#include "engine/core/vx_worker_pool.h"
#include "engine/physics/vx_broadphase_updates.h"
#include "engine/physics/vx_physics_pair_filter.h"
#include "engine/physics/vx_physics_simulation.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// The scene's outright refusals and nothing more.
class outright_filter final : public vx_physics_pair_filter
{
public:
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
    {
        return !refused_outright(proxy0, proxy1);
    }
};

struct box_place
{
    double x = 0.0;
    double z = 0.0;
    // Its object is marked to make no pairs, as a ghost that only answers queries.
    bool marked = false;
};

// One copy: a broadphase of unit boxes with a collision object each.
struct broadphase_copy
{
    explicit broadphase_copy(const std::vector<box_place>& boxes)
    {
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        for (const box_place& place : boxes)
        {
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(&shape);
            if (place.marked)
                object->setUserIndex2(vx_physics_no_pairs_mark);
            const btVector3 min(place.x - 0.5, 0.0, place.z - 0.5);
            btBroadphaseProxy* proxy = broadphase.createProxy(
                min, min + btVector3(1, 1, 1), BOX_SHAPE_PROXYTYPE, object.get(), 1, -1, nullptr);
            object->setBroadphaseHandle(proxy);
            objects.push_back(std::move(object));
        }
        // Made pairs leave the search count.
        broadphase.m_newpairs = 0;
    }
    ~broadphase_copy()
    {
        for (const auto& object : objects)
            broadphase.destroyProxy(object->getBroadphaseHandle(), nullptr);
    }

    // The pairs in the cache's order by proxy id, then the search count.
    [[nodiscard]] std::vector<int> pairs()
    {
        std::vector<int> out;
        btOverlappingPairCache& cache = *broadphase.m_paircache;
        for (int i = 0; i < cache.getNumOverlappingPairs(); ++i)
        {
            out.push_back(cache.getOverlappingPairArray()[i].m_pProxy0->getUid());
            out.push_back(cache.getOverlappingPairArray()[i].m_pProxy1->getUid());
        }
        out.push_back(broadphase.m_newpairs);
        return out;
    }

    outright_filter filter;
    btBoxShape shape{btVector3(0.5, 0.5, 0.5)};
    btDbvtBroadphase broadphase;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
};

struct move
{
    std::size_t box = 0;
    box_place to;
};

struct updates_case
{
    const char* what;
    std::vector<box_place> boxes;
    std::vector<move> moves;
    // The least searches served and made side by side.
    std::uint32_t served = 0;
    std::uint32_t searched = 0;
    std::uint32_t far = 0;
    // The least movers searched in groups.
    std::uint32_t grouped = 0;
};

// A crowd in one cell, every third box marked, each moving a little: the boxes that may pair
// meet and part, the marked ones are only counted.
updates_case crowd_case()
{
    updates_case crowd{"a crowd with marked boxes", {}, {}, 20, 0, 0, 30};
    for (int i = 0; i < 36; ++i)
    {
        const double x = 0.6 + 0.9 * (i % 6);
        const double z = 0.6 + 0.9 * (i / 6);
        crowd.boxes.push_back({x, z, i % 3 == 0});
        crowd.moves.push_back(
            {static_cast<std::size_t>(i), {x + (i % 2 == 0 ? 0.15 : -0.12), z + 0.1 * (i % 3)}});
    }
    return crowd;
}

TEST(BroadphaseUpdates, MovedProxiesMakeThePairsAndCountsOfBulletsLoop)
{
    vx_worker_pool pool("broadphase_test", 2);
    const updates_case cases[] = {
        // Two apart boxes close in a little: the first one's search makes the pair.
        {"a new pair", {{0.0, 0.0}, {1.3, 0.0}}, {{0, {0.2, 0.0}}, {1, {1.1, 0.0}}}, 0, 1, 0},
        // Touching boxes that both move a little: the pair is there, each search only counts.
        {"pairs held",
         {{0.0, 0.0}, {0.9, 0.0}, {0.0, 0.9}},
         {{0, {0.1, 0.1}}, {1, {1.0, 0.1}}, {2, {0.1, 1.0}}},
         3,
         0,
         0},
        // A box flung next to one that then moves a little: the later search meets the flung
        // box's new place, which its leaf did not reach.
        {"a far mover before a near one",
         {{0.0, 0.0}, {3.0, 0.0}, {10.0, 0.0}},
         {{0, {2.2, 0.0}}, {1, {3.1, 0.0}}, {2, {10.2, 0.0}}},
         1,
         1,
         1},
        crowd_case(),
    };
    for (const updates_case& c : cases)
    {
        broadphase_copy bullet(c.boxes);
        broadphase_copy ours(c.boxes);
        // The first pass makes the pairs of the start; then the moves.
        std::vector<vx_broadphase_mover> movers;
        for (const move& m : c.moves)
        {
            const btVector3 min(m.to.x - 0.5, 0.0, m.to.z - 0.5);
            const btVector3 max = min + btVector3(1, 1, 1);
            bullet.broadphase.setAabb(bullet.objects[m.box]->getBroadphaseHandle(), min, max, nullptr);
            movers.push_back({ours.objects[m.box].get(), min, max});
        }
        vx_broadphase_updates updates;
        ASSERT_TRUE(updates.apply(ours.broadphase, movers, nullptr, &pool)) << c.what;
        EXPECT_EQ(ours.pairs(), bullet.pairs()) << c.what;
        EXPECT_GE(updates.last_served(), c.served) << c.what;
        EXPECT_GE(updates.last_searched(), c.searched) << c.what;
        EXPECT_EQ(updates.last_far_movers(), c.far) << c.what;
        EXPECT_GE(updates.last_grouped(), c.grouped) << c.what;
        EXPECT_FALSE(ours.broadphase.m_deferedcollide) << c.what;
    }
}

TEST(BroadphaseUpdates, WithoutThePoolOrTheScenesFilterNothingIsSet)
{
    broadphase_copy copy({{0.0, 0.0}});
    const btVector3 min(0.2, 0.0, -0.5);
    const std::vector<vx_broadphase_mover> movers{{copy.objects[0].get(), min, min + btVector3(1, 1, 1)}};
    vx_broadphase_updates updates;
    EXPECT_FALSE(updates.apply(copy.broadphase, movers, nullptr, nullptr));
    vx_worker_pool pool("broadphase_test", 1);
    copy.broadphase.getOverlappingPairCache()->setOverlapFilterCallback(nullptr);
    EXPECT_FALSE(updates.apply(copy.broadphase, movers, nullptr, &pool));
    btVector3 at_min;
    btVector3 at_max;
    copy.broadphase.getAabb(copy.objects[0]->getBroadphaseHandle(), at_min, at_max);
    EXPECT_EQ(at_min.x(), -0.5);
}

} // namespace
