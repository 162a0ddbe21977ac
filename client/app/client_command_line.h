#pragma once
// The client program's command line:
//
//   marlinvale [--join <a.b.c.d>[:port] | --host] [--name <text>] [--password <text>]
//              [--frames <n>] [--screenshot <file.png>] [--ui-actions <id>[,<id>...]] [--help]
//
// Anything else is refused with one line (status 2).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::uint16_t client_default_port = 25564;
inline constexpr std::uint32_t client_max_frames = 10000000;
inline constexpr std::size_t client_max_ui_actions = 1024;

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
    // UI action ids pressed in order once the player is first in the world (a test aid).
    std::vector<std::uint32_t> ui_actions;
    bool help = false;
    // Set when the line is refused: the one line to print.
    std::string error;

    [[nodiscard]] static client_command_line parse(std::span<const char* const> arguments);
};

// "a.b.c.d" or "a.b.c.d:port": four numbers 0-255, a port 1-65535. False for anything else.
[[nodiscard]] bool client_address_parse(const char* text, std::uint32_t& address, std::uint16_t& port);
// Comma-separated decimal ids 0-4294967295, at most client_max_ui_actions; false (ids unchanged)
// for anything else.
[[nodiscard]] bool client_ui_actions_parse(std::string_view text, std::vector<std::uint32_t>& ids);
// "a.b.c.d:port".
[[nodiscard]] std::string client_address_text(std::uint32_t address, std::uint16_t port);
// The text --help prints.
[[nodiscard]] std::string client_usage();
