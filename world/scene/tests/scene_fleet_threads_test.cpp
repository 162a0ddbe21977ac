// A fleet on a real ocean, run twice from the same start: once with the vehicle tick's body tasks
// spread over several "vehicle_tick" threads, once on one. Motor launches burn their own diesel
// with creatures dropped on their decks, through whole world ticks and the physics step; after
// 600 ticks the vehicles' saved states and the creatures' bodies must be the same to the bit.
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/scene/c_game_save_thread_task.h"
#include "world/scene/first_spawn_fill.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"
#include "world/scene/vehicle_save_snapshots.h"

#include "engine/core/random.h"
#include "engine/physics/vx_physics_dispatcher.h"
#include "engine/physics/vx_physics_threads.h"
#include "engine/physics/vx_physics_world.h"
#include "engine/physics/vx_world_batch_solve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace
{

constexpr std::uint32_t fleet_size = 50;
constexpr int fleet_ticks = 600;
constexpr std::int32_t fleet_ocean_seed = 4242;

std::string fleet_launch_text()
{
    std::ifstream in(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris/motor_launch.xml",
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

vx_vec3d fleet_place(std::uint32_t index)
{
    return {static_cast<double>(index % 10) * 25.0 + 40.0, 0.0, static_cast<double>(index / 10) * 25.0};
}

// What one run leaves: each vehicle's saved state and each creature's body, as bytes.
struct fleet_outcome
{
    std::vector<std::string> vehicle_states;
    std::vector<std::string> creature_bodies;
    // How far the first launch went: a fleet that did not move shows nothing.
    double first_launch_travel = 0.0;
    // The most constraint batches the physics solved side by side in one step, and the most
    // contact pairs and moving bodies it shared out.
    std::uint32_t most_parallel_batches = 0;
    std::uint32_t most_parallel_pairs = 0;
    std::uint32_t most_parallel_bodies = 0;
    // False on a machine of two hardware threads or fewer: the physics shares nothing out.
    bool physics_threads = false;
    // Each tick's point-source list as the vehicles left it ({position, strength} in list order)
    // followed by the world's noise points ({position, reach}), and the entries seen over the run.
    std::vector<std::string> point_lists;
    std::size_t points = 0;
    std::size_t noise_points = 0;
    // Updates whose parts' simulate pass, and whose bodies' tick, ran side by side.
    std::uint64_t simulated_side_by_side = 0;
    std::uint64_t bodies_side_by_side = 0;
    // Each tick's queued physics commands (queued_commands), the vehicles whose bodies' water
    // results were made apart, and the commands queued for a vehicle body.
    std::vector<std::string> command_lists;
    std::uint64_t body_results_apart = 0;
    std::uint64_t body_commands = 0;
    // Vehicles that followed their bodies on the physics threads after the step, and the bodies
    // the launch driven to a non-finite state had put back.
    std::uint64_t followed_apart = 0;
    std::uint32_t restores = 0;
};

// The launch whose body is driven to a non-finite state at that tick: put back at its turn.
constexpr std::uint32_t driven_launch = 7;
constexpr int driven_tick = 100;

// The commands the world tick queued, in order: each one's type and the vehicle body it alone
// changes ("-" for anything else), so that a vehicle's commands handed on at a wrong turn show.
std::string queued_commands(const c_scene& world, std::uint64_t& body_commands)
{
    std::unordered_map<const void*, std::string> bodies;
    for (const vx_owned_ptr<vehicle_local_entry>& entry : world.vehicles.entries)
    {
        if (!entry->is_ready_with_bodies())
            continue;
        for (std::uint32_t b = 0; b < entry->vehicle->bodies.size(); ++b)
            bodies[entry->vehicle->bodies.at(b)->physics_object] =
                std::to_string(entry->vehicle_id) + "." + std::to_string(b);
    }
    std::string list;
    const vx_physics_event_queue& queue = world.physics.events();
    for (std::uint32_t i = 0; i < queue.size(); ++i)
    {
        const vx_physics_event* command = queue.at(i);
        list += command != nullptr ? typeid(*command).name() : "null";
        const auto body = bodies.find(vx_physics_event::own_target_of(command));
        list += '@';
        list += body != bodies.end() ? body->second : "-";
        list += ';';
        body_commands += body != bodies.end() ? 1 : 0;
    }
    return list;
}

std::string body_bytes(const vx_physics_scene_object& body)
{
    std::string bytes(sizeof(body.transform) + 2 * sizeof(body.linear_velocity), '\0');
    std::memcpy(bytes.data(), &body.transform, sizeof(body.transform));
    std::memcpy(bytes.data() + sizeof(body.transform), &body.linear_velocity, sizeof(body.linear_velocity));
    std::memcpy(bytes.data() + sizeof(body.transform) + sizeof(body.linear_velocity), &body.angular_velocity,
                sizeof(body.angular_velocity));
    return bytes;
}

class SceneFleetThreads : public scene_spent_supplies_fixture
{
protected:
    // Loads the fleet into `world` and drops a creature over each deck.
    bool load_fleet(c_scene& world, std::vector<std::unique_ptr<c_object_record>>& records,
                    std::vector<std::unique_ptr<c_scene_object_creature>>& creatures)
    {
        const std::string text = fleet_launch_text();
        vx_array<std::uint8_t> plain;
        plain.set_count(static_cast<std::uint32_t>(text.size()));
        std::memcpy(plain.data(), text.data(), text.size());
        vx_array<std::uint8_t> block;
        if (!byte_array_compress(plain, block))
            return false;
        for (std::uint32_t id = 1; id <= fleet_size; ++id)
        {
            vehicle_add_arguments add;
            add.vehicle_id = id;
            add.is_first_spawn = 1;
            add.transform.set_translation(fleet_place(id - 1));
            if (world.vehicles.add_vehicle(add) == nullptr ||
                !world.vehicles.post_load_task(id, block, {}, &world.physics, nullptr, library.get(), 1, 0))
                return false;
        }
        // Every load ends before any vehicle enters the world, then they enter in id order: no
        // vehicle ticks while another still loads, whatever order the loading worker takes.
        std::vector<bool> requested(fleet_size + 1, false);
        std::uint32_t asked = 0;
        for (int i = 0; i < 20000 && asked < fleet_size; ++i)
        {
            world.vehicles.request_vehicle_states(false,
                                                  [&](std::uint32_t id)
                                                  {
                                                      if (id <= fleet_size && !requested[id])
                                                      {
                                                          requested[id] = true;
                                                          ++asked;
                                                      }
                                                  });
            world.vehicles.update({&world.physics, false, {}});
            if (asked < fleet_size)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (std::uint32_t id = 1; id <= fleet_size; ++id)
        {
            if (!world.vehicles.apply_initial_vehicle_state(id, {}, world.physics))
                return false;
        }
        world.physics.execute_events();
        first_spawn_stock_list stock;
        for (std::uint32_t id = 1; id <= fleet_size; ++id)
        {
            vehicle_local_entry* entry = world.vehicles.get_entry(id);
            if (entry == nullptr || !entry->is_ready())
                return false;
            (void)first_spawn_fill_vehicle(*entry->vehicle, {}, stock);
        }
        for (std::uint32_t i = 0; i < fleet_size; ++i)
        {
            auto& record = records.emplace_back(
                std::make_unique<c_object_record>(1000 + i, vx_mat4d(), dynamic_object_type_creature));
            vx_mat4d at;
            at.set_translation(fleet_place(i) + vx_vec3d{0.0, 3.0, 0.0});
            auto& creature = creatures.emplace_back(std::make_unique<c_scene_object_creature>(
                record.get(), at, static_cast<c_scene_object_creature::e_creature_type>(i % 20), 1.0f,
                1000 + i));
            creature->create_body(world.physics, network_is_authority());
        }
        world.physics.execute_events();
        return true;
    }

    // `bullet_island_solve`: the physics world solves its islands with Bullet's own joint scan;
    // `spread_networks` false: every vehicle steps its networks in the serial pass.
    // `parallel_least`: the fewest constraint batches the physics solves side by side, and the
    // fewest contact pairs and moving bodies it shares out (0: all in order).
    fleet_outcome run_fleet(std::uint32_t tick_threads, bool bullet_island_solve = false,
                            int ticks = fleet_ticks, bool spread_networks = true,
                            std::uint32_t parallel_least = vx_physics_world::parallel_solve_least)
    {
        fleet_outcome outcome;
        random_seed(1);
        auto world = std::make_unique<c_scene>();
        world->physics.init_world();
        world->physics.simulation().world().set_bullet_island_solve(bullet_island_solve);
        vx_physics_world& physics_world = world->physics.simulation().world();
        outcome.physics_threads = physics_world.threads().pool() != nullptr;
        physics_world.set_parallel_solve(parallel_least != 0, parallel_least);
        physics_world.set_parallel_pairs(parallel_least != 0, parallel_least);
        physics_world.set_parallel_bodies(parallel_least != 0, parallel_least);
        world->physics.execute_events();
        world->ocean.start(fleet_ocean_seed, &world->tiles.island_mask);
        world->vehicles.set_tick_threads(tick_threads);
        world->vehicles.network_steps.spread = spread_networks;
        world->vehicles.body_results_apart.spread = spread_networks;
        world->results_follow.least = spread_networks ? 2 : fleet_size + 1;
        std::vector<std::unique_ptr<c_object_record>> records;
        std::vector<std::unique_ptr<c_scene_object_creature>> creatures;
        EXPECT_TRUE(load_fleet(*world, records, creatures)) << load_log.lines;
        const vx_vec3d start = world->vehicles.get_entry(1) != nullptr
                                   ? world->vehicles.get_entry(1)->vehicle->transform.translation()
                                   : vx_vec3d{};
        c_scene_tick_arguments tick_arguments;
        for (int t = 0; t < ticks && !HasFatalFailure(); ++t)
        {
            tick_arguments.network_tick = static_cast<std::uint64_t>(t + 1);
            world->tick(tick_arguments);
            outcome.command_lists.push_back(queued_commands(*world, outcome.body_commands));
            outcome.body_results_apart += world->vehicles.body_results_apart.handed_on();
            std::string& list = outcome.point_lists.emplace_back();
            for (const world_layer_source& source : world->layers.tick_list)
            {
                list.append(reinterpret_cast<const char*>(&source.position), sizeof(source.position));
                list.append(reinterpret_cast<const char*>(&source.strength), sizeof(source.strength));
            }
            outcome.points += world->layers.tick_list.size();
            // The propellers' and engines' sound points, as the bodies' tick left them.
            for (const world_noise_point& point : world->layers.noise_points)
            {
                list.append(reinterpret_cast<const char*>(&point.position), sizeof(point.position));
                list.append(reinterpret_cast<const char*>(&point.reach), sizeof(point.reach));
            }
            outcome.noise_points += world->layers.noise_points.size();
            if (t == driven_tick)
                world->physics.set_linear_velocity(
                    world->vehicles.get_entry(driven_launch)->vehicle->bodies.at(0)->physics_object,
                    {std::numeric_limits<float>::infinity(), 0.0f, 0.0f});
            world->physics.tick_synchronous(nullptr, 60, true);
            world->apply_physics_results();
            outcome.followed_apart += world->results_follow.last_followed();
            outcome.most_parallel_batches =
                std::max(outcome.most_parallel_batches, physics_world.batch_solve().last_parallel_batches());
            const auto& pairs =
                static_cast<const vx_physics_dispatcher&>(world->physics.simulation().dispatcher());
            outcome.most_parallel_pairs = std::max(outcome.most_parallel_pairs, pairs.last_parallel_pairs());
            outcome.most_parallel_bodies =
                std::max(outcome.most_parallel_bodies, physics_world.last_parallel_bodies());
        }
        outcome.simulated_side_by_side = world->vehicles.simulate_passes_side_by_side;
        outcome.bodies_side_by_side = world->vehicles.tick_bodies_passes_side_by_side;
        if (const vehicle_local_entry* first = world->vehicles.get_entry(1))
            outcome.first_launch_travel = (first->vehicle->transform.translation() - start).length();
        if (const vehicle_local_entry* driven = world->vehicles.get_entry(driven_launch))
            outcome.restores = driven->vehicle->non_finite_restores;

        vx_ring_array<vx_owned_ptr<vehicle_snapshot_record>> snapshots;
        vx_ring_array<vx_owned_ptr<vehicle_snapshot_record>> states;
        vx_string reason;
        EXPECT_TRUE(take_vehicle_save_snapshots(world->vehicles, library.get(), snapshots, states, reason))
            << reason.view();
        for (const vx_owned_ptr<vehicle_snapshot_record>& state : states)
        {
            outcome.vehicle_states.push_back(
                std::to_string(state->vehicle_id) + ":" +
                std::string(reinterpret_cast<const char*>(state->bytes.data()), state->bytes.size()));
        }
        for (const auto& creature : creatures)
        {
            if (creature->body != nullptr)
                outcome.creature_bodies.push_back(body_bytes(*creature->body));
            creature->destroy_body(world->physics);
        }
        world->vehicles.remove_all(world->physics);
        world->physics.execute_events();
        return outcome;
    }
};

// Every vehicle state and creature body of two runs equal to the bit.
void expect_same_outcome(const fleet_outcome& a, const fleet_outcome& b)
{
    EXPECT_EQ(a.restores, 1u);
    EXPECT_EQ(b.restores, 1u);
    ASSERT_EQ(a.vehicle_states.size(), fleet_size);
    ASSERT_EQ(a.creature_bodies.size(), fleet_size);
    ASSERT_EQ(b.vehicle_states.size(), a.vehicle_states.size());
    for (std::size_t i = 0; i < a.vehicle_states.size(); ++i)
        EXPECT_TRUE(a.vehicle_states[i] == b.vehicle_states[i]) << "vehicle " << i + 1;
    ASSERT_EQ(b.creature_bodies.size(), a.creature_bodies.size());
    for (std::size_t i = 0; i < a.creature_bodies.size(); ++i)
        EXPECT_TRUE(a.creature_bodies[i] == b.creature_bodies[i]) << "creature " << i;
    ASSERT_EQ(b.point_lists.size(), a.point_lists.size());
    for (std::size_t t = 0; t < a.point_lists.size(); ++t)
        ASSERT_TRUE(a.point_lists[t] == b.point_lists[t]) << "point sources of tick " << t + 1;
    ASSERT_EQ(b.command_lists.size(), a.command_lists.size());
    for (std::size_t t = 0; t < a.command_lists.size(); ++t)
        ASSERT_TRUE(a.command_lists[t] == b.command_lists[t]) << "queued commands of tick " << t + 1;
}

TEST_F(SceneFleetThreads, SpreadAndOneThreadSaveTheSameStates)
{
    const fleet_outcome spread = run_fleet(4);
    const fleet_outcome single = run_fleet(1);
    EXPECT_GT(spread.first_launch_travel, 2.0) << "the launches run under their own engines";
    expect_same_outcome(spread, single);
}

// The networks stepped, the parts simulated and the bodies ticked apart on the pool's threads
// against all in the serial pass, in vehicle order: the same states and the same point-source
// lists to the bit.
TEST_F(SceneFleetThreads, NetworksSteppedApartSaveTheSameStatesAsInTheSerialPass)
{
    constexpr int ticks = 300;
    const fleet_outcome apart = run_fleet(4, false, ticks, true);
    const fleet_outcome serial = run_fleet(4, false, ticks, false);
    EXPECT_GT(apart.first_launch_travel, 1.0) << "the launches run under their own engines";
    // The engines' and components' points, made on the pool for the vehicles apart, in vehicle order.
    EXPECT_GT(apart.points, static_cast<std::size_t>(ticks) * fleet_size);
    // The parts' records (physics commands, noise, particles) handed on in vehicle order.
    EXPECT_GT(apart.simulated_side_by_side, static_cast<std::uint64_t>(ticks) / 2);
    EXPECT_EQ(serial.simulated_side_by_side, 0u);
    // The bodies' records (propellers' impulses, noise, component events) likewise.
    EXPECT_GT(apart.bodies_side_by_side, static_cast<std::uint64_t>(ticks) / 2);
    EXPECT_GT(apart.noise_points, static_cast<std::size_t>(ticks));
    EXPECT_EQ(serial.bodies_side_by_side, 0u);
    // The bodies' water results (damping, force, torque) made apart and handed on at each
    // vehicle's turn of the finish: the queue holds the same commands in the same order.
    EXPECT_GT(apart.body_results_apart, static_cast<std::uint64_t>(ticks) * fleet_size / 2);
    EXPECT_EQ(serial.body_results_apart, 0u);
    EXPECT_GT(apart.body_commands, static_cast<std::uint64_t>(ticks) * fleet_size);
    // The vehicles' follow of their bodies on the physics threads, where those lend their threads.
    if (apart.physics_threads)
    {
        EXPECT_GT(apart.followed_apart, static_cast<std::uint64_t>(ticks) * fleet_size / 2);
    }
    EXPECT_EQ(serial.followed_apart, 0u);
    expect_same_outcome(apart, serial);
}

// The world's island solve against Bullet's own on the same fleet: the same states to the bit.
TEST_F(SceneFleetThreads, SearchedAndScannedIslandJointsSaveTheSameStates)
{
    constexpr int ticks = 240;
    const fleet_outcome searched = run_fleet(1, false, ticks);
    const fleet_outcome scanned = run_fleet(1, true, ticks);
    EXPECT_GT(searched.first_launch_travel, 2.0) << "the launches run under their own engines";
    expect_same_outcome(searched, scanned);
}

// The physics' constraint batches, contact pairs and body motion shared out on its threads
// against all in order: the same states to the bit. The fleet's creatures make a few batches,
// so any two are solved side by side here.
TEST_F(SceneFleetThreads, PhysicsWorkSharedOutSavesTheSameStatesAsInOrder)
{
    constexpr int ticks = 300;
    const fleet_outcome side_by_side = run_fleet(4, false, ticks, true, 2);
    const fleet_outcome in_order = run_fleet(4, false, ticks, true, 0);
    if (side_by_side.physics_threads)
    {
        EXPECT_GE(side_by_side.most_parallel_batches, 2u);
        EXPECT_GT(side_by_side.most_parallel_pairs, 100u);
        EXPECT_GE(side_by_side.most_parallel_bodies, 150u);
    }
    EXPECT_EQ(in_order.most_parallel_batches + in_order.most_parallel_pairs + in_order.most_parallel_bodies,
              0u);
    expect_same_outcome(side_by_side, in_order);
}

} // namespace
