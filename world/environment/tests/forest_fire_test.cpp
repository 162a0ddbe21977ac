// Forest fires on one grove: thresholds, the level's course and its events, water jets (one
// event per tree and pass), flooding, felling, spreading downwind and its no-target flag, the
// wind's direction, nearest ignition, extinguishing everything, and a client applying the
// authority's events.
#include "effects_audio/effects/c_particle_manager.h"
#include "effects_audio/effects/particle_strip_set.h"
#include "engine/serialise/vx_binary_stream.h"
#include "world/environment/c_scene_weather.h"
#include "world/environment/c_tree_manager.h"
#include "world/environment/world_climate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

// One announcement as the recorder saw it. A standing tree is named by key and index, a fallen one
// by dynamic_id; dynamic tells which pair of fields counts, and the fields of the other stay 0.
// The recorder fills it by position, so the order of the fields matters.
struct tree_event
{
    bool dynamic = false;
    std::int32_t kind = 0;
    std::uint64_t key = 0;
    std::uint32_t index = 0;
    std::int32_t dynamic_id = 0;
    tree_state state = 0;
};

// Stands in for the other players: each announcement the manager makes is appended to one list in
// the order it was made. Tests clear the list after their setup, so that later counts cover only
// the step under test.
class event_recorder final : public tree_peers
{
public:
    void announce_tree_fall(std::uint64_t key, std::uint32_t index, std::int32_t id) override
    {
        // The announcement of a fall carries no state, so the entry holds 0 here whatever the
        // tree's level was. This is also the one standing-tree entry with an id.
        events.push_back({false, tree_update_fell, key, index, id, 0});
    }
    void announce_tree_update(std::int32_t kind, std::uint64_t key, std::uint32_t index,
                              tree_state state) override
    {
        events.push_back({false, kind, key, index, 0, state});
    }
    void announce_dynamic_tree_update(std::int32_t kind, std::int32_t id, tree_state state) override
    {
        events.push_back({true, kind, 0, 0, id, state});
    }
    [[nodiscard]] std::uint32_t count(std::int32_t kind, std::uint32_t index) const
    {
        // The key is not compared: trees with the same index in two groups would be counted
        // together, so a test over several cells must pick an index that only one of them has.
        std::uint32_t n = 0;
        for (const tree_event& e : events)
            n += (!e.dynamic && e.kind == kind && e.index == index) ? 1u : 0u;
        return n;
    }
    std::vector<tree_event> events;
};

// Weather and sea that are the same at every position. The tests change the fields between steps,
// and the manager reads the new values on its next step.
class fixed_climate final : public world_climate
{
public:
    float ocean_height_at(const vx_vec3d&) const override { return sea; }
    void weather_at(const vx_vec3d&, weather_sample& out) const override
    {
        out.rain = rain;
        out.wind_x = wind_x;
        out.wind_z = wind_z;
        out.wind_strength = wind_strength;
    }
    float air_temperature_at(const vx_vec3d&, bool) const override { return 20.0f; }
    float water_temperature_at(const vx_vec3d&) const override { return 10.0f; }

    // Far below the groves at height 1.5, so nothing floods until a test raises the sea.
    float sea = -100.0f;
    float rain = 0.0f;
    float wind_x = 0.0f;
    float wind_z = 0.0f;
    float wind_strength = 0.0f;
};

// A die for fire_random whose roll is never 0: burning trees neither fall nor spread, and their
// levels depend on the number of steps alone.
int never()
{
    return 1;
}
// A die that rolls 0 each time, which makes every chance of falling or spreading come true on the
// first step that allows it.
int always()
{
    return 0;
}

const std::uint64_t home = tree_cell_key(0, 0);

