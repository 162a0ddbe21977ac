#pragma once
// The real server program on a fresh folder for the vehicle end-to-end suites: one admin, the
// password "Harbour", four players at most, on a leased port pair; started, stopped and joined the
// way a player's client does it.

#include "engine/core/folders.h"
#include "engine/core/tests/file_text.h"
#include "engine/platform/files.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/app/tests/server_process.h"
#include "server/requests/tests/chat_lines.h"
#include "world/objects/c_object_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server_test
{

// The world seed of the configurations the suites write: the world, its weather and its sea are
// the same on every run (a random seed gave a different weather each time, and with it a
// different drift, sea and ground under the same test).
inline constexpr const char* test_world_seed = "7";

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

// Whether an "add vehicle" event names an island's own vehicle, spawned by a tile's edit area: it
// is static, not editable and carries the area's id (add-on vehicles carry "any_workbench").
inline bool island_vehicle(const c_server_to_client_event_add_vehicle& add)
{
    return add.flag_a && !add.flag_d && !add.name.is_empty() && add.name.view() != "any_workbench";
}

// The ids of the vehicles the client was told of that are not an island's own (spawned by
// players, requests and scripts), lowest first: the server numbers vehicles in the order it spawns
// them, so the n-th spawn is the n-th id.
inline std::vector<std::uint32_t> spawned_vehicle_ids(c_server_test_client& client)
{
    std::vector<std::uint32_t> ids;
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id != c_server_to_client_event_add_vehicle::kind_id)
                continue;
            const auto& add = static_cast<const c_server_to_client_event_add_vehicle&>(*event);
            if (!island_vehicle(add) && std::find(ids.begin(), ids.end(), add.vehicle_id) == ids.end())
                ids.push_back(add.vehicle_id);
        }
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Pumps until the client was told of at least `count` spawned vehicles (above) and returns the
// first `count` ids, lowest first; empty when the limit passed first.
inline std::vector<std::uint32_t> wait_for_spawned_vehicles(c_server_test_client& client, std::size_t count,
                                                            std::chrono::milliseconds limit)
{
    if (!client.pump_until([&] { return spawned_vehicle_ids(client).size() >= count; }, limit))
        return {};
    std::vector<std::uint32_t> ids = spawned_vehicle_ids(client);
    ids.resize(count);
    return ids;
}

// The vehicles a client's world was told of (event "add vehicle") as its updates are applied: the
// spawned ones (players', requests', scripts') apart from the islands' own (above).
class told_vehicles
{
public:
    void note(const c_server_to_client_event_list& events)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : events)
        {
            if (event->type_id != c_server_to_client_event_add_vehicle::kind_id)
                continue;
            const auto& add = static_cast<const c_server_to_client_event_add_vehicle&>(*event);
            if (island_vehicle(add))
            {
                ++m_island;
                continue;
            }
            // Ids are given in spawn order: the list is kept sorted.
            const auto at = std::ranges::lower_bound(m_spawned, add.vehicle_id);
            if (at == m_spawned.end() || *at != add.vehicle_id)
                m_spawned.insert(at, add.vehicle_id);
        }
    }
    // The id of the n-th vehicle spawned (0 the first); 0 while fewer came.
    [[nodiscard]] std::uint32_t spawned(std::size_t n) const
    {
        return n < m_spawned.size() ? m_spawned[n] : 0;
    }
    [[nodiscard]] std::size_t spawned_count() const { return m_spawned.size(); }
    // How many adds named an island's edit area.
    [[nodiscard]] std::size_t island_count() const { return m_island; }

private:
    std::vector<std::uint32_t> m_spawned;
    std::size_t m_island = 0;
};

// One server for a whole suite (started by its SetUpTestSuite) whose tests each join players of
// their own: admins with keys of the suite's folder, listed in the configuration before the start,
// so that every test's admin is a player no earlier test was.
struct suite_server
{
    static constexpr int admin_keys = 8;

    std::string folder;
    port_lease ports;
    std::unique_ptr<server_process> process;
    int next_key = 0;

