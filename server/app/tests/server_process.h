#pragma once
// Test support: the server program started with its output on a pipe, and leased loopback ports.

#include "engine/platform/udp_socket.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <poll.h>
#include <random>
#include <regex>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace server_test
{

using clock_type = std::chrono::steady_clock;

// While it lives, programs started get a small address-sanitizer quarantine: what the sanitizer
// keeps of freed memory (to catch late uses) is no memory the server holds, and a test that reads
// the server's resident size must not count it.
class small_sanitizer_quarantine
{
public:
    small_sanitizer_quarantine()
    {
        const char* options = std::getenv("ASAN_OPTIONS");
        m_had = options != nullptr;
        m_saved = m_had ? options : "";
        setenv("ASAN_OPTIONS", (m_saved + (m_saved.empty() ? "" : ":") + "quarantine_size_mb=1").c_str(), 1);
    }
    ~small_sanitizer_quarantine()
    {
        if (m_had)
            setenv("ASAN_OPTIONS", m_saved.c_str(), 1);
        else
            unsetenv("ASAN_OPTIONS");
    }
    small_sanitizer_quarantine(const small_sanitizer_quarantine&) = delete;
    small_sanitizer_quarantine& operator=(const small_sanitizer_quarantine&) = delete;

private:
    bool m_had = false;
    std::string m_saved;
};

// The lowest port of the system's ephemeral range (where sockets bound to port 0 land).
inline std::uint16_t ephemeral_range_start()
{
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    unsigned low = 0;
    if (range >> low && low > 2048 && low <= 65535)
    {
        return static_cast<std::uint16_t>(low);
    }
    return 32768;
}

// A game port with its query port (one above), both below the ephemeral range, so that no socket
// bound to port 0 anywhere can take them, and held for the lease's life: a lock file per pair keeps
// other test processes off it, across restarts of the server on the same ports. Port 0 when no pair
// could be had.
class port_lease
{
public:
    port_lease() { renew(); }
    ~port_lease() { release(); }
    port_lease(const port_lease&) = delete;
    port_lease& operator=(const port_lease&) = delete;

    [[nodiscard]] std::uint16_t port() const { return m_port; }

    // Gives up the pair held and leases another one. False when none was found.
    bool renew()
    {
        const std::uint16_t held = m_port;
        release();
        const int top = ephemeral_range_start() - 2;
        const int bottom = std::min(20000, top / 2);
        std::error_code error;
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path(error) / "marlinvale_test_ports";
        std::filesystem::create_directories(folder, error);
        std::random_device entropy;
        std::mt19937 random(entropy() ^ static_cast<unsigned>(getpid()));
        std::uniform_int_distribution<int> pick(bottom / 2, top / 2);
        for (int attempt = 0; attempt < 200; ++attempt)
        {
            const auto port = static_cast<std::uint16_t>(2 * pick(random));
            if (port == held)
            {
                continue;
            }
            const std::string lock = (folder / ("pair_" + std::to_string(port) + ".lock")).string();
            const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            if (fd < 0)
            {
                continue;
            }
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
            {
                ::close(fd);
                continue;
            }
            platform::udp_socket game;
            platform::udp_socket query;
            if (game.open({platform::udp_loopback, port}) &&
                query.open({platform::udp_loopback, static_cast<std::uint16_t>(port + 1)}))
            {
                m_lock_fd = fd;
                m_port = port;
                return true;
            }
            ::close(fd);
        }
        return false;
    }

private:
    void release()
    {
        if (m_lock_fd >= 0)
        {
            ::close(m_lock_fd);
        }
        m_lock_fd = -1;
        m_port = 0;
    }

    int m_lock_fd = -1;
    std::uint16_t m_port = 0;
};

// Sets the port attribute of the "server_config.xml" at path.
inline bool set_config_port(const std::string& path, std::uint16_t port)
{
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
        {
            return false;
        }
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::regex attribute(R"((\s)port="[0-9]*")");
    if (!std::regex_search(text, attribute))
    {
        return false;
    }
    text = std::regex_replace(text, attribute, "$1port=\"" + std::to_string(port) + "\"",
                              std::regex_constants::format_first_only);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return true;
}

// `path` when it names an executable file; empty otherwise (no path, a folder, a file gone or
// not executable).
inline std::string executable_file(const char* path)
{
    std::error_code error;
    if (path == nullptr || *path == '\0' || !std::filesystem::is_regular_file(path, error) ||
        ::access(path, X_OK) != 0)
    {
        return {};
    }
    return path;
}

// The release build of the program when MV_RELEASE_SERVER_BINARY names an executable file
// (`tools/dev.sh test` sets it to build/release's); empty otherwise. Read once per process.
inline const std::string& release_server_binary()
{
    static const std::string path = executable_file(std::getenv("MV_RELEASE_SERVER_BINARY"));
    return path;
}

// The program for a suite that plays the game over game time (vehicles, fires, weather, creatures,
// add-on play): the release build when one is named (above), which ticks several times faster,
// else `sanitized`. Suites about hostile or malformed input, the handshake and sessions, or
// limits under abuse start the sanitized build always.
inline const char* gameplay_server_binary(const char* sanitized)
{
    const std::string& release = release_server_binary();
    return release.empty() ? sanitized : release.c_str();
}
#ifdef MV_SERVER_BINARY
inline const char* gameplay_server_binary()
{
    return gameplay_server_binary(MV_SERVER_BINARY);
}
#endif

// Writes one line naming `binary` the first time a process starts it, so that a test's log shows
// which build of the server it ran.
inline void note_server_binary(const char* binary)
{
    static std::mutex guard;
    static std::set<std::string> named;
    const std::lock_guard lock(guard);
    if (named.insert(binary).second)
    {
        const bool release = !release_server_binary().empty() && release_server_binary() == binary;
        std::printf("[ program  ] %s%s\n", binary, release ? " (release build)" : "");
        std::fflush(stdout);
    }
}

// The program running with its standard output (and errors) on a pipe.
class server_process
{
public:
    // Started in `working_folder` when one is given (the game data "rom/" is read from there),
    // else in the test's own folder.
    server_process(const char* binary, const std::vector<std::string>& arguments,
                   const char* working_folder = nullptr)
    {
        note_server_binary(binary);
        int fds[2];
        if (pipe(fds) != 0)
        {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        if (working_folder != nullptr)
        {
            posix_spawn_file_actions_addchdir_np(&actions, working_folder);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary));
        for (const std::string& argument : arguments)
        {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, binary, &actions, nullptr, argv.data(), environ) != 0)
        {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        m_output_fd = fds[0];
    }

    ~server_process()
    {
        if (m_pid > 0 && !m_exited)
        {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_output_fd >= 0)
        {
            close(m_output_fd);
        }
    }

    server_process(const server_process&) = delete;
    server_process& operator=(const server_process&) = delete;

    [[nodiscard]] bool started() const { return m_pid > 0; }

    // Reads output until it holds `text` or the time is up. A part of a millisecond left counts
    // as a whole one, so that a short limit still reads.
    bool wait_for_output(const std::string& text, std::chrono::milliseconds limit)
    {
        const auto end = clock_type::now() + limit;
        while (m_output.find(text) == std::string::npos)
        {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - clock_type::now());
            if (left.count() <= 0 || !read_some(static_cast<int>(left.count())))
            {
                return m_output.find(text) != std::string::npos;
            }
        }
        return true;
    }

    // Reads what the program has written so far without waiting (at most a few pipe buffers), so
    // that a program writing while its caller does other work never blocks on a full pipe.
    void read_available()
    {
        for (int chunk = 0; chunk < 64 && read_some(0); ++chunk)
        {
        }
    }

    // Nothing once the process was reaped: its number may belong to another process by then.
    void signal(int number)
    {
        if (m_pid > 0 && !m_exited)
        {
            kill(m_pid, number);
        }
    }

    // The exit status once the process ended within the limit (at once when it was reaped
    // before); -1 otherwise.
    int wait_exit(std::chrono::milliseconds limit)
    {
        const auto end = clock_type::now() + limit;
        while (!m_exited && clock_type::now() < end)
        {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid)
            {
                m_exited = true;
                m_exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                while (read_some(0))
                {
                }
                break;
            }
            // Once the output is closed the pipe is always readable: sleep between checks
            // instead of spinning on it while the process ends.
            if (m_output_closed)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            else
            {
                read_some(10);
            }
        }
        return m_exited ? m_exit_status : -1;
    }

    // Everything the program wrote so far: what waits in the pipe is read first, so a failure's
    // message shows the console up to that moment.
    [[nodiscard]] const std::string& output()
    {
        while (read_some(0))
        {
        }
        return m_output;
    }
    [[nodiscard]] pid_t pid() const { return m_pid; }
    // Every thread's stack of the running program, for a failure's message (empty without gdb).
    [[nodiscard]] std::string thread_stacks() const
    {
        const std::string command =
            "gdb -p " + std::to_string(m_pid) + " -batch -ex 'thread apply all bt' 2>/dev/null";
        std::string text;
        if (FILE* pipe = popen(command.c_str(), "r"))
        {
            char buffer[4096];
            std::size_t n = 0;
            while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
                text.append(buffer, n);
            pclose(pipe);
        }
        return text;
    }
    // The program's resident memory in KiB, from /proc; 0 when it cannot be read.
    [[nodiscard]] std::uint64_t resident_kib() const
    {
        std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
        std::string word;
        while (status >> word)
        {
            if (word == "VmRSS:")
            {
                std::uint64_t kib = 0;
                status >> kib;
                return kib;
            }
        }
        return 0;
    }