// One manager with the recorder, the climate and the particles it works with. Tests plant first
// and then change the authority or the die, because planting sets both.
class ForestFire : public ::testing::Test
{
protected:
    // Trees 0..count-1 at (10 + spacing i, 1.5, 20), all in cell (0, 0), fitted.
    tree_group& plant(std::uint32_t count, double spacing = 5.0)
    {
        // A tree's index is its place in the order of adding within its cell. Trees that a test
        // adds to the cell before planting take the lower indices and shift these.
        for (std::uint32_t i = 0; i < count; ++i)
            trees.add_tree({10.0 + spacing * i, 1.5, 20.0}, 1.0f);
        // States are fitted only after the last tree is added, and before any test lights one.
        trees.fit_tree_states();
        trees.set_authority(true);
        // Set on each planting, so a test that wants falls or spreading must assign its own die
        // afterwards.
        trees.fire_random = &never;
        return *trees.find_group(home);
    }
    // Built anew on each call, so it takes up the current value of client; the climate goes in by
    // pointer, and changes to it need no new world.
    tree_world world() { return {nullptr, &particles, &peers, !client, &climate, nullptr, {}}; }
    void fire_steps(std::uint32_t n)
    {
        for (std::uint32_t i = 0; i < n; ++i)
            trees.update_fires(world());
    }
    // A strip set with the points, every one unused.
    void spray(particle_strip_set& set, const std::vector<vx_vec3d>& points)
    {
        particle_strip& strip = *set.strips.push_back(vx_make_shared<particle_strip>());
        // The bounds start inside out, so the first point sets both corners. For one point p, both
        // end at p; with no points they stay inverted and enclose nothing.
        set.bounds_min = {1e30, 1e30, 1e30};
        set.bounds_max = {-1e30, -1e30, -1e30};
        for (const vx_vec3d& p : points)
        {
            particle_strip_point& point = strip.points.emplace_back();
            point.position = p;
            set.bounds_min = {std::min(set.bounds_min.x, p.x), std::min(set.bounds_min.y, p.y),
                              std::min(set.bounds_min.z, p.z)};
            set.bounds_max = {std::max(set.bounds_max.x, p.x), std::max(set.bounds_max.y, p.y),
                              std::max(set.bounds_max.z, p.z)};
        }
        // The set has just this one strip, so both have the same bounds.
        strip.bounds_min = set.bounds_min;
        strip.bounds_max = set.bounds_max;
    }
    // The low byte of a state is the fire's level, 0 for no fire; the flags such as burnt and
    // no-spread lie above it and are cut off here.
    static std::uint8_t level(const tree_group& group, std::uint32_t i) { return group.state_of(i) & 0xFF; }

    c_particle_manager particles;
    c_tree_manager trees;
    event_recorder peers;
    fixed_climate climate;
    bool client = false;
};

TEST(ForestFireThreshold, RainRaisesTheLevelAFireMustPass)
{
    // The threshold is 100 plus 100 times the rain held to 0..1, cut to a whole number: 0.999
    // gives 199.9 and so 199. Rain that is not finite counts as none, which is why infinity gives
    // 100 while 7 gives 200.
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float rain;
        std::int32_t threshold;
    } cases[] = {{0.0f, 100}, {1.0f, 200},  {0.999f, 199},
                 {0.5f, 150}, {-3.0f, 100}, {7.0f, 200},
                 {inf, 100},  {-inf, 100},  {std::numeric_limits<float>::quiet_NaN(), 100}};
    for (const auto& c : cases)
        EXPECT_EQ(tree_fire_spread_threshold(c.rain), c.threshold) << c.rain;
}

