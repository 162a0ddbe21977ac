#pragma once
// The real server program on a fresh folder for the vehicle end-to-end suites: one admin, the
// password "Harbour", four players at most, on a leased port pair; started, stopped and joined the
// way a player's client does it.

#include "engine/core/folders.h"
#include "engine/platform/files.h"
#include "net/messages/server_to_client_events.h"
#include "server/app/tests/server_process.h"
#include "server/requests/tests/chat_lines.h"
#include "server/session/testing/c_server_test_client.h"
#include "world/objects/c_object_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <memory>
#include <regex>
#include <string>

namespace server_test
{

// The record of the first component of a saved state's first body whose text holds `marker`: the
// element `<c_N ...>...</c_N>`; empty when none does.
inline std::string component_record(const std::string& state, const std::string& marker)
{
    const std::size_t body_end = state.find("</b_0>");
    for (std::size_t at = state.find("<c_"); at != std::string::npos && at < body_end;
         at = state.find("<c_", at + 1))
    {
        const std::size_t name_end = state.find_first_of(" />", at);
        const std::string name = state.substr(at + 1, name_end - at - 1);
        const std::size_t end = state.find("</" + name + ">", at);
        if (end == std::string::npos || end > body_end)
            continue;
        const std::string record = state.substr(at, end - at);
        if (record.find(marker) != std::string::npos)
            return record;
    }
    return {};
}

class vehicle_end_to_end_server : public ::testing::Test
{
protected:
    static constexpr std::chrono::milliseconds start_limit{20000};

    explicit vehicle_end_to_end_server(std::chrono::milliseconds answer_limit) : m_answer_limit(answer_limit)
    {
    }

    // Makes the server folder below the temporary folder; a suite's SetUp calls it first.
    void open_folder(const char* prefix)
    {
        m_folder = platform::make_temp_folder(prefix);
        ASSERT_FALSE(m_folder.empty());
        m_folder += "/";
        m_port = m_ports.port();
        ASSERT_NE(m_port, 0);
    }
    void TearDown() override
    {
        stop();
        user_data_folder_override().clear();
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    void write_config(std::uint64_t admin_id)
    {
        std::ofstream(m_folder + "server_config.xml", std::ios::binary)
            << "<server_data port=\"" << m_port
            << "\" password=\"Harbour\" max_players=\"4\"><admins><id value=\""
            << static_cast<std::int64_t>(admin_id) << "\"/></admins></server_data>";
    }
    // An add-on of our own from server/requests/tests/<source> installed as "data/missions/<name>"
    // with these files, and a configuration that runs it with these admins.
    void install_addon(const char* source, const char* name, std::initializer_list<const char*> files,
                       std::initializer_list<std::uint64_t> admins)
    {
        const std::filesystem::path target = m_folder + "data/missions/" + name;
        std::filesystem::create_directories(target);
        for (const char* file : files)
            std::filesystem::copy_file(std::filesystem::path(MV_SOURCE_DIR) / "server/requests/tests" /
                                           source / file,
                                       target / file);
        std::ofstream config(m_folder + "server_config.xml", std::ios::binary);
        config << "<server_data port=\"" << m_port << "\" password=\"Harbour\" max_players=\"4\">";
        if (admins.size() != 0)
        {
            config << "<admins>";
            for (const std::uint64_t admin : admins)
                config << "<id value=\"" << static_cast<std::int64_t>(admin) << "\"/>";
            config << "</admins>";
        }
        config << "<playlists><path path=\"data/missions/" << name << "\"/></playlists></server_data>";
    }
    // The program runs in `working` (the checkout by default), where it finds "rom/".
    void start(const std::string& working = MV_SOURCE_DIR)
    {
        m_server =
            start_server(m_ports, m_folder, MV_SERVER_BINARY,
                         {"+server_dir", m_folder, "+bind_ip", "127.0.0.1"}, working.c_str(), start_limit);
        m_port = m_ports.port();
        ASSERT_TRUE(m_server->started());
        ASSERT_TRUE(m_server->wait_for_output("Server created.\n", start_limit)) << m_server->output();
    }
    void stop()
    {
        if (m_server)
        {
            m_server->signal(SIGTERM);
            EXPECT_EQ(m_server->wait_exit(start_limit), 0) << m_server->output();
            m_server.reset();
        }
    }
    // Pumps the client for the given time.
    static void pump_for(c_server_test_client& client, std::chrono::milliseconds time)
    {
        const auto end = std::chrono::steady_clock::now() + time;
        (void)client.pump_until([&] { return std::chrono::steady_clock::now() >= end; }, time * 2);
    }
    // "?save", and waits for the answer that it is done.
    bool save(c_server_test_client& client)
    {
        const std::string done = "[Server]: Saving Game..";
        const std::size_t before = chat_count(client, done);
        client.say("?save");
        return client.pump_until([&] { return chat_count(client, done) > before; }, m_answer_limit);
    }
    void join(c_server_test_client& client, const char* name)
    {
        client.join_when_admitted(true);
        ASSERT_TRUE(client.connect(m_port, name, "Harbour"));
        ASSERT_TRUE(
            client.pump_until([&] { return !client.rings().server_updates.empty(); }, m_answer_limit));
    }

    std::chrono::milliseconds m_answer_limit;
    std::string m_folder;
    port_lease m_ports;
    std::uint16_t m_port = 0;
    std::unique_ptr<server_process> m_server;
};

// "nan" or "inf" standing as a word of its own, in any case (as printed numbers that are not finite).
inline bool holds_nan(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const std::regex word("(^|[^a-z_])(nan|inf)([^a-z_]|$)");
    return std::regex_search(text, word);
}

// The number in attribute `name` of the first element `element` at or after `from`; NaN when none.
inline double attribute_after(const std::string& text, std::size_t from, const std::string& element,
                              const std::string& name)
{
    const std::size_t at = text.find("<" + element + " ", from);
    if (at == std::string::npos)
        return std::numeric_limits<double>::quiet_NaN();
    const std::size_t end = text.find('>', at);
    const std::string tag = text.substr(at, end - at);
    const std::size_t value = tag.find(" " + name + "=\"");
    if (value == std::string::npos)
        return std::numeric_limits<double>::quiet_NaN();
    return std::stod(tag.substr(value + name.size() + 3));
}

// Calls `take(object_id, record)` for every object the client was told of (event "add object"),
// in the order received.
template <typename Take>
void for_each_added_object(c_server_test_client& client, Take&& take)
{
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id != c_server_to_client_event_add_object::kind_id)
                continue;
            const auto& add = static_cast<const c_server_to_client_event_add_object&>(*event);
            c_object_record record;
            (void)record.read_binary_snapshot({add.object_data.data(), add.object_data.size()});
            take(add.object_id, record);
        }
    }
}

// Whether the client was told of the vehicle (event "add vehicle" naming it).
inline bool vehicle_added(c_server_test_client& client, std::uint32_t vehicle_id)
{
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id == c_server_to_client_event_add_vehicle::kind_id &&
                static_cast<const c_server_to_client_event_add_vehicle&>(*event).vehicle_id == vehicle_id)
                return true;
        }
    }
    return false;
}

} // namespace server_test
