#pragma once
// tile_key<C>: one key of a tile object's element in a tile file, bound to a member of class C.
// Each tile object class lists its keys once, in file order, and tile_sync_keys binds them all
// in either direction of the document.
//
// Defaults: every key defaults to zero, false or empty unless its entry gives another value;
// scalars take the first component of `default_value`, vectors as many as they have.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_xml_document.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

// An object id typed into the developer panel: ASCII A-Z lowered, every other byte kept.
inline vx_string lower_case_ascii(std::string_view typed)
{
    std::string lowered(typed);
    for (char& c : lowered)
    {
        if (c >= 'A' && c <= 'Z')
        {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return vx_string(std::string_view(lowered));
}

// A vector read from a file: each component that is not a finite number reads 0.
inline vx_vec3 tile_finite_vector(const vx_vec3& v)
{
    const auto finite = [](float c) { return std::isfinite(c) ? c : 0.0f; };
    return {finite(v.x), finite(v.y), finite(v.z)};
}

// Eight texts held as one member ("target_id_0" to "target_id_7").
using tile_text8 = std::array<vx_string, 8>;

// One text of an array member.
template <typename C>
struct tile_text_at
{
    tile_text8 C::*member;
    std::uint32_t index;
};

template <typename C>
struct tile_key
{
    using member_type = std::variant<vx_string C::*, bool C::*, std::uint32_t C::*, std::int32_t C::*,
                                     float C::*, vx_vec3 C::*, vx_vec4 C::*, tile_text_at<C>>;

    const char* name;
    member_type member;
    vx_vec4 default_value{};
    // A file path: written with every '\\' turned into '/'.
    bool is_path = false;
    // The archive path takes zero as this key's default instead of `default_value`.
    bool archive_default_zero = false;
};

// One key's field of an object, reached through its entry's member.
using tile_field = std::variant<vx_string*, bool*, std::uint32_t*, std::int32_t*, float*, vx_vec3*, vx_vec4*>;

// Binds one field on the item element: texts, bools and numbers as attributes left out at their
// default (scalars take the first component of `default_value`), vectors as child elements. A
// path text is written with every '\\' turned into '/'.
void tile_sync_field(vx_xml_document& document, vx_xml_node* node, const char* name, tile_field field,
                     const vx_vec4& default_value, bool is_path);
// The same through an archive: XML as above, binary as raw values and u16-length texts, each only
// when enough bytes are left.
void tile_archive_field(vx_archive& archive, vx_xml_node* node, const char* name, tile_field field,
                        const vx_vec4& default_value, bool is_path);

// The field the key's member names in `object`.
template <typename C>
tile_field tile_field_of(C& object, const tile_key<C>& key)
{
    const typename tile_key<C>::member_type& member = key.member;
    if (const auto* m = std::get_if<vx_string C::*>(&member))
    {
        return tile_field(std::in_place_type<vx_string*>, &(object.**m));
    }
    if (const auto* m = std::get_if<bool C::*>(&member))
    {
        return tile_field(std::in_place_type<bool*>, &(object.**m));
    }
    if (const auto* m = std::get_if<std::uint32_t C::*>(&member))
    {
        return tile_field(std::in_place_type<std::uint32_t*>, &(object.**m));
    }
    if (const auto* m = std::get_if<std::int32_t C::*>(&member))
    {
        return tile_field(std::in_place_type<std::int32_t*>, &(object.**m));
    }
    if (const auto* m = std::get_if<float C::*>(&member))
    {
        return tile_field(std::in_place_type<float*>, &(object.**m));
    }
    if (const auto* m = std::get_if<vx_vec3 C::*>(&member))
    {
        return tile_field(std::in_place_type<vx_vec3*>, &(object.**m));
    }
    if (const auto* m = std::get_if<vx_vec4 C::*>(&member))
    {
        return tile_field(std::in_place_type<vx_vec4*>, &(object.**m));
    }
    const tile_text_at<C>& at = std::get<tile_text_at<C>>(member);
    return tile_field(std::in_place_type<vx_string*>, &(object.*at.member)[at.index]);
}

// Only a whole text member is a path; one text of an array member never is.
template <typename C>
bool tile_key_is_path(const tile_key<C>& key)
{
    return key.is_path && !std::holds_alternative<tile_text_at<C>>(key.member);
}

// Binds every key of the table on the item element, in table order (see tile_sync_field).
template <typename C>
void tile_sync_keys(vx_xml_document& document, vx_xml_node* node, C& object,
                    std::span<const tile_key<C>> keys)
{
    for (const tile_key<C>& key : keys)
    {
        tile_sync_field(document, node, key.name, tile_field_of(object, key), key.default_value,
                        tile_key_is_path(key));
    }
}

// The same table through an archive (the archive path, see tile_archive_field).
template <typename C>
void tile_archive_keys(vx_archive& archive, vx_xml_node* node, C& object, std::span<const tile_key<C>> keys)
{
    for (const tile_key<C>& key : keys)
    {
        const vx_vec4 d = key.archive_default_zero ? vx_vec4{} : key.default_value;
        tile_archive_field(archive, node, key.name, tile_field_of(object, key), d, tile_key_is_path(key));
    }
}

// The tile classes that bind a key table.
template <typename C>
concept tile_keyed = requires
{
    {
        C::tile_keys()
        } -> std::convertible_to<std::span<const tile_key<C>>>;
};
