#pragma once
// vx_archive: the one road by which records are saved, loaded, sent and received.
//
// An archive has a direction (writing or reading, fixed at creation) and a mode: XML text
// (a vx_xml_document) or the compact binary stream (vx_binary_stream, the body format of every
// network message and snapshot). Each record has ONE serialise routine that serves all four
// combinations: the same list of binder calls writes or reads, and produces named elements and
// attributes or an untagged run of raw bytes.
//
//     void c_example::serialise(vx_archive& archive, vx_xml_node* node)
//     {
//         archive.serialise_string(node, "name", name, "");
//         archive.serialise_u32(node, "count", count, 0);
//         archive.serialise_float(node, "speed", speed, 1.0f);
//         archive.serialise_child(node, "part", part);     // part.serialise(archive, node)
//         archive.serialise_string_list(node, "tags", "t", tags);
//     }
//
// Rules every binder follows:
// - binary: the value's bytes in call order, whether or not it equals its default; a value that
//   does not fit is skipped (writing) or left as it was (reading), and the archive notes it;
// - XML writing: a value equal to its default is left out; an element that ends with nothing
//   in it is removed again, so records at their defaults leave no trace;
// - XML reading: a missing attribute or element gives the default; a missing child element
//   leaves its record as it was.
//
// Writing: construct (mode, true); the top-level serialiser with root(); copy_output.
// Reading: construct (mode, false); load_input; the top-level serialiser with root().
// A binary archive built with e_binary_format::snapshot uses the stream's in-process format (u32
// counts and lengths, no 15 MiB limit); both sides of a snapshot must use it.
// An archive belongs to one thread for its whole life.

#include "engine/core/math/vx_math_fwd.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_binary_stream.h"
#include "engine/serialise/vx_list_record.h"
#include "engine/serialise/vx_serialise_context.h"
#include "engine/serialise/vx_xml_document.h"

#include <concepts>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

enum class e_archive_mode : std::uint32_t
{
    xml = 0,
    binary = 1,
};

class vx_archive;

// A record with `void serialise(vx_archive&, vx_xml_node*)`.
template <typename R>
concept vx_archive_record = requires(R& record, vx_archive& archive, vx_xml_node* node)
{
    record.serialise(archive, node);
};
// A record with `void serialise(const vx_serialise_context&, vx_archive&, vx_xml_node*)`.
template <typename R>
concept vx_context_record = requires(R& record, const vx_serialise_context& context, vx_archive& archive,
                                     vx_xml_node* node)
{
    record.serialise(context, archive, node);
};
// An object of a polymorphic family: a type number and its own serialise operation.
template <typename R>
concept vx_typed_record = vx_context_record<R> && requires(const R& record)
{
    {
        record.get_type()
        } -> std::convertible_to<std::uint32_t>;
};

class vx_archive
{
public:
    vx_archive(e_archive_mode mode, bool is_writing, e_binary_format format = e_binary_format::wire);
    ~vx_archive();
    vx_archive(const vx_archive&) = delete;
    vx_archive& operator=(const vx_archive&) = delete;

    [[nodiscard]] e_archive_mode mode() const { return m_mode; }
    [[nodiscard]] bool is_xml() const { return m_mode == e_archive_mode::xml; }
    [[nodiscard]] bool is_binary() const { return m_mode == e_archive_mode::binary; }
    [[nodiscard]] bool is_writing() const { return m_is_writing; }

    // The document (XML mode) or null.
    [[nodiscard]] vx_xml_document* get_document() { return m_document.get(); }
    // The stream (binary mode) or null.
    [[nodiscard]] vx_binary_stream* get_stream() { return m_stream.get(); }
    // The node to pass to the top-level serialiser: the document node (the parent of the top
    // element) in XML mode, null in binary mode, where nodes are not used.
    [[nodiscard]] vx_xml_node* root();

    // Binary mode: the parent unchanged. XML reading: the parent's first child element of this
    // name, or null. XML writing: a new element of this name appended to the parent.
    vx_xml_node* child_node(vx_xml_node* parent, const char* name);

    // True once a binary value did not fit: a write past the 15 MiB limit, or a read past the
    // end of the input. Such an output or input is incomplete.
    [[nodiscard]] bool overrun() const { return m_stream && m_stream->overrun(); }

    // XML: the printed document. Binary: the bytes written. The array is reallocated only when
    // its size changes. False when the output is incomplete (a binary write did not fit); the
    // array then holds what was written. XML not indented: see vx_xml_document::print.
    [[nodiscard]] bool copy_output(vx_array<std::uint8_t>& output, bool indented = true);
    // Reading archives: XML parses the text (false on a parse error or nesting deeper than
    // xml_max_depth, leaving an empty tree); binary copies the bytes and starts a new stream at
    // their first byte. False for a writing archive.
    [[nodiscard]] bool load_input(std::span<const std::uint8_t> input);
    [[nodiscard]] bool load_input(const vx_array<std::uint8_t>& input)
    {
        return load_input(std::span<const std::uint8_t>(input.data(), input.size()));
    }

