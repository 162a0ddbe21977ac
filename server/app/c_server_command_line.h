#pragma once
// c_server_command_line: the two options of the server program.
//
// Every argument is examined in turn, option values included; an option counts only when it
// matches exactly and another argument follows it, and a later occurrence overrides an earlier one.
// - "+server_dir <folder>": the user data folder; '\' becomes '/' and a '/' is appended unless the
//   folder is empty or ends with one.
// - "+bind_ip <a.b.c.d>": the address to bind, packed as ((a x 256 + b) x 256 + c) x 256 + d in
//   unsigned 32-bit arithmetic, so a piece above 255 carries into the next higher byte; an empty
//   piece is 0. A value without four "."-separated pieces is refused.
// - Without "+bind_ip" every address is bound (0).

#include "engine/core/vx_string.h"

#include <cstdint>
#include <span>

inline constexpr const char* server_bind_ip_error = "[ERROR] +bind_ip needs an IPv4 address a.b.c.d";

struct c_server_command_line
{
    bool has_server_dir = false;
    vx_string server_dir;
    // Host order; 0 = any address.
    std::uint32_t bind_ip = 0;
    // A "+bind_ip" value without four pieces was given (the last one counts).
    bool bind_ip_invalid = false;

    [[nodiscard]] static c_server_command_line parse(std::span<const char* const> arguments);
};

// The folder as "+server_dir" stores it.
[[nodiscard]] vx_string server_dir_normalise(const char* folder);

// The packed address of a dotted text; false when it has fewer or more than four pieces.
[[nodiscard]] bool server_bind_ip_parse(const char* text, std::uint32_t& address);
