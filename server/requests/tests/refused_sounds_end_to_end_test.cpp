// The real server program on a copy of the project's data with two files of our own: a component
// definition whose sound layers name "audio/../../server_config.ogg", an absolute path and
// "music/theme.ogg", and a small vehicle carrying it. The start prints one line per refused name
// and runs on; an admin spawns that vehicle and the signal mast, and the save 20 s later holds
// the mast's siren at full intensity, the refusing component like any other, and no value that is
// not a number.

#include "engine/core/bin_file.h"
#include "engine/core/folders.h"
#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "server/requests/tests/saved_scene_text.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

constexpr std::chrono::milliseconds refused_sounds_answer_limit{20000};

constexpr const char* refusing_definition =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<definition name=\"Humming crate\" mass=\"1\" value=\"2\">\n"
    "\t<sfx_datas>\n"
    "\t\t<sfx_data sfx_name=\"hum\">\n"
    "\t\t\t<sfx_layers>\n"
    "\t\t\t\t<sfx_layer sfx_filename_loop=\"audio/../../server_config.ogg\"/>\n"
    "\t\t\t\t<sfx_layer sfx_filename_start=\"/tmp/hum_start.ogg\" "
    "sfx_filename_loop=\"audio/fx/crate_hum.ogg\"/>\n"
    "\t\t\t\t<sfx_layer sfx_filename_end=\"music/theme.ogg\"/>\n"
    "\t\t\t</sfx_layers>\n"
    "\t\t</sfx_data>\n"
    "\t</sfx_datas>\n"
    "\t<voxels>\n\t\t<voxel flags=\"1\"/>\n\t</voxels>\n"
    "</definition>\n";

constexpr const char* crate_vehicle = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                      "<vehicle data_version=\"3\" bodies_id=\"1\">\n"
                                      "\t<authors/>\n"
                                      "\t<bodies>\n"
                                      "\t\t<body unique_id=\"1\">\n"
                                      "\t\t\t<components>\n"
                                      "\t\t\t\t<c d=\"01_block\">\n"
                                      "\t\t\t\t\t<o r=\"1,0,0,0,1,0,0,0,1\" sc=\"6\">\n"
                                      "\t\t\t\t\t\t<vp x=\"0\" y=\"0\" z=\"0\"/>\n"
                                      "\t\t\t\t\t</o>\n"
                                      "\t\t\t\t</c>\n"
                                      "\t\t\t\t<c d=\"humming_crate\">\n"
                                      "\t\t\t\t\t<o r=\"1,0,0,0,1,0,0,0,1\" sc=\"6\">\n"
                                      "\t\t\t\t\t\t<vp x=\"0\" y=\"1\" z=\"0\"/>\n"
                                      "\t\t\t\t\t</o>\n"
                                      "\t\t\t\t</c>\n"
                                      "\t\t\t</components>\n"
                                      "\t\t</body>\n"
                                      "\t</bodies>\n"
                                      "\t<logic_node_links/>\n"
                                      "</vehicle>\n";

class ServerRefusedSounds : public server_test::vehicle_end_to_end_server
{
protected:
    // Its stretches are game time, waited for in the server's ticks.
    ServerRefusedSounds() : vehicle_end_to_end_server(refused_sounds_answer_limit) { m_unpaced_ticks = true; }

    void SetUp() override
    {
        open_folder("mv_server_sounds_");
        // The working folder: a copy of the project's data with our two files.
        m_working = m_folder + "work/";
        std::filesystem::create_directories(m_working);
        std::filesystem::copy(std::filesystem::path(MV_SOURCE_DIR) / "rom", m_working + "rom",
                              std::filesystem::copy_options::recursive);
        std::ofstream(m_working + "rom/data/definitions/humming_crate.xml", std::ios::binary)
            << refusing_definition;
        std::ofstream(m_working + "rom/data/debris/humming_crate.xml", std::ios::binary) << crate_vehicle;
        write_config(admin.player_id());
        m_server = server_test::start_server(m_ports, m_folder, MV_SERVER_BINARY,
                                             {"+server_dir", m_folder, "+bind_ip", "127.0.0.1"},
                                             m_working.c_str(), start_limit);
        m_port = m_ports.port();
        ASSERT_TRUE(m_server->started());
        ASSERT_TRUE(m_server->wait_for_output("Server created.\n", start_limit)) << m_server->output();
        join(admin, "Keeper");
    }

    void spawn(const char* file, const vx_vec3d& position)
    {
        admin.queue_requests(
            [file, position](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
                request->transform.set_translation(position);
                request->file_path = vx_string(file);
                requests.push(std::move(request));
            });
    }

    std::string m_working;
    c_server_test_client admin;
};

TEST_F(ServerRefusedSounds, RefusedNamesAreReportedAndTheWorldRunsOn)
{
    const std::string started = m_server->output();
    EXPECT_EQ(count_of(started, " refused, "), 3u) << started;
    for (const char* line :
         {"\"humming_crate.xml\": \"sfx_filename_loop\" refused, not a path below the data folder",
          "\"humming_crate.xml\": \"sfx_filename_start\" refused, not a path below the data folder",
          "\"humming_crate.xml\": \"sfx_filename_end\" refused, not below \"audio/\""})
        EXPECT_EQ(count_of(started, line), 1u) << line << "\n" << started;

    spawn("data/debris/humming_crate.xml", {250.0, 0.5, 40.0});
    spawn("data/debris/signal_mast.xml", {260.0, 0.5, 40.0});
    ASSERT_TRUE(all_added(admin, 2)) << m_server->output();
    // The crate's sounds are stepped with the world for a few seconds of ticks; the mast's siren
    // comes up to full within 5 s of them.
    ASSERT_TRUE(pump_server_ticks(admin, 5 * 60)) << m_server->output();
    ASSERT_TRUE(save_until(
        admin, [&] { return state_file(spawned_id(1)).find("siren_intensity=\"1\"") != std::string::npos; },
        60, refused_sounds_answer_limit))
        << state_file(spawned_id(1)) << m_server->output();

    const std::string mast = state_file(spawned_id(1));
    EXPECT_NE(mast.find("siren_intensity=\"1\""), std::string::npos) << mast;
    user_data_folder_override() = vx_string(m_folder.c_str());
    vx_fair_mutex lock;
    vx_string crate;
    ASSERT_TRUE(read_user_file_compressed(
        lock, vx_string(("saves/autosave_server/vehicles/" + std::to_string(spawned_id(0)) + ".xml").c_str()),
        crate));
    EXPECT_NE(crate.view().find("d=\"humming_crate\""), std::string::npos) << crate.c_str();
    EXPECT_FALSE(state_file(spawned_id(0)).empty());

    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder + "saves"))
    {
        if (entry.is_regular_file())
        {
            EXPECT_FALSE(server_test::holds_nan(file_text(entry.path().string()))) << entry.path();
        }
    }
    EXPECT_EQ(count_of(m_server->output(), " refused, "), 3u) << m_server->output();
}

} // namespace
