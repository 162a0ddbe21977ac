// The client program end to end: a real server on loopback, `marlinvale --join 127.0.0.1:PORT
// --frames 30 --screenshot ...` under the display of the GL tests, the player entering the world and
// the picture it wrote; then the same with --host, whose child server must not outlive the run.

#include "client/tests/client_end_to_end_support.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

namespace
{

using namespace std::chrono_literals;
using namespace client_end_to_end;

// Processes whose command line mentions the folder.
std::vector<pid_t> processes_naming(const std::string& folder)
{
    // Walks /proc and matches the folder against each process's full command line, so a process is
    // found by any argument that holds a path inside the folder.
    std::vector<pid_t> found;
    DIR* proc = ::opendir("/proc");
    // If /proc can't be opened the entry is null at once, the loop never runs and the list stays
    // empty.
    while (dirent* entry = proc != nullptr ? ::readdir(proc) : nullptr)
    {
        // atoi gives 0 for names that don't start with a digit, such as "self" or "meminfo", so
        // the test below drops them along with the calling process.
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0 || pid == ::getpid())
            continue;
        // The kernel separates the arguments with NUL bytes, which std::string keeps, so find
        // still reaches the later ones. A process that ended since readdir reads as an empty
        // string and doesn't match.
        std::ifstream in(std::string("/proc/") + entry->d_name + "/cmdline", std::ios::binary);
        const std::string cmdline{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (cmdline.find(folder) != std::string::npos)
            found.push_back(pid);
    }
    if (proc != nullptr)
        ::closedir(proc);
    return found;
}

class ClientJoinEndToEnd : public client_end_to_end::client_fixture
{
};

} // namespace

TEST_F(ClientJoinEndToEnd, JoinsAServerDrawsItsStatusLineAndLeaves)
{
    const std::uint16_t port = host_free_port();
    ASSERT_NE(port, 0);
    std::unique_ptr<client_test_process> started = start_server(port);
    client_test_process& server = *started;
    // start_server reports a missing announcement with EXPECT and still returns the process, so
    // this check is what ends the test early.
    ASSERT_FALSE(HasFailure());

    const std::string picture = std::string(MV_CLIENT_OUTPUT) + "/joined_text.png";
    // The output folder outlives the fixture's temporary one; a picture left by an earlier run
    // could otherwise pass for this run's.
    std::filesystem::remove(picture);
    auto client =
        run_client({"--join", "127.0.0.1:" + std::to_string(port), "--frames", "30", "--screenshot", picture},
                   "client.log");
    // Empty when the time runs out, hence the assertion before the value is read.
    const std::optional<int> status = client->wait(60s);
    ASSERT_TRUE(status.has_value()) << "the client did not exit within 60 s:\n" << client->output();
    EXPECT_EQ(*status, 0) << client->output();
    EXPECT_NE(client->output().find("marlinvale: Joined 127.0.0.1:" + std::to_string(port)),
              std::string::npos)
        << client->output();
    EXPECT_NE(client->output().find("marlinvale: In world 127.0.0.1:" + std::to_string(port)),
              std::string::npos)
        << client->output();
    expect_game_view_picture(picture, "In world 127.0.0.1:" + std::to_string(port));
    // Every program the renderer's setup asked for built and linked on this driver, and no shader line.
    const std::string out = client->output();
    // The matches hold iterators into `out`, so the text has to be a named string that outlives
    // them.
    std::smatch renderer;
    EXPECT_TRUE(
        std::regex_search(out, renderer, std::regex("(?:^|\n)Renderer: ([0-9]+) programs, 0 failed\n")))
        << out;
    // EXPECT_TRUE doesn't end the test: after a failed search there is no group 1, and stoi would
    // throw on the empty text.
    if (!renderer.empty())
        EXPECT_GE(std::stoi(renderer[1].str()), 78) << out;
    EXPECT_EQ(out.find("shader "), std::string::npos) << out;
    // Every frame drew without a GL error.
    EXPECT_EQ(out.find("GL errors"), std::string::npos) << out;
    // The server hears the leave at once: the client sends a disconnect.
    EXPECT_TRUE(server.wait_for_output("Player \"Player\" left", 10s)) << server.output();
    (void)server.stop(30s);
    // Taken after the stop, so the counts include what the server wrote while shutting down.
    const std::string console = server.output();
    EXPECT_EQ(count_of(console, "Player \"Player\" joined as peer"), 1u) << console;
    EXPECT_EQ(count_of(console, "Player \"Player\" left"), 1u) << console;
    // A missing leave line would give npos on the right and pass here; the count above catches
    // that case.
    EXPECT_LT(console.find("joined as peer"), console.find("Player \"Player\" left"));
}

