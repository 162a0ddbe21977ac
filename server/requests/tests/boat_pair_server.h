#pragma once
// The real server program with one admin ("Keeper") for the suites that race a boat against its
// dry twin: spawning both, waiting for both, their saved state files and the check that nothing
// saved holds "nan" or "inf".

#include "engine/core/bin_file.h"
#include "engine/core/folders.h"
#include "net/messages/client_to_server_requests.h"
#include "server/requests/tests/file_text.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"
#include "server/session/testing/c_server_test_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace server_test
{

class boat_pair_server : public vehicle_end_to_end_server
{
protected:
    boat_pair_server(const char* folder_prefix, std::chrono::milliseconds answer_limit)
        : vehicle_end_to_end_server(answer_limit), m_folder_prefix(folder_prefix)
    {
    }

    void SetUp() override
    {
        open_folder(m_folder_prefix);
        write_config(admin.player_id());
        start();
        join(admin, "Keeper");
    }

    // Stops the server and starts it again on its saves, with `keeper` as its admin, joined.
    void restart_for(c_server_test_client& keeper)
    {
        stop();
        write_config(keeper.player_id());
        start();
        join(keeper, "Keeper");
    }

    void spawn(const char* path, const vx_vec3d& at) { spawn_by(admin, path, at); }

    // Request 33 from another admin client.
    static void spawn_by(c_server_test_client& client, const char* path, const vx_vec3d& at)
    {
        client.queue_requests(
            [path, at](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
                request->transform.set_translation(at);
                request->file_path = vx_string(path);
                requests.push(std::move(request));
            });
    }

    bool both_added(c_server_test_client& client) { return all_added(client, 2); }

    // No text file below the server's folders, nor an inflated vehicle file, holds "nan" or "inf".
    void expect_no_nan_in(const char* folder)
    {
        const std::filesystem::path root = std::filesystem::path(m_folder) / folder;
        if (!std::filesystem::exists(root))
            return;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        {
            if (!entry.is_regular_file())
                continue;
            std::string text;
            if (entry.path().extension() == ".xml")
            {
                text = file_text(entry.path().string());
            }
            else if (entry.path().filename().string().ends_with(".xml.bin"))
            {
                user_data_folder_override() = vx_string(m_folder.c_str());
                vx_fair_mutex lock;
                vx_string inflated;
                const std::string relative =
                    std::filesystem::relative(entry.path(), m_folder).replace_extension("").string();
                ASSERT_TRUE(read_user_file_compressed(lock, vx_string(relative.c_str()), inflated))
                    << relative;
                text = std::string(inflated.view());
            }
            EXPECT_FALSE(holds_nan(text)) << entry.path();
        }
    }

    c_server_test_client admin;

private:
    const char* m_folder_prefix;
};

} // namespace server_test