TEST_F(ForestFire, ATreeBurnsUpThroughAndOutWithOneEventAtEachTurn)
{
    tree_group& group = plant(1);
    ASSERT_TRUE(trees.ignite_tree(group, 0, 1, &particles, &peers));
    // A step raises the level by one: 1 + 253 = 254, still short of the turn, and plain steps send
    // no event.
    fire_steps(253);
    EXPECT_EQ(level(group, 0), 254);
    EXPECT_EQ(peers.count(tree_update_changed, 0), 0u);
    fire_steps(1);
    EXPECT_EQ(group.state_of(0), tree_state_burnt | 255);
    EXPECT_EQ(peers.count(tree_update_changed, 0), 1u);
    // At the turn the tree passes from the standing trees to the burnt ones, so both have to be
    // rebuilt.
    EXPECT_TRUE(group.standing.dirty && group.burnt.dirty);
    // Past the turn the same step lowers the level: 255 - 254 = 1. The next one reaches 0, which
    // ends the fire and leaves only the burnt flag.
    fire_steps(254);
    EXPECT_EQ(level(group, 0), 1);
    EXPECT_EQ(peers.count(tree_update_extinguished, 0), 0u);
    fire_steps(1);
    EXPECT_EQ(group.state_of(0), tree_state_burnt);
    EXPECT_TRUE(group.burning.empty());
    EXPECT_EQ(peers.count(tree_update_ignited, 0), 1u);
    EXPECT_EQ(peers.count(tree_update_changed, 0), 1u);
    EXPECT_EQ(peers.count(tree_update_extinguished, 0), 1u);
    // The group's own list is already empty, but the group leaves the manager's list of burning
    // groups by this call.
    trees.prune_burning_groups();
    EXPECT_TRUE(trees.burning_groups().empty());
    // Burnt and out: never lit again by a flame.
    EXPECT_FALSE(trees.ignite_nearest_tree(group.foot(0), 1.0f, &peers, &particles));
}

// A particle takes 25 off each burning tree in reach, and a level of 25 or less ends at 0 instead
// of wrapping round: 30 becomes 5, 26 becomes 1, 25 and 20 go out.
TEST_F(ForestFire, WaterLowersEveryTreeWithin4MetresAndPutsOutLowFires)
{
    struct water_case
    {
        const char* name;
        std::uint8_t level_a;
        std::uint8_t level_b;
        std::uint8_t after_a;
        std::uint8_t after_b;
        std::int32_t kind_a;
        std::int32_t kind_b;
    };
    const water_case cases[] = {
        {"two at 30", 30, 30, 5, 5, tree_update_changed, tree_update_changed},
        {"20 goes out", 20, 200, 0, 175, tree_update_extinguished, tree_update_changed},
        {"25 goes out", 25, 26, 0, 1, tree_update_extinguished, tree_update_changed},
    };
    for (const water_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty manager, so the new trees again get indices 0 and 1. The
        // group of the previous case is gone, and the reference is taken afresh from planting.
        trees.destroy();
        peers.events.clear();
        tree_group& group = plant(2, 6.0);
        ASSERT_TRUE(trees.ignite_tree(group, 0, c.level_a, &particles, &peers));
        ASSERT_TRUE(trees.ignite_tree(group, 1, c.level_b, &particles, &peers));
        // Drops the two ignition events, so the two events expected below are those of the water.
        peers.events.clear();
        // Halfway between the two feet, 3.9 m from each (3 m along x, 2.49 m up).
        particle_strip_set set;
        spray(set, {{13.0, 1.5 + std::sqrt(3.9 * 3.9 - 9.0), 20.0}});
        trees.apply_water_particles(set, &peers);
        EXPECT_EQ(level(group, 0), c.after_a);
        EXPECT_EQ(level(group, 1), c.after_b);
        EXPECT_EQ(group.burning.size(), (c.after_a != 0 ? 1u : 0u) + (c.after_b != 0 ? 1u : 0u));
        ASSERT_EQ(peers.events.size(), 2u);
        EXPECT_EQ(peers.count(c.kind_a, 0), 1u);
        EXPECT_EQ(peers.count(c.kind_b, 1), 1u);
        // The pass marks the point in the set itself. That mark is what makes the second pass over
        // the same set leave the levels alone.
        EXPECT_EQ(set.strips.at(0)->points.at(0).doused, 1);
        // A used particle douses nothing more.
        trees.apply_water_particles(set, &peers);
        EXPECT_EQ(level(group, 1), c.after_b);
    }
}

