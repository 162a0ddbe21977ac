/*
 * Drives whole world ticks on one scene and checks what they leave behind: which steps ran, which
 * events reached which peers, and how clock, minerals, meteors, queues and lights moved on. A test
 * sets the process roles, seeds scene state directly, calls tick and then reads the scene or the
 * events the fake session recorded for a peer. The scene, session and tick arguments live in the
 * fixture, so state and recorded events add up over the ticks of one test. The roles are
 * process-wide, so they are cleared when the fixture goes.
 */
#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/network_roles.h"
#include "net/messages/server_to_client_events.h"
#include "world/scene/c_scene.h"
#include "world/scene/c_scene_script_operations.h"
#include "world/scene/tests/fake_scene_session.h"
#include "world/tiles/tile_cell.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <set>
#include <vector>

namespace
{

// A world without workers, with its physics world, on a process of the given roles; peers 0
// (the server's own client), 3 and 5 (no update this tick).
class SceneTickTest : public testing::Test
{
protected:
    SceneTickTest()
    {
        scene.physics.init_world();
        scene.physics.execute_events();
        session.add(0, "host");
        session.add(3, "guest");
        session.add(5, "between_updates").update = false;
        arguments.session = &session;
    }
    // Without this reset the roles of one test would still hold in the next, and
    // ImpactQueueIsResolvedEveryTick sets none of its own.
    ~SceneTickTest() override { network_roles_reset_for_tests(); }

    static void roles(bool authority, bool dedicated)
    {
        // The reset comes first so that the pair set below does not depend on what an earlier call
        // left.
        network_roles_reset_for_tests();
        set_network_roles(authority, dedicated);
    }

    // Runs `count` world ticks, each covering one network tick: network_tick is raised before the
    // scene ticks and reference_tick catches up only afterwards, so the scene sees a difference of
    // 1. A test that raises network_tick itself beforehand makes the next world tick cover more.
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            ++arguments.network_tick;
            scene.tick(arguments);
            arguments.reference_tick = arguments.network_tick;
        }
    }

    // The argument is an index into session.peers, not a peer id: 0 is peer 0, 1 is peer 3 and 2
    // is peer 5, the one without an update. The list covers every event since the start of the
    // test, as nothing here clears it.
    std::vector<std::uint32_t> types(std::uint32_t peer) const { return session.peers[peer].types(); }

    c_scene scene{c_scene::without_workers};
    fake_session session;
    c_scene_tick_arguments arguments;
};

// `steps` holds the step numbers expected to run, counted from 1; `name` is what a failure prints.
struct gating_case
{
    const char* name;
    bool authority;
    bool paused;
    std::set<std::uint32_t> steps;
};

// Lets the test library print a case by its name instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const gating_case& c)
{
    return out << c.name;
}

// Builds the full set from 1 to tick_step_count without the given numbers, so a newly added step
// is expected to run until a case leaves it out.
std::set<std::uint32_t> all_steps_but(const std::set<std::uint32_t>& left_out)
{
    std::set<std::uint32_t> steps;
    for (std::uint32_t step = 1; step <= c_scene::tick_step_count; ++step)
    {
        if (!left_out.contains(step))
            steps.insert(step);
    }
    return steps;
}

class SceneTickGatingTest : public SceneTickTest, public testing::WithParamInterface<gating_case>
{
};

TEST_P(SceneTickGatingTest, RunsTheStepsOfItsRoleAndState)
{
    // The authority cases run as a dedicated server too, since both roles take the same value.
    roles(GetParam().authority, GetParam().authority);
    arguments.paused = GetParam().paused;
    tick();
    std::set<std::uint32_t> ran;
    for (std::uint32_t step = 1; step <= c_scene::tick_step_count; ++step)
    {
        // Step n is bit n - 1 of the mask. The one must be 64 bits wide: step 35 needs a shift by
        // 34, which a 32-bit value does not allow.
        if ((scene.last_tick_steps & (std::uint64_t{1} << (step - 1))) != 0)
            ran.insert(step);
    }
    EXPECT_EQ(ran, GetParam().steps);
}

// A running client leaves out four steps of the authority. Once paused, both roles are down to the
// same five.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneTickGatingTest,
    testing::Values(gating_case{"authority_running", true, false, all_steps_but({})},
                    gating_case{"client_running", false, false, all_steps_but({22, 25, 30, 35})},
                    // Step 24 carries no mark, so a paused world still empties the layers' list.
                    gating_case{"authority_paused", true, true, {2, 3, 4, 13, 24}},
                    gating_case{"client_paused", false, true, {2, 3, 4, 13, 24}}));

