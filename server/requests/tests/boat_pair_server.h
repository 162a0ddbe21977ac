#pragma once
// The real server program with one admin ("Keeper") for the suites that race a boat against its
// dry twin: spawning both, waiting for both, their saved state files and the check that nothing
// saved holds "nan" or "inf".

#include "engine/core/bin_file.h"
#include "engine/core/folders.h"
#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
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

    // The server moves the admin's character; from then on the client reports it standing there.
    void stand_at(const vx_vec3d& at)
    {
        m_stand = at;
        queue_teleport(admin, at);
        m_next_claim = std::chrono::steady_clock::now();
    }
    // Pumps the admin, claiming the standing place four times a second, until `done` holds.
    template <typename Done>
    bool pump_standing_until(Done&& done, std::chrono::milliseconds limit)
    {
        return admin.pump_until(
            [&]
            {
                const auto now = std::chrono::steady_clock::now();
                if (m_stand && now >= m_next_claim)
                {
                    queue_position_claim(admin, *m_stand);
                    m_next_claim = now + std::chrono::milliseconds(250);
                }
                return done();
            },
            limit);
    }
    void pump_standing_for(std::chrono::milliseconds time)
    {
        const auto end = std::chrono::steady_clock::now() + time;
        (void)pump_standing_until([&] { return std::chrono::steady_clock::now() >= end; }, time * 2);
    }
    // "?save" while standing.
    bool save_standing()
    {
        const std::string done = "[Server]: Saving Game..";
        const std::size_t before = chat_count(admin, done);
        admin.say("?save");
        return pump_standing_until([&] { return chat_count(admin, done) > before; }, m_answer_limit);
    }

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
    std::optional<vx_vec3d> m_stand;
    std::chrono::steady_clock::time_point m_next_claim;
};

} // namespace server_test
