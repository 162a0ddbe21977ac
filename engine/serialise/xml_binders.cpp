// Typed attribute and element binders of vx_xml_document.

#include "engine/serialise/vx_xml_document.h"
#include "engine/serialise/xml_text.h"

#include <array>
#include <cstring>

bool vx_xml_document::find_text(const vx_xml_node* node, const char* name, std::string_view& text)
{
    if (const vx_xml_attribute* attribute = first_attribute(node, name))
    {
        text = value_of(attribute);
        return true;
    }
    if (const vx_xml_node* child = first_child(node, name))
    {
        text = value_of(child);
        return true;
    }
    return false;
}

void vx_xml_document::write_int(vx_xml_node* node, const char* name, std::int64_t value)
{
    std::array<char, 32> text{};
    const std::size_t length = xml_format_int(value, text.data());
    append_attribute(node, name, {text.data(), length});
}

void vx_xml_document::write_double(vx_xml_node* node, const char* name, double value)
{
    std::array<char, xml_number_text_max> text{};
    const std::size_t length = xml_format_double(value, text.data());
    append_attribute(node, name, {text.data(), length});
}

template <typename T>
void vx_xml_document::read_int(const vx_xml_node* node, const char* name, T& value, T default_value)
{
    std::string_view text;
    if (!find_text(node, name, text))
    {
        value = default_value;
        return;
    }
    // Keep the low bits of the field's width.
    value = static_cast<T>(static_cast<std::uint64_t>(xml_parse_int(text)));
}

void vx_xml_document::serialise_attr_u8(vx_xml_node* node, const char* name, std::uint8_t& value,
                                        std::uint8_t default_value)
{
    if (!m_is_writing)
    {
        read_int(node, name, value, default_value);
    }
    else if (value != default_value)
    {
        write_int(node, name, value);
    }
}

void vx_xml_document::serialise_attr_u16(vx_xml_node* node, const char* name, std::uint16_t& value,
                                         std::uint16_t default_value)
{
    if (!m_is_writing)
    {
        read_int(node, name, value, default_value);
    }
    else if (value != default_value)
    {
        write_int(node, name, value);
    }
}

void vx_xml_document::serialise_attr_u32(vx_xml_node* node, const char* name, std::uint32_t& value,
                                         std::uint32_t default_value, bool omit_default)
{
    if (!m_is_writing)
    {
        read_int(node, name, value, default_value);
    }
    else if (value != default_value || !omit_default)
    {
        write_int(node, name, value);
    }
}

void vx_xml_document::serialise_attr_s32(vx_xml_node* node, const char* name, std::int32_t& value,
                                         std::int32_t default_value)
{
    if (!m_is_writing)
    {
        read_int(node, name, value, default_value);
    }
    else if (value != default_value)
    {
        write_int(node, name, value);
    }
}

void vx_xml_document::serialise_attr_u64(vx_xml_node* node, const char* name, std::uint64_t& value,
                                         std::uint64_t default_value)
{
    if (!m_is_writing)
    {
        read_int(node, name, value, default_value);
    }
    else if (value != default_value)
    {
        write_int(node, name, static_cast<std::int64_t>(value));
    }
}

void vx_xml_document::serialise_attr_float(vx_xml_node* node, const char* name, float& value,
                                           float default_value, bool omit_default)
{
    if (!m_is_writing)
    {
        std::string_view text;
        value = find_text(node, name, text) ? static_cast<float>(xml_parse_double(text)) : default_value;
    }
    else if (!(value == default_value) || !omit_default)
    {
        write_double(node, name, value);
    }
}

void vx_xml_document::serialise_attr_double(vx_xml_node* node, const char* name, double& value,
                                            double default_value)
{
    if (!m_is_writing)
    {
        std::string_view text;
        value = find_text(node, name, text) ? xml_parse_double(text) : default_value;
    }
    else if (!(value == default_value))
    {
        write_double(node, name, value);
    }
}

