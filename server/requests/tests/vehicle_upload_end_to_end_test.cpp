// The real server program on a fresh world (components unlocked: a fresh world with them locked
// holds no unlocked block yet, which the logic tests cover): an authorised player uploads
// the project's raft at island12's dock workbench and pays for it by the server's own count,
// whatever its bill claims; hostile or unauthorised uploads are refused with one reason line to
// their sender alone, and the server goes on.

#include "definitions/testing/source_definitions.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/chat_lines.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"
#include "vehicle/scene/testing/vehicle_upload_bytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds upload_answer_limit{30000};

class ServerVehicleUpload : public server_test::vehicle_end_to_end_server
{
protected:
    ServerVehicleUpload() : vehicle_end_to_end_server(upload_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_uploads_");
        // Free fuel: the start island's fuel pump fills its barge without touching the balance.
        std::ofstream(m_folder + "server_config.xml", std::ios::binary)
            << "<server_data port=\"" << m_port
            << "\" password=\"Harbour\" max_players=\"4\" infinite_fuel=\"true\" "
               "microcontroller_block_limit=\"8\">"
               "<admins><id value=\""
            << static_cast<std::int64_t>(keeper.player_id()) << "\"/></admins><authorized><id value=\""
            << static_cast<std::int64_t>(builder.player_id()) << "\"/></authorized></server_data>";
        start();
        join(keeper, "Keeper");
        join(builder, "Builder");
        join(diver, "Diver");
        raft = vehicle_upload_testing::make_vehicle_upload_bytes(shared_source_definitions(MV_SOURCE_DIR),
                                                                 std::string(MV_SOURCE_DIR) +
                                                                     "/rom/data/debris/raft.xml");
        ASSERT_FALSE(raft.data.empty());
    }

    // An upload of the bytes at the dock workbench with a bill claiming one block.
    static c_server_test_client::vehicle_upload at_the_dock(const vx_array<std::uint8_t>& data)
    {
        c_server_test_client::vehicle_upload upload;
        upload.transform.set_translation({240.0, 1.0, -60.0});
        upload.data.assign_bytes(data);
        upload.location_name = vx_string("dock_area");
        upload.location_position = {240.0, 0.0, -60.0};
        upload.components = {{"raft_block", 1}};
        upload.vehicle_name = vx_string("raft.xml");
        return upload;
    }
    // Pumps every client for the time.
    void pump_all(std::chrono::milliseconds time)
    {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end)
        {
            keeper.pump();
            builder.pump();
            diver.pump();
            std::this_thread::sleep_for(
                std::chrono::milliseconds(c_server_test_client::pump_pause_ms({&keeper, &builder, &diver})));
        }
    }
    bool pump_until(const std::function<bool()>& done)
    {
        return builder.pump_until(
            [&]
            {
                keeper.pump();
                diver.pump();
                return done();
            },
            upload_answer_limit);
    }
    // The last balance the client was told of; none while it was told none.
    static std::optional<std::uint32_t> balance(c_server_test_client& client)
    {
        std::optional<std::uint32_t> last;
        for (const auto& update : client.rings().server_updates)
        {
            for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
            {
                if (event->type_id == c_server_to_client_event_set_currency::kind_id)
                    last = static_cast<const c_server_to_client_event_set_currency&>(*event).currency;
            }
        }
        return last;
    }
    static std::size_t refusals(c_server_test_client& client)
    {
        std::size_t count = 0;
        for (const std::string& line : server_test::chat_lines(client))
            count += line.rfind("[Server]: Vehicle not spawned: ", 0) == 0 ? 1 : 0;
        return count;
    }
    std::size_t vehicle_files() const
    {
        const std::string folder = m_folder + "working_server/vehicles";
        std::size_t count = 0;
        if (std::filesystem::exists(folder))
        {
            for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
                ++count;
        }
        return count;
    }

    c_server_test_client keeper;
    c_server_test_client builder;
    c_server_test_client diver;
    vehicle_upload_testing::vehicle_upload_bytes raft;
};

