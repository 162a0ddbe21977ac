/*
 * Turns the program's arguments into checked settings, and addresses into text and back. Ports,
 * address pieces, frame counts and action ids all go through one strict number reader, which
 * writes its result only on success. The parse stops at the first error and keeps that message.
 * Other fields may already be filled by then, so a caller has to look at error before it uses
 * them.
 */
#include "client/app/client_command_line.h"

#include <string_view>

namespace
{

// Decimal digits only, at most `max_digits`, the value within [low, high].
bool number_parse(std::string_view text, std::uint32_t low, std::uint32_t high, std::size_t max_digits,
                  std::uint32_t& value)
{
    // The digit limit comes first so that the sum below cannot overflow: callers allow at most 10
    // digits, far within 64 bits. Leading zeros count as digits too, so "0001" is refused where 3
    // are allowed.
    if (text.empty() || text.size() > max_digits)
    {
        return false;
    }
    std::uint64_t result = 0;
    for (const char c : text)
    {
        if (c < '0' || c > '9')
        {
            return false;
        }
        result = result * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // Compared in 64 bits, before the cast: 4294967296 is seen as too large here and does not wrap
    // to 0.
    if (result < low || result > high)
    {
        return false;
    }
    value = static_cast<std::uint32_t>(result);
    return true;
}

} // namespace

bool client_ui_actions_parse(std::string_view text, std::vector<std::uint32_t>& ids)
{
    std::vector<std::uint32_t> parsed;
    while (true)
    {
        const std::size_t comma = text.find(',');
        std::uint32_t id = 0;
        // For the last id comma is npos, and substr then takes all that is left. An empty piece
        // fails in number_parse, which refuses "", ",34" and "34,". The size is tested before the
        // push, so the list never grows past client_max_ui_actions.
        if (!number_parse(text.substr(0, comma), 0, 4294967295u, 10, id) ||
            parsed.size() >= client_max_ui_actions)
        {
            return false;
        }
        parsed.push_back(id);
        if (comma == std::string_view::npos)
        {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    // Handed over only once the whole list is good, so a bad last id leaves the caller's list as
    // it was.
    ids = std::move(parsed);
    return true;
}

bool client_address_parse(const char* text, std::uint32_t& address, std::uint16_t& port)
{
    std::string_view rest(text);
    std::uint16_t parsed_port = client_default_port;
    // Splits at the first colon; a second one ends up in the port text and is refused there as a
    // non-digit.
    if (const std::size_t colon = rest.find(':'); colon != std::string_view::npos)
    {
        std::uint32_t value = 0;
        if (!number_parse(rest.substr(colon + 1), 1, 65535, 5, value))
        {
            return false;
        }
        parsed_port = static_cast<std::uint16_t>(value);
        rest = rest.substr(0, colon);
    }
    std::uint32_t packed = 0;
    for (int piece = 0; piece < 4; ++piece)
    {
        // The fourth piece takes the whole rest, so "1.2.3.4.5" leaves "4.5", which number_parse
        // refuses for its dot. With "1.2.3" the third piece finds no dot and fails.
        const std::size_t dot = piece < 3 ? rest.find('.') : rest.size();
        if (dot == std::string_view::npos)
        {
            return false;
        }
        std::uint32_t value = 0;
        if (!number_parse(rest.substr(0, dot), 0, 255, 3, value))
        {
            return false;
        }
        packed = packed << 8 | value;
        rest = piece < 3 ? rest.substr(dot + 1) : std::string_view();
    }
    address = packed;
    port = parsed_port;
    return true;
}

std::string client_address_text(std::uint32_t address, std::uint16_t port)
{
    // The shift binds tighter than the mask, so each byte is moved down first and then cut to 8
    // bits. The top byte needs no mask.
    return std::to_string(address >> 24) + "." + std::to_string(address >> 16 & 0xFF) + "." +
           std::to_string(address >> 8 & 0xFF) + "." + std::to_string(address & 0xFF) + ":" +
           std::to_string(port);
}

std::string client_usage()
{
    // The port, the name and the ranges are plain text here, so a change to client_default_port,
    // the default name or a parser's limit must be made here as well.
    return "usage: marlinvale [--join <a.b.c.d>[:port] | --host] [--name <text>] [--password <text>]\n"
           "                  [--frames <n>] [--screenshot <file.png>] [--ui-actions <id>[,<id>...]] "
           "[--help]\n"
           "  --join <a.b.c.d>[:port]  join the server at that address (port 25564 unless given)\n"
           "  --host                   start a local server in the user folder's host/ and join it\n"
           "  --name <text>            the player's name (\"Player\")\n"
           "  --password <text>        the server's password\n"
           "  --frames <n>             once the join is settled, draw n more frames and exit\n"
           "                           (status 3 when the join was refused or lost)\n"
           "  --screenshot <file.png>  write the last frame there as a PNG\n"
           "  --ui-actions <ids>       press these UI action ids (0-4294967295, comma-separated) in order\n"
           "                           once the player is first in the world\n"
           "  --help                   this text\n";
}

client_command_line client_command_line::parse(std::span<const char* const> arguments)
{
    client_command_line result;
    const auto fail = [&](std::string line)
    {
        if (result.error.empty())
        {
            result.error = std::move(line);
        }
    };
    // Argument 0 is the program's name. --help does not end the loop, so help and error can both
    // be set when a bad option follows it.
    for (std::size_t i = 1; i < arguments.size() && result.error.empty(); ++i)
    {
        const std::string_view option(arguments[i]);
        if (option == "--help" || option == "-h")
        {
            result.help = true;
            continue;
        }
        if (option == "--host")
        {
            result.host = true;
            continue;
        }
        // Must match the branches below: an option added here without a branch of its own would
        // fall into the last else and be stored as the screenshot name.
        const bool takes_value = option == "--join" || option == "--name" || option == "--password" ||
                                 option == "--frames" || option == "--screenshot" || option == "--ui-actions";
        if (!takes_value)
        {
            fail("marlinvale: unknown option \"" + std::string(option) + "\" (see --help)");
            break;
        }
        if (i + 1 >= arguments.size())
        {
            fail("marlinvale: " + std::string(option) + " needs a value");
            break;
        }
        // The next argument is the value even if it looks like an option: "--name --host" names
        // the player "--host" and does not start a server.
        const char* value = arguments[++i];
        if (option == "--join")
        {
            std::uint32_t address = 0;
            if (!client_address_parse(value, address, result.join_port))
            {
                fail("marlinvale: --join takes a.b.c.d[:port] with numbers 0-255 and a port 1-65535, not \"" +
                     std::string(value) + "\"");
            }
            result.join_address = address;
        }
        else if (option == "--name")
        {
            result.name = value;
        }
        else if (option == "--password")
        {
            result.password = value;
        }
        else if (option == "--frames")
        {
            std::uint32_t frames = 0;
            // client_max_frames has eight digits, hence the 8. A count of 0 is valid and differs
            // from no --frames at all, which leaves the optional empty.
            if (!number_parse(value, 0, client_max_frames, 8, frames))
            {
                fail("marlinvale: --frames takes a number 0-" + std::to_string(client_max_frames) +
                     ", not \"" + std::string(value) + "\"");
            }
            result.frames = frames;
        }
        else if (option == "--ui-actions")
        {
            if (!client_ui_actions_parse(value, result.ui_actions))
            {
                fail("marlinvale: --ui-actions takes up to " + std::to_string(client_max_ui_actions) +
                     " ids 0-4294967295 separated by commas, not \"" + std::string(value) + "\"");
            }
        }
        else
        {
            result.screenshot = value;
            if (result.screenshot.empty())
            {
                fail("marlinvale: --screenshot needs a file name");
            }
        }
    }
    // Tested after the loop so that the order of the two options does not matter.
    if (result.error.empty() && result.host && result.join_address)
    {
        fail("marlinvale: --join and --host exclude each other");
    }
    return result;
}
