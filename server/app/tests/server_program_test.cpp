// Starts the real server program in a temporary folder, on loopback and free ports.

#include "engine/core/tests/case_name.h"
#include "engine/platform/files.h"
#include "server_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <poll.h>
#include <span>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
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
    // The renderer's assets load at the build as on a client: the creature meshes say so once
    // (how many depends on the data folder), the rest (files the data lacks) quietly.
    const std::size_t creature_line = out.find("Creature meshes: ");
    ASSERT_NE(creature_line, std::string::npos) << out;
    EXPECT_NE(out.find(" of 105 kinds loaded\n", creature_line), std::string::npos) << out;
    EXPECT_EQ(out.find("Creature meshes: ", creature_line + 1), std::string::npos) << out;
    EXPECT_EQ(out.find("Render assets"), std::string::npos) << out;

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

// A start with its arguments and configuration, and what it must give: its exit status and its
// output, with the configuration file left byte for byte as it was.
struct start_case
{
    const char* label;
    // "FOLDER" stands for the test's server folder (with its '/').
    std::vector<std::string> arguments;
    // With "PORT" replaced by a free port.
    const char* config;
    // The whole output, or its start for a case that sets `output_starts`; for a case that starts
    // (status 0 with "Server created."), a line the output holds.
    const char* output;
    int status;
    bool output_starts = false;
};

void PrintTo(const start_case& c, std::ostream* out)
{
    *out << c.label;
}

class ServerProgramStart : public ServerProgram, public ::testing::WithParamInterface<start_case>
{
};

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::vector<std::string> folder_entries(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_P(ServerProgramStart, EndsWithItsStatusAndOneLineAndLeavesTheConfigurationAsItWas)
{
    const start_case& c = GetParam();
    ASSERT_NE(m_ports.port(), 0);
    const std::string config = replaced(c.config, "PORT", std::to_string(m_ports.port()));
    write_config(config);
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments)
    {
        arguments.push_back(replaced(argument, "FOLDER", m_folder));
    }
    const std::string output = replaced(c.output, "FOLDER", m_folder);
    server_process server(arguments);
    ASSERT_TRUE(server.started());
    if (c.status == 0 && output.starts_with("Server created."))
    {
        ASSERT_TRUE(server.wait_for_output(output, start_limit)) << server.output();
        server.signal(SIGTERM);
        EXPECT_EQ(server.wait_exit(std::chrono::milliseconds(3000)), 0) << server.output();
        EXPECT_EQ(server.output().find("[ERROR]"), std::string::npos) << server.output();
        return;
    }
    EXPECT_EQ(server.wait_exit(start_limit), c.status) << server.output();
    if (c.output_starts)
    {
        EXPECT_TRUE(server.output().starts_with(output)) << server.output();
        if (c.status != 0)
        {
            EXPECT_EQ(std::count(server.output().begin(), server.output().end(), '\n'), 1) << server.output();
        }
    }
    else
    {
        EXPECT_EQ(server.output(), output);
    }
    EXPECT_EQ(read_config(), config);
    // Nothing else was made in the folder: no identity key, no save, no crash report; only the
    // lock file of a start that took the folder stays.
    std::vector<std::string> entries = folder_entries(m_folder);
    std::erase(entries, std::string("server.lock"));
    EXPECT_EQ(entries, std::vector<std::string>{"server_config.xml"});
}

const std::vector<std::string> plain_arguments{"+server_dir", "FOLDER", "+bind_ip", "127.0.0.1"};