// Each particle that lowers a level would send its own event; a pass sends each tree's final state
// once, and the levels end as the per-particle rule leaves them.
TEST_F(ForestFire, AThousandParticlesOnTwoTreesSendOneEventPerTree)
{
    // Feet at x 10, 16 and 22. A point 1.5 m above one foot is about 6.2 m from the next, beyond
    // the reach of 4 m, so each point can act on one tree only.
    tree_group& group = plant(3, 6.0);
    ASSERT_TRUE(trees.ignite_tree(group, 0, 255, &particles, &peers));
    ASSERT_TRUE(trees.ignite_tree(group, 1, 240, &particles, &peers));
    ASSERT_TRUE(trees.ignite_tree(group, 2, 255, &particles, &peers));
    peers.events.clear();
    std::vector<vx_vec3d> points;
    // 1,000 points by tree 0 and tree 1, none within 4 m of tree 2; the first ten reach a tree.
    for (std::uint32_t i = 0; i < 1000; ++i)
        points.push_back(i % 2 == 0 ? vx_vec3d{10.0, 3.0, 20.0} : vx_vec3d{16.0, 3.0, 20.0});
    particle_strip_set set;
    spray(set, points);
    trees.apply_water_particles(set, &peers);
    // Per particle: tree 0 is at 5 after ten and goes out at its eleventh; tree 1 at its tenth.
    EXPECT_EQ(level(group, 0), 0);
    // 240 - 9 * 25 = 15, and the tenth particle takes the rest; tree 0 has 255 - 10 * 25 = 5 left
    // for its eleventh.
    EXPECT_EQ(level(group, 1), 0);
    EXPECT_EQ(level(group, 2), 255);
    EXPECT_EQ(group.burning.size(), 1u);
    EXPECT_EQ(peers.count(tree_update_extinguished, 0), 1u);
    EXPECT_EQ(peers.count(tree_update_extinguished, 1), 1u);
    EXPECT_EQ(peers.events.size(), 2u);
    // The mark is a bit of the state itself. Left set, it would show up in every later comparison
    // of whole states.
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(group.state_of(i) & tree_state_water_mark, 0) << "the pass's mark is cleared";

    // A pass that only lowers levels sends kind 3 with the final level.
    ASSERT_TRUE(trees.ignite_tree(group, 0, 255, &particles, &peers));
    peers.events.clear();
    particle_strip_set three;
    spray(three, {{10.0, 3.0, 20.0}, {10.0, 3.0, 20.0}, {10.0, 3.0, 20.0}});
    trees.apply_water_particles(three, &peers);
    ASSERT_EQ(peers.events.size(), 1u);
    EXPECT_EQ(peers.events.at(0).kind, tree_update_changed);
    // 255 - 3 * 25 = 180: the one event holds the result of all three particles, not the first
    // step to 230.
    EXPECT_EQ(peers.events.at(0).state, 180);
}

TEST_F(ForestFire, TheSeaFloodsAGroupWhoseCornersLieUnderIt)
{
    tree_group& group = plant(4);
    for (std::uint32_t i = 0; i < 4; ++i)
        ASSERT_TRUE(trees.ignite_tree(group, i, 50, &particles, &peers));
    peers.events.clear();
    // The bounds' floor is 1.5: 3.4 m of sea does not pass 1.5 + 2, and 4.6 m covers the trunks.
    climate.sea = 3.4f;
    // The sea lies 1.9 m above the floor of 1.5, under the 2 m it has to pass, so the fires only
    // step on from 50 to 51.
    fire_steps(1);
    EXPECT_EQ(group.burning.size(), 4u);
    climate.sea = 1.5f + 3.0f + 0.1f;
    fire_steps(1);
    // All four go out in a single step, so the walk over the burning list must not skip entries
    // while it removes them.
    EXPECT_TRUE(group.burning.empty());
    // The list was not cleared between the two steps, so this also shows that the first one sent
    // nothing.
    EXPECT_EQ(peers.events.size(), 4u);
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(peers.count(tree_update_extinguished, i), 1u);
}

