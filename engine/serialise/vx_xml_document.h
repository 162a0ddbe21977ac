#pragma once
// vx_xml_document: an XML tree made for one direction. A reading document is parsed from text
// (or a data file); a writing document is built by the binders and printed.
//
// The binders serve both directions with one call: while writing they store a value (left out
// when it equals its default), while reading they take it back (the default when absent). So a
// record's serialise routine is one list of binder calls.
//
// Names and values that writing creates live in the document's pool. A parsed tree points into
// the document's own copy of the text. Both last until the document is cleared or destroyed.

#include "engine/core/math/vx_math_fwd.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_list_record.h"
#include "engine/serialise/xml_library.h"

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class vx_fair_mutex;

// Enumerations bound as 32-bit signed integers. The fixed underlying type keeps every stored
// integer a valid value of the type, including ones the enumeration does not name.
template <typename E>
concept vx_enum32 = std::is_enum_v<E> && sizeof(E) == 4 && requires(std::underlying_type_t<E> v)
{
    E{v};
};

// Longest string an attribute yields when read; longer text is cut.
inline constexpr std::uint32_t xml_string_read_max = 4096;

class vx_xml_document
{
public:
    // A writing document starts with the declaration: version "1.0", encoding "UTF-8".
    explicit vx_xml_document(bool is_writing);
    ~vx_xml_document();
    vx_xml_document(const vx_xml_document&) = delete;
    vx_xml_document& operator=(const vx_xml_document&) = delete;

    [[nodiscard]] bool is_writing() const { return m_is_writing; }
    // Integers read so far whose text lies beyond the 64-bit range; their values were kept.
    [[nodiscard]] std::uint32_t refused_numbers() const { return m_refused_numbers; }
    // Reals written so far that were not finite (written as 0 or the largest number of their sign).
    [[nodiscard]] std::uint32_t non_finite_written() const { return m_non_finite_written; }
    // The document node: parent of the top-level element(s), passed as the root node to the
    // top-level serialiser.
    [[nodiscard]] vx_xml_node* root() { return &m_tree; }

    // Replaces the tree with the parsed text (up to its first NUL). A UTF-8 byte order mark,
    // the declaration, processing instructions, comments and DOCTYPE are skipped. False on a
    // syntax error or nesting deeper than xml_max_depth; the tree is then empty.
    [[nodiscard]] bool parse_text(std::string_view text);
    // Reads a data file whole (under the file lock) and parses it. False when the file cannot
    // be read or does not parse; the tree is then empty.
    [[nodiscard]] bool load_file(vx_fair_mutex& file_lock, std::uint8_t kind, vx_string path);
    // Why the last parse failed, with the line where the parser stopped when it names one ("expected
    // >, line 3"); empty after a parse that succeeded.
    [[nodiscard]] const std::string& parse_error() const { return m_parse_error; }
    // Drops the tree and returns the pool to its inside area.
    void release_pool();
    // The line (from 1) of the parsed text on which a name or value of the tree starts, given its
    // pointer; 0 for a pointer outside the parsed text (text made by writing, for one).
    [[nodiscard]] std::uint32_t line_of(const char* position) const;

    // The whole tree as text: one node per line, one tab per level; "&", "<", ">", quotes and
    // apostrophes written as character references. Not indented: the nodes follow each other
    // without line breaks or tabs (the same tree, read back the same).
    [[nodiscard]] std::string print(bool indented = true) const;

    // ---- tree -------------------------------------------------------------------------------
    // First child element of exactly this name (case-sensitive), or null. A null node has none.
    [[nodiscard]] static vx_xml_node* first_child(const vx_xml_node* node, const char* name);
    // Next sibling element of the same name, or null.
    [[nodiscard]] static vx_xml_node* next_sibling(const vx_xml_node* node, const char* name);
    // First attribute of exactly this name, or null.
    [[nodiscard]] static vx_xml_attribute* first_attribute(const vx_xml_node* node, const char* name);
    // The element's text (its first data child), up to its first NUL; empty when it has none.
    [[nodiscard]] static std::string_view value_of(const vx_xml_node* node);
    [[nodiscard]] static std::string_view value_of(const vx_xml_attribute* attribute);
    // True when the element has no attribute, no child and no text.
    [[nodiscard]] static bool is_empty_element(const vx_xml_node* node);

