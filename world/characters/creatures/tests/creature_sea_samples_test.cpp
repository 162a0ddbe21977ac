// The sea under many creatures read ahead, side by side: a pass reads the sample taken for it at
// the creature's very position, and reads the sea afresh for a creature that moved, for another
// pass's sample, and when too few creatures were there to take any.

#include "engine/core/vx_worker_pool.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/creatures/creature_sea_samples.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace
{

// A sea whose height names the position it was read at, and that counts its reads.
class counting_sea final : public vehicle_ocean
{
public:
    [[nodiscard]] ocean_surface_sample get_surface(const vx_vec3d& position) const override
    {
        reads.fetch_add(1, std::memory_order_relaxed);
        const double height = position.x * 0.5 + position.z * 0.25 + static_cast<double>(bias);
        return {{position.x, height, position.z},
                {0.0f, 0.0f, static_cast<float>(position.x)},
                static_cast<float>(height)};
    }
    mutable std::atomic<int> reads{0};
    // Changes what a fresh read gives, so a kept sample shows.
    float bias = 0.0f;
};

class CreatureSeaSamples : public ::testing::Test
{
protected:
    void make_creatures(std::uint32_t count)
    {
        for (std::uint32_t i = 0; i < count; ++i)
        {
            vx_mat4d at;
            at.set_translation({static_cast<double>(i), -1.0, static_cast<double>(i % 7)});
            owned.push_back(std::make_unique<c_scene_object_creature>(
                nullptr, at, static_cast<c_scene_object_creature::e_creature_type>(0), 1.0f, i + 1));
            creatures.push_back(owned.back().get());
        }
    }

    counting_sea sea;
    vx_worker_pool pool{"sea_test", 3};
    creature_sea_samples samples;
    std::vector<std::unique_ptr<c_scene_object_creature>> owned;
    std::vector<c_scene_object_creature*> creatures;
};

TEST_F(CreatureSeaSamples, APassReadsItsOwnSampleOnlyWhereItWasTaken)
{
    make_creatures(300);
    const std::uint64_t pass = samples.take(creatures, sea, &pool);
    ASSERT_NE(pass, 0u);
    EXPECT_EQ(sea.reads.load(), 300);
    // From here a fresh read differs from every taken sample.
    sea.bias = 100.0f;

    struct read_case
    {
        const char* what;
        std::uint32_t creature;
        vx_vec3d moved_by;
        std::uint64_t pass;
        bool taken;
    };
    const read_case cases[] = {
        {"in place, its pass", 10, {}, pass, true},
        {"moved a millimetre", 11, {0.001, 0.0, 0.0}, pass, false},
        {"moved up only", 12, {0.0, 2.0, 0.0}, pass, false},
        {"in place, no pass", 13, {}, 0, false},
        {"in place, an older pass", 14, {}, pass - 1, false},
    };
    for (const read_case& c : cases)
    {
        c_scene_object_creature& creature = *creatures[c.creature];
        const vx_vec3d at = creature.transform.translation() + c.moved_by;
        const int before = sea.reads.load();
        const ocean_surface_sample got = creature_sea_samples::read(creature, c.pass, &sea, at);
        const ocean_surface_sample fresh = sea.get_surface(at);
        EXPECT_EQ(sea.reads.load() - before, c.taken ? 1 : 2) << c.what;
        const double expected = c.taken ? fresh.point.y - 100.0 : fresh.point.y;
        EXPECT_EQ(got.point.y, expected) << c.what;
        EXPECT_EQ(got.wave_height == fresh.wave_height, !c.taken) << c.what;
    }

    // A zero's sign tells two positions apart: the sea is read again.
    c_scene_object_creature& zero = *creatures[0];
    ASSERT_EQ(zero.transform.translation().x, 0.0);
    const int before = sea.reads.load();
    (void)creature_sea_samples::read(zero, pass, &sea, {-0.0, -1.0, 0.0});
    EXPECT_EQ(sea.reads.load() - before, 1);

    // The next pass takes the sea again; the first pass's samples are no longer read.
    const std::uint64_t next = samples.take(creatures, sea, &pool);
    EXPECT_GT(next, pass);
    c_scene_object_creature& first = *creatures[10];
    EXPECT_EQ(creature_sea_samples::read(first, pass, &sea, first.transform.translation()).point.y,
              sea.get_surface(first.transform.translation()).point.y);
}

TEST_F(CreatureSeaSamples, FewCreaturesOrNoPoolTakeNothing)
{
    make_creatures(creature_sea_samples::default_side_by_side_from - 1);
    EXPECT_EQ(samples.take(creatures, sea, &pool), 0u);
    make_creatures(10);
    EXPECT_EQ(samples.take(creatures, sea, nullptr), 0u);
    EXPECT_EQ(sea.reads.load(), 0);
    samples.side_by_side_from = 1;
    EXPECT_NE(samples.take(creatures, sea, &pool), 0u);
    EXPECT_EQ(sea.reads.load(), static_cast<int>(creatures.size()));
}

} // namespace