    // ---- value binders ----------------------------------------------------------------------
    // Binary: the raw value. XML: an attribute (scalars) or a child element with one attribute
    // per component (vectors, colours, matrices), left out when writing a value equal to the
    // default; reading gives the default for what is missing. Integers and enumerations are
    // decimal text in XML and their own width in binary (enumerations 4 bytes).
    void serialise_bool(vx_xml_node* parent, const char* name, bool& value, bool default_value);
    void serialise_u8(vx_xml_node* parent, const char* name, std::uint8_t& value, std::uint8_t default_value);
    void serialise_u16(vx_xml_node* parent, const char* name, std::uint16_t& value,
                       std::uint16_t default_value);
    void serialise_u32(vx_xml_node* parent, const char* name, std::uint32_t& value,
                       std::uint32_t default_value);
    void serialise_s32(vx_xml_node* parent, const char* name, std::int32_t& value,
                       std::int32_t default_value);
    void serialise_u64(vx_xml_node* parent, const char* name, std::uint64_t& value,
                       std::uint64_t default_value);
    void serialise_float(vx_xml_node* parent, const char* name, float& value, float default_value);
    void serialise_double(vx_xml_node* parent, const char* name, double& value, double default_value);
    // Binary: u16 length and bytes (at most 8192). XML: attribute text.
    void serialise_string(vx_xml_node* parent, const char* name, vx_string& value,
                          const vx_string& default_value)
    {
        serialise_text(parent, name, value, default_value.view());
    }
    // The same with a text default ("" needs no string of its own).
    void serialise_string(vx_xml_node* parent, const char* name, vx_string& value, const char* default_value)
    {
        serialise_text(parent, name, value, default_value);
    }
    template <vx_enum32 E>
    void serialise_enum(vx_xml_node* parent, const char* name, E& value, E default_value)
    {
        if (is_binary())
        {
            m_stream->serialise_value(value);
        }
        else
        {
            m_document->serialise_attr_enum(parent, name, value, default_value);
        }
    }
    void serialise_color(vx_xml_node* parent, const char* name, vx_color& value,
                         const vx_color& default_value);
    void serialise_vec2(vx_xml_node* parent, const char* name, vx_vec2& value, const vx_vec2& default_value);
    void serialise_vec2i(vx_xml_node* parent, const char* name, vx_vec2i& value,
                         const vx_vec2i& default_value);
    void serialise_vec3(vx_xml_node* parent, const char* name, vx_vec3& value, const vx_vec3& default_value);
    void serialise_vec3i(vx_xml_node* parent, const char* name, vx_vec3i& value,
                         const vx_vec3i& default_value);
    void serialise_vec3d(vx_xml_node* parent, const char* name, vx_vec3d& value,
                         const vx_vec3d& default_value);
    void serialise_vec4(vx_xml_node* parent, const char* name, vx_vec4& value, const vx_vec4& default_value);
    void serialise_mat4(vx_xml_node* parent, const char* name, vx_mat4& value, const vx_mat4& default_value);
    void serialise_mat4d(vx_xml_node* parent, const char* name, vx_mat4d& value,
                         const vx_mat4d& default_value);
    // Binary: six floats. XML: element holding "min" and "max" (double "x", "y", "z"); reading
    // also finds "min" and "max" directly in the parent when the element is missing.
    void serialise_bounds(vx_xml_node* parent, const char* name, vx_aabbd& value,
                          const vx_aabbd& default_value);
    // Binary: position (3 doubles) and rotation (vx_quat), 40 bytes. XML: element `name`
    // (always written) holding "pos" and "rot" unless they are the origin and the identity.
    // Reading rebuilds translation and upper 3x3, keeping elements 3, 7, 11 and 15; in XML a
    // missing element leaves the transform as it was.
    void serialise_transform(vx_xml_node* parent, const char* name, vx_mat4d& value);

