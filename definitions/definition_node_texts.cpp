/*
 * Builds a text key from a definition name, node number and suffix, looks it up and expands the
 * key hints in what comes back.
 */
#include "definitions/definition_node_texts.h"

#include "definitions/text_key_hints.h"
#include "definitions/text_table.h"

#include <string>

namespace
{

vx_string node_text(const vx_string& definition_name, std::uint32_t n, const char* suffix)
{
    std::string key = "def_";
    key += definition_name.view();
    key += "_node_";
    key += std::to_string(n);
    key += suffix;
    vx_string text;
    // For "door", node 0 and "_label" the key is "def_door_node_0_label". A key without a text
    // comes back itself and passes through the expansion too.
    text_table_get_by_key(text, vx_string(std::string_view(key)));
    return text_expand_key_hints(text);
}

} // namespace

vx_string definition_node_label_text(const vx_string& definition_name, std::uint32_t n)
{
    return node_text(definition_name, n, "_label");
}

vx_string definition_node_description_text(const vx_string& definition_name, std::uint32_t n)
{
    return node_text(definition_name, n, "_desc");
}
