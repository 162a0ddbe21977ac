/*
 * Checks how the server's argument list becomes a settings object, using table rows that pair
 * arguments with the expected fields. parse is expected to go on after a mistake: it keeps the
 * first error line, reads the remaining arguments and leaves a refused value at its default. One
 * large table covers the folder, the address and help, while separate tests cover the switches,
 * the two number options and the help text. A new option therefore needs rows for its default, a
 * repeat and, if it takes a value, a missing one.
 */
#include "engine/core/tests/case_name.h"
#include "server/app/c_server_command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{

// The expected values count in rows with an error too, since they show what parse kept in spite of
// it.
struct command_line_case
{
    const char* label;
    // The first entry stands for the program's own name, which parse passes over without reporting
    // it as unknown.
    std::vector<const char*> arguments;
    // Tells a given folder from the empty default; it stays false when the value is missing or is
    // an empty text.
    bool has_server_dir;
    const char* server_dir;
    std::uint32_t bind_ip;
    bool help;
    // The error line; empty when the arguments are right.
    const char* error;
};

// Prints just the label in a failure, and has to stay in this namespace for GoogleTest to find it.
void PrintTo(const command_line_case& c, std::ostream* out)
{
    *out << c.label;
}

class ServerCommandLine : public ::testing::TestWithParam<command_line_case>
{
};

// The fields are compared together in each row, so an option that spoils another one's value shows
// up.
TEST_P(ServerCommandLine, ReadsItsOptionsAndNamesTheFirstWrongOne)
{
    const command_line_case& c = GetParam();
    const c_server_command_line line = c_server_command_line::parse(c.arguments);
    EXPECT_EQ(line.has_server_dir, c.has_server_dir);
    EXPECT_STREQ(line.server_dir.c_str(), c.server_dir);
    EXPECT_EQ(line.bind_ip, c.bind_ip);
    EXPECT_EQ(line.help, c.help);
    EXPECT_EQ(line.error, c.error);
}

