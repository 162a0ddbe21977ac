#pragma once
// Test support: a program started with its output in a file and its own environment additions,
// waited for with a limit; and a free loopback port pair.

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class client_test_process
{
public:
    // Starts `program` with the arguments; stdout and stderr go to `output_file`; `environment`
    // entries ("NAME=value") are added to this process's environment.
    client_test_process(const std::string& program, const std::vector<std::string>& arguments,
                        const std::string& output_file, const std::vector<std::string>& environment = {})
        : m_output_file(output_file)
    {
        const int fd = ::open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        m_pid = ::fork();
        if (m_pid == 0)
        {
            for (const std::string& entry : environment)
                ::putenv(const_cast<char*>(entry.c_str()));
            ::dup2(fd, STDOUT_FILENO);
            ::dup2(fd, STDERR_FILENO);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        if (fd >= 0)
            ::close(fd);
    }
    ~client_test_process()
    {
        if (m_pid > 0 && !m_status)
        {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }
    client_test_process(const client_test_process&) = delete;
    client_test_process& operator=(const client_test_process&) = delete;

    [[nodiscard]] pid_t pid() const { return m_pid; }

    // The exit status once it ended within the limit; nullopt when it still runs (or was killed by
    // a signal: then -signal).
    std::optional<int> wait(std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!m_status)
        {
            int status = 0;
            const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
            if (done == m_pid)
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            else if (std::chrono::steady_clock::now() >= end)
                return std::nullopt;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return m_status;
    }
    // SIGTERM, then the exit status (SIGKILL after the limit).
    std::optional<int> stop(std::chrono::milliseconds limit)
    {
        if (!m_status)
            ::kill(m_pid, SIGTERM);
        return wait(limit);
    }
    [[nodiscard]] std::string output() const
    {
        std::ifstream in(m_output_file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Waits until the output holds `text`; false when the limit passes or the program ends first.
    bool wait_for_output(const std::string& text, std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end)
        {
            if (output().find(text) != std::string::npos)
                return true;
            if (wait(std::chrono::milliseconds(0)))
                return output().find(text) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

private:
    std::string m_output_file;
    pid_t m_pid = -1;
    std::optional<int> m_status;
};
