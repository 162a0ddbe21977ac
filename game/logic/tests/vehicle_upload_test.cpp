// Uploaded vehicles against a world holding island12 at (0, 0) with its dock workbench, peers 0
// (the server's own), 4 (authorised, the sender) and 7, and definitions made here.
#include "game/logic/vehicle_upload.h"

#include "engine/core/bin_file.h"
#include "engine/core/tests/temp_user_folder.h"
#include "engine/core/vx_log_output.h"
#include "game/application/c_addon_notifications.h"
#include "game/logic/c_server_request_work.h"
#include "game/logic/tests/logic_test_fakes.h"
#include "game/settings/c_game_settings.h"
#include "net/messages/byte_array_compression.h"
#include "net/messages/network_messages.h"
#include "net/messages/server_to_client_events.h"
#include "vehicle/components/c_scene_vehicle_component_block.h"
#include "vehicle/scene/testing/fixture_definitions.h"
#include "world/objects/c_object_record.h"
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

struct recording_addons final : c_addon_notifications
{
    struct spawn
    {
        std::uint32_t vehicle_id = 0;
        std::int32_t peer_id = 0;
        std::int32_t cost = 0;
    };
    void on_player_join(const c_addon_player&) override {}
    void on_player_leave(const c_addon_player&) override {}
    void on_chat_message(std::uint16_t, const vx_string&, const vx_string&) override {}
    void on_custom_command(const vx_string&, std::span<const std::string_view>, std::uint16_t, bool,
                           bool) override
    {
    }
    void on_vehicle_spawn(std::uint32_t vehicle_id, std::int32_t peer_id, const vx_vec3d&,
                          std::int32_t cost) override
    {
        spawns.push_back({vehicle_id, peer_id, cost});
    }
    std::vector<spawn> spawns;
};

// A body of `blocks` blocks of the named definition in rows of 24 along x.
std::string upload_vehicle_text(int blocks, const char* extra = "", const char* vehicle_keys = "")
{
    std::string text = std::string("<vehicle data_version=\"3\"") + vehicle_keys +
                       "><bodies><body unique_id=\"1\"><components>";
    for (int i = 0; i < blocks; ++i)
    {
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
        temp_user_folder::SetUp();
        enter_with_island12_tiles(MV_SOURCE_DIR);
        scene = std::make_unique<c_scene>(c_scene::without_workers);
        scene->physics.init_world();
        add_definitions();
        c_pseudo_data_tile* record = scene->tiles.create_tile(0, 0);
        ASSERT_NE(record, nullptr);
        auto tile = vx_make_owned<c_simulating_tile>(0, 0);
        tile->path = "data/tiles/island12.xml";
        tile->definition.load_from_file(lock, tile_state_file_path(0, 0), tile->path,
                                        tile_load_settings{0, true});
        tile->activate(activation());
        scene->physics.execute_events();
        m_tile = tile.get();
        record->data = std::move(tile);
        record->state = 1;
        record->purchased = true;
        scene->game_data.currency = 20000;

        peers.add(0, true);
        sender = &peers.add(4);
        sender->authorised = true;
        peers.add(7);
        character = std::make_unique<c_object_record>(1, vx_mat4d(), e_dynamic_object_type{});
        character->transform.set_translation({228.0, 1.0, -60.0});
        sender->character = character.get();
        settings.unlock_all_components = false;
        settings.infinite_money = false;
    }
    void TearDown() override
    {
        if (m_tile != nullptr)
            m_tile->deactivate(activation());
        scene->physics.execute_events();
        scene.reset();
        temp_user_folder::TearDown();
    }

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
            fixture_vehicles::add_definition(library, name, 0, {vx_vec3i()});
            c_component_definition* definition = library.find_by_name(vx_string(name));
            definition->value = value;
            definition->flags = flags;
            definition->type = type;
            definition->is_unlocked = unlocked ? 1 : 0;
            definition->name = vx_string(name);
        };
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
        c_scene_vehicle vehicle{vx_mat4d()};
        vehicle_load_inputs inputs;
        inputs.definitions = &scene->definitions;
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
        message.transform.set_translation({240.0, 1.0, -60.0});
        message.vehicle_data = upload_data(text);
        message.location_name = vx_string("dock_area");
        message.location_position = {240.0, 0.0, -60.0};
        message.components.push_back({vx_string("01_block"), 1});
        message.peer_id = 4;
        message.stated_peer_id = 4;
        message.vehicle_name = vx_string("raft.xml");
        return made;
    }

    vehicle_upload_result upload(const c_network_message_client_to_server_request_spawn_vehicle& message)
    {
        vehicle_upload_services services{*scene, settings, lock, peers, gate, &addons, nullptr, now_ms};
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
    static std::string chat_text(const fake_peer& peer)
    {
        std::string text;
        for (const vx_owned_ptr<c_server_to_client_event>& event : peer.events)
        {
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
        return std::filesystem::exists(user("working_server/vehicles/" + std::to_string(id) + ".xml.bin"));
    }

    c_simulating_tile* m_tile = nullptr;
    vx_fair_mutex lock;
    std::unique_ptr<c_scene> scene;
    c_game_settings settings;
    fake_session peers;
    fake_peer* sender = nullptr;
    std::unique_ptr<c_object_record> character;
    vehicle_upload_gate gate;
    recording_addons addons;
    std::uint64_t now_ms = 0;
};

TEST_F(VehicleUpload, TheBillIsCountedFromTheVehicle)
{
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
    const std::string free_parts = "<c d=\"04_hidden\"><o><vp y=\"3\"/></o></c>"
                                   "<c d=\"05_free_a\"><o><vp y=\"4\"/></o></c>"
                                   "<c d=\"06_free_b\"><o><vp y=\"5\"/></o></c>";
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
        gate = {};
        clear_events();
        addons.spawns.clear();
        const vehicle_upload_result result = upload(*dock_upload(test.text));
        EXPECT_EQ(result.outcome == e_vehicle_upload_outcome::spawned, test.spawned)
            << test.name << result.reason;
        EXPECT_EQ(scene->game_data.currency.load(), test.balance_after) << test.name;
        EXPECT_EQ(result.reason, test.reason) << test.name;
        if (test.spawned)
        {
            ASSERT_EQ(addons.spawns.size(), 1u) << test.name;
            EXPECT_EQ(addons.spawns.at(0).cost, test.balance - test.balance_after) << test.name;
            EXPECT_EQ(addons.spawns.at(0).peer_id, 4) << test.name;
        }
        else
        {
            EXPECT_TRUE(addons.spawns.empty()) << test.name;
            EXPECT_EQ(chat_text(*sender), std::string("Vehicle not spawned: ") + test.reason) << test.name;
        }
    }
}

