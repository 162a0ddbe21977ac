#pragma once
// c_server_command_line: the options of the server program.
//
// The arguments after the program's name are read in turn; each is an option, and an option that
// takes a value takes the argument after it. An option given twice is an error.
// - "+server_dir <folder>": the user data folder; '\' becomes '/' and a '/' is appended unless the
//   folder ends with one.
// - "+bind_ip <a.b.c.d>": the address to bind: exactly four decimal numbers 0-255 joined by '.'.
//   Without it every address is bound (0).
// - "+port <1-65534>": the game port for this run in place of the configuration's "port" (which
//   keeps its value in the file); a plain decimal 1-65534.
// - "+safe": without a value: the add-ons' scripts are paused (none is started or called, each
//   keeps its saved data) until "?reload_scripts".
// - "+test_unpaced_ticks": a test aid, without a value: the main loop does not pace its ticks to the
//   16 ms grid, so that a test whose check needs minutes of game time takes less of the wall's.
// - "+test_tick_ms <1-16>": a test aid: the main loop and the ticks are paced to this many
//   milliseconds in place of 16, for a test whose client must apply every tick as it comes (which
//   it cannot do unpaced) while it waits for long game time. The value is a whole number 1-16;
//   with "+test_unpaced_ticks" the ticks stay unpaced.
// - "+test_no_season": a test aid, without a value: the server takes its seasonal flags as on a day
//   of no season (1 June), whatever the date, so that a test of the weather does not depend on it.
// - "--help" or "-h": the options are printed (server_command_line_help) and nothing is started.
// Anything else, an option without its value (none follows, it is empty or it is itself an option)
// and an address that is not a.b.c.d are errors: `error` holds the first one's line.

#include "engine/core/vx_string.h"

#include <cstdint>
#include <span>
#include <string>

inline constexpr const char* server_bind_ip_error = "[ERROR] +bind_ip needs an IPv4 address a.b.c.d";
inline constexpr const char* server_port_error = "[ERROR] +port needs a whole number 1-65534";
inline constexpr const char* server_tick_ms_error = "[ERROR] +test_tick_ms needs a whole number 1-16";

struct c_server_command_line
{
    bool has_server_dir = false;
    vx_string server_dir;
    // Host order; 0 = any address.
    std::uint32_t bind_ip = 0;
    // The value of "+port"; 0 when it was not given (the configuration's port).
    std::uint32_t port = 0;
    // "+test_unpaced_ticks" was given.
    bool unpaced_ticks = false;
    // "+safe" was given: the add-ons' scripts are paused.
    bool safe = false;
    // "+test_no_season" was given.
    bool no_season = false;
    // The value of "+test_tick_ms"; 0 when it was not given.
    std::uint32_t tick_ms = 0;
    // "--help" or "-h" was given; it goes before any error.
    bool help = false;
    // The "[ERROR] ..." line (without its line end) of the first argument that is wrong; empty when
    // every argument is right.
    std::string error;

    // `arguments` starts with the program's name.
    [[nodiscard]] static c_server_command_line parse(std::span<const char* const> arguments);
};

// The folder as "+server_dir" stores it.
[[nodiscard]] vx_string server_dir_normalise(const char* folder);

// The packed address ((a x 256 + b) x 256 + c) x 256 + d of a text of exactly four decimal numbers
// 0-255 joined by '.', each of one to three digits; false for any other text.
[[nodiscard]] bool server_bind_ip_parse(const char* text, std::uint32_t& address);

// The text "--help" prints: every option with its default; `default_folder` is the server folder
// used without "+server_dir".
[[nodiscard]] std::string server_command_line_help(const char* program, const char* default_folder);
