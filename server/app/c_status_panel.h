#pragma once
// c_status_panel: the fourteen console lines that show the dedicated server's state, and
// format_uptime, the uptime text they carry.
//
// On a terminal the panel is redrawn in place (cleared, bright white). When the output is not a
// terminal (a log file, a pipe, a service manager) it carries no escape bytes and clears nothing:
// the lines are written as plain log lines, less often (server_panel_due says when).

#include "engine/core/vx_string.h"

#include <cstdint>
#include <string>

// Days, hours, minutes and seconds of a millisecond count, each at least two digits, joined by
// ':'; the days grow past two digits as needed ("24:20:31:23" for 2^31 - 1 ms).
[[nodiscard]] vx_string format_uptime(std::uint64_t milliseconds);

enum class e_console_mode : std::uint8_t
{
    terminal,
    plain,
};

// Clears the screen and homes the cursor, then bright white.
inline constexpr const char* console_clear_sequence = "\x1b[H\x1b[2J";
inline constexpr const char* console_bright_white = "\x1b[97m";

// Whether the panel is drawn after this many main-loop iterations: every 60th on a terminal; in
// plain mode at the 60th and then every 3600 (about once a minute).
[[nodiscard]] bool server_panel_due(e_console_mode mode, std::uint64_t iteration_count);

struct c_status_panel
{
    vx_string version;
    vx_string server_name;
    std::uint32_t port = 0;
    // The user data folder, ending with '/'.
    vx_string config_folder;
    std::uint64_t uptime_ms = 0;
    std::uint64_t iteration_count = 0;
    std::uint32_t loop_rate = 0;
    vx_string out_rate;
    vx_string in_rate;
    std::uint32_t players = 0;
    std::uint32_t seed = 0;
    std::uint32_t active_vehicles = 0;
    std::uint32_t inactive_vehicles = 0;
    std::uint32_t active_objects = 0;
    std::uint32_t inactive_objects = 0;
    std::uint32_t tiles = 0;
    bool override_time = false;
    // Of the world clock: minute, hour, and day and month counted from 0.
    std::int32_t minute = 0;
    std::int32_t hour = 0;
    std::int32_t day = 0;
    std::int32_t month = 0;
    std::int32_t year = 0;
    bool override_weather = false;

    // The fourteen lines, each ending with "\n".
    [[nodiscard]] std::string lines() const;
    // What the console gets: on a terminal the clear, bright white and the lines; otherwise the
    // lines alone.
    [[nodiscard]] std::string text(e_console_mode mode) const;
};