TEST_F(VehicleUpload, AWorkbenchUploadTellsTheRemotePeersAndLeavesARecordAndFile)
{
    const vehicle_upload_result result = upload(*dock_upload(upload_vehicle_text(288)));
    ASSERT_EQ(result.outcome, e_vehicle_upload_outcome::spawned) << result.reason;
    EXPECT_EQ(result.vehicle_id, 1u);
    const vehicle_registry_record* record = scene->vehicle_registry.find(1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->edit_grid_id.view(), "dock_area");
    EXPECT_EQ(record->edit_grid_position.x, 240.0);
    EXPECT_EQ(record->source_path.view(), "raft.xml");
    EXPECT_EQ(record->transform.translation().x, 240.0);
    for (const fake_peer& peer : peers.peers)
    {
        const std::uint32_t expected = peer.is_host() ? 0u : 1u;
        EXPECT_EQ(count_events(peer, c_server_to_client_event_set_currency::kind_id), expected) << peer.id;
        EXPECT_EQ(count_events(peer, c_server_to_client_event_update_workbench_inventory::kind_id), expected)
            << peer.id;
    }

    // The working file is the configuration text of a "vehicle" root.
    vx_string text;
    ASSERT_TRUE(read_user_file_compressed(lock, vx_string("working_server/vehicles/1.xml"), text));
    const std::string whole(text.view());
    EXPECT_NE(whole.find("<vehicle"), std::string::npos);
    EXPECT_EQ(whole.find("physics"), std::string::npos);

    // Without a workbench: an admin's, and only the balance goes out.
    clear_events();
    sender->admin = true;
    const auto free_holder = dock_upload(upload_vehicle_text(4));
    c_network_message_client_to_server_request_spawn_vehicle& free_spawn = *free_holder;
    free_spawn.location_name = vx_string("");
    free_spawn.location_position = {};
    free_spawn.transform.set_translation({5000.0, 3.0, 5000.0});
    peers.tick += 60;
    ASSERT_EQ(upload(free_spawn).outcome, e_vehicle_upload_outcome::spawned);
    EXPECT_EQ(count_events(peers.peers.at(2), c_server_to_client_event_set_currency::kind_id), 1u);
    EXPECT_EQ(count_events(peers.peers.at(2), c_server_to_client_event_update_workbench_inventory::kind_id),
              0u);
    EXPECT_EQ(count_events(peers.peers.at(0), c_server_to_client_event_set_currency::kind_id), 0u);
}

TEST_F(VehicleUpload, TwoUploadsAreDecodedInATickAndAThirdWaits)
{
    sender->admin = true;
    scene->game_data.currency = 20;
    fake_peer& other = peers.peers.at(2);
    other.authorised = true;
    other.character = character.get();
    const std::string text = upload_vehicle_text(6);
    EXPECT_EQ(upload(*dock_upload(text)).outcome, e_vehicle_upload_outcome::spawned);
    const auto second_holder = dock_upload(text);
    c_network_message_client_to_server_request_spawn_vehicle& second = *second_holder;
    second.peer_id = second.stated_peer_id = 7;
    // The second sees the balance the first left: 8 is not enough for 12.
    const vehicle_upload_result refused = upload(second);
    EXPECT_EQ(refused.reason, "costs $12, the team has $8");
    const auto third_holder = dock_upload(text);
    c_network_message_client_to_server_request_spawn_vehicle& third = *third_holder;
    third.peer_id = third.stated_peer_id = 0;
    peers.peers.at(0).admin = true;
    EXPECT_EQ(upload(third).outcome, e_vehicle_upload_outcome::waiting);
    ++peers.tick;
    EXPECT_NE(upload(third).outcome, e_vehicle_upload_outcome::waiting);
}

