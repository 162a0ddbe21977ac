// Uploaded vehicles against a world holding island12 at (0, 0) with its dock workbench, peers 0
// (the server's own), 4 (authorised, the sender) and 7, and definitions made here.
#include "game/logic/vehicle_upload.h"
#include "game/logic/vehicle_upload_cost.h"

#include "engine/core/bin_file.h"
#include "engine/core/tests/temp_user_folder.h"
#include "engine/core/vx_log_output.h"
#include "game/application/c_addon_notifications.h"
#include "game/logic/c_server_request_work.h"
#include "game/logic/tests/logic_test_fakes.h"
#include "net/messages/byte_array_compression.h"
#include "net/messages/network_messages.h"
#include "net/messages/server_to_client_events.h"
#include "settings/c_game_settings.h"
#include "vehicle/components/c_scene_vehicle_component_block.h"
#include "vehicle/components/c_scene_vehicle_component_microprocessor.h"
#include "vehicle/scene/testing/fixture_definitions.h"
#include "world/objects/c_object_record.h"
#include "world/objects/tile/c_scene_object_interactable.h"
#include "world/scene/c_scene.h"
#include "world/tiles/c_simulating_tile.h"
#include "world/tiles/c_world_tiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

struct upload_test_log final : vx_log_output
{
    void write(const char* text) override { lines += text; }
    const char* name() const override { return "test"; }
    std::string lines;
};

// Keeps what the spawn notification was told, so that the tests can compare the reported cost with
// what the team really paid.
struct upload_recording_addons final : c_addon_notifications_none
{
    struct spawn
    {
        std::uint32_t vehicle_id = 0;
        std::int32_t peer_id = 0;
        std::int32_t cost = 0;
    };
    void playlists_on_vehicle_spawn(std::uint32_t vehicle_id, std::int32_t peer_id, const vx_vec3d&,
                                    std::int32_t cost) override
    {
        spawns.push_back({vehicle_id, peer_id, cost});
    }
    std::vector<spawn> spawns;
};

// A body of `blocks` blocks of the named definition in rows of 24 along x.
std::string upload_vehicle_text(int blocks, const char* extra = "", const char* vehicle_keys = "")
{
    // The keys are pasted straight after the version attribute, so a caller starts them with a
    // space, as in " is_static=\"true\"". The extra components join the same body as the blocks.
    std::string text = std::string("<vehicle data_version=\"3\"") + vehicle_keys +
                       "><bodies><body unique_id=\"1\"><components>";
    for (int i = 0; i < blocks; ++i)
    {
        // Block 25 stands at x = 1, z = 1, and 288 blocks fill 12 rows. All of them lie at y = 0,
        // so an extra component at a higher y meets none of them.
        text += "<c d=\"01_block\"><o><vp x=\"" + std::to_string(i % 24) + "\" z=\"" +
                std::to_string(i / 24) + "\"/></o></c>";
    }
    text += extra;
    text += "</components></body></bodies></vehicle>";
    return text;
}

class VehicleUpload : public temp_user_folder
{
protected:
    void SetUp() override
    {
        // The base class comes first, and is torn down last: the user folder has to exist before
        // the tiles and files are used.
        temp_user_folder::SetUp();
        enter_with_island12_tiles(MV_SOURCE_DIR);
        scene = std::make_unique<c_scene>(c_scene::without_workers);
        scene->physics.init_world();
        add_definitions();
        // The record is made first and the tile is loaded and activated apart from it; only then
        // does the record take it over.
        c_pseudo_data_tile* record = scene->tiles.create_tile(0, 0);
        ASSERT_NE(record, nullptr);
        auto tile = vx_make_owned<c_simulating_tile>(0, 0);
        tile->path = "data/tiles/island12.xml";
        tile->definition.load_from_file(lock, tile_state_file_path(0, 0), tile->path,
                                        tile_load_settings{0, true});
        tile->activate(activation());
        scene->physics.execute_events();
        // The raw pointer is taken before the tile moves into the record, which owns it from then
        // on. Tests use it to reach the tile's objects, and TearDown uses it to deactivate the
        // tile.
        m_tile = tile.get();
        record->data = std::move(tile);
        record->state = 1;
        record->purchased = true;
        // Every balance in the tests is counted from this sum unless a test sets its own.
        scene->game_data.currency = 20000;

        // The order matters, as tests reach peers by position: at(0) is the server's own peer,
        // at(1) is the sender with id 4 and at(2) is the bystander with id 7.
        peers.add(0, true);
        sender = &peers.add(4);
        sender->authorised = true;
        peers.add(7);
        character = std::make_unique<c_object_record>(1, vx_mat4d(), e_dynamic_object_type{});
        // 12 m from the workbench at x = 240, near enough to use it.
        character->transform.set_translation({228.0, 1.0, -60.0});
        sender->character = character.get();
        // Both are switched off so that locks and prices count; a test that needs them switches
        // them on.
        settings.unlock_all_components = false;
        settings.infinite_money = false;
    }
    void TearDown() override
    {
        // The pointer is still null when SetUp stopped at its assertion. Otherwise the tile is
        // deactivated while the scene lives, since the activation context refers to the scene's
        // physics, ladders and inventories.
        if (m_tile != nullptr)
            m_tile->deactivate(activation());
        scene->physics.execute_events();
        // The scene goes before the base class clears up the folder that its tiles were loaded
        // from.
        scene.reset();
        temp_user_folder::TearDown();
    }

    // Built anew for each call from parts of the scene, so it may be used only between the scene's
    // creation and its reset.
    tile_activation_context activation()
    {
        return {scene->physics, scene->ladders, *scene, &scene->tiles.tile_inventories};
    }

    void add_definitions()
    {
        c_component_definition_library& library = scene->definitions;
        const auto add =
            [&](const char* name, std::uint32_t value, std::uint32_t flags, std::int32_t type, bool unlocked)
        {
            // The helper makes a definition that fills the single voxel at the origin; the price,
            // flags, type and lock are then filled in through a lookup by name.
            fixture_vehicles::add_definition(library, name, 0, {vx_vec3i()});
            c_component_definition* definition = library.find_by_name(vx_string(name));
            definition->value = value;
            definition->flags = flags;
            definition->type = type;
            definition->is_unlocked = unlocked ? 1 : 0;
            definition->name = vx_string(name);
        };
        // The first three have a price that counts: 2, 50 and 70. The last three cost 1000 each on
        // paper but carry a flag that makes them free, and they are locked as well, so a flag that
        // was not honoured would show up as a refusal or a large bill.
        add("01_block", 2, 0, 0, true);
        add("02_locked", 50, 0, 0, false);
        add("03_chip", 70, 0, 37, false);
        add("04_hidden", 1000, definition_flag_hidden, 0, false);
        add("05_free_a", 1000, 0x800, 0, false);
        add("06_free_b", 1000, 0x80, 0, false);
    }

