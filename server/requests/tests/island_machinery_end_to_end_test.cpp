// The real server program: a player near island12 asks for the tile's states twice and decodes
// them with the tile's own record table: the lamp flashes, the vane turns, the gate travels
// between its ends and the bell rings by their rules, and a save's state file obeys the same.

#include "engine/core/tests/file_text.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/serialise/vx_binary_stream.h"
#include "engine/serialise/vx_xml_document.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/byte_array_delta.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"
#include "vehicle/geometry/ladder_segment.h"
#include "world/tiles/c_scene_tile_definition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds machinery_answer_limit{20000};

std::vector<const c_server_to_client_event_update_tile_state*> tile_states(c_server_test_client& client)
{
    std::vector<const c_server_to_client_event_update_tile_state*> found;
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id == c_server_to_client_event_update_tile_state::kind_id)
                found.push_back(static_cast<const c_server_to_client_event_update_tile_state*>(event.get()));
        }
    }
    return found;
}

bool any_event(c_server_test_client& client, std::uint32_t kind)
{
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id == kind)
                return true;
        }
    }
    return false;
}

// island12 as a client holds it on a day of no season: placed at the origin and linked, its
// initial states taken as the server takes them.
struct island12_copy
{
    island12_copy()
    {
        vx_xml_document document(false);
        EXPECT_TRUE(
            document.parse_text(file_text(std::string(MV_SOURCE_DIR) + "/rom/data/tiles/island12.xml")));
        serialise_child_definition(document, document.root(), definition);
        // The server runs with "+test_no_season": its tiles keep no seasonal object.
        definition.apply_season_filter(0);
        definition.place_objects(0, 0, physics, ladders);
        definition.link_logic_objects(physics, nullptr, nullptr);
        std::vector<std::uint8_t> bytes;
        vx_binary_stream out(vx_binary_output{bytes});
        definition.sync_object_states(physics, out);
        initial.set_count(static_cast<std::uint32_t>(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), initial.begin());
    }
    // The ladder list owns the segments; the copy's ladders give theirs back.
    ~island12_copy() { definition.release_objects(physics, ladders); }
    island12_copy(const island12_copy&) = delete;
    island12_copy& operator=(const island12_copy&) = delete;

    // Applies a full state record stream; every byte must be used.
    void apply(std::span<const std::uint8_t> state)
    {
        vx_binary_stream stream(state);
        definition.sync_object_states(physics, stream);
        EXPECT_FALSE(stream.overrun());
        EXPECT_EQ(stream.bytes_left(), 0u);
    }
    // Applies an answer to a state request: a delta against the initial states.
    void apply_delta(const vx_array<std::uint8_t>& delta)
    {
        vx_array<std::uint8_t> state;
        byte_array_delta_apply(initial, std::span<const std::uint8_t>(delta.data(), delta.size()), state);
        ASSERT_EQ(state.size(), initial.size());
        apply({state.data(), state.size()});
    }

    vx_physics_scene physics;
    vx_ring_array<ladder_segment*> ladders;
    c_scene_tile_definition definition;
    vx_array<std::uint8_t> initial;
};

struct machinery_values
{
    std::uint32_t lamp_flash_ticks = 0;
    float vane_angle_y = 0.0f;
    float gate_factor = 0.0f;
    std::uint32_t gate_delay = 0;
    std::uint32_t gate_index = 0;
    std::uint32_t bell_play_ticks = 0;
};

machinery_values values_of(c_scene_tile_definition& d)
{
    machinery_values v;
    v.lamp_flash_ticks = d.light_logic_nodes.at(0)->flash_ticks;
    v.vane_angle_y = d.rotation_logic_nodes.at(0)->angles.y;
    const c_scene_object_logic_two_pos* gate = d.door_logic_nodes.at(1).get();
    EXPECT_EQ(gate->id, "gate_logic");
    v.gate_factor = gate->pos_factor;
    v.gate_delay = gate->delay_ticks;
    v.gate_index = gate->pos_index;
    v.bell_play_ticks = d.audio_logic_nodes.at(0)->play_ticks;
    return v;
}

// The rules every sample obeys.
void expect_by_the_rules(const machinery_values& v)
{
    EXPECT_LE(v.lamp_flash_ticks, 60u);
    EXPECT_TRUE(std::isfinite(v.vane_angle_y));
    EXPECT_LE(std::fabs(v.vane_angle_y), 6.2831855f);
    EXPECT_GE(v.gate_factor, 0.0f);
    EXPECT_LE(v.gate_factor, 1.0f);
    EXPECT_LE(v.gate_delay, 60u);
    EXPECT_LE(v.gate_index, 1u);
    EXPECT_LE(v.bell_play_ticks, 90u);
}