    // Copies the name into the pool, makes an element and links it as the parent's last child.
    vx_xml_node* append_element(vx_xml_node* parent, const char* name);
    // Makes an element without linking it.
    vx_xml_node* make_element(const char* name);
    // Copies name and value into the pool and links the attribute as the node's last one. An
    // attribute of the same name is not looked for.
    void append_attribute(vx_xml_node* node, const char* name, std::string_view value);
    // Unlinks the parent's last child (the pool keeps its memory).
    static void remove_last_child(vx_xml_node* parent);
    // A copy of the text with a terminator, in the pool.
    char* allocate_string(std::string_view text);

    // ---- attribute binders ------------------------------------------------------------------
    // Writing stores the value as text in attribute `name` of `node` unless it equals the
    // default (for the binders with `omit_default`, only when that is set). Reading takes the
    // attribute, else the text of the first child element of that name, else the default;
    // integers keep the low bits of their width, text that is not a number gives 0. An integer
    // beyond the 64-bit range (the unsigned range for u64) leaves the value as it was and counts
    // in refused_numbers().
    void serialise_attr_u8(vx_xml_node* node, const char* name, std::uint8_t& value,
                           std::uint8_t default_value);
    void serialise_attr_u16(vx_xml_node* node, const char* name, std::uint16_t& value,
                            std::uint16_t default_value);
    void serialise_attr_u32(vx_xml_node* node, const char* name, std::uint32_t& value,
                            std::uint32_t default_value, bool omit_default = true);
    void serialise_attr_s32(vx_xml_node* node, const char* name, std::int32_t& value,
                            std::int32_t default_value);
    // Values from 2^63 up are written negative and read back unchanged.
    void serialise_attr_u64(vx_xml_node* node, const char* name, std::uint64_t& value,
                            std::uint64_t default_value);
    // Equality is the ordered comparison: -0 equals 0. A value that is not finite is written as 0
    // (NaN) or the largest number of its sign, and counted (non_finite_written).
    void serialise_attr_float(vx_xml_node* node, const char* name, float& value, float default_value,
                              bool omit_default = true);
    void serialise_attr_double(vx_xml_node* node, const char* name, double& value, double default_value);
    // Written up to the first NUL; read cut to xml_string_read_max bytes (the default too).
    void serialise_attr_string(vx_xml_node* node, const char* name, vx_string& value,
                               const vx_string& default_value, bool omit_default = true)
    {
        serialise_attr_text(node, name, value, default_value.view(), omit_default);
    }
    // The same with a text default ("" needs no string of its own).
    void serialise_attr_string(vx_xml_node* node, const char* name, vx_string& value,
                               const char* default_value, bool omit_default = true)
    {
        serialise_attr_text(node, name, value, default_value, omit_default);
    }
    void serialise_attr_string(vx_xml_node* node, const char* name, vx_string& value,
                               std::string_view default_value, bool omit_default = true)
    {
        serialise_attr_text(node, name, value, default_value, omit_default);
    }
    // "true" or "false"; only the exact text "true" reads as true.
    void serialise_attr_bool(vx_xml_node* node, const char* name, bool& value, bool default_value,
                             bool omit_default = true);
    // An enumeration as its 32-bit signed value in decimal; never range-checked.
    template <vx_enum32 E>
    void serialise_attr_enum(vx_xml_node* node, const char* name, E& value, E default_value)
    {
        auto number = static_cast<std::int32_t>(value);
        serialise_attr_s32(node, name, number, static_cast<std::int32_t>(default_value));
        if (!m_is_writing)
        {
            value = static_cast<E>(static_cast<std::underlying_type_t<E>>(number));
        }
    }