    // The snapshot of the vehicle text, compressed as a client sends it.
    vx_array<std::uint8_t> upload_data(const std::string& text,
                                       const std::function<void(c_scene_vehicle&)>& adjust = {})
    {
        // Text is loaded into a vehicle, the vehicle is adjusted, written as a binary snapshot and
        // compressed. The adjustment sits between load and snapshot so that a test can send shapes
        // which the text loader would not let through.
        c_scene_vehicle vehicle{vx_mat4d()};
        vehicle_load_inputs inputs;
        inputs.definitions = &scene->definitions;
        // This is a view into the caller's text and not a copy, so the text has to stay alive
        // during the load.
        inputs.data = {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
        vehicle.load_from_data(inputs);
        if (adjust)
            adjust(vehicle);
        vx_array<std::uint8_t> snapshot;
        EXPECT_TRUE(vehicle.write_binary_snapshot(&scene->definitions, snapshot));
        vx_array<std::uint8_t> compressed;
        EXPECT_TRUE(byte_array_compress(snapshot, compressed));
        return compressed;
    }

    // An upload of the vehicle at the dock workbench, from peer 4, with a bill claiming one block.
    std::unique_ptr<c_network_message_client_to_server_request_spawn_vehicle>
    dock_upload(const std::string& text)
    {
        auto made = std::make_unique<c_network_message_client_to_server_request_spawn_vehicle>();
        c_network_message_client_to_server_request_spawn_vehicle& message = *made;
        // The vehicle stands 1 m above the workbench's own position, at the same x and z.
        message.transform.set_translation({240.0, 1.0, -60.0});
        message.vehicle_data = upload_data(text);
        message.location_name = vx_string("dock_area");
        message.location_position = {240.0, 0.0, -60.0};
        // The claim is wrong for most of the vehicles sent. A raft of 288 blocks is still charged
        // 576, because the price is counted from the vehicle itself.
        message.components.push_back({vx_string("01_block"), 1});
        // The sender's id and the id stated in the message have to agree, or the upload is refused
        // as naming another player. A test that sends as someone else sets both.
        message.peer_id = 4;
        message.stated_peer_id = 4;
        message.vehicle_name = vx_string("raft.xml");
        return made;
    }

    // Sends one message as the server would handle it. The gate and the balance live in the
    // fixture, so successive calls affect each other like uploads to one server.
    vehicle_upload_result upload(const c_network_message_client_to_server_request_spawn_vehicle& message)
    {
        vehicle_upload_services services{*scene, settings, lock, peers, gate, &addons, nullptr, now_ms};
        // The millisecond clock moves on by two seconds with each call, while peers.tick stands
        // still until a test moves it. The one-second interval between uploads is counted in
        // ticks, so this step alone does not open it.
        now_ms += 2000;
        return spawn_uploaded_vehicle(services, message);
    }

    static std::uint32_t count_events(const fake_peer& peer, std::uint32_t type)
    {
        std::uint32_t count = 0;
        for (const vx_owned_ptr<c_server_to_client_event>& event : peer.events)
            count += event->type_id == type ? 1u : 0u;
        return count;
    }
    // Joins all chat messages into one string. A comparison with a single expected text therefore
    // also fails when a second message was sent.
    static std::string chat_text(const fake_peer& peer)
    {
        std::string text;
        for (const vx_owned_ptr<c_server_to_client_event>& event : peer.events)
        {
            // The type id is checked first, as the cast below is valid for chat messages alone.
            if (event->type_id == c_server_to_client_event_chat_message::kind_id)
                text += static_cast<const c_server_to_client_event_chat_message&>(*event).message.view();
        }
        return text;
    }
    void clear_events()
    {
        for (fake_peer& peer : peers.peers)
            peer.events.destroy();
    }
    bool working_file_exists(std::uint32_t id) const
    {
        // The compressed file carries an extra ".bin", so vehicle 1 is looked for as "1.xml.bin",
        // although the reader is given "1.xml".
        return std::filesystem::exists(user("working_server/vehicles/" + std::to_string(id) + ".xml.bin"));
    }

    // Not owned: the tile belongs to the scene's tile record.
    c_simulating_tile* m_tile = nullptr;
    vx_fair_mutex lock;
    std::unique_ptr<c_scene> scene;
    c_game_settings settings;
    fake_session peers;
    // Not owned: points at peer 4 inside the session.
    fake_peer* sender = nullptr;
    std::unique_ptr<c_object_record> character;
    // Remembers earlier uploads between calls. Tables of cases assign a new one per row, so that
    // one row's upload does not hold back the next.
    vehicle_upload_gate gate;
    upload_recording_addons addons;
    std::uint64_t now_ms = 0;
};

TEST_F(VehicleUpload, TheBillIsCountedFromTheVehicle)
{
    // A row gives the settings and the balance before the upload, and the outcome, the balance and
    // the refusal text expected after it. The reason is empty for a spawned vehicle.
    struct bill_case
    {
        const char* name;
        std::string text;
        bool unlock_all;
        bool infinite;
        std::int32_t balance;
        bool spawned;
        std::int32_t balance_after;
        const char* reason;
    };
    const std::string one_chip = "<c d=\"03_chip\"><o><vp y=\"3\"/></o></c>";
    // Heights 3, 4 and 5 keep the parts off the blocks and off each other, so that price is the
    // only thing in question.
    const std::string free_parts = "<c d=\"04_hidden\"><o><vp y=\"3\"/></o></c>"
                                   "<c d=\"05_free_a\"><o><vp y=\"4\"/></o></c>"
                                   "<c d=\"06_free_b\"><o><vp y=\"5\"/></o></c>";
    // Blocks cost 2. The raft is 288 * 2 = 576, leaving 19424. The chip is locked but still
    // allowed and charged: 4 * 2 + 70 = 78, leaving 19922. With the free parts only the 4 blocks
    // count, leaving 19992. Ten blocks use up a balance of 20 exactly and pass, eleven need 22 and
    // fail. Unlocking everything lifts the lock but not the price: 22 + 50 = 72 against 60.
    const bill_case cases[] = {
        {"Raft", upload_vehicle_text(288), false, false, 20000, true, 19424, ""},
        {"Locked", upload_vehicle_text(4, "<c d=\"02_locked\"><o><vp y=\"3\"/></o></c>"), false, false, 20000,
         false, 20000, "locked component: 02_locked"},
        {"LockedChipIsCharged", upload_vehicle_text(4, one_chip.c_str()), false, false, 20000, true, 19922,
         ""},
        {"FreeParts", upload_vehicle_text(4, free_parts.c_str()), false, false, 20000, true, 19992, ""},
        {"CostEqualsBalance", upload_vehicle_text(10), false, false, 20, true, 0, ""},
        {"OneOverBalance", upload_vehicle_text(11), false, false, 20, false, 20,
         "costs $22, the team has $20"},
        {"UnlockAllStillPays", upload_vehicle_text(11, "<c d=\"02_locked\"><o><vp y=\"3\"/></o></c>"), true,
         false, 60, false, 60, "costs $72, the team has $60"},
        {"InfiniteMoney", upload_vehicle_text(11), false, true, 20, true, 20, ""},
    };
    for (const bill_case& test : cases)
    {
        settings.unlock_all_components = test.unlock_all;
        settings.infinite_money = test.infinite;
        scene->game_data.currency = test.balance;
        // The tick does not move in this loop, so with the old gate the second row would be
        // refused for coming too soon.
        gate = {};
        clear_events();
        addons.spawns.clear();
        const vehicle_upload_result result = upload(*dock_upload(test.text));
        EXPECT_EQ(result.outcome == e_vehicle_upload_outcome::spawned, test.spawned)
            << test.name << result.reason;
        // A refused row expects its starting balance here, so nothing may be charged before the
        // last check has passed.
        EXPECT_EQ(scene->game_data.currency.load(), test.balance_after) << test.name;
        EXPECT_EQ(result.reason, test.reason) << test.name;
        if (test.spawned)
        {
            ASSERT_EQ(addons.spawns.size(), 1u) << test.name;
            // The cost reported to the addons is the sum really taken. With infinite money that is
            // 0, not the 22 the vehicle would have cost.
            EXPECT_EQ(addons.spawns.at(0).cost, test.balance - test.balance_after) << test.name;
            EXPECT_EQ(addons.spawns.at(0).peer_id, 4) << test.name;
        }
        else
        {
            EXPECT_TRUE(addons.spawns.empty()) << test.name;
            // The sender is told the same reason that the result carries, behind a fixed prefix.
            EXPECT_EQ(chat_text(*sender), std::string("Vehicle not spawned: ") + test.reason) << test.name;
        }
    }
}

TEST_F(VehicleUpload, AWorkbenchUploadTellsTheRemotePeersAndLeavesARecordAndFile)
{
    const vehicle_upload_result result = upload(*dock_upload(upload_vehicle_text(288)));
    ASSERT_EQ(result.outcome, e_vehicle_upload_outcome::spawned) << result.reason;
    // The scene starts without vehicles and the first id is 1.
    EXPECT_EQ(result.vehicle_id, 1u);
    const vehicle_registry_record* record = scene->vehicle_registry.find(1);
    ASSERT_NE(record, nullptr);
    // The record keeps the workbench's name and position from the message, which later requests
    // use to find the workbench again.
    EXPECT_EQ(record->edit_grid_id.view(), "dock_area");
    EXPECT_EQ(record->edit_grid_position.x, 240.0);
    EXPECT_EQ(record->source_path.view(), "raft.xml");
    EXPECT_EQ(record->transform.translation().x, 240.0);
    for (const fake_peer& peer : peers.peers)
    {
        // The server's own peer shares the scene and gets neither event; peers 4 and 7 each get
        // exactly one of both.
        const std::uint32_t expected = peer.is_host() ? 0u : 1u;
        EXPECT_EQ(count_events(peer, c_server_to_client_event_set_currency::kind_id), expected) << peer.id;
        EXPECT_EQ(count_events(peer, c_server_to_client_event_update_workbench_inventory::kind_id), expected)
            << peer.id;
    }

    // The working file is the configuration text of a "vehicle" root.
    vx_string text;
    // Read back through the compressed reader, as the working file is stored compressed under a
    // longer name.
    ASSERT_TRUE(read_user_file_compressed(lock, vx_string("working_server/vehicles/1.xml"), text));
    const std::string whole(text.view());
    EXPECT_NE(whole.find("<vehicle"), std::string::npos);
    EXPECT_EQ(whole.find("physics"), std::string::npos);

    // Without a workbench: an admin's, and only the balance goes out.
    clear_events();
    // The same message from a plain authorised player is refused, because without a workbench only
    // an admin may spawn.
    sender->admin = true;
    const auto free_holder = dock_upload(upload_vehicle_text(4));
    c_network_message_client_to_server_request_spawn_vehicle& free_spawn = *free_holder;
    free_spawn.location_name = vx_string("");
    free_spawn.location_position = {};
    // Far from the loaded tile and from the sender's character: neither the tile nor the distance
    // is checked when no workbench is named.
    free_spawn.transform.set_translation({5000.0, 3.0, 5000.0});
    // Sixty ticks on, peer 4 may upload again; with less the gate would refuse this one.
    peers.tick += 60;
    ASSERT_EQ(upload(free_spawn).outcome, e_vehicle_upload_outcome::spawned);
    EXPECT_EQ(count_events(peers.peers.at(2), c_server_to_client_event_set_currency::kind_id), 1u);
    // No workbench took part, so there is no inventory to send.
    EXPECT_EQ(count_events(peers.peers.at(2), c_server_to_client_event_update_workbench_inventory::kind_id),
              0u);
    EXPECT_EQ(count_events(peers.peers.at(0), c_server_to_client_event_set_currency::kind_id), 0u);
}

TEST_F(VehicleUpload, TwoUploadsAreDecodedInATickAndAThirdWaits)
{
    sender->admin = true;
    // Enough for one vehicle of 6 blocks at 12, which leaves 8.
    scene->game_data.currency = 20;
    fake_peer& other = peers.peers.at(2);
    other.authorised = true;
    // Peer 7 borrows the sender's character, so that it too stands close enough to the workbench.
    other.character = character.get();
    const std::string text = upload_vehicle_text(6);
    EXPECT_EQ(upload(*dock_upload(text)).outcome, e_vehicle_upload_outcome::spawned);
    const auto second_holder = dock_upload(text);
    c_network_message_client_to_server_request_spawn_vehicle& second = *second_holder;
    // Another peer sends the second upload, and the server's own peer the third, so the interval
    // that each sender has to keep does not come into play. What is left is the limit shared by
    // all of them in a tick.
    second.peer_id = second.stated_peer_id = 7;
    // The second sees the balance the first left: 8 is not enough for 12.
    const vehicle_upload_result refused = upload(second);
    EXPECT_EQ(refused.reason, "costs $12, the team has $8");
    const auto third_holder = dock_upload(text);
    c_network_message_client_to_server_request_spawn_vehicle& third = *third_holder;
    third.peer_id = third.stated_peer_id = 0;
    peers.peers.at(0).admin = true;
    // The refused second upload used up a place as well: it had to be decoded before its price was
    // known.
    EXPECT_EQ(upload(third).outcome, e_vehicle_upload_outcome::waiting);
    ++peers.tick;
    // In the next tick the same message is taken up. It may still be refused, as the balance is 8,
    // so the test asks only that it no longer waits.
    EXPECT_NE(upload(third).outcome, e_vehicle_upload_outcome::waiting);
}

TEST_F(VehicleUpload, HostileOrMisplacedUploadsAreRefusedWithNothingLeftBehind)
{
    // The change may touch the message or the fixture's own state, such as the settings or the
    // sender; the loop below puts the fixture back before each row.
    struct refusal_case
    {
        const char* name;
        std::function<void(c_network_message_client_to_server_request_spawn_vehicle&)> change;
        const char* reason;
    };
    // Makes raw upload bytes without compressing anything. The first four bytes hold the declared
    // size and the rest is filler, so the size has to be at least 4. The filler is laid down
    // first, because it covers those four bytes too.
    const auto fill = [](vx_array<std::uint8_t>& data, std::uint32_t declared, std::uint32_t size)
    {
        data.set_count(size);
        std::memset(data.data(), 0x5a, size);
        std::memcpy(data.data(), &declared, 4);
    };
    // The text is captured by value, since the change runs long after the table was built.
    const auto with_text = [this](std::string text)
    { return [this, text](auto& m) { m.vehicle_data = upload_data(text); }; };
    // The workbench reaches 10 m from its centre along x, and dx is the distance beyond that. With
    // 2.1 the vehicle is at x = 252.1 and outside; with 1.9 it is at 251.9 and still accepted at
    // the end of this test.
    const auto moved = [](double dx) {
        return [dx](auto& m) { m.transform.set_translation({240.0 + 10.0 + dx, 1.0, -60.0}); };
    };
    // Bodies past the cap are added after the load, which refuses them itself.
    const auto more_bodies = [this](auto& m)
    {
        m.vehicle_data =
            upload_data(upload_vehicle_text(1),
                        [](c_scene_vehicle& vehicle)
                        {
                            // Ids 2 to 1025 join the loaded body, which makes 1025, one more than
                            // allowed.
                            for (std::int32_t id = 2; id <= 1025; ++id)
                                vehicle.bodies.push_back(vx_make_owned<c_scene_vehicle_body>(id));
                        });
    };

    // Each row breaks a single rule of an upload that would otherwise pass. Where a row breaks a
    // second one as well, the expected reason also fixes the order of the checks.
    const refusal_case cases[] = {
        {"SpawningOff", [this](auto&) { settings.vehicle_spawning = false; }, "vehicle spawning is off"},
        {"NotAuthorised", [this](auto&) { sender->authorised = false; }, "not authorised to spawn vehicles"},
        {"PlayerWithoutWorkbench", [](auto& m) { m.location_name = vx_string(""); },
         "not authorised to spawn vehicles"},
        {"StatesAnotherPeer", [](auto& m) { m.stated_peer_id = 7; }, "the upload names another player"},
        {"CompressedOver8MiB",
         [&](auto& m) { fill(m.vehicle_data, 100, vehicle_upload_compressed_limit + 1); },
         "the compressed upload is larger than 8 MiB"},
        {"DeclaredOver15MiB", [&](auto& m) { fill(m.vehicle_data, vehicle_upload_declared_limit + 1, 10); },
         "the upload is larger than 15 MiB"},
        {"InflatesShort",
         [](auto& m)
         {
             std::uint32_t declared = 0;
             std::memcpy(&declared, m.vehicle_data.data(), 4);
             // The data now declares one byte more than it unpacks to. Its size is still far below
             // the limits, so the mismatch itself must be what refuses it.
             declared += 1;
             std::memcpy(m.vehicle_data.data(), &declared, 4);
         },
         "the vehicle cannot be read"},
        {"NoVehicle",
         [](auto& m)
         {
             // Three bytes that compress and unpack correctly but hold no vehicle: the unpacking
             // succeeds and the reading fails.
             const vx_array<std::uint8_t> noise = []
             {
                 vx_array<std::uint8_t> bytes;
                 bytes.set_count(3);
                 std::memset(bytes.data(), 0x7f, 3);
                 return bytes;
             }();
             EXPECT_TRUE(byte_array_compress(noise, m.vehicle_data));
         },
         "the vehicle cannot be read"},
        {"TooManyBodies", more_bodies, "the vehicle has more than 1024 bodies"},
        // 1,024 one-block bodies on one voxel: every pair touches in the physics world.
        {"BodiesOnOneVoxel",
         [this](auto& m)
         {
             m.vehicle_data = upload_data(
                 upload_vehicle_text(1),
                 [this](c_scene_vehicle& vehicle)
                 {
                     // 1024 bodies in all, which the body cap still allows, so the refusal has to
                     // come from the cost of their 1024 * 1023 / 2 = 523776 touching pairs.
                     for (std::int32_t id = 2; id <= 1024; ++id)
                     {
                         auto& body = vehicle.bodies.push_back(vx_make_owned<c_scene_vehicle_body>(id));
                         auto block = std::make_unique<c_scene_vehicle_component_block>();
                         block->set_definition(scene->definitions.find_by_name(vx_string("01_block")));
                         // Set by hand to the version that the text loader reads from the root
                         // tag, as these blocks do not pass through the loader.
                         block->data_version = 3;
                         // Ownership changes hands here: the unique_ptr lets go of the block and
                         // the body's own pointer type takes it.
                         body->components.push_back(
                             vx_owned_ptr<c_scene_vehicle_component_base>(block.release()));
                     }
                 });
         },
         vehicle_upload_cost_refusal},
        {"TwoOnOneVoxel",
         [this](auto& m)
         {
             m.vehicle_data = upload_data(
                 upload_vehicle_text(2),
                 [this](c_scene_vehicle& vehicle)
                 {
                     // The added block is given no position, so it lands on the first block, which
                     // stands at the origin.
                     auto extra = std::make_unique<c_scene_vehicle_component_block>();
                     extra->set_definition(scene->definitions.find_by_name(vx_string("01_block")));
                     extra->data_version = 3;
                     vehicle.bodies.at(0)->components.push_back(
                         vx_owned_ptr<c_scene_vehicle_component_base>(extra.release()));
                 });
         },
         "a component lies outside its grid or on another"},
        // All-ones bytes read as a vehicle whose floats are no numbers.
        {"NaNInValues",
         [](auto& m)
         {
             vx_array<std::uint8_t> ones;
             ones.set_count(64);
             // The bytes are properly compressed, so size and unpacking are in order and the
             // values themselves are what gets refused.
             std::memset(ones.data(), 0xff, 64);
             EXPECT_TRUE(byte_array_compress(ones, m.vehicle_data));
         },
         "the vehicle holds a value that is not a number"},
        {"NaNInTransform", [](auto& m) { m.transform.m[13] = std::numeric_limits<double>::quiet_NaN(); },
         "the transform is not a number"},
        {"ShearedRotation", [](auto& m) { m.transform.m[4] = 0.1; }, "the rotation is not a turn"},
        {"OutsideTheBox", moved(2.1), "outside the workbench"},
        {"CharacterTooFar",
         [this](auto&) {
             // The workbench is 251 m away along x. The character is moved and not the vehicle, so
             // the placement in the workbench stays correct.
             character->transform.set_translation({240.0 - 251.0, 1.0, -60.0});
         },
         "too far from the workbench"},
        {"NoCharacter", [this](auto&) { sender->character = nullptr; }, "too far from the workbench"},
        {"UnknownWorkbench", [](auto& m) { m.location_name = vx_string("nowhere"); }, "no such workbench"},
        {"TileNotLoaded",
         [](auto& m) {
             m.location_position = {5000.0, 0.0, 0.0};
         },
         "no such workbench"},
        {"StaticAtTheDock", with_text(upload_vehicle_text(4, "", " is_static=\"true\"")),
         "the vehicle does not suit the workbench"},
        {"EmptyVehicle", with_text("<vehicle data_version=\"3\"><bodies/></vehicle>"),
         "the vehicle is empty"},
        {"LongName", [](auto& m) { m.vehicle_name = vx_string(std::string(257, 'a')); },
         "a name is longer than 256 bytes"},
        {"TooManyComponents",
         [this](auto& m)
         {
             m.vehicle_data = upload_data(
                 upload_vehicle_text(1),
                 [this](c_scene_vehicle& vehicle)
                 {
                     // One loaded block plus as many as the limit makes one too many. They also
                     // lie on top of each other, so the expected reason shows that the count is
                     // checked before the places are.
                     for (std::uint32_t i = 0; i < vehicle_upload_component_limit; ++i)
                     {
                         auto extra = std::make_unique<c_scene_vehicle_component_block>();
                         extra->set_definition(scene->definitions.find_by_name(vx_string("01_block")));
                         extra->data_version = 3;
                         vehicle.bodies.at(0)->components.push_back(
                             vx_owned_ptr<c_scene_vehicle_component_base>(extra.release()));
                     }
                 });
         },
         "the vehicle has more than 65536 components"},
        {"DesignNineDeep",
         [this](auto& m)
         {
             m.vehicle_data = upload_data(
                 upload_vehicle_text(2, "<c d=\"03_chip\"><o><vp x=\"5\" y=\"2\"/></o></c>"),
                 [](c_scene_vehicle& vehicle)
                 {
                     for (vx_owned_ptr<c_scene_vehicle_component_base>& component :
                          vehicle.bodies.at(0)->components)
                     {
                         // The body also holds two plain blocks, for which this gives null; they
                         // are passed over.
                         c_scene_vehicle_component_microprocessor* chip = component->as_microprocessor();
                         if (chip == nullptr)
                             continue;
                         c_microprocessor_component_group* group = &chip->design.root;
                         // Each pass adds a group inside the one made before and steps down into
                         // it, which gives nine levels below the root where eight are allowed.
                         for (int depth = 0; depth < 9; ++depth)
                             group =
                                 group->groups.push_back(vx_make_owned<c_microprocessor_component_group>())
                                     .get();
                     }
                 });
         },
         "a microcontroller is nested deeper than 8"},
    };
    for (const refusal_case& test : cases)
    {
        // Undoes a change such as switching spawning off. Locks are then switched on again, since
        // the defaults need not be those of SetUp.
        settings = {};
        settings.unlock_all_components = false;
        sender->authorised = true;
        sender->character = character.get();
        character->transform.set_translation({228.0, 1.0, -60.0});
        gate = {};
        clear_events();
        // The message is built complete and valid first, and the row then spoils it.
        const auto holder = dock_upload(upload_vehicle_text(8));
        c_network_message_client_to_server_request_spawn_vehicle& message = *holder;
        test.change(message);
        const vehicle_upload_result result = upload(message);
        EXPECT_EQ(result.outcome, e_vehicle_upload_outcome::refused) << test.name;
        EXPECT_EQ(result.reason, test.reason) << test.name;
        // The scene is shared by all rows, so anything a refused upload left behind would also
        // show up in the rows after it.
        EXPECT_EQ(scene->vehicle_registry.records.size(), 0u) << test.name;
        // Not even an id may be used up: the counter stays at 0.
        EXPECT_EQ(scene->vehicle_registry.vehicle_counter, 0u) << test.name;
        EXPECT_FALSE(working_file_exists(1)) << test.name;
        EXPECT_EQ(scene->game_data.currency.load(), 20000) << test.name;
        EXPECT_TRUE(peers.peers.at(0).events.empty()) << test.name;
        EXPECT_TRUE(peers.peers.at(2).events.empty()) << test.name;
        // The sender gets the chat message and nothing else, and the other peers hear nothing.
        EXPECT_EQ(sender->events.size(), 1u) << test.name;
        EXPECT_EQ(chat_text(*sender), std::string("Vehicle not spawned: ") + test.reason) << test.name;
    }

    // Inside the grown box by 1.9 m is still at the workbench.
    settings = {};
    gate = {};
    // The last row changes only its message, so the sender is still authorised and the character
    // still near the workbench.
    const auto inside_holder = dock_upload(upload_vehicle_text(8));
    c_network_message_client_to_server_request_spawn_vehicle& inside = *inside_holder;
    moved(1.9)(inside);
    EXPECT_EQ(upload(inside).outcome, e_vehicle_upload_outcome::spawned);
}

TEST_F(VehicleUpload, ASecondUploadWithinTheIntervalAndAFailedWriteAreRefused)
{
    settings.unlock_all_components = true;
    ASSERT_EQ(upload(*dock_upload(upload_vehicle_text(4))).outcome, e_vehicle_upload_outcome::spawned);
    // One tick short of the interval. The clock in milliseconds has moved by two seconds
    // meanwhile, which does not help.
    peers.tick += 59;
    EXPECT_EQ(upload(*dock_upload(upload_vehicle_text(4))).reason, "one upload a second");
    EXPECT_EQ(scene->vehicle_registry.records.size(), 1u);

    // The 60th tick after the accepted upload. The refused try at 59 did not start the interval
    // again, or this one would be turned away by the gate and never reach the write.
    peers.tick += 1;
    const std::int32_t balance = scene->game_data.currency.load();
    // The fault strikes before the finished file gets its final name. It is lifted directly after
    // the upload, so that later writes are not caught by it.
    platform::set_write_fault_for_tests(platform::e_write_fault::before_rename);
    const vehicle_upload_result failed = upload(*dock_upload(upload_vehicle_text(4)));
    platform::set_write_fault_for_tests(platform::e_write_fault::none);
    EXPECT_EQ(failed.reason, "the server cannot store it");
    EXPECT_EQ(scene->vehicle_registry.records.size(), 1u);
    // The failed upload gives its id back: the counter stays at 1, and there is neither a record,
    // nor a file, nor a charge for vehicle 2.
    EXPECT_EQ(scene->vehicle_registry.vehicle_counter, 1u);
    EXPECT_FALSE(working_file_exists(2));
    EXPECT_EQ(scene->game_data.currency.load(), balance);
}

TEST(VehicleUploadChecks, TransformsMustBeFiniteTurns)
{
    struct transform_case
    {
        const char* name;
        int element;
        double value;
        bool usable;
    };
    // Each row replaces one element of an identity matrix. Element 0 lies on the diagonal, where
    // 1.0004 is still accepted as rounding and 1.01 is not; element 1 lies off it, where 0.01 is
    // already too much. Element 12 belongs to the translation, which may have any finite value.
    const transform_case cases[] = {
        {"Identity", 0, 1.0, true},
        {"NearlyUnit", 0, 1.0004, true},
        {"Stretched", 0, 1.01, false},
        {"Sheared", 1, 0.01, false},
        {"InfiniteTranslation", 12, std::numeric_limits<double>::infinity(), false},
    };
    for (const transform_case& test : cases)
    {
        vx_mat4d m;
        m.m[test.element] = test.value;
        EXPECT_EQ(check_upload_transform(m.m).empty(), test.usable) << test.name;
    }
}

} // namespace