class ServerIslandMachinery : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    // The tile's objects are those of a day of no season, whatever the date.
    ServerIslandMachinery() : vehicle_end_to_end_server(machinery_answer_limit)
    {
        m_extra_arguments.emplace_back("+test_no_season");
    }

    void SetUp() override
    {
        open_folder("mv_server_machinery_");
        write_config(admin.player_id());
        start();
        join(admin, "Keeper");
    }

    c_server_test_client admin;
};

// An attach to a ladder relayed to the client for that character.
bool attached_to_ladder(c_server_test_client& client, std::uint32_t character)
{
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id == c_server_to_client_event_attach_character_to_ladder::kind_id &&
                static_cast<const c_server_to_client_event_attach_character_to_ladder&>(*event).vehicle_id ==
                    character)
                return true;
        }
    }
    return false;
}

// The tower ladder takes the player on, while the player leaves the island 5 km behind (its tile
// unloads with the climber on the ladder) and comes back, five times over.
TEST_F(ServerIslandMachinery, TheTowerLadderTakesAClimberAcrossTileReloads)
{
    admin.notify_waiting_to_spawn();
    ASSERT_TRUE(admin.pump_until([&] { return admin.own_character() != 0; }, machinery_answer_limit))
        << m_server->output();
    const std::uint32_t own = admin.own_character();
    island12_copy copy;
    ASSERT_EQ(copy.definition.ladders.size(), 1u);
    const auto tower = static_cast<std::uint32_t>(copy.definition.ladders.at(0)->index);
    const vx_vec3d foot = copy.definition.ladders.at(0)->transform.translation() + vx_vec3d{0.0, 0.0, 1.0};
    for (int round = 0; round < 5; ++round)
    {
        SCOPED_TRACE(round);
        server_test::queue_teleport(admin, foot);
        pump_for(admin, std::chrono::milliseconds(300));
        admin.rings().server_updates.destroy();
        admin.queue_requests(
            [&](c_client_to_server_request_queue& requests)
            {
                auto ladder = vx_make_owned<c_client_to_server_request_attach_to_ladder>();
                ladder->vehicle_id = own;
                ladder->body_index = 0xFFFFFFFFu;
                ladder->value_a = 0xFFFFFFFFu;
                ladder->value_b = tower;
                requests.push(std::move(ladder));
            });
        ASSERT_TRUE(admin.pump_until([&] { return attached_to_ladder(admin, own); }, machinery_answer_limit))
            << m_server->output();
        server_test::queue_teleport(admin, {5000.0, 5.0, 5000.0});
        pump_for(admin, std::chrono::milliseconds(1500));
    }
    EXPECT_EQ(m_server->output().find("AddressSanitizer"), std::string::npos) << m_server->output();
}

// The island's desks and its camp fire as a joining client reads them: the state record of an
// interactable is "is_purchased" then "is_enabled", the fire's its magnitude.
TEST_F(ServerIslandMachinery, DesksAndTheCampFireReachAJoiningClient)
{
    admin.notify_waiting_to_spawn();
    ASSERT_TRUE(admin.pump_until(
        [&] { return any_event(admin, c_server_to_client_event_notify_ready_to_spawn::kind_id); },
        machinery_answer_limit))
        << m_server->output();
    admin.request_tile_state(0, 0);
    ASSERT_TRUE(admin.pump_until([&] { return tile_states(admin).size() >= 1; }, machinery_answer_limit))
        << m_server->output();
    island12_copy copy;
    vx_array<std::uint8_t> state;
    byte_array_delta_apply(copy.initial,
                           std::span<const std::uint8_t>(tile_states(admin)[0]->state.data(),
                                                         tile_states(admin)[0]->state.size()),
                           state);
    ASSERT_EQ(state.size(), copy.initial.size());
    // Interactables come first: the workbench, the island's desk (bought with the start island, so
    // purchased and switched off), the dock workbench, the boathouse desk saved as bought.
    ASSERT_EQ(copy.definition.interactables.size(), 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(state.data(), state.data() + 8),
              (std::vector<std::uint8_t>{0, 1, 1, 0, 0, 1, 1, 0}));
    // The copy read the file: its own desk is unbought and on until the state says otherwise.
    EXPECT_TRUE(copy.definition.interactables.at(1)->is_enabled);
    copy.apply({state.data(), state.size()});
    EXPECT_FLOAT_EQ(copy.definition.fires.at(0)->magnitude, 2.0f);
    EXPECT_FALSE(copy.definition.interactables.at(1)->is_enabled);
    EXPECT_FALSE(copy.definition.interactables.at(3)->is_enabled);
}

