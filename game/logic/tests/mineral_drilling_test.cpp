// Drilling on the authority: drill tips inside a rock's box lower its countdown and mine one unit
// at a time into the hopper (or as a loose lump once it is full, within the machines' ore budget),
// every yield sent as events to the remote peers; a drill's store takes its unit at once.
#include "engine/core/math/vx_mat.h"
#include "game/logic/mineral_drilling.h"

#include "definitions/c_component_definition.h"
#include "game/logic/tests/logic_test_fakes.h"
#include "net/messages/client_to_server_requests_53_104.h"
#include "net/messages/server_to_client_events_130_173.h"
#include "net/messages/server_to_client_events_1_86.h"
#include "vehicle/bodies/c_vehicle_machine_islands.h"
#include "vehicle/components/c_scene_vehicle_component_steam.h"
#include "world/environment/c_world_layers.h"
#include "world/objects/c_mineral_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{

struct drill_world
{
    c_mineral_manager minerals;
    c_world_layers layers;
    fake_session session;
    fake_peer* host = nullptr;
    fake_peer* player = nullptr;
    std::vector<vx_owned_ptr<c_client_to_server_request>> requests;
    mineral_drilling drilling;
    std::vector<vx_shared_ptr<drill_registration>> held;

    drill_world()
    {
        host = &session.add(0, true);
        player = &session.add(1);
        drilling.seed(42);
    }

    c_mineral_rock& rock(const vx_vec3d& at, std::int32_t type = 3)
    {
        vx_mat4d transform;
        transform.set_translation(at);
        return minerals.add_rock(transform, type);
    }

    drill_registration& drill(const vx_vec3d& tip, float speed, std::int32_t capacity = 100)
    {
        vx_shared_ptr<drill_registration> record = layers.add_drill_registration();
        record->base = tip - vx_vec3d(0.0, 2.0, 0.0);
        record->tip = tip;
        record->drill_speed = speed;
        record->hopper_capacity = capacity;
        record->vehicle_id = 9;
        record->body_id = 1;
        record->voxel = {1, 2, 3};
        held.push_back(record);
        return *record;
    }

    void tick()
    {
        mineral_drilling_context context{minerals, layers, &session,
                                         [this](vx_owned_ptr<c_client_to_server_request> r)
                                         { requests.push_back(std::move(r)); }};
        if (lump_budget >= 0)
            context.take_lump_budget = [this] { return lump_budget > 0 ? (--lump_budget, true) : false; };
        update_mineral_drilling(drilling, context);
    }

    // Lumps the budget grants from now on; -1: no budget.
    int lump_budget = -1;

    template <typename Kind>
    std::vector<const Kind*> events_of(fake_peer& peer) const
    {
        std::vector<const Kind*> found;
        for (const auto& event : peer.events)
        {
            if (event->type_id == Kind::kind_id)
                found.push_back(static_cast<const Kind*>(event.get()));
        }
        return found;
    }
};

TEST(MineralDrilling, OnlyATipInsideTheRockMines)
{
    struct reach_case
    {
        const char* what;
        vx_vec3d tip;
        bool in_rock;
    };
    const reach_case cases[] = {
        {"3.5 m along the first axis", {3.5, 0.0, 0.0}, false},
        {"2.5 m along the first axis", {2.5, 0.0, 0.0}, true},
        {"1.5 m up", {0.0, 1.5, 0.0}, false},
        {"2.9 m along the third axis", {0.0, 0.5, 2.9}, true},
        {"not finite", {std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0}, false},
    };
    for (const reach_case& c : cases)
    {
        drill_world w;
        c_mineral_rock& rock = w.rock({100.0, 0.0, 100.0});
        drill_registration& drill = w.drill(vx_vec3d(100.0, 0.0, 100.0) + c.tip, 10.0f);
        for (int t = 0; t < 13; ++t)
            w.tick();
        EXPECT_EQ(drill.in_rock, c.in_rock) << c.what;
        EXPECT_EQ(rock.count, c.in_rock ? 99 : 100) << c.what;
    }
}