TEST_F(SceneTickTest, MineralsRegrowEvery18000RunningTicksUpTo100)
{
    // The three rocks cover one step below the cap, well below it, and at it. The tick that
    // completes 18000 running ticks makes them 100, 51 and 100; the third does not change and so
    // sends nothing, which leaves two events.
    roles(true, true);
    for (const std::int32_t amount : {99, 50, 100})
        scene.minerals.add_rock({}, 1).count = amount;

    // Paused ticks do not count.
    arguments.paused = true;
    tick(500);
    arguments.paused = false;
    // One tick short of the period. Had the 500 paused ticks counted, the rocks would have grown
    // within this run.
    tick(17999);
    EXPECT_EQ(scene.minerals.rocks.at(0).count, 99);
    tick();
    EXPECT_EQ(scene.minerals.rocks.at(0).count, 100);
    EXPECT_EQ(scene.minerals.rocks.at(1).count, 51);
    EXPECT_EQ(scene.minerals.rocks.at(2).count, 100);
    EXPECT_EQ(types(1), (std::vector<std::uint32_t>{168, 168}));
    const auto& first =
        static_cast<const c_server_to_client_event_sync_mineral_deposit&>(*session.peers[1].events[0]);
    EXPECT_EQ(first.deposit_index, 0);
    // The event carries the new count, not the amount added.
    EXPECT_EQ(first.value, 100u);

    tick(18000);
    EXPECT_EQ(scene.minerals.rocks.at(0).count, 100);
    EXPECT_EQ(scene.minerals.rocks.at(1).count, 52);
    // The second period adds one event, for the rock that went from 51 to 52; the first is now at
    // the cap as well.
    EXPECT_EQ(types(1), (std::vector<std::uint32_t>{168, 168, 168}));
    // The server's own client and a peer between updates get nothing.
    EXPECT_TRUE(types(0).empty());
    EXPECT_TRUE(types(2).empty());
}

TEST_F(SceneTickTest, ClockRunsWithTheSimulationAndPublishesIntoTheGameData)
{
    roles(true, true);
    const c_world_clock& clock = scene.clock;
    // One minute of the dial is 150 ticks, so 11:55 is 715 × 150 = 107250.
    ASSERT_EQ(clock.tick, 107250) << "11:55 of a 60-minute day";

    arguments.paused = true;
    tick(100);
    EXPECT_EQ(clock.tick, 107250);
    EXPECT_EQ(clock.total_ticks, 0);

    // Five minutes of the dial (150 ticks each), one network tick per world tick, then one world
    // tick that covers 150 network ticks.
    arguments.paused = false;
    tick(600);
    // With the one that tick adds, the next world tick sees 150 network ticks since the last.
    // Together with the 600 before, the clock moves 750 ticks, from 107250 to 108000, which is 720
    // minutes or 12:00.
    arguments.network_tick += 149;
    tick();
    EXPECT_EQ(clock.tick, 108000);
    EXPECT_EQ(scene.game_data.hour, 12);
    EXPECT_EQ(scene.game_data.minute, 0);
    EXPECT_EQ(scene.game_data.weather, 750u);

    // Asleep: 400 ticks of the clock per network tick.
    scene.clock.set_fast_forward(true);
    // 45 network ticks at 400 each are 18000 clock ticks, or 120 minutes, so the dial goes from
    // 12:00 to 14:00 and the date stays.
    tick(45);
    EXPECT_EQ(clock.tick, 108000 + 18000);
    EXPECT_EQ(scene.game_data.hour, 14);
    EXPECT_EQ(scene.game_data.weather, 750u + 18000u);
    EXPECT_EQ(scene.game_data.day, 0);
    EXPECT_EQ(scene.game_data.month, 5);
    EXPECT_EQ(scene.game_data.year, 2032u);
}

TEST_F(SceneTickTest, MeteorsLandBelowTheSeaOrOnABodyOnce)
{
    roles(true, true);
    scene.physics.create_box({50, 100, 0}, {5, 5, 5}, 0.0f, 0, 0, false, false);
    scene.physics.execute_events();
    // Below the surface; flying high; about to hit the box.
    scene.layers.meteors.push_back({{0, -5, 0}, {0, -1, 0}, 2.0f, true});
    // Flying free, this one moves by its whole velocity in a tick: from (0, 900, 0) to (1, 898,
    // 0).
    scene.layers.meteors.push_back({{0, 900, 0}, {1, -2, 0}, 1.0f, false});
    // Falls 8 in the tick, from 110 to 102, which takes it into the box centred at 100.
    scene.layers.meteors.push_back({{50, 110, 0}, {0, -8, 0}, 3.0f, false});

    tick();
    ASSERT_EQ(scene.layers.meteors.size(), 1u);
    EXPECT_EQ(scene.layers.meteors.at(0).position, (vx_vec3d{1, 898, 0}));
    EXPECT_EQ(types(1), (std::vector<std::uint32_t>{111, 111}));
    const auto& impact =
        static_cast<const c_server_to_client_event_meteor_impact&>(*session.peers[1].events[0]);
    // The impact reports where the meteor was at the start of the tick, -5, and not -6 as after a
    // move.
    EXPECT_EQ(impact.position, (vx_vec3d{0, -5, 0}));
    EXPECT_EQ(impact.size, 2.0f);
    EXPECT_TRUE(impact.flag);

    tick();
    // Still the two events of the first tick: a meteor that landed has left the list and is not
    // announced again.
    EXPECT_EQ(types(1).size(), 2u);
    EXPECT_TRUE(types(0).empty());
}