const start_case start_cases[] = {
    {"a good configuration", plain_arguments,
     "<?xml version=\"1.0\"?>\n<server_data port=\"PORT\" max_players=\"1\" sunrise=\"0.01\" "
     "sunset=\"0.99\" physics_timestep=\"60\" fish_spawn_rate=\"0\" sharks=\"true\">\n"
     "\t<day_night_length>1440</day_night_length>\n</server_data>\n",
     "Server created.\n", 0},
    {"malformed config", plain_arguments, "<server_data port=\"PORT\" name=\"x\"><admins></server_data>",
     "[ERROR] Server settings failed to parse correctly\n>> Please repair the server_config.xml and "
     "restart\n",
     1},
    {"port not a number", plain_arguments, "<server_data port=\"abc\"/>",
     "[ERROR] server_config.xml line 1: port \"abc\" is not a whole number from 1 to 65534\n", 1},
    {"port negative", plain_arguments, "<server_data port=\"-5\"/>",
     "[ERROR] server_config.xml line 1: port \"-5\" is not a whole number from 1 to 65534\n", 1},
    {"port zero", plain_arguments, "<server_data port=\"0\"/>",
     "[ERROR] server_config.xml line 1: port \"0\" is not a whole number from 1 to 65534\n", 1},
    {"port above the range", plain_arguments, "<server_data port=\"65535\"/>",
     "[ERROR] server_config.xml line 1: port \"65535\" is not a whole number from 1 to 65534\n", 1},
    {"max_players not a number", plain_arguments,
     "<server_data port=\"PORT\"\n             max_players=\"abc\"/>",
     "[ERROR] server_config.xml line 2: max_players \"abc\" is not a whole number from 1 to 32\n", 1},
    {"an empty configuration", plain_arguments, "",
     "[ERROR] server_config.xml line 1: the file is empty; remove it to start with the defaults\n", 1},
    {"a misspelt root element", plain_arguments, "<server_dat port=\"PORT\" password=\"x\"/>",
     "[ERROR] server_config.xml line 1: the root element \"server_dat\" is not server_data\n", 1},
    {"a port with a blank", plain_arguments, "<server_data port=\" 123\"/>",
     "[ERROR] server_config.xml line 1: port \" 123\" is not a whole number from 1 to 65534\n", 1},
    {"a base island outside the tiles", plain_arguments,
     "<server_data port=\"PORT\" base_island=\"../server_config.xml\"/>",
     "[ERROR] server_config.xml line 1: base_island \"../server_config.xml\" is not a file under "
     "rom/data/tiles/\n",
     1},
    {"a name that is not UTF-8", plain_arguments,
     "<server_data port=\"PORT\"\n             name=\"caf\xC3\"/>",
     "[ERROR] server_config.xml line 2: name is not valid UTF-8 text\n", 1},
    {"a password that is not UTF-8", plain_arguments, "<server_data port=\"PORT\" password=\"\xFF\xFE\"/>",
     "[ERROR] server_config.xml line 1: password is not valid UTF-8 text\n", 1},
    {"bind ip given twice",
     {"+server_dir", "FOLDER", "+bind_ip", "127.0.0.1", "+bind_ip", "127.0.0.2"},
     "<server_data port=\"PORT\"/>",
     "[ERROR] Option +bind_ip is given twice; --help lists the options\n",
     2},
    {"bind ip with three pieces",
     {"+server_dir", "FOLDER", "+bind_ip", "127.0.1"},
     "<server_data port=\"PORT\"/>",
     "[ERROR] +bind_ip needs an IPv4 address a.b.c.d\n",
     2},
    {"bind ip with a piece above 255",
     {"+server_dir", "FOLDER", "+bind_ip", "999.1.1.1"},
     "<server_data port=\"PORT\"/>",
     "[ERROR] +bind_ip needs an IPv4 address a.b.c.d\n",
     2},
    {"bind ip without its value",
     {"+server_dir", "FOLDER", "+bind_ip"},
     "<server_data port=\"PORT\"/>",
     "[ERROR] Option +bind_ip needs a value; --help lists the options\n",
     2},
    {"a port above the range",
     {"+server_dir", "FOLDER", "+bind_ip", "127.0.0.1", "+port", "65535"},
     "<server_data port=\"PORT\"/>",
     "[ERROR] +port needs a whole number 1-65534\n",
     2},
    {"misspelt option",
     {"+serverdir", "FOLDER", "+bind_ip", "127.0.0.1"},
     "<server_data port=\"PORT\"/>",
     "[ERROR] Unknown option \"+serverdir\"; --help lists the options\n",
     2},
    {"help",
     {"--help"},
     "<server_data port=\"PORT\"/>",
     "Usage: marlinvale_server [+server_dir <folder>] [+bind_ip <a.b.c.d>] [+port <1-65534>] [+safe]\n",
     0,
     true},
    {"short help",
     {"+server_dir", "FOLDER", "-h"},
     "<server_data port=\"PORT\"/>",
     "Usage: marlinvale_server [+server_dir <folder>] [+bind_ip <a.b.c.d>] [+port <1-65534>] [+safe]\n",
     0,
     true},
    {"server folder below a file",
     {"+server_dir", "FOLDERserver_config.xml/below", "+bind_ip", "127.0.0.1"},
     "<server_data port=\"PORT\"/>",
     "[ERROR] The server folder FOLDERserver_config.xml/below/ cannot be written: Not a directory\n",
     1},
    // A folder that takes no new entries, even for root.
    {"read-only server folder",
     {"+server_dir", "/proc/self", "+bind_ip", "127.0.0.1"},
     "<server_data port=\"PORT\"/>",
     "[ERROR] The server folder /proc/self/ cannot be written: ",
     1,
     true},
};

