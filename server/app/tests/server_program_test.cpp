// Starts the real server program in a temporary folder, on loopback and free ports.

#include "engine/core/tests/case_name.h"
#include "engine/platform/files.h"
#include "server_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using server_test::clock_type;

// The program under test.
struct server_process : server_test::server_process
{
    explicit server_process(const std::vector<std::string>& arguments)
        : server_test::server_process(MV_SERVER_BINARY, arguments)
    {
    }
};

// Start-up under the sanitizers, on a loaded machine, takes well under this.
constexpr std::chrono::milliseconds start_limit{20000};

class ServerProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = platform::make_temp_folder("mv_server_program_");
        ASSERT_FALSE(m_folder.empty());
        m_folder += "/";
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    void write_config(const std::string& text) const
    {
        std::ofstream(m_folder + "server_config.xml", std::ios::binary) << text;
    }
    [[nodiscard]] std::string read_config() const
    {
        std::ifstream in(m_folder + "server_config.xml", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    [[nodiscard]] std::vector<std::string> arguments(const char* bind_ip = "127.0.0.1") const
    {
        return {"+server_dir", m_folder, "+bind_ip", bind_ip};
    }

    // Starts the program on this folder's configuration and waits for "Server created.".
    [[nodiscard]] std::unique_ptr<server_test::server_process> start()
    {
        return server_test::start_server(m_ports, m_folder, MV_SERVER_BINARY, arguments(), nullptr,
                                         start_limit);
    }

    std::string m_folder;
    server_test::port_lease m_ports;
};

// The names of the process's threads, one per line.
std::string thread_names(pid_t pid)
{
    std::string names;
    const std::filesystem::path tasks = std::filesystem::path("/proc") / std::to_string(pid) / "task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error))
    {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names += name + "\n";
    }
    return names;
}

TEST_F(ServerProgram, StartsPrintsItsLinesWritesItsConfigAndEndsCleanlyOnSigterm)
{
    ASSERT_NE(m_ports.port(), 0);
    write_config("<server_data port=\"" + std::to_string(m_ports.port()) + "\"/>");
    const auto started = start();
    server_test::server_process& server = *started;
    ASSERT_TRUE(server.started());
    ASSERT_TRUE(server.wait_for_output("Server created.\n", start_limit)) << server.output();
    const std::uint16_t port = m_ports.port();

    const std::string ports = std::to_string(port) + ", " + std::to_string(port + 1);
    const std::string& out = server.output();
    const std::size_t forward = out.find("Please forward ports: " + ports + "\n");
    const std::size_t starting = out.find("Starting server on ports " + ports + "...\n");
    const std::size_t created = out.find("Server created.\n");
    ASSERT_NE(forward, std::string::npos) << out;
    ASSERT_NE(starting, std::string::npos) << out;
    EXPECT_LT(forward, starting);
    EXPECT_LT(starting, created);
    // Not a terminal: no escape bytes.
    EXPECT_EQ(out.find('\x1b'), std::string::npos);

    // The loaded configuration was written back whole.
    const std::string config = read_config();
    EXPECT_NE(config.find("port=\"" + std::to_string(port) + "\""), std::string::npos) << config;
    EXPECT_NE(config.find("max_players=\"32\""), std::string::npos) << config;

    // The world container runs with its two workers.
    const std::string threads = thread_names(server.pid());
    EXPECT_NE(threads.find("physics\n"), std::string::npos) << threads;
    EXPECT_NE(threads.find("streaming\n"), std::string::npos) << threads;

    const auto signalled = clock_type::now();
    server.signal(SIGTERM);
    EXPECT_EQ(server.wait_exit(std::chrono::milliseconds(3000)), 0) << server.output();
    EXPECT_LT(clock_type::now() - signalled, std::chrono::milliseconds(3000));
    // The last line says so.
    const std::string& all = server.output();
    const std::string stopped = "\nServer stopped\n";
    EXPECT_TRUE(all.ends_with(stopped)) << all;
}

// A start that must fail: its arguments or configuration, and a line the output must hold.
struct failing_start
{
    const char* label;
    const char* bind_ip;
    // With "PORT" replaced by a free port.
    const char* config;
    const char* expected_output;
    // The configuration is refused before it is written back.
    bool config_untouched;
};

void PrintTo(const failing_start& c, std::ostream* out)
{
    *out << c.label;
}

class ServerProgramRefuses : public ServerProgram, public ::testing::WithParamInterface<failing_start>
{
};

TEST_P(ServerProgramRefuses, WithItsErrorLineAndAFailureStatus)
{
    const failing_start& c = GetParam();
    std::string config = c.config;
    if (const std::size_t at = config.find("PORT"); at != std::string::npos)
    {
        config.replace(at, 4, std::to_string(m_ports.port()));
    }
    write_config(config);
    server_process server(arguments(c.bind_ip));
    ASSERT_TRUE(server.started());
    const int status = server.wait_exit(start_limit);
    EXPECT_NE(status, 0);
    EXPECT_NE(status, -1) << "still running";
    EXPECT_NE(server.output().find(c.expected_output), std::string::npos) << server.output();
    EXPECT_EQ(server.output().find("Server created."), std::string::npos);
    EXPECT_EQ(server.output().find("Server stopped"), std::string::npos);
    if (c.config_untouched)
    {
        EXPECT_EQ(read_config(), config);
    }
}

const failing_start failing_starts[] = {
    {"malformed config", "127.0.0.1", "<server_data port=\"PORT\" name=\"x\"><admins></server_data>",
     "[ERROR] Server settings failed to parse correctly\n>> Please repair the server_config.xml and "
     "restart\n",
     true},
    {"bind ip with three pieces", "127.0.1", "<server_data port=\"PORT\"/>",
     "[ERROR] +bind_ip needs an IPv4 address a.b.c.d\n", true},
    {"port zero", "127.0.0.1", "<server_data port=\"0\"/>", "[ERROR] Port 0 is outside 1-65534", false},
    {"port above the range", "127.0.0.1", "<server_data port=\"65535\"/>",
     "[ERROR] Port 65535 is outside 1-65534", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, ServerProgramRefuses, ::testing::ValuesIn(failing_starts),
                         [](const auto& info) { return case_name(info.param.label); });

TEST_F(ServerProgram, RefusesAPortItCannotBind)
{
    const std::uint16_t port = m_ports.port();
    ASSERT_NE(port, 0);
    platform::udp_socket taken;
    ASSERT_TRUE(taken.open({platform::udp_loopback, port}));
    write_config("<server_data port=\"" + std::to_string(port) + "\"/>");
    server_process server(arguments());
    ASSERT_TRUE(server.started());
    EXPECT_EQ(server.wait_exit(start_limit), 1);
    EXPECT_NE(server.output().find("[ERROR] Could not bind port " + std::to_string(port) + "\n"),
              std::string::npos)
        << server.output();
}

// The harness's answer to a port that a process outside the tests took: one more start on another
// leased pair, written into the configuration.
TEST_F(ServerProgram, StartOnATakenPortIsRetriedOnceOnAnotherPair)
{
    const std::uint16_t first = m_ports.port();
    ASSERT_NE(first, 0);
    write_config("<server_data port=\"" + std::to_string(first) + "\"/>");
    platform::udp_socket taken;
    ASSERT_TRUE(taken.open({platform::udp_loopback, static_cast<std::uint16_t>(first + 1)}));
    const auto started = start();
    server_test::server_process& server = *started;
    ASSERT_TRUE(server.wait_for_output("Server created.\n", start_limit)) << server.output();
    EXPECT_NE(m_ports.port(), first);
    EXPECT_LT(m_ports.port(), server_test::ephemeral_range_start());
    EXPECT_NE(server.output().find("Starting server on ports " + std::to_string(m_ports.port()) + ", "),
              std::string::npos)
        << server.output();
    server.signal(SIGTERM);
    EXPECT_EQ(server.wait_exit(std::chrono::milliseconds(3000)), 0) << server.output();
}

// A new world is saved at once as "autosave_server", the default save name, and loaded by the
// next start; a save that cannot be loaded stops the start and is left as it was.
TEST_F(ServerProgram, SavesANewWorldLoadsItAgainAndRefusesABrokenSave)
{
    ASSERT_NE(m_ports.port(), 0);
    write_config("<server_data port=\"" + std::to_string(m_ports.port()) + "\"/>");
    const std::string scene = m_folder + "saves/autosave_server/scene.xml";
    {
        const auto started = start();
        server_test::server_process& server = *started;
        ASSERT_TRUE(server.wait_for_output("Server created.\n", start_limit)) << server.output();
        server.signal(SIGTERM);
        EXPECT_EQ(server.wait_exit(std::chrono::milliseconds(3000)), 0) << server.output();
    }
    ASSERT_TRUE(std::filesystem::is_regular_file(scene));
    {
        const auto started = start();
        server_test::server_process& server = *started;
        ASSERT_TRUE(server.wait_for_output("Server created.\n", start_limit)) << server.output();
        EXPECT_EQ(server.output().find("[ERROR]"), std::string::npos) << server.output();
        // Ctrl-C ends it in the same orderly way as SIGTERM.
        server.signal(SIGINT);
        EXPECT_EQ(server.wait_exit(std::chrono::milliseconds(3000)), 0) << server.output();
        EXPECT_NE(server.output().find("Server stopped\n"), std::string::npos) << server.output();
    }
    std::ofstream(scene, std::ios::binary | std::ios::trunc) << "not a scene";
    server_process server(arguments());
    EXPECT_EQ(server.wait_exit(start_limit), 1) << server.output();
    EXPECT_NE(server.output().find("[ERROR] Save \"autosave_server\" cannot be loaded"), std::string::npos)
        << server.output();
    EXPECT_EQ(server.output().find("Server created."), std::string::npos);
    std::ifstream in(scene, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "not a scene");
}

// An empty key file is what a kill during the first start of older builds left: the next start
// makes a new key and says so; a key file with other bad contents still stops the start.
TEST_F(ServerProgram, EmptyIdentityKeyIsReplacedAndADamagedOneStopsTheStart)
{
    ASSERT_NE(m_ports.port(), 0);
    write_config("<server_data port=\"" + std::to_string(m_ports.port()) + "\"/>");
    const std::string key = m_folder + "server_identity.key";
    std::ofstream(key, std::ios::binary).flush();
    {
        const auto started = start();
        server_test::server_process& server = *started;
        ASSERT_TRUE(server.wait_for_output("Server created.\n", start_limit)) << server.output();
        EXPECT_NE(server.output().find("The server identity key " + key + " was empty; a new key was made\n"),
                  std::string::npos)
            << server.output();
        server.signal(SIGTERM);
        EXPECT_EQ(server.wait_exit(std::chrono::milliseconds(3000)), 0) << server.output();
    }
    EXPECT_EQ(std::filesystem::file_size(key), 64u);

    std::ofstream(key, std::ios::binary | std::ios::trunc) << "short";
    server_process server(arguments());
    EXPECT_EQ(server.wait_exit(start_limit), 1) << server.output();
    EXPECT_NE(server.output().find("[ERROR] The server identity key " + key + " cannot be used\n"),
              std::string::npos)
        << server.output();
    EXPECT_EQ(std::filesystem::file_size(key), 5u);
}

} // namespace