TEST_F(SceneTickTest, PendingListsAreAnnouncedToRemotePeersInOrderAndEmptied)
{
    roles(true, true);
    scene.pending_vehicle_contacts.push_back({2, 7, 1, {1, 2, 3}, {0, 1, 0}, 5.0f, true, 0.5f});
    scene.pending_character_damage.push_back({11, 25.0f, 1});
    scene.pending_effects.push_back({4, {9, 9, 9}, 0.25f, 2.0f});

    tick();
    // One event for each list: 50 for the contact, 99 for the damage and 159 for the effect.
    EXPECT_EQ(types(1), (std::vector<std::uint32_t>{50, 99, 159}));
    const auto& damage =
        static_cast<const c_server_to_client_event_damage_character&>(*session.peers[1].events[1]);
    EXPECT_EQ(damage.character_id, 11u);
    // The request queued above gives no vector, yet the event carries the upward unit vector.
    EXPECT_EQ(damage.vector_b, (vx_vec3{0, 1, 0}));
    EXPECT_TRUE(types(0).empty());
    EXPECT_TRUE(scene.pending_vehicle_contacts.empty());
    EXPECT_TRUE(scene.pending_character_damage.empty());
    EXPECT_TRUE(scene.pending_effects.empty());
}

// The authority's explosions and pulses go to every joined peer with an update, its own client
// included, in queue order; a request of neither sends nothing; past 64 a tick they are dropped.
TEST_F(SceneTickTest, ExplosionRequestsReachEveryPeerInOrderUpToTheTickCap)
{
    roles(true, true);
    c_particle_manager& particles = scene.particles;
    particles.authority = true;
    // Asks for both, so it becomes two events: the pulse (113) first, then the explosion (114).
    particles.explosion_queue_add({1, 1, 1}, 3.0f, 40.0f, 7);
    // Asks for neither, but still takes one of the queue's places.
    particles.explosion_queue_add({2, 2, 2}, 0.0f, 0.0f, 0);
    particles.explosion_queue_add({3, 3, 3}, 0.5f, 0.0f, 0);
    // Adds the cap less one to the three requests above, two more than fit. With a cap of 64 that
    // is 63 requests, of which 61 are kept and 2 dropped.
    for (std::uint32_t i = 3; i < c_particle_manager::explosion_requests_per_tick + 2; ++i)
        particles.explosion_queue_add({4, 4, 4}, 1.0f, 0.0f, 0);
    EXPECT_EQ(particles.explosion_queue.size(), c_particle_manager::explosion_requests_per_tick);
    EXPECT_EQ(particles.dropped_explosions, 2u);

    tick();
    for (std::uint32_t peer : {0u, 1u})
    {
        const std::vector<std::uint32_t> got = types(peer);
        // The pulse and explosion of the first request, the explosion of the third, and one for
        // each of the 61 kept from the loop: 64 events, as the empty request sends none.
        ASSERT_EQ(got.size(), 1u + 1u + 1u + (c_particle_manager::explosion_requests_per_tick - 3)) << peer;
        EXPECT_EQ(got[0], 113u);
        EXPECT_EQ(got[1], 114u);
        const auto& emp =
            static_cast<const c_server_to_client_event_spawn_emp&>(*session.peers[peer].events[0]);
        EXPECT_EQ(emp.position, (vx_vec3d{1, 1, 1}));
        EXPECT_EQ(emp.value_a, 7u);
        // Half of the 40 that was asked for; value_c carries the whole.
        EXPECT_EQ(emp.value_b, 20.0f);
        EXPECT_EQ(emp.value_c, 40.0f);
        const auto& blast =
            static_cast<const c_server_to_client_event_spawn_explosion&>(*session.peers[peer].events[1]);
        EXPECT_EQ(blast.value_a, 3.0f);
        EXPECT_EQ(blast.value_b, 1.0f);
        const auto& next =
            static_cast<const c_server_to_client_event_spawn_explosion&>(*session.peers[peer].events[2]);
        EXPECT_EQ(next.position, (vx_vec3d{3, 3, 3}));
        EXPECT_EQ(next.value_a, 0.5f);
    }
    EXPECT_TRUE(types(2).empty());
    EXPECT_TRUE(particles.explosion_queue.empty());
    EXPECT_EQ(particles.explosions_dropped_this_tick, 0u) << "reported with the drain";
}

