#pragma once
// The real server program as the long benchmarks run it: a temporary folder with a leased port,
// the program started in it on loopback, an admin's client joined, saves asked for in chat, and
// the program's output read so that its pipe never fills.

#include "engine/platform/files.h"
#include "net/messages/server_to_client_events.h"
#include "server/session/testing/c_server_test_client.h"
#include "tests/server_process.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace server_bench
{

// A temporary folder and a port; removed at the end unless `keep_variable` names a variable
// that is set.
struct server_folder
{
    explicit server_folder(const char* prefix, const char* keep_variable = nullptr)
        : path(platform::make_temp_folder(prefix) + "/"), m_keep_variable(keep_variable)
    {
    }
    ~server_folder()
    {
        if (m_keep_variable != nullptr && std::getenv(m_keep_variable) != nullptr)
            return;
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    server_folder(const server_folder&) = delete;
    server_folder& operator=(const server_folder&) = delete;

    std::string path;
    server_test::port_lease ports;

private:
    const char* m_keep_variable = nullptr;
};

inline std::string file_text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// How many chat lines "sender: message" equal to `line` the client's updates hold.
inline std::size_t chat_count(c_server_test_client& client, const std::string& line)
{
    std::size_t count = 0;
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id != c_server_to_client_event_chat_message::kind_id)
                continue;
            const auto& chat = static_cast<const c_server_to_client_event_chat_message&>(*event);
            if (std::string(chat.sender_name.view()) + ": " + std::string(chat.message.view()) == line)
                ++count;
        }
    }
    return count;
}

class server_run
{
public:
    server_run(server_folder& folder, std::chrono::milliseconds answer_limit)
        : m_folder(folder), m_answer_limit(answer_limit)
    {
    }

    bool start()
    {
        // The build named by MV_RELEASE_SERVER_BINARY when set, else this build's program.
        m_server = server_test::start_server(
            m_folder.ports, m_folder.path, server_test::gameplay_server_binary(MV_SERVER_BINARY),
            {"+server_dir", m_folder.path, "+bind_ip", "127.0.0.1"}, MV_SOURCE_DIR, m_answer_limit);
        return m_server->started() && m_server->wait_for_output("Server created.\n", m_answer_limit);
    }
    void stop()
    {
        if (m_server)
        {
            m_server->signal(SIGTERM);
            (void)m_server->wait_exit(m_answer_limit);
            m_server.reset();
        }
    }
    bool join(c_server_test_client& client)
    {
        client.join_when_admitted(true);
        return client.connect(m_folder.ports.port(), "Keeper", "Harbour") &&
               client.pump_until([&] { return !client.rings().server_updates.empty(); }, m_answer_limit);
    }
    bool save(c_server_test_client& client)
    {
        const std::string done = "[Server]: Saving Game..";
        const std::size_t before = chat_count(client, done);
        client.say("?save");
        return client.pump_until([&] { return chat_count(client, done) > before; }, m_answer_limit);
    }
    // Reads what the server printed, so that its pipe never fills: a server writing to a full
    // pipe blocks its tick.
    void drain() { m_server->read_available(); }
    [[nodiscard]] pid_t pid() const { return m_server->pid(); }
    [[nodiscard]] const std::string& output() const { return m_server->output(); }

private:
    server_folder& m_folder;
    std::chrono::milliseconds m_answer_limit;
    std::unique_ptr<server_test::server_process> m_server;
};

// The vehicle ids an update announces that no island owns, in order.
inline std::vector<std::uint32_t> added_vehicles(const c_server_to_client_event_list& events)
{
    std::vector<std::uint32_t> ids;
    for (const vx_owned_ptr<c_server_to_client_event>& event : events)
    {
        if (event->type_id != c_server_to_client_event_add_vehicle::kind_id)
            continue;
        const auto& add = static_cast<const c_server_to_client_event_add_vehicle&>(*event);
        const bool island =
            add.flag_a && !add.flag_d && !add.name.is_empty() && add.name.view() != "any_workbench";
        if (!island)
            ids.push_back(add.vehicle_id);
    }
    return ids;
}

// The first of them; 0 when none.
inline std::uint32_t added_vehicle(const c_server_to_client_event_list& events)
{
    const std::vector<std::uint32_t> ids = added_vehicles(events);
    return ids.empty() ? 0 : ids.front();
}

inline std::size_t count_of(const std::string& text, const std::string& word)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

struct rate
{
    double mean = 0.0;
    std::uint32_t fewest = 0;
    // The longest time between two updates.
    double longest_gap_ms = 0.0;
};

// The updates a second the client receives over `seconds`, the fewest in one second and the
// longest gap.
inline rate measure(c_server_test_client& client, server_run& server, int seconds)
{
    client.rings().server_updates.destroy();
    const auto start = server_test::clock_type::now();
    auto next = start + std::chrono::seconds(1);
    std::uint32_t this_second = 0;
    std::uint32_t fewest = 1u << 30;
    std::uint64_t total = 0;
    auto last = start;
    double gap = 0.0;
    for (int second = 0; second < seconds;)
    {
        client.pump();
        auto& updates = client.rings().server_updates;
        if (!updates.empty())
        {
            const auto now = server_test::clock_type::now();
            gap = std::max(gap, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        }
        while (!updates.empty())
        {
            (void)updates.pop_front();
            ++this_second;
            ++total;
        }
        if (server_test::clock_type::now() >= next)
        {
            ++second;
            next += std::chrono::seconds(1);
            fewest = std::min(fewest, this_second);
            this_second = 0;
        }
        server.drain();
    }
    return {static_cast<double>(total) /
                std::chrono::duration<double>(server_test::clock_type::now() - start).count(),
            fewest, gap};
}

// Waits until the vehicle is announced; false at the limit.
inline bool announced(c_server_test_client& client, server_run& server, std::uint32_t id,
                      std::chrono::seconds limit)
{
    const auto end = server_test::clock_type::now() + limit;
    while (server_test::clock_type::now() < end)
    {
        client.pump();
        auto& updates = client.rings().server_updates;
        while (!updates.empty())
        {
            if (added_vehicle(updates.pop_front()->events) == id)
                return true;
        }
        server.drain();
    }
    return false;
}

} // namespace server_bench