// Drills far apart, with a tip that is not finite among them: each mines its own rock; the rocks
// between them and beyond them, which no tip reaches, keep every unit.
TEST(MineralDrilling, DrillsFarApartEachMineTheirOwnRock)
{
    drill_world w;
    // The first, between, the second, beyond.
    for (const vx_vec3d at : {vx_vec3d{0.0, 0.0, 0.0}, vx_vec3d{500.0, 0.0, 500.0},
                              vx_vec3d{1000.0, -40.0, 1000.0}, vx_vec3d{3000.0, 0.0, 0.0}})
        (void)w.rock(at);
    (void)w.drill({std::numeric_limits<double>::infinity(), 0.0, 0.0}, 10.0f);
    drill_registration& a = w.drill({1.0, 0.0, 0.0}, 10.0f);
    drill_registration& b = w.drill({1000.0, -40.0, 1001.0}, 10.0f);
    for (int t = 0; t < 13; ++t)
        w.tick();
    EXPECT_TRUE(a.in_rock);
    EXPECT_TRUE(b.in_rock);
    std::vector<std::int32_t> counts;
    for (const c_mineral_rock& rock : w.minerals.rocks)
        counts.push_back(rock.count);
    EXPECT_EQ(counts, (std::vector<std::int32_t>{99, 100, 99, 100}));
}

// A rock turned a quarter about its second axis and twice as large: its box is measured in its own
// frame, so a tip near the far corner mines and one just past its end does not.
TEST(MineralDrilling, ATurnedAndScaledRockMinesToItsBoxCorner)
{
    struct corner_case
    {
        const char* what;
        vx_vec3d local;
        bool in_rock;
    };
    const corner_case cases[] = {
        {"near the corner", {2.9, 0.9, 2.9}, true},
        {"past the first axis' end", {3.1, 0.0, 0.0}, false},
        {"near the top", {0.0, 0.95, -2.0}, true},
    };
    for (const corner_case& c : cases)
    {
        drill_world w;
        c_mineral_rock& rock = w.rock({0.0, 0.0, 0.0});
        vx_mat4d transform;
        // Columns: the first axis along -z, the second along y, the third along x; each 2 long.
        transform.m[0] = 0.0;
        transform.m[1] = 0.0;
        transform.m[2] = -2.0;
        transform.m[4] = 0.0;
        transform.m[5] = 2.0;
        transform.m[6] = 0.0;
        transform.m[8] = 2.0;
        transform.m[9] = 0.0;
        transform.m[10] = 0.0;
        transform.set_translation({50.0, -20.0, 50.0});
        rock.transform = transform;
        drill_registration& drill = w.drill(transform.transform_point(c.local), 10.0f);
        for (int t = 0; t < 13; ++t)
            w.tick();
        EXPECT_EQ(drill.in_rock, c.in_rock) << c.what;
        EXPECT_EQ(rock.count, c.in_rock ? 99 : 100) << c.what;
    }
}

TEST(MineralDrilling, SpeedSetsTheTicksPerUnit)
{
    struct speed_case
    {
        float speed;
        int ticks_per_unit;
    };
    const speed_case cases[] = {{10.0f, 13}, {25.0f, 13}, {-10.0f, 13}, {1.0f, 121}};
    for (const speed_case& c : cases)
    {
        drill_world w;
        c_mineral_rock& rock = w.rock({0.0, 0.0, 0.0});
        w.drill({0.0, 0.0, 0.0}, c.speed);
        for (int t = 1; t <= 3 * c.ticks_per_unit; ++t)
        {
            w.tick();
            EXPECT_EQ(rock.count, 100 - t / c.ticks_per_unit) << c.speed << " at tick " << t;
        }
    }
    // A speed that is not finite counts as 0: nothing is mined.
    drill_world w;
    c_mineral_rock& rock = w.rock({0.0, 0.0, 0.0});
    w.drill({0.0, 0.0, 0.0}, std::numeric_limits<float>::infinity());
    for (int t = 0; t < 300; ++t)
        w.tick();
    EXPECT_EQ(rock.count, 100);
    EXPECT_FLOAT_EQ(rock.cooldown, 120.0f);
}

TEST(MineralDrilling, MinedUnitsGoToTheHopperAndToEveryPeer)
{
    drill_world w;
    c_mineral_rock& rock = w.rock({0.0, 0.0, 0.0}, 5);
    drill_registration& drill = w.drill({0.0, 0.0, 0.0}, 10.0f);
    drill.hopper_counts[5] = 7;
    for (int t = 0; t < 13; ++t)
        w.tick();
    // The rock's new count goes to every peer but the server's own client.
    const auto syncs = w.events_of<c_server_to_client_event_sync_mineral_deposit>(*w.player);
    ASSERT_EQ(syncs.size(), 1u);
    EXPECT_EQ(syncs[0]->deposit_index, 0u);
    EXPECT_EQ(syncs[0]->value, 99u);
    EXPECT_TRUE(w.events_of<c_server_to_client_event_sync_mineral_deposit>(*w.host).empty());
    // The new level too: the host's store takes it at once, not through its own client.
    EXPECT_TRUE(w.events_of<c_server_to_client_event_set_vehicle_hopper_level>(*w.host).empty());
    const auto levels = w.events_of<c_server_to_client_event_set_vehicle_hopper_level>(*w.player);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0]->vehicle_id, 9u);
    EXPECT_EQ(levels[0]->body_index, 1u);
    EXPECT_EQ(levels[0]->voxel, (vx_vec3i{1, 2, 3}));
    EXPECT_EQ(levels[0]->level, 8);
    EXPECT_EQ(levels[0]->index, 5u) << "the rock's ore type";
    EXPECT_EQ(drill.hopper_counts[5], 8) << "the record counts on from it";
    EXPECT_TRUE(w.requests.empty());
    EXPECT_EQ(rock.count, 99);
}

