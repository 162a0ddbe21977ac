// The real server program on a new world from our own data, whose start island has a fuel dock
// beside its fuel pump: the dock gets its barge once, the same one after a restart, and the pump
// fills the barge's tank in batches of at most a second that a joined client hears.
#include "engine/core/tests/file_text.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds fuel_answer_limit{30000};
// The barge's small diesel tank, the room the dock fills: 125 L, in tens of litres.
constexpr float barge_tank = 12.5f;

// A purchase event as the client received it, with the tick of its update.
struct fuel_event
{
    std::uint32_t tick = 0;
    std::uint32_t vehicle_id = 0;
    float amount = 0.0f;
    std::int32_t cost = 0;
    std::uint32_t fluid = 0;
};

std::vector<fuel_event> fuel_events(c_server_test_client& client)
{
    std::vector<fuel_event> found;
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id != c_server_to_client_event_purchase_fuel_from_vehicle::kind_id)
                continue;
            const auto& e = static_cast<const c_server_to_client_event_purchase_fuel_from_vehicle&>(*event);
            found.push_back({static_cast<std::uint32_t>(update->tick), e.value_a, e.amount,
                             static_cast<std::int32_t>(e.value_d), e.value_e});
        }
    }
    return found;
}

// The opening tag of every saved vehicle record of the fuel dock.
std::vector<std::string> dock_records(const std::string& scene)
{
    std::vector<std::string> tags;
    for (std::size_t at = scene.find("edit_grid_id=\"fuel_dock\""); at != std::string::npos;
         at = scene.find("edit_grid_id=\"fuel_dock\"", at + 1))
    {
        const std::size_t open = scene.rfind('<', at);
        const std::size_t close = scene.find('>', at);
        tags.push_back(scene.substr(open, close - open));
    }
    return tags;
}

std::uint32_t attribute_u32(const std::string& tag, const std::string& name)
{
    const std::size_t at = tag.find(" " + name + "=\"");
    if (at == std::string::npos)
        return 0;
    return static_cast<std::uint32_t>(std::stoul(tag.substr(at + name.size() + 3)));
}

class ServerFuelDock : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerFuelDock() : vehicle_end_to_end_server(fuel_answer_limit) {}

    void start_world(const std::string& settings)
    {
        open_folder("mv_server_fuel_dock_");
        std::ofstream(m_folder + "server_config.xml", std::ios::binary)
            << "<server_data port=\"" << m_port << "\" password=\"Harbour\" max_players=\"4\" seed=\"4242\" "
            << settings << "><admins><id value=\"" << static_cast<std::int64_t>(keeper.player_id())
            << "\"/></admins></server_data>";
        start();
        join(keeper, "Keeper");
    }

    std::string saved_scene() const { return file_text(m_folder + "saves/autosave_server/scene.xml"); }

    // Saves until the save holds the dock's record.
    std::vector<std::string> dock_records_saved()
    {
        std::vector<std::string> records;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(40);
        while (records.empty() && std::chrono::steady_clock::now() < end)
        {
            EXPECT_TRUE(save(keeper)) << m_server->output();
            records = dock_records(saved_scene());
            if (records.empty())
                pump_for(keeper, std::chrono::milliseconds(500));
        }
        return records;
    }

    // Pumps until no purchase came for two seconds of the server's ticks.
    void pump_until_filled()
    {
        (void)keeper.pump_until(
            [&]
            {
                const std::vector<fuel_event> events = fuel_events(keeper);
                const auto& updates = keeper.rings().server_updates;
                if (events.empty() || updates.empty())
                    return false;
                return updates.at(updates.size() - 1)->tick > events.back().tick + 120;
            },
            std::chrono::seconds(60));
    }

    c_server_test_client keeper;
};

