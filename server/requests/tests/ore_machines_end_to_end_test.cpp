// The real server program with its default settings and a test client joined as the admin, who
// spawns the drill rig over the base island's iron rock and the steam turbine plant on open water
// beside the island. Over game time (ticks back to back):
// - within 60 s the client hears event 27 for the rig's store: iron ore (type 1) rising one piece at
//   a time, then one event taking it down by ten with another raising the iron ingot (type 6) to 1;
//   no update carries two levels for one store and type that undo each other;
// - a save 90 s after the spawn holds the rig's store with at least one iron ingot and no more
//   than its 27 cells, the turbine's shaft turning faster than 1 and the condenser's fresh water;
// - after a restart on that save the first levels heard count on from the saved amounts, and
//   within 10 s the iron ore rises again. No saved file holds "nan" or "inf".

#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/admin_vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds ore_answer_limit{30000};
// The drill's tip 1.25 m below the rig's origin: in the iron rock at (-60, 5, -50).
const vx_vec3d ore_rig_at{-60.0, 6.0, -50.0};
const vx_vec3d ore_plant_at{312.0, 0.5, 40.0};
constexpr std::uint32_t ore_type_iron_ore = 1;
constexpr std::uint32_t ore_type_iron_ingot = 6;
constexpr std::int32_t ore_rig_capacity = 27;
const char* const ore_store_keys[] = {"content", "iron",    "alu",   "gold",        "gold_dirt", "uran",
                                      "i_iron",  "i_steel", "i_alu", "i_gold_dirt", "i_gold",    "i_uran"};

// One level heard: the update's tick, the type and the amount.
struct ore_heard_level
{
    std::uint64_t tick;
    std::uint32_t type;
    std::int32_t amount;
};

std::vector<ore_heard_level> ore_levels_heard(c_server_test_client& client, std::uint32_t vehicle_id)
{
    std::vector<ore_heard_level> levels;
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id != c_server_to_client_event_set_vehicle_hopper_level::kind_id)
                continue;
            const auto& level = static_cast<const c_server_to_client_event_set_vehicle_hopper_level&>(*event);
            if (level.vehicle_id == vehicle_id)
                levels.push_back({update->tick, level.index, static_cast<std::int32_t>(level.level)});
        }
    }
    return levels;
}

// The store's amounts in the saved state ("c_island_0"); empty when it is not there.
std::vector<std::int32_t> ore_stored_amounts(const std::string& state)
{
    const std::size_t at = state.find("<c_island_0");
    if (at == std::string::npos)
        return {};
    const std::size_t end = state.find('>', at);
    std::vector<std::int32_t> amounts;
    for (const char* key : ore_store_keys)
    {
        const std::size_t found = state.find(std::string(" ") + key + "=\"", at);
        amounts.push_back(found == std::string::npos || found > end
                              ? 0
                              : std::atoi(state.c_str() + found + std::strlen(key) + 3));
    }
    return amounts;
}

// The index of the first component of the definition in the plant's file: its state is "c_<index>".
std::size_t ore_component_index(const char* file, const char* definition)
{
    const std::string text = file_text(std::string(MV_SOURCE_DIR) + "/rom/data/debris/" + file);
    const std::size_t at = text.find(std::string("<c d=\"") + definition + "\"");
    std::size_t index = 0;
    for (std::size_t c = text.find("<c"); c != std::string::npos && c < at; c = text.find("<c", c + 1))
        index += text.compare(c, 3, "<c>") == 0 || text.compare(c, 3, "<c ") == 0;
    return index;
}

// A number attribute of the first `tag` element within component `index`'s state; NaN without.
double ore_component_number(const std::string& state, std::size_t index, const std::string& tag,
                            const char* key)
{
    const std::string name = "<c_" + std::to_string(index);
    std::size_t at = state.find(name + " ");
    at = std::min(at, state.find(name + ">"));
    if (at == std::string::npos)
        return std::nan("");
    const std::size_t close = state.find("</c_" + std::to_string(index) + ">", at);
    const std::size_t element = state.find("<" + tag, at);
    if (element == std::string::npos || element > close)
        return std::nan("");
    const std::size_t element_end = state.find('>', element);
    const std::size_t value = state.find(std::string(" ") + key + "=\"", element);
    if (value == std::string::npos || value > element_end)
        return 0.0;
    return std::strtod(state.c_str() + value + std::strlen(key) + 3, nullptr);
}

