/*
 * Formats a snapshot of the server's state as console text and decides when it is due. The caller
 * fills the fields of c_status_panel; text then builds the lines and puts the escape sequences
 * before them only on a terminal.
 */
#include "server/app/c_status_panel.h"

#include "engine/core/clock_text.h"

#include <cinttypes>
#include <cstdio>

vx_string format_uptime(std::uint64_t milliseconds)
{
    // Each unit is a running total, and the format takes off what the larger unit covers. For
    // 2147483647 ms: s is 2147483, m is 35791 and h is 596, which gives 24 days, 20 hours, 31
    // minutes and 23 seconds.
    const std::uint64_t s = milliseconds / 1000;
    const std::uint64_t m = s / 60;
    const std::uint64_t h = m / 60;
    char text[96];
    std::snprintf(text, sizeof(text), "%02" PRIu64 ":%02" PRIu64 ":%02" PRIu64 ":%02" PRIu64, h / 24, h % 24,
                  m - 60 * h, s - 60 * m);
    return vx_string(text);
}

bool server_panel_due(e_console_mode mode, std::uint64_t iteration_count)
{
    if (mode == e_console_mode::terminal)
    {
        return iteration_count % 60 == 0;
    }
    // Due at 60, 3660, 7260 and so on. The first test must stay in front, because the unsigned
    // subtraction would wrap below 60.
    return iteration_count >= 60 && (iteration_count - 60) % 3600 == 0;
}

std::string c_status_panel::lines() const
{
    const auto number = [](std::uint64_t value) { return std::to_string(value); };
    const auto text = [](const vx_string& value) { return std::string(value.c_str()); };
    std::string out;
    out += "Server Version  : " + text(version) + "\n";
    out += "Server Name     : " + text(server_name) + "\n";
    // The port is widened before 1 is added, so the sum cannot wrap in 32 bits.
    out += "Server Ports    : " + number(port) + " & " + number(std::uint64_t{port} + 1) + "\n";
    out += "Server Config   : " + text(config_folder) + "server_config.xml\n";
    out += "\nUptime   : " + text(format_uptime(uptime_ms)) + " | " + number(iteration_count) + " ticks\n";
    out += "Tickrate : " + number(loop_rate) + " tps\n";
    out += "Network  : out ~" + text(out_rate) + " | in ~" + text(in_rate) + "\n";
    out += "Players  : " + number(players) + " connected\n";
    out += "seed     : " + number(seed) + "\n";
    out +=
        "vehicles : " + number(active_vehicles) + "/" + number(inactive_vehicles) + " (active / inactive)\n";
    out += "objects  : " + number(active_objects) + "/" + number(inactive_objects) + " (active / inactive)\n";
    out += "tiles    : " + number(tiles) + "\n";
    out += std::string("time     : ") + (override_time ? "override" : "enabled") + ", " +
           text(clock_time_to_text({minute, hour})) + ", " + text(date_to_text(day, month, year)) + "\n";
    out += std::string("weather  : ") + (override_weather ? "override" : "enabled") + "\n";
    return out;
}

std::string c_status_panel::text(e_console_mode mode) const
{
    if (mode == e_console_mode::plain)
    {
        return lines();
    }
    return std::string(console_clear_sequence) + console_bright_white + lines();
}
