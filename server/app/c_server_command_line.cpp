/*
 * Turns the program's arguments into a c_server_command_line and builds the text that --help
 * prints. One pass goes over the arguments: an option without a value sets its flag at once, while
 * one with a value consumes the next argument and hands it to the parser for its kind. The number
 * and address parsers write their output only on success, so a rejected value leaves the field at
 * its default. Reading goes on after a mistake, but only the first error line is kept.
 */
#include "server/app/c_server_command_line.h"

#include "engine/core/text_util.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace
{

constexpr std::string_view option_server_dir = "+server_dir";
constexpr std::string_view option_bind_ip = "+bind_ip";
constexpr std::string_view option_port = "+port";
constexpr std::string_view option_unpaced_ticks = "+test_unpaced_ticks";
constexpr std::string_view option_safe = "+safe";
constexpr std::string_view option_tick_ms = "+test_tick_ms";
constexpr std::string_view option_no_season = "+test_no_season";
constexpr std::array<std::string_view, 2> help_options{"--help", "-h"};

bool is_help_option(std::string_view argument)
{
    return argument == help_options[0] || argument == help_options[1];
}

bool is_option(std::string_view argument)
{
    // parse also asks this whether the argument after a value option is itself an option. A new
    // option must therefore be listed here as well as handled in parse, or it could be swallowed
    // as the value of the option before it.
    return argument == option_server_dir || argument == option_bind_ip || argument == option_port ||
           argument == option_unpaced_ticks || argument == option_safe || argument == option_tick_ms ||
           argument == option_no_season || is_help_option(argument);
}

// A plain decimal of at most `digits` digits within low-high; false for anything else.
bool whole_number_parse(std::string_view text, std::size_t digits, std::uint32_t low, std::uint32_t high,
                        std::uint32_t& out)
{
    // The length is checked before any arithmetic, so the callers' limits of 2 and 5 digits keep
    // the sum at 99999 or less, far from overflow. Leading zeros count as digits: with a limit of
    // 2, "07" gives 7 but "007" is refused. A sign or a space fails the digit test.
    if (text.empty() || text.size() > digits ||
        !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }))
    {
        return false;
    }
    std::uint32_t value = 0;
    for (const char c : text)
    {
        value = value * 10u + static_cast<std::uint32_t>(c - '0');
    }
    if (value < low || value > high)
    {
        return false;
    }
    out = value;
    return true;
}

} // namespace

vx_string server_dir_normalise(const char* folder)
{
    std::string text(folder);
    for (char& c : text)
    {
        if (c == '\\')
        {
            c = '/';
        }
    }
    // An empty folder stays empty, since a lone '/' would name the root. For example "data\main"
    // becomes "data/main/", and "data/" is unchanged.
    if (!text.empty() && text.back() != '/')
    {
        text.push_back('/');
    }
    return vx_string(text.c_str());
}

bool server_bind_ip_parse(const char* text, std::uint32_t& address)
{
    std::string_view rest(text);
    std::uint32_t packed = 0;
    for (int piece = 0; piece < 4; ++piece)
    {
        if (piece > 0)
        {
            if (rest.empty() || rest.front() != '.')
            {
                return false;
            }
            rest.remove_prefix(1);
        }
        std::uint32_t number = 0;
        std::size_t digits = 0;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9')
        {
            number = number * 10u + static_cast<std::uint32_t>(rest[digits] - '0');
            // The fourth digit ends the parse, so number never exceeds 999 before the range check
            // and "0001" is refused although its value would fit.
            if (++digits > 3)
            {
                return false;
            }
        }
        // No digits means an empty piece, as in "1..2.3" or a text that ends in a dot.
        if (digits == 0 || number > 255u)
        {
            return false;
        }
        packed = packed * 256u + number;
        rest.remove_prefix(digits);
    }
    // Anything left after the fourth number is refused, such as the ".5" of "1.2.3.4.5" or a
    // trailing space.
    if (!rest.empty())
    {
        return false;
    }
    address = packed;
    return true;
}

