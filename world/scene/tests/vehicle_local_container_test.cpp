/*
 * Drives a vehicle container through the life of its entries and through its tick. An added entry
 * gets its data, loads on a worker, is polled by request_vehicle_states, attaches when its initial
 * state is applied and is then ready; removal is tried at several points of that path. Vehicles
 * derived from c_scene_vehicle hold a load at a gate, record the container's calls or report
 * chosen water and harm, so order and selection can be compared exactly. The carrier search is
 * also checked against a plain written-out rule. The last tests apply contact harm without a
 * container.
 */
#include "engine/core/tests/gate_task.h"
#include "world/scene/c_vehicle_local_container.h"

#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_world.h"
#include "net/messages/byte_array_compression.h"
#include "net/messages/byte_array_delta.h"
#include "net/messages/network_messages.h"
#include "net/messages/server_to_client_events_41_86.h"
#include "world/scene/tests/vehicle_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace
{

vehicle_add_arguments arguments_of(std::uint32_t id)
{
    vehicle_add_arguments arguments;
    arguments.vehicle_id = id;
    return arguments;
}

// The array is sized before the copy because memcpy writes straight into its storage.
vx_array<std::uint8_t> bytes_of(std::string_view text)
{
    vx_array<std::uint8_t> bytes;
    bytes.set_count(static_cast<std::uint32_t>(text.size()));
    std::memcpy(bytes.data(), text.data(), text.size());
    return bytes;
}

// The result is a block as the network carries it: a four-byte size followed by the compressed
// stream.
vx_array<std::uint8_t> compressed(std::string_view text)
{
    vx_array<std::uint8_t> block;
    EXPECT_TRUE(byte_array_compress(bytes_of(text), block));
    return block;
}

// The binary state (flags 4) of a one-block vehicle whose body sits at the position.
vx_array<std::uint8_t> body_state(const vx_vec3d& position, std::uint32_t flags = vehicle_state_networks)
{
    // A scratch vehicle is loaded just to be serialised, so states made here differ in the body's
    // position and suit both whole states and deltas between them.
    c_scene_vehicle vehicle{vx_mat4d()};
    fixture_vehicles::load_text(vehicle, vehicle_one_block);
    vehicle.bodies.at(0)->motion.transform.set_translation(position);
    vx_archive archive(e_archive_mode::binary, true);
    vehicle.serialise_state(archive, archive.root(), flags);
    vx_array<std::uint8_t> bytes;
    EXPECT_TRUE(archive.copy_output(bytes));
    return bytes;
}

std::vector<std::string> thread_names()
{
    std::vector<std::string> names;
    // Linux keeps one directory per thread here, and its comm file holds the thread's name, cut to
    // 15 characters. The worker names looked for below are shorter than that.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        // A thread that ends between the listing and the read leaves an empty name but is still
        // counted, which is one reason the callers poll.
        names.push_back(name);
    }
    return names;
}

long container_count_of(const std::vector<std::string>& names, const std::string& name)
{
    return std::count(names.begin(), names.end(), name);
}

// A vehicle whose load waits at a gate.
class gated_vehicle final : public c_scene_vehicle
{
public:
    gated_vehicle(gate_task& gate) : c_scene_vehicle(vx_mat4d()), m_gate(gate) {}
    void load_from_data(const vehicle_load_inputs& inputs) override
    {
        // Blocks the loading thread before any part of the load has happened. A test learns
        // through wait_running that the worker has arrived here and lets it go on with open.
        m_gate.run();
        c_scene_vehicle::load_from_data(inputs);
    }

private:
    // Held by reference, so the gate must outlive any load of this vehicle.
    gate_task& m_gate;
};

TEST(VehicleLocalContainer, WorkersRunWhileItLivesAndTheWorkerlessFormStartsNone)
{
    // Whether the condition holds within a wide margin: threads start, name themselves and leave
    // the task list on their own time, which a loaded machine may delay.
    const auto soon = [](const auto& holds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!holds() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Asked once more after the deadline, so a condition that came true during the last sleep
        // still counts.
        return holds();
    };
    // A runtime may start a helper thread of its own with the process's first thread (the thread
    // sanitizer does): one thread started and joined first brings it up before the count. A joined
    // thread leaves the task list a moment after its join returns.
    pid_t first = 0;
    // The id is read after the join, so the two threads do not race on it.
    std::thread([&first] { first = gettid(); }).join();
    ASSERT_TRUE(soon([&] { return !std::filesystem::exists("/proc/self/task/" + std::to_string(first)); }));
    // The baseline for the counts below. Threads that already run in the process are in it, so the
    // test compares differences and not absolute numbers.
    const auto before = thread_names();
    {
        c_vehicle_local_container vehicles;
        ASSERT_TRUE(vehicles.has_workers());
        ASSERT_TRUE(vehicles.tick_worker.has_value());
        // The tick worker's size comes from the same function that the container is expected to
        // use, so the test holds on machines with any number of cores.
        EXPECT_EQ(vehicles.tick_worker->thread_count(), vehicle_tick_thread_count(0));
        // A new thread names itself once it first runs.
        const auto named = [&]
        {
            // Both names are counted from one snapshot: one more save thread and the tick worker's
            // full number are expected at the same moment.
            const auto during = thread_names();
            return container_count_of(during, "vehicle_save") ==
                       container_count_of(before, "vehicle_save") + 1 &&
                   container_count_of(during, "vehicle_tick") ==
                       container_count_of(before, "vehicle_tick") + vehicle_tick_thread_count(0);
        };
        EXPECT_TRUE(soon(named));
    }
    // Leaving the scope destroyed the container, which must have ended its threads. Polling covers
    // the short time in which a joined thread is still listed.
    EXPECT_TRUE(soon([&] { return thread_names().size() == before.size(); }));
    {
        c_vehicle_local_container vehicles(false);
        EXPECT_FALSE(vehicles.has_workers());
        EXPECT_EQ(thread_names().size(), before.size());
        vehicles.add_vehicle(arguments_of(3));
        // With no worker to run the load, the request is refused and the entry keeps the state it
        // was added with instead of waiting in loading for ever.
        EXPECT_FALSE(vehicles.post_load_task(3, compressed(vehicle_one_block), {}, nullptr, nullptr,
                                             &fixture_vehicles::definitions(), 0, 0));
        EXPECT_EQ(vehicles.get_entry(3)->state, vehicle_state_added);
    }
    EXPECT_EQ(thread_names().size(), before.size());
}

TEST(VehicleLocalContainer, ADuplicateIdAddsNothing)
{
    // No worker is needed, since adding and looking up run on the calling thread.
    c_vehicle_local_container vehicles(false);
    vehicle_add_arguments arguments;
    arguments.vehicle_id = 9;
    arguments.name = "first";
    ASSERT_NE(vehicles.add_vehicle(arguments), nullptr);
    arguments.name = "second";
    // The refused call leaves the first entry as it was, name included, so a repeated add does not
    // overwrite a vehicle in use.
    EXPECT_EQ(vehicles.add_vehicle(arguments), nullptr);
    ASSERT_EQ(vehicles.entries.size(), 1u);
    EXPECT_EQ(vehicles.get_entry(9)->name.view(), "first");
}

