/*
 * Converts the shared part of a component record between memory and text. Colours, rotations and
 * surface-colour lists each have a writer and a reader that must stay in step, and the colour
 * texts are also the entries of the surface list. The version-0 reader fills the same values from
 * the older long keys, in XML or binary. Keys that the chosen base does not know travel as a small
 * XML text, which is collected on reading and merged back into the element on writing, so
 * is_component_record_key decides what survives a load and save.
 */
#include "vehicle/components/component_record.h"

#include "engine/serialise/xml_library.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// On a little-endian machine the bytes R, G, B, A read as 0xAABBGGRR; swapping gives 0xRRGGBBAA,
// the order the text prints. Bytes 11 22 33 FF are 0xFF332211 in memory and 0x112233FF here. The
// swap is its own inverse, so reading uses it too.
constexpr std::uint32_t swap_bytes(std::uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// Reads as far as the parser gets, like strtoul: a "0x" prefix for base 16, nothing readable 0.
std::uint64_t parse_number(std::string_view text, int base)
{
    // A string_view need not end in a zero, which strtoull relies on to stop, so the text is
    // copied first.
    const std::string copy(text);
    return std::strtoull(copy.c_str(), nullptr, base);
}

// Calls f on each piece of the text split at ','.
template <typename F>
void split_commas(std::string_view text, F&& f)
{
    std::size_t start = 0;
    while (true)
    {
        const std::size_t comma = text.find(',', start);
        const bool last = comma == std::string_view::npos;
        // f returns false to stop early. Empty text still gives one empty piece, and a trailing
        // comma gives an empty last one.
        if (!f(text.substr(start, last ? std::string_view::npos : comma - start)) || last)
        {
            return;
        }
        start = comma + 1;
    }
}

std::uint32_t read_colour_element(vx_archive& archive, vx_xml_node* element, const char* name,
                                  std::uint32_t default_value)
{
    std::uint32_t colour = default_value;
    if (archive.is_binary())
    {
        archive.get_stream()->serialise_value(colour);
        return colour;
    }
    vx_xml_document& document = *archive.get_document();
    vx_xml_node* child = vx_xml_document::first_child(element, name);
    if (child == nullptr)
    {
        return colour;
    }
    // Each channel falls back to its own byte of the default, so an element with only "r" changes
    // red alone. The array is in memory order, which matches the order of the keys.
    std::array<std::uint8_t, 4> bytes = std::bit_cast<std::array<std::uint8_t, 4>>(default_value);
    const char* keys[4] = {"r", "g", "b", "a"};
    for (int i = 0; i < 4; ++i)
    {
        document.serialise_attr_u8(child, keys[i], bytes[i], bytes[i]);
    }
    return std::bit_cast<std::uint32_t>(bytes);
}

// Copies the node's attributes, its text and its child elements (recursively) into `to`, with
// names and values in the target document's pool.
void copy_node_content(vx_xml_document& document, const vx_xml_node& from, vx_xml_node* to)
{
    for (const vx_xml_attribute* a = from.first_attribute(); a != nullptr; a = a->next_attribute())
    {
        // The append call takes the name as a C string, while the source gives a pointer and a
        // length, hence the temporary string.
        document.append_attribute(to, std::string(a->name(), a->name_size()).c_str(),
                                  {a->value(), a->value_size()});
    }
    bool has_element = false;
    for (const vx_xml_node* child = from.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() == rapidxml::node_element)
        {
            has_element = true;
            vx_xml_node* copy =
                document.append_element(to, std::string(child->name(), child->name_size()).c_str());
            copy_node_content(document, *child, copy);
        }
    }
    // Text is copied only for a node without child elements; beside child elements it is left out.
    if (!has_element && from.value_size() != 0)
    {
        // rapidxml nodes point at their text and do not own it. The copy in the target's pool
        // keeps the value valid after the source document is gone.
        to->value(document.allocate_string({from.value(), from.value_size()}), from.value_size());
    }
}
} // namespace

bool is_component_record_key(std::string_view name, e_component_record_base base)
{
    // Holds the short keys and the long ones of version 0 together. Were the long ones missing, an
    // old record's "rotation" would count as unknown, be kept, and be written out again next to
    // the new keys.
    static constexpr std::array<std::string_view, 15> base_keys = {"vp",
                                                                   "r",
                                                                   "bc",
                                                                   "bc2",
                                                                   "bc3",
                                                                   "ac",
                                                                   "sc",
                                                                   "damage",
                                                                   "rotation",
                                                                   "voxel_position",
                                                                   "color_base",
                                                                   "color_base_2",
                                                                   "color_base_3",
                                                                   "color_additive",
                                                                   "surface_colors"};
    if (std::find(base_keys.begin(), base_keys.end(), name) != base_keys.end())
    {
        return true;
    }
    // A key that the given base does not read counts as unknown and is kept: "logic_slots" for a
    // dynamic record, "custom_name" for a plain one.
    return (base != e_component_record_base::base && name == "custom_name") ||
           (base == e_component_record_base::extended && name == "logic_slots");
}

