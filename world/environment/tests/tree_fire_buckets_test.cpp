// The fire queries that look only at the burning trees near a point (the exposure and the water
// pass) against walks over every burning tree, kept here as the reference, on random groves: the
// same exposure to the bit, and after a water pass the same levels, burning lists, used particles
// and events in the same order, also when trees are lit and put out between queries.
#include "effects_audio/effects/particle_strip_set.h"
#include "world/environment/c_tree_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
namespace tree_fire_buckets_test
{

// Holds the tree manager's fire queries against plain walks over whole burning lists. plant_grove
// and light_some build seeded groves; fire_exposure_in_radius is then compared with
// walked_exposure, and apply_water_particles with walked_water, which changes its own group and
// returns the events it expects. The events of the manager's pass arrive through announcements as
// records that compare member by member. A water pass changes both trees and points, so that test
// needs two groves and two sprays, made by the same calls in the same order from engines with
// equal seeds.
struct announced
{
    std::int32_t kind = 0;
    std::uint64_t key = 0;
    std::uint32_t index = 0;
    tree_state state = 0;
    bool operator==(const announced&) const = default;
};

// Keeps the updates of trees in groups in the order they arrive, since the water test compares
// that order too. Falls and updates of dynamic trees are ignored.
class announcements final : public tree_peers
{
public:
    void announce_tree_fall(std::uint64_t, std::uint32_t, std::int32_t) override {}
    void announce_tree_update(std::int32_t kind, std::uint64_t key, std::uint32_t index,
                              tree_state state) override
    {
        list.push_back({kind, key, index, state});
    }
    void announce_dynamic_tree_update(std::int32_t, std::int32_t, tree_state) override {}
    std::vector<announced> list;
};

// Returns 1 at each call. plant_grove installs it as the manager's fire_random, so that source
// cannot make two groves differ.
int never()
{
    return 1;
}

double uniform(std::mt19937& random, double low, double high)
{
    return std::uniform_real_distribution<double>(low, high)(random);
}

// Draws from 0 to n - 1, both included. n must be at least 1: with 0 the upper end wraps to the
// largest 32-bit value.
std::uint32_t below(std::mt19937& random, std::uint32_t n)
{
    return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(random);
}

// Trees strewn over `x_span` x `z_span` metres from (x0, z0), a third of them in tight clumps
// (within 3 m of the one before), two in three lit at a level of their own; low levels are common
// so that water puts fires out.
std::vector<vx_vec3d> plant_grove(c_tree_manager& trees, std::mt19937& random, std::uint32_t count, double x0,
                                  double z0, double x_span, double z_span)
{
    std::vector<vx_vec3d> feet;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        vx_vec3d at{x0 + uniform(random, 0.0, x_span), uniform(random, 0.0, 4.0),
                    z0 + uniform(random, 0.0, z_span)};
        // The tree before may itself belong to a clump, so a chain of them can wander a little
        // outside the span. The first tree has none before it and skips this draw.
        if (!feet.empty() && below(random, 3) == 0)
            at = feet.back() +
                 vx_vec3d{uniform(random, -3.0, 3.0), uniform(random, -1.0, 1.0), uniform(random, -3.0, 3.0)};
        feet.push_back(at);
        trees.add_tree(at, 1.0f);
    }
    trees.fit_tree_states();
    trees.set_authority(true);
    trees.fire_random = &never;
    return feet;
}

void light_some(c_tree_manager& trees, std::mt19937& random, std::uint64_t key, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (below(random, 3) == 0)
            continue;
        // Half of the fires draw from 1 to 60 and half from 1 to 255. The 1 + keeps the level off
        // 0, which is the level of a tree that does not burn.
        const auto level =
            static_cast<std::uint8_t>(below(random, 2) == 0 ? 1 + below(random, 60) : 1 + below(random, 255));
        trees.ignite_tree(key, i, level, nullptr, nullptr);
    }
}