TEST(VehicleLocalContainer, EntriesAreFoundByIdAsTheyAreAddedRemovedOrChangedFromOutside)
{
    vx_physics_scene physics;
    physics.init_world();
    c_vehicle_local_container vehicles(false);
    // Ids 5 to 8 take indices 0 to 3.
    for (const std::uint32_t id : {5u, 6u, 7u, 8u})
        ASSERT_NE(vehicles.add_vehicle(arguments_of(id)), nullptr);
    // Gives the index of the entry that the lookup returned, or -1 when it returned none. -2 means
    // it returned an entry the list does not hold, which a stale lookup could cause.
    const auto found_at = [&](std::uint32_t id) -> int
    {
        const vehicle_local_entry* entry = vehicles.get_entry(id);
        for (std::uint32_t i = 0; i < vehicles.entries.size(); ++i)
        {
            if (vehicles.entries.at(i).get() == entry)
                return static_cast<int>(i);
        }
        return entry == nullptr ? -1 : -2;
    };
    // The later entries move down when one goes.
    ASSERT_TRUE(vehicles.remove_vehicle(6, physics));
    // Removing index 1 moves 7 from 2 to 1 and 8 from 3 to 2, so any remembered position of theirs
    // is out of date.
    EXPECT_EQ(found_at(5), 0);
    EXPECT_EQ(found_at(6), -1);
    EXPECT_EQ(found_at(7), 1);
    EXPECT_EQ(found_at(8), 2);
    ASSERT_NE(vehicles.add_vehicle(arguments_of(6)), nullptr);
    // An id that was removed can be used again and goes to the end.
    EXPECT_EQ(found_at(6), 3);
    // Entries put in or taken out past the container are found as they stand.
    vehicles.entries.push_back(vx_make_owned<vehicle_local_entry>());
    // The id is set after the entry is already in the list, so the container gets no call that
    // tells it about 42.
    vehicles.entries.back()->vehicle_id = 42;
    EXPECT_EQ(found_at(42), 4);
    // The list was 5, 7, 8, 6, 42 and is now 7, 8, 6, 42, which puts 42 at index 3.
    vehicles.entries.erase_at(0);
    EXPECT_EQ(found_at(5), -1);
    EXPECT_EQ(found_at(7), 0);
    EXPECT_EQ(found_at(42), 3);
    // Changing an id in place moves nothing, yet the old id must stop matching and the new one
    // must match.
    vehicles.entries.at(0)->vehicle_id = 70;
    EXPECT_EQ(found_at(7), -1);
    EXPECT_EQ(found_at(70), 0);
    // After the list is emptied a lookup must give null and not follow a remembered position.
    vehicles.entries.destroy();
    EXPECT_EQ(found_at(8), -1);
}

// One run of the client's event sequence: what goes wrong or comes early, then what the entry must
// look like at the end.
struct client_case
{
    const char* name;
    // False damages the compressed vehicle data before it is sent.
    bool good_block;
    // Whether the test waits for the load and polls it before the initial state arrives.
    bool load_done;
    // 0 no delta, 1 before the initial state, 2 after it.
    int delta_at;
    // The entry's state after the whole sequence.
    std::int32_t state;
    bool failed;
    // Compared only when load_done is set; otherwise the worker may still be building the vehicle.
    std::uint32_t bodies;
};

class VehicleClientSequence : public ::testing::TestWithParam<client_case>
{
};

// Sends the events in the client's order: add, data, poll, optional delta, initial state, physics
// sync, removal. What each call returns depends on how far the entry has come.
TEST_P(VehicleClientSequence, EventsInOrderGiveTheState)
{
    const client_case& test = GetParam();
    vx_physics_scene physics;
    physics.init_world();
    physics.execute_events();
    // Taken after the physics events have run, so objects that belong to the world itself are in
    // the baseline.
    const int world_objects = physics.simulation().world().getNumCollisionObjects();
    c_vehicle_local_container vehicles;

    c_server_to_client_event_add_vehicle add;
    add.vehicle_id = 5;
    add.transform.set_translation({0.0, 10.0, 0.0});
    ASSERT_NE(vehicles.apply_add_vehicle(add), nullptr);
    vehicle_local_entry& entry = *vehicles.get_entry(5);
    EXPECT_EQ(entry.state, vehicle_state_added);

    c_network_message_server_to_client_set_vehicle_data data;
    data.vehicle_id = 5;
    data.vehicle_data = compressed(vehicle_one_block);
    // Changes the end of the compressed stream and leaves the size in front intact. The message is
    // still accepted; the damage shows when the worker inflates the data.
    if (!test.good_block)
        data.vehicle_data.at(data.vehicle_data.size() - 1) ^= 0x55;
    // Kept by the test because the delta below is encoded against exactly these bytes.
    const vx_array<std::uint8_t> base = body_state({1.0, 2.0, 3.0});
    data.vehicle_state.assign_bytes(base);
    ASSERT_TRUE(vehicles.apply_set_vehicle_data(data, &physics, nullptr, &fixture_vehicles::definitions()));
    // The entry stays in loading until it is polled, even if the worker has already finished, so
    // this check does not depend on timing.
    EXPECT_EQ(entry.state, vehicle_state_loading);
    // A second message starts no second load.
    EXPECT_FALSE(vehicles.apply_set_vehicle_data(data, &physics, nullptr, &fixture_vehicles::definitions()));

    std::vector<std::uint32_t> requests;
    const auto request = [&](std::uint32_t id) { requests.push_back(id); };
    if (test.load_done)
    {
        // Makes the poll certain to find the load finished.
        entry.load_task->wait();
        vehicles.request_vehicle_states(false, request);
        // A second poll must not ask for the same vehicle again, hence one id in the list after
        // two calls.
        vehicles.request_vehicle_states(false, request);
        EXPECT_EQ(requests, std::vector<std::uint32_t>{5});
    }
    // The authority never asks.
    vehicles.request_vehicle_states(true, request);

    // The bytes the entry should hold at the end: the state sent with the data, or the moved state
    // once a delta has been applied.
    vx_array<std::uint8_t> expected;
    expected.assign_bytes(base);
    const vx_array<std::uint8_t> moved = body_state({4.0, 5.0, 6.0});
    vx_array<std::uint8_t> delta;
    // Encodes the step from position 1,2,3 to 4,5,6. It gives the right result only on top of the
    // base bytes.
    ASSERT_TRUE(byte_array_delta_encode(base, moved, delta));
    const std::span<const std::uint8_t> delta_span(delta.data(), delta.size());
    if (test.delta_at == 1)
    {
        // A delta may come before the vehicle is ready. It is applied to the stored bytes, and the
        // initial state then builds on the result.
        EXPECT_TRUE(vehicles.apply_delta_vehicle_state(5, delta_span));
        expected.assign_bytes(moved);
    }
    // The empty state argument leaves the entry with the bytes it already holds. The call is
    // refused while the load has not been polled, and the entry stays in loading.
    const bool initial = vehicles.apply_initial_vehicle_state(5, {}, physics);
    EXPECT_EQ(initial, test.load_done);
    if (test.delta_at == 2)
    {
        EXPECT_TRUE(vehicles.apply_delta_vehicle_state(5, delta_span));
        expected.assign_bytes(moved);
    }

    // A transform-only state, sent compressed. It is taken only by a ready vehicle, and a ready
    // one without bodies takes it too.
    vx_array<std::uint8_t> sync;
    ASSERT_TRUE(byte_array_compress(body_state({7.0, 8.0, 9.0}, vehicle_state_transform), sync));
    EXPECT_EQ(
        vehicles.apply_sync_vehicle_physics(5, std::span<const std::uint8_t>(sync.data(), sync.size()), 40),
        test.state == vehicle_state_ready);

    EXPECT_EQ(entry.state, test.state);
    // The sync above must leave these bytes alone, since later deltas build on them. Comparing as
    // vectors lets a failure print both sides.
    EXPECT_EQ(std::vector<std::uint8_t>(entry.state_bytes.data(),
                                        entry.state_bytes.data() + entry.state_bytes.size()),
              std::vector<std::uint8_t>(expected.data(), expected.data() + expected.size()));
    // Without this condition the test could read the vehicle while the worker writes it.
    if (test.load_done)
    {
        EXPECT_EQ(entry.vehicle->load_failed, test.failed);
        EXPECT_EQ(entry.vehicle->body_count(), test.bodies);
    }
    if (test.state == vehicle_state_ready && test.bodies != 0)
    {
        // The last sync is the body's target; its own transform came from the states.
        EXPECT_EQ(entry.vehicle->bodies.at(0)->motion.target_tick, 40);
        vx_mat4d transform;
        EXPECT_TRUE(vehicles.get_body_transform(5, 0, transform));
        // The vehicle has one body, so index 1 is the first one out of range and must be refused
        // by both lookups.
        EXPECT_FALSE(vehicles.get_body_transform(5, 1, transform));
        EXPECT_EQ(vehicles.get_body(5, 1), nullptr);
    }

    // Event 42 removes it in any state, with no body left in the physics world.
    EXPECT_TRUE(vehicles.remove_vehicle(5, physics));
    EXPECT_EQ(vehicles.get_entry(5), nullptr);
    // Removal from the physics world takes effect when the events run, so the count is read after
    // them.
    physics.execute_events();
    EXPECT_EQ(physics.simulation().world().getNumCollisionObjects(), world_objects);
}

