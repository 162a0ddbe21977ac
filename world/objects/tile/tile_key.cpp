#include "world/objects/tile/tile_key.h"

#include <algorithm>

void tile_sync_field(vx_xml_document& document, vx_xml_node* node, const char* name, tile_field field,
                     const vx_vec4& default_value, bool is_path)
{
    const vx_vec4& d = default_value;
    std::visit(
        [&](auto* value)
        {
            using value_t = std::remove_pointer_t<decltype(value)>;
            if constexpr (std::is_same_v<value_t, vx_string>)
            {
                if (is_path && document.is_writing())
                {
                    vx_string path = *value;
                    std::replace(path.data(), path.data() + path.length(), '\\', '/');
                    document.serialise_attr_string(node, name, path, "");
                }
                else
                {
                    document.serialise_attr_string(node, name, *value, "");
                }
            }
            else if constexpr (std::is_same_v<value_t, bool>)
            {
                document.serialise_attr_bool(node, name, *value, d.x != 0.0f);
            }
            else if constexpr (std::is_same_v<value_t, std::uint32_t>)
            {
                document.serialise_attr_u32(node, name, *value, static_cast<std::uint32_t>(d.x));
            }
            else if constexpr (std::is_same_v<value_t, std::int32_t>)
            {
                document.serialise_attr_s32(node, name, *value, static_cast<std::int32_t>(d.x));
            }
            else if constexpr (std::is_same_v<value_t, float>)
            {
                document.serialise_attr_float(node, name, *value, d.x);
            }
            else if constexpr (std::is_same_v<value_t, vx_vec3>)
            {
                document.serialise_elem_vec3(node, name, *value, d.xyz());
            }
            else
            {
                static_assert(std::is_same_v<value_t, vx_vec4>);
                document.serialise_elem_vec4(node, name, *value, d);
            }
        },
        field);
}

void tile_archive_field(vx_archive& archive, vx_xml_node* node, const char* name, tile_field field,
                        const vx_vec4& default_value, bool is_path)
{
    const vx_vec4& d = default_value;
    std::visit(
        [&](auto* value)
        {
            using value_t = std::remove_pointer_t<decltype(value)>;
            if constexpr (std::is_same_v<value_t, vx_string>)
            {
                if (is_path && archive.is_writing())
                {
                    vx_string path = *value;
                    std::replace(path.data(), path.data() + path.length(), '\\', '/');
                    archive.serialise_string(node, name, path, "");
                }
                else
                {
                    archive.serialise_string(node, name, *value, "");
                }
            }
            else if constexpr (std::is_same_v<value_t, bool>)
            {
                archive.serialise_bool(node, name, *value, d.x != 0.0f);
            }
            else if constexpr (std::is_same_v<value_t, std::uint32_t>)
            {
                archive.serialise_u32(node, name, *value, static_cast<std::uint32_t>(d.x));
            }
            else if constexpr (std::is_same_v<value_t, std::int32_t>)
            {
                archive.serialise_s32(node, name, *value, static_cast<std::int32_t>(d.x));
            }
            else if constexpr (std::is_same_v<value_t, float>)
            {
                archive.serialise_float(node, name, *value, d.x);
            }
            else if constexpr (std::is_same_v<value_t, vx_vec3>)
            {
                archive.serialise_vec3(node, name, *value, d.xyz());
            }
            else
            {
                static_assert(std::is_same_v<value_t, vx_vec4>);
                archive.serialise_vec4(node, name, *value, d);
            }
        },
        field);
}
