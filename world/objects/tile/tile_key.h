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

// Binds every key of the table on the item element, in table order: texts, bools and numbers
// as attributes left out at their default, vectors as child elements.
template <typename C>
void tile_sync_keys(vx_xml_document& document, vx_xml_node* node, C& object,
                    std::span<const tile_key<C>> keys)
{
    for (const tile_key<C>& key : keys)
    {
        const vx_vec4& d = key.default_value;
        std::visit(
            [&](auto member)
            {
                using member_t = decltype(member);
                if constexpr (std::is_same_v<member_t, vx_string C::*>)
                {
                    if (key.is_path && document.is_writing())
                    {
                        vx_string path = object.*member;
                        std::replace(path.data(), path.data() + path.length(), '\\', '/');
                        document.serialise_attr_string(node, key.name, path, "");
                    }
                    else
                    {
                        document.serialise_attr_string(node, key.name, object.*member, "");
                    }
                }
                else if constexpr (std::is_same_v<member_t, bool C::*>)
                {
                    document.serialise_attr_bool(node, key.name, object.*member, d.x != 0.0f);
                }
                else if constexpr (std::is_same_v<member_t, std::uint32_t C::*>)
                {
                    document.serialise_attr_u32(node, key.name, object.*member,
                                                static_cast<std::uint32_t>(d.x));
                }
                else if constexpr (std::is_same_v<member_t, std::int32_t C::*>)
                {
                    document.serialise_attr_s32(node, key.name, object.*member,
                                                static_cast<std::int32_t>(d.x));
                }
                else if constexpr (std::is_same_v<member_t, float C::*>)
                {
                    document.serialise_attr_float(node, key.name, object.*member, d.x);
                }
                else if constexpr (std::is_same_v<member_t, vx_vec3 C::*>)
                {
                    document.serialise_elem_vec3(node, key.name, object.*member, d.xyz());
                }
                else if constexpr (std::is_same_v<member_t, vx_vec4 C::*>)
                {
                    document.serialise_elem_vec4(node, key.name, object.*member, d);
                }
                else
                {
                    document.serialise_attr_string(node, key.name, (object.*member.member)[member.index], "");
                }
            },
            key.member);
    }
}

// The same table through an archive (the archive path): XML as above, binary as raw values and
// u16-length texts, each only when enough bytes are left.
template <typename C>
void tile_archive_keys(vx_archive& archive, vx_xml_node* node, C& object, std::span<const tile_key<C>> keys)
{
    for (const tile_key<C>& key : keys)
    {
        const vx_vec4 d = key.archive_default_zero ? vx_vec4{} : key.default_value;
        std::visit(
            [&](auto member)
            {
                using member_t = decltype(member);
                if constexpr (std::is_same_v<member_t, vx_string C::*>)
                {
                    if (key.is_path && archive.is_writing())
                    {
                        vx_string path = object.*member;
                        std::replace(path.data(), path.data() + path.length(), '\\', '/');
                        archive.serialise_string(node, key.name, path, "");
                    }
                    else
                    {
                        archive.serialise_string(node, key.name, object.*member, "");
                    }
                }
                else if constexpr (std::is_same_v<member_t, bool C::*>)
                {
                    archive.serialise_bool(node, key.name, object.*member, d.x != 0.0f);
                }
                else if constexpr (std::is_same_v<member_t, std::uint32_t C::*>)
                {
                    archive.serialise_u32(node, key.name, object.*member, static_cast<std::uint32_t>(d.x));
                }
                else if constexpr (std::is_same_v<member_t, std::int32_t C::*>)
                {
                    archive.serialise_s32(node, key.name, object.*member, static_cast<std::int32_t>(d.x));
                }
                else if constexpr (std::is_same_v<member_t, float C::*>)
                {
                    archive.serialise_float(node, key.name, object.*member, d.x);
                }
                else if constexpr (std::is_same_v<member_t, vx_vec3 C::*>)
                {
                    archive.serialise_vec3(node, key.name, object.*member, d.xyz());
                }
                else if constexpr (std::is_same_v<member_t, vx_vec4 C::*>)
                {
                    archive.serialise_vec4(node, key.name, object.*member, d);
                }
                else
                {
                    archive.serialise_string(node, key.name, (object.*member.member)[member.index], "");
                }
            },
            key.member);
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
