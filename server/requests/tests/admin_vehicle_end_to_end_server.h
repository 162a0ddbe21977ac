#pragma once
// A real server with an admin who spawns one vehicle, may stand beside it and may have a second
// client watching: pumping both, saving and reading the save back.

#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace server_test
{

class admin_vehicle_end_to_end_server : public vehicle_end_to_end_server
{
protected:
    using vehicle_end_to_end_server::vehicle_end_to_end_server;

    c_server_test_client& admin() { return *m_admin; }

    // Pumps both players (a client left unread falls behind) until `done` holds; the admin, once
    // it has a place to stand, keeps reporting itself there.
    bool pump_all(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + m_answer_limit;
        while (std::chrono::steady_clock::now() < end)
        {
            if (m_stand && std::chrono::steady_clock::now() >= m_next_claim)
            {
                queue_position_claim(admin(), *m_stand);
                m_next_claim = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
            }
            admin().pump();
            if (m_watcher)
                m_watcher->pump();
            (void)m_server->wait_for_output("\x01", std::chrono::milliseconds(0));
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    void pump_all_for(std::chrono::milliseconds time)
    {
        const auto end = std::chrono::steady_clock::now() + time;
        (void)pump_all([&] { return std::chrono::steady_clock::now() >= end; });
    }

    bool save_all()
    {
        const std::string done = "[Server]: Saving Game..";
        const std::size_t before = chat_count(admin(), done);
        admin().say("?save");
        return pump_all([&] { return chat_count(admin(), done) > before; });
    }

    // Saves until both the spawned vehicle's state and the saved scene pass the check.
    bool save_until(const std::function<bool(const std::string& state, const std::string& scene)>& holds)
    {
        for (int i = 0; i < 20; ++i)
        {
            if (!save_all())
                return false;
            if (holds(state_file(spawned_id(0)), saved_scene()))
                return true;
            pump_all_for(std::chrono::milliseconds(200));
        }
        return false;
    }

    std::string saved_scene() const { return file_text(m_folder + "saves/autosave_server/scene.xml"); }

    // The saved inventory slot of the admin's character ("character_item_N" for slot N); empty
    // when the slot is empty.
    static std::string keeper_slot(const std::string& scene, std::uint32_t slot)
    {
        const std::size_t name = scene.find(" network_name=\"Keeper\"");
        if (name == std::string::npos)
            return {};
        const std::size_t record_start = scene.rfind("<object", name);
        const std::size_t record_end = scene.find("</object>", name);
        const std::string tag = "<character_item_" + std::to_string(slot) + " ";
        const std::size_t at = scene.find(tag, record_start);
        if (at == std::string::npos || at > record_end)
            return {};
        return scene.substr(at, scene.find("/>", at) - at + 2);
    }

    std::unique_ptr<c_server_test_client> m_admin;
    std::unique_ptr<c_server_test_client> m_watcher;
    std::optional<vx_vec3d> m_stand;
    std::chrono::steady_clock::time_point m_next_claim{};
};

} // namespace server_test