    // The key file of admin `n` (below admin_keys).
    [[nodiscard]] std::string admin_key(int n) const
    {
        return folder + "admin_" + std::to_string(n) + ".key";
    }
    // The key file of an admin no earlier test took (a suite of more tests needs more keys).
    [[nodiscard]] std::string take_admin_key()
    {
        if (next_key >= admin_keys)
            ADD_FAILURE() << "the suite's server lists " << admin_keys << " admin keys, all taken";
        return admin_key(next_key++ % admin_keys);
    }

    // Makes the folder and its configuration (the password "Harbour", four players at most) and
    // starts `binary` on it in the checkout; `process` is empty when the folder or ports failed.
    void start(const char* prefix, const char* binary, std::chrono::milliseconds limit)
    {
        folder = platform::make_temp_folder(prefix);
        if (folder.empty() || ports.port() == 0)
            return;
        folder += "/";
        std::ofstream config(folder + "server_config.xml", std::ios::binary);
        config << "<server_data port=\"" << ports.port()
               << "\" password=\"Harbour\" max_players=\"4\"><admins>";
        for (int n = 0; n < admin_keys; ++n)
            config << "<id value=\""
                   << static_cast<std::int64_t>(c_server_test_client(admin_key(n)).player_id()) << "\"/>";
        config << "</admins></server_data>";
        config.close();
        process = start_server(ports, folder, binary, {"+server_dir", folder, "+bind_ip", "127.0.0.1"},
                               MV_SOURCE_DIR, limit);
    }
    // Stops the server (it is to end well) and removes the folder.
    void stop(std::chrono::milliseconds limit)
    {
        if (process)
        {
            process->signal(SIGTERM);
            const int status = process->wait_exit(limit);
            EXPECT_EQ(status, 0) << process->output() << (status == -1 ? process->thread_stacks() : "");
            process.reset();
        }
        if (!folder.empty())
        {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    }
};

class vehicle_end_to_end_server : public ::testing::Test
{
protected:
    static constexpr std::chrono::milliseconds start_limit{20000};
    // A stop frees the whole world: tens of thousands of objects take the sanitized build on a
    // loaded machine well past 20 s. A stop that hangs still fails, with every thread's stack.
    static constexpr std::chrono::milliseconds stop_limit{90000};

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

    // Takes the suite's running server as this test's (a suite SetUp calls it first); the console
    // is read from here on by test_output().
    void borrow(suite_server& suite)
    {
        ASSERT_TRUE(suite.process && suite.process->started()) << "the suite's start failed";
        ASSERT_TRUE(suite.process->wait_for_output("Server created.\n", std::chrono::milliseconds(0)))
            << suite.process->output();
        m_server = std::move(suite.process);
        m_folder = suite.folder;
        m_port = suite.ports.port();
        m_output_from = m_server->output().size();
    }
    // Gives the server back to the suite, running, with its folder (a suite TearDown calls it in
    // place of this class's, once the test's players are gone).
    void give_back(suite_server& suite)
    {
        if (m_server)
            suite.process = std::move(m_server);
        user_data_folder_override().clear();
    }
    // The console since the test borrowed the suite's server (all of it on a server of its own).
    [[nodiscard]] std::string test_output() { return m_server->output().substr(m_output_from); }