    // ---- element binders --------------------------------------------------------------------
    // A child element `name` holding one attribute per component, each left out when it equals
    // the default's component. Writing always appends the element (empty when every component
    // is left out); reading a missing element gives the whole default, a missing attribute the
    // default's component.
    void serialise_elem_vec2(vx_xml_node* parent, const char* name, vx_vec2& value,
                             const vx_vec2& default_value);
    void serialise_elem_vec2i(vx_xml_node* parent, const char* name, vx_vec2i& value,
                              const vx_vec2i& default_value);
    void serialise_elem_vec3(vx_xml_node* parent, const char* name, vx_vec3& value,
                             const vx_vec3& default_value);
    void serialise_elem_vec3d(vx_xml_node* parent, const char* name, vx_vec3d& value,
                              const vx_vec3d& default_value);
    void serialise_elem_vec3i(vx_xml_node* parent, const char* name, vx_vec3i& value,
                              const vx_vec3i& default_value);
    void serialise_elem_vec4(vx_xml_node* parent, const char* name, vx_vec4& value,
                             const vx_vec4& default_value);
    // Element "rot" with "x", "y", "z", "w".
    void serialise_elem_rot(vx_xml_node* parent, vx_quat& value, const vx_quat& default_value);
    // Attributes "r", "g", "b", "a".
    void serialise_elem_color(vx_xml_node* parent, const char* name, vx_color& value,
                              const vx_color& default_value);
    // Attributes "00" to "33": "cr" holds column c, row r.
    void serialise_elem_mat4(vx_xml_node* parent, const char* name, vx_mat4& value,
                             const vx_mat4& default_value);
    void serialise_elem_mat4d(vx_xml_node* parent, const char* name, vx_mat4d& value,
                              const vx_mat4d& default_value);
    // Attributes "00" to "22": "cr" holds column c, row r.
    void serialise_elem_mat3i(vx_xml_node* parent, const char* name, vx_mat3i& value,
                              const vx_mat3i& default_value);
    // Writes an empty element "value" and keeps it; reading does nothing.
    void serialise_elem_empty_value(vx_xml_node* parent);

    // ---- element on the document ------------------------------------------------------------
    // Writing appends element `name` (kept even when empty) and runs body(element); reading runs
    // body on the first child of that name, or nothing when there is none.
    template <typename Body>
    requires std::invocable<Body&, vx_xml_node*>
    void serialise_elem(vx_xml_node* parent, const char* name, Body&& body)
    {
        vx_xml_node* element = m_is_writing ? append_element(parent, name) : first_child(parent, name);
        if (element != nullptr)
        {
            body(element);
        }
    }

    // ---- document list ----------------------------------------------------------------------
    // List element `list_name` holding one element `entry_name` per entry, in order; body(record,
    // element) stores or reads one entry (entries held by value or as owned objects). The list
    // element is written even for an empty list. Reading appends an entry with its defaults for
    // each child of the entry name, in document order, keeping the entries already there; a
    // missing list element reads nothing.
    template <typename T, typename Body>
    requires std::invocable < Body&, vx_list_record_t<T>
    &, vx_xml_node* > void serialise_list(vx_xml_node* parent, const char* list_name, const char* entry_name,
                                          vx_ring_array<T>& list, Body&& body)
    {
        if (m_is_writing)
        {
            vx_xml_node* list_element = append_element(parent, list_name);
            for (T& entry : list)
            {
                vx_xml_node* element = append_element(list_element, entry_name);
                vx_list_visit(entry, [&](vx_list_record_t<T>& record) { body(record, element); });
            }
            return;
        }
        const vx_xml_node* list_element = first_child(parent, list_name);
        for (vx_xml_node* element = first_child(list_element, entry_name); element != nullptr;
             element = next_sibling(element, entry_name))
        {
            body(vx_list_append(list), element);
        }
    }

private:
    void serialise_attr_text(vx_xml_node* node, const char* name, vx_string& value,
                             std::string_view default_value, bool omit_default);
    // Attribute text, else the child element's text; false when neither exists.
    [[nodiscard]] static bool find_text(const vx_xml_node* node, const char* name, std::string_view& text);
    void write_int(vx_xml_node* node, const char* name, std::int64_t value);
    void write_double(vx_xml_node* node, const char* name, double value);
    // The number binders' one body: integers keep the low bits of T, reals go through double.
    template <typename T>
    void bind_number(vx_xml_node* node, const char* name, T& value, T default_value, bool omit_default);
    // Parses m_text, after checking its nesting depth.
    [[nodiscard]] bool parse_in_place();
    void clear_tree();
    void add_declaration();

    rapidxml::xml_document<char> m_tree;
    vx_string m_text;
    // Offsets of the line ends in m_text, noted before parsing writes into it.
    std::vector<std::uint32_t> m_line_ends;
    std::string m_parse_error;
    bool m_is_writing;
    std::uint32_t m_refused_numbers = 0;
    std::uint32_t m_non_finite_written = 0;
};