// The exposure as a walk over every burning tree of every group.
float walked_exposure(const c_tree_manager& trees, const std::vector<std::uint64_t>& keys,
                      const vx_vec3d& position, float reach)
{
    // The strongest single fire counts; exposures of several trees are not added up.
    float exposure = 0.0f;
    for (const std::uint64_t key : keys)
    {
        const tree_group* group = trees.find_group(key);
        if (group == nullptr)
            continue;
        // Tree positions are floats relative to the group's origin. Subtracting in double and
        // narrowing afterwards keeps the precision far from the world's origin, and as results are
        // compared to the bit, the order of these steps matters.
        const vx_vec3d o = group->origin();
        const float qx = static_cast<float>(position.x - o.x);
        const float qy = static_cast<float>(position.y - o.y);
        const float qz = static_cast<float>(position.z - o.z);
        const float reach_squared = reach * reach;
        for (const burning_tree_entry& entry : group->burning)
        {
            const vx_vec4& t = group->positions.at(entry.tree_index);
            const float dx = t.x - qx;
            const float dy = t.y - qy;
            const float dz = t.z - qz;
            const float d2 = dx * dx + dy * dy + dz * dz;
            // The negated comparison also skips a distance that is not a number. A tree exactly at
            // the reach is outside.
            if (!(d2 < reach_squared))
                continue;
            const float r =
                static_cast<float>(group->state_of(entry.tree_index) & tree_state_fire_mask) / 255.0f * reach;
            // A fire's own radius grows with its level: 51 of 255 with a reach of 30 gives 6. At
            // distance 3 the exposure is 1 - sqrt(9 / 36) = 0.5, and from 6 on it is nothing. The
            // strict comparison also keeps a radius of 0 out of the division.
            const float r2 = r * r;
            if (r2 > d2)
                exposure = std::max(exposure, 1.0f - std::sqrt(d2 / r2));
        }
    }
    return std::isfinite(exposure) ? std::clamp(exposure, 0.0f, 1.0f) : 0.0f;
}

TEST(tree_fire_buckets, exposure_matches_the_walk_over_every_burning_tree)
{
    const float reaches[] = {2.0f, 4.0f, 8.0f, 30.0f, 60.0f, 250.0f};
    for (std::uint32_t seed = 1; seed <= 6; ++seed)
    {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        c_tree_manager trees;
        // Across the cell border at x = 250: two groups, one of them wide and sparse.
        const std::vector<vx_vec3d> feet = plant_grove(trees, random, 400, -200.0, -100.0, 700.0, 300.0);
        const std::vector<std::uint64_t> keys = {tree_cell_key(0, 0), tree_cell_key(1, 0)};
        for (const std::uint64_t key : keys)
            light_some(trees, random, key, trees.find_group(key)->tree_count());
        for (int round = 0; round < 3; ++round)
        {
            for (int q = 0; q < 300; ++q)
            {
                const vx_vec3d& foot = feet[below(random, static_cast<std::uint32_t>(feet.size()))];
                const float reach = reaches[below(random, 6)];
                // The offset on x and z scales with the reach, up to 3 for a reach of 2 and 375
                // for 250, so a query can land inside or outside the reach of the tree it starts
                // from.
                const vx_vec3d at =
                    foot + vx_vec3d{uniform(random, -1.5, 1.5) * reach, uniform(random, -3.0, 6.0),
                                    uniform(random, -1.5, 1.5) * reach};
                const float expected = walked_exposure(trees, keys, at, reach);
                const float got = trees.fire_exposure_in_radius(at, reach);
                // Bit patterns are stricter than ==, which would take 0 and -0 as equal.
                ASSERT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(expected))
                    << "round " << round << ", query " << q << ": " << got << " for " << expected;
            }
            // Fires lit and put out between rounds: the next queries see the lists as they are.
            for (const std::uint64_t key : keys)
            {
                tree_group& group = *trees.find_group(key);
                // below needs a count of at least 1, so the list is checked for being empty before
                // each draw.
                for (int k = 0; k < 20 && !group.burning.empty(); ++k)
                    trees.extinguish_tree(key,
                                          group.burning.at(below(random, group.burning.size())).tree_index);
                // Relights only among the first quarter of the indices; fires put out beyond it
                // stay out in later rounds.
                light_some(trees, random, key, group.tree_count() / 4);
            }
        }
    }
}

