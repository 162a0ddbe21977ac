#pragma once
// Lists of the server configuration ("server_config.xml", element "server_data"):
//
//   <admins><id value="76561198000000001"/><id/></admins>     one "id" per player id (0: no value)
//   <playlists><path path="rom/data/missions/default_ai"/></playlists>
//
// Writing always makes the list element, even for an empty list. Reading appends one entry per
// entry element, in document order, to what the list holds; a missing list element reads nothing.

#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_xml_document.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <string_view>

// An "id" that reading left out because its value is no 64-bit id.
struct vx_skipped_id
{
    const char* list_name;
    std::uint32_t line; // in the parsed text; 0 when unknown
    std::string_view text;
};
using vx_skipped_id_report = std::function<void(const vx_skipped_id&)>;

// A list of 64-bit player ids under the given element name ("admins", "authorized", "blacklist",
// "whitelist"); each id is attribute "value" of an "id" element, left out when 0 and written
// signed (negative from 2^63 up). Reading takes the value in either decimal form, signed or
// unsigned (xml_parse_id); an "id" without a value reads 0, and one whose value is no id is left
// out and given to `skipped`.
void serialise_id_list(vx_xml_document& document, vx_xml_node* parent, const char* list_name,
                       vx_ring_array<std::uint64_t>& list, const vx_skipped_id_report& skipped = {});

// A playlist entry: anything that holds its add-on folder as `path`.
template <typename T>
concept vx_playlist_entry = std::default_initializable<T> && requires(T entry)
{
    {
        entry.path
        } -> std::same_as<vx_string&>;
};

// "playlists" with one "path" element per entry; the folder is its attribute "path", left out
// when empty.
template <vx_playlist_entry T>
void serialise_playlists(vx_xml_document& document, vx_xml_node* parent, vx_ring_array<T>& list)
{
    document.serialise_list(parent, "playlists", "path", list,
                            [&](T& entry, vx_xml_node* element)
                            { document.serialise_attr_string(element, "path", entry.path, "", true); });
}