const command_line_case command_line_cases[] = {
    {"no options", {"server"}, false, "", 0, false, ""},
    {"backslashes become slashes",
     {"server", "+server_dir", "C:\\srv\\one"},
     true,
     "C:/srv/one/",
     0,
     false,
     ""},
    {"trailing slash kept single", {"server", "+server_dir", "/srv/one/"}, true, "/srv/one/", 0, false, ""},
    {"a folder given twice",
     {"server", "+server_dir", "/a", "+server_dir", "/b"},
     true,
     "/a/",
     0,
     false,
     "[ERROR] Option +server_dir is given twice; --help lists the options"},
    {"an address given twice, even the same",
     {"server", "+bind_ip", "1.2.3.4", "+bind_ip", "1.2.3.4"},
     false,
     "",
     0x01020304u,
     false,
     "[ERROR] Option +bind_ip is given twice; --help lists the options"},
    {"both options",
     {"server", "+bind_ip", "127.0.0.1", "+server_dir", "x"},
     true,
     "x/",
     0x7F000001u,
     false,
     ""},
    {"four pieces", {"server", "+bind_ip", "192.168.1.20"}, false, "", 0xC0A80114u, false, ""},
    {"every piece at its bounds", {"server", "+bind_ip", "0.255.0.255"}, false, "", 0x00FF00FFu, false, ""},
    {"help", {"server", "--help"}, false, "", 0, true, ""},
    {"short help beside other options", {"server", "+server_dir", "/a", "-h"}, true, "/a/", 0, true, ""},
    {"help goes before an error",
     {"server", "+serverdir", "x", "--help"},
     false,
     "",
     0,
     true,
     "[ERROR] Unknown option \"+serverdir\"; --help lists the options"},
    {"unknown option",
     {"server", "+serverdir", "/a"},
     false,
     "",
     0,
     false,
     "[ERROR] Unknown option \"+serverdir\"; --help lists the options"},
    {"option names match exactly",
     {"server", "+SERVER_DIR", "/a"},
     false,
     "",
     0,
     false,
     "[ERROR] Unknown option \"+SERVER_DIR\"; --help lists the options"},
    {"a stray value",
     {"server", "+bind_ip", "1.2.3.4", "5.6.7.8"},
     false,
     "",
     0x01020304u,
     false,
     "[ERROR] Unknown option \"5.6.7.8\"; --help lists the options"},
    {"control characters are not echoed",
     {"server", "a\x1b[2J"},
     false,
     "",
     0,
     false,
     "[ERROR] Unknown option \"a?[2J\"; --help lists the options"},
    {"folder as last argument",
     {"server", "+server_dir"},
     false,
     "",
     0,
     false,
     "[ERROR] Option +server_dir needs a value; --help lists the options"},
    {"empty folder",
     {"server", "+server_dir", ""},
     false,
     "",
     0,
     false,
     "[ERROR] Option +server_dir needs a value; --help lists the options"},
    {"address as last argument",
     {"server", "+bind_ip"},
     false,
     "",
     0,
     false,
     "[ERROR] Option +bind_ip needs a value; --help lists the options"},
    {"an option in place of a value",
     {"server", "+server_dir", "+bind_ip", "1.2.3.4"},
     false,
     "",
     0x01020304u,
     false,
     "[ERROR] Option +server_dir needs a value; --help lists the options"},
    {"the first error is named",
     {"server", "+bind_ip", "1.2.3", "+nope"},
     false,
     "",
     0,
     false,
     "[ERROR] +bind_ip needs an IPv4 address a.b.c.d"},
    {"a piece above 255",
     {"server", "+bind_ip", "999.1.1.1"},
     false,
     "",
     0,
     false,
     "[ERROR] +bind_ip needs an IPv4 address a.b.c.d"},
    {"three pieces",
     {"server", "+bind_ip", "127.0.1"},
     false,
     "",
     0,
     false,
     "[ERROR] +bind_ip needs an IPv4 address a.b.c.d"},
    {"five pieces",
     {"server", "+bind_ip", "1.2.3.4.5"},
     false,
     "",
     0,
     false,
     "[ERROR] +bind_ip needs an IPv4 address a.b.c.d"},
    {"an empty piece",
     {"server", "+bind_ip", "10...7"},
     false,
     "",
     0,
     false,
     "[ERROR] +bind_ip needs an IPv4 address a.b.c.d"},
    {"a piece of four digits",
     {"server", "+bind_ip", "0001.2.3.4"},
     false,
     "",
     0,
     false,
     "[ERROR] +bind_ip needs an IPv4 address a.b.c.d"},
    {"a sign or a space",
     {"server", "+bind_ip", "1.2.3.+4"},
     false,
     "",
     0,
     false,
     "[ERROR] +bind_ip needs an IPv4 address a.b.c.d"},
    {"a trailing dot",
     {"server", "+bind_ip", "1.2.3.4."},
     false,
     "",
     0,
     false,
     "[ERROR] +bind_ip needs an IPv4 address a.b.c.d"},
    {"a host name",
     {"server", "+bind_ip", "localhost"},
     false,
     "",
     0,
     false,
     "[ERROR] +bind_ip needs an IPv4 address a.b.c.d"},
};

// GoogleTest wants unique names without spaces or punctuation, while the labels hold spaces and
// commas, so each goes through case_name. Two labels that come out alike would clash.
INSTANTIATE_TEST_SUITE_P(Cases, ServerCommandLine, ::testing::ValuesIn(command_line_cases),
                         [](const auto& info) { return case_name(info.param.label); });

// The test aid's switch takes no value and is off unless given.
TEST(ServerCommandLineUnpacedTicks, IsASwitchOffByDefault)
{
    struct unpaced_case
    {
        std::vector<const char*> arguments;
        bool unpaced;
        std::string error;
    };
    // Where the folder's value belongs, the switch is still read as a switch: it turns on, and the
    // folder is reported as lacking its value. A "1" after it is no value but an unknown option of
    // its own. Given twice, the switch stays on and the repeat is an error. Capital letters do not
    // match.
    const unpaced_case cases[] = {
        {{"server"}, false, ""},
        {{"server", "+server_dir", "/a"}, false, ""},
        {{"server", "+test_unpaced_ticks"}, true, ""},
        {{"server", "+server_dir", "/a", "+test_unpaced_ticks", "+bind_ip", "1.2.3.4"}, true, ""},
        {{"server", "+test_unpaced_ticks", "+test_unpaced_ticks"},
         true,
         "[ERROR] Option +test_unpaced_ticks is given twice; --help lists the options"},
        {{"server", "+server_dir", "+test_unpaced_ticks"},
         true,
         "[ERROR] Option +server_dir needs a value; --help lists the options"},
        {{"server", "+test_unpaced_ticks", "1"},
         true,
         "[ERROR] Unknown option \"1\"; --help lists the options"},
        {{"server", "+TEST_UNPACED_TICKS"},
         false,
         "[ERROR] Unknown option \"+TEST_UNPACED_TICKS\"; --help lists the options"},
    };
    for (const unpaced_case& c : cases)
    {
        const c_server_command_line line = c_server_command_line::parse(c.arguments);
        // All rows share the checks below, so the arguments are added to a failure's message to
        // tell which row it was.
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        EXPECT_EQ(line.unpaced_ticks, c.unpaced);
        EXPECT_EQ(line.error, c.error);
    }
}