// A damaged block still ends in ready, with load_failed set and no bodies, so one bad vehicle does
// not hold up the sequence. The names become parts of test names and so consist of letters alone.
INSTANTIATE_TEST_SUITE_P(
    Sequences, VehicleClientSequence,
    ::testing::Values(
        client_case{"Ready", true, true, 0, vehicle_state_ready, false, 1},
        client_case{"ReadyDeltaBefore", true, true, 1, vehicle_state_ready, false, 1},
        client_case{"ReadyDeltaAfter", true, true, 2, vehicle_state_ready, false, 1},
        client_case{"DamagedBlockGoesOnBodiless", false, true, 0, vehicle_state_ready, true, 0},
        client_case{"InitialBeforeRequestIsIgnored", true, false, 0, vehicle_state_loading, false, 1},
        client_case{"DeltaWhileLoadingFollowsTheBase", true, false, 1, vehicle_state_loading, false, 1}),
    [](const ::testing::TestParamInfo<client_case>& info) { return info.param.name; });

// Damage to a block is found on the worker and not when the load is posted, so each case expects
// the post to succeed and the vehicle to end up failed and without bodies.
TEST(VehicleLocalContainer, DamagedBlocksFailTheLoad)
{
    const vx_array<std::uint8_t> good = compressed(vehicle_one_block);
    struct damage
    {
        const char* name;
        vx_array<std::uint8_t> block;
    };
    std::vector<damage> cases;
    {
        damage above{"SizeAboveLimit", {}};
        above.block.assign_bytes(good);
        // One above the largest size the decompression accepts.
        const std::uint32_t size = byte_array_decompress_limit + 1;
        // The block begins with its inflated size in four bytes. Overwriting them leaves the
        // stream itself whole, so the refusal must come from the size.
        std::memcpy(above.block.data(), &size, 4);
        cases.push_back(std::move(above));
    }
    {
        damage longer{"ShortInflate", {}};
        longer.block.assign_bytes(good);
        // Claims 64 bytes more than the stream yields, so inflating ends before the announced size
        // is reached.
        const std::uint32_t size = static_cast<std::uint32_t>(vehicle_one_block.size()) + 64;
        std::memcpy(longer.block.data(), &size, 4);
        cases.push_back(std::move(longer));
    }
    cases.push_back({"NotZlib", bytes_of("\x20\x00\x00\x00 plainly not a zlib stream at all")});
    // One byte, where the size alone needs four.
    cases.push_back({"TooShortForItsPrefix", bytes_of("\x01")});

    for (const damage& test : cases)
    {
        // A fresh container for each case, so the same id can be used and no earlier failure
        // carries over.
        c_vehicle_local_container vehicles;
        vehicles.add_vehicle(arguments_of(1));
        ASSERT_TRUE(
            vehicles.post_load_task(1, std::span<const std::uint8_t>(test.block.data(), test.block.size()),
                                    {}, nullptr, nullptr, &fixture_vehicles::definitions(), 0, 0))
            << test.name;
        vehicle_local_entry& entry = *vehicles.get_entry(1);
        // The vehicle belongs to the worker until this returns.
        entry.load_task->wait();
        EXPECT_TRUE(entry.vehicle->load_failed) << test.name;
        EXPECT_EQ(entry.vehicle->body_count(), 0u) << test.name;
    }
}

TEST(VehicleLocalContainer, RemovingAQueuedLoadDoesNotWaitForIt)
{
    vx_physics_scene physics;
    c_vehicle_local_container vehicles;
    gate_task gate;
    // The gate goes to the worker that also runs loads, and that worker has a single thread, so a
    // load posted later has to queue behind it.
    ASSERT_TRUE(vehicles.save_worker->post(&gate));
    // Once the worker is inside the gate, the load posted below cannot start before the test opens
    // it.
    gate.wait_running();
    vehicles.add_vehicle(arguments_of(2));
    ASSERT_TRUE(vehicles.post_load_task(2, compressed(vehicle_one_block), {}, &physics, nullptr,
                                        &fixture_vehicles::definitions(), 0, 0));
    // The worker is held by the gate, so only a withdrawal lets this return.
    EXPECT_TRUE(vehicles.remove_vehicle(2, physics));
    EXPECT_TRUE(vehicles.entries.empty());
    // Opened before the container is destroyed, because a worker held in the gate could not come
    // to an end.
    gate.open();
}

TEST(VehicleLocalContainer, RemovingARunningLoadWaitsForItsEnd)
{
    vx_physics_scene physics;
    c_vehicle_local_container vehicles;
    gate_task gate;
    vehicle_add_arguments arguments;
    arguments.vehicle_id = 3;
    // The vehicle is supplied by the test, so the load runs the gated override.
    vehicles.add_vehicle(arguments, vx_make_owned<gated_vehicle>(gate));
    ASSERT_TRUE(vehicles.post_load_task(3, compressed(vehicle_two_bodies), {}, &physics, nullptr,
                                        &fixture_vehicles::definitions(), 0, 0));
    gate.wait_running();

    // Written by the removing thread and read by the test thread, hence atomic.
    std::atomic<bool> removed = false;
    // Removal is expected to block, so it needs a thread of its own while the test keeps the means
    // to open the gate.
    std::thread tick(
        [&]
        {
            EXPECT_TRUE(vehicles.remove_vehicle(3, physics));
            removed = true;
        });
    // Gives a removal that wrongly returns early the time to show. A slow machine cannot fail the
    // check below, since a thread that has not run yet leaves the flag false too.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(removed.load());
    // The load now runs to its end, which lets the removal finish and the join return.
    gate.open();
    tick.join();
    EXPECT_TRUE(removed.load());
    EXPECT_TRUE(vehicles.entries.empty());
    // The load completed before the vehicle went, so none of what it may have prepared for these
    // shared lists may be left there.
    EXPECT_TRUE(vehicles.connectors.empty() && vehicles.belt_links.empty() &&
                vehicles.docking_doors.empty() && vehicles.nuclear_links.empty());
}

// A load that has finished holds its attach plan and prepared bodies; a vehicle removed before it
// attaches frees them and leaves nothing in the scene or the lists.
TEST(VehicleLocalContainer, RemovingALoadedVehicleBeforeItAttachesLeavesNothing)
{
    vx_physics_scene physics;
    physics.init_world();
    physics.execute_events();
    const int world_objects = physics.simulation().world().getNumCollisionObjects();
    c_vehicle_local_container vehicles;
    vehicles.add_vehicle(arguments_of(4));
    ASSERT_TRUE(vehicles.post_load_task(4, compressed(vehicle_two_bodies), {}, &physics, nullptr,
                                        &fixture_vehicles::definitions(), 0, 0));
    vehicle_local_entry& entry = *vehicles.get_entry(4);
    // The load is finished but not polled, so the entry is still in loading and nothing has been
    // attached.
    entry.load_task->wait();
    ASSERT_FALSE(entry.vehicle->load_failed);
    // Confirms that there is something to free. Without a plan the checks after the removal would
    // prove little.
    EXPECT_TRUE(entry.vehicle->has_attach_plan());
    // The reference taken above refers to a removed entry from here on.
    EXPECT_TRUE(vehicles.remove_vehicle(4, physics));
    physics.execute_events();
    EXPECT_TRUE(vehicles.entries.empty());
    EXPECT_EQ(physics.simulation().world().getNumCollisionObjects(), world_objects);
    EXPECT_TRUE(vehicles.connectors.empty() && vehicles.belt_links.empty() &&
                vehicles.docking_doors.empty() && vehicles.nuclear_links.empty());
}

TEST(VehicleLocalContainer, DestroyingWithAQueuedAndARunningLoadEnds)
{
    // Declared outside the inner scope because the gated load and the opening thread still use it
    // while the container is being destroyed.
    gate_task gate;
    {
        c_vehicle_local_container vehicles;
        vehicle_add_arguments arguments;
        arguments.vehicle_id = 1;
        vehicles.add_vehicle(arguments, vx_make_owned<gated_vehicle>(gate));
        vehicles.add_vehicle(arguments_of(2));
        ASSERT_TRUE(vehicles.post_load_task(1, compressed(vehicle_one_block), {}, nullptr, nullptr,
                                            &fixture_vehicles::definitions(), 0, 0));
        // The second load waits behind the first, so destruction meets one running and one queued.
        ASSERT_TRUE(vehicles.post_load_task(2, compressed(vehicle_one_block), {}, nullptr, nullptr,
                                            &fixture_vehicles::definitions(), 0, 0));
        gate.wait_running();
        // The container's destructor waits for the running load on this thread, so the gate has to
        // be opened from another one. The short sleep lets the destructor start first.
        std::thread opener(
            [&]
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                gate.open();
            });
        opener.detach();
    }
}

