/*
 * Holds the program's texts in one table: built-in texts in slots by id, and texts from definition
 * files in a list searched by key. text_table_fill first sets the slots and empties the list, then
 * parses the definition files of a folder and appends what they contain. The lookups write into
 * the caller's string and return it, preferring a translation that is not empty, and the two
 * format functions then replace marks in that copy.
 */
#include "definitions/text_table.h"

#include "definitions/definition_file_texts.h"

#include "engine/core/data_file.h"
#include "engine/serialise/vx_xml_document.h"

#include <string_view>

namespace
{

constexpr std::string_view substitution_mark = "###";

// Replaces the first mark of out by arg; false when out has none.
bool replace_first_mark(vx_string& out, const vx_string& arg)
{
    const std::size_t position = out.view().find(substitution_mark);
    if (position == std::string_view::npos)
    {
        return false;
    }
    const auto p = static_cast<std::uint32_t>(position);
    vx_string result = out.substring(0, static_cast<std::int32_t>(p));
    result.append(arg);
    // The tail starts after the mark, so arg itself is not searched in this call; a mark inside
    // arg is still found by the next one.
    result.append(out.substring(p + static_cast<std::uint32_t>(substitution_mark.size()), -1));
    out = std::move(result);
    return true;
}

// An attribute's value, or the empty text when the element lacks it.
vx_string attribute_text(const vx_xml_node* node, const char* name)
{
    const vx_xml_attribute* attribute = vx_xml_document::first_attribute(node, name);
    return attribute == nullptr ? vx_string() : vx_string(vx_xml_document::value_of(attribute));
}

vx_string definition_key(const vx_string& base, const char* suffix)
{
    return vx_string_concat_text(vx_string_concat(vx_string("def_"), base), suffix);
}

void add_text(vx_ring_array<definition_text>& out, const vx_string& key, const vx_string& text)
{
    // The text goes in twice, as original and as translation, so lookups give it until the
    // translation is changed.
    out.push_back({key, text, text});
}

} // namespace

text_table& text_table_get_instance()
{
    static text_table table;
    return table;
}

void text_table_set(text_table& table, text_id id, const char* text)
{
    if (!text_id_is_valid(id))
    {
        return;
    }
    text_table_slot& slot = table.slots[static_cast<std::size_t>(id)];
    slot.builtin = text;
    slot.translation.assign_text(text);
}

void definition_texts_append(const vx_string& base, const vx_xml_node* definition,
                             vx_ring_array<definition_text>& out)
{
    if (definition == nullptr)
    {
        return;
    }
    // No name attribute means no entry, so a lookup gives the key back. In contrast, an existing
    // tooltip_properties adds both its texts even if they are empty.
    if (const vx_xml_attribute* name = vx_xml_document::first_attribute(definition, "name"))
    {
        add_text(out, definition_key(base, "_name"), vx_string(vx_xml_document::value_of(name)));
    }
    if (const vx_xml_node* tooltip = vx_xml_document::first_child(definition, "tooltip_properties"))
    {
        add_text(out, definition_key(base, "_desc"), attribute_text(tooltip, "description"));
        add_text(out, definition_key(base, "_s_desc"), attribute_text(tooltip, "short_description"));
    }
    const vx_xml_node* nodes = vx_xml_document::first_child(definition, "logic_nodes");
    // Counts logic_node elements only, so other elements between them leave no gap: for base a the
    // second logic_node is def_a_node_1 whatever stands before it.
    std::uint32_t n = 0;
    for (const vx_xml_node* node = vx_xml_document::first_child(nodes, "logic_node"); node != nullptr;
         node = vx_xml_document::next_sibling(node, "logic_node"))
    {
        const vx_string prefix = vx_string_concat(
            definition_key(base, "_node_"), vx_string::construct_int(static_cast<std::int32_t>(n), "%u"));
        add_text(out, vx_string_concat_text(prefix, "_label"), attribute_text(node, "label"));
        add_text(out, vx_string_concat_text(prefix, "_desc"), attribute_text(node, "description"));
        ++n;
    }
}

void text_table_add_definition_text(const vx_string& key, const vx_string& text)
{
    add_text(text_table_get_instance().definition_texts, key, text);
}

void text_table_fill_builtin()
{
    text_table& table = text_table_get_instance();
    for (const text_catalogue_entry& entry : text_catalogue())
    {
        text_table_set(table, entry.id, entry.text);
    }
    // Old definition texts go too, so after this only built-in texts remain until the files are
    // loaded.
    table.definition_texts.destroy();
}

void text_table_fill(vx_fair_mutex& file_lock, const vx_string& folder)
{
    text_table_fill_builtin();
    text_table_load_definition_texts(file_lock, folder);
}

void text_table_set_definition_texts(vx_ring_array<definition_text> texts)
{
    text_table_get_instance().definition_texts = std::move(texts);
}

void text_table_load_definition_texts(vx_fair_mutex& file_lock, const vx_string& folder)
{
    vx_ring_array<definition_text>& texts = text_table_get_instance().definition_texts;
    // Emptied before the folder is read, so a repeated load does not double the entries and a
    // folder without definition files leaves none.
    texts.destroy();
    const vx_ring_array<vx_string> names = definition_file_names(file_lock, folder);
    for (const vx_string& base : names)
    {
        vx_string path = vx_string_concat_text(vx_string_concat(folder, base), ".xml");
        vx_string text;
        if (read_data_text(file_lock, data_location_rooted_path, path, text))
        {
            text.clear();
        }
        vx_xml_document document(false);
        if (!document.parse_text(text.view()))
        {
            // A file that does not parse adds nothing, and the loop goes on with the next.
            continue;
        }
        definition_texts_append(base, vx_xml_document::first_child(document.root(), "definition"), texts);
    }
}

vx_string& text_table_get(vx_string& out, text_id id)
{
    if (!text_id_is_valid(id))
    {
        out.clear();
        return out;
    }
    const text_table_slot& slot = text_table_get_instance().slots[static_cast<std::size_t>(id)];
    if (slot.translation.length() != 0)
    {
        out = slot.translation;
    }
    else
    {
        out.assign_text(slot.builtin);
    }
    return out;
}

vx_string& text_table_format(vx_string& out, text_id id, const vx_string& arg)
{
    text_table_get(out, id);
    replace_first_mark(out, arg);
    return out;
}

vx_string& text_table_format2(vx_string& out, text_id id, const vx_string& first, const vx_string& second)
{
    text_table_get(out, id);
    // The second argument is tried only if the first found a mark. The search starts again from
    // the front, so a mark inside first is filled before a later one.
    if (replace_first_mark(out, first))
    {
        replace_first_mark(out, second);
    }
    return out;
}

vx_string& text_table_get_by_key(vx_string& out, const vx_string& key)
{
    // A linear search in which the first match wins, so a key added twice keeps giving its earlier
    // entry.
    for (const definition_text& entry : text_table_get_instance().definition_texts)
    {
        if (entry.key.length() == key.length() && entry.key.view() == key.view())
        {
            // If both are empty the result is the empty text, not the key.
            out = entry.translation.length() != 0 ? entry.translation : entry.text;
            return out;
        }
    }
    out = key;
    return out;
}
