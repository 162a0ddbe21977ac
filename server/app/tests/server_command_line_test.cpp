#include "engine/core/tests/case_name.h"
#include "server/app/c_server_command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{

struct command_line_case
{
    const char* label;
    std::vector<const char*> arguments;
    bool has_server_dir;
    const char* server_dir;
    std::uint32_t bind_ip;
    bool bind_ip_invalid;
};

void PrintTo(const command_line_case& c, std::ostream* out)
{
    *out << c.label;
}

class ServerCommandLine : public ::testing::TestWithParam<command_line_case>
{
};

TEST_P(ServerCommandLine, ReadsBothOptions)
{
    const command_line_case& c = GetParam();
    const c_server_command_line line = c_server_command_line::parse(c.arguments);
    EXPECT_EQ(line.has_server_dir, c.has_server_dir);
    EXPECT_STREQ(line.server_dir.c_str(), c.server_dir);
    EXPECT_EQ(line.bind_ip, c.bind_ip);
    EXPECT_EQ(line.bind_ip_invalid, c.bind_ip_invalid);
}

const command_line_case command_line_cases[] = {
    {"no options", {"server"}, false, "", 0, false},
    {"backslashes become slashes", {"server", "+server_dir", "C:\\srv\\one"}, true, "C:/srv/one/", 0, false},
    {"trailing slash kept single", {"server", "+server_dir", "/srv/one/"}, true, "/srv/one/", 0, false},
    {"folder as last argument ignored", {"server", "+server_dir"}, false, "", 0, false},
    {"later folder wins", {"server", "+server_dir", "/a", "+server_dir", "/b"}, true, "/b/", 0, false},
    {"option names match exactly",
     {"server", "+SERVER_DIR", "/a", "+bind_ip4", "1.2.3.4"},
     false,
     "",
     0,
     false},
    {"four pieces", {"server", "+bind_ip", "192.168.1.20"}, false, "", 0xC0A80114u, false},
    {"a piece above 255 carries", {"server", "+bind_ip", "1.256.0.0"}, false, "", 0x02000000u, false},
    {"empty pieces are zero", {"server", "+bind_ip", "10...7"}, false, "", 0x0A000007u, false},
    {"three pieces refused", {"server", "+bind_ip", "127.0.1"}, false, "", 0, true},
    {"five pieces refused", {"server", "+bind_ip", "1.2.3.4.5"}, false, "", 0, true},
    {"address as last argument ignored", {"server", "+bind_ip"}, false, "", 0, false},
    {"an option's value is examined too",
     {"server", "+server_dir", "+bind_ip", "1.2.3.4"},
     true,
     "+bind_ip/",
     0x01020304u,
     false},
};

INSTANTIATE_TEST_SUITE_P(Cases, ServerCommandLine, ::testing::ValuesIn(command_line_cases),
                         [](const auto& info) { return case_name(info.param.label); });

} // namespace