// "+safe" is a switch too: off unless given, given once.
TEST(ServerCommandLineSafe, IsASwitchOffByDefault)
{
    struct safe_case
    {
        std::vector<const char*> arguments;
        bool safe;
        std::string error;
    };
    // The rules are those of the other switches: "true" after +safe is refused as an unknown
    // option, and +safe in place of the folder still turns on while the folder's error is
    // reported.
    const safe_case cases[] = {
        {{"server"}, false, ""},
        {{"server", "+safe", "+server_dir", "/a"}, true, ""},
        {{"server", "+server_dir", "+safe"},
         true,
         "[ERROR] Option +server_dir needs a value; --help lists the options"},
        {{"server", "+safe", "+safe"}, true, "[ERROR] Option +safe is given twice; --help lists the options"},
        {{"server", "+safe", "true"}, true, "[ERROR] Unknown option \"true\"; --help lists the options"},
    };
    for (const safe_case& c : cases)
    {
        const c_server_command_line line = c_server_command_line::parse(c.arguments);
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        EXPECT_EQ(line.safe, c.safe);
        // No row here gives +test_unpaced_ticks, so a true value would mean that +safe had set the
        // wrong field.
        EXPECT_FALSE(line.unpaced_ticks);
        EXPECT_EQ(line.error, c.error);
    }
}

// "+test_no_season" is a switch: off unless given, given once.
TEST(ServerCommandLineNoSeason, IsASwitchOffByDefault)
{
    struct no_season_case
    {
        std::vector<const char*> arguments;
        bool no_season;
        std::string error;
    };
    // A repeat keeps the switch on and is reported; in place of the folder it is read as a switch,
    // so the result is both true and an error.
    const no_season_case cases[] = {
        {{"server"}, false, ""},
        {{"server", "+test_no_season", "+server_dir", "/a"}, true, ""},
        {{"server", "+test_no_season", "+test_no_season"},
         true,
         "[ERROR] Option +test_no_season is given twice; --help lists the options"},
        {{"server", "+server_dir", "+test_no_season"},
         true,
         "[ERROR] Option +server_dir needs a value; --help lists the options"},
    };
    for (const no_season_case& c : cases)
    {
        const c_server_command_line line = c_server_command_line::parse(c.arguments);
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        EXPECT_EQ(line.no_season, c.no_season);
        // Neither of the other two switches may come on together with this one.
        EXPECT_FALSE(line.safe);
        EXPECT_FALSE(line.unpaced_ticks);
        EXPECT_EQ(line.error, c.error);
    }
}

// The tick period's test aid takes a whole number 1-16 and is 0 unless given.
TEST(ServerCommandLineTickMs, TakesOneToSixteenAndNothingElse)
{
    struct tick_case
    {
        std::vector<const char*> arguments;
        // 0 means that no period was given, so a typed 0 is an error and not a way to ask for the
        // default. A refused value leaves 0 as well, and only the error tells the two apart.
        std::uint32_t tick_ms;
        std::string error;
    };
    // This text is the program's own constant, so a change of its wording needs no change here;
    // the two messages below are written out and have to be changed along with the program's.
    const std::string wrong = server_tick_ms_error;
    const std::string twice = "[ERROR] Option +test_tick_ms is given twice; --help lists the options";
    const std::string no_value = "[ERROR] Option +test_tick_ms needs a value; --help lists the options";
    // The bounds are tried from both sides: 1 and 16 pass, 0 and 17 do not. A leading zero is
    // allowed and does not mean octal, so 08 is 8. 4294967304 is 2^32 + 8, which would turn into a
    // valid 8 if it were cut to 32 bits before the range check. Signs, spaces and trailing letters
    // are refused, not skipped. After a repeat the first value, 8, stays.
    const tick_case cases[] = {
        {{"server"}, 0, ""},
        {{"server", "+test_tick_ms", "8"}, 8, ""},
        {{"server", "+test_tick_ms", "1"}, 1, ""},
        {{"server", "+test_tick_ms", "16"}, 16, ""},
        {{"server", "+test_tick_ms", "08"}, 8, ""},
        {{"server", "+server_dir", "/a", "+test_tick_ms", "6", "+test_unpaced_ticks"}, 6, ""},
        {{"server", "+test_tick_ms", "0"}, 0, wrong},
        {{"server", "+test_tick_ms", "17"}, 0, wrong},
        {{"server", "+test_tick_ms", "100"}, 0, wrong},
        {{"server", "+test_tick_ms", "4294967304"}, 0, wrong},
        {{"server", "+test_tick_ms", "-8"}, 0, wrong},
        {{"server", "+test_tick_ms", " 8"}, 0, wrong},
        {{"server", "+test_tick_ms", "8ms"}, 0, wrong},
        {{"server", "+test_tick_ms"}, 0, no_value},
        {{"server", "+test_tick_ms", "+bind_ip", "1.2.3.4"}, 0, no_value},
        {{"server", "+test_tick_ms", "8", "+test_tick_ms", "4"}, 8, twice},
    };
    for (const tick_case& c : cases)
    {
        const c_server_command_line line = c_server_command_line::parse(c.arguments);
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        EXPECT_EQ(line.tick_ms, c.tick_ms);
        EXPECT_EQ(line.error, c.error);
    }
}

