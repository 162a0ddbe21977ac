// Typed attribute and element binders of vx_xml_document.

#include "engine/core/math/vx_mat_types.h"
#include "engine/serialise/vx_read_corrections.h"
#include "engine/serialise/vx_xml_document.h"
#include "engine/serialise/xml_text.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

// An attribute wins over a child element of the same name, so a field can be read from either
// form, while the write helpers below produce attributes. When neither exists, text keeps what it
// held and the caller has to supply the default.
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

// The longest 64-bit decimal, -9223372036854775808, has 20 characters, so 32 leave room. The
// formatted length goes along with the buffer, so the zeros behind the digits do not become part
// of the attribute.
void vx_xml_document::write_int(vx_xml_node* node, const char* name, std::int64_t value)
{
    std::array<char, 32> text{};
    const std::size_t length = xml_format_int(value, text.data());
    append_attribute(node, name, {text.data(), length});
}

// A float field arrives here widened to double. bind_number replaces NaN and infinities before it
// calls this.
void vx_xml_document::write_double(vx_xml_node* node, const char* name, double value)
{
    std::array<char, xml_number_text_max> text{};
    const std::size_t length = xml_format_double(value, text.data());
    append_attribute(node, name, {text.data(), length});
}

namespace
{

// The text begins (after spaces and one sign) with a digit.
bool starts_integer(std::string_view text)
{
    // Only the first character after the spaces and the sign is judged: " -12abc" passes, while
    // "+-5", a lone sign and empty text do not.
    while (!text.empty() && (text[0] == ' ' || text[0] == '\t' || text[0] == '\n' || text[0] == '\r'))
    {
        text.remove_prefix(1);
    }
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
    {
        text.remove_prefix(1);
    }
    return !text.empty() && text[0] >= '0' && text[0] <= '9';
}

// A checked read: an integer beyond T's range takes the nearest end of it, with its report.
template <typename T>
void clamp_checked_integer(const char* name, std::string_view text, std::int64_t number, T& value)
{
    // bind_number has already stored the low bits in value, and the early returns below leave that
    // result standing. Only a clamp overwrites it and reports.
    T used = value;
    if constexpr (std::is_same_v<T, std::uint64_t>)
    {
        // The unsigned 64-bit form arrives as its bits; only a minus sign marks a negative.
        const std::size_t sign = text.find('-');
        // A minus counts only ahead of the first digit, so "12-3" is not negative. "-0" is plain
        // zero and needs no report, but "-5" becomes 0 with one.
        const std::size_t digit = text.find_first_of("0123456789");
        if (sign == std::string_view::npos || sign > digit || number == 0)
        {
            return;
        }
        used = 0;
    }
    else if (number < static_cast<std::int64_t>(std::numeric_limits<T>::min()))
    {
        // The limits of the 8, 16 and 32-bit types fit in int64_t, so these comparisons lose
        // nothing. For uint8_t, -5 gives 0 here instead of its low bits, 251.
        used = std::numeric_limits<T>::min();
    }
    else if (number > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
    {
        // For uint8_t, 300 gives 255 here, where its low bits alone would be 44 (300 - 256).
        used = std::numeric_limits<T>::max();
    }
    else
    {
        return;
    }
    value = used;
    // std::to_string promotes the small types to int, so a uint8_t of 255 is reported as digits
    // and not as a character.
    report_read_correction(name, text, std::to_string(used));
}

} // namespace

// One body serves both directions, and m_is_writing decides whether value is filled from the node
// or appended to it. A missing field reads as default_value, so reader and writer must pass the
// same default for an omitted value to come back unchanged. omit_default matters only when
// writing. T selects the parser at compile time, so the integer branches are not instantiated for
// float or double.
template <typename T>
void vx_xml_document::bind_number(vx_xml_node* node, const char* name, T& value, T default_value,
                                  bool omit_default)
{
    if (!m_is_writing)
    {
        std::string_view text;
        if (!find_text(node, name, text))
        {
            value = default_value;
        }
        else if constexpr (std::is_floating_point_v<T>)
        {
            // The correction sink is not consulted for floating-point fields: they get neither a
            // clamp nor a report here.
            value = static_cast<T>(xml_parse_double(text));
        }
        else if (const std::optional<std::int64_t> number =
                     xml_parse_int_fitting(text, std::is_same_v<T, std::uint64_t>))
        {
            // Keep the low bits of the field's width, unless a checked read clamps.
            value = static_cast<T>(static_cast<std::uint64_t>(*number));
            // The presence of a sink is what makes a read checked. Without one the low bits stored
            // above stand, so 70000 in a uint16_t field becomes 4464 (70000 - 65536).
            if (current_read_correction_sink() != nullptr && !starts_integer(text))
            {
                // "inf", "nan" or words: not a number of this field, so its default.
                value = default_value;
                report_read_correction(name, text, std::to_string(default_value));
            }
            else if (current_read_correction_sink() != nullptr)
            {
                // The text is known to start with a digit by now, which the sign search for
                // uint64_t relies on. A number within range passes through unchanged and
                // unreported.
                clamp_checked_integer(name, text, *number, value);
            }
        }
        else
        {
            // Beyond 64 bits: the value stays as it was and the read is marked.
            ++m_refused_numbers;
        }
    }
    else if (!(value == default_value) || !omit_default)
    {
        // NaN is unequal even to itself, so it gets here although omit_default is set. An infinity
        // that equals its default is omitted earlier and not counted.
        if constexpr (std::is_floating_point_v<T>)
        {
            // Nothing non-finite is written: NaN as 0, an infinity as the type's largest number.
            if (!std::isfinite(value))
            {
                ++m_non_finite_written;
                // For a float field this is the limit of float, about 3.4e38, although the text is
                // formatted from a double. A larger replacement would not fit the field when read
                // back.
                const T largest = std::numeric_limits<T>::max();
                write_double(node, name, std::isnan(value) ? 0.0 : (value > 0 ? largest : -largest));
                return;
            }
            write_double(node, name, value);
        }
        else
        {
            write_int(node, name, static_cast<std::int64_t>(value));
        }
    }
}

// Leaving out default values is fixed here, as in the other numeric binders that take no
// omit_default parameter.
void vx_xml_document::serialise_attr_u8(vx_xml_node* node, const char* name, std::uint8_t& value,
                                        std::uint8_t default_value)
{
    bind_number(node, name, value, default_value, true);
}

void vx_xml_document::serialise_attr_u16(vx_xml_node* node, const char* name, std::uint16_t& value,
                                         std::uint16_t default_value)
{
    bind_number(node, name, value, default_value, true);
}

// A caller that passes omit_default as false gets the attribute written even when the value equals
// its default.
void vx_xml_document::serialise_attr_u32(vx_xml_node* node, const char* name, std::uint32_t& value,
                                         std::uint32_t default_value, bool omit_default)
{
    bind_number(node, name, value, default_value, omit_default);
}

// With a correction sink, 3000000000 reads as 2147483647; without one it reads as -1294967296,
// which has the same low 32 bits.
void vx_xml_document::serialise_attr_s32(vx_xml_node* node, const char* name, std::int32_t& value,
                                         std::int32_t default_value)
{
    bind_number(node, name, value, default_value, true);
}

// This is the one instantiation that passes true to xml_parse_int_fitting, and the one whose
// checked read goes by the sign in the text instead of comparing limits.
void vx_xml_document::serialise_attr_u64(vx_xml_node* node, const char* name, std::uint64_t& value,
                                         std::uint64_t default_value)
{
    bind_number(node, name, value, default_value, true);
}

void vx_xml_document::serialise_attr_float(vx_xml_node* node, const char* name, float& value,
                                           float default_value, bool omit_default)
{
    bind_number(node, name, value, default_value, omit_default);
}

void vx_xml_document::serialise_attr_double(vx_xml_node* node, const char* name, double& value,
                                            double default_value)
{
    bind_number(node, name, value, default_value, true);
}

namespace
{

// Replaces the content of target with at most xml_string_read_max bytes of text. The text must not
// lie in target's own buffer, because the capacity changes before the bytes are copied.
void assign_cut(vx_string& target, std::string_view text)
{
    if (text.size() > xml_string_read_max)
    {
        text = text.substr(0, xml_string_read_max);
    }
    // The extra byte leaves room for a terminating NUL.
    target.fit_capacity(static_cast<std::uint32_t>(text.size()) + 1);
    // memcpy needs valid pointers even for zero bytes, and an empty view may hold a null one.
    if (!text.empty())
    {
        std::memcpy(target.data(), text.data(), text.size());
    }
    target.set_length(static_cast<std::uint32_t>(text.size()));
}

} // namespace

// The length cut belongs to reading only; writing passes on the whole string.
void vx_xml_document::serialise_attr_text(vx_xml_node* node, const char* name, vx_string& value,
                                          std::string_view default_value, bool omit_default)
{
    if (!m_is_writing)
    {
        std::string_view text;
        if (find_text(node, name, text))
        {
            // An attribute that is present but empty gives an empty string, not the default.
            assign_cut(value, text);
        }
        else if (default_value.data() != value.c_str())
        {
            // A caller may pass the field's current text as the default. It then stays in place,
            // since assigning it to itself could read from a buffer that is being resized.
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

// Only the exact text "true" reads as true. Other text, such as "1", "True" or " true", gives
// false even when the default is true, because the default stands in for a missing field only.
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

// The element of an element binder, appended when writing and looked up when reading: body(element)
// binds the components; a missing element gives the whole default when reading. Writing never
// changes the value, even when there is no parent to append to.
template <typename V, typename Body>
void bind_element(vx_xml_document& document, vx_xml_node* parent, const char* name, V& value,
                  const V& default_value, Body&& body)
{
    // The element is written even when all components equal their defaults. An integer vector (0,
    // 2, 0) with default (0, 0, 0) becomes an element with the y attribute alone, and reading it
    // back fills x and z from the default.
    vx_xml_node* element = document.is_writing() ? document.append_element(parent, name)
                                                 : vx_xml_document::first_child(parent, name);
    if (element == nullptr)
    {
        if (!document.is_writing())
        {
            value = default_value;
        }
        return;
    }
    // The same body serves both directions, because the attribute binders it calls test the
    // document's mode themselves.
    body(element);
}

// One component by the attribute binder of its type.
void bind_component(vx_xml_document& document, vx_xml_node* element, const char* name, float& value,
                    float default_value)
{
    // omit_default is left to its declared default argument here; the binders behind the other
    // three overloads have no such parameter.
    document.serialise_attr_float(element, name, value, default_value);
}
// The overload is picked by exact type, since a non-const reference binds to no other arithmetic
// type. A component type without an overload does not compile.
void bind_component(vx_xml_document& document, vx_xml_node* element, const char* name, double& value,
                    double default_value)
{
    document.serialise_attr_double(element, name, value, default_value);
}
void bind_component(vx_xml_document& document, vx_xml_node* element, const char* name, std::int32_t& value,
                    std::int32_t default_value)
{
    document.serialise_attr_s32(element, name, value, default_value);
}
void bind_component(vx_xml_document& document, vx_xml_node* element, const char* name, std::uint8_t& value,
                    std::uint8_t default_value)
{
    document.serialise_attr_u8(element, name, value, default_value);
}

// A named member of a vector-like value, bound as one attribute.
template <typename V, typename C>
struct member_component
{
    const char* name;
    // A pointer to member, not an address, lets one constant table serve both the value and its
    // default.
    C V::*member;
};

// Attributes are bound in table order. The lambda may capture by reference because bind_element
// calls it before returning and does not keep it.
template <typename V, typename C, std::size_t N>
void bind_members(vx_xml_document& document, vx_xml_node* parent, const char* name, V& value,
                  const V& default_value, const std::array<member_component<V, C>, N>& components)
{
    bind_element(document, parent, name, value, default_value,
                 [&](vx_xml_node* element)
                 {
                     for (const auto& [attribute, member] : components)
                     {
                         // A correction report therefore carries the attribute name, such as x,
                         // and not the name of the element around it.
                         bind_component(document, element, attribute, value.*member, default_value.*member);
                     }
                 });
}

// The elements of a matrix in index order, one attribute each.
template <typename M, std::size_t N>
void bind_entries(vx_xml_document& document, vx_xml_node* parent, const char* name, M& value,
                  const M& default_value, const std::array<const char*, N>& names)
{
    // M::m must be a flat built-in array with one name per entry. std::extent_v gives 4 for a 4 by
    // 4 array and 0 for a std::array, so either would stop the build.
    static_assert(std::extent_v<decltype(M::m)> == N);
    bind_element(document, parent, name, value, default_value,
                 [&](vx_xml_node* element)
                 {
                     // Index and name move in step: entry 6 is "12" in matrix_names and "20" in
                     // matrix3_names.
                     for (std::size_t i = 0; i < N; ++i)
                     {
                         bind_component(document, element, names[i], value.m[i], default_value.m[i]);
                     }
                 });
}

// C has to be the exact type of the members, since a pointer to a float member does not convert to
// a pointer to a double member.
template <typename V, typename C>
constexpr auto xy = std::to_array<member_component<V, C>>({{"x", &V::x}, {"y", &V::y}});
template <typename V, typename C>
constexpr auto xyz = std::to_array<member_component<V, C>>({{"x", &V::x}, {"y", &V::y}, {"z", &V::z}});
template <typename V, typename C>
constexpr auto
    xyzw = std::to_array<member_component<V, C>>({{"x", &V::x}, {"y", &V::y}, {"z", &V::z}, {"w", &V::w}});
// The channels go through the uint8_t binder, so they are stored as numbers and not as characters.
constexpr auto rgba = std::to_array<member_component<vx_color, std::uint8_t>>(
    {{"r", &vx_color::r}, {"g", &vx_color::g}, {"b", &vx_color::b}, {"a", &vx_color::a}});

// These are the attribute names in the stored text, so renaming or reordering them changes which
// entry existing data loads into. The digits of entry i are i / 4 and i % 4.
constexpr std::array<const char*, 16> matrix_names = {"00", "01", "02", "03", "10", "11", "12", "13",
                                                      "20", "21", "22", "23", "30", "31", "32", "33"};
// The same scheme with three per group: the digits are i / 3 and i % 3.
constexpr std::array<const char*, 9> matrix3_names = {"00", "01", "02", "10", "11", "12", "20", "21", "22"};

} // namespace

void vx_xml_document::serialise_elem_vec2(vx_xml_node* parent, const char* name, vx_vec2& value,
                                          const vx_vec2& default_value)
{
    bind_members(*this, parent, name, value, default_value, xy<vx_vec2, float>);
}

void vx_xml_document::serialise_elem_vec2i(vx_xml_node* parent, const char* name, vx_vec2i& value,
                                           const vx_vec2i& default_value)
{
    bind_members(*this, parent, name, value, default_value, xy<vx_vec2i, std::int32_t>);
}

void vx_xml_document::serialise_elem_vec3(vx_xml_node* parent, const char* name, vx_vec3& value,
                                          const vx_vec3& default_value)
{
    bind_members(*this, parent, name, value, default_value, xyz<vx_vec3, float>);
}

// The attribute names match those of serialise_elem_vec3, so either binder can read an element
// written by the other, with the components narrowed to float there.
void vx_xml_document::serialise_elem_vec3d(vx_xml_node* parent, const char* name, vx_vec3d& value,
                                           const vx_vec3d& default_value)
{
    bind_members(*this, parent, name, value, default_value, xyz<vx_vec3d, double>);
}

// Components are clamped and reported one by one in a checked read, so one number out of range
// leaves the other two as read.
void vx_xml_document::serialise_elem_vec3i(vx_xml_node* parent, const char* name, vx_vec3i& value,
                                           const vx_vec3i& default_value)
{
    bind_members(*this, parent, name, value, default_value, xyz<vx_vec3i, std::int32_t>);
}

void vx_xml_document::serialise_elem_vec4(vx_xml_node* parent, const char* name, vx_vec4& value,
                                          const vx_vec4& default_value)
{
    bind_members(*this, parent, name, value, default_value, xyzw<vx_vec4, float>);
}

// The element name is fixed. Nothing normalises the quaternion here, and a missing w takes the
// default's w beside the x, y and z that were read.
void vx_xml_document::serialise_elem_rot(vx_xml_node* parent, vx_quat& value, const vx_quat& default_value)
{
    bind_members(*this, parent, "rot", value, default_value, xyzw<vx_quat, float>);
}

void vx_xml_document::serialise_elem_color(vx_xml_node* parent, const char* name, vx_color& value,
                                           const vx_color& default_value)
{
    bind_members(*this, parent, name, value, default_value, rgba);
}

void vx_xml_document::serialise_elem_mat4(vx_xml_node* parent, const char* name, vx_mat4& value,
                                          const vx_mat4& default_value)
{
    bind_entries(*this, parent, name, value, default_value, matrix_names);
}

// Sharing matrix_names with serialise_elem_mat4 keeps the two stored forms interchangeable, apart
// from precision.
void vx_xml_document::serialise_elem_mat4d(vx_xml_node* parent, const char* name, vx_mat4d& value,
                                           const vx_mat4d& default_value)
{
    bind_entries(*this, parent, name, value, default_value, matrix_names);
}

void vx_xml_document::serialise_elem_mat3i(vx_xml_node* parent, const char* name, vx_mat3i& value,
                                           const vx_mat3i& default_value)
{
    bind_entries(*this, parent, name, value, default_value, matrix3_names);
}

// Acts in writing only; a read neither looks for the element nor notes its absence.
void vx_xml_document::serialise_elem_empty_value(vx_xml_node* parent)
{
    if (m_is_writing)
    {
        append_element(parent, "value");
    }
}