    void write_config(std::uint64_t admin_id)
    {
        std::ofstream(m_folder + "server_config.xml", std::ios::binary)
            << "<server_data port=\"" << m_port << "\" password=\"Harbour\" max_players=\"4\" seed=\""
            << test_world_seed << "\"><admins><id value=\"" << static_cast<std::int64_t>(admin_id)
            << "\"/></admins></server_data>";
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
        config << "<server_data port=\"" << m_port << "\" password=\"Harbour\" max_players=\"4\" seed=\""
               << test_world_seed << "\">";
        if (admins.size() != 0)
        {
            config << "<admins>";
            for (const std::uint64_t admin : admins)
                config << "<id value=\"" << static_cast<std::int64_t>(admin) << "\"/>";
            config << "</admins>";
        }
        config << "<playlists><path path=\"data/missions/" << name << "\"/></playlists></server_data>";
    }
    // A switch attribute of the configuration's root ("sharks", ...). The server writes the file
    // back at its start, so the key is looked for wherever it stands.
    void set_config_switch(const char* key, bool on)
    {
        const std::string path = m_folder + "server_config.xml";
        std::string text =
            std::regex_replace(file_text(path), std::regex(std::string(" ") + key + "=\"[a-z]*\""), "");
        const std::string root = "<server_data";
        const std::size_t at = text.find(root);
        if (at == std::string::npos)
            return;
        text.insert(at + root.size(), std::string(" ") + key + (on ? "=\"true\"" : "=\"false\""));
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    // The program the suite starts: the sanitized build. A suite that plays over game time
    // overrides it with gameplay_server_binary() (the release build when one is named).
    [[nodiscard]] virtual const char* server_binary() const { return MV_SERVER_BINARY; }
    // The program runs in `working` (the checkout by default), where it finds "rom/".
    void start(const std::string& working = MV_SOURCE_DIR)
    {
        std::vector<std::string> arguments{"+server_dir", m_folder, "+bind_ip", "127.0.0.1"};
        if (m_unpaced_ticks)
            arguments.emplace_back("+test_unpaced_ticks");
        if (m_tick_ms != 0)
            arguments.insert(arguments.end(), {"+test_tick_ms", std::to_string(m_tick_ms)});
        arguments.insert(arguments.end(), m_extra_arguments.begin(), m_extra_arguments.end());
        m_server = start_server(m_ports, m_folder, server_binary(), arguments, working.c_str(), start_limit);
        m_port = m_ports.port();
        ASSERT_TRUE(m_server->started());
        ASSERT_TRUE(m_server->wait_for_output("Server created.\n", start_limit)) << m_server->output();
    }
    void stop()
    {
        if (m_server)
        {
            m_server->signal(SIGTERM);
            const int status = m_server->wait_exit(stop_limit);
            EXPECT_EQ(status, 0) << m_server->output() << (status == -1 ? m_server->thread_stacks() : "");
            m_server.reset();
        }
    }
    // Pumps the client for the given time.
    static void pump_for(c_server_test_client& client, std::chrono::milliseconds time)
    {
        const auto end = std::chrono::steady_clock::now() + time;
        (void)client.pump_until([&] { return std::chrono::steady_clock::now() >= end; }, time * 2);
    }
    // The server tick of the last update the client received; 0 before any.
    static std::uint32_t heard_tick(c_server_test_client& client)
    {
        auto& updates = client.rings().server_updates;
        return updates.empty() ? 0 : static_cast<std::uint32_t>(updates.at(updates.size() - 1)->tick);
    }
    // Pumps the client until it heard `ticks` more of the server's ticks: the server's time, which a
    // loaded machine runs slower than the wall's.
    bool pump_server_ticks(c_server_test_client& client, std::uint32_t ticks)
    {
        const std::uint32_t from = heard_tick(client);
        const std::chrono::milliseconds limit{ticks * 1000u / 60u * 6u};
        return client.pump_until([&] { return heard_tick(client) >= from + ticks; }, limit + m_answer_limit);
    }
    // The server's ticks in a stretch of game time (60 a second).
    static std::uint32_t ticks_in(std::chrono::milliseconds time)
    {
        return static_cast<std::uint32_t>(time.count() * 60 / 1000);
    }
    // "?save", and waits for the answer that it is done.
    bool save(c_server_test_client& client)
    {
        const std::string done = "[Server]: Saving Game..";
        const std::size_t before = chat_count(client, done);
        client.say("?save");
        return client.pump_until([&] { return chat_count(client, done) > before; }, m_answer_limit);
    }
    // Saves, then again after every `every` of the server's ticks, until `done()` holds after a
    // save; false when it still does not once `limit` of the wall's time passed or a save failed.
    // For a state that takes a while to reach: the wait ends when it is there, not after a fixed time.
    template <typename Done>
    bool save_until(c_server_test_client& client, Done&& done, std::uint32_t every,
                    std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;)
        {
            if (!save(client))
                return false;
            if (done())
                return true;
            if (std::chrono::steady_clock::now() >= end || !pump_server_ticks(client, every))
                return false;
        }
    }
    void join(c_server_test_client& client, const char* name)
    {
        client.join_when_admitted(true);
        ASSERT_TRUE(client.connect(m_port, name, "Harbour"));
        ASSERT_TRUE(
            client.pump_until([&] { return !client.rings().server_updates.empty(); }, m_answer_limit));
    }

