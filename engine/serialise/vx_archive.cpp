/*
 * Carries out each binder call either as a raw value on a binary stream or as a named attribute or
 * element of an XML document. The constructor creates just one of the two back ends, and each
 * binder picks its path by mode and then, where the two differ, by direction. Binary values have
 * no names, so the stream position is the only thing that ties a value to its field: writer and
 * reader must make the same calls in the same order. XML finds values by name and falls back to
 * defaults. A reader calls load_input before any binder; a writer calls copy_output after the last
 * one.
 */
#include "engine/serialise/vx_archive.h"
#include "engine/core/math/geometry.h"

#include "engine/core/math/scalar.h"
#include "engine/serialise/vx_read_corrections.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

namespace
{

// Scalar binders: the raw value in binary; in XML the document's attribute binder (with its
// omit-default flag where it has one).
template <typename T, typename... Flag>
void bind_value(vx_archive& archive, void (vx_xml_document::*bind)(vx_xml_node*, const char*, T&, T, Flag...),
                vx_xml_node* parent, const char* name, T& value, T default_value, Flag... flag)
{
    // The name, the default and the flags play no part in binary. A default is therefore never
    // substituted here: a value the input is too short for keeps what the caller had in it.
    if (archive.is_binary())
    {
        archive.get_stream()->serialise_value(value);
        return;
    }
    (archive.get_document()->*bind)(parent, name, value, default_value, flag...);
}

// Element-valued binders: the raw value in binary; in XML the document's element binder, except
// when writing a value equal to its default.
template <typename T>
void bind_element(vx_archive& archive, void (vx_xml_document::*bind)(vx_xml_node*, const char*, T&, const T&),
                  vx_xml_node* parent, const char* name, T& value, const T& default_value)
{
    if (archive.is_binary())
    {
        archive.get_stream()->serialise_value(value);
        return;
    }
    // Only writing may stop here. A read has to reach the document's binder even when the value
    // already equals the default, because the element may hold something else.
    if (archive.is_writing() && value == default_value)
    {
        return;
    }
    (archive.get_document()->*bind)(parent, name, value, default_value);
}

// The default of a colour list entry, used by both modes: binary entries start from it before they
// are read, and XML entries equal to it are written without a "value" child.
const vx_color archive_white{255, 255, 255, 255};

} // namespace

vx_archive::vx_archive(e_archive_mode mode, bool is_writing, e_binary_format format)
    : m_mode(mode), m_format(format), m_is_writing(is_writing)
{
    if (m_mode == e_archive_mode::xml)
    {
        m_document = vx_make_owned<vx_xml_document>(is_writing);
    }
    else if (m_is_writing)
    {
        // The wire format stops at binary_write_limit, while a snapshot is bounded only by what 32
        // bits can count. The stream writes into m_buffer, which copy_output reads back.
        const std::uint32_t limit = format == e_binary_format::snapshot ? UINT32_MAX : binary_write_limit;
        m_stream = vx_make_owned<vx_binary_stream>(vx_binary_output{m_buffer, limit, format, true});
    }
    else
    {
        // The buffer is still empty, so this stream has nothing to give. It stands in until
        // load_input replaces it, which means get_stream is not null even before any input is
        // loaded.
        m_stream = vx_make_owned<vx_binary_stream>(std::span<const std::uint8_t>(m_buffer), format);
    }
}

// Members go in reverse order of declaration, so m_stream is destroyed before the m_buffer it
// works on. Keep m_buffer declared ahead of m_stream.
vx_archive::~vx_archive() = default;

vx_xml_node* vx_archive::root()
{
    return is_xml() ? m_document->root() : nullptr;
}

vx_xml_node* vx_archive::child_node(vx_xml_node* parent, const char* name)
{
    if (is_binary())
    {
        return parent;
    }
    // When writing, the element is attached to the parent at once, and nothing here removes it if
    // it stays empty. serialise_child instead fills a detached element first and then decides
    // whether to attach it.
    return m_is_writing ? m_document->append_element(parent, name)
                        : vx_xml_document::first_child(parent, name);
}

bool vx_archive::copy_output(vx_array<std::uint8_t>& output, bool indented)
{
    if (is_xml())
    {
        const std::string text = m_document->print(indented);
        output.set_count(static_cast<std::uint32_t>(text.size()));
        // An empty text or buffer may come with a null data pointer, which memcpy must not be
        // given even for zero bytes.
        if (!text.empty())
        {
            std::memcpy(output.data(), text.data(), text.size());
        }
        return true;
    }
    // The stream is finished before the buffer is measured, so that anything finish still adds is
    // part of the copied bytes.
    m_stream->finish();
    output.set_count(static_cast<std::uint32_t>(m_buffer.size()));
    if (!m_buffer.empty())
    {
        std::memcpy(output.data(), m_buffer.data(), m_buffer.size());
    }
    return !m_stream->overrun();
}