TEST_F(ServerFuelDock, TheBargeIsSpawnedOnceFilledInBatchesAndKeptAcrossARestart)
{
    start_world("");
    const std::vector<std::string> first = dock_records_saved();
    ASSERT_EQ(first.size(), 1u) << m_server->output();
    const std::string& barge = first.front();
    EXPECT_NE(barge.find("is_static=\"true\""), std::string::npos) << barge;
    for (const char* off :
         {"player_created=\"true\"", "on_map=\"true\"", "is_editable=\"true\"", "is_invulnerable=\"true\""})
        EXPECT_EQ(barge.find(off), std::string::npos) << off << " in " << barge;
    const std::uint32_t barge_id = attribute_u32(barge, "id");
    ASSERT_NE(barge_id, 0u);

    // The pump fills the barge's tank: at most one event a second, each q litres a unit of money.
    pump_until_filled();
    const std::vector<fuel_event> events = fuel_events(keeper);
    ASSERT_FALSE(events.empty()) << m_server->output();
    const float q = events.front().amount / static_cast<float>(events.front().cost);
    EXPECT_GT(q, 0.0f);
    std::string listed;
    for (const fuel_event& e : events)
        listed += "@" + std::to_string(e.tick) + " " + std::to_string(e.amount) + " L for " +
                  std::to_string(e.cost) + "; ";
    SCOPED_TRACE(listed);
    float filled = 0.0f;
    std::int32_t paid = 0;
    for (std::size_t i = 0; i < events.size(); ++i)
    {
        const fuel_event& e = events[i];
        EXPECT_EQ(e.vehicle_id, barge_id);
        EXPECT_EQ(e.fluid, 1u);
        ASSERT_GT(e.cost, 0);
        EXPECT_NEAR(e.amount / static_cast<float>(e.cost), q, q * 1e-3f);
        EXPECT_LE(e.amount, 60.0f * q * 1.001f);
        // A batch holds a second of ticks; only the last, sent when the tank is full, may be shorter.
        if (i > 0 && i + 1 < events.size())
        {
            EXPECT_GE(e.tick, events[i - 1].tick + 60) << "event " << i;
        }
        filled += e.amount;
        paid += e.cost;
    }
    // Batches hold a second of ticks: far fewer events than ticks of filling.
    EXPECT_LE(events.size(), static_cast<std::size_t>(paid) / 60 + 2);
    EXPECT_NEAR(filled, q * static_cast<float>(paid), q);
    // Filled to within one tick's amount of the brim, never beyond, however late the server's own
    // client applied the events.
    EXPECT_LE(filled, barge_tank + 1e-3f);
    EXPECT_GT(filled, barge_tank - q);

    // The save holds the money spent (one unit per tick of filling) and the diesel in the barge's
    // tank, the one part of it that holds fluid.
    ASSERT_TRUE(save(keeper));
    const double currency = server_test::attribute_after(saved_scene(), 0, "game_data", "currency");
    EXPECT_EQ(currency, 20000.0 - paid) << "filled " << filled;
    const std::string state = state_file(barge_id);
    const std::size_t tank = state.find("<contained_volume ");
    ASSERT_NE(tank, std::string::npos) << state.substr(0, 2000);
    EXPECT_EQ(state.find("<contained_volume ", tank + 1), std::string::npos);
    const double diesel = server_test::attribute_after(state, tank, "contained_volume", "vol_1");
    EXPECT_NEAR(diesel, filled, 1e-3);
    EXPECT_GT(diesel, barge_tank - q);
    EXPECT_LE(diesel, barge_tank + 1e-3);

    // A restart keeps the record and spawns no second barge.
    keeper.vanish();
    stop();
    c_server_test_client again;
    std::ofstream(m_folder + "server_config.xml", std::ios::binary)
        << "<server_data port=\"" << m_port << "\" password=\"Harbour\" max_players=\"4\" seed=\"4242\">"
        << "<admins><id value=\"" << static_cast<std::int64_t>(again.player_id())
        << "\"/></admins></server_data>";
    start();
    join(again, "Keeper");
    pump_for(again, std::chrono::seconds(3));
    ASSERT_TRUE(save(again)) << m_server->output();
    const std::vector<std::string> after = dock_records(saved_scene());
    ASSERT_EQ(after.size(), 1u) << m_server->output();
    EXPECT_EQ(attribute_u32(after.front(), "id"), barge_id);
}

TEST_F(ServerFuelDock, InfiniteFuelFillsTheTankForNothing)
{
    start_world("infinite_fuel=\"true\"");
    ASSERT_EQ(dock_records_saved().size(), 1u) << m_server->output();
    pump_until_filled();
    const std::vector<fuel_event> events = fuel_events(keeper);
    ASSERT_FALSE(events.empty()) << m_server->output();
    float filled = 0.0f;
    for (const fuel_event& e : events)
    {
        EXPECT_EQ(e.cost, 0);
        EXPECT_GT(e.amount, 0.0f);
        filled += e.amount;
    }
    ASSERT_TRUE(save(keeper));
    EXPECT_EQ(server_test::attribute_after(saved_scene(), 0, "game_data", "currency"), 20000.0);
    // The tank is full all the same: within one second's batch of the brim.
    const std::vector<std::string> barge = dock_records(saved_scene());
    ASSERT_EQ(barge.size(), 1u);
    const std::string state = state_file(attribute_u32(barge.front(), "id"));
    const double diesel =
        server_test::attribute_after(state, state.find("<contained_volume "), "contained_volume", "vol_1");
    EXPECT_NEAR(diesel, filled, 1e-3) << state.substr(0, 2000);
    EXPECT_GT(diesel, barge_tank - events.front().amount);
    EXPECT_LE(diesel, barge_tank + 1e-3);
}

} // namespace