// The old water pass over one group: every unused point near the group tests every burning tree in
// list order. Returns the announcements the pass would make.
std::vector<announced> walked_water(tree_group& group, particle_strip_set& strips)
{
    // Trees in the order of their first hit. Each is entered once however many points reach it,
    // and the events are made from this list after the walk.
    std::vector<std::uint32_t> changed;
    // Widened by 4, the distance at which a point reaches a tree (16 is its square below), so a
    // point just outside the bounds can still hit a tree at their edge.
    const vx_vec3d reach_min = group.bounds_min - vx_vec3d{4.0, 4.0, 4.0};
    const vx_vec3d reach_max = group.bounds_max + vx_vec3d{4.0, 4.0, 4.0};
    // Overlap of two boxes, shared faces included. A single point is passed as a box of no size,
    // with its position for both corners.
    const auto inside =
        [](const vx_vec3d& a_min, const vx_vec3d& a_max, const vx_vec3d& b_min, const vx_vec3d& b_max)
    {
        return a_min.x <= b_max.x && b_min.x <= a_max.x && a_min.y <= b_max.y && b_min.y <= a_max.y &&
               a_min.z <= b_max.z && b_min.z <= a_max.z;
    };
    const vx_vec3d o = group.origin();
    for (const vx_shared_ptr<particle_strip>& strip : strips.strips)
    {
        if (!inside(strip->bounds_min, strip->bounds_max, reach_min, reach_max))
            continue;
        for (particle_strip_point& point : strip->points)
        {
            const vx_vec3d& q = point.position;
            // Checked only once per point. A fresh point goes on through the whole burning list
            // and can hit several trees, although doused is set at the first.
            if (point.doused != 0 || !inside(q, q, reach_min, reach_max))
                continue;
            const float qx = static_cast<float>(q.x - o.x);
            const float qy = static_cast<float>(q.y - o.y);
            const float qz = static_cast<float>(q.z - o.z);
            // j moves on only when the entry stays. After erase_burning the same slot is read
            // again, because another entry may have taken it and would otherwise be skipped.
            std::uint32_t j = 0;
            while (j < group.burning.size())
            {
                const std::uint32_t n = group.burning.at(j).tree_index;
                const vx_vec4& t = group.positions.at(n);
                const float dx = t.x - qx;
                const float dy = t.y - qy;
                const float dz = t.z - qz;
                // The second test keeps a tree without a state entry away from the access to
                // states below.
                if (!(dx * dx + dy * dy + dz * dz < 16.0f) || n >= group.states.size())
                {
                    ++j;
                    continue;
                }
                point.doused = 1;
                tree_state& state = group.states.at(n);
                if (std::find(changed.begin(), changed.end(), n) == changed.end())
                    changed.push_back(n);
                const std::uint8_t level = state & tree_state_fire_mask;
                // A hit takes off 25, and a level of 25 or less goes out instead of wrapping below
                // 0. Level 60 becomes 35, then 10, and is out at the third hit. In both cases the
                // other bits of the state are kept.
                if (level <= 25)
                {
                    state = static_cast<tree_state>(state & ~tree_state_fire_mask);
                    group.erase_burning(j);
                    continue;
                }
                state = static_cast<tree_state>((state & ~tree_state_fire_mask) | (level - 25));
                ++j;
            }
        }
    }
    std::vector<announced> said;
    for (const std::uint32_t n : changed)
    {
        // Read after the walk, so a tree that was weakened first and put out later is announced
        // once, as extinguished.
        const tree_state state = group.state_of(n);
        said.push_back({(state & tree_state_fire_mask) == 0 ? tree_update_extinguished : tree_update_changed,
                        group.key, n, static_cast<tree_state>(state & tree_state_stream_mask)});
    }
    return said;
}