// The port for one run takes a whole number 1-65534 and is 0 (the configuration's) unless given.
TEST(ServerCommandLinePort, TakesOneTo65534AndNothingElse)
{
    struct port_case
    {
        std::vector<const char*> arguments;
        // As a typed 0 is refused, 0 is free to mean that the configured port applies.
        std::uint32_t port;
        std::string error;
    };
    const std::string wrong = server_port_error;
    // 65534 is the last port taken and 65535 the first refused. 4294993296 is 2^32 + 26000 and
    // would pass as port 26000 if it were cut to 32 bits before the range check. "0x50" is not
    // read as hexadecimal, and the space in "27000 " is not trimmed. When the option is repeated,
    // the first port, 27000, stays.
    const port_case cases[] = {
        {{"server"}, 0, ""},
        {{"server", "+port", "27000"}, 27000, ""},
        {{"server", "+port", "1"}, 1, ""},
        {{"server", "+port", "65534"}, 65534, ""},
        {{"server", "+bind_ip", "127.0.0.1", "+port", "3000", "+server_dir", "/a"}, 3000, ""},
        {{"server", "+port", "0"}, 0, wrong},
        {{"server", "+port", "65535"}, 0, wrong},
        {{"server", "+port", "99999"}, 0, wrong},
        {{"server", "+port", "4294993296"}, 0, wrong},
        {{"server", "+port", "-1"}, 0, wrong},
        {{"server", "+port", "27000 "}, 0, wrong},
        {{"server", "+port", "0x50"}, 0, wrong},
        {{"server", "+port"}, 0, "[ERROR] Option +port needs a value; --help lists the options"},
        {{"server", "+port", "27000", "+port", "27002"},
         27000,
         "[ERROR] Option +port is given twice; --help lists the options"},
    };
    for (const port_case& c : cases)
    {
        const c_server_command_line line = c_server_command_line::parse(c.arguments);
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        EXPECT_EQ(line.port, c.port);
        EXPECT_EQ(line.error, c.error);
    }
}

TEST(ServerCommandLineHelp, NamesEveryOptionWithItsDefault)
{
    // The program name and the default folder are passed in, and both must turn up in the text:
    // the name in the usage line, the folder as the default of +server_dir.
    const std::string help = server_command_line_help("marlinvale_server", "/srv/mv/");
    // The first line is compared exactly, up to and including its line break, so it must not
    // mention the test aids; those appear only in the list below it.
    EXPECT_TRUE(help.starts_with(
        "Usage: marlinvale_server [+server_dir <folder>] [+bind_ip <a.b.c.d>] [+port <1-65534>] [+safe]\n"))
        << help;
    // These pieces may stand anywhere in the text, so their order is free, but the spaces inside
    // them count: moving the column of descriptions breaks the match.
    for (const char* text :
         {"+server_dir <folder>", "(default: /srv/mv/)", "+bind_ip <a.b.c.d>",
          "(default: every address, 0.0.0.0)", "+port <1-65534>       the game port for this run",
          "+safe                 pauses the add-ons' scripts", "+test_unpaced_ticks   a test aid",
          "+test_tick_ms <1-16>  a test aid", "+test_no_season       a test aid", "(default: 16)",
          "(default: off)", "--help, -h"})
    {
        EXPECT_NE(help.find(text), std::string::npos) << text;
    }
}

} // namespace
