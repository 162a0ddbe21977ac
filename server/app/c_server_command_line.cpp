#include "server/app/c_server_command_line.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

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
    std::uint32_t pieces = 0;
    while (true)
    {
        const std::size_t dot = rest.find('.');
        const std::string piece(rest.substr(0, dot));
        // strtoul with base 10: leading digits, an empty piece is 0.
        packed = packed * 256u + static_cast<std::uint32_t>(std::strtoul(piece.c_str(), nullptr, 10));
        ++pieces;
        if (dot == std::string_view::npos)
        {
            break;
        }
        rest.remove_prefix(dot + 1);
    }
    if (pieces != 4)
    {
        return false;
    }
    address = packed;
    return true;
}

c_server_command_line c_server_command_line::parse(std::span<const char* const> arguments)
{
    c_server_command_line result;
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i)
    {
        const char* value = arguments[i + 1];
        if (std::strcmp(arguments[i], "+server_dir") == 0)
        {
            result.has_server_dir = true;
            result.server_dir = server_dir_normalise(value);
        }
        else if (std::strcmp(arguments[i], "+bind_ip") == 0)
        {
            std::uint32_t address = 0;
            result.bind_ip_invalid = !server_bind_ip_parse(value, address);
            result.bind_ip = result.bind_ip_invalid ? 0 : address;
        }
    }
    return result;
}
