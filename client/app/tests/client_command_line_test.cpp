/*
 * Checks the command line from outside: what valid switches store, which lines are refused, and
 * that addresses survive being read and printed. Nearly every case goes through the helper below,
 * which puts the program's name in front.
 */
#include "client/app/client_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

client_command_line parse(std::vector<const char*> arguments)
{
    // The parser skips argument 0, so without this the first switch of each test would be lost.
    arguments.insert(arguments.begin(), "marlinvale");
    return client_command_line::parse(arguments);
}

} // namespace

TEST(ClientCommandLine, ReadsEverySwitch)
{
    const client_command_line line = parse({"--join", "10.0.200.3:4000", "--name", "Ann", "--password", "pw",
                                            "--frames", "30", "--screenshot", "shot.png"});
    // An assert and not an expect, because the optionals below are dereferenced and would be empty
    // after an early error.
    ASSERT_TRUE(line.error.empty()) << line.error;
    EXPECT_EQ(*line.join_address, 0x0A00C803u);
    EXPECT_EQ(line.join_port, 4000);
    EXPECT_EQ(line.name, "Ann");
    EXPECT_EQ(line.password, "pw");
    EXPECT_EQ(*line.frames, 30u);
    EXPECT_EQ(line.screenshot, "shot.png");

    const client_command_line defaults = parse({"--join", "127.0.0.1"});
    EXPECT_EQ(defaults.join_port, 25564);
    EXPECT_EQ(defaults.name, "Player");
    EXPECT_FALSE(defaults.frames);
    EXPECT_TRUE(parse({"--host"}).host);
    EXPECT_TRUE(parse({"--help"}).help);
    EXPECT_TRUE(parse({}).error.empty());
    EXPECT_TRUE(defaults.ui_actions.empty());

    // Both ends of the range, and 34 twice: order and duplicates must be kept, as the ids are
    // pressed one after another.
    const client_command_line actions = parse({"--ui-actions", "34,0,4294967295,34"});
    ASSERT_TRUE(actions.error.empty()) << actions.error;
    EXPECT_EQ(actions.ui_actions, (std::vector<std::uint32_t>{34, 0, 4294967295u, 34}));
    // At most client_max_ui_actions ids.
    std::string many = "1";
    // The text already holds one id, so counting from 1 ends at exactly client_max_ui_actions; the
    // one added afterwards must tip it over.
    for (std::size_t i = 1; i < client_max_ui_actions; ++i)
        many += ",1";
    EXPECT_TRUE(parse({"--ui-actions", many.c_str()}).error.empty());
    many += ",1";
    EXPECT_FALSE(parse({"--ui-actions", many.c_str()}).error.empty());
}

TEST(ClientCommandLine, RefusesAnythingElseWithOneLine)
{
    // The cases fail at different checks: "01234" has too many digits for an address piece,
    // 4294967296 has the ten allowed digits but is out of range, and --host with --join is found
    // only after the loop.
    const std::vector<std::vector<const char*>> refused = {
        {"--bogus"},
        {"join"},
        {"--join"},
        {"--join", "256.0.0.1"},
        {"--join", "1.2.3"},
        {"--join", "1.2.3.4.5"},
        {"--join", "1.2.3.4:0"},
        {"--join", "1.2.3.4:65536"},
        {"--join", "1.2.3.4:"},
        {"--join", "1.2.3.-4"},
        {"--join", "01234.0.0.1"},
        {"--join", " 1.2.3.4"},
        {"--frames", "-1"},
        {"--frames", "ten"},
        {"--frames", "99999999999"},
        {"--screenshot", ""},
        {"--host", "--join", "127.0.0.1"},
        {"--ui-actions", ""},
        {"--ui-actions", "34,"},
        {"--ui-actions", ",34"},
        {"--ui-actions", "3 4"},
        {"--ui-actions", "-1"},
        {"--ui-actions", "4294967296"},
        {"--ui-actions", "0x22"},
    };
    for (const std::vector<const char*>& arguments : refused)
    {
        const client_command_line line = parse(arguments);
        // Names the failing arguments in the test's output, as all the cases share the
        // expectations below.
        SCOPED_TRACE(::testing::PrintToString(std::vector<std::string>(arguments.begin(), arguments.end())));
        EXPECT_FALSE(line.error.empty());
        EXPECT_EQ(line.error.find('\n'), std::string::npos);
    }
}

TEST(ClientCommandLine, AddressesReadAndPrintAlike)
{
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    // The highest first byte and port, with a zero byte between; the second address shows that 0
    // is a valid address and 1 the lowest port.
    ASSERT_TRUE(client_address_parse("255.0.9.1:65535", address, port));
    EXPECT_EQ(client_address_text(address, port), "255.0.9.1:65535");
    ASSERT_TRUE(client_address_parse("0.0.0.0:1", address, port));
    EXPECT_EQ(client_address_text(address, port), "0.0.0.0:1");
}
