#pragma once
// The real server program as the long benchmarks run it: a temporary folder with a leased port,
// the program started in it on loopback, an admin's client joined, saves asked for in chat, and
// the program's output read so that its pipe never fills.

#include "engine/platform/files.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/server_to_client_events.h"
#include "tests/server_process.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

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
        m_server = server_test::start_server(m_folder.ports, m_folder.path, MV_SERVER_BINARY,
                                             {"+server_dir", m_folder.path, "+bind_ip", "127.0.0.1"},
                                             MV_SOURCE_DIR, m_answer_limit);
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

} // namespace server_bench
