// The real server program with its default settings and an add-on of the project's own
// ("oil_watch", kept with the environment's tests) that spills 500 units of oil at (2000, 0, 3000)
// when the world is made and records the sea floor at the base island and 750 m south of it. An
// admin sinks a heavy body of blocks at (0, 0, 750). A save a minute of game time later holds the
// oil map compressed, spread and drifted toward +x, the add-on's first oil spill call, the floor
// heights, the body resting on the sea floor and the world's oil deposits; a joining client reads
// the same deposits and oil map from its join events; after a restart the oil is all still there.

#include "engine/core/bin_file.h"
#include "engine/core/folders.h"
#include "engine/core/tests/file_text.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_binary_stream.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"
#include "world/environment/c_world_layers.h"
#include "world/environment/c_world_oil_map.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <string>

namespace
{

constexpr std::chrono::milliseconds oil_answer_limit{30000};
constexpr const char* oil_save = "saves/autosave_server/";
// A minute of game time.
constexpr std::uint32_t minute_ticks = 3600;
// The spill's cell: (2000, 3000) lies on the corner of cell (130, 131).
constexpr std::int64_t spill_x = 130;
constexpr std::int64_t spill_z = 131;

// The value of g_savedata's `name` in a saved script data file; NaN when absent.
double saved_value(const std::string& text, const std::string& name)
{
    std::smatch match;
    if (!std::regex_search(text, match, std::regex("name=\"" + name + "\"[^>]*value=\"([^\"]*)\"")))
        return std::nan("");
    return std::stod(match[1].str());
}

// An oil map holding the buffers and the pass state as a save or a peer carries them.
std::unique_ptr<c_world_oil_map> oil_map_of(std::span<const std::uint8_t> buffers,
                                            std::span<const std::uint8_t> binary_state)
{
    auto map = std::make_unique<c_world_oil_map>();
    vx_binary_stream stream(buffers);
    map->serialise_buffers(stream);
    vx_archive state(e_archive_mode::binary, false);
    if (state.load_input(binary_state))
        map->sync_chunk_state(state, state.root());
    return map;
}

// The same, the pass state read from the "oil_spill" element of a saved scene.
std::unique_ptr<c_world_oil_map> saved_oil_map(std::span<const std::uint8_t> buffers,
                                               const std::string& scene)
{
    auto map = oil_map_of(buffers, {});
    const std::size_t at = scene.find("<oil_spill");
    const std::size_t end = scene.find('>', at);
    EXPECT_NE(at, std::string::npos);
    std::string element = scene.substr(at, end - at);
    if (!element.ends_with("/"))
        element += "/";
    element += ">";
    vx_archive archive(e_archive_mode::xml, false);
    EXPECT_TRUE(archive.load_input(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(element.data()), element.size())));
    archive.serialise_child(archive.root(), "oil_spill",
                            [&](vx_xml_node* node) { map->sync_chunk_state(archive, node); });
    return map;
}

double live_total(c_world_oil_map& map)
{
    double total = 0.0;
    for (std::int64_t z = 0; z < c_world_oil_map::cells_per_side; ++z)
    {
        for (std::int64_t x = 0; x < c_world_oil_map::cells_per_side; ++x)
            total += map.cell_value(x, z);
    }
    return total;
}

template <typename Event>
const Event* first_event(c_server_test_client& client)
{
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id == Event::kind_id)
                return &static_cast<const Event&>(*event);
        }
    }
    return nullptr;
}