TEST(VehicleLocalContainer, LoadsPolledFromTheTickThreadBecomeReady)
{
    vx_physics_scene physics;
    physics.init_world();
    physics.execute_events();
    const int world_objects = physics.simulation().world().getNumCollisionObjects();
    c_vehicle_local_container vehicles;
    // Eight loads posted in a row share one save thread, so several are still unfinished while the
    // loop below already ticks.
    for (std::uint32_t id = 1; id <= 8; ++id)
    {
        vehicles.add_vehicle(arguments_of(id));
        ASSERT_TRUE(vehicles.post_load_task(id, compressed(vehicle_two_bodies), {}, &physics, nullptr,
                                            &fixture_vehicles::definitions(), 0, 0));
    }
    std::vector<std::uint32_t> requested;
    // Ends once eight ids have been reported, which relies on each load being reported once. A
    // load that never finished would keep the loop running.
    while (requested.size() < 8)
    {
        vehicles.request_vehicle_states(false, [&](std::uint32_t id) { requested.push_back(id); });
        // The tick keeps away from vehicles whose load is in flight.
        for (const vx_owned_ptr<vehicle_local_entry>& entry : vehicles.entries)
        {
            if (entry->state == vehicle_state_loading)
            {
                // The worker may be adding bodies at this moment, so the lookup must give null by
                // the entry's state and not look into the vehicle.
                EXPECT_EQ(vehicles.get_body(entry->vehicle_id, 0), nullptr);
            }
        }
        // Ticks on purpose while loads are running: the update has to pass over vehicles that are
        // not ready.
        vehicles.update({&physics, false, {}});
    }
    for (std::uint32_t id = 1; id <= 8; ++id)
        EXPECT_TRUE(vehicles.apply_initial_vehicle_state(id, {}, physics));
    vx_aabbd bounds;
    // Bounds can be had once the vehicle is ready.
    EXPECT_TRUE(vehicles.get_vehicle_bounds(8, bounds));
    physics.execute_events();
    // Eight vehicles with two bodies each add 16 collision objects.
    EXPECT_EQ(physics.simulation().world().getNumCollisionObjects(), world_objects + 16);
    vehicles.remove_all(physics);
    physics.execute_events();
    EXPECT_EQ(physics.simulation().world().getNumCollisionObjects(), world_objects);
}

TEST(VehicleLocalContainer, AVehicleThatLeavesFreesTheSealsOfOthersAgainstIt)
{
    vx_physics_scene physics;
    physics.init_world();
    c_vehicle_local_container vehicles(false);
    // add_ready_vehicle sets the state alone, so the body gets its physics object through this
    // separate call.
    add_ready_vehicle(vehicles, 1, {0.0, 5.0, 0.0})->vehicle->attach_to_scene(physics);
    add_ready_vehicle(vehicles, 2, {3.0, 5.0, 0.0})->vehicle->attach_to_scene(physics);
    c_scene_vehicle_body* staying = vehicles.get_body(1, 0);
    c_scene_vehicle_body* leaving = vehicles.get_body(2, 0);
    ASSERT_NE(staying->physics_object, nullptr);
    // Runs the physics once so that both bodies are in the world before constraints are counted.
    physics.tick_synchronous(nullptr, 60, true);
    const int constraints_before = physics.simulation().world().getNumConstraints();
    // Welded to each other, both ways.
    vehicle_door_seal& seal = staying->sealing_doors.emplace_back();
    // The reference points into the body's own array, so it stays good as long as no further seal
    // is added to that body.
    seal.partner.body = leaving;
    seal.sealed = true;
    seal.constraint = physics.create_constraint_fixed(staying->physics_object, leaving->physics_object,
                                                      vx_mat4d(), vx_mat4d(), 1);
    // The second direction holds a partner but no constraint, so the weld adds one constraint and
    // not two.
    vehicle_door_seal& back = leaving->sealing_doors.emplace_back();
    back.partner.body = staying;
    physics.tick_synchronous(nullptr, 60, true);
    ASSERT_EQ(physics.simulation().world().getNumConstraints(), constraints_before + 1);

    EXPECT_TRUE(vehicles.remove_vehicle(2, physics));
    // The seal stays behind in the remaining vehicle. A partner or constraint left in it would
    // point at something that is gone.
    EXPECT_EQ(seal.partner.body, nullptr);
    EXPECT_EQ(seal.constraint, nullptr);
    EXPECT_FALSE(seal.sealed);
    physics.tick_synchronous(nullptr, 60, true);
    // The constraint has left the world as well, and is not merely forgotten by the seal.
    EXPECT_EQ(physics.simulation().world().getNumConstraints(), constraints_before);
    vehicles.remove_all(physics);
}

TEST(VehicleLocalContainer, LookupsIgnoreIndicesOutsideTheBody)
{
    c_vehicle_local_container vehicles(false);
    add_ready_vehicle(vehicles, 4, {}, vehicle_two_bodies);
    EXPECT_NE(vehicles.get_body(4, 1), nullptr);
    EXPECT_EQ(vehicles.get_body(4, 2), nullptr);
    EXPECT_EQ(vehicles.get_body(5, 0), nullptr);
    // 256 and -257 lie one step outside -256 to 255, and 100000 lies far outside. Each must give
    // null and not be wrapped round to a voxel that exists.
    for (const vx_vec3i voxel : {vx_vec3i(256, 0, 0), vx_vec3i(0, -257, 0), vx_vec3i(0, 0, 100000)})
        EXPECT_EQ(vehicles.find_component(4, 0, voxel), nullptr);
    vx_ring_array<const c_scene_vehicle_body*> sets;
    vehicles.collect_compartment_sets(sets);
    // One set for each of the two bodies.
    EXPECT_EQ(sets.size(), 2u);
    // The lookups follow different rules: the transform is refused outside the ready state, while
    // the vehicle itself can still be fetched as it unloads.
    vehicles.get_entry(4)->state = vehicle_state_unloading;
    vx_mat4d transform;
    EXPECT_FALSE(vehicles.get_vehicle_transform(4, transform));
    EXPECT_NE(vehicles.get_vehicle(4), nullptr);
}

TEST(VehicleLocalContainer, EventsOfReadyVehiclesAreDroppedInOtherStates)
{
    vx_physics_scene physics;
    physics.init_world();
    c_vehicle_local_container vehicles(false);
    add_ready_vehicle(vehicles, 1, {0.0, 5.0, 0.0}, vehicle_two_bodies)->vehicle->attach_to_scene(physics);
    // Loaded with a body and then put back to loading by hand, so a refusal can come from the
    // state alone.
    add_ready_vehicle(vehicles, 2, {})->state = vehicle_state_loading;

    c_server_to_client_event_handle_force force;
    force.vehicle_id = 1;
    force.body_index = 1;
    force.impulse = {0.0f, 10.0f, 0.0f};
    EXPECT_TRUE(vehicles.apply_body_impulse(force, physics));
    // One past the last of the two bodies.
    force.body_index = 2;
    EXPECT_FALSE(vehicles.apply_body_impulse(force, physics));
    force.vehicle_id = 2;
    // Body 0 exists in this vehicle, so the index is not what makes the call fail.
    force.body_index = 0;
    EXPECT_FALSE(vehicles.apply_body_impulse(force, physics));

    c_server_to_client_event_destroy_connection destroy;
    destroy.vehicle_id = 1;
    // A block is no coupling component: nothing to part.
    EXPECT_FALSE(vehicles.apply_destroy_connection(destroy));
    destroy.vehicle_id = 2;
    EXPECT_FALSE(vehicles.apply_destroy_connection(destroy));
    c_server_to_client_event_create_connection create;
    // One ready end is not enough to make a connection.
    create.vehicle_id_a = 1;
    create.vehicle_id_b = 2;
    EXPECT_FALSE(vehicles.apply_create_connection(create));
    c_server_to_client_event_set_train_connector_state train;
    train.vehicle_id = 1;
    // Accepted for a ready vehicle; the same event is refused for the loading one below.
    EXPECT_TRUE(vehicles.apply_train_connector_state(train));
    train.vehicle_id = 2;
    EXPECT_FALSE(vehicles.apply_train_connector_state(train));

    // A physics sync that does not inflate is dropped and changes nothing.
    const vx_array<std::uint8_t> damaged = bytes_of("\x40\x00\x00\x00 no stream");
    EXPECT_FALSE(vehicles.apply_sync_vehicle_physics(
        1, std::span<const std::uint8_t>(damaged.data(), damaged.size()), 3));
    EXPECT_EQ(vehicles.get_entry(1)->vehicle->bodies.at(0)->motion.target_tick, 0);
    vehicles.remove_all(physics);
}