namespace
{

void assign_cut(vx_string& target, std::string_view text)
{
    if (text.size() > xml_string_read_max)
    {
        text = text.substr(0, xml_string_read_max);
    }
    target.fit_capacity(static_cast<std::uint32_t>(text.size()) + 1);
    if (!text.empty())
    {
        std::memcpy(target.data(), text.data(), text.size());
    }
    target.set_length(static_cast<std::uint32_t>(text.size()));
}

} // namespace

void vx_xml_document::serialise_attr_text(vx_xml_node* node, const char* name, vx_string& value,
                                          std::string_view default_value, bool omit_default)
{
    if (!m_is_writing)
    {
        std::string_view text;
        if (find_text(node, name, text))
        {
            assign_cut(value, text);
        }
        else if (default_value.data() != value.c_str())
        {
            assign_cut(value, default_value);
        }
        return;
    }
    if (omit_default && value.view() == default_value)
    {
        return;
    }
    append_attribute(node, name, value.c_str());
}

void vx_xml_document::serialise_attr_bool(vx_xml_node* node, const char* name, bool& value,
                                          bool default_value, bool omit_default)
{
    if (!m_is_writing)
    {
        std::string_view text;
        value = find_text(node, name, text) ? text == "true" : default_value;
    }
    else if (value != default_value || !omit_default)
    {
        append_attribute(node, name, value ? "true" : "false");
    }
}

// ---- element binders ----------------------------------------------------------------------

namespace
{

// The element of an element binder: appended when writing, looked up when reading (null when
// missing).
vx_xml_node* binder_element(vx_xml_document& document, vx_xml_node* parent, const char* name)
{
    return document.is_writing() ? document.append_element(parent, name)
                                 : vx_xml_document::first_child(parent, name);
}

constexpr std::array<const char*, 16> matrix_names = {"00", "01", "02", "03", "10", "11", "12", "13",
                                                      "20", "21", "22", "23", "30", "31", "32", "33"};
constexpr std::array<const char*, 9> matrix3_names = {"00", "01", "02", "10", "11", "12", "20", "21", "22"};

} // namespace

void vx_xml_document::serialise_elem_vec2(vx_xml_node* parent, const char* name, vx_vec2& value,
                                          const vx_vec2& default_value)
{
    vx_xml_node* element = binder_element(*this, parent, name);
    if (element == nullptr)
    {
        value = default_value;
        return;
    }
    serialise_attr_float(element, "x", value.x, default_value.x);
    serialise_attr_float(element, "y", value.y, default_value.y);
}

void vx_xml_document::serialise_elem_vec2i(vx_xml_node* parent, const char* name, vx_vec2i& value,
                                           const vx_vec2i& default_value)
{
    vx_xml_node* element = binder_element(*this, parent, name);
    if (element == nullptr)
    {
        value = default_value;
        return;
    }
    serialise_attr_s32(element, "x", value.x, default_value.x);
    serialise_attr_s32(element, "y", value.y, default_value.y);
}

void vx_xml_document::serialise_elem_vec3(vx_xml_node* parent, const char* name, vx_vec3& value,
                                          const vx_vec3& default_value)
{
    vx_xml_node* element = binder_element(*this, parent, name);
    if (element == nullptr)
    {
        value = default_value;
        return;
    }
    serialise_attr_float(element, "x", value.x, default_value.x);
    serialise_attr_float(element, "y", value.y, default_value.y);
    serialise_attr_float(element, "z", value.z, default_value.z);
}

void vx_xml_document::serialise_elem_vec3d(vx_xml_node* parent, const char* name, vx_vec3d& value,
                                           const vx_vec3d& default_value)
{
    vx_xml_node* element = binder_element(*this, parent, name);
    if (element == nullptr)
    {
        value = default_value;
        return;
    }
    serialise_attr_double(element, "x", value.x, default_value.x);
    serialise_attr_double(element, "y", value.y, default_value.y);
    serialise_attr_double(element, "z", value.z, default_value.z);
}