private:
    // False at the end of the output or when nothing came within the time.
    bool read_some(int timeout_ms)
    {
        pollfd p{m_output_fd, POLLIN, 0};
        if (poll(&p, 1, timeout_ms) <= 0)
        {
            return false;
        }
        char buffer[4096];
        const ssize_t n = read(m_output_fd, buffer, sizeof buffer);
        if (n <= 0)
        {
            m_output_closed = n == 0;
            return false;
        }
        m_output.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t m_pid = -1;
    int m_output_fd = -1;
    std::string m_output;
    bool m_exited = false;
    int m_exit_status = -1;
    bool m_output_closed = false;
};

// Starts the program on `server_folder` (its "server_config.xml" names the leased port) and waits
// up to `limit` for "Server created.". A start that could not bind its ports (a process outside the
// tests took one) is retried once on another leased pair, written into the configuration. The
// caller checks the output of the process it gets.
inline std::unique_ptr<server_process> start_server(port_lease& ports, const std::string& server_folder,
                                                    const char* binary,
                                                    const std::vector<std::string>& arguments,
                                                    const char* working_folder,
                                                    std::chrono::milliseconds limit)
{
    auto server = std::make_unique<server_process>(binary, arguments, working_folder);
    if (!server->started() || server->wait_for_output("Server created.\n", limit) ||
        server->wait_exit(limit) == -1 ||
        server->output().find("[ERROR] Could not bind") == std::string::npos || !ports.renew() ||
        !set_config_port(server_folder + "/server_config.xml", ports.port()))
    {
        return server;
    }
    server = std::make_unique<server_process>(binary, arguments, working_folder);
    if (server->started())
    {
        (void)server->wait_for_output("Server created.\n", limit);
    }
    return server;
}

} // namespace server_test