// The world's save once "?save <name>" has written it.
std::string saved_scene(c_server_test_client& client, const std::string& folder, const char* name)
{
    const std::string path = folder + "saves/" + name + "/scene.xml";
    client.say((std::string("?save ") + name).c_str());
    (void)client.pump_until([&] { return file_text(path).find("</discovered_tiles>") != std::string::npos; },
                            machinery_answer_limit);
    return file_text(path);
}

std::string mineral_manager_of(const std::string& scene)
{
    const std::size_t from = scene.find("<mineral_manager");
    const std::size_t to = scene.find("</mineral_manager>");
    if (from == std::string::npos || to == std::string::npos)
        return {};
    return scene.substr(from, to - from);
}

// A new world's first save holds one full rock per rock of its island tiles, with their ores, and
// a restart on that save gives the same rocks.
TEST_F(ServerIslandMachinery, TheMineralManagerIsSavedAndRestored)
{
    const std::string first = saved_scene(admin, m_folder, "minerals");
    const std::string rocks = mineral_manager_of(first);
    ASSERT_NE(rocks.find("<minerals>"), std::string::npos) << first.substr(0, 2000) << m_server->output();
    EXPECT_NE(rocks.find("type=\"1\""), std::string::npos) << rocks;
    EXPECT_NE(rocks.find("type=\"5\""), std::string::npos) << rocks;
    EXPECT_EQ(rocks.find("count="), std::string::npos) << rocks;
    EXPECT_EQ(rocks.find("cooldown="), std::string::npos) << rocks;
    for (const char* bad : {"=\"nan\"", "=\"-nan\"", "=\"inf\"", "=\"-inf\""})
        EXPECT_EQ(first.find(bad), std::string::npos) << bad;

    stop();
    c_server_test_client again;
    std::ofstream(m_folder + "server_config.xml", std::ios::binary | std::ios::trunc)
        << "<server_data port=\"" << m_port << "\" password=\"Harbour\" max_players=\"4\" "
        << "save_name=\"minerals\"><admins><id value=\"" << static_cast<std::int64_t>(again.player_id())
        << "\"/></admins></server_data>";
    start();
    join(again, "Keeper");
    EXPECT_EQ(mineral_manager_of(saved_scene(again, m_folder, "reloaded")), rocks) << m_server->output();
}

TEST_F(ServerIslandMachinery, TileStatesAndTheSavedStateFollowTheRules)
{
    admin.notify_waiting_to_spawn();
    ASSERT_TRUE(admin.pump_until(
        [&] { return any_event(admin, c_server_to_client_event_notify_ready_to_spawn::kind_id); },
        machinery_answer_limit))
        << m_server->output();

    admin.request_tile_state(0, 0);
    ASSERT_TRUE(admin.pump_until([&] { return tile_states(admin).size() >= 1; }, machinery_answer_limit))
        << m_server->output();
    // A second of ticks later, again.
    pump_for(admin, std::chrono::milliseconds(1000));
    admin.request_tile_state(0, 0);
    ASSERT_TRUE(admin.pump_until([&] { return tile_states(admin).size() >= 2; }, machinery_answer_limit))
        << m_server->output();

    const auto states = tile_states(admin);
    const auto& first_state = states[0]->state;
    const auto& second_state = states[1]->state;
    island12_copy first;
    first.apply_delta(first_state);
    island12_copy second;
    second.apply_delta(second_state);
    const machinery_values a = values_of(first.definition);
    const machinery_values b = values_of(second.definition);
    expect_by_the_rules(a);
    expect_by_the_rules(b);
    // The vane turned and the gate's record moved on.
    EXPECT_NE(a.vane_angle_y, b.vane_angle_y);
    EXPECT_TRUE(a.gate_factor != b.gate_factor || a.gate_delay != b.gate_delay ||
                a.gate_index != b.gate_index);
    // The lamp logic is on and flashing; its light follows.
    EXPECT_TRUE(second.definition.light_logic_nodes.at(0)->is_on);
    EXPECT_TRUE(second.definition.light_logic_nodes.at(0)->is_flashing);

    // The saved state file: a u16 path length, the path, then the same record table.
    admin.say("?save machinery");
    // Written to the working folder before the scene, which the copy to the save follows.
    const std::string saved_path = m_folder + "working_server/tiles/tile_0000_0000.bin";
    const std::string path = "data/tiles/island12.xml";
    ASSERT_TRUE(admin.pump_until(
        [&]
        {
            return file_text(m_folder + "saves/machinery/scene.xml").find("</discovered_tiles>") !=
                       std::string::npos &&
                   file_text(saved_path).size() > 2 + path.size();
        },
        machinery_answer_limit))
        << m_server->output();
    const std::string file = file_text(saved_path);
    ASSERT_EQ(file.substr(2, path.size()), path);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data()) + 2 + path.size();
    island12_copy saved;
    saved.apply({bytes, file.size() - 2 - path.size()});
    expect_by_the_rules(values_of(saved.definition));
}

