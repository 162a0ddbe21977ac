/*
 * Turns raw text into a player name: control characters are dropped, the rest is cut to
 * player_name_max_bytes, and a fallback replaces a name that is blank or reads as the server's
 * tag. That test runs last, on the filtered and cut text, so dropped bytes cannot disguise the
 * tag.
 */
#include "game/session/c_network_player.h"

#include <string>

namespace
{

bool is_control_byte(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

std::string_view trim_spaces(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
    {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ')
    {
        text.remove_suffix(1);
    }
    return text;
}

// Ignores case for ASCII letters and compares the whole text: "[SERVER]" matches, "[server]1" does
// not.
bool reads_as_server(std::string_view text)
{
    constexpr std::string_view server = "[server]";
    if (text.size() != server.size())
    {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
        {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != server[i])
        {
            return false;
        }
    }
    return true;
}

} // namespace

vx_string make_player_name(std::string_view text)
{
    std::string kept;
    kept.reserve(std::min<std::size_t>(text.size(), player_name_max_bytes + 4));
    // Collects up to one byte more than the limit. The extra byte shows that a cut is needed and
    // whether it would split a sequence.
    for (std::size_t i = 0; i < text.size() && kept.size() <= player_name_max_bytes; ++i)
    {
        const auto c = static_cast<unsigned char>(text[i]);
        if (is_control_byte(c))
        {
            continue;
        }
        // U+0080 .. U+009F: C2 80 .. C2 9F.
        if (c == 0xC2 && i + 1 < text.size())
        {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F)
            {
                ++i;
                continue;
            }
        }
        kept.push_back(static_cast<char>(c));
    }
    if (kept.size() > player_name_max_bytes)
    {
        // Back off to the lead byte of a sequence the cut would split (a sequence is at most
        // four bytes, so at most three continuation bytes are stepped over).
        std::size_t cut = player_name_max_bytes;
        // If a three-byte character starts at limit - 1, kept[limit] is its second byte; one step
        // back puts the cut on the lead byte and drops the whole character.
        for (int step = 0; step < 3 && cut > 0 && (static_cast<unsigned char>(kept[cut]) & 0xC0) == 0x80;
             ++step)
        {
            --cut;
        }
        if ((static_cast<unsigned char>(kept[cut]) & 0xC0) == 0x80)
        {
            // Not a sequence at all: a plain byte cut.
            cut = player_name_max_bytes;
        }
        kept.resize(cut);
    }
    // The trimmed view serves the test alone: " [Server] " gives the fallback, while an accepted
    // name keeps its outer spaces.
    const std::string_view trimmed = trim_spaces(kept);
    if (trimmed.empty() || reads_as_server(trimmed))
    {
        return vx_string(player_name_fallback);
    }
    vx_string name;
    name.assign_bytes(kept.data(), static_cast<std::uint32_t>(kept.size()));
    return name;
}
