/*
 * Checks the server's status panel at three levels: the uptime text, the full panel text and the
 * iterations on which the panel is due. The uptime cases run as a parameterized suite, one test
 * per row. The text tests start from one filled panel and compare it with one block of expected
 * lines, so a change in wording or layout must be made in that block as well. Terminal and plain
 * output share those lines and differ in the escape codes put in front.
 */
#include "engine/core/tests/case_name.h"
#include "server/app/c_status_panel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

namespace
{

struct uptime_case
{
    const char* label;
    std::uint64_t milliseconds;
    const char* text;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of uptime_case.
// Without it a failure would print the struct's raw bytes.
void PrintTo(const uptime_case& c, std::ostream* out)
{
    *out << c.label;
}

class FormatUptime : public ::testing::TestWithParam<uptime_case>
{
};

TEST_P(FormatUptime, GivesDaysHoursMinutesSeconds)
{
    EXPECT_STREQ(format_uptime(GetParam().milliseconds).c_str(), GetParam().text);
}

constexpr std::uint64_t second = 1000;
// Kept in 64 bits because the products below outgrow 32: 365 * day is 31536000000.
constexpr std::uint64_t day = 86400 * second;

// Leftover milliseconds are dropped, not rounded, as the 999 shows. 2147483647 ms is 2147483 s: 24
// days leave 73883 s, which is 20 h, 31 min and 23 s. Days neither wrap nor get cut at two digits.
const uptime_case uptime_cases[] = {
    {"zero", 0, "00:00:00:00"},
    {"one of each unit", day + 3600 * second + 60 * second + second + 999, "01:01:01:01"},
    {"largest signed 32 bit", 2147483647, "24:20:31:23"},
    {"thirty days", 30 * day, "30:00:00:00"},
    {"days past two digits", 365 * day + 5 * second, "365:00:00:05"},
};

// Labels contain spaces, which gtest does not accept in test names, hence the conversion. Two
// labels that convert to the same name would be rejected at registration.
INSTANTIATE_TEST_SUITE_P(Cases, FormatUptime, ::testing::ValuesIn(uptime_cases),
                         [](const auto& info) { return case_name(info.param.label); });

// The counts all differ, so two swapped fields would change the text. Day and month count from
// zero: 0 and 5 print as 01/06. Minute 59 prints as 55, and the second port is the first plus one.
c_status_panel fixed_panel()
{
    c_status_panel panel;
    panel.version = vx_string("v1.8.8");
    panel.server_name = vx_string("Harbour Night");
    panel.port = 25564;
    panel.config_folder = vx_string("/srv/marlinvale/");
    panel.uptime_ms = day + 2 * 3600 * second + 3 * 60 * second + 4 * second;
    panel.iteration_count = 5820;
    panel.loop_rate = 62;
    panel.out_rate = vx_string("1.5KB/s");
    panel.in_rate = vx_string("512.0B/s");
    panel.players = 3;
    panel.seed = 4242;
    panel.active_vehicles = 2;
    panel.inactive_vehicles = 7;
    panel.active_objects = 11;
    panel.inactive_objects = 13;
    panel.tiles = 9;
    panel.override_time = false;
    panel.minute = 59;
    panel.hour = 11;
    panel.day = 0;
    panel.month = 5;
    panel.year = 2032;
    panel.override_weather = true;
    return panel;
}

constexpr const char* fixed_lines = "Server Version  : v1.8.8\n"
                                    "Server Name     : Harbour Night\n"
                                    "Server Ports    : 25564 & 25565\n"
                                    "Server Config   : /srv/marlinvale/server_config.xml\n"
                                    "\n"
                                    "Uptime   : 01:02:03:04 | 5820 ticks\n"
                                    "Tickrate : 62 tps\n"
                                    "Network  : out ~1.5KB/s | in ~512.0B/s\n"
                                    "Players  : 3 connected\n"
                                    "seed     : 4242\n"
                                    "vehicles : 2/7 (active / inactive)\n"
                                    "objects  : 11/13 (active / inactive)\n"
                                    "tiles    : 9\n"
                                    "time     : enabled, 11:55, 01/06/2032\n"
                                    "weather  : override\n";

TEST(StatusPanel, TerminalTextClearsThenDrawsTheLinesInBrightWhite)
{
    // The codes move the cursor home, clear the screen and select bright white, in that order. The
    // leading std::string is needed because two literals cannot be joined with +.
    EXPECT_EQ(fixed_panel().text(e_console_mode::terminal),
              std::string("\x1b[H\x1b[2J") + "\x1b[97m" + fixed_lines);
}

TEST(StatusPanel, PlainTextIsTheLinesAloneWithoutEscapeBytes)
{
    const std::string text = fixed_panel().text(e_console_mode::plain);
    EXPECT_EQ(text, fixed_lines);
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
}

// Flips both flags of the fixed panel, so each line is now seen with the word the other one had.
TEST(StatusPanel, OverridesShowAndTheFlagsSwapTheirWords)
{
    c_status_panel panel = fixed_panel();
    panel.override_time = true;
    panel.override_weather = false;
    const std::string lines = panel.lines();
    EXPECT_NE(lines.find("time     : override, 11:55, 01/06/2032\n"), std::string::npos);
    EXPECT_NE(lines.find("weather  : enabled\n"), std::string::npos);
}

TEST(StatusPanel, DueEverySixtyOnATerminalAndRarelyInPlainMode)
{
    struct due_case
    {
        std::uint64_t iteration;
        bool terminal;
        bool plain;
    };
    // The terminal rows are true at multiples of 60. In plain mode only 60, 3660 and 7260 are
    // true, each 60 past a multiple of 3600, while the multiples themselves, such as 7200, are
    // not.
    const due_case cases[] = {
        {59, false, false}, {60, true, true},   {120, true, false},  {3600, true, false},
        {3660, true, true}, {7260, true, true}, {7200, true, false}, {36000, true, false},
    };
    for (const due_case& c : cases)
    {
        EXPECT_EQ(server_panel_due(e_console_mode::terminal, c.iteration), c.terminal) << c.iteration;
        EXPECT_EQ(server_panel_due(e_console_mode::plain, c.iteration), c.plain) << c.iteration;
    }
}

} // namespace