// Records the container's calls.
class recording_vehicle final : public c_scene_vehicle
{
public:
    // The log is shared by the vehicles of a test, so it shows the order across vehicles as well
    // as within one. The text is loaded here, which leaves the bodies in place before the
    // container sees the vehicle.
    recording_vehicle(std::string name, std::vector<std::string>& log, std::string_view text)
        : c_scene_vehicle(vx_mat4d()), m_name(std::move(name)), m_log(log)
    {
        fixture_vehicles::load_text(*this, text);
    }

    void publish_engine_sources(const vehicle_engine_source_sink*) override { record("engines"); }
    void step_networks() override { record("networks"); }
    void finish_network_step() override { record("finish_networks"); }
    void tick_after_components(std::uint32_t body) override { record("after" + std::to_string(body)); }
    void tick(bool, vx_ring_array<vehicle_component_fire>& fires,
              vx_ring_array<vehicle_extinguish_point>& points) override
    {
        record("tick");
        // Leaves a fire behind, so the test can see that the container drops it by the end of the
        // update.
        fires.push_back({nullptr, bodies.at(0).get()});
        // Non-zero on purpose: step_islands checks that these values have been reset between the
        // two steps.
        tick_data = {1, 2, 3, 4};
        for (const vehicle_extinguish_point& point : extinguish)
            points.push_back(point);
    }
    void tick_bodies(const vehicle_body_tick_args& args) override
    {
        // Tests that do not care about the scene leave this null and skip the check.
        if (expected_physics != nullptr)
        {
            EXPECT_EQ(args.physics_scene, expected_physics);
        }
        record("bodies");
    }
    void step_islands(const vehicle_island_world&) override
    {
        EXPECT_EQ(tick_data, (std::array<std::uint64_t, 4>{}));
        record("islands");
    }
    void step_train_bogies(const vehicle_train_step&) override { record("trains"); }
    void extinguish_at_voxel(std::uint32_t body, const vx_vec3i& voxel) override
    {
        record("extinguish" + std::to_string(body) + ":" + std::to_string(voxel.x) + "," +
               std::to_string(voxel.y) + "," + std::to_string(voxel.z));
    }
    void apply_body_tick_results(vx_physics_scene&, bool) override { record("finish"); }
    void end_network_step() override { record("end_networks"); }

    // Answers for chosen bodies whatever the point is. The body's own address stands in for the
    // compartment and the level is its index plus a half, so a result names the body it came from.
    bool query_water_level(std::uint32_t body, const vx_vec3d&, const void*& compartment,
                           float& level) const override
    {
        if (body >= holds.size() || !holds[body])
            return false;
        compartment = bodies.at(body).get();
        level = static_cast<float>(body) + 0.5f;
        return true;
    }
    bool carrier_reach(std::uint32_t body, vx_vec3d& centre, double& reach) const override
    {
        if (body >= holds.size() || !holds[body])
            return false;
        centre = body_world_transform(body).translation();
        // Wide enough to hold the centres in the tests that use it, so the selection there depends
        // on holds and voxel counts.
        reach = 100.0;
        return true;
    }

    std::vector<vehicle_extinguish_point> extinguish;
    const vx_physics_scene* expected_physics = nullptr;
    // Bodies whose compartment holds every centre.
    std::vector<bool> holds;

private:
    // One entry is the vehicle's name, a dot and the step, for example a.tick.
    void record(const std::string& step) { m_log.push_back(m_name + "." + step); }

    std::string m_name;
    std::vector<std::string>& m_log;
};

recording_vehicle& add_recording(c_vehicle_local_container& vehicles, std::uint32_t id, std::string name,
                                 std::vector<std::string>& log, std::int32_t state,
                                 std::string_view text = vehicle_one_block)
{
    vehicle_add_arguments arguments;
    arguments.vehicle_id = id;
    auto owned = vx_make_owned<recording_vehicle>(std::move(name), log, text);
    // Taken before ownership moves into the container. The vehicle stays where it is on the heap,
    // so the reference remains good until the entry is removed.
    recording_vehicle& vehicle = *owned;
    // Sets the state directly, so no load or attach is needed. The id must be unused, since a
    // duplicate would return null here.
    vehicles.add_vehicle(arguments, std::move(owned))->state = state;
    return vehicle;
}

TEST(VehicleLocalContainerUpdate, StepsRunInTheirOrderForReadyVehiclesOnly)
{
    std::vector<std::string> log;
    // Without workers the steps run on one thread, which keeps the order fixed and the shared log
    // free of races.
    c_vehicle_local_container vehicles(false);
    vx_physics_scene physics;
    add_recording(vehicles, 1, "a", log, vehicle_state_ready).expected_physics = &physics;
    // Loaded but not ready, so it must leave no line in the log.
    add_recording(vehicles, 2, "idle", log, vehicle_state_loaded);
    add_recording(vehicles, 3, "b", log, vehicle_state_ready, vehicle_two_bodies).expected_physics = &physics;
    vehicles.update({&physics, true, {}});
    // The network steps end after every vehicle's finish: nothing there reads what they write.
    EXPECT_EQ(log, (std::vector<std::string>{"a.engines", "a.networks",     "a.finish_networks",
                                             "b.engines", "b.networks",     "b.finish_networks",
                                             "a.after0",  "b.after0",       "b.after1",
                                             "a.tick",    "a.bodies",       "a.islands",
                                             "b.tick",    "b.bodies",       "b.islands",
                                             "a.trains",  "b.trains",       "a.finish",
                                             "b.finish",  "a.end_networks", "b.end_networks"}));
    EXPECT_TRUE(vehicles.pending_component_fires.empty());
    // The list of fires also gives up its memory, while the extinguish points just have to be
    // empty.
    EXPECT_EQ(vehicles.pending_component_fires.capacity(), 0u);
    EXPECT_TRUE(vehicles.extinguish_points.empty());
    EXPECT_EQ(vehicles.get_entry(1)->vehicle->tick_count, 1u);
    EXPECT_EQ(vehicles.get_entry(2)->vehicle->tick_count, 0u);
}

TEST(VehicleLocalContainerUpdate, ExtinguishPointsRoundHalfUpAndDropUnknownTargets)
{
    std::vector<std::string> log;
    c_vehicle_local_container vehicles(false);
    vx_physics_scene physics;
    recording_vehicle& a = add_recording(vehicles, 1, "a", log, vehicle_state_ready);
    // A second vehicle with no bodies that is not ready, so a point can name a vehicle that exists
    // but has nothing to hit.
    add_recording(vehicles, 2, "b", log, vehicle_state_added, vehicle_not_xml);
    // With quarter-metre voxels, 0.125 is 0.5 voxels and becomes 1, -0.125 is -0.5 and becomes 0,
    // and 0.375 is 1.5 and becomes 2. In the last point 1.0, 0.3 and -0.6 are 4, 1.2 and -2.4
    // voxels and become 4, 1 and -2.
    a.extinguish = {{1, 0, {0.125, -0.125, 0.375}}, // half-way: up on every axis
                    {1, 1, {0.0, 0.0, 0.0}},        // no such body
                    {7, 0, {0.0, 0.0, 0.0}},        // no such vehicle
                    {2, 0, {0.0, 0.0, 0.0}},        // a vehicle with no body
                    {1, 0, {1.0, 0.3, -0.6}}};
    vehicles.update({&physics, true, {}});
    std::vector<std::string> extinguished;
    // The log also holds the ordinary steps, which are of no interest here.
    for (const std::string& line : log)
    {
        if (line.find("extinguish") != std::string::npos)
            extinguished.push_back(line);
    }
    EXPECT_EQ(extinguished, (std::vector<std::string>{"a.extinguish0:1,0,2", "a.extinguish0:4,1,-2"}));
}

// Two vehicles and the body that must carry the first body of vehicle 1.
struct carrier_case
{
    const char* name;
    // Voxel texts of the bodies of vehicle 1 and 2 and which bodies hold a compartment.
    std::string_view first;
    // One flag per body, in body order; a body past the end holds nothing.
    std::vector<bool> first_holds;
    std::string_view second;
    std::vector<bool> second_holds;
    // The carrier of vehicle 1's body 0: vehicle (0 none) and body.
    std::uint32_t carrier_vehicle;
    // Has no meaning when carrier_vehicle is 0.
    std::uint32_t carrier_body;
};

