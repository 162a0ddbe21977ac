/*
 * Expands key hints in one pass over the text, asking the one lookup installed for the process
 * about each action. Key texts go straight to the output and are not scanned again, so a hint
 * inside one stays as written.
 */
#include "definitions/text_key_hints.h"

#include <string>
#include <string_view>
#include <utility>

namespace
{

key_text_lookup& installed_lookup()
{
    static key_text_lookup lookup;
    return lookup;
}

vx_string key_text_of(std::string_view action)
{
    const key_text_lookup& lookup = installed_lookup();
    if (!lookup)
    {
        return {};
    }
    if (action == "action_missions")
    {
        action = "action_map";
    }
    vx_string name;
    name.assign_bytes(action.data(), static_cast<std::uint32_t>(action.size()));
    return lookup(name);
}

} // namespace

void text_set_key_text_lookup(key_text_lookup lookup)
{
    installed_lookup() = std::move(lookup);
}

vx_string text_expand_key_hints(const vx_string& text)
{
    const std::string_view in = text.view();
    std::string out;
    out.reserve(in.size());
    std::size_t at = 0;
    while (at < in.size())
    {
        const std::size_t open = in.find("$[", at);
        if (open == std::string_view::npos)
        {
            break;
        }
        const std::size_t close = in.find(']', open + 2);
        // No later hint can be closed either, so the scan stops and the tail is kept unchanged.
        if (close == std::string_view::npos)
        {
            break;
        }
        out.append(in.substr(at, open - at));
        out.append(key_text_of(in.substr(open + 2, close - open - 2)).view());
        at = close + 1;
    }
    // Here at stands after the last expanded hint, or at 0 if there was none, so this adds the
    // untouched rest.
    out.append(in.substr(at));
    vx_string result;
    result.assign_bytes(out.data(), static_cast<std::uint32_t>(out.size()));
    return result;
}