// The index of the temperature sensor among the sensor buoy's components (each "<c>" or "<c ...>"
// in file order), which names its "c_<index>" record in a saved state; -1 when absent.
int buoy_temperature_index()
{
    const std::string text = file_text(std::string(MV_SOURCE_DIR) + "/rom/data/debris/sensor_buoy.xml");
    int index = 0;
    for (std::size_t at = text.find("<c"); at != std::string::npos; at = text.find("<c", at + 1))
    {
        const std::string_view head = std::string_view(text).substr(at);
        if (!head.starts_with("<c>") && !head.starts_with("<c "))
            continue;
        if (head.starts_with("<c d=\"sensor_temperature\""))
            return index;
        ++index;
    }
    return -1;
}

// The temperature the buoy's sensor saved; NaN without a saved record (a zero value is left out).
double saved_buoy_temperature(const std::string& state, int index)
{
    const std::string name = "c_" + std::to_string(index);
    std::size_t at = state.find("<" + name + " ");
    if (at == std::string::npos)
        at = state.find("<" + name + ">");
    if (at == std::string::npos)
        return std::nan("");
    const std::size_t end = state.find("</" + name + ">", at);
    const std::string record = state.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (record.find("<output_float_1") == std::string::npos)
        return 0.0;
    return server_test::attribute_after(record, 0, "output_float_1", "value");
}

// The heater zone by the dock warms what floats in it: a sensor buoy spawned at its middle reads
// the source's 40 degrees above a second buoy 20 m outside its edge, in two saves 10 s apart.
TEST_F(ServerIslandMachinery, TheDockHeaterWarmsABuoyInsideIt)
{
    island12_copy copy;
    const c_scene_object_tile_zone* heater = nullptr;
    for (const auto& zone : copy.definition.mission_zones)
    {
        if (zone->zone_type == c_scene_object_tile_zone::zone_heater)
            heater = zone.get();
    }
    ASSERT_NE(heater, nullptr);
    const vx_vec3d middle = heater->transform.translation();
    const vx_vec3d inside{middle.x, 0.0, middle.z};
    const vx_vec3d outside{middle.x + heater->size.x * 0.5 + 20.0, 0.0, middle.z};
    const int sensor = buoy_temperature_index();
    ASSERT_GE(sensor, 0);

    admin.notify_waiting_to_spawn();
    ASSERT_TRUE(admin.pump_until([&] { return admin.own_character() != 0; }, machinery_answer_limit))
        << m_server->output();
    for (const vx_vec3d& at : {inside, outside})
    {
        admin.queue_requests(
            [at](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
                request->transform.set_translation(at);
                request->file_path = vx_string("data/debris/sensor_buoy.xml");
                requests.push(std::move(request));
            });
    }
    ASSERT_TRUE(all_added(admin, 2)) << m_server->output();
    ASSERT_TRUE(pump_server_ticks(admin, ticks_in(std::chrono::seconds(2))));
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        if (round > 0)
            ASSERT_TRUE(pump_server_ticks(admin, ticks_in(std::chrono::seconds(10))));
        ASSERT_TRUE(save(admin)) << m_server->output();
        const double warm = saved_buoy_temperature(state_file(spawned_id(0)), sensor);
        const double cold = saved_buoy_temperature(state_file(spawned_id(1)), sensor);
        RecordProperty("inside_" + std::to_string(round), std::to_string(warm));
        RecordProperty("outside_" + std::to_string(round), std::to_string(cold));
        ASSERT_TRUE(std::isfinite(warm) && std::isfinite(cold)) << warm << " " << cold;
        EXPECT_GE(warm - cold, 30.0) << warm << " " << cold;
    }
}

} // namespace