vx_string component_colour_text(std::uint32_t colour)
{
    char text[12];
    const int length = std::snprintf(text, sizeof(text), "%X", swap_bytes(colour));
    // "%X" prints no leading zeros: bytes 00 22 33 FF give "2233FF", stored as "2233", and reading
    // appends "FF" to reach the same number. Opaque black prints "FF" and is stored as empty text.
    // A single digit is kept, because subtracting 2 from a length of 1 would wrap to a huge size.
    // Any other alpha is lost here and reads back as FF.
    return vx_string(std::string_view(text, length == 1 ? 1 : static_cast<std::size_t>(length) - 2));
}

std::uint32_t component_colour_from_text(std::string_view text, std::uint32_t version)
{
    if (version == 1 || version == 2)
    {
        return swap_bytes(static_cast<std::uint32_t>(parse_number(text, 16)));
    }
    std::string full(text);
    // The cut to 8 characters lets a full "11223344" keep its own alpha 44, while "112233" becomes
    // "112233FF".
    full += "FF";
    return swap_bytes(static_cast<std::uint32_t>(parse_number(std::string_view(full).substr(0, 8), 16)));
}

vx_string component_rotation_text(const vx_mat3i& orientation)
{
    std::string text;
    for (int k = 0; k < 9; ++k)
    {
        if (k != 0)
        {
            text += ',';
        }
        text += std::to_string(orientation[k]);
    }
    return vx_string(std::string_view(text));
}

vx_mat3i component_rotation_from_text(std::string_view text)
{
    vx_mat3i orientation;
    // Cleared first, so that entries the text does not reach end up 0 and do not keep the matrix's
    // default values.
    std::fill(std::begin(orientation.m), std::end(orientation.m), 0);
    int k = 0;
    split_commas(text,
                 [&](std::string_view piece)
                 {
                     // strtoull negates "-1" in unsigned arithmetic, and the narrowing cast brings
                     // it back to -1. Stopping after the ninth piece keeps k inside the matrix
                     // however long the text is.
                     orientation[k] = static_cast<std::int32_t>(parse_number(piece, 10));
                     return ++k < 9;
                 });
    return orientation;
}

vx_string component_surface_colours_text(const vx_array<std::uint32_t>& colours, std::uint32_t color_base)
{
    std::string text = std::to_string(colours.size());
    // Also true for an empty list, which is written as "0". With a white base, the colours white,
    // opaque red, white give "3,x,FF0000,x".
    const bool all_base = std::all_of(colours.begin(), colours.end(),
                                      [&](std::uint32_t colour) { return colour == color_base; });
    if (!all_base)
    {
        for (std::uint32_t colour : colours)
        {
            text += ',';
            text += colour == 0xFFFFFFFFu ? std::string_view("x") : component_colour_text(colour).view();
        }
    }
    return vx_string(std::string_view(text));
}

void component_surface_colours_from_text(std::string_view text, std::uint32_t version,
                                         std::uint32_t color_base, vx_array<std::uint32_t>& colours,
                                         std::uint32_t cap)
{
    const std::size_t comma = text.find(',');
    const std::uint64_t stated = parse_number(text.substr(0, comma), 10);
    // The minimum is taken in 64 bits before narrowing, so a stated count above 32 bits cannot
    // wrap to a small one.
    std::uint32_t count = static_cast<std::uint32_t>(
        std::min<std::uint64_t>({stated, cap, component_record_surface_colour_limit}));
    if (comma == std::string_view::npos)
    {
        colours.set_count(count);
        std::fill(colours.begin(), colours.end(), color_base);
        return;
    }
    const std::string_view entries = text.substr(comma + 1);
    const auto listed = static_cast<std::uint32_t>(std::count(entries.begin(), entries.end(), ',') + 1);
    // "5,x,x" states 5 but lists 2, so 2 entries result; the list never grows beyond what the text
    // fills.
    count = std::min(count, listed);
    if (colours.size() != count)
    {
        colours.set_count(count);
    }
    std::uint32_t i = 0;
    split_commas(entries,
                 [&](std::string_view entry)
                 {
                     // Stops at the count when more entries are listed than are stated or allowed,
                     // before at() is given an index past the end.
                     if (i >= count)
                     {
                         return false;
                     }
                     colours.at(i++) =
                         entry == "x" ? 0xFFFFFFFFu : component_colour_from_text(entry, version);
                     return true;
                 });
}