    // Waits until the client was told of `count` spawned vehicles and keeps their ids, in spawn order.
    bool all_added(c_server_test_client& client, std::size_t count)
    {
        std::vector<std::uint32_t> ids = wait_for_spawned_vehicles(client, count, m_answer_limit);
        if (ids.empty())
            return false;
        m_spawned = std::move(ids);
        return true;
    }
    // The id of the n-th vehicle spawned (0 the first), as the last wait read it; 0 before.
    [[nodiscard]] std::uint32_t spawned_id(std::size_t n) const
    {
        return n < m_spawned.size() ? m_spawned[n] : 0;
    }
    // The text of a vehicle's state file in the last save; empty when there is none.
    [[nodiscard]] std::string state_file(std::uint32_t id) const
    {
        return file_text(m_folder + "saves/autosave_server/vehicles/" + std::to_string(id) + "_state.xml");
    }
    // The server's tick of the last save (the ocean's clock counts ticks); NaN when there is none.
    [[nodiscard]] double saved_tick() const;

    std::chrono::milliseconds m_answer_limit;
    // The server runs its ticks back to back (a test aid): for suites whose checks need a long
    // stretch of game time, which they wait for in the server's ticks.
    bool m_unpaced_ticks = false;
    // The server paces its ticks to this many ms in place of 16 (a test aid; 0: not given): for
    // suites whose client must apply every tick while they wait for a long stretch of game time.
    std::uint32_t m_tick_ms = 0;
    // Further options of the program ("+safe").
    std::vector<std::string> m_extra_arguments;
    std::string m_folder;
    port_lease m_ports;
    std::uint16_t m_port = 0;
    std::unique_ptr<server_process> m_server;
    std::size_t m_output_from = 0;
    std::vector<std::uint32_t> m_spawned;
};

// Asks the server to move the client's character to `at` (a claimed position may only walk).
inline void queue_teleport(c_server_test_client& client, const vx_vec3d& at)
{
    client.queue_requests(
        [at](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_teleport>();
            request->position = at;
            requests.push(std::move(request));
        });
}

// Reports the client's character standing at `at`.
inline void queue_position_claim(c_server_test_client& client, const vx_vec3d& at)
{
    client.queue_requests(
        [at](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_set_authoritative_transform>();
            request->local_position = at;
            request->world_position = at;
            requests.push(std::move(request));
        });
}

// Pumps `client`, claiming its character stands at `at` four times a second, until `done` holds.
template <typename Done>
bool pump_claiming_until(c_server_test_client& client, const vx_vec3d& at, Done&& done,
                         std::chrono::milliseconds limit)
{
    auto next_claim = std::chrono::steady_clock::now();
    return client.pump_until(
        [&]
        {
            const auto now = std::chrono::steady_clock::now();
            if (now >= next_claim)
            {
                queue_position_claim(client, at);
                next_claim = now + std::chrono::milliseconds(250);
            }
            return done();
        },
        limit);
}

// Moves the client's character to `at` and pumps, claiming the place, until `done` holds.
template <typename Done>
bool stand_until(c_server_test_client& client, const vx_vec3d& at, Done&& done,
                 std::chrono::milliseconds limit)
{
    queue_teleport(client, at);
    return pump_claiming_until(client, at, std::forward<Done>(done), limit);
}

// "nan" or "inf" standing as a word of its own, in any case (as printed numbers that are not finite):
// neither a letter nor '_' on either side. A plain scan: saves run to megabytes.
inline bool holds_nan(std::string_view text)
{
    const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    const auto word = [&](char c)
    {
        const char l = lower(c);
        return (l >= 'a' && l <= 'z') || c == '_';
    };
    for (std::size_t at = 0; at + 3 <= text.size(); ++at)
    {
        const char a = lower(text[at]);
        if (a != 'n' && a != 'i')
            continue;
        const char b = lower(text[at + 1]);
        const char c = lower(text[at + 2]);
        if (!((a == 'n' && b == 'a' && c == 'n') || (a == 'i' && b == 'n' && c == 'f')))
            continue;
        if ((at == 0 || !word(text[at - 1])) && (at + 3 == text.size() || !word(text[at + 3])))
            return true;
    }
    return false;
}

// The ".xml" files below `folder` (a server's whole folder: its configuration, saves and working
// files) whose text holds "nan" or "inf" (above).
inline std::vector<std::string> xml_files_holding_nan(const std::string& folder)
{
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
    {
        if (entry.is_regular_file() && entry.path().extension() == ".xml" &&
            holds_nan(file_text(entry.path().string())))
            found.push_back(entry.path().string());
    }
    return found;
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

// The "pos" of the first body record ("<b_0>") of a saved vehicle state; NaN components when absent.
inline vx_vec3d saved_first_body_position(const std::string& state)
{
    const std::size_t body = state.find("<b_0>");
    if (body == std::string::npos)
        return {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(),
                std::numeric_limits<double>::quiet_NaN()};
    return {attribute_after(state, body, "pos", "x"), attribute_after(state, body, "pos", "y"),
            attribute_after(state, body, "pos", "z")};
}

// The fixture of a suite whose tests share one server (suite_server): started before the suite's
// first test in a folder named after the suite, lent to each test in turn (SetUp, TearDown), stopped
// after its last. `suite` is the fixture deriving from it: one server per fixture.
template <typename suite>
class shared_server_suite : public vehicle_end_to_end_server
{
protected:
    using vehicle_end_to_end_server::vehicle_end_to_end_server;

    static void SetUpTestSuite()
    {
        s_suite = std::make_unique<suite_server>();
        const std::string prefix =
            std::string("mv_") + ::testing::UnitTest::GetInstance()->current_test_suite()->name() + "_";
        s_suite->start(prefix.c_str(), MV_SERVER_BINARY, start_limit);
    }
    static void TearDownTestSuite()
    {
        if (s_suite)
            s_suite->stop(stop_limit);
        s_suite.reset();
    }

    // Takes the suite's server; a test's own SetUp calls this first and then joins its players.
    void SetUp() override
    {
        ASSERT_TRUE(s_suite);
        borrow(*s_suite);
    }
    // Gives the server back; a test's own TearDown lets its players go first.
    void TearDown() override
    {
        if (s_suite)
            give_back(*s_suite);
    }

    static inline std::unique_ptr<suite_server> s_suite;
};

inline double vehicle_end_to_end_server::saved_tick() const
{
    return attribute_after(file_text(m_folder + "saves/autosave_server/scene.xml"), 0, "ocean", "ocean_time");
}

// Component `axis` of velocity `element` ("lin_vel" or "ang_vel") of body `index` in a saved state
// file; NaN when the state holds no such body. A component of 0 is left out of the save, and so is
// the element of a body at rest: both read 0 (never a later body's value).
inline double saved_body_velocity(const std::string& state, int index, const std::string& element,
                                  const std::string& axis)
{
    const std::string open = "<b_" + std::to_string(index) + ">";
    const std::size_t body = state.find(open);
    if (body == std::string::npos)
        return std::numeric_limits<double>::quiet_NaN();
    const std::size_t end = state.find("</b_" + std::to_string(index) + ">", body);
    const std::string text = state.substr(body, end == std::string::npos ? std::string::npos : end - body);
    const double value = attribute_after(text, 0, element, axis);
    return std::isnan(value) ? 0.0 : value;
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
