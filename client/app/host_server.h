#pragma once
// host_server: the local server that --host starts: this build's marlinvale_server as a child
// process on its own folder, bound to 127.0.0.1 on a free port, its output in <folder>/server.log.
// The child gets SIGTERM when the client ends in any way (a parent-death signal); stop sends it
// SIGTERM and waits for it.

#include <cstdint>
#include <string>
#include <sys/types.h>

class host_server
{
public:
    host_server() = default;
    ~host_server() { stop(); }
    host_server(const host_server&) = delete;
    host_server& operator=(const host_server&) = delete;

    // Starts `server_program` with +server_dir <folder> +bind_ip 127.0.0.1 +port <port>. False with
    // `error` set when the folder or the log cannot be made or the program not started.
    bool start(const std::string& server_program, const std::string& folder, std::uint16_t port,
               std::string& error);
    // SIGTERM, then waits up to `wait_ms` (SIGKILL after that). Nothing when no child runs.
    void stop(std::uint32_t wait_ms = 10000);
    // Whether the child still runs (reaps it when it ended).
    [[nodiscard]] bool running();

    [[nodiscard]] pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};

// The marlinvale_server beside this program, or in the build tree's server/program/ next to its
// client/program/; empty when neither exists.
[[nodiscard]] std::string host_server_program();
// A loopback UDP port that is free, and the one above it too (the server's query port); 0 when
// none was found.
[[nodiscard]] std::uint16_t host_free_port();