bool vx_archive::load_input(std::span<const std::uint8_t> input)
{
    // A writing archive refuses input before its document or buffer is touched, so output already
    // gathered survives a mistaken call.
    if (m_is_writing)
    {
        return false;
    }
    if (is_xml())
    {
        return m_document->parse_text({reinterpret_cast<const char*>(input.data()), input.size()});
    }
    m_buffer.assign(input.begin(), input.end());
    // The assignment above can move the buffer's memory, which would leave the old stream's span
    // dangling, so a new stream must follow it. The new stream also starts reading from the
    // beginning, so one archive can load several inputs in turn. The bytes are the archive's own
    // copy, and the caller may release its input afterwards.
    m_stream = vx_make_owned<vx_binary_stream>(std::span<const std::uint8_t>(m_buffer), m_format);
    return true;
}

// ---- value binders --------------------------------------------------------------------------

void vx_archive::serialise_bool(vx_xml_node* parent, const char* name, bool& value, bool default_value)
{
    // Booleans use the stream's own boolean call rather than its raw value call, so they cannot go
    // through bind_value as the other scalars do.
    if (is_binary())
    {
        m_stream->serialise_bool(value);
    }
    else
    {
        m_document->serialise_attr_bool(parent, name, value, default_value, true);
    }
}

void vx_archive::serialise_u8(vx_xml_node* parent, const char* name, std::uint8_t& value,
                              std::uint8_t default_value)
{
    bind_value(*this, &vx_xml_document::serialise_attr_u8, parent, name, value, default_value);
}

void vx_archive::serialise_u16(vx_xml_node* parent, const char* name, std::uint16_t& value,
                               std::uint16_t default_value)
{
    bind_value(*this, &vx_xml_document::serialise_attr_u16, parent, name, value, default_value);
}

void vx_archive::serialise_u32(vx_xml_node* parent, const char* name, std::uint32_t& value,
                               std::uint32_t default_value)
{
    // The trailing flag asks for the default to be left out. It has to be spelled out because a
    // call through a member pointer cannot use default arguments, unlike the direct
    // serialise_attr_u32 calls further down.
    bind_value(*this, &vx_xml_document::serialise_attr_u32, parent, name, value, default_value, true);
}

void vx_archive::serialise_s32(vx_xml_node* parent, const char* name, std::int32_t& value,
                               std::int32_t default_value)
{
    bind_value(*this, &vx_xml_document::serialise_attr_s32, parent, name, value, default_value);
}

void vx_archive::serialise_u64(vx_xml_node* parent, const char* name, std::uint64_t& value,
                               std::uint64_t default_value)
{
    bind_value(*this, &vx_xml_document::serialise_attr_u64, parent, name, value, default_value);
}

void vx_archive::serialise_float(vx_xml_node* parent, const char* name, float& value, float default_value)
{
    bind_value(*this, &vx_xml_document::serialise_attr_float, parent, name, value, default_value, true);
    // Covers both modes, since it runs after the value has been read by either path. NaN and
    // infinity go to check_read_real with the whole finite range as bounds. A field whose own
    // default is not finite skips the check, so a default of infinity can be read back as
    // infinity. Writing is not checked.
    if (!m_is_writing && !std::isfinite(value) && std::isfinite(default_value))
    {
        (void)check_read_real(name, value, default_value, -FLT_MAX, FLT_MAX);
    }
}

void vx_archive::serialise_double(vx_xml_node* parent, const char* name, double& value, double default_value)
{
    bind_value(*this, &vx_xml_document::serialise_attr_double, parent, name, value, default_value);
    if (!m_is_writing && !std::isfinite(value) && std::isfinite(default_value))
    {
        (void)check_read_real(name, value, default_value, -DBL_MAX, DBL_MAX);
    }
}

void vx_archive::serialise_text(vx_xml_node* parent, const char* name, vx_string& value,
                                std::string_view default_value)
{
    if (is_binary())
    {
        m_stream->serialise_string(value);
    }
    else
    {
        m_document->serialise_attr_string(parent, name, value, default_value, true);
    }
}

void vx_archive::serialise_color(vx_xml_node* parent, const char* name, vx_color& value,
                                 const vx_color& default_value)
{
    bind_element(*this, &vx_xml_document::serialise_elem_color, parent, name, value, default_value);
}

void vx_archive::serialise_vec2(vx_xml_node* parent, const char* name, vx_vec2& value,
                                const vx_vec2& default_value)
{
    bind_element(*this, &vx_xml_document::serialise_elem_vec2, parent, name, value, default_value);
}