// Bodies of 1, 8 and 8 voxels.
constexpr std::string_view three_bodies = R"(<vehicle data_version="3"><bodies>
<body><components><c d="01_block"><o><vp x="0" y="0" z="0"/></o></c></components></body>
<body><components><c d="01_block"><o><vp x="0" y="0" z="0"/></o></c><c d="01_block"><o><vp x="0" y="0" z="1"/></o></c><c d="01_block"><o><vp x="0" y="1" z="0"/></o></c><c d="01_block"><o><vp x="0" y="1" z="1"/></o></c><c d="01_block"><o><vp x="1" y="0" z="0"/></o></c><c d="01_block"><o><vp x="1" y="0" z="1"/></o></c><c d="01_block"><o><vp x="1" y="1" z="0"/></o></c><c d="01_block"><o><vp x="1" y="1" z="1"/></o></c></components></body>
<body><components><c d="01_block"><o><vp x="0" y="0" z="0"/></o></c><c d="01_block"><o><vp x="0" y="0" z="1"/></o></c><c d="01_block"><o><vp x="0" y="1" z="0"/></o></c><c d="01_block"><o><vp x="0" y="1" z="1"/></o></c><c d="01_block"><o><vp x="1" y="0" z="0"/></o></c><c d="01_block"><o><vp x="1" y="0" z="1"/></o></c><c d="01_block"><o><vp x="1" y="1" z="0"/></o></c><c d="01_block"><o><vp x="1" y="1" z="1"/></o></c></components></body>
</bodies></vehicle>)";
// Bodies of 2 and 4 voxels.
constexpr std::string_view small_bodies = R"(<vehicle data_version="3"><bodies>
<body><components><c d="01_block"><o><vp x="0" y="0" z="0"/></o></c><c d="01_block"><o><vp x="1" y="0" z="0"/></o></c></components></body>
<body><components><c d="01_block"><o><vp x="0" y="0" z="0"/></o></c><c d="01_block"><o><vp x="1" y="0" z="0"/></o></c><c d="01_block"><o><vp x="0" y="1" z="0"/></o></c><c d="01_block"><o><vp x="1" y="1" z="0"/></o></c></components></body>
</bodies></vehicle>)";

class VehicleCarrierSearch : public ::testing::TestWithParam<carrier_case>
{
};

// Calls the search alone, without a tick, and looks at what it wrote into one body.
TEST_P(VehicleCarrierSearch, TheSmallestLargerBodyHoldingTheCentreCarries)
{
    const carrier_case& test = GetParam();
    std::vector<std::string> log;
    c_vehicle_local_container vehicles(false);
    recording_vehicle& first = add_recording(vehicles, 1, "a", log, vehicle_state_ready, test.first);
    first.holds = test.first_holds;
    recording_vehicle& second = add_recording(vehicles, 2, "b", log, vehicle_state_ready, test.second);
    second.holds = test.second_holds;
    vehicles.find_carriers();
    const c_scene_vehicle_body& body = *first.bodies.at(0);
    if (test.carrier_vehicle == 0)
    {
        // A body without a carrier has no host, and its water level is then not compared.
        EXPECT_EQ(body.host_compartment, nullptr);
        return;
    }
    const recording_vehicle& carrier = test.carrier_vehicle == 1 ? first : second;
    EXPECT_EQ(body.host_compartment, carrier.bodies.at(test.carrier_body).get());
    // The level has to come from the same body as the compartment.
    EXPECT_FLOAT_EQ(body.host_water_level, static_cast<float>(test.carrier_body) + 0.5f);
}

// In FewestVoxelsWin a body of 1 voxel is held by bodies of 8, 8, 2 and 4 voxels, and the one with
// 2 carries it. In EqualCountIsNoCarrier the body has 2 voxels itself, so the other vehicle's body
// of 2 is passed over and the one with 4 carries.
INSTANTIATE_TEST_SUITE_P(
    Cases, VehicleCarrierSearch,
    ::testing::Values(
        carrier_case{"NeverItself", vehicle_one_block, {true}, vehicle_one_block, {false}, 0, 0},
        carrier_case{"SameVehicle", three_bodies, {false, true, false}, vehicle_one_block, {false}, 1, 1},
        carrier_case{"TiesKeepTheFirst", three_bodies, {false, true, true}, vehicle_one_block, {false}, 1, 1},
        carrier_case{"FewestVoxelsWin", three_bodies, {false, true, true}, small_bodies, {true, true}, 2, 0},
        carrier_case{"EqualCountIsNoCarrier", small_bodies, {true, true}, small_bodies, {true, false}, 1, 1}),
    [](const ::testing::TestParamInfo<carrier_case>& info) { return info.param.name; });

// A vehicle whose every body carries within `reach` of a point above its place when `carries` is set,
// its water level there told apart by vehicle and body.
class sphere_vehicle final : public c_scene_vehicle
{
public:
    sphere_vehicle(std::uint32_t id, std::string_view text) : c_scene_vehicle(vx_mat4d()), m_id(id)
    {
        fixture_vehicles::load_text(*this, text);
    }
    bool carrier_reach(std::uint32_t body, vx_vec3d& centre, double& reach_out) const override
    {
        // An index past the last body is answered with false and does not reach the body list.
        if (!carries || body >= body_count())
            return false;
        centre = sphere_centre(body);
        reach_out = reach;
        return true;
    }
    bool query_water_level(std::uint32_t body, const vx_vec3d& point, const void*& compartment,
                           float& level) const override
    {
        // Uses the same sphere as carrier_reach and counts its edge as inside, so the two answers
        // agree for any point.
        if (!carries || (sphere_centre(body) - point).length() > reach)
            return false;
        compartment = bodies.at(body).get();
        // Body indices here go up to 2, which adds at most 0.5 to the id, so no two bodies share a
        // level. Quarters are exact in a float, which allows an exact comparison.
        level = static_cast<float>(m_id) + 0.25f * static_cast<float>(body);
        return true;
    }
    bool carries = false;
    double reach = 0.0;

private:
    // Above the body's centre, as a hull's compartments lie about their own centre.
    [[nodiscard]] vx_vec3d sphere_centre(std::uint32_t body) const
    {
        // Body 0 has its sphere 2.5 m up, body 1 has it 5 m up and body 2 has it 7.5 m up. A
        // search that measured from the body's own place would pick wrong carriers.
        return body_world_transform(body).translation() + vx_vec3d(0.0, 2.5 * (body + 1), 0.0);
    }
    std::uint32_t m_id;
};

struct expected_host
{
    // Null means that no body carries; the level is then not compared.
    const void* compartment = nullptr;
    float level = -1000.0f;
};

// The rule written out: of the bodies (in vehicle and body order) whose sphere holds the body's
// centre and whose vehicle finds water there, one with more voxels; the fewest win, the first of
// equal counts.
expected_host carrier_by_rule(const c_vehicle_local_container& vehicles, const c_scene_vehicle& vehicle,
                              std::uint32_t b)
{
    // A slow, direct search over the ready entries, kept free of grids and threads so that it can
    // serve as the reference for the container's result.
    const c_scene_vehicle_body& body = *vehicle.bodies.at(b);
    const vx_vec3d centre = vehicle.body_world_transform(b).translation();
    expected_host host;
    // The largest value lets the first fitting body win whatever its count.
    std::uint32_t best_voxels = std::numeric_limits<std::uint32_t>::max();
    for (const vx_owned_ptr<vehicle_local_entry>& entry : vehicles.entries)
    {
        if (!entry->is_ready())
            continue;
        for (std::uint32_t c = 0; c < entry->vehicle->body_count(); ++c)
        {
            const c_scene_vehicle_body& holder = *entry->vehicle->bodies.at(c);
            vx_vec3d sphere;
            double reach = 0.0;
            // Both voxel comparisons are strict. A holder equal to the body does not carry it, and
            // a later holder equal to the best so far does not replace it, so the first in order
            // stays.
            if (&holder == &body || !entry->vehicle->carrier_reach(c, sphere, reach) ||
                !((sphere - centre).length() <= reach) || holder.voxel_count <= body.voxel_count ||
                holder.voxel_count >= best_voxels)
                continue;
            const void* compartment = nullptr;
            float level = 0.0f;
            // A holder that finds no water at the centre is passed over without lowering the best
            // count, so a larger one can still win.
            if (!entry->vehicle->query_water_level(c, centre, compartment, level))
                continue;
            host = {compartment, level};
            best_voxels = holder.voxel_count;
        }
    }
    return host;
}

