#pragma once
// The client program's command line:
//
//   marlinvale [--join <a.b.c.d>[:port] | --host] [--name <text>] [--password <text>]
//              [--frames <n>] [--screenshot <file.png>] [--help]
//
// Anything else is refused with one line (status 2).

#include <cstdint>
#include <optional>
#include <span>
#include <string>

inline constexpr std::uint16_t client_default_port = 25564;
inline constexpr std::uint32_t client_max_frames = 10000000;

struct client_command_line
{
    // IPv4 address, most significant byte first, and port of --join.
    std::optional<std::uint32_t> join_address;
    std::uint16_t join_port = client_default_port;
    bool host = false;
    std::string name = "Player";
    std::string password;
    std::optional<std::uint32_t> frames;
    std::string screenshot;
    bool help = false;
    // Set when the line is refused: the one line to print.
    std::string error;

    [[nodiscard]] static client_command_line parse(std::span<const char* const> arguments);
};

// "a.b.c.d" or "a.b.c.d:port": four numbers 0-255, a port 1-65535. False for anything else.
[[nodiscard]] bool client_address_parse(const char* text, std::uint32_t& address, std::uint16_t& port);
// "a.b.c.d:port".
[[nodiscard]] std::string client_address_text(std::uint32_t address, std::uint16_t port);
// The text --help prints.
[[nodiscard]] std::string client_usage();
