/*
 * Parses marked-up label text into display rows and picks the colours of the data rows. fill cuts
 * the text at the line marks, then cuts a line holding a field mark into name, value and type; the
 * free functions shorten the name, read the type and choose a contrasting text colour. Empty text
 * still gives one empty plain row.
 */
#include "game/states/running/c_interactable_label_table.h"

#include "vehicle/components/component_info_text.h"

namespace
{

constexpr std::string_view line_mark = "###0";
constexpr std::string_view field_mark = "###1";

// The part of `text` before the next `mark` (all of it without one); `text` keeps what follows.
std::string_view take_until(std::string_view& text, std::string_view mark, bool& found)
{
    const std::size_t at = text.find(mark);
    found = at != std::string_view::npos;
    if (!found)
    {
        const std::string_view all = text;
        text = {};
        return all;
    }
    const std::string_view head = text.substr(0, at);
    // The mark goes too, so text ending in a line mark leaves an empty remainder, which fill turns
    // into a last empty row.
    text.remove_prefix(at + mark.size());
    return head;
}

} // namespace

vx_string interactable_label_name(std::string_view name)
{
    if (name.size() <= c_interactable_label_table::name_limit)
    {
        return vx_string(name);
    }
    // The size check above keeps name[cut] in range. With a two-byte character at bytes 12 and 13,
    // cut moves from 13 to 12.
    std::size_t cut = c_interactable_label_table::name_cut;
    // Back to the first byte of a sequence: continuation bytes are 10xxxxxx.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xc0u) == 0x80u)
    {
        --cut;
    }
    vx_string result(name.substr(0, cut));
    result.append("..");
    return result;
}

std::int32_t interactable_label_type(std::string_view text)
{
    // Nine digits cannot overflow the 32-bit value: the largest is 999999999.
    if (text.empty() || text.size() > 9)
    {
        return 0;
    }
    std::int32_t value = 0;
    for (const char c : text)
    {
        if (c < '0' || c > '9')
        {
            return 0;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

std::uint32_t interactable_label_text_colour(std::uint32_t colour, const interactable_label_palette& palette)
{
    const double red = colour & 0xffu;
    const double green = (colour >> 8) & 0xffu;
    const double blue = (colour >> 16) & 0xffu;
    // 0xff3cb44b has red 75, green 180 and blue 60, so its luma is 134.9 and the text dark;
    // 0xffe6194b gives 63.3 and light text.
    const double luma = 0.299 * red + 0.587 * green + 0.114 * blue;
    return luma > 87.0 ? palette.dark_text : palette.light_text;
}

void c_interactable_label_table::fill(std::string_view text, const interactable_label_palette& palette)
{
    rows.destroy();
    bool more = true;
    while (more)
    {
        std::string_view line = take_until(text, line_mark, more);
        interactable_label_row row;
        if (line.find(field_mark) == std::string_view::npos)
        {
            row.name = vx_string(line);
            rows.push_back(std::move(row));
            continue;
        }
        bool found = false;
        const std::string_view name = take_until(line, field_mark, found);
        const std::string_view value = take_until(line, field_mark, found);
        // found is false when the value was the last field; the type is then empty and reads as 0.
        // Fields after the type are ignored.
        const std::string_view type = found ? take_until(line, field_mark, found) : std::string_view{};
        row.is_data = true;
        row.name = interactable_label_name(name);
        row.value = vx_string(value);
        row.colour = e_logic_node_type_colour(interactable_label_type(type), palette.node_colours);
        row.text_colour = interactable_label_text_colour(row.colour, palette);
        rows.push_back(std::move(row));
    }
}