namespace
{

// The map's count of vehicles standing in a vehicle's workbench, over the same world.
class WorkbenchRequests : public VehicleUpload
{
protected:
    // A ready vehicle of 4 m a side at the position.
    void add_ready_vehicle(std::uint32_t id, const vx_vec3d& position, bool is_static = false)
    {
        // Builds the container entry directly, without an upload or a registry record. The vehicle
        // has no components, so its bounds are set by hand: 8 voxels to each side, which is 2 m.
        auto entry = vx_make_owned<vehicle_local_entry>();
        entry->vehicle_id = id;
        entry->state = vehicle_state_ready;
        vx_mat4d transform;
        transform.set_translation(position);
        entry->vehicle = vx_make_owned<c_scene_vehicle>(transform);
        entry->vehicle->voxel_bounds_min = vx_vec3i(-8, -8, -8);
        entry->vehicle->voxel_bounds_max = vx_vec3i(8, 8, 8);
        entry->vehicle->is_static = is_static;
        scene->vehicles.entries.push_back(std::move(entry));
    }
    // The values in the order they were sent. An empty list means that no answer came, which the
    // test tells apart from an answer of 0.
    std::vector<std::uint32_t> popups(const fake_peer& peer) const
    {
        std::vector<std::uint32_t> values;
        for (const vx_owned_ptr<c_server_to_client_event>& event : peer.events)
        {
            if (event->type_id == c_server_to_client_event_set_map_vehicle_popup::kind_id)
                values.push_back(
                    static_cast<const c_server_to_client_event_set_map_vehicle_popup&>(*event).value);
        }
        return values;
    }
};

TEST_F(WorkbenchRequests, MapPressCountsOtherVehiclesInTheWorkbench)
{
    // Three records for three situations: a workbench on the loaded tile, a workbench of the same
    // name where no tile is loaded, and no workbench at all.
    vehicle_registry_record& docked = scene->vehicle_registry.add_record(vx_mat4d());
    docked.edit_grid_id = vx_string("dock_area");
    docked.edit_grid_position = {240.0, 0.0, -60.0};
    vehicle_registry_record& far = scene->vehicle_registry.add_record(vx_mat4d());
    far.edit_grid_id = vx_string("dock_area");
    far.edit_grid_position = {5000.0, 0.0, 0.0};
    vehicle_registry_record& loose = scene->vehicle_registry.add_record(vx_mat4d());
    c_server_request_work work(*scene, peers);

    struct press_case
    {
        const char* name;
        std::uint32_t vehicle_id;
        std::vector<std::uint32_t> answers;
    };
    // Vehicles 10 to 13 have no registry record; standing in the container is enough to be
    // counted.
    add_ready_vehicle(docked.id, {240.0, 1.0, -60.0});
    add_ready_vehicle(10, {245.0, 1.0, -55.0});
    add_ready_vehicle(11, {252.0, 1.0, -60.0});
    add_ready_vehicle(12, {240.0, 1.0, -45.0}, true);
    add_ready_vehicle(13, {300.0, 1.0, -60.0});
    // Vehicle 10 stands inside. Vehicle 11 is centred at x = 252, beyond the edge at 250, and
    // counts because it is 2 m wide to each side. That makes 2. A workbench that is not loaded
    // gives the answer 0, while a vehicle without a workbench, or one that does not exist, gets no
    // answer.
    const press_case cases[] = {
        // The pressed one is not counted; one inside, one reaching in over the edge; a static
        // vehicle at a non-static workbench and one far off are not.
        {"Docked", docked.id, {2}},
        {"TileNotLoaded", far.id, {0}},
        {"NoWorkbench", loose.id, {}},
        {"Unknown", 99, {}},
    };
    for (const press_case& test : cases)
    {
        // A new tick gives the sender its full number of answers again.
        ++peers.tick;
        clear_events();
        work.serve_map_vehicle_pressed(4, test.vehicle_id);
        EXPECT_EQ(popups(*sender), test.answers) << test.name;
        EXPECT_TRUE(peers.peers.at(2).events.empty()) << test.name;
    }

    // Four answers a tick.
    ++peers.tick;
    clear_events();
    for (int i = 0; i < 6; ++i)
        work.serve_map_vehicle_pressed(4, docked.id);
    // Six presses in one tick bring four answers; the last two are dropped.
    EXPECT_EQ(popups(*sender).size(), request_work_answers_per_tick);
}

} // namespace