class ServerOilSpill : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    // The minute is game time, waited for in the server's ticks.
    ServerOilSpill() : vehicle_end_to_end_server(oil_answer_limit) { m_unpaced_ticks = true; }

    void SetUp() override
    {
        open_folder("mv_server_oil_spill_");
        const std::filesystem::path addon = m_folder + "data/missions/oil_watch";
        std::filesystem::create_directories(addon);
        for (const char* file : {"playlist.xml", "script.lua"})
            std::filesystem::copy_file(std::filesystem::path(MV_SOURCE_DIR) /
                                           "world/environment/tests/addons/oil_watch" / file,
                                       addon / file);
        write_oil_config(admin.player_id());
        start();
    }

    // The default settings with one admin and the add-on.
    void write_oil_config(std::uint64_t admin_id)
    {
        std::ofstream(m_folder + "server_config.xml", std::ios::binary)
            << "<server_data port=\"" << m_port
            << "\" password=\"Harbour\" max_players=\"4\"><admins><id value=\""
            << static_cast<std::int64_t>(admin_id)
            << "\"/></admins><playlists><path path=\"data/missions/oil_watch\"/></playlists></server_data>";
    }

    // The save's "oil_spill_state.bin", inflated; empty when it cannot be read.
    std::vector<std::uint8_t> saved_oil_buffers() const
    {
        user_data_folder_override() = vx_string(m_folder.c_str());
        vx_fair_mutex lock;
        vx_string text;
        if (!read_user_file_compressed(lock, vx_string((std::string(oil_save) + "oil_spill_state").c_str()),
                                       text))
            return {};
        return std::vector<std::uint8_t>(text.c_str(), text.c_str() + text.length());
    }
    std::string saved(const char* name) const { return file_text(m_folder + oil_save + name); }

    // The vehicle's origin height in the save; NaN when it has no state file.
    double saved_height(std::uint32_t id) const
    {
        const std::string text = state_file(id);
        return server_test::attribute_after(text, text.find("<vehicle_state"), "transform", "31");
    }

    void expect_nothing_not_finite() const
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder + oil_save))
        {
            if (entry.is_regular_file() && entry.path().extension() == ".xml")
                EXPECT_FALSE(server_test::holds_nan(file_text(entry.path().string()))) << entry.path();
        }
        const std::vector<std::uint8_t> buffers = saved_oil_buffers();
        for (std::size_t at = 0; at + 4 <= buffers.size(); at += 4)
        {
            float value = 0.0f;
            std::memcpy(&value, buffers.data() + at, 4);
            ASSERT_TRUE(std::isfinite(value)) << at;
        }
    }

    c_server_test_client admin;
    c_server_test_client diver;
    c_server_test_client returning;
};