    // ---- single child element ---------------------------------------------------------------
    // Binary: body(parent) (nesting leaves no trace in the bytes). XML reading: body on the
    // first child element of this name; nothing when there is none. XML writing: a new element,
    // filled by the body, then kept unless it ended empty and drop_if_empty is set.
    template <typename Body>
    requires std::invocable<Body&, vx_xml_node*>
    void serialise_child(vx_xml_node* parent, const char* name, Body&& body, bool drop_if_empty = true)
    {
        if (is_binary())
        {
            body(parent);
            return;
        }
        if (!m_is_writing)
        {
            if (vx_xml_node* element = vx_xml_document::first_child(parent, name))
            {
                body(element);
            }
            return;
        }
        if (parent == nullptr)
        {
            return;
        }
        vx_xml_node* element = m_document->make_element(name);
        body(element);
        if (!drop_if_empty || !vx_xml_document::is_empty_element(element))
        {
            parent->append_node(element);
        }
    }
    // The record's own serialise routine as the body.
    template <vx_archive_record Record>
    requires(!std::invocable<Record&, vx_xml_node*>) void serialise_child(vx_xml_node* parent,
                                                                          const char* name, Record& record,
                                                                          bool drop_if_empty = true)
    {
        serialise_child(
            parent, name, [&](vx_xml_node* node) { record.serialise(*this, node); }, drop_if_empty);
    }
    template <vx_context_record Record>
    void serialise_child(const vx_serialise_context& context, vx_xml_node* parent, const char* name,
                         Record& record, bool drop_if_empty = true)
    {
        serialise_child(
            parent, name, [&](vx_xml_node* node) { record.serialise(context, *this, node); }, drop_if_empty);
    }
    // Stores nothing: a video or audio value has no content.
    void serialise_child_empty_value(vx_xml_node* parent, const char* name);

    // ---- lists of values --------------------------------------------------------------------
    // XML: list element `list_name` (written even when empty) holding one `entry_name` element
    // per entry. Binary: u16 count and the entries. Reading XML appends to the list; reading
    // binary replaces it.
    //
    // Strings in attribute "value" (default empty).
    void serialise_string_list(vx_xml_node* parent, const char* list_name, const char* entry_name,
                               vx_ring_array<vx_string>& list);
    // u32 values in attribute "value" (default 0).
    void serialise_u32_list(vx_xml_node* parent, const char* list_name, const char* entry_name,
                            vx_ring_array<std::uint32_t>& list);
    // A fixed-count array of colours: list element with u32 "size" (left out when 0), entries
    // holding a child element "value" (default white). Reading XML sizes the array by "size"
    // (every entry white) and fills entries in order; entries beyond "size" are ignored.
    // Reading binary replaces the array with the entries the input holds: the stored count
    // never sizes it beyond the bytes left, an entry cut short by the end stays white, and a
    // count larger than the input marks the stream overrun.
    void serialise_color_list(vx_xml_node* parent, const char* list_name, const char* entry_name,
                              vx_array<vx_color>& list);
    // Any value list: bind(document, entry_element, value, entry_default) stores a value in its
    // entry element; it is not called when writing a value equal to the entry default, and new
    // entries read from XML start at that default. The binary form is the value's own.
    template <typename T, typename Bind>
    requires std::invocable<Bind&, vx_xml_document&, vx_xml_node*, T&, const T&>
    void serialise_value_list(vx_xml_node* parent, const char* list_name, const char* entry_name,
                              vx_ring_array<T>& list, const T& entry_default, Bind&& bind)
    {
        if (is_binary())
        {
            m_stream->serialise_list(list, [&](T& value) { m_stream->serialise(value); });
            return;
        }
        if (m_is_writing)
        {
            vx_xml_node* list_element = m_document->append_element(parent, list_name);
            for (T& value : list)
            {
                vx_xml_node* element = m_document->append_element(list_element, entry_name);
                if (!(value == entry_default))
                {
                    bind(*m_document, element, value, entry_default);
                }
            }
            return;
        }
        const vx_xml_node* list_element = vx_xml_document::first_child(parent, list_name);
        for (vx_xml_node* element = vx_xml_document::first_child(list_element, entry_name);
             element != nullptr; element = vx_xml_document::next_sibling(element, entry_name))
        {
            bind(*m_document, element, list.emplace_back(entry_default), entry_default);
        }
    }

    // ---- lists of records and of owned objects ----------------------------------------------
    // XML: list element `list_name` (written even when empty) holding one `entry_name` element
    // per entry, each filled by body(record, element). Binary: u16 count and each entry through
    // the body. Reading appends entries with their defaults (owned entries: a new object) and
    // reads them; XML keeps the entries already in the list, binary empties it first and stops
    // at the count or when the input runs out.
    template <typename T, typename Body>
    requires std::invocable < Body&, vx_list_record_t<T>
    &, vx_xml_node* > void serialise_list(vx_xml_node* parent, const char* list_name, const char* entry_name,
                                          vx_ring_array<T>& list, Body&& body)
    {
        if (is_binary())
        {
            m_stream->serialise_list(list, [&](vx_list_record_t<T>& record) { body(record, parent); });
            return;
        }
        m_document->serialise_list(parent, list_name, entry_name, list, body);
    }
    // Entries with their own serialise routine.
    template <typename T>
    requires vx_archive_record<vx_list_record_t<T>>
    void serialise_list(vx_xml_node* parent, const char* list_name, const char* entry_name,
                        vx_ring_array<T>& list)
    {
        serialise_list(parent, list_name, entry_name, list,
                       [this](vx_list_record_t<T>& record, vx_xml_node* node)
                       { record.serialise(*this, node); });
    }
    template <typename T>
    requires vx_context_record<vx_list_record_t<T>>
    void serialise_list(const vx_serialise_context& context, vx_xml_node* parent, const char* list_name,
                        const char* entry_name, vx_ring_array<T>& list)
    {
        serialise_list(parent, list_name, entry_name, list,
                       [&](vx_list_record_t<T>& record, vx_xml_node* node)
                       { record.serialise(context, *this, node); });
    }