void vx_xml_document::serialise_elem_vec3i(vx_xml_node* parent, const char* name, vx_vec3i& value,
                                           const vx_vec3i& default_value)
{
    vx_xml_node* element = binder_element(*this, parent, name);
    if (element == nullptr)
    {
        value = default_value;
        return;
    }
    serialise_attr_s32(element, "x", value.x, default_value.x);
    serialise_attr_s32(element, "y", value.y, default_value.y);
    serialise_attr_s32(element, "z", value.z, default_value.z);
}

void vx_xml_document::serialise_elem_vec4(vx_xml_node* parent, const char* name, vx_vec4& value,
                                          const vx_vec4& default_value)
{
    vx_xml_node* element = binder_element(*this, parent, name);
    if (element == nullptr)
    {
        value = default_value;
        return;
    }
    serialise_attr_float(element, "x", value.x, default_value.x);
    serialise_attr_float(element, "y", value.y, default_value.y);
    serialise_attr_float(element, "z", value.z, default_value.z);
    serialise_attr_float(element, "w", value.w, default_value.w);
}

void vx_xml_document::serialise_elem_rot(vx_xml_node* parent, vx_quat& value, const vx_quat& default_value)
{
    vx_xml_node* element = binder_element(*this, parent, "rot");
    if (element == nullptr)
    {
        value = default_value;
        return;
    }
    serialise_attr_float(element, "x", value.x, default_value.x);
    serialise_attr_float(element, "y", value.y, default_value.y);
    serialise_attr_float(element, "z", value.z, default_value.z);
    serialise_attr_float(element, "w", value.w, default_value.w);
}

void vx_xml_document::serialise_elem_color(vx_xml_node* parent, const char* name, vx_color& value,
                                           const vx_color& default_value)
{
    vx_xml_node* element = binder_element(*this, parent, name);
    if (element == nullptr)
    {
        value = default_value;
        return;
    }
    serialise_attr_u8(element, "r", value.r, default_value.r);
    serialise_attr_u8(element, "g", value.g, default_value.g);
    serialise_attr_u8(element, "b", value.b, default_value.b);
    serialise_attr_u8(element, "a", value.a, default_value.a);
}

void vx_xml_document::serialise_elem_mat4(vx_xml_node* parent, const char* name, vx_mat4& value,
                                          const vx_mat4& default_value)
{
    vx_xml_node* element = binder_element(*this, parent, name);
    if (element == nullptr)
    {
        value = default_value;
        return;
    }
    for (std::size_t i = 0; i < matrix_names.size(); ++i)
    {
        serialise_attr_float(element, matrix_names[i], value.m[i], default_value.m[i]);
    }
}

void vx_xml_document::serialise_elem_mat4d(vx_xml_node* parent, const char* name, vx_mat4d& value,
                                           const vx_mat4d& default_value)
{
    vx_xml_node* element = binder_element(*this, parent, name);
    if (element == nullptr)
    {
        value = default_value;
        return;
    }
    for (std::size_t i = 0; i < matrix_names.size(); ++i)
    {
        serialise_attr_double(element, matrix_names[i], value.m[i], default_value.m[i]);
    }
}

void vx_xml_document::serialise_elem_mat3i(vx_xml_node* parent, const char* name, vx_mat3i& value,
                                           const vx_mat3i& default_value)
{
    vx_xml_node* element = binder_element(*this, parent, name);
    if (element == nullptr)
    {
        value = default_value;
        return;
    }
    for (std::size_t i = 0; i < matrix3_names.size(); ++i)
    {
        serialise_attr_s32(element, matrix3_names[i], value.m[i], default_value.m[i]);
    }
}

void vx_xml_document::serialise_elem_empty_value(vx_xml_node* parent)
{
    if (m_is_writing)
    {
        append_element(parent, "value");
    }
}
