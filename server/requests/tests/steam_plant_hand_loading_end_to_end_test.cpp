// The real server program with its default settings: an admin spawns the steam plant on open water
// and a second player watches from far away. The plant's hopper is filled with coal at spawn, one
// piece per cell, and its firebox takes two of them at once (one lights it, one is stoked). Standing
// on the deck, the admin takes one coal into its empty hand (every player
// is told); a put naming a uranium ingot the admin does not hold and the far player's take (300 m
// off) are dropped with a console line each and change nothing. Across a restart the store and the
// admin's hand stay as saved; putting the coal back restores the count. No saved file holds "nan" or
// "inf".
//
// Over game time (ticks back to back): ten seconds after the spawn the store holds the hopper's coal
// less two; half a minute later the oil burner is above 200 degrees on less diesel, the boiler holds steam
// above 100 degrees without damage (no burst while "vehicle_damage" is off) and the firebox is
// hotter; five seconds after a restart on that save the burner is still above 200 and the store
// holds the saved amounts.

#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/admin_vehicle_end_to_end_server.h"
#include "server/requests/tests/saved_scene_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace
{

constexpr std::chrono::milliseconds plant_answer_limit{30000};
const vx_vec3d plant_at{312.0, 0.5, 40.0};
// The hopper: eight cells, so eight coal at spawn.
const vx_vec3i hopper_voxel{1, 1, 1};
constexpr int hopper_cells = 8;
// The firebox lights from one coal and stokes one at once.
constexpr int spawn_coal = hopper_cells - 2;
constexpr std::uint32_t hand_slot = 2;
constexpr std::int32_t ore_item = 28;

// The store's "content" (coal) of the saved state; "0" when the attribute is left out.
std::string stored_coal(const std::string& state)
{
    const std::size_t at = state.find("<c_island_0");
    if (at == std::string::npos)
        return {};
    const std::size_t end = state.find('>', at);
    const std::size_t key = state.find(" content=\"", at);
    if (key == std::string::npos || key > end)
        return "0";
    const std::size_t value = key + 10;
    return state.substr(value, state.find('"', value) - value);
}

std::size_t plant_line_count(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

c_inventory_slot ore_piece(std::int32_t type)
{
    c_inventory_slot piece = c_inventory_slot::construct_item(ore_item);
    piece.uses = type;
    return piece;
}

// The index of the first component of the definition in the plant's file: its state is "c_<index>".
std::size_t plant_component_index(const char* definition)
{
    std::ifstream in(std::string(MV_SOURCE_DIR) + "/rom/data/debris/steam_plant.xml", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string file = text.str();
    const std::size_t at = file.find(std::string("<c d=\"") + definition + "\"");
    std::size_t index = 0;
    for (std::size_t c = file.find("<c"); c != std::string::npos && c < at; c = file.find("<c", c + 1))
        index += file.compare(c, 3, "<c>") == 0 || file.compare(c, 3, "<c ") == 0;
    return index;
}

// The element of a component's state, children included; empty when there is none.
std::string component_state(const std::string& state, std::size_t index)
{
    const std::string name = "c_" + std::to_string(index);
    const std::size_t at = state.find("<" + name + " ");
    const std::size_t bare = state.find("<" + name + ">");
    const std::size_t start = std::min(at, bare);
    if (start == std::string::npos)
        return {};
    const std::size_t tag_end = state.find('>', start);
    if (tag_end != std::string::npos && state[tag_end - 1] == '/')
        return state.substr(start, tag_end + 1 - start);
    const std::size_t end = state.find("</" + name + ">", start);
    return end == std::string::npos ? std::string{} : state.substr(start, end - start);
}

// A number attribute of the first tag of `element` named `tag` (the element's own with an empty
// tag); `fallback` when it is left out.
double state_number(const std::string& element, const std::string& tag, const char* key, double fallback)
{
    std::size_t from = 0;
    if (!tag.empty())
    {
        from = element.find("<" + tag);
        if (from == std::string::npos)
            return fallback;
    }
    const std::size_t tag_end = element.find('>', from);
    const std::size_t at = element.find(std::string(" ") + key + "=\"", from);
    if (at == std::string::npos || at > tag_end)
        return fallback;
    return std::strtod(element.c_str() + at + std::strlen(key) + 3, nullptr);
}

class ServerSteamPlant : public server_test::admin_vehicle_end_to_end_server
{
protected:
    ServerSteamPlant() : admin_vehicle_end_to_end_server(plant_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_steam_plant_");
        m_admin = std::make_unique<c_server_test_client>(m_folder + "admin.key");
        write_config(admin().player_id());
        start();
        join(admin(), "Keeper");
    }

    std::uint32_t plant() const { return spawned_id(0); }

    void hand_load(c_server_test_client& client, const c_inventory_slot& item, bool take)
    {
        client.queue_requests(
            [=, plant = plant()](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_load_coal>();
                request->vehicle_id = plant;
                request->body_index = 0;
                request->voxel = hopper_voxel;
                request->slot_index = hand_slot;
                request->item = item;
                request->flag = take;
                requests.push(std::move(request));
            });
    }

    // Event 34 as a client heard it for the plant.
    std::size_t loads_heard(c_server_test_client& client)
    {
        std::size_t n = 0;
        for (const auto& update : client.rings().server_updates)
        {
            for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
            {
                if (event->type_id != c_server_to_client_event_load_coal::kind_id)
                    continue;
                n += static_cast<const c_server_to_client_event_load_coal&>(*event).vehicle_id == plant();
            }
        }
        return n;
    }

    void stand_on_deck()
    {
        m_stand = plant_at + vx_vec3d(0.5, 1.5, -0.75);
        server_test::queue_teleport(admin(), *m_stand);
        admin().queue_requests(
            [](c_client_to_server_request_queue& requests)
            {
                auto select = vx_make_owned<c_client_to_server_request_set_active_inventory_slot>();
                select->slot_index = hand_slot;
                requests.push(std::move(select));
            });
        pump_all_for(std::chrono::seconds(1));
    }
};

TEST_F(ServerSteamPlant, CoalMovesByHandOnlyForTheItemHeldWithinReachAndStaysAcrossARestart)
{
    m_watcher = std::make_unique<c_server_test_client>();
    join(*m_watcher, "Pilot");
    ASSERT_TRUE(pump_all([&] { return admin().own_character() != 0 && m_watcher->own_character() != 0; }))
        << m_server->output();
    admin().queue_requests(
        [](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
            request->transform.set_translation(plant_at);
            request->file_path = vx_string("data/debris/steam_plant.xml");
            requests.push(std::move(request));
        });
    ASSERT_TRUE(all_added(admin(), 1)) << m_server->output();
    pump_all_for(std::chrono::seconds(1));

    // Filled at spawn, one coal per hopper cell, less the firebox's two.
    ASSERT_TRUE(save_all()) << m_server->output();
    ASSERT_EQ(stored_coal(state_file(plant())), std::to_string(spawn_coal)) << state_file(plant());
    stand_on_deck();

    // A uranium ingot the admin does not hold: one line, nothing moves.
    const std::string forged_reason = "not the one the character holds";
    const std::size_t forged_lines = plant_line_count(m_server->output(), forged_reason);
    hand_load(admin(), ore_piece(11), false);
    ASSERT_TRUE(pump_all([&] { return plant_line_count(m_server->output(), forged_reason) > forged_lines; }))
        << m_server->output();

    // The far player's take (its hand is empty too): one line, nothing moves.
    const std::size_t far_lines = plant_line_count(m_server->output(), "out of reach");
    hand_load(*m_watcher, c_inventory_slot{}, true);
    ASSERT_TRUE(pump_all([&] { return plant_line_count(m_server->output(), "out of reach") > far_lines; }))
        << m_server->output();
    pump_all_for(std::chrono::milliseconds(300));
    EXPECT_EQ(plant_line_count(m_server->output(), "out of reach"), far_lines + 1);
    EXPECT_EQ(loads_heard(*m_watcher), 0u) << "neither refusal reaches a player";

    // The admin's take into its empty hand: every player hears it; the hand holds one coal.
    hand_load(admin(), c_inventory_slot{}, true);
    ASSERT_TRUE(pump_all([&] { return loads_heard(*m_watcher) >= 1; })) << m_server->output();
    const std::string one_less = std::to_string(spawn_coal - 1);
    ASSERT_TRUE(save_until(
        [&](const std::string& state, const std::string& scene)
        {
            return stored_coal(state) == one_less &&
                   keeper_slot(scene, hand_slot).find("item=\"28\"") != std::string::npos;
        }))
        << state_file(plant()) << keeper_slot(saved_scene(), hand_slot) << m_server->output();
    const std::string held = keeper_slot(saved_scene(), hand_slot);
    EXPECT_TRUE(held.find("uses=\"0\"") != std::string::npos || held.find("uses=") == std::string::npos)
        << "coal is ore type 0: " << held;

    // After a restart on that save.
    m_watcher.reset();
    m_stand.reset();
    stop();
    m_admin = std::make_unique<c_server_test_client>(m_folder + "admin.key");
    start();
    join(admin(), "Keeper");
    ASSERT_TRUE(pump_all([&] { return server_test::vehicle_added(admin(), plant()); })) << m_server->output();
    std::filesystem::remove(m_folder + "saves/autosave_server/vehicles/" + std::to_string(plant()) +
                            "_state.xml");
    ASSERT_TRUE(
        save_until([](const std::string& state, const std::string&) { return !stored_coal(state).empty(); }))
        << m_server->output();
    EXPECT_EQ(stored_coal(state_file(plant())), one_less) << state_file(plant());
    EXPECT_NE(keeper_slot(saved_scene(), hand_slot).find("item=\"28\""), std::string::npos);

    // Putting it back restores the count and empties the hand.
    stand_on_deck();
    hand_load(admin(), ore_piece(0), false);
    ASSERT_TRUE(save_until(
        [&](const std::string& state, const std::string& scene) {
            return stored_coal(state) == std::to_string(spawn_coal) && keeper_slot(scene, hand_slot).empty();
        }))
        << state_file(plant()) << keeper_slot(saved_scene(), hand_slot) << m_server->output();
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(m_folder + "saves/autosave_server"))
    {
        if (entry.is_regular_file() && entry.path().extension() == ".xml")
            EXPECT_FALSE(server_test::holds_nan(file_text(entry.path().string()))) << entry.path();
    }
}

// The same plant over game time: the server runs its ticks back to back.
class ServerSteamPlantHeat : public ServerSteamPlant
{
protected:
    ServerSteamPlantHeat() { m_unpaced_ticks = true; }

    struct plant_reading
    {
        std::string coal;
        double burner = 0.0;
        double firebox = 0.0;
        double diesel = 0.0;
        double steam = 0.0;
        double boiler_temperature = 0.0;
        double boiler_damage = 0.0;
    };

    plant_reading read_plant() const
    {
        const std::string state = state_file(plant());
        const std::string burner = component_state(state, plant_component_index("steam_oil_burner"));
        const std::string firebox = component_state(state, plant_component_index("steam_firebox"));
        const std::string boiler = component_state(state, plant_component_index("steam_boiler"));
        // The diesel tank is the last tank of the file.
        const std::string tank = component_state(state, plant_component_index("steam_boiler") + 2);
        plant_reading r;
        r.coal = stored_coal(state);
        r.burner = state_number(burner, "", "temperature", 20.0);
        r.firebox = state_number(firebox, "", "temperature", 20.0);
        r.diesel = state_number(tank, "contained_volume", "vol_1", 0.0);
        r.steam = state_number(boiler, "contained_volume", "vol_7", 0.0);
        r.boiler_temperature = state_number(boiler, "contained_volume", "temp", 0.0);
        r.boiler_damage = state_number(boiler, "", "damage", 0.0);
        return r;
    }

    bool save_after(std::uint32_t ticks) { return pump_server_ticks(admin(), ticks) && save(admin()); }
};

TEST_F(ServerSteamPlantHeat, BurnsAndBoilsFromItsSpawnAndKeepsBurningAcrossARestart)
{
    ASSERT_TRUE(pump_all([&] { return admin().own_character() != 0; })) << m_server->output();
    admin().queue_requests(
        [](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
            request->transform.set_translation(plant_at);
            request->file_path = vx_string("data/debris/steam_plant.xml");
            requests.push(std::move(request));
        });
    ASSERT_TRUE(all_added(admin(), 1)) << m_server->output();

    ASSERT_TRUE(save_after(ticks_in(std::chrono::seconds(10)))) << m_server->output();
    const plant_reading first = read_plant();
    EXPECT_EQ(first.coal, std::to_string(spawn_coal)) << state_file(plant());
    EXPECT_GT(first.diesel, 0.0) << state_file(plant());

    ASSERT_TRUE(save_after(ticks_in(std::chrono::seconds(30)))) << m_server->output();
    const plant_reading second = read_plant();
    const std::string state = state_file(plant());
    EXPECT_GT(second.burner, 200.0) << state;
    EXPECT_LT(second.diesel, first.diesel) << state;
    EXPECT_GT(second.steam, 0.0) << state;
    EXPECT_GT(second.boiler_temperature, 100.0) << state;
    EXPECT_EQ(second.boiler_damage, 0.0) << state;
    EXPECT_GT(second.firebox, first.firebox) << state;

    // A restart on that save: the burner is still lit and the store as saved.
    stop();
    m_admin = std::make_unique<c_server_test_client>(m_folder + "admin.key");
    start();
    join(admin(), "Keeper");
    ASSERT_TRUE(pump_all([&] { return server_test::vehicle_added(admin(), plant()); })) << m_server->output();
    std::filesystem::remove(m_folder + "saves/autosave_server/vehicles/" + std::to_string(plant()) +
                            "_state.xml");
    ASSERT_TRUE(save_after(ticks_in(std::chrono::seconds(5)))) << m_server->output();
    const plant_reading restarted = read_plant();
    EXPECT_GT(restarted.burner, 200.0) << state_file(plant());
    EXPECT_EQ(restarted.coal, second.coal) << state_file(plant());
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(m_folder + "saves/autosave_server"))
    {
        if (entry.is_regular_file() && entry.path().extension() == ".xml")
            EXPECT_FALSE(server_test::holds_nan(file_text(entry.path().string()))) << entry.path();
    }
}

} // namespace
