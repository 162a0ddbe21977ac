/*
 * Moves one field of a tile object to or from its XML node, through either a document or an
 * archive. The field arrives as a variant of typed pointers; a single template visits it, picks
 * the branch for the pointed-to type and calls the matching binder of the io object. The binder
 * gets the field by reference along with its default, so the same path serves reading and writing.
 * The key tables reach the template through the two functions at the end.
 */
#include "world/objects/tile/tile_key.h"

#include <algorithm>

namespace
{

// One writer for a document and an archive: the value types and defaults are the same, only the
// binder names differ.
template <typename io_t>
void tile_bind_field(io_t& io, vx_xml_node* node, const char* name, tile_field field, const vx_vec4& d,
                     bool is_path)
{
    // Known at compile time, so each instantiation keeps only the calls of its own binder.
    constexpr bool archive = std::is_same_v<io_t, vx_archive>;
    std::visit(
        [&](auto* value)
        {
            using value_t = std::remove_pointer_t<decltype(value)>;
            if constexpr (std::is_same_v<value_t, vx_string>)
            {
                // Declared outside the if because text may point at it until the binder call
                // below. When a path is written, the slashes are turned here and not through the
                // member: "graphics\cone.txtr" goes out as "graphics/cone.txtr". When reading,
                // text stays on the member, so the value lands in the object.
                vx_string path;
                vx_string* text = value;
                if (is_path && io.is_writing())
                {
                    path = *value;
                    std::replace(path.data(), path.data() + path.length(), '\\', '/');
                    text = &path;
                }
                if constexpr (archive)
                {
                    io.serialise_string(node, name, *text, "");
                }
                else
                {
                    io.serialise_attr_string(node, name, *text, "");
                }
            }
            else if constexpr (std::is_same_v<value_t, bool>)
            {
                if constexpr (archive)
                {
                    io.serialise_bool(node, name, *value, d.x != 0.0f);
                }
                else
                {
                    io.serialise_attr_bool(node, name, *value, d.x != 0.0f);
                }
            }
            else if constexpr (std::is_same_v<value_t, std::uint32_t>)
            {
                // The cast drops the fraction, so 2.9 gives 2. A default must be above -1 and
                // within the integer's range, as the conversion is undefined outside it; whole
                // numbers above 16,777,216 may already have been rounded by the float.
                const auto u = static_cast<std::uint32_t>(d.x);
                if constexpr (archive)
                {
                    io.serialise_u32(node, name, *value, u);
                }
                else
                {
                    io.serialise_attr_u32(node, name, *value, u);
                }
            }
            else if constexpr (std::is_same_v<value_t, std::int32_t>)
            {
                // Negative defaults work here: -1.0 gives -1.
                const auto s = static_cast<std::int32_t>(d.x);
                if constexpr (archive)
                {
                    io.serialise_s32(node, name, *value, s);
                }
                else
                {
                    io.serialise_attr_s32(node, name, *value, s);
                }
            }
            else if constexpr (std::is_same_v<value_t, float>)
            {
                if constexpr (archive)
                {
                    io.serialise_float(node, name, *value, d.x);
                }
                else
                {
                    io.serialise_attr_float(node, name, *value, d.x);
                }
            }
            else if constexpr (std::is_same_v<value_t, vx_vec3>)
            {
                if constexpr (archive)
                {
                    io.serialise_vec3(node, name, *value, d.xyz());
                }
                else
                {
                    io.serialise_elem_vec3(node, name, *value, d.xyz());
                }
            }
            else
            {
                // The last branch takes whatever is left, so a new alternative in tile_field stops
                // the build here until it gets a branch of its own.
                static_assert(std::is_same_v<value_t, vx_vec4>);
                if constexpr (archive)
                {
                    io.serialise_vec4(node, name, *value, d);
                }
                else
                {
                    io.serialise_elem_vec4(node, name, *value, d);
                }
            }
        },
        field);
}

} // namespace

void tile_sync_field(vx_xml_document& document, vx_xml_node* node, const char* name, tile_field field,
                     const vx_vec4& default_value, bool is_path)
{
    tile_bind_field(document, node, name, field, default_value, is_path);
}

void tile_archive_field(vx_archive& archive, vx_xml_node* node, const char* name, tile_field field,
                        const vx_vec4& default_value, bool is_path)
{
    tile_bind_field(archive, node, name, field, default_value, is_path);
}