TEST_F(ForestFire, ABurntTreeFallsWhenTheDieSaysSo)
{
    tree_group& group = plant(2);
    ASSERT_TRUE(trees.ignite_tree(group, 0, 255, &particles, &peers));
    // The flag puts tree 0 in the second half of its fire, where the level sinks and the tree may
    // fall.
    group.states.at(0) |= tree_state_burnt;
    ASSERT_TRUE(trees.ignite_tree(group, 1, 100, &particles, &peers));
    // Tree 1 steps to 101, past the dry threshold of 100, and the die always says yes; the mark
    // keeps it from trying to spread.
    group.states.at(1) |= tree_state_no_spread;
    peers.events.clear();
    trees.fire_random = &always;
    fire_steps(1);
    // Only the burnt tree falls; it keeps its fire as a fallen tree, announced with id 0.
    EXPECT_NE(group.state_of(0) & tree_state_fallen, 0);
    EXPECT_EQ(group.state_of(1) & tree_state_fallen, 0);
    ASSERT_EQ(trees.dynamic_tree_list().size(), 1u);
    // The step lowers the level from 255 to 254 and the fallen tree takes that level over.
    EXPECT_EQ(trees.dynamic_tree_list().at(0).state & 0xFF, 254);
    ASSERT_FALSE(peers.events.empty());
    EXPECT_EQ(peers.events.at(0).kind, tree_update_fell);
    EXPECT_EQ(trees.next_dynamic_id(), 1);
    // The entry of the fallen tree has left the group's list; the one that remains is tree 1.
    EXPECT_EQ(group.burning.size(), 1u);
}