TEST_F(VehicleUpload, HostileOrMisplacedUploadsAreRefusedWithNothingLeftBehind)
{
    struct refusal_case
    {
        const char* name;
        std::function<void(c_network_message_client_to_server_request_spawn_vehicle&)> change;
        const char* reason;
    };
    const auto fill = [](vx_array<std::uint8_t>& data, std::uint32_t declared, std::uint32_t size)
    {
        data.set_count(size);
        std::memset(data.data(), 0x5a, size);
        std::memcpy(data.data(), &declared, 4);
    };
    const auto with_text = [this](std::string text)
    { return [this, text](auto& m) { m.vehicle_data = upload_data(text); }; };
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
                            for (std::int32_t id = 2; id <= 1025; ++id)
                                vehicle.bodies.push_back(vx_make_owned<c_scene_vehicle_body>(id));
                        });
    };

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
             declared += 1;
             std::memcpy(m.vehicle_data.data(), &declared, 4);
         },
         "the vehicle cannot be read"},
        {"NoVehicle",
         [](auto& m)
         {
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
        {"TwoOnOneVoxel",
         [this](auto& m)
         {
             m.vehicle_data = upload_data(
                 upload_vehicle_text(2),
                 [this](c_scene_vehicle& vehicle)
                 {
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
    };
    for (const refusal_case& test : cases)
    {
        settings = {};
        settings.unlock_all_components = false;
        sender->authorised = true;
        sender->character = character.get();
        character->transform.set_translation({228.0, 1.0, -60.0});
        gate = {};
        clear_events();
        const auto holder = dock_upload(upload_vehicle_text(8));
        c_network_message_client_to_server_request_spawn_vehicle& message = *holder;
        test.change(message);
        const vehicle_upload_result result = upload(message);
        EXPECT_EQ(result.outcome, e_vehicle_upload_outcome::refused) << test.name;
        EXPECT_EQ(result.reason, test.reason) << test.name;
        EXPECT_EQ(scene->vehicle_registry.records.size(), 0u) << test.name;
        EXPECT_EQ(scene->vehicle_registry.vehicle_counter, 0u) << test.name;
        EXPECT_FALSE(working_file_exists(1)) << test.name;
        EXPECT_EQ(scene->game_data.currency.load(), 20000) << test.name;
        EXPECT_TRUE(peers.peers.at(0).events.empty()) << test.name;
        EXPECT_TRUE(peers.peers.at(2).events.empty()) << test.name;
        EXPECT_EQ(sender->events.size(), 1u) << test.name;
        EXPECT_EQ(chat_text(*sender), std::string("Vehicle not spawned: ") + test.reason) << test.name;
    }

    // Inside the grown box by 1.9 m is still at the workbench.
    settings = {};
    gate = {};
    const auto inside_holder = dock_upload(upload_vehicle_text(8));
    c_network_message_client_to_server_request_spawn_vehicle& inside = *inside_holder;
    moved(1.9)(inside);
    EXPECT_EQ(upload(inside).outcome, e_vehicle_upload_outcome::spawned);
}

TEST_F(VehicleUpload, ASecondUploadWithinTheIntervalAndAFailedWriteAreRefused)
{
    settings.unlock_all_components = true;
    ASSERT_EQ(upload(*dock_upload(upload_vehicle_text(4))).outcome, e_vehicle_upload_outcome::spawned);
    peers.tick += 59;
    EXPECT_EQ(upload(*dock_upload(upload_vehicle_text(4))).reason, "one upload a second");
    EXPECT_EQ(scene->vehicle_registry.records.size(), 1u);

    peers.tick += 1;
    const std::int32_t balance = scene->game_data.currency.load();
    platform::set_write_fault_for_tests(platform::e_write_fault::before_rename);
    const vehicle_upload_result failed = upload(*dock_upload(upload_vehicle_text(4)));
    platform::set_write_fault_for_tests(platform::e_write_fault::none);
    EXPECT_EQ(failed.reason, "the server cannot store it");
    EXPECT_EQ(scene->vehicle_registry.records.size(), 1u);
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
    add_ready_vehicle(docked.id, {240.0, 1.0, -60.0});
    add_ready_vehicle(10, {245.0, 1.0, -55.0});
    add_ready_vehicle(11, {252.0, 1.0, -60.0});
    add_ready_vehicle(12, {240.0, 1.0, -45.0}, true);
    add_ready_vehicle(13, {300.0, 1.0, -60.0});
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
    EXPECT_EQ(popups(*sender).size(), request_work_answers_per_tick);
}

} // namespace