class ServerOreMachines : public server_test::admin_vehicle_end_to_end_server
{
protected:
    ServerOreMachines() : admin_vehicle_end_to_end_server(ore_answer_limit) { m_unpaced_ticks = true; }

    [[nodiscard]] const char* server_binary() const override
    {
        return server_test::gameplay_server_binary(MV_SERVER_BINARY);
    }

    void SetUp() override
    {
        open_folder("mv_server_ore_machines_");
        m_admin = std::make_unique<c_server_test_client>(m_folder + "admin.key");
        write_config(admin().player_id());
        start();
        join(admin(), "Keeper");
    }

    void spawn(const vx_vec3d& at, const char* file)
    {
        admin().queue_requests(
            [=](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
                request->transform.set_translation(at);
                request->file_path = vx_string(file);
                requests.push(std::move(request));
            });
    }

    void restart()
    {
        stop();
        m_admin = std::make_unique<c_server_test_client>(m_folder + "admin.key");
        start();
        join(admin(), "Keeper");
    }
};

TEST_F(ServerOreMachines, TheRigMinesAndSmeltsTheTurbineTurnsAndBothKeepTheirStateAcrossARestart)
{
    ASSERT_TRUE(pump_all([&] { return admin().own_character() != 0; })) << m_server->output();
    spawn(ore_rig_at, "data/debris/drill_rig.xml");
    ASSERT_TRUE(all_added(admin(), 1)) << m_server->output();
    spawn(ore_plant_at, "data/debris/steam_turbine_plant.xml");
    ASSERT_TRUE(all_added(admin(), 2)) << m_server->output();
    const std::uint32_t rig = spawned_id(0);
    const std::uint32_t plant = spawned_id(1);
    const std::uint64_t spawned_tick = heard_tick(admin());

    // Within 60 s: the ore rises one at a time, then a batch takes ten and makes the ingot.
    bool smelted = false;
    ASSERT_TRUE(admin().pump_until(
        [&]
        {
            for (const ore_heard_level& level : ore_levels_heard(admin(), rig))
                smelted = smelted || (level.type == ore_type_iron_ingot && level.amount == 1);
            return smelted || heard_tick(admin()) > spawned_tick + ticks_in(std::chrono::seconds(60));
        },
        std::chrono::milliseconds(60000 * 6)))
        << m_server->output();
    const std::vector<ore_heard_level> first = ore_levels_heard(admin(), rig);
    ASSERT_TRUE(smelted) << first.size() << " levels heard";
    std::int32_t ore = 0;
    bool batch = false;
    std::uint64_t batch_tick = 0;
    for (std::size_t i = 0; i < first.size() && !batch; ++i)
    {
        const ore_heard_level& level = first[i];
        if (level.type == ore_type_iron_ore && level.amount == ore + 1)
            ore = level.amount;
        else if (level.type == ore_type_iron_ore && level.amount == ore - 10)
        {
            batch = true;
            batch_tick = level.tick;
            ASSERT_LT(i + 1, first.size());
            EXPECT_EQ(first[i + 1].type, ore_type_iron_ingot) << "the ingot follows the ore it was made of";
            EXPECT_EQ(first[i + 1].amount, 1);
            EXPECT_EQ(first[i + 1].tick, level.tick) << "in the same tick";
        }
        else
            ADD_FAILURE() << "level " << i << ": type " << level.type << " amount " << level.amount
                          << " after ore " << ore;
    }
    EXPECT_TRUE(batch);
    EXPECT_GE(ore, 10);
    std::printf("ore rose to %d one piece at a time; the batch %.1f s after the spawn\n", ore,
                static_cast<double>(batch_tick - spawned_tick) / 60.0);
    EXPECT_LE(batch_tick, spawned_tick + ticks_in(std::chrono::seconds(60)));

    // A save 90 s after the spawn.
    const std::uint32_t so_far = static_cast<std::uint32_t>(heard_tick(admin()) - spawned_tick);
    ASSERT_TRUE(pump_server_ticks(admin(), ticks_in(std::chrono::seconds(90)) - so_far))
        << m_server->output();
    ASSERT_TRUE(save(admin())) << m_server->output();
    const std::vector<std::int32_t> saved = ore_stored_amounts(state_file(rig));
    ASSERT_EQ(saved.size(), 12u) << state_file(rig);
    std::int32_t total = 0;
    for (const std::int32_t amount : saved)
        total += amount;
    EXPECT_GE(saved[ore_type_iron_ingot], 1) << state_file(rig);
    EXPECT_LE(total, ore_rig_capacity) << state_file(rig);
    const std::string plant_state = state_file(plant);
    const double flow =
        ore_component_number(plant_state, ore_component_index("steam_turbine_plant.xml", "steam_turbine"),
                             "torque_value_1", "flow");
    const double fresh =
        ore_component_number(plant_state, ore_component_index("steam_turbine_plant.xml", "steam_condenser"),
                             "contained_volume", "vol_0");
    std::printf(
        "saved store total %d (iron ore %d, ingots %d), turbine flow %.3f, condenser fresh water %.4f\n",
        total, saved[ore_type_iron_ore], saved[ore_type_iron_ingot], flow, fresh);
    EXPECT_GT(flow, 1.0) << plant_state;
    EXPECT_GT(fresh, 0.0) << plant_state;

    // No update carried two levels of one type that undo each other.
    std::map<std::pair<std::uint64_t, std::uint32_t>, std::vector<std::int32_t>> by_tick;
    for (const ore_heard_level& level : ore_levels_heard(admin(), rig))
        by_tick[{level.tick, level.type}].push_back(level.amount);
    for (const auto& [key, amounts] : by_tick)
    {
        for (std::size_t i = 2; i < amounts.size(); ++i)
            EXPECT_NE(amounts[i], amounts[i - 2]) << "tick " << key.first << " type " << key.second;
    }

    // After a restart on that save: the levels count on from the saved amounts, and the ore rises.
    restart();
    ASSERT_TRUE(pump_all([&] { return server_test::vehicle_added(admin(), rig); })) << m_server->output();
    const std::uint64_t restarted_tick = heard_tick(admin());
    bool rising = false;
    ASSERT_TRUE(admin().pump_until(
        [&]
        {
            std::int32_t last = saved[ore_type_iron_ore];
            for (const ore_heard_level& level : ore_levels_heard(admin(), rig))
            {
                if (level.type != ore_type_iron_ore)
                    continue;
                rising = rising || level.amount == last + 1;
                last = level.amount;
            }
            return rising || heard_tick(admin()) > restarted_tick + ticks_in(std::chrono::seconds(10));
        },
        std::chrono::milliseconds(10000 * 6)))
        << m_server->output();
    const std::vector<ore_heard_level> after = ore_levels_heard(admin(), rig);
    ASSERT_FALSE(after.empty());
    std::printf("after the restart: first level type %u amount %d (saved ore %d), ore rising %.1f s in\n",
                after[0].type, after[0].amount, saved[ore_type_iron_ore],
                static_cast<double>(heard_tick(admin()) - restarted_tick) / 60.0);
    EXPECT_TRUE(rising) << "first level after the restart: type " << after[0].type << " amount "
                        << after[0].amount << ", saved ore " << saved[ore_type_iron_ore];
    if (after[0].type == ore_type_iron_ore)
        EXPECT_TRUE(after[0].amount == saved[ore_type_iron_ore] + 1 ||
                    after[0].amount == saved[ore_type_iron_ore] - 10)
            << after[0].amount << " after " << saved[ore_type_iron_ore];
    ASSERT_TRUE(save(admin())) << m_server->output();
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(m_folder + "saves/autosave_server"))
    {
        if (entry.is_regular_file() && entry.path().extension() == ".xml")
            EXPECT_FALSE(server_test::holds_nan(file_text(entry.path().string()))) << entry.path();
    }
}

} // namespace