TEST_F(ClientJoinEndToEnd, ARefusedJoinShowsTheServersReasonAndEndsWithStatusThree)
{
    const std::uint16_t port = host_free_port();
    ASSERT_NE(port, 0);
    std::unique_ptr<client_test_process> server = start_server(port, "password=\"tide\"");
    ASSERT_FALSE(HasFailure());
    const std::string picture = std::string(MV_CLIENT_OUTPUT) + "/refused_text.png";
    std::filesystem::remove(picture);
    // --join also starts the wardrobe watcher, which finds nothing to click after a refusal;
    // TearDown's stop flag ends its wait.
    auto client = run_client({"--join", "127.0.0.1:" + std::to_string(port), "--password", "reef", "--frames",
                              "5", "--screenshot", picture},
                             "client.log");
    const std::optional<int> status = client->wait(60s);
    ASSERT_TRUE(status.has_value()) << client->output();
    EXPECT_EQ(*status, 3) << client->output();
    EXPECT_NE(client->output().find("marlinvale: Refused: Invalid password"), std::string::npos)
        << client->output();
    // No world is drawn after a refusal, so each pixel outside the text must equal the plain clear
    // colour.
    expect_status_picture(picture, "Refused: Invalid password");
    (void)server->stop(30s);
}

TEST_F(ClientJoinEndToEnd, HostsItsOwnServerJoinsItAndLeavesNoServerBehind)
{
    const std::string picture = std::string(MV_CLIENT_OUTPUT) + "/joined_text_host.png";
    std::filesystem::remove(picture);
    // The host's server reads its folder's configuration: one world in calm air, so the picture's
    // sky does not follow a random seed's weather.
    const std::string host_folder = m_root + "/xdg/Marlinvale/host/";
    std::filesystem::create_directories(host_folder);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the client starts.
    std::ofstream(host_folder + "server_config.xml", std::ios::binary)
        << "<server_data seed=\"7\" override_weather=\"true\"/>";
    auto client = run_client({"--host", "--frames", "30", "--screenshot", picture}, "client.log");
    const std::optional<int> status = client->wait(90s);
    ASSERT_TRUE(status.has_value()) << "the client did not exit:\n" << client->output();
    EXPECT_EQ(*status, 0) << client->output();
    std::smatch joined;
    const std::string out = client->output();
    // With --host the test doesn't choose the port; it is captured from the console here and
    // completes the expected status text below.
    ASSERT_TRUE(std::regex_search(out, joined, std::regex("Joined 127\\.0\\.0\\.1:([0-9]+)"))) << out;
    const std::string server_log = m_root + "/xdg/Marlinvale/host/server.log";
    std::ifstream in(server_log);
    const std::string console{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(count_of(console, "Player \"Player\" joined as peer"), 1u) << console;
    EXPECT_EQ(count_of(console, "Player \"Player\" left"), 1u) << console;
    // The client has already exited, so a match would be a process left running with a path under
    // m_root in its command line.
    EXPECT_TRUE(processes_naming(m_root).empty());
    expect_game_view_picture(picture, "In world 127.0.0.1:" + joined[1].str());
}

TEST_F(ClientJoinEndToEnd, WithoutADisplayItNamesWhatItFoundAndEndsWithStatusOne)
{
    // Started directly because run_client has no way to pass the two emptied display variables.
    auto client = std::make_unique<client_test_process>(
        MV_CLIENT_BINARY, std::vector<std::string>{"--frames", "1"}, m_root + "/client.log",
        std::vector<std::string>{"XDG_DATA_HOME=" + m_root + "/xdg", "DISPLAY=", "WAYLAND_DISPLAY="});
    const std::optional<int> status = client->wait(30s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 1);
    const std::string out = client->output();
    EXPECT_NE(out.find("marlinvale: no display: "), std::string::npos) << out;
    EXPECT_EQ(count_of(out, "\n"), 1u) << out;
}

TEST_F(ClientJoinEndToEnd, AWrongCommandLineEndsWithStatusTwoAndOneLine)
{
    // One bad value for a known option and one unknown option; main prints the parse error and
    // returns 2 before it constructs the application.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--join", "300.1.1.1"}, std::vector<std::string>{"--frobnicate"}})
    {
        auto client = run_client(arguments, "client.log");
        const std::optional<int> status = client->wait(30s);
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 2);
        EXPECT_EQ(count_of(client->output(), "\n"), 1u) << client->output();
    }
}
