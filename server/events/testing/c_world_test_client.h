#pragma once
// c_world_test_client: a player's client with a world of its own, made of the project's client
// code: c_server_test_client for the connection and the session's client side, and a client-role
// world (the scene, the logic's states and the server-event application) that applies what the
// server sends. Each pump sends the requests queued since the last one, takes the messages in,
// loads received vehicle data, then applies every received update in order with one logic tick
// after each, as the client tick does.
//
// The process's network roles must be a client's (set_network_roles(false, false)) before it is
// made: the roles are process-global, so a test runs it in a process of its own and the server
// elsewhere. The world reads "rom/" below the working folder and starts headless.

#include "engine/core/vx_log_output.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "engine/platform/root/vx_platform.h"
#include "game/server_events/c_server_event_applier.h"
#include "game/session/testing/c_server_test_client.h"
#include "game/states/c_game_state.h"
#include "scripting/operations/c_script_operators.h"
#include "settings/c_application_data.h"
#include "world/events/event_queues.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class c_logic_state_provider;
class c_scene;
class c_client_scene_peers;
class c_scene_server_hooks;

class c_world_test_client
{
public:
    c_world_test_client();
    ~c_world_test_client();
    c_world_test_client(const c_world_test_client&) = delete;
    c_world_test_client& operator=(const c_world_test_client&) = delete;

    // The connection, its requests and what it received (updates are consumed by pump).
    [[nodiscard]] c_server_test_client& connection() { return m_client; }
    // Connects and joins once admitted.
    bool connect(std::uint16_t port, std::string_view name, std::string_view password);

    void pump();
    // Pumps until `done` holds or the time is up, as the connection's pump_until does; gives
    // `done()`.
    bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit);

    // The client's world and the frame's state over it.
    [[nodiscard]] c_scene& scene();
    [[nodiscard]] c_server_event_state& event_state() { return m_state; }
    // How many events of each type were applied, and how many updates.
    [[nodiscard]] std::uint32_t applied(std::uint32_t type_id) const
    {
        return type_id < m_applied.size() ? m_applied[type_id] : 0;
    }
    [[nodiscard]] std::uint32_t updates_applied() const { return m_updates; }
    // The type of every request sent so far, in order.
    [[nodiscard]] const std::vector<std::uint32_t>& requests_sent() const { return m_requests_sent; }
    // Runs before each update is applied, with the update's events (the test's look at them).
    std::function<void(const c_server_to_client_event_list&)> before_update;
    // Runs after each update was applied and its logic tick ran, with the update's server tick.
    std::function<void(std::uint32_t tick)> after_update;
    // The world's console lines.
    [[nodiscard]] std::string log_text() const { return m_log.text; }

private:
    class text_log final : public vx_log_output
    {
    public:
        void write(const char* line) override { text += line; }
        [[nodiscard]] const char* name() const override { return "world test client"; }
        std::string text;
    };

    void apply_updates();

    text_log m_log;
    c_server_test_client m_client;
    vx_platform m_platform;
    c_application_data m_application;
    vx_resource_manager m_resource_manager;
    c_resource_manager_deferred m_deferred;
    c_resource_manager_deferred m_deferred_b;
    game_to_logic_queue m_game_events;
    logic_to_game_queue m_logic_events;
    c_client_to_server_request_queue m_outgoing;
    game_state_switch m_switch;
    std::unique_ptr<c_scene_server_hooks> m_world;
    std::shared_ptr<c_client_scene_peers> m_scene_peers;
    // Outlives the logic and the world.
    c_script_operators m_script_operators;
    std::unique_ptr<c_logic_state_provider> m_states;
    std::unique_ptr<c_game_state> m_simulation;
    std::unique_ptr<c_game_state> m_spawning;
    c_server_event_state m_state;
    std::array<std::uint32_t, 256> m_applied{};
    std::uint32_t m_updates = 0;
    std::vector<std::uint32_t> m_requests_sent;
};