void vx_archive::serialise_vec2i(vx_xml_node* parent, const char* name, vx_vec2i& value,
                                 const vx_vec2i& default_value)
{
    bind_element(*this, &vx_xml_document::serialise_elem_vec2i, parent, name, value, default_value);
}

void vx_archive::serialise_vec3(vx_xml_node* parent, const char* name, vx_vec3& value,
                                const vx_vec3& default_value)
{
    bind_element(*this, &vx_xml_document::serialise_elem_vec3, parent, name, value, default_value);
}

void vx_archive::serialise_vec3i(vx_xml_node* parent, const char* name, vx_vec3i& value,
                                 const vx_vec3i& default_value)
{
    bind_element(*this, &vx_xml_document::serialise_elem_vec3i, parent, name, value, default_value);
}

void vx_archive::serialise_vec3d(vx_xml_node* parent, const char* name, vx_vec3d& value,
                                 const vx_vec3d& default_value)
{
    bind_element(*this, &vx_xml_document::serialise_elem_vec3d, parent, name, value, default_value);
}

void vx_archive::serialise_vec4(vx_xml_node* parent, const char* name, vx_vec4& value,
                                const vx_vec4& default_value)
{
    bind_element(*this, &vx_xml_document::serialise_elem_vec4, parent, name, value, default_value);
}

void vx_archive::serialise_mat4(vx_xml_node* parent, const char* name, vx_mat4& value,
                                const vx_mat4& default_value)
{
    bind_element(*this, &vx_xml_document::serialise_elem_mat4, parent, name, value, default_value);
}

void vx_archive::serialise_mat4d(vx_xml_node* parent, const char* name, vx_mat4d& value,
                                 const vx_mat4d& default_value)
{
    bind_element(*this, &vx_xml_document::serialise_elem_mat4d, parent, name, value, default_value);
}

void vx_archive::serialise_bounds(vx_xml_node* parent, const char* name, vx_aabbd& value,
                                  const vx_aabbd& default_value)
{
    // The corners are doubles but binary stores them as floats, so large coordinates are rounded:
    // 16777217 comes back as 16777216. Don't rely on a box being bit-identical after a binary
    // round trip.
    if (is_binary())
    {
        m_stream->serialise_bounds(value);
        return;
    }
    if (m_is_writing)
    {
        // The element is omitted only if both corners match. When just one differs, both are still
        // passed to the document.
        if (value.min == default_value.min && value.max == default_value.max)
        {
            return;
        }
        vx_xml_node* element = m_document->append_element(parent, name);
        m_document->serialise_elem_vec3d(element, "min", value.min, default_value.min);
        m_document->serialise_elem_vec3d(element, "max", value.max, default_value.max);
        return;
    }
    vx_xml_node* element = vx_xml_document::first_child(parent, name);
    // Without an element of this name, the corners are looked up in the parent itself. If they are
    // not there either, each takes its default.
    vx_xml_node* holder = element != nullptr ? element : parent;
    m_document->serialise_elem_vec3d(holder, "min", value.min, default_value.min);
    m_document->serialise_elem_vec3d(holder, "max", value.max, default_value.max);
}

void vx_archive::serialise_transform(vx_xml_node* parent, const char* name, vx_mat4d& value)
{
    if (is_binary())
    {
        m_stream->serialise_transform(value);
        return;
    }
    // Writing creates the element before anything is known about the transform, so even an
    // identity leaves its element behind. A reader can thus tell a stored identity from a
    // transform that was not stored at all.
    vx_xml_node* element = child_node(parent, name);
    if (element == nullptr)
    {
        return;
    }
    const vx_vec3d origin;
    const vx_quat identity;
    vx_vec3d position;
    vx_quat rotation;
    if (m_is_writing)
    {
        position = value.translation();
        // Three position numbers and a quaternion are all that is kept, so scale or shear in the
        // matrix has no place in the stored form.
        rotation = vx_quat_from_bt_basis(vx_bt_basis_from_columns(value));
        if (!(position == origin))
        {
            m_document->serialise_elem_vec3d(element, "pos", position, origin);
        }
        if (!(rotation == identity))
        {
            m_document->serialise_elem_rot(element, rotation, identity);
        }
        return;
    }
    // Both parts are read unconditionally, and a missing one becomes its default. An element
    // holding only "pos" therefore resets the rotation to identity, and an empty element resets
    // both, whereas a missing element changed nothing above.
    m_document->serialise_elem_vec3d(element, "pos", position, origin);
    m_document->serialise_elem_rot(element, rotation, identity);
    value.set_translation(position);
    value.set_rotation(rotation.to_mat3());
}

void vx_archive::serialise_child_empty_value(vx_xml_node* parent, const char* name)
{
    // Always empty, so always dropped: nothing is stored in either mode.
    serialise_child(parent, name, [](vx_xml_node*) {});
}