TEST(VehicleCarrierSearchSpread, EveryBodyFindsTheCarrierTheRuleNamesAsVehiclesMoveAndLeave)
{
    vx_physics_scene physics;
    physics.init_world();
    c_vehicle_local_container vehicles;
    // Makes sure the search has a tick worker to share its work with; otherwise the test would
    // cover the single-threaded path alone.
    ASSERT_TRUE(vehicles.tick_worker.has_value());
    // Bodies of 1; 2 and 4; 1, 8 and 8 voxels, on a crowded square: several spheres hold each
    // centre, some reach over many cells (checked for every point), one is larger than the grid's cap.
    const std::string_view texts[] = {vehicle_one_block, small_bodies, three_bodies};
    const double reaches[] = {3.0, 9.0, 20.0, 45.0};
    // A fixed seed gives the same layout and moves in each run, so a failing round can be
    // repeated.
    std::uint32_t seed = 12345;
    const auto next = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        // Drops the low bits, which repeat with a short period in a generator of this kind.
        return seed >> 8;
    };
    std::vector<sphere_vehicle*> placed;
    constexpr std::uint32_t count = 90;
    for (std::uint32_t id = 1; id <= count; ++id)
    {
        // Ids divisible by 3 get one body, a remainder of 1 gives two and a remainder of 2 gives
        // three: 180 bodies over the 90 vehicles.
        auto owned = vx_make_owned<sphere_vehicle>(id, texts[id % 3]);
        // Every fourth vehicle carries nothing, though its bodies can still be carried.
        owned->carries = id % 4 != 0;
        owned->reach = id == 7 ? 600.0 : reaches[next() % 4];
        // A braced list is evaluated from left to right, so the three draws always go to the same
        // axes.
        owned->transform.set_translation({static_cast<double>(next() % 120), static_cast<double>(next() % 8),
                                          static_cast<double>(next() % 120)});
        // Plain pointers beside the container's ownership. One must be taken out of this list
        // before its vehicle is removed.
        placed.push_back(owned.get());
        vehicles.add_vehicle(arguments_of(id), std::move(owned))->state = vehicle_state_ready;
    }
    // Used for its address alone, as a host that no search could produce.
    std::vector<std::uint32_t> gone;
    for (int round = 0; round < 8; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        // A stale host is cleared by the search: every body starts each round with one.
        for (sphere_vehicle* vehicle : placed)
        {
            for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle->bodies)
            {
                body->host_compartment = &gone;
                body->host_water_level = 7.0f;
            }
        }
        vehicles.find_carriers();
        std::uint32_t hosted = 0;
        for (const vx_owned_ptr<vehicle_local_entry>& entry : vehicles.entries)
        {
            for (std::uint32_t b = 0; b < entry->vehicle->body_count(); ++b)
            {
                const c_scene_vehicle_body& body = *entry->vehicle->bodies.at(b);
                if (!entry->is_ready())
                {
                    // The search must leave vehicles that are not ready untouched, so their marker
                    // is still in place.
                    EXPECT_EQ(body.host_compartment, &gone) << entry->vehicle_id;
                    continue;
                }
                // The rule is worked out afresh from the present positions, so anything the search
                // kept from an earlier round shows up as a difference.
                const expected_host host = carrier_by_rule(vehicles, *entry->vehicle, b);
                ASSERT_EQ(body.host_compartment, host.compartment) << entry->vehicle_id << ":" << b;
                if (host.compartment != nullptr)
                {
                    EXPECT_EQ(body.host_water_level, host.level) << entry->vehicle_id << ":" << b;
                    ++hosted;
                }
            }
        }
        // Guards against a layout in which hardly any body is carried and the comparisons above
        // would pass with nothing to find.
        EXPECT_GT(hosted, 20u);
        // Carriers move (some across cells, some a little), one stops carrying, one leaves the
        // scene and one is not ready for a round.
        for (sphere_vehicle* vehicle : placed)
        {
            if (next() % 3 == 0)
                continue;
            vx_vec3d at = vehicle->transform.translation();
            // Moves x by -20 to 20 m and z by 0 to 0.4 m.
            at.x += static_cast<double>(next() % 41) - 20.0;
            at.z += static_cast<double>(next() % 5) * 0.1;
            vehicle->transform.set_translation(at);
        }
        // The index grows by 5 a round up to 35, well within the list although it loses one
        // vehicle a round.
        placed[static_cast<std::size_t>(round) * 5]->carries = false;
        // Takes the ids 3, 14, 25 and so on up to 80. They differ from round to round, so the
        // vehicle is still there when it is looked up.
        const std::uint32_t leaving = 3 + static_cast<std::uint32_t>(round) * 11;
        const auto left = std::find_if(placed.begin(), placed.end(),
                                       [&](const sphere_vehicle* vehicle)
                                       { return vehicle == vehicles.get_entry(leaving)->vehicle.get(); });
        // Comes before the removal, which destroys the vehicle; the next round would otherwise
        // write through a dead pointer.
        placed.erase(left);
        ASSERT_TRUE(vehicles.remove_vehicle(leaving, physics));
        // The vehicles whose id leaves this round's number as remainder by 9 sit out the next
        // search, and those that sat out before come back.
        for (const vx_owned_ptr<vehicle_local_entry>& entry : vehicles.entries)
            entry->state = entry->vehicle_id % 9 == static_cast<std::uint32_t>(round) ? vehicle_state_loaded
                                                                                      : vehicle_state_ready;
    }
    vehicles.remove_all(physics);
}

// A vehicle that tells whether it may harm and notes each body whose harm list is asked for.
class harm_asked_vehicle final : public c_scene_vehicle
{
public:
    harm_asked_vehicle(std::uint32_t id, std::vector<std::string>& log, std::string_view text)
        : c_scene_vehicle(vx_mat4d()), m_id(id), m_log(log)
    {
        fixture_vehicles::load_text(*this, text);
    }
    [[nodiscard]] bool may_harm() const override { return harms; }
    const vx_ring_array<vehicle_harm_component>* harm_components(std::uint32_t body,
                                                                 vehicle_harm_owner_registry&) override
    {
        // The shared log has no lock, so these calls have to come one at a time and in order even
        // when the container has workers.
        m_log.push_back(std::to_string(m_id) + ":" + std::to_string(body));
        // No list means there is nothing to apply, so the test sees the question alone.
        return nullptr;
    }
    bool harms = false;

private:
    std::uint32_t m_id;
    std::vector<std::string>& m_log;
};

TEST(VehicleLocalContainerFinish, HarmListsAreAskedOfTheVehiclesThatMayHarmInVehicleOrder)
{
    // Enough vehicles for the question to go out side by side; vehicles that are not ready, have
    // no bodies or whose parts do not step are never asked.
    for (const bool workers : {true, false})
    {
        SCOPED_TRACE(workers ? "side by side" : "one thread");
        c_vehicle_local_container vehicles(workers);
        std::vector<std::string> log;
        std::vector<std::string> expected;
        for (std::uint32_t id = 1; id <= 70; ++id)
        {
            // Different divisors rule out vehicles for different reasons: 11 leaves no bodies, 3
            // no harm, 7 no stepping parts and 13 not ready. An id such as 21 meets two of them at
            // once.
            const bool bodiless = id % 11 == 0;
            auto owned = vx_make_owned<harm_asked_vehicle>(id, log,
                                                           bodiless ? vehicle_not_xml
                                                           : id % 2 ? vehicle_two_bodies
                                                                    : vehicle_one_block);
            owned->harms = id % 3 != 0;
            owned->parts_step = id % 7 != 0;
            const bool ready = id % 13 != 0;
            if (owned->harms && owned->parts_step && ready && !bodiless)
            {
                // Counted before ownership moves to the container. The list begins 1:0, 1:1, 2:0,
                // 4:0, 5:0, 5:1, since odd ids have two bodies and 3 does no harm.
                for (std::uint32_t b = 0; b < owned->body_count(); ++b)
                    expected.push_back(std::to_string(id) + ":" + std::to_string(b));
            }
            vehicles.add_vehicle(arguments_of(id), std::move(owned))->state =
                ready ? vehicle_state_ready : vehicle_state_loaded;
        }
        ASSERT_EQ(vehicles.tick_worker.has_value(), workers);
        // Repeated to show that the question is put again each tick and that its order does not
        // drift.
        for (int tick = 0; tick < 3; ++tick)
        {
            log.clear();
            vehicles.finish_tick({nullptr, true, {}});
            EXPECT_EQ(log, expected);
        }
    }
}