TEST_F(ServerVehicleUpload, AnAuthorisedRaftIsPaidByItsBlocksAndHostileUploadsAreRefused)
{
    ASSERT_TRUE(pump_until([&] { return balance(diver).has_value(); })) << m_server->output();
    const std::uint32_t start = *balance(diver);
    const std::size_t files_before = vehicle_files();
    builder.upload_vehicle(at_the_dock(raft.data));
    ASSERT_TRUE(pump_until([&] { return vehicle_files() > files_before || refusals(builder) > 0; }))
        << m_server->output();
    ASSERT_EQ(refusals(builder), 0u) << testing::PrintToString(server_test::chat_lines(builder));
    // The server's own count of the raft's blocks, whatever the bill claimed.
    ASSERT_TRUE(pump_until([&] { return balance(diver) == start - 576u; })) << m_server->output();
    const std::uint32_t paid = *balance(diver);
    std::uint32_t components = 0;
    for (const auto& [name, count] : raft.bill)
        components += count;
    EXPECT_EQ(components, 288u);
    ASSERT_TRUE(pump_until([&] { return server_test::spawned_vehicle_ids(diver).size() >= 1; }))
        << m_server->output();
    const std::size_t files = vehicle_files();

    // Each refused with one line to its sender alone; nothing stored, nothing charged.
    vx_array<std::uint8_t> oversized;
    oversized.set_count(10);
    std::memset(oversized.data(), 0x5a, 10);
    const std::uint32_t declared = 15728640u + 1u;
    std::memcpy(oversized.data(), &declared, 4);
    vx_array<std::uint8_t> garbage;
    garbage.set_count(64);
    for (std::uint32_t i = 0; i < 64; ++i)
        garbage.data()[i] = static_cast<std::uint8_t>(i * 37 + 11);
    // A declared size the server takes; what follows does not inflate.
    const std::uint32_t small = 1000;
    std::memcpy(garbage.data(), &small, 4);
    struct refusal_case
    {
        const char* name;
        c_server_test_client* sender;
        c_server_test_client::vehicle_upload upload;
        const char* reason;
    };
    std::vector<refusal_case> cases;
    cases.push_back(
        {"Declared15MiBAndOne", &builder, at_the_dock(oversized), "the upload is larger than 15 MiB"});
    cases.push_back({"Garbage", &builder, at_the_dock(garbage), "the vehicle cannot be read"});
    cases.push_back(
        {"NamesAnotherPlayer", &builder, at_the_dock(raft.data), "the upload names another player"});
    cases.back().upload.stated_peer_id = diver.session().local_peer_id();
    cases.push_back({"NotAuthorised", &diver, at_the_dock(raft.data), "not authorised to spawn vehicles"});
    // The signal buoy's chip holds 9 blocks and bridges; this server takes 8 a chip.
    const auto buoy = vehicle_upload_testing::make_vehicle_upload_bytes(
        shared_source_definitions(MV_SOURCE_DIR),
        std::string(MV_SOURCE_DIR) + "/rom/data/debris/signal_buoy.xml");
    ASSERT_FALSE(buoy.data.empty());
    cases.push_back(
        {"ChipOverItsCap", &builder, at_the_dock(buoy.data),
         "the microcontroller \"Signal Buoy\" holds 9 blocks, over the limit of 8 per microcontroller"});
    for (const refusal_case& test : cases)
    {
        SCOPED_TRACE(test.name);
        pump_all(std::chrono::milliseconds(1100));
        const std::size_t mine = refusals(*test.sender);
        const std::size_t others = refusals(keeper) + refusals(builder) + refusals(diver) - mine;
        test.sender->upload_vehicle(test.upload);
        ASSERT_TRUE(pump_until([&] { return refusals(*test.sender) > mine; })) << m_server->output();
        pump_all(std::chrono::milliseconds(300));
        EXPECT_EQ(refusals(*test.sender), mine + 1);
        EXPECT_EQ(refusals(keeper) + refusals(builder) + refusals(diver) - refusals(*test.sender), others);
        EXPECT_EQ(server_test::chat_count(*test.sender,
                                          std::string("[Server]: Vehicle not spawned: ") + test.reason),
                  1u)
            << testing::PrintToString(server_test::chat_lines(*test.sender));
        EXPECT_EQ(vehicle_files(), files);
        EXPECT_EQ(balance(diver), paid);
    }

    // A second raft is taken, and the server still answers "?save".
    pump_all(std::chrono::milliseconds(1100));
    builder.upload_vehicle(at_the_dock(raft.data));
    ASSERT_TRUE(pump_until([&] { return server_test::spawned_vehicle_ids(diver).size() >= 2; }))
        << m_server->output();
    ASSERT_TRUE(pump_until([&] { return balance(diver) != paid; }));
    EXPECT_EQ(paid - *balance(diver), 576u);
    EXPECT_TRUE(save(keeper));
}

} // namespace