TEST(MineralDrilling, AFullHopperThrowsALumpAlongTheRocksSecondAxis)
{
    drill_world w;
    // The rock turned a quarter about z: its second axis points along -x.
    vx_mat4d transform;
    transform.set_rotation(vx_mat3_from_euler(0.0f, 0.0f, 1.5707963f));
    transform.set_translation({10.0, 0.0, 0.0});
    w.minerals.add_rock(transform, 2);
    drill_registration& drill = w.drill({10.0, 0.0, 0.0}, 10.0f, 4);
    drill.hopper_counts[0] = 4;
    std::vector<float> speeds;
    for (int t = 0; t < 13 * 20; ++t)
        w.tick();
    ASSERT_EQ(w.requests.size(), 20u);
    for (const auto& request : w.requests)
    {
        const auto& lump = static_cast<const c_client_to_server_request_spawn_coal&>(*request);
        EXPECT_NEAR(lump.position.x, 10.0, 1e-9);
        EXPECT_NEAR(lump.position.y, -1.5, 1e-9);
        EXPECT_EQ(lump.amount, 2u);
        const float speed = std::sqrt(lump.velocity.x * lump.velocity.x + lump.velocity.y * lump.velocity.y +
                                      lump.velocity.z * lump.velocity.z);
        EXPECT_GE(speed, 3.25f - 1e-4f);
        EXPECT_LE(speed, 7.75f + 1e-4f);
        EXPECT_NEAR(lump.velocity.x, -speed, 1e-3f);
        speeds.push_back(speed);
    }
    EXPECT_TRUE(w.events_of<c_server_to_client_event_set_vehicle_hopper_level>(*w.player).empty());
    // The speeds are drawn, not fixed.
    EXPECT_NE(*std::min_element(speeds.begin(), speeds.end()),
              *std::max_element(speeds.begin(), speeds.end()));
}

TEST(MineralDrilling, TwoDrillsShareOneCountdownAndOneHopperCountsEachUnit)
{
    drill_world w;
    c_mineral_rock& rock = w.rock({0.0, 0.0, 0.0});
    c_mineral_rock& second = w.rock({4.0, 0.0, 0.0});
    drill_registration& a = w.drill({0.0, 0.0, 0.0}, 4.0f);
    w.drill({0.5, 0.0, 0.0}, 6.0f);
    w.tick();
    EXPECT_FLOAT_EQ(rock.cooldown, 110.0f);
    EXPECT_FLOAT_EQ(second.cooldown, 120.0f);

    // One drill in two rocks at once: the same hopper gets n + 1 and n + 2 in one tick.
    drill_world both;
    c_mineral_rock& left = both.rock({0.0, 0.0, 0.0});
    c_mineral_rock& right = both.rock({4.0, 0.0, 0.0});
    left.cooldown = 0.0f;
    right.cooldown = 0.0f;
    drill_registration& drill = both.drill({2.0, 0.0, 0.0}, 1.0f);
    drill.hopper_counts[3] = 5;
    both.tick();
    const auto levels = both.events_of<c_server_to_client_event_set_vehicle_hopper_level>(*both.player);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0]->level, 6);
    EXPECT_EQ(levels[1]->level, 7);
    (void)a;
}