TEST_F(ServerOilSpill, OilDriftsTheSeaFloorHoldsASinkerAndTheWorldsStateIsSavedAndSent)
{
    const auto began = std::chrono::steady_clock::now();
    const auto note_phase = [&](const char* name)
    {
        RecordProperty(name, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::steady_clock::now() - began)
                                                  .count()));
    };
    join(admin, "Keeper");
    admin.queue_requests(
        [](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
            request->transform.set_translation({0.0, 0.0, 750.0});
            request->file_path = vx_string("data/debris/sinker.xml");
            requests.push(std::move(request));
        });
    ASSERT_TRUE(all_added(admin, 1)) << m_server->output();
    note_phase("joined_ms");
    ASSERT_TRUE(pump_server_ticks(admin, minute_ticks)) << m_server->output();
    ASSERT_TRUE(save(admin)) << m_server->output();
    note_phase("minute_saved_ms");

    // The map, compressed: both buffers whole; the live cells hold the spill, spread and drifted.
    const std::vector<std::uint8_t> buffers = saved_oil_buffers();
    ASSERT_EQ(buffers.size(), 2u * c_world_oil_map::buffer_bytes);
    const std::string scene = saved("scene.xml");
    const std::unique_ptr<c_world_oil_map> map = saved_oil_map(buffers, scene);
    EXPECT_NEAR(live_total(*map), 500.0, 0.05);
    const float spill = map->cell_value(spill_x, spill_z);
    EXPECT_GT(spill, 400.0f);
    EXPECT_LT(spill, 490.0f);
    EXPECT_GE(map->cell_value(spill_x + 1, spill_z), 15.0f * map->cell_value(spill_x - 1, spill_z));
    EXPECT_GT(map->cell_value(spill_x + 1, spill_z), 0.0f);

    // The add-on heard the spill first as it set it, and read the sea floor.
    const std::string data = saved("script_data/0.xml");
    EXPECT_EQ(saved_value(data, "first_x"), 2.0) << data;
    EXPECT_EQ(saved_value(data, "first_z"), 3.0) << data;
    EXPECT_EQ(saved_value(data, "first_change"), 500.0) << data;
    EXPECT_EQ(saved_value(data, "first_amount"), 500.0) << data;
    EXPECT_EQ(saved_value(data, "first_vehicle"), -1.0) << data;
    EXPECT_GT(saved_value(data, "spill_calls"), 1.0) << data;
    const double floor_0 = saved_value(data, "floor_0");
    const double floor_750 = saved_value(data, "floor_750");
    EXPECT_NEAR(floor_0, -8.5, 0.01) << data;
    EXPECT_LT(floor_750, floor_0 - 10.0) << data;

    // The sinker rests on the floor.
    const double height = saved_height(spawned_id(0));
    RecordProperty("oil_total", std::to_string(live_total(*map)));
    RecordProperty("oil_cells_129_130_131", std::to_string(map->cell_value(spill_x - 1, spill_z)) + " " +
                                                std::to_string(spill) + " " +
                                                std::to_string(map->cell_value(spill_x + 1, spill_z)));
    RecordProperty("floor_0_750_sinker",
                   std::to_string(floor_0) + " " + std::to_string(floor_750) + " " + std::to_string(height));
    EXPECT_GE(height, floor_750) << state_file(spawned_id(0));
    EXPECT_LE(height, floor_750 + 2.0) << state_file(spawned_id(0));

    // The world's deposits are saved, and a joining client reads as many from its join events.
    const std::size_t oil_data = scene.find("<oil_data>");
    ASSERT_NE(oil_data, std::string::npos) << "no oil deposits saved";
    std::uint32_t deposits = 0;
    for (std::size_t at = scene.find("<o ", oil_data);
         at != std::string::npos && at < scene.find("</oil_data>"); at = scene.find("<o ", at + 1))
        ++deposits;
    EXPECT_GE(deposits, 5u);
    join(diver, "Diver");
    ASSERT_TRUE(diver.pump_until(
        [&]
        {
            return first_event<c_server_to_client_event_load_env_state>(diver) != nullptr &&
                   first_event<c_server_to_client_event_load_oil_spill_states>(diver) != nullptr;
        },
        m_answer_limit));
    const auto* env = first_event<c_server_to_client_event_load_env_state>(diver);
    c_world_layers layers;
    vx_archive layer_block(e_archive_mode::binary, false);
    ASSERT_TRUE(layer_block.load_input(env->layers_state));
    layers.sync(layer_block, layer_block.root());
    EXPECT_EQ(layers.oil_deposit_count(), deposits);
    const auto* oil = first_event<c_server_to_client_event_load_oil_spill_states>(diver);
    ASSERT_EQ(oil->oil_spill_states.size(), 2u * c_world_oil_map::buffer_bytes);
    const std::unique_ptr<c_world_oil_map> sent =
        oil_map_of(std::span<const std::uint8_t>(oil->oil_spill_states.data(), oil->oil_spill_states.size()),
                   std::span<const std::uint8_t>(env->oil_map_state.data(), env->oil_map_state.size()));
    EXPECT_NEAR(live_total(*sent), 500.0, 0.05);
    // The same map as the file's: the ticks between the save and the join move at most one
    // pass's spread (2.4 % of the spill) between the cells around it, and nothing elsewhere.
    for (std::int64_t z = 0; z < c_world_oil_map::cells_per_side; ++z)
    {
        for (std::int64_t x = 0; x < c_world_oil_map::cells_per_side; ++x)
        {
            const bool around = std::abs(x - spill_x) <= 1 && std::abs(z - spill_z) <= 1;
            ASSERT_NEAR(sent->cell_value(x, z), map->cell_value(x, z), around ? 12.5f : 0.0f)
                << x << " " << z;
        }
    }

    // A restart on the save: the oil is all there a while later, and nothing saved is not a number.
    note_phase("joined_again_ms");
    stop();
    write_oil_config(returning.player_id());
    start();
    join(returning, "Keeper");
    note_phase("restarted_ms");
    ASSERT_TRUE(pump_server_ticks(returning, 600)) << m_server->output();
    ASSERT_TRUE(save(returning)) << m_server->output();
    const std::vector<std::uint8_t> again = saved_oil_buffers();
    ASSERT_EQ(again.size(), 2u * c_world_oil_map::buffer_bytes);
    const std::unique_ptr<c_world_oil_map> restarted = saved_oil_map(again, saved("scene.xml"));
    EXPECT_NEAR(live_total(*restarted), 500.0, 0.05);
    // The add-on did not spill again on the loaded world.
    EXPECT_EQ(saved_value(saved("script_data/0.xml"), "first_x"), 2.0);
    expect_nothing_not_finite();
}

} // namespace