c_server_command_line c_server_command_line::parse(std::span<const char* const> arguments)
{
    c_server_command_line result;
    // Later errors are dropped, so the line reported belongs to the leftmost mistake.
    const auto fail = [&](std::string line)
    {
        if (result.error.empty())
        {
            result.error = std::move(line);
        }
    };
    bool server_dir_given = false;
    bool bind_ip_given = false;
    bool port_given = false;
    bool tick_ms_given = false;
    // Starts at 1 because the first entry is the program's name; an empty span simply runs no
    // pass.
    for (std::size_t i = 1; i < arguments.size(); ++i)
    {
        // A null entry is read as an empty text, which matches no option and so ends as an unknown
        // one.
        const std::string_view argument = arguments[i] != nullptr ? arguments[i] : "";
        if (is_help_option(argument))
        {
            result.help = true;
            continue;
        }
        if (argument == option_unpaced_ticks || argument == option_safe || argument == option_no_season)
        {
            // The result's own flag doubles as the "already given" mark, so these options need no
            // separate variable like the four above.
            bool& given = argument == option_safe        ? result.safe
                          : argument == option_no_season ? result.no_season
                                                         : result.unpaced_ticks;
            if (std::exchange(given, true))
            {
                fail("[ERROR] Option " + std::string(argument) + " is given twice; --help lists the options");
            }
            continue;
        }
        if (argument != option_server_dir && argument != option_bind_ip && argument != option_port &&
            argument != option_tick_ms)
        {
            fail("[ERROR] Unknown option " + quoted_for_console(argument) + "; --help lists the options");
            continue;
        }
        // For "+port +safe" the port lacks its value and "+safe" is still read as an option on the
        // next pass. Only known options are held back: "+server_dir +abc" takes "+abc" as the
        // folder.
        const bool has_value = i + 1 < arguments.size() && arguments[i + 1] != nullptr &&
                               arguments[i + 1][0] != '\0' && !is_option(arguments[i + 1]);
        if (!has_value)
        {
            fail("[ERROR] Option " + std::string(argument) + " needs a value; --help lists the options");
            continue;
        }
        // The index moves past the value before the duplicate check, so the value of a repeated
        // option is not then reported as an unknown option.
        const char* value = arguments[++i];
        bool& given = argument == option_server_dir ? server_dir_given
                      : argument == option_bind_ip  ? bind_ip_given
                      : argument == option_port     ? port_given
                                                    : tick_ms_given;
        if (std::exchange(given, true))
        {
            // Which one was meant cannot be told: neither is taken.
            fail("[ERROR] Option " + std::string(argument) + " is given twice; --help lists the options");
            continue;
        }
        if (argument == option_tick_ms)
        {
            // The lower bound of 1 keeps 0 free to mean "not given" in tick_ms, and the same holds
            // for port.
            if (!whole_number_parse(value, 2, 1, 16, result.tick_ms))
            {
                fail(server_tick_ms_error);
            }
        }
        else if (argument == option_port)
        {
            // The upper bound is 65534 because the query port is one above the game port and must
            // still fit in 65535.
            if (!whole_number_parse(value, 5, 1, 65534, result.port))
            {
                fail(server_port_error);
            }
        }
        else if (argument == option_server_dir)
        {
            result.has_server_dir = true;
            result.server_dir = server_dir_normalise(value);
        }
        else if (!server_bind_ip_parse(value, result.bind_ip))
        {
            fail(server_bind_ip_error);
        }
    }
    return result;
}

std::string server_command_line_help(const char* program, const char* default_folder)
{
    // Both pointers must be non-null: the first character of default_folder is read here and
    // program is appended below.
    const std::string folder = default_folder[0] != '\0' ? default_folder : "the folder it is started in";
    return std::string("Usage: ") + program +
           " [+server_dir <folder>] [+bind_ip <a.b.c.d>] [+port <1-65534>] [+safe]\n"
           "       [+test_unpaced_ticks] [+test_tick_ms <1-16>] [+test_no_season]\n"
           "  +server_dir <folder>  the server folder: server_config.xml, the saves, the identity key\n"
           "                        (default: " +
           folder +
           ")\n"
           "  +bind_ip <a.b.c.d>    the IPv4 address to listen on, four numbers 0-255\n"
           "                        (default: every address, 0.0.0.0)\n"
           "  +port <1-65534>       the game port for this run, the query port the one above it;\n"
           "                        server_config.xml keeps its own (default: its \"port\")\n"
           "  +safe                 pauses the add-ons' scripts: none runs (\"?reload_scripts\" runs\n"
           "                        them again), so that an admin can clean a world they stall\n"
           "                        (default: off)\n"
           "  +test_unpaced_ticks   a test aid: runs the ticks back to back instead of one per 16 ms,\n"
           "                        so that game time passes as fast as the machine allows\n"
           "                        (default: off)\n"
           "  +test_tick_ms <1-16>  a test aid: paces the loop and the ticks to this many ms\n"
           "                        instead of 16 (default: 16)\n"
           "  +test_no_season       a test aid: no seasonal content, whatever the date (default: off)\n"
           "  --help, -h            prints this text\n";
}