    // ---- polymorphic list -------------------------------------------------------------------
    // Owned objects of one family, each made by factory(type) (a vx_owned_ptr, or null for an
    // unknown type, whose entry is then skipped). XML: list element holding one "c" element per
    // object with u32 "type" (left out when 0) and the object in child "object" (removed when
    // empty). Binary: u32 count, then per object its u32 type and its body. Reading replaces
    // the list in both modes. Binary reading stops when the input runs out, and at an unknown
    // type, which marks the stream overrun: its body's length is not stored, so what follows
    // cannot be placed, and the record that holds the list must not read on out of place.
    template <vx_typed_record Base, typename Factory>
    requires std::convertible_to<std::invoke_result_t<Factory&, std::uint32_t>, vx_owned_ptr<Base>>
    void serialise_polymorphic_list(const vx_serialise_context& context, vx_xml_node* parent,
                                    const char* list_name, vx_ring_array<vx_owned_ptr<Base>>& list,
                                    Factory&& factory)
    {
        if (is_binary())
        {
            serialise_polymorphic_binary(context, list, factory);
            return;
        }
        if (m_is_writing)
        {
            vx_xml_node* list_element = m_document->append_element(parent, list_name);
            for (vx_owned_ptr<Base>& object : list)
            {
                if (!object)
                {
                    continue;
                }
                vx_xml_node* entry = m_document->append_element(list_element, "c");
                std::uint32_t type = object->get_type();
                m_document->serialise_attr_u32(entry, "type", type, 0);
                serialise_child(context, entry, "object", *object);
            }
            return;
        }
        list.destroy();
        const vx_xml_node* list_element = vx_xml_document::first_child(parent, list_name);
        for (vx_xml_node* entry = vx_xml_document::first_child(list_element, "c"); entry != nullptr;
             entry = vx_xml_document::next_sibling(entry, "c"))
        {
            std::uint32_t type = 0;
            m_document->serialise_attr_u32(entry, "type", type, 0);
            vx_owned_ptr<Base> object = factory(type);
            if (!object)
            {
                continue;
            }
            serialise_child(context, entry, "object", *object);
            list.push_back(std::move(object));
        }
    }

private:
    void serialise_text(vx_xml_node* parent, const char* name, vx_string& value,
                        std::string_view default_value);

    template <typename Base, typename Factory>
    void serialise_polymorphic_binary(const vx_serialise_context& context,
                                      vx_ring_array<vx_owned_ptr<Base>>& list, Factory& factory)
    {
        if (m_is_writing)
        {
            std::uint32_t count = 0;
            for (const vx_owned_ptr<Base>& object : list)
            {
                count += object ? 1 : 0;
            }
            m_stream->serialise_value(count);
            for (vx_owned_ptr<Base>& object : list)
            {
                if (object)
                {
                    std::uint32_t type = object->get_type();
                    m_stream->serialise_value(type);
                    object->serialise(context, *this, nullptr);
                }
            }
            return;
        }
        list.destroy();
        std::uint32_t count = 0;
        m_stream->serialise_value(count);
        // Every entry holds at least its 4-byte type, so the input bounds the loop.
        for (std::uint32_t i = 0; i < count && !m_stream->overrun(); ++i)
        {
            std::uint32_t type = 0;
            m_stream->serialise_value(type);
            if (m_stream->overrun())
            {
                break;
            }
            vx_owned_ptr<Base> object = factory(type);
            if (!object)
            {
                // Without the body's length the bytes that follow cannot be placed: fail the read.
                m_stream->mark_overrun();
                break;
            }
            object->serialise(context, *this, nullptr);
            list.push_back(std::move(object));
        }
    }

    std::vector<std::uint8_t> m_buffer;
    vx_owned_ptr<vx_binary_stream> m_stream;
    vx_owned_ptr<vx_xml_document> m_document;
    e_archive_mode m_mode;
    e_binary_format m_format;
    bool m_is_writing;
};