namespace
{

// Comparable as a whole, so that a test can check the full list of despawns in one step, including
// that there were no others.
struct recorded_despawn
{
    std::uint32_t vehicle_id = 0;
    std::int32_t peer_id = 0;
    bool operator==(const recorded_despawn&) const = default;
};

// Records despawns and teleports. The tests find the place a vehicle left in teleported_from, not
// the place it went to.
struct vehicle_request_addons final : c_addon_notifications_none
{
    void playlists_on_vehicle_despawn(std::uint32_t vehicle_id, std::int32_t peer_id) override
    {
        despawns.push_back({vehicle_id, peer_id});
    }
    void playlists_on_vehicle_teleport(std::uint32_t vehicle_id, std::int32_t,
                                       const vx_vec3d& position) override
    {
        teleports.push_back(vehicle_id);
        teleported_from = position;
    }
    std::vector<recorded_despawn> despawns;
    std::vector<std::uint32_t> teleports;
    vx_vec3d teleported_from;
};

// Requests 19, 25, 26 and 27 over the same world: real vehicles read from text stand ready in the
// container with their registry records.
class VehicleRequests : public VehicleUpload
{
protected:
    void SetUp() override
    {
        VehicleUpload::SetUp();
        // The request work is built on the scene and the peers, so it comes after the base SetUp
        // and is let go before the base TearDown.
        work = std::make_unique<c_server_request_work>(*scene, peers);
        c_server_request_work::vehicle_links links;
        links.settings = &settings;
        links.file_lock = &lock;
        links.addons = &request_addons;
        // Characters are not moved in these tests; the ids show which vehicles were to be emptied.
        links.eject_characters = [this](std::uint32_t id) { ejected.push_back(id); };
        links.write_snapshot =
            [this](c_scene_vehicle& vehicle, vx_array<std::uint8_t>& out, vx_string& reason)
        {
            // With the flag set the writer is not called at all, and the request sees a plain
            // failure with nothing written.
            return !snapshot_fails &&
                   vehicle.write_binary_snapshot(&scene->definitions, out, e_binary_format::wire, &reason);
        };
        work->set_vehicle_links(std::move(links));
        c_scene_object* dock = m_tile->definition.find_object("dock_area");
        ASSERT_NE(dock, nullptr);
        // Clients name a workbench by the index of its object in the tile, so the index is looked
        // up here once.
        dock_id = static_cast<std::uint32_t>(dock->index);
    }
    void TearDown() override
    {
        // State files are written in the background. They have to be finished while the scene and
        // the user folder still exist.
        scene->streaming.state_files.wait_all();
        work.reset();
        VehicleUpload::TearDown();
    }