// Impact requests wait for the explosion step, which resolves each (one sound request each) and
// empties the queue every tick.
TEST_F(SceneTickTest, ImpactQueueIsResolvedEveryTick)
{
    // One request more than the queue takes, so the last is refused and counted as dropped.
    for (std::uint32_t i = 0; i < impact_queue_limit + 1; ++i)
        impact_queue_add(scene.projectiles, 12, 1, nullptr, {0, 0, 0}, {0, 1, 0}, {0, 1, 0}, 1.0f);
    EXPECT_EQ(scene.projectiles.impacts_dropped, 1u);
    tick();
    EXPECT_TRUE(scene.projectiles.impact_queue.empty());
    EXPECT_EQ(scene.projectiles.sound_events.size(), impact_queue_limit);
    // The emptied queue accepts requests again.
    EXPECT_TRUE(impact_queue_add(scene.projectiles, 12, 1, nullptr, {0, 0, 0}, {0, 1, 0}, {0, 1, 0}, 1.0f));
}

// Keeps each request it is handed, in order, so a test can see what the tick passed on.
class recording_script_operations final : public c_scene_script_operations
{
public:
    void handle_oil_request(const oil_spill_request& request, float x, float z, c_scene&) override
    {
        // Stores the coordinates passed as arguments, not those inside the request, so the test
        // checks what the caller handed over.
        calls.push_back({x, z, request.amount});
    }
    std::vector<oil_spill_request> calls;
};

TEST_F(SceneTickTest, OilRequestsAreServedEvenWhilePaused)
{
    roles(false, false);
    recording_script_operations operations;
    // The arguments keep a pointer to a local of this test, so no tick may run after it ends.
    arguments.script_operations = &operations;
    arguments.paused = true;
    scene.oil.pending_requests.push_back({1.0f, 2.0f, 3.0f});
    scene.oil.pending_requests.push_back({4.0f, 5.0f, 6.0f});
    tick();
    ASSERT_EQ(operations.calls.size(), 2u);
    EXPECT_EQ(operations.calls[1].x, 4.0f);
    EXPECT_EQ(operations.calls[1].z, 5.0f);
    EXPECT_TRUE(scene.oil.pending_requests.empty());
}

TEST_F(SceneTickTest, AmbientFieldStaysWithinOneTurn)
{
    roles(true, true);
    scene.phase_layers.points.set_count(1);
    // The velocity is added once per tick and the result wrapped into 0 to 1: 0.95 + 0.1 = 1.05
    // becomes 0.05, and 0.05 - 0.1 = -0.05 becomes 0.95. The third axis stands still and must stay
    // exact.
    scene.phase_layers.points.at(0) = {{0.95, 0.05, 0.5}, {0.1f, -0.1f, 0.0f}};
    tick();
    const ambient_point& point = scene.phase_layers.points.at(0);
    EXPECT_NEAR(point.position.x, 0.05, 1e-6);
    EXPECT_NEAR(point.position.y, 0.95, 1e-6);
    EXPECT_EQ(point.position.z, 0.5);
}

TEST_F(SceneTickTest, LightningFlashRunsItsStepsThenFadesOut)
{
    roles(false, false);
    scene.lightning.construct();
    scene.lightning.strike({0.0, 500.0, 0.0});
    // Fifteen ticks are enough for the flash to run through its steps; from here on only the fade
    // is left.
    tick(15);
    EXPECT_FALSE(scene.lightning.is_flashing());
    // The last step shows the full values.
    EXPECT_EQ(scene.lightning.light.radius, 10000.0f);
    EXPECT_EQ(scene.lightning.light.color.z, 90000.0f);
    EXPECT_TRUE(scene.lightning.is_active());
    // The factor is 0.5 after the last step and falls below 0.0001 at 0.5 × 0.85^53.
    tick(52);
    EXPECT_TRUE(scene.lightning.is_active());
    // After 52 fades the factor is about 0.000107, still above the limit; the 53rd takes it to
    // about 0.000091, which ends the strike and turns the light off.
    tick();
    EXPECT_FALSE(scene.lightning.is_active());
    EXPECT_FALSE(scene.lightning.light.is_on);
}

} // namespace