INSTANTIATE_TEST_SUITE_P(Cases, ServerProgramStart, ::testing::ValuesIn(start_cases),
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

// Sends info queries to the query port until one is answered (with a challenge): the main loop
// answers them, so an answer means the loop runs.
bool query_answered(std::uint16_t game_port, std::chrono::milliseconds limit)
{
    platform::udp_socket socket;
    if (!socket.open({platform::udp_loopback, 0}))
    {
        return false;
    }
    static constexpr char request[] = "\xFF\xFF\xFF\xFF"
                                      "TServer Info Query";
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(request), sizeof request);
    const auto end = clock_type::now() + limit;
    while (clock_type::now() < end)
    {
        (void)socket.send_to({platform::udp_loopback, static_cast<std::uint16_t>(game_port + 1)}, bytes);
        if (socket.wait_readable(100))
        {
            std::array<std::uint8_t, 64> answer{};
            platform::udp_address from;
            if (socket.receive(answer, from) == 9)
            {
                return true;
            }
        }
    }
    return false;
}

// Reads what the named pipe holds until the writer closes it or the time is up.
std::string read_until_closed(int fd, std::chrono::milliseconds limit)
{
    std::string text;
    const auto end = clock_type::now() + limit;
    while (clock_type::now() < end)
    {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
        {
            continue;
        }
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0)
        {
            break;
        }
        if (n > 0)
        {
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    return text;
}

// The server's console is a named pipe. Its reader goes away once the first line is read, as
// "| head -1" would, while the server writes its further start lines and, in its first loop
// iteration, one more: those lines are lost, the server goes on. A reader that comes back later
// gets the rest, and SIGTERM still ends the server in order.
TEST_F(ServerProgram, AConsoleThatGoesAwayEndsNothingAndSigtermStillStopsItInOrder)
{
    const std::uint16_t port = m_ports.port();
    ASSERT_NE(port, 0);
    write_config("<server_data port=\"" + std::to_string(port) + "\"/>");
    const std::string fifo_folder = platform::make_temp_folder("mv_server_console_");
    ASSERT_FALSE(fifo_folder.empty());
    const std::string fifo = fifo_folder + "/console";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, fifo.c_str(), O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<std::string> arguments{MV_SERVER_BINARY};
    for (const std::string& argument : this->arguments())
    {
        arguments.push_back(argument);
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments)
    {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, MV_SERVER_BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
    const auto kill_on_exit = [](pid_t* child)
    {
        if (*child > 0 && waitpid(*child, nullptr, WNOHANG) == 0)
        {
            kill(*child, SIGKILL);
            waitpid(*child, nullptr, 0);
        }
    };
    const std::unique_ptr<pid_t, decltype(kill_on_exit)> guard(&pid, kill_on_exit);

    // The first line, then the reader goes.
    std::string first;
    const auto end = clock_type::now() + start_limit;
    while (first.find('\n') == std::string::npos && clock_type::now() < end)
    {
        pollfd p{reader, POLLIN, 0};
        char c = 0;
        if (poll(&p, 1, 50) > 0 && read(reader, &c, 1) == 1)
        {
            first += c;
        }
    }
    ASSERT_NE(first.find('\n'), std::string::npos) << first;
    close(reader);
    // Two answers: the first loop iteration, which writes "Connected to steam", is over.
    ASSERT_TRUE(query_answered(port, start_limit));
    ASSERT_TRUE(query_answered(port, std::chrono::milliseconds(3000)));
    ASSERT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the server ended";

    reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    kill(pid, SIGTERM);
    const std::string rest = read_until_closed(reader, std::chrono::milliseconds(5000));
    close(reader);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    pid = -1;
    EXPECT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    EXPECT_TRUE(rest.ends_with("Server stopped\n")) << rest;
    EXPECT_FALSE(std::filesystem::exists(m_folder + "working_server"));
    std::error_code ec;
    std::filesystem::remove_all(fifo_folder, ec);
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

// A world that cannot be kept is not started: the first save fails with its one line and the
// status is 1.
TEST_F(ServerProgram, ANewWorldThatCannotBeSavedStopsTheStart)
{
    ASSERT_NE(m_ports.port(), 0);
    write_config("<server_data port=\"" + std::to_string(m_ports.port()) + "\"/>");
    std::filesystem::create_directories(m_folder + "saves");
    std::ofstream(m_folder + "saves/autosave_server", std::ios::binary) << "a file";
    server_process server(arguments());
    ASSERT_TRUE(server.started());
    EXPECT_EQ(server.wait_exit(start_limit), 1) << server.output();
    const std::string& all = server.output();
    EXPECT_EQ(all.find("Server created."), std::string::npos) << all;
    std::size_t errors = 0;
    for (std::size_t at = all.find("[ERROR]"); at != std::string::npos; at = all.find("[ERROR]", at + 1))
    {
        ++errors;
    }
    EXPECT_EQ(errors, 1u) << all;
    EXPECT_NE(all.find("[ERROR] Save \"autosave_server\" failed: "), std::string::npos) << all;
    std::ifstream in(m_folder + "saves/autosave_server", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "a file");
}

// Without +server_dir the folder comes from XDG_DATA_HOME; one that names a file stops the start
// with a line naming it, and nothing is written into the working directory.
TEST_F(ServerProgram, AnUnusableDataFolderStopsTheStartAndTheWorkingDirectoryStaysUntouched)
{
    const std::string file = m_folder + "not_a_folder";
    std::ofstream(file, std::ios::binary) << "x";
    const std::string work = m_folder + "work/";
    std::filesystem::create_directories(work);
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old != nullptr ? old : "";
    setenv("XDG_DATA_HOME", file.c_str(), 1);
    server_test::server_process server(MV_SERVER_BINARY, {"+bind_ip", "127.0.0.1"}, work.c_str());
    if (old != nullptr)
    {
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    }
    else
    {
        unsetenv("XDG_DATA_HOME");
    }
    ASSERT_TRUE(server.started());
    EXPECT_EQ(server.wait_exit(start_limit), 1) << server.output();
    EXPECT_EQ(server.output(),
              "[ERROR] The server folder " + file + "/Marlinvale/ cannot be written: Not a directory\n");
    EXPECT_TRUE(folder_entries(work).empty());
}

// The folder is one server's, whatever its address: a second server on it stops with one line and
// touches nothing of the first's; the first runs on and ends in order.
TEST_F(ServerProgram, ASecondServerOnTheSameFolderStopsWhateverItsAddress)
{
    ASSERT_NE(m_ports.port(), 0);
    write_config("<server_data port=\"" + std::to_string(m_ports.port()) + "\"/>");
    const auto started = start();
    server_test::server_process& first = *started;
    ASSERT_TRUE(first.wait_for_output("Server created.\n", start_limit)) << first.output();
    const std::vector<std::string> before = folder_entries(m_folder + "working_server");
    ASSERT_FALSE(before.empty());
    const std::string config = read_config();
    {
        server_process second(arguments("127.0.0.2"));
        ASSERT_TRUE(second.started());
        EXPECT_EQ(second.wait_exit(start_limit), 1) << second.output();
        EXPECT_EQ(second.output(), "[ERROR] The server folder " + m_folder +
                                       " is in use by another server (it holds server.lock)\n");
    }
    EXPECT_EQ(folder_entries(m_folder + "working_server"), before);
    EXPECT_EQ(read_config(), config);
    first.signal(SIGTERM);
    EXPECT_EQ(first.wait_exit(std::chrono::milliseconds(3000)), 0) << first.output();
}

// A linked "server_config.xml" stays a link: the rewrite goes to the file it names.
TEST_F(ServerProgram, ALinkedConfigurationIsWrittenThroughToItsFile)
{
    ASSERT_NE(m_ports.port(), 0);
    const std::string kept = m_folder + "kept/";
    std::filesystem::create_directories(kept);
    std::ofstream(kept + "config.xml", std::ios::binary)
        << "<server_data port=\"" + std::to_string(m_ports.port()) + "\" name=\"linked\"/>";
    std::filesystem::create_symlink("kept/config.xml", m_folder + "server_config.xml");
    const auto started = start();
    server_test::server_process& server = *started;
    ASSERT_TRUE(server.wait_for_output("Server created.\n", start_limit)) << server.output();
    server.signal(SIGTERM);
    EXPECT_EQ(server.wait_exit(std::chrono::milliseconds(3000)), 0) << server.output();
    EXPECT_TRUE(std::filesystem::is_symlink(m_folder + "server_config.xml"));
    std::ifstream in(kept + "config.xml", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The rewrite: every setting, the name as read.
    EXPECT_NE(text.find("name=\"linked\""), std::string::npos) << text;
    EXPECT_NE(text.find("max_players=\"32\""), std::string::npos) << text;
    EXPECT_EQ(folder_entries(kept), std::vector<std::string>{"config.xml"});
}

} // namespace