void read_component_record_v0(vx_archive& archive, vx_xml_node* element, vx_mat3i& orientation,
                              vx_vec3i& voxel_position, std::uint32_t (&colours)[4],
                              vx_array<std::uint32_t>& surface_colours)
{
    const vx_mat3i identity;
    orientation = identity;
    if (archive.is_binary())
    {
        archive.get_stream()->serialise_value(orientation);
    }
    else if (vx_xml_node* rotation = vx_xml_document::first_child(element, "rotation"))
    {
        for (int row = 0; row < 3; ++row)
        {
            for (int column = 0; column < 3; ++column)
            {
                // The attribute name is the row digit then the column digit: "21" is entry 7. A
                // missing one takes its value from the identity.
                const char name[3] = {static_cast<char>('0' + row), static_cast<char>('0' + column), '\0'};
                archive.get_document()->serialise_attr_s32(rotation, name, orientation[row * 3 + column],
                                                           identity[row * 3 + column]);
            }
        }
    }
    voxel_position = {};
    archive.serialise_vec3i(element, "voxel_position", voxel_position, {});
    // The base colour must be read first, since it is the default of the second and third. In
    // binary the order of these calls is also the layout.
    colours[0] = read_colour_element(archive, element, "color_base", 0xFFFFFFFFu);
    colours[1] = read_colour_element(archive, element, "color_base_2", colours[0]);
    colours[2] = read_colour_element(archive, element, "color_base_3", colours[0]);
    colours[3] = read_colour_element(archive, element, "color_additive", 0xFFFFFFFFu);

    surface_colours.set_count(0);
    if (archive.is_binary())
    {
        vx_binary_stream& stream = *archive.get_stream();
        std::uint16_t count = 0;
        stream.serialise_value(count);
        // Tests the stated count against the data before making room for it: with 10 bytes left,
        // at most 2 colours of 4 bytes fit. On failure the list stays empty and the stream is
        // marked.
        if (count > stream.bytes_left() / 4)
        {
            stream.mark_overrun();
            return;
        }
        surface_colours.set_count(count);
        for (std::uint32_t& colour : surface_colours)
        {
            stream.serialise_value(colour);
        }
        return;
    }
    const vx_xml_node* list = vx_xml_document::first_child(element, "surface_colors");
    // Gathered in a vector first because the number of entries is known only once the siblings
    // have been walked or the limit is reached.
    std::vector<std::uint32_t> read;
    for (vx_xml_node* entry = vx_xml_document::first_child(list, "color");
         entry != nullptr && read.size() < component_record_surface_colour_limit;
         entry = vx_xml_document::next_sibling(entry, "color"))
    {
        read.push_back(read_colour_element(archive, entry, "value", 0xFFFFFFFFu));
    }
    surface_colours.set_count(static_cast<std::uint32_t>(read.size()));
    std::copy(read.begin(), read.end(), surface_colours.begin());
}

void serialise_component_kept_keys(vx_archive& archive, vx_xml_node* element, vx_array<std::uint8_t>& kept,
                                   e_component_record_base base)
{
    // The binary record has no place for them: a snapshot carries the base's keys alone.
    if (archive.is_binary() || element == nullptr)
    {
        return;
    }
    if (archive.is_writing())
    {
        if (kept.size() == 0)
        {
            return;
        }
        // The kept bytes are XML text with one holder element at the top. Only its attributes and
        // children are merged into the record, never the holder itself; text that does not parse
        // adds nothing.
        vx_xml_document source(false);
        if (!source.parse_text({reinterpret_cast<const char*>(kept.data()), kept.size()}))
        {
            return;
        }
        if (const vx_xml_node* holder = source.root()->first_node())
        {
            copy_node_content(*archive.get_document(), *holder, element);
        }
        return;
    }
    vx_xml_document holder_document(true);
    // The holder lets loose attributes and child elements share one well-formed piece of XML. From
    // a record with "r", "speed" and a child "tank", it receives "speed" and "tank".
    vx_xml_node* holder = holder_document.append_element(holder_document.root(), "k");
    bool any = false;
    for (const vx_xml_attribute* a = element->first_attribute(); a != nullptr; a = a->next_attribute())
    {
        const std::string name(a->name(), a->name_size());
        if (!is_component_record_key(name, base))
        {
            holder_document.append_attribute(holder, name.c_str(), {a->value(), a->value_size()});
            any = true;
        }
    }
    for (const vx_xml_node* child = element->first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string name(child->name(), child->name_size());
        if (child->type() == rapidxml::node_element && !is_component_record_key(name, base))
        {
            copy_node_content(holder_document, *child, holder_document.append_element(holder, name.c_str()));
            any = true;
        }
    }
    // Emptied before the test below, so that loading into a used component drops the keys of its
    // previous record.
    kept.set_count(0);
    if (!any)
    {
        return;
    }
    std::string text;
    rapidxml::print(std::back_inserter(text), *holder, rapidxml::print_no_indenting);
    kept.set_count(static_cast<std::uint32_t>(text.size()));
    std::copy(text.begin(), text.end(), kept.begin());
}