// A drill with its part: the unit goes into the part's store at once, counted on from what the
// store holds now (a catch since the drill's last tick included), never from the record's copy;
// a full store throws the unit out.
TEST(MineralDrilling, ADrillsStoreTakesTheUnitAtOnceFromItsCurrentAmount)
{
    drill_world w;
    c_mineral_rock& rock = w.rock({0.0, 0.0, 0.0}, 1);
    rock.cooldown = 0.0f;
    c_component_definition definition;
    definition.steam_component_type = static_cast<std::int32_t>(e_steam_component_type::drill);
    c_scene_vehicle_component_steam part;
    part.set_definition(&definition);
    part.voxel_position = {4, 5, 6};
    c_vehicle_ore_island store;
    store.capacity = 3;
    part.ore_island = &store;
    drill_registration& drill = w.drill({0.0, 0.0, 0.0}, 10.0f, 3);
    drill.component = &part;
    // The record's copy is stale: a hopper caught one since.
    store.amounts[1] = 1;
    w.tick();
    EXPECT_EQ(store.amounts[1], 2);
    EXPECT_EQ(drill.hopper_counts[1], 2);
    const auto levels = w.events_of<c_server_to_client_event_set_vehicle_hopper_level>(*w.player);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0]->level, 2);
    EXPECT_EQ(levels[0]->voxel, (vx_vec3i{4, 5, 6})) << "the part's own voxel";
    EXPECT_TRUE(w.events_of<c_server_to_client_event_set_vehicle_hopper_level>(*w.host).empty());

    // Full (a bin holds the third): the next unit is thrown, the store unchanged.
    store.amounts[0] = 1;
    rock.cooldown = 0.0f;
    w.tick();
    EXPECT_EQ(store.amounts[1], 2);
    ASSERT_EQ(w.requests.size(), 1u);
    EXPECT_EQ(rock.count, 98);
}

// Lumps share the machines' ore budget: one the budget refuses stays in the rock, whose countdown
// stays run out, and comes out on a later tick.
TEST(MineralDrilling, ALumpTheBudgetRefusesStaysInTheRock)
{
    drill_world w;
    c_mineral_rock& rock = w.rock({0.0, 0.0, 0.0}, 2);
    rock.cooldown = 0.0f;
    w.drill({0.0, 0.0, 0.0}, 10.0f, 0);
    w.lump_budget = 0;
    w.tick();
    EXPECT_TRUE(w.requests.empty());
    EXPECT_EQ(rock.count, 100);
    EXPECT_TRUE(w.events_of<c_server_to_client_event_sync_mineral_deposit>(*w.player).empty());
    w.lump_budget = 1;
    w.tick();
    ASSERT_EQ(w.requests.size(), 1u);
    EXPECT_EQ(rock.count, 99);
}

// Coal (type 0) is mined; the first hopper event and, once the hopper is full, the lump name the
// same type, as the hopper intake and a furnace's hand loading read it.
TEST(MineralDrilling, TheHopperAndALumpNameTheSameOreType)
{
    for (const std::int32_t type : {0, 11})
    {
        SCOPED_TRACE(type);
        drill_world w;
        w.rock({0.0, 0.0, 0.0}, type).cooldown = 0.0f;
        drill_registration& drill = w.drill({0.0, 0.0, 0.0}, 10.0f, 1);
        w.tick();
        const auto levels = w.events_of<c_server_to_client_event_set_vehicle_hopper_level>(*w.player);
        ASSERT_EQ(levels.size(), 1u);
        EXPECT_EQ(levels[0]->index, static_cast<std::uint32_t>(type));
        // The level applied: the hopper is full, the next unit is thrown out.
        drill.hopper_counts[static_cast<std::size_t>(type)] = 1;
        for (int t = 0; t < 13; ++t)
            w.tick();
        ASSERT_EQ(w.requests.size(), 1u);
        EXPECT_EQ(static_cast<const c_client_to_server_request_spawn_coal&>(*w.requests[0]).amount,
                  static_cast<std::uint32_t>(type));
    }
}

TEST(MineralDrilling, OreTypesOutside0To11AndEmptyRocksMineNothing)
{
    for (const std::int32_t type : {12, 13, -1})
    {
        drill_world w;
        c_mineral_rock& rock = w.rock({0.0, 0.0, 0.0}, type);
        rock.cooldown = 0.0f;
        w.drill({0.0, 0.0, 0.0}, 10.0f);
        w.tick();
        EXPECT_EQ(rock.count, 100) << type;
    }
    drill_world w;
    c_mineral_rock& rock = w.rock({0.0, 0.0, 0.0});
    rock.count = 0;
    rock.cooldown = 0.0f;
    w.drill({0.0, 0.0, 0.0}, 10.0f);
    w.tick();
    EXPECT_EQ(rock.count, 0);
    EXPECT_TRUE(w.player->events.empty());
}

TEST(MineralDrilling, RegistrationsTheirComponentLetGoLeaveTheList)
{
    drill_world w;
    w.drill({0.0, 0.0, 0.0}, 1.0f);
    w.drill({9.0, 0.0, 0.0}, 1.0f);
    w.drill({5.0, 0.0, 0.0}, 1.0f);
    w.held.erase(w.held.begin() + 1);
    w.tick();
    ASSERT_EQ(w.layers.drill_registrations.size(), 2u);
    EXPECT_EQ(w.layers.drill_registrations.at(0)->tip.x, 0.0);
    EXPECT_EQ(w.layers.drill_registrations.at(1)->tip.x, 5.0);
}

} // namespace