TEST_F(ForestFire, FireSpreadsDownwindOrMarksTheSourceWithNoTarget)
{
    // Trees at 10, 15 and 40: from tree 0 with the wind east at strength 1 the target point is 15.
    trees.add_tree({40.0, 1.5, 20.0}, 1.0f);
    tree_group& group = plant(2);
    climate.wind_x = 1.0f;
    climate.wind_strength = 1.0f;
    // The tick turns the climate's wind into wind_offset, which the fire step uses to place its
    // target, so it has to come before update_fires.
    trees.tick({nullptr, &particles, &peers, true, &climate, nullptr, {}});
    ASSERT_EQ(trees.wind_offset.x, 1.0);
    const std::uint32_t source = 1; // (10, 1.5, 20): planted after the tree at 40.
    // 101 is above the threshold of 100 for no rain, so the source may spread on its very next
    // step.
    ASSERT_TRUE(trees.ignite_tree(group, source, 101, &particles, &peers));
    peers.events.clear();
    trees.fire_random = &always;
    trees.update_fires(world());
    EXPECT_NE(level(group, 2), 0) << "the tree 5 m downwind caught";
    EXPECT_EQ(peers.count(tree_update_ignited, 2), 1u);
    EXPECT_EQ(group.state_of(source) & tree_state_no_spread, 0);

    // Nothing unburnt within 10 m of the target: the source is marked and stops trying.
    trees.extinguish_tree(group, 2, -1, &peers);
    // With this tree burnt, the candidates are gone: the source is itself on fire, and the tree at
    // 40 is 25 m from the target point at 15.
    group.states.at(2) |= tree_state_burnt;
    trees.update_fires(world());
    EXPECT_NE(group.state_of(source) & tree_state_no_spread, 0);
    // The mark stays through putting out, relighting and the state stream.
    ASSERT_TRUE(trees.extinguish_tree(group, source, -1, &peers));
    ASSERT_TRUE(trees.ignite_tree(group, source, 150, &particles, &peers));
    EXPECT_EQ(group.state_of(source), tree_state_no_spread | 150);
    std::vector<std::uint8_t> bytes;
    {
        // The writer ends with this block. The reader below holds a span over bytes, which must
        // not grow while the span is in use.
        vx_binary_stream out(vx_binary_output{bytes});
        trees.write_tree_states(out);
    }
    c_tree_manager copy;
    // The same trees in the same order as above, so that index 1 is again the tree at x 10 when
    // the states are read back.
    copy.add_tree({40.0, 1.5, 20.0}, 1.0f);
    copy.add_tree({10.0, 1.5, 20.0}, 1.0f);
    copy.add_tree({15.0, 1.5, 20.0}, 1.0f);
    copy.fit_tree_states();
    vx_binary_stream in(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
    copy.read_tree_states(in, nullptr);
    EXPECT_EQ(copy.find_group(home)->state_of(source), tree_state_no_spread | 150);
}

TEST_F(ForestFire, TheWindTurnsOnlyPastAboutEightDegreesAndBlendsOver100Ticks)
{
    plant(1);
    const struct
    {
        const char* name;
        double degrees;
        bool turns;
    } cases[] = {{"5 degrees", 5.0, false}, {"10 degrees", 10.0, true}, {"opposite", 180.0, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from a wind along +z whose blend is complete; y of this two-part vector
        // holds the world's z.
        trees.current_wind = {0.0f, 1.0f};
        trees.previous_wind = {0.0f, 1.0f};
        trees.wind_blend = 1.0f;
        const double a = c.degrees * 3.14159265358979 / 180.0;
        // The length of 7 must not matter: the direction is normalised, and the strength alone
        // scales the offset.
        climate.wind_x = static_cast<float>(std::sin(a) * 7.0);
        climate.wind_z = static_cast<float>(std::cos(a) * 7.0);
        climate.wind_strength = 0.5f;
        trees.tick({nullptr, &particles, &peers, true, &climate, nullptr, {}});
        EXPECT_EQ(trees.current_wind.y != 1.0f, c.turns);
        // A turn starts the blend again and the same tick already adds its first hundredth;
        // without a turn it stays complete at 1.
        EXPECT_FLOAT_EQ(trees.wind_blend, c.turns ? 0.01f : 1.0f);
        // The offset follows the climate's wind at once, even below the turning angle: at 5
        // degrees x is 0.087 * 0.5, about 0.044, while current_wind stays put.
        EXPECT_NEAR(trees.wind_offset.x, std::sin(a) * 0.5, 1e-6);
        EXPECT_NEAR(trees.wind_offset.z, std::cos(a) * 0.5, 1e-6);
    }
    // Wind that is not finite counts as still air from +x.
    climate.wind_x = std::numeric_limits<float>::quiet_NaN();
    trees.tick({nullptr, &particles, &peers, true, &climate, nullptr, {}});
    EXPECT_EQ(trees.wind_offset.x, 0.0);
    EXPECT_TRUE(std::isfinite(trees.wind_offset.z));
}

TEST_F(ForestFire, NearestIgnitionLooksOnlyInItsOwnCellAndWithinTheRadius)
{
    // Cell 0 ends at x 250: (249.95, 2, 20) is in it, the tree at 250.2 (0.25 m away) is not.
    trees.add_tree({249.9, 2.0, 20.0}, 1.0f);
    trees.add_tree({250.2, 2.0, 20.0}, 1.0f);
    trees.add_tree({248.45, 2.0, 20.0}, 1.0f);
    trees.fit_tree_states();
    trees.set_authority(true);
    tree_group& west = *trees.find_group(home);
    tree_group& east = *trees.find_group(tree_cell_key(1, 0));
    // The nearest tree, 0.05 m from the first point, is burnt and so no candidate. That leaves the
    // one at 248.45, index 1 of this cell.
    west.states.at(0) |= tree_state_burnt;
    EXPECT_FALSE(trees.ignite_nearest_tree({249.95, 2.0, 20.0}, 1.0f, &peers, &particles))
        << "the tree 1.5 m away stays standing, and the next cell is never searched";
    EXPECT_TRUE(east.burning.empty());
    EXPECT_TRUE(west.burning.empty());
    EXPECT_TRUE(peers.events.empty());
    // From 249.0 the tree at 248.45 is 0.55 m away and catches; the burnt one at 0.9 m is in reach
    // too but is passed over.
    EXPECT_TRUE(trees.ignite_nearest_tree({249.0, 2.0, 20.0}, 1.0f, &peers, &particles));
    EXPECT_EQ(peers.count(tree_update_ignited, 1), 1u);
}

TEST_F(ForestFire, ExtinguishingEverythingPutsOutEachTreeOnceAndTheFallenOnes)
{
    tree_group& group = plant(3);
    tree_world w = world();
    for (std::uint32_t i = 0; i < 3; ++i)
        ASSERT_TRUE(trees.ignite_tree(group, i, 60, &particles, &peers));
    // Felling moves the fire along with the tree: level 60 goes to the fallen tree with id 7, and
    // the group's burning list keeps trees 0 and 1.
    ASSERT_TRUE(trees.fell_tree(&group, 2, 7, w));
    ASSERT_EQ(trees.dynamic_tree_list().at(0).state & 0xFF, 60);
    peers.events.clear();
    trees.extinguish_all(&peers);
    EXPECT_TRUE(trees.burning_groups().empty());
    EXPECT_EQ(level(group, 0) + level(group, 1), 0);
    EXPECT_EQ(trees.dynamic_tree_list().at(0).state & 0xFF, 0);
    EXPECT_FALSE(trees.dynamic_tree_list().at(0).effect);
    ASSERT_EQ(peers.events.size(), 3u);
    // The burning list is emptied from its end, and the fallen trees follow after the groups.
    EXPECT_EQ(peers.events.at(0).index, 1u) << "last entry first";
    EXPECT_EQ(peers.events.at(1).index, 0u);
    EXPECT_TRUE(peers.events.at(2).dynamic);
}

// The authority's events, applied by a client's manager, leave the same states; effects follow.
TEST_F(ForestFire, AClientFollowsTheAuthoritysEvents)
{
    tree_group& group = plant(3);
    c_tree_manager mirror;
    c_particle_manager mirror_particles;
    for (std::uint32_t i = 0; i < 3; ++i)
        mirror.add_tree({10.0 + 5.0 * i, 1.5, 20.0}, 1.0f);
    mirror.fit_tree_states();
    mirror.set_authority(false);
    tree_group& copy = *mirror.find_group(home);
    // How many recorded events the mirror has had. It only moves forward, so this test must not
    // clear the recorder's list, or new events would be missed.
    std::size_t sent = 0;
    const auto forward = [&]
    {
        for (; sent < peers.events.size(); ++sent)
        {
            const tree_event& e = peers.events.at(sent);
            if (e.dynamic)
                mirror.apply_update_tree_dynamic(e.dynamic_id, e.state, &mirror_particles);
            else if (e.kind != tree_update_fell)
                mirror.apply_update_tree(e.kind, copy, e.index, e.state, &mirror_particles);
        }
    };
    ASSERT_TRUE(trees.ignite_tree(group, 0, 1, &particles, &peers));
    ASSERT_TRUE(trees.ignite_tree(group, 1, 200, &particles, &peers));
    forward();
    // Both step their levels; the authority's events settle the turns.
    for (std::uint32_t i = 0; i < 60; ++i)
    {
        trees.update_fires(world());
        mirror.update_fires_mirror(nullptr);
        // Forwarded after both have stepped: an event carries the level after the authority's
        // step, and a mirror that stepped after applying it would be one level ahead.
        forward();
    }
    EXPECT_EQ(copy.state_of(1), group.state_of(1));
    ASSERT_TRUE(trees.extinguish_tree(group, 1, -1, &peers));
    ASSERT_TRUE(trees.fell_tree(&group, 2, 4, world()));
    // Before the next forward, because the event of the fallen tree names it by id 4, and the
    // mirror must already hold a tree with that id.
    ASSERT_TRUE(
        mirror.fell_tree(&copy, 2, 4, {nullptr, &mirror_particles, nullptr, false, nullptr, nullptr, {}}));
    ASSERT_TRUE(trees.ignite_dynamic_tree(4, 90, &peers, &particles));
    forward();
    EXPECT_EQ(copy.state_of(0), group.state_of(0));
    EXPECT_EQ(copy.state_of(1), group.state_of(1));
    // Only tree 0 is left: tree 1 was put out, and tree 2 was lit only after its fall, which puts
    // its fire on the fallen tree.
    ASSERT_EQ(copy.burning.size(), 1u);
    EXPECT_TRUE(copy.burning.at(0).effect) << "an effect per burning tree";
    EXPECT_EQ(mirror.dynamic_tree_list().at(0).state, trees.dynamic_tree_list().at(0).state);
    EXPECT_TRUE(mirror.dynamic_tree_list().at(0).effect);
    // Put out: effects released.
    mirror.apply_update_tree(tree_update_extinguished, copy, 0, 0, &mirror_particles);
    mirror.apply_update_tree_dynamic(4, 0, &mirror_particles);
    EXPECT_TRUE(copy.burning.empty());
    EXPECT_FALSE(mirror.dynamic_tree_list().at(0).effect);

    // What the wire may carry wrongly changes nothing, and undefined bits are dropped.
    const tree_state before = copy.state_of(1);
    EXPECT_FALSE(mirror.apply_update_tree(4, copy, 1, 40, &mirror_particles));
    EXPECT_FALSE(mirror.apply_update_tree(-1, copy, 1, 40, &mirror_particles));
    // The mirror has trees 0 to 2, so index 3 is the first one out of range.
    EXPECT_FALSE(mirror.apply_update_tree(tree_update_ignited, copy, 3, 40, &mirror_particles));
    EXPECT_FALSE(mirror.apply_update_tree_dynamic(99, 40, &mirror_particles));
    EXPECT_EQ(copy.state_of(1), before);
    // 0xF828 holds level 0x28 = 40 in its low byte; the bits of 0xF800 are dropped before the
    // state is stored.
    EXPECT_TRUE(mirror.apply_update_tree(tree_update_ignited, copy, 1, 0xF828, &mirror_particles));
    EXPECT_EQ(copy.state_of(1), 0x0028);
    // And the authority applies nothing of them.
    EXPECT_FALSE(trees.apply_update_tree(tree_update_ignited, group, 0, 5, &particles));
}

TEST_F(ForestFire, TheClientsFireStepOnlyStepsLevels)
{
    client = true;
    tree_group& group = plant(2);
    trees.set_authority(false);
    // A die that would allow felling and spreading, together with a sea at 50 m: the mirror's step
    // has to ignore all of it.
    trees.fire_random = &always;
    ASSERT_TRUE(trees.ignite_tree(group, 0, 254, &particles, &peers));
    climate.sea = 50.0f;
    trees.update_fires_mirror(&peers);
    EXPECT_EQ(group.state_of(0), tree_state_burnt | 255) << "no flooding, no felling";
    EXPECT_EQ(level(group, 1), 0) << "no spreading";
    // The list was never cleared, so this covers the ignition above as well: without the
    // authority, lighting a tree announces nothing even when peers are given.
    EXPECT_TRUE(peers.events.empty());
}

// A fire's exposure falls evenly from 1 at the foot to 0 at reach * level / 255. Level 51 is a
// fifth, so a reach of 60 becomes 12 and 6 m away gives 0.5; at level 255 it takes 30 m. Height
// counts as distance too: 4 m above the foot with a reach of 8 is also 0.5.
TEST_F(ForestFire, ExposureReachesTheLevelsShareOfTheReachAroundEachFoot)
{
    tree_group& group = plant(2, 100.0);
    ASSERT_TRUE(trees.ignite_tree(group, 0, 255, &particles, &peers));
    ASSERT_TRUE(trees.ignite_tree(group, 1, 51, &particles, &peers));
    const struct
    {
        vx_vec3d at;
        float reach;
        float exposure;
    } cases[] = {
        {{10.0, 1.5, 20.0}, 60.0f, 1.0f},  {{10.0, 1.5, 50.0}, 60.0f, 0.5f}, {{10.0, 1.5, 80.0}, 60.0f, 0.0f},
        {{110.0, 1.5, 26.0}, 60.0f, 0.5f}, {{10.0, 5.5, 20.0}, 8.0f, 0.5f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(trees.fire_exposure_in_radius(c.at, c.reach), c.exposure, 1e-5f);
    // Gives the same result as the last case, whose reach of 8 was passed in.
    EXPECT_NEAR(trees.fire_exposure_at({10.0, 5.5, 20.0}), 0.5f, 1e-5f);
}

} // namespace
