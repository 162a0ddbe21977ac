#pragma once
// Test support: the server program started with its output on a pipe, and free loopback ports.

#include "engine/platform/udp_socket.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace server_test
{

using clock_type = std::chrono::steady_clock;

// A game port whose query port (one above) is free as well.
inline std::uint16_t free_port_pair()
{
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        platform::udp_socket game;
        if (!game.open({platform::udp_loopback, 0}))
        {
            continue;
        }
        const std::uint16_t port = game.local_address().port;
        if (port >= 65534)
        {
            continue;
        }
        platform::udp_socket query;
        if (query.open({platform::udp_loopback, static_cast<std::uint16_t>(port + 1)}))
        {
            return port;
        }
    }
    return 0;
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

    // Reads output until it holds `text` or the time is up.
    bool wait_for_output(const std::string& text, std::chrono::milliseconds limit)
    {
        const auto end = clock_type::now() + limit;
        while (m_output.find(text) == std::string::npos)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - clock_type::now());
            if (left.count() <= 0 || !read_some(static_cast<int>(left.count())))
            {
                return m_output.find(text) != std::string::npos;
            }
        }
        return true;
    }

    void signal(int number) { kill(m_pid, number); }

    // The exit status once the process ended within the limit; -1 otherwise.
    int wait_exit(std::chrono::milliseconds limit)
    {
        const auto end = clock_type::now() + limit;
        while (clock_type::now() < end)
        {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid)
            {
                m_exited = true;
                while (read_some(0))
                {
                }
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            read_some(10);
        }
        return -1;
    }

    [[nodiscard]] const std::string& output() const { return m_output; }
    [[nodiscard]] pid_t pid() const { return m_pid; }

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
            return false;
        }
        m_output.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t m_pid = -1;
    int m_output_fd = -1;
    std::string m_output;
    bool m_exited = false;
};

} // namespace server_test