// Two strips of points about random feet, some low enough to reach them.
void spray_about(particle_strip_set& set, std::mt19937& random, const std::vector<vx_vec3d>& feet)
{
    // The bounds start inside out so that the first point sets both corners. They must be kept up
    // with the points: the walk rejects a whole strip by its bounds, and one left at these values
    // would overlap nothing.
    set.bounds_min = {1e30, 1e30, 1e30};
    set.bounds_max = {-1e30, -1e30, -1e30};
    for (int s = 0; s < 2; ++s)
    {
        particle_strip& strip = *set.strips.push_back(vx_make_shared<particle_strip>());
        strip.bounds_min = {1e30, 1e30, 1e30};
        strip.bounds_max = {-1e30, -1e30, -1e30};
        for (int i = 0; i < 400; ++i)
        {
            const vx_vec3d& foot = feet[below(random, static_cast<std::uint32_t>(feet.size()))];
            const vx_vec3d p = foot + vx_vec3d{uniform(random, -6.0, 6.0), uniform(random, -2.0, 5.0),
                                               uniform(random, -6.0, 6.0)};
            strip.points.emplace_back().position = p;
            strip.bounds_min = {std::min(strip.bounds_min.x, p.x), std::min(strip.bounds_min.y, p.y),
                                std::min(strip.bounds_min.z, p.z)};
            strip.bounds_max = {std::max(strip.bounds_max.x, p.x), std::max(strip.bounds_max.y, p.y),
                                std::max(strip.bounds_max.z, p.z)};
        }
        set.bounds_min = {std::min(set.bounds_min.x, strip.bounds_min.x),
                          std::min(set.bounds_min.y, strip.bounds_min.y),
                          std::min(set.bounds_min.z, strip.bounds_min.z)};
        set.bounds_max = {std::max(set.bounds_max.x, strip.bounds_max.x),
                          std::max(set.bounds_max.y, strip.bounds_max.y),
                          std::max(set.bounds_max.z, strip.bounds_max.z)};
    }
}

TEST(tree_fire_buckets, water_pass_matches_the_walk_over_every_burning_tree)
{
    for (std::uint32_t seed = 1; seed <= 8; ++seed)
    {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        // Two identical groves in one cell: one takes the water pass, the other the walk.
        c_tree_manager trees;
        c_tree_manager walked;
        std::mt19937 random(seed);
        // Goes through the same plant_grove and light_some calls as random; one extra draw on
        // either side would make the groves differ from there on.
        std::mt19937 twin(seed);
        const std::vector<vx_vec3d> feet = plant_grove(trees, random, 300, -240.0, -240.0, 120.0, 80.0);
        plant_grove(walked, twin, 300, -240.0, -240.0, 120.0, 80.0);
        const std::uint64_t key = tree_cell_key(0, 0);
        light_some(trees, random, key, 300);
        light_some(walked, twin, key, 300);
        tree_group& group = *trees.find_group(key);
        tree_group& reference = *walked.find_group(key);
        for (int pass = 0; pass < 3; ++pass)
        {
            SCOPED_TRACE(testing::Message() << "pass " << pass);
            // The points are new in each pass, while the groves carry over with the levels and
            // burning lists the last pass left.
            particle_strip_set set;
            particle_strip_set set_walked;
            // Seed 3 in pass 2 gives 302. With three passes no two pairs of seed and pass share a
            // number.
            std::mt19937 points(seed * 100 + static_cast<std::uint32_t>(pass));
            std::mt19937 points_twin(seed * 100 + static_cast<std::uint32_t>(pass));
            spray_about(set, points, feet);
            spray_about(set_walked, points_twin, feet);
            announcements heard;
            trees.apply_water_particles(set, &heard);
            const std::vector<announced> expected = walked_water(reference, set_walked);
            // Without an event the two sides could agree on having done nothing.
            ASSERT_FALSE(expected.empty());
            EXPECT_EQ(heard.list, expected);
            // Has to stop the test on a mismatch, because the loop below uses one size to index
            // both lists.
            ASSERT_EQ(group.burning.size(), reference.burning.size());
            // Slots are compared in order, since the order of the burning list decides the order
            // of hits, and so of events, in the next pass.
            for (std::uint32_t j = 0; j < group.burning.size(); ++j)
                EXPECT_EQ(group.burning.at(j).tree_index, reference.burning.at(j).tree_index) << "slot " << j;
            for (std::uint32_t i = 0; i < group.tree_count(); ++i)
                EXPECT_EQ(group.state_of(i), reference.state_of(i)) << "tree " << i;
            // The marks must agree too: a point used on one side only would show a hit that the
            // levels might not reveal.
            for (std::uint32_t s = 0; s < set.strips.size(); ++s)
            {
                for (std::uint32_t i = 0; i < set.strips.at(s)->points.size(); ++i)
                    EXPECT_EQ(set.strips.at(s)->points.at(i).doused,
                              set_walked.strips.at(s)->points.at(i).doused);
            }
        }
    }
}

} // namespace tree_fire_buckets_test
} // namespace