TEST(VehicleContactHarm, RotorHarmRisesFromTwoToTen)
{
    struct harm_case
    {
        float rotation;
        float harm;
    };
    // The direction of turning does not matter. Harm is the speed above 2 divided by 8, held
    // between 0 and 1: 6 gives 4/8, or 0.5, and -40 stops at 1.
    for (const harm_case test :
         {harm_case{0.0f, 0.0f}, harm_case{2.0f, 0.0f}, harm_case{-2.0f, 0.0f}, harm_case{6.0f, 0.5f},
          harm_case{-6.0f, 0.5f}, harm_case{10.0f, 1.0f}, harm_case{-40.0f, 1.0f}})
    {
        const float h = vehicle_rotor_harm(test.rotation);
        EXPECT_FLOAT_EQ(h, test.harm) << test.rotation;
        // The character's first harm value and the creature's damage amount.
        EXPECT_FLOAT_EQ(-10000.0f * h * h, -10000.0f * test.harm * test.harm);
        EXPECT_FLOAT_EQ(h * h * 1000.0f, test.harm * test.harm * 1000.0f);
    }
}

// One contact and what it must do to its owner.
struct harm_case
{
    const char* name;
    e_vehicle_harm_group group;
    // The rotation for a rotor, where the sign is ignored, and the strength for exhaust and steam.
    float value;
    // The row names call kind 2 a character and kind 12 a creature; any other kind is left alone.
    std::int32_t owner_kind;
    // 1 first object, 2 second object, 3 another object.
    int touched;
    bool ragdoll;
    bool carried;
    // Rotor damage events for creatures are raised with authority only, while the exhaust row for
    // a creature writes its harm without it.
    bool authority;
    float first_harm;
    float second_harm;
    // The damage event's amount, or -1 for none.
    float damage;
};

class VehicleContactHarmCase : public ::testing::TestWithParam<harm_case>
{
};

TEST_P(VehicleContactHarmCase, ContactsHarmWhatTheyTouch)
{
    const harm_case& test = GetParam();
    // These three exist for their addresses, which tell the touched objects apart.
    int first = 0;
    int second = 0;
    int other = 0;
    vehicle_harm_owner owner;
    owner.kind = test.owner_kind;
    owner.object_id = 77;
    owner.first_object = &first;
    owner.second_object = &second;
    owner.is_ragdoll = test.ragdoll;
    owner.is_carried = test.carried;
    // Starts at a value other than zero, so an untouched owner can be told from one set to zero.
    // It also shows that harm is assigned and not added: exhaust of 3 leaves a creature at -3, not
    // -8.
    owner.first_harm = -5.0f;
    vehicle_harm_component component;
    component.group = test.group;
    component.value = test.value;
    component.part_mask = 1u << 3;
    const void* touched = test.touched == 1   ? static_cast<const void*>(&first)
                          : test.touched == 2 ? static_cast<const void*>(&second)
                                              : static_cast<const void*>(&other);
    component.contacts.push_back({&owner, touched, 35}); // part 35 is bit 3
    // A contact without an owner has to be skipped. Its part passes the mask, so the missing owner
    // is the sole reason.
    component.contacts.push_back({nullptr, touched, 3});
    std::vector<std::pair<std::uint32_t, float>> damage;
    // Damage events are gathered by the callback, while the two harm values are written straight
    // into the owner.
    vehicle_apply_contact_harm(component, test.authority,
                               [&](std::uint32_t id, float amount) { damage.emplace_back(id, amount); });
    EXPECT_FLOAT_EQ(owner.first_harm, test.first_harm);
    EXPECT_FLOAT_EQ(owner.second_harm, test.second_harm);
    // An expected 0 is not the same as none: a slow rotor still raises an event for a creature,
    // with amount 0.
    if (test.damage < 0.0f)
    {
        EXPECT_TRUE(damage.empty());
    }
    else
    {
        // Stops here when there is no event, since the next lines index the list.
        ASSERT_EQ(damage.size(), 1u);
        EXPECT_EQ(damage[0].first, 77u);
        EXPECT_FLOAT_EQ(damage[0].second, test.damage);
    }
}

constexpr auto rotor = e_vehicle_harm_group::rotor;
constexpr auto exhaust = e_vehicle_harm_group::exhaust_jet;
constexpr auto steam = e_vehicle_harm_group::steam;

// The touched object decides much of this. A rotor harms a character through the first object, or
// the second one for a ragdoll, but a creature through any object. Exhaust reaches a carried
// character through the second object and writes second_harm, while a creature's goes to
// first_harm.
INSTANTIATE_TEST_SUITE_P(
    Cases, VehicleContactHarmCase,
    ::testing::Values(
        harm_case{"SlowRotorCharacter", rotor, 2.0f, 2, 1, false, false, true, -5.0f, 0.0f, -1.0f},
        harm_case{"SlowRotorCreatureStillDamaged", rotor, -1.0f, 12, 1, false, false, true, -5.0f, 0.0f,
                  0.0f},
        harm_case{"FastRotorCharacter", rotor, 10.0f, 2, 1, false, false, true, -10000.0f, 0.0f, -1.0f},
        harm_case{"FastRotorCreature", rotor, -12.0f, 12, 3, false, false, true, -5.0f, 0.0f, 1000.0f},
        harm_case{"RotorCreatureOnClient", rotor, 12.0f, 12, 1, false, false, false, -5.0f, 0.0f, -1.0f},
        harm_case{"RotorCarriedCreature", rotor, 12.0f, 12, 1, false, true, true, -5.0f, 0.0f, -1.0f},
        harm_case{"RotorRagdollFirstObject", rotor, 10.0f, 2, 1, true, false, true, -5.0f, 0.0f, -1.0f},
        harm_case{"RotorRagdollSecondObject", rotor, 10.0f, 2, 2, true, false, true, -10000.0f, 0.0f, -1.0f},
        harm_case{"RotorStandingSecondObject", rotor, 10.0f, 2, 2, false, false, true, -5.0f, 0.0f, -1.0f},
        harm_case{"RotorOtherObject", rotor, 10.0f, 2, 3, false, false, true, -5.0f, 0.0f, -1.0f},
        harm_case{"ExhaustCharacter", exhaust, 3.0f, 2, 1, false, false, true, -5.0f, -3.0f, -1.0f},
        harm_case{"ExhaustCarriedCharacterSecondObject", exhaust, 3.0f, 2, 2, false, true, true, -5.0f, -3.0f,
                  -1.0f},
        harm_case{"ExhaustCarriedCharacterFirstObject", exhaust, 3.0f, 2, 1, false, true, true, -5.0f, 0.0f,
                  -1.0f},
        harm_case{"ExhaustCreature", exhaust, 3.0f, 12, 1, false, false, false, -3.0f, 0.0f, -1.0f},
        harm_case{"ExhaustCreatureOtherObject", exhaust, 3.0f, 12, 2, false, false, true, -5.0f, 0.0f, -1.0f},
        harm_case{"SteamCharacter", steam, 4.0f, 2, 1, false, false, true, -4.0f, 0.0f, -1.0f},
        harm_case{"SteamCreature", steam, 50.0f, 12, 1, false, false, true, -5.0f, 0.0f, 0.8f},
        harm_case{"OtherOwnerKind", steam, 50.0f, 5, 1, false, false, true, -5.0f, 0.0f, -1.0f}),
    [](const ::testing::TestParamInfo<harm_case>& info) { return info.param.name; });

TEST(VehicleContactHarm, RotorPartsOutsideTheMaskDoNothing)
{
    int first = 0;
    vehicle_harm_owner owner;
    owner.kind = 2;
    owner.first_object = &first;
    vehicle_harm_component component;
    component.value = 20.0f;
    component.part_mask = 1u << 3;
    // Part 4 belongs to bit 4 and the mask holds bit 3 alone. The rotation of 20 would otherwise
    // give full harm, so the mask is what keeps the value at 0.
    component.contacts.push_back({&owner, &first, 4});
    vehicle_apply_contact_harm(component, true, {});
    EXPECT_FLOAT_EQ(owner.first_harm, 0.0f);
}

} // namespace