// ---- lists of values ------------------------------------------------------------------------

void vx_archive::serialise_string_list(vx_xml_node* parent, const char* list_name, const char* entry_name,
                                       vx_ring_array<vx_string>& list)
{
    // An entry equal to the default still gets its element, only without the attribute. The list
    // "a", "", "b" is written as three entries, so count and positions survive a round trip.
    serialise_value_list(
        parent, list_name, entry_name, list, vx_string(),
        [](vx_xml_document& document, vx_xml_node* entry, vx_string& value, const vx_string& entry_default)
        { document.serialise_attr_string(entry, "value", value, entry_default); });
}

void vx_archive::serialise_u32_list(vx_xml_node* parent, const char* list_name, const char* entry_name,
                                    vx_ring_array<std::uint32_t>& list)
{
    // The default is typed as std::uint32_t because the template deduces T from the list and from
    // this argument; a plain 0 would deduce int and fail to compile.
    serialise_value_list(parent, list_name, entry_name, list, std::uint32_t{0},
                         [](vx_xml_document& document, vx_xml_node* entry, std::uint32_t& value,
                            const std::uint32_t& entry_default)
                         { document.serialise_attr_u32(entry, "value", value, entry_default); });
}

void vx_archive::serialise_color_list(vx_xml_node* parent, const char* list_name, const char* entry_name,
                                      vx_array<vx_color>& list)
{
    if (is_binary())
    {
        if (m_is_writing)
        {
            // The loop follows the count the stream returns, not list.size(), so the entries
            // written agree with the count stored in front of them.
            const std::uint32_t count = m_stream->serialise_count(list.size());
            for (std::uint32_t i = 0; i < count; ++i)
            {
                m_stream->serialise_value(list.at(i));
            }
            return;
        }
        // Like every other list, the stored count never sizes memory beyond the input: an
        // entry is only made while bytes remain, and one cut short by the end stays white.
        list.set_count(0);
        const std::uint32_t count = m_stream->serialise_count(0);
        constexpr std::uint32_t entry_bytes = sizeof(vx_color);
        // Rounds up so that a partly present last entry still gets a slot. With 4-byte entries and
        // 10 bytes left, room is 2 + 1 = 3.
        const std::uint32_t room =
            m_stream->bytes_left() / entry_bytes + (m_stream->bytes_left() % entry_bytes != 0 ? 1 : 0);
        list.set_count(std::min(count, room));
        for (vx_color& colour : list)
        {
            // A value that does not fit is left untouched by the stream, so white has to be in
            // place before the read.
            colour = archive_white;
            m_stream->serialise_value(colour);
        }
        if (count > room)
        {
            // The input ended inside the list: the stream reports the overrun as for any list.
            vx_color missing = archive_white;
            // Needed when the input ends exactly between entries. With 8 bytes left, 4-byte
            // entries and a count of 5, two entries read without trouble and only this extra read
            // makes the stream notice the shortage.
            m_stream->serialise_value(missing);
        }
        return;
    }

    if (m_is_writing)
    {
        vx_xml_node* list_element = m_document->append_element(parent, list_name);
        std::uint32_t size = list.size();
        m_document->serialise_attr_u32(list_element, "size", size, 0);
        for (vx_color& colour : list)
        {
            // White entries keep an empty element, because the reader assigns colours by position
            // and a skipped entry would shift all later ones.
            vx_xml_node* entry = m_document->append_element(list_element, entry_name);
            if (!(colour == archive_white))
            {
                m_document->serialise_elem_color(entry, "value", colour, archive_white);
            }
        }
        return;
    }
    vx_xml_node* list_element = vx_xml_document::first_child(parent, list_name);
    // A missing list leaves the array as it was, while a list element without "size" reads as size
    // 0 and empties it.
    if (list_element == nullptr)
    {
        return;
    }
    std::uint32_t size = 0;
    m_document->serialise_attr_u32(list_element, "size", size, 0);
    // The size comes from the file; the binary form's limit bounds the memory it can ask for.
    size = std::min(size, binary_list_max);
    if (size != list.size())
    {
        list.set_count(size);
        for (vx_color& colour : list)
        {
            colour = archive_white;
        }
    }
    std::uint32_t index = 0;
    // Stops at whichever ends first, the elements or the array: with a size of 3 and five entries,
    // the last two are ignored. An entry without a "value" child reads as white.
    for (vx_xml_node* entry = vx_xml_document::first_child(list_element, entry_name);
         entry != nullptr && index < list.size(); entry = vx_xml_document::next_sibling(entry, entry_name))
    {
        m_document->serialise_elem_color(entry, "value", list.at(index), archive_white);
        ++index;
    }
}