    // A ready vehicle read from the text, with its record at the dock workbench.
    vehicle_registry_record& add_vehicle(const std::string& text, const vx_vec3d& position,
                                         bool is_static = false)
    {
        // Makes the record first, since it hands out the id that the entry shares. The vehicle
        // stands at the given position, while its record always points to the dock workbench and
        // has its home there.
        vx_mat4d transform;
        transform.set_translation(position);
        vehicle_registry_record& record = scene->vehicle_registry.add_record(transform);
        record.edit_grid_id = vx_string("dock_area");
        record.edit_grid_position = {240.0, 0.0, -60.0};
        vx_mat4d home;
        home.set_translation({240.0, 1.0, -60.0});
        // The place a teleport brings the vehicle back to, whatever position it was given here.
        record.initial_transform = home;
        auto entry = vx_make_owned<vehicle_local_entry>();
        entry->vehicle_id = record.id;
        entry->state = vehicle_state_ready;
        entry->vehicle = vx_make_owned<c_scene_vehicle>(transform);
        vehicle_load_inputs inputs;
        inputs.definitions = &scene->definitions;
        inputs.data = {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
        entry->vehicle->load_from_data(inputs);
        EXPECT_FALSE(entry->vehicle->load_failed);
        // Set again after the load, so that the vehicle stands at the wanted position whatever the
        // load left there.
        entry->vehicle->transform = transform;
        entry->vehicle->is_static = is_static;
        scene->vehicles.entries.push_back(std::move(entry));
        return record;
    }
    // A row of blocks along x, `length` voxels long.
    static std::string row_text(int length)
    {
        std::string text = "<vehicle data_version=\"3\"><bodies><body unique_id=\"1\"><components>";
        // The row is centred on the origin: 80 blocks run from x = -40 to 39, and 81 run from -40
        // to 40.
        for (int i = 0; i < length; ++i)
            text += "<c d=\"01_block\"><o><vp x=\"" + std::to_string(i - length / 2) + "\"/></o></c>";
        return text + "</components></body></bodies></vehicle>";
    }
    // The pointers still belong to the peer's message list and are no longer valid once clear_all
    // has emptied it.
    static std::vector<const c_network_message*> messages_of(const fake_peer& peer, std::uint32_t kind)
    {
        std::vector<const c_network_message*> found;
        for (const vx_owned_ptr<c_network_message>& message : peer.messages)
        {
            if (message->kind == kind)
                found.push_back(message.get());
        }
        return found;
    }
    // The components of the snapshot a message 13 carries; -1 when it does not read.
    int workbench_components(const c_network_message& message)
    {
        // The cast holds for messages of kind 13 alone, so callers pick them out with messages_of
        // first.
        const auto& bench = static_cast<const c_network_message_server_to_client_use_workbench&>(message);
        vx_array<std::uint8_t> snapshot;
        if (!byte_array_decompress(bench.workbench_data, snapshot))
            return -1;
        // No data at all is a valid answer: the workbench opens empty, which counts as 0 and not
        // as unreadable.
        if (snapshot.empty())
            return 0;
        c_scene_vehicle vehicle{vx_mat4d()};
        if (!vehicle.read_binary_snapshot(&scene->definitions, {snapshot.data(), snapshot.size()}))
            return -1;
        int count = 0;
        for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
            count += static_cast<int>(body->components.size());
        return count;
    }
    // Run before each case. The step to a new tick also renews what a peer may ask for in a tick.
    // The recorded teleports are kept, so tests look at the last of them.
    void clear_all()
    {
        clear_events();
        for (fake_peer& peer : peers.peers)
            peer.messages.destroy();
        request_addons.despawns.clear();
        ejected.clear();
        ++peers.tick;
    }
    // Nothing reached any peer.
    void expect_silence(const char* name)
    {
        // The sender and the server's own peer are included, so even a chat message to the sender
        // would fail here.
        for (const fake_peer& peer : peers.peers)
        {
            EXPECT_TRUE(peer.events.empty()) << name << " peer " << peer.id;
            EXPECT_TRUE(peer.messages.empty()) << name << " peer " << peer.id;
        }
    }

    std::unique_ptr<c_server_request_work> work;
    vehicle_request_addons request_addons;
    std::vector<std::uint32_t> ejected;
    bool snapshot_fails = false;
    std::uint32_t dock_id = 0;
};

TEST_F(VehicleRequests, UseWorkbenchTakesTheOneEditableVehicleOrNothing)
{
    // A negative number of components means that silence is expected, and 0 means that the
    // workbench opens without a vehicle.
    struct bench_case
    {
        const char* name;
        // Vehicles in the workbench: static flags.
        std::vector<bool> vehicles;
        bool static_bench = false;
        bool snapshot_fails = false;
        bool infinite_money = false;
        bool authorised_far = false;
        // -1: nothing sent; otherwise the components message 13 carries.
        int sent_components = -1;
        std::int32_t balance = 20000;
        bool despawned = false;
    };
    // The raft of 288 blocks pays back 576, so 20000 becomes 20576. Two vehicles leave the choice
    // open, and nothing is sent. A static vehicle at a normal workbench is passed over and the
    // workbench opens empty. A snapshot that fails must neither pay nor remove, or the vehicle
    // would be lost.
    const bench_case cases[] = {
        {"OneRaftIsTaken", {false}, false, false, false, false, 288, 20576, true},
        {"TwoVehiclesSendNothing", {false, false}, false, false, false, false, -1, 20000, false},
        {"AStaticVehicleIsIgnored", {true}, false, false, false, false, 0, 20000, false},
        {"AStaticBenchWithADynamicVehicleSendsNothing", {false}, true, false, false, false, -1, 20000, false},
        {"ASnapshotFailureKeepsTheVehicle", {false}, false, true, false, false, -1, 20000, false},
        {"InfiniteMoneyRefundsNothing", {false}, false, false, true, false, 288, 20000, true},
        {"TooFarAway", {false}, false, false, false, true, -1, 20000, false},
    };
    // The grid is the live object in the tile, so its static flag outlasts a row; it is set for
    // each row and put back at the end.
    c_scene_object_edit_grid* grid = m_tile->definition.find_object("dock_area")->as_edit_grid();
    for (const bench_case& test : cases)
    {
        SCOPED_TRACE(test.name);
        clear_all();
        // Only the container is emptied. The registry keeps its records, so ids go on rising from
        // row to row.
        scene->vehicles.entries.destroy();
        scene->game_data.currency = 20000;
        grid->is_static = test.static_bench;
        snapshot_fails = test.snapshot_fails;
        settings.infinite_money = test.infinite_money;
        // z = 191.5 is 251.5 m from the workbench at z = -60, which is too far.
        character->transform.set_translation(test.authorised_far ? vx_vec3d(228.0, 1.0, 191.5)
                                                                 : vx_vec3d(228.0, 1.0, -60.0));
        std::vector<std::uint32_t> ids;
        // The first vehicle stands at x = 238 and a second at 242, both inside the workbench.
        for (std::size_t i = 0; i < test.vehicles.size(); ++i)
            ids.push_back(
                add_vehicle(upload_vehicle_text(288), {238.0 + 4.0 * i, 1.0, -60.0}, test.vehicles[i]).id);

        work->serve_use_workbench(4, dock_id);

        const std::vector<const c_network_message*> sent = messages_of(*sender, 13);
        if (test.sent_components < 0)
        {
            expect_silence(test.name);
        }
        else
        {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(workbench_components(*sent[0]), test.sent_components);
            // Only the one who asked gets the vehicle, while the remote bystander learns the
            // balance and the server's own peer needs no event.
            EXPECT_TRUE(peers.peers.at(0).messages.empty());
            EXPECT_TRUE(peers.peers.at(2).messages.empty());
            EXPECT_EQ(count_events(peers.peers.at(2), c_server_to_client_event_set_currency::kind_id), 1u);
            EXPECT_EQ(count_events(peers.peers.at(0), c_server_to_client_event_set_currency::kind_id), 0u);
        }
        EXPECT_EQ(scene->game_data.currency.load(), test.balance);
        const vehicle_registry_record* first = scene->vehicle_registry.find(ids.front());
        // A taken vehicle is marked for removal and its record stays in the registry for now.
        EXPECT_EQ(first->pending_removal != 0, test.despawned);
        if (test.despawned)
        {
            // The despawn is reported once, under the id of the peer who opened the workbench.
            EXPECT_EQ(request_addons.despawns, (std::vector<recorded_despawn>{{ids.front(), 4}}));
        }
        else
        {
            EXPECT_TRUE(request_addons.despawns.empty());
        }
    }
    grid->is_static = false;
}

TEST_F(VehicleRequests, TheRefundMovesFuelIntoTheTileStockAndStopsAtTheMaximum)
{
    vehicle_registry_record& record = add_vehicle(upload_vehicle_text(10), {240.0, 1.0, -60.0});
    c_scene_vehicle& vehicle = *scene->vehicles.get_entry(record.id)->vehicle;
    c_server_request_work::workbench bench;
    ASSERT_TRUE(work->find_workbench("dock_area", {240.0, 0.0, -60.0}, bench));

    // Ten blocks pay back 20 where only 5 are left below the largest value: the balance has to
    // stop there and not wrap round to a negative one.
    scene->game_data.currency = std::numeric_limits<std::int32_t>::max() - 5;
    work->refund_vehicle_to_workbench(vehicle, bench);
    EXPECT_EQ(scene->game_data.currency.load(), std::numeric_limits<std::int32_t>::max());

    scene->game_data.currency = 100;
    // The same vehicle can be refunded a second time, because the refund alone does not remove it.
    // Now there is room, and 100 + 10 * 2 = 120.
    work->refund_vehicle_to_workbench(vehicle, bench);
    EXPECT_EQ(scene->game_data.currency.load(), 120);
}

TEST_F(VehicleRequests, EditVehicleChecksEverythingBeforeItTakesTheVehicle)
{
    struct edit_case
    {
        const char* name;
        int length;
        vx_vec3d position;
        bool is_static = false;
        bool hide_interactable = false;
        bool taken = false;
    };
    // At 160 m from the workbench the vehicle is still taken, at 250 m no longer. A row of 81
    // blocks is exactly as long as the workbench and is refused, while 80 fit.
    const edit_case cases[] = {
        {"FarOutIsTakenBack", 24, {400.0, 1.0, -60.0}, false, false, true},
        {"ExactlyAsLongAsTheWorkbench", 81, {300.0, 1.0, -60.0}, false, false, false},
        {"JustShorter", 80, {300.0, 1.0, -60.0}, false, false, true},
        {"250MetresAway", 24, {490.0, 1.0, -60.0}, false, false, false},
        {"Static", 24, {300.0, 1.0, -60.0}, true, false, false},
        {"MissingInteractable", 24, {300.0, 1.0, -60.0}, false, true, false},
    };
    c_scene_object* interactable = m_tile->definition.find_object("dock_workbench");
    ASSERT_NE(interactable, nullptr);
    c_scene_object_interactable& opener = *interactable->as_interactable();
    // The place where the player ends up: on the interactable's local x axis, 1 m beyond its side,
    // turned into world coordinates.
    const vx_vec3d stand = opener.transform.transform_point(vx_vec3d(opener.size.x * 0.5 + 1.0, 0.0, 0.0));
    for (const edit_case& test : cases)
    {
        SCOPED_TRACE(test.name);
        clear_all();
        scene->vehicles.entries.destroy();
        scene->game_data.currency = 1000;
        // With another target no interactable opens the dock, so there is no place to put the
        // player, and the vehicle has to stay.
        opener.target_object_id = vx_string(test.hide_interactable ? "elsewhere" : "dock_area");
        vehicle_registry_record& record = add_vehicle(row_text(test.length), test.position, test.is_static);

        work->serve_edit_vehicle(4, record.id);

        if (!test.taken)
        {
            expect_silence(test.name);
            // A refused request leaves everything as it was: the vehicle, the balance, the
            // characters aboard, and silence towards all peers.
            EXPECT_EQ(record.pending_removal, 0);
            EXPECT_EQ(scene->game_data.currency.load(), 1000);
            EXPECT_TRUE(ejected.empty());
            continue;
        }
        EXPECT_EQ(record.pending_removal, 1);
        // Each block pays back its price of 2, so the row of 80 brings 1160 and those of 24 bring
        // 1048.
        EXPECT_EQ(scene->game_data.currency.load(), 1000 + 2 * test.length);
        EXPECT_EQ(ejected, std::vector<std::uint32_t>{record.id});
        const std::vector<const c_network_message*> sent = messages_of(*sender, 13);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(workbench_components(*sent[0]), test.length);
        // The message carries the same place in its tile_position; the tolerance covers rounding
        // in the transform.
        EXPECT_LT(static_cast<const c_network_message_server_to_client_use_workbench&>(*sent[0])
                      .tile_position.distance(stand),
                  1e-9);
        // Here the server's own peer is told as well, unlike with the balance.
        for (const fake_peer& peer : peers.peers)
            EXPECT_EQ(count_events(peer, c_server_to_client_event_teleport_player::kind_id), 1u) << peer.id;
    }
    opener.target_object_id = vx_string("dock_area");
}

TEST_F(VehicleRequests, TeleportVehicleReturnsItHomeOrDespawnsIt)
{
    // The area tells where the player goes when the vehicle is sent home. The tile has to hold it,
    // or the teleport moves the vehicle alone, as the end of this test shows.
    tile_purchase_area area;
    area.area_id = vx_string("dock_area");
    area.interactable_transform.set_translation({228.0, 1.0, -60.0});
    area.interactable_size = vx_vec3(2.0f, 2.0f, 2.0f);
    scene->tiles.find_tile_at_position({240.0, 0.0, -60.0})->purchase_areas.push_back(area);

    struct teleport_case
    {
        const char* name;
        bool despawn;
    };
    for (const teleport_case& test : {teleport_case{"Home", false}, teleport_case{"Despawn", true}})
    {
        SCOPED_TRACE(test.name);
        clear_all();
        vehicle_registry_record& record = add_vehicle(upload_vehicle_text(24), {600.0, 1.0, -60.0});
        // Cleared so that the request can be seen to set it again.
        record.is_first_spawn = 0;
        // A write of its state still waits: the deletion follows it.
        const std::string state_file = "working_server/vehicles/" + std::to_string(record.id) + "_state.xml";
        vx_array<std::uint8_t> text;
        text.set_count(4);
        std::memcpy(text.data(), "<s/>", 4);
        // The write is only queued. If the deletion did not wait its turn behind it, the file
        // could appear again after having been deleted.
        scene->streaming.state_files.write(lock, record.id, std::move(text), nullptr);

        work->serve_teleport_vehicle(4, record.id, test.despawn);
        // Without this wait the check below could look before the queued work is done.
        scene->streaming.state_files.wait_all();

        EXPECT_FALSE(std::filesystem::exists(user(state_file)));
        EXPECT_EQ(record.is_first_spawn, 1);
        // The record goes home in both cases, even when the vehicle is to be despawned.
        EXPECT_EQ(record.transform.translation(), vx_vec3d(240.0, 1.0, -60.0));
        EXPECT_EQ(request_addons.teleports.back(), record.id);
        EXPECT_EQ(request_addons.teleported_from, vx_vec3d(600.0, 1.0, -60.0));
        if (test.despawn)
        {
            EXPECT_EQ(record.pending_removal, 1);
            // The despawn is reported with peer -1 and not with peer 4, who asked for it; a
            // workbench reports the peer.
            EXPECT_EQ(request_addons.despawns, (std::vector<recorded_despawn>{{record.id, -1}}));
            expect_silence(test.name);
            continue;
        }
        EXPECT_EQ(record.pending_removal, 0);
        // The one who asked travels with the vehicle and gets its own event, and the other peers
        // are told of that player's move by another.
        EXPECT_EQ(count_events(*sender, c_server_to_client_event_fast_travel::kind_id), 1u);
        EXPECT_EQ(count_events(*sender, c_server_to_client_event_teleport_player::kind_id), 0u);
        EXPECT_EQ(count_events(peers.peers.at(0), c_server_to_client_event_teleport_player::kind_id), 1u);
        EXPECT_EQ(count_events(peers.peers.at(2), c_server_to_client_event_teleport_player::kind_id), 1u);
    }

    // Without the workbench's area the vehicle goes home and nobody moves; without a workbench
    // nothing happens.
    clear_all();
    scene->tiles.find_tile_at_position({240.0, 0.0, -60.0})->purchase_areas.destroy();
    vehicle_registry_record& homeless = add_vehicle(upload_vehicle_text(24), {600.0, 1.0, -60.0});
    work->serve_teleport_vehicle(4, homeless.id, false);
    EXPECT_EQ(homeless.transform.translation(), vx_vec3d(240.0, 1.0, -60.0));
    expect_silence("NoArea");
    vehicle_registry_record& loose = add_vehicle(upload_vehicle_text(24), {600.0, 1.0, -60.0});
    // Without a workbench name the vehicle stays at x = 600, although its record still has a home
    // position.
    loose.edit_grid_id = vx_string();
    work->serve_teleport_vehicle(4, loose.id, false);
    EXPECT_EQ(loose.transform.translation(), vx_vec3d(600.0, 1.0, -60.0));
}

TEST_F(VehicleRequests, GetVehicleDataAnswersStreamedVehiclesFourATick)
{
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 6; ++i)
    {
        ids.push_back(add_vehicle(upload_vehicle_text(4), {1000.0 + 10.0 * i, 1.0, 0.0}).id);
        // Opens the sender's state entry for the first five vehicles. The sixth exists but was
        // never streamed to this peer.
        if (i != 5)
            sender->sent.open_sent_vehicle_state(static_cast<std::int32_t>(ids.back()));
    }
    clear_all();
    // Not streamed to the requester: nothing.
    work->serve_get_vehicle_data(4, ids[5]);
    EXPECT_TRUE(sender->messages.empty());

