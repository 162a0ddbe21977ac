#pragma once
// The real server program on a fresh folder with seed 12345, and an admin's client with a world of
// its own (this process's only world): the environment end-to-end suites. The client's updates
// are consumed as they are applied, so what the suites look at is taken from each update first.

#include "engine/core/folders.h"
#include "engine/core/tests/file_text.h"
#include "net/messages/network_roles.h"
#include "net/messages/server_to_client_events.h"
#include "server/events/testing/c_world_test_client.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace server_test
{

// A client without a world pumped on a thread of its own, so its clock follows the server's while
// the test's thread simulates a world; the test reaches it only through `with`.
class background_client
{
public:
    background_client() = default;
    ~background_client() { stop(); }
    background_client(const background_client&) = delete;
    background_client& operator=(const background_client&) = delete;

    [[nodiscard]] c_server_test_client& unpumped() { return m_client; }
    void start_pumping()
    {
        m_thread = std::thread(
            [this]
            {
                while (!m_stop)
                {
                    std::uint32_t pause = 1;
                    {
                        const std::lock_guard lock(m_mutex);
                        m_client.pump();
                        pause = m_client.pump_pause_ms();
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
                }
            });
    }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    template <typename F>
    auto with(F&& f)
    {
        const std::lock_guard lock(m_mutex);
        return f(m_client);
    }

private:
    c_server_test_client m_client;
    std::mutex m_mutex;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class world_client_end_to_end_server : public vehicle_end_to_end_server
{
protected:
    static constexpr std::chrono::milliseconds world_answer_limit{30000};
    static constexpr std::uint32_t world_seed = 12345;

    world_client_end_to_end_server() : vehicle_end_to_end_server(world_answer_limit) {}

    // The folder, the client's world and the configuration with these extra attributes; the
    // server is not started.
    void open_world(const char* prefix, const std::string& settings)
    {
        network_roles_reset_for_tests();
        set_network_roles(false, false);
        open_folder(prefix);
        // The client reads "rom/" in the checkout; its own files stay in a folder of the test.
        m_entered_from = std::filesystem::current_path();
        std::filesystem::current_path(MV_SOURCE_DIR);
        user_data_folder_override() = vx_string((m_folder + "client/").c_str());
        m_settings = settings;
        client = std::make_unique<c_world_test_client>();
        client->before_update = [this](const c_server_to_client_event_list& events)
        {
            told.note(events);
            const std::uint32_t tick = client->connection().session().network_tick;
            for (const vx_owned_ptr<c_server_to_client_event>& event : events)
            {
                if (event->type_id == c_server_to_client_event_chat_message::kind_id &&
                    static_cast<const c_server_to_client_event_chat_message&>(*event).message.view() ==
                        "Saving Game..")
                    ++m_saves_answered;
            }
            if (on_update)
                on_update(events, tick);
        };
        write_world_config({client->connection().player_id()});
    }
    void TearDown() override
    {
        client.reset();
        vehicle_end_to_end_server::TearDown();
        if (!m_entered_from.empty())
            std::filesystem::current_path(m_entered_from);
        network_roles_reset_for_tests();
    }

    void write_world_config(std::initializer_list<std::uint64_t> admins)
    {
        std::ofstream config(m_folder + "server_config.xml", std::ios::binary);
        config << "<server_data port=\"" << m_port << "\" password=\"Harbour\" max_players=\"4\" seed=\""
               << world_seed << "\" " << m_settings << "><admins>";
        for (const std::uint64_t admin : admins)
            config << "<id value=\"" << static_cast<std::int64_t>(admin) << "\"/>";
        config << "</admins></server_data>";
    }
    // The tick of the last update a client without a world received; 0 before any.
    static std::uint32_t last_tick(c_server_test_client& connection)
    {
        auto& updates = connection.rings().server_updates;
        return updates.empty() ? 0 : static_cast<std::uint32_t>(updates.at(updates.size() - 1)->tick);
    }

    bool pump_until(const std::function<bool()>& done)
    {
        return client->pump_until(done, world_answer_limit);
    }
    // The tick of the last update the client applied.
    [[nodiscard]] std::uint32_t client_tick() { return client->connection().session().network_tick; }
    // Until the client applied the update of this tick.
    bool pump_to_tick(std::uint32_t tick)
    {
        return client->pump_until([&] { return client_tick() >= tick; },
                                  std::chrono::milliseconds(world_answer_limit) +
                                      std::chrono::seconds(tick / 60));
    }
    // "?save" through the client, until the server answers that it is done.
    bool save_through_client()
    {
        const std::uint32_t before = m_saves_answered;
        client->connection().say("?save");
        return pump_until([&] { return m_saves_answered > before; });
    }
    [[nodiscard]] std::string saved_scene() const
    {
        return file_text(m_folder + "saves/autosave_server/scene.xml");
    }
    // The id of the n-th vehicle spawned (0 the first) the client's world was told of; 0 before.
    [[nodiscard]] std::uint32_t spawned_vehicle(std::size_t n) const { return told.spawned(n); }
    // The server's console so far (what it wrote until a few milliseconds ago).
    const std::string& server_output()
    {
        (void)m_server->wait_for_output("\x01", std::chrono::milliseconds(5));
        m_output_read = std::chrono::steady_clock::now();
        return m_server->output();
    }
    // The same, read again at most every 100 ms: for conditions checked at every pump.
    const std::string& recent_server_output()
    {
        if (std::chrono::steady_clock::now() - m_output_read < std::chrono::milliseconds(100))
            return m_server->output();
        return server_output();
    }
    // How often the server's console holds the text.
    std::size_t server_lines(const std::string& text)
    {
        const std::string& output = recent_server_output();
        std::size_t count = 0;
        for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
            ++count;
        return count;
    }

    told_vehicles told;
    std::filesystem::path m_entered_from;
    std::chrono::steady_clock::time_point m_output_read{};
    std::string m_settings;
    std::uint32_t m_saves_answered = 0;
    std::unique_ptr<c_world_test_client> client;
    // Runs before each update the client applies, with its events and tick.
    std::function<void(const c_server_to_client_event_list&, std::uint32_t)> on_update;
};

} // namespace server_test
