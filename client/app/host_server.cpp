/*
 * Runs the local server as a child process and finds the program and port for it. m_pid carries
 * the whole state: it is positive from start until running or stop has reaped the child, then -1,
 * so a reaped pid is not signalled again. A new start overwrites it, so the earlier child has to
 * be stopped first.
 */
#include "client/app/host_server.h"

#include "engine/platform/time.h"
#include "engine/platform/udp_socket.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

bool host_server::start(const std::string& server_program, const std::string& folder, std::uint16_t port,
                        std::string& error)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
    {
        error = "could not make the host folder " + folder + ": " + ec.message();
        return false;
    }
    const std::string log = folder + "/server.log";
    // Each start empties the log. O_CLOEXEC closes this descriptor in the server, while the dup2
    // copies made below stay open across execv.
    const int log_fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (log_fd < 0)
    {
        error = "could not write " + log;
        return false;
    }
    const std::string port_text = std::to_string(port);
    // Built before the fork, so the child has nothing left to allocate. The pointers refer to the
    // strings above, and the nullptr ends the list for execv.
    std::vector<const char*> argv = {
        server_program.c_str(), "+server_dir", folder.c_str(), "+bind_ip", "127.0.0.1", "+port",
        port_text.c_str(),      nullptr};
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0)
    {
        ::close(log_fd);
        error = "could not start " + server_program;
        return false;
    }
    if (pid == 0)
    {
        // The child: ends with the client, whatever way the client ends.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the client ended between fork and prctl, the death signal would never come; a changed
        // parent pid shows that case.
        if (::getppid() != parent)
        {
            ::_exit(1);
        }
        ::dup2(log_fd, STDOUT_FILENO);
        ::dup2(log_fd, STDERR_FILENO);
        const int null_fd = ::open("/dev/null", O_RDONLY);
        if (null_fd >= 0)
        {
            ::dup2(null_fd, STDIN_FILENO);
        }
        ::execv(server_program.c_str(), const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    ::close(log_fd);
    // Set even when execv fails in the child: start still returns true, and the exit with 127
    // shows up as running() giving false.
    m_pid = pid;
    return true;
}

bool host_server::running()
{
    if (m_pid <= 0)
    {
        return false;
    }
    int status = 0;
    // With WNOHANG waitpid returns 0 at once while the child lives, and its pid when this call
    // reaped it.
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
    {
        m_pid = -1;
        return false;
    }
    return true;
}

void host_server::stop(std::uint32_t wait_ms)
{
    if (m_pid <= 0)
    {
        return;
    }
    ::kill(m_pid, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    int status = 0;
    while (::waitpid(m_pid, &status, WNOHANG) == 0)
    {
        // The deadline is looked at only while the child still runs. After SIGKILL the wait may
        // block, since that signal cannot be ignored.
        if (std::chrono::steady_clock::now() >= end)
        {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
            break;
        }
        platform::sleep_ms(10);
    }
    m_pid = -1;
}

std::string host_server_program()
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
    {
        return {};
    }
    const std::filesystem::path folder = self.parent_path();
    // From <tree>/client/program two steps up is <tree>, where server/program is looked for. The
    // folder beside this program comes first.
    for (const std::filesystem::path& candidate :
         {folder / "marlinvale_server",
          folder.parent_path().parent_path() / "server/program/marlinvale_server"})
    {
        if (::access(candidate.c_str(), X_OK) == 0)
        {
            return candidate.string();
        }
    }
    return {};
}

std::uint16_t host_free_port()
{
    for (int attempt = 0; attempt < 32; ++attempt)
    {
        // Port 0 lets the system pick a free one.
        platform::udp_socket game;
        if (!game.open({platform::udp_loopback, 0}))
        {
            return 0;
        }
        const std::uint16_t port = game.local_address().port;
        // 65535 has no port above it for the query socket.
        if (port == 0 || port == 65535)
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