    // The first answer carries the definition text and the state the entry now holds.
    work->serve_get_vehicle_data(4, ids[0]);
    // Asking again in the same tick brings no second message, but it uses up one of the four
    // places.
    work->serve_get_vehicle_data(4, ids[0]);
    ASSERT_EQ(messages_of(*sender, 12).size(), 1u);
    const auto& data =
        static_cast<const c_network_message_server_to_client_set_vehicle_data&>(*messages_of(*sender, 12)[0]);
    EXPECT_EQ(data.vehicle_id, ids[0]);
    vx_array<std::uint8_t> text;
    ASSERT_TRUE(byte_array_decompress(data.vehicle_data, text));
    EXPECT_NE(std::string(reinterpret_cast<const char*>(text.data()), text.size()).find("<vehicle"),
              std::string::npos);
    // The state sent must also be kept byte for byte in the sender's entry, so that both sides
    // start from the same one.
    const c_sent_vehicle_state* entry =
        sender->sent.find_sent_vehicle_state(static_cast<std::int32_t>(ids[0]));
    ASSERT_FALSE(data.vehicle_state.empty());
    ASSERT_EQ(entry->state.size(), data.vehicle_state.size());
    EXPECT_EQ(std::memcmp(entry->state.data(), data.vehicle_state.data(), data.vehicle_state.size()), 0);
    EXPECT_TRUE(peers.peers.at(2).messages.empty());

    // Four a tick: the repeat counted, so three more and then nothing.
    for (int i = 1; i < 5; ++i)
        work->serve_get_vehicle_data(4, ids[static_cast<std::size_t>(i)]);
    // The two requests for the first vehicle took two of the four places, so the second and third
    // are still answered and the fourth and fifth are not: three messages in all. The request for
    // the vehicle that is not streamed took no place.
    EXPECT_EQ(messages_of(*sender, 12).size(), 3u);
    ++peers.tick;
    // A request dropped for lack of room is not kept for later; it has to be made again in a new
    // tick.
    work->serve_get_vehicle_data(4, ids[4]);
    EXPECT_EQ(messages_of(*sender, 12).size(), 4u);
}

} // namespace
