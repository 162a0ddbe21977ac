#include "engine/serialise/vx_xml_document.h"

#include "engine/core/data_file.h"
#include "engine/core/memory.h"
#include "engine/serialise/xml_nesting.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <utility>

namespace
{

void* pool_alloc(std::size_t bytes)
{
    return block_alloc(bytes);
}

void pool_free(void* block)
{
    block_free(block);
}

// The printer's output: characters gather in a block that joins the text whole, one append per block
// instead of one per character.
class block_output
{
public:
    explicit block_output(std::string& text) : m_text(text) {}
    ~block_output() { flush(); }
    block_output(const block_output&) = delete;
    block_output& operator=(const block_output&) = delete;

    void put(char ch)
    {
        if (m_used == m_block.size())
        {
            flush();
        }
        m_block[m_used++] = ch;
    }

    void flush()
    {
        m_text.append(m_block.data(), m_used);
        m_used = 0;
    }

private:
    std::string& m_text;
    std::array<char, 4096> m_block;
    std::size_t m_used = 0;
};

struct block_output_iterator
{
    using iterator_category = std::output_iterator_tag;
    using value_type = void;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = void;

    block_output_iterator& operator*() { return *this; }
    block_output_iterator& operator=(char ch)
    {
        output->put(ch);
        return *this;
    }
    block_output_iterator& operator++() { return *this; }
    block_output_iterator operator++(int) { return *this; }

    block_output* output;
};

// A node or attribute named exactly `name`.
template <typename Named>
bool name_equals(const Named* named, const char* name, std::size_t name_size)
{
    return named->name_size() == name_size && std::memcmp(named->name(), name, name_size) == 0;
}

// The first element of this name at or after `node` among its siblings, or null.
vx_xml_node* element_from(vx_xml_node* node, const char* name)
{
    const std::size_t name_size = std::strlen(name);
    for (; node != nullptr; node = node->next_sibling())
    {
        if (node->type() == rapidxml::node_element && name_equals(node, name, name_size))
        {
            return node;
        }
    }
    return nullptr;
}

// Text up to its first NUL (a character reference can put one inside a value).
std::string_view up_to_nul(const char* text, std::size_t size)
{
    // An empty span may come with a null pointer, which memchr must not see.
    if (size == 0)
    {
        return {};
    }
    const void* nul = std::memchr(text, '\0', size);
    return {text, nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : size};
}

} // namespace

vx_xml_document::vx_xml_document(bool is_writing) : m_is_writing(is_writing)
{
    m_tree.set_allocator(pool_alloc, pool_free);
    if (m_is_writing)
    {
        add_declaration();
    }
}

vx_xml_document::~vx_xml_document() = default;

void vx_xml_document::add_declaration()
{
    vx_xml_node* declaration = m_tree.allocate_node(rapidxml::node_declaration);
    m_tree.append_node(declaration);
    append_attribute(declaration, "version", "1.0");
    append_attribute(declaration, "encoding", "UTF-8");
}

void vx_xml_document::clear_tree()
{
    m_tree.clear();
}

void vx_xml_document::release_pool()
{
    clear_tree();
}

bool vx_xml_document::parse_text(std::string_view text)
{
    clear_tree();
    m_refused_numbers = 0;
    m_parse_error.clear();
    text = up_to_nul(text.data(), text.size());
    if (text.size() >= UINT32_MAX)
    {
        // Longer than a string holds with its terminator.
        m_text.clear();
        m_parse_error = "text too long";
        return false;
    }
    m_text.fit_capacity(static_cast<std::uint32_t>(text.size()) + 1);
    if (!text.empty())
    {
        std::memcpy(m_text.data(), text.data(), text.size());
    }
    m_text.set_length(static_cast<std::uint32_t>(text.size()));
    return parse_in_place();
}

bool vx_xml_document::load_file(vx_fair_mutex& file_lock, std::uint8_t kind, vx_string path)
{
    clear_tree();
    m_text.clear();
    if (read_data_text(file_lock, kind, std::move(path), m_text))
    {
        m_parse_error = "file cannot be read";
        return false;
    }
    return parse_in_place();
}

bool vx_xml_document::parse_in_place()
{
    if (m_text.data() == nullptr)
    {
        m_text.clear();
    }
    m_line_ends.clear();
    m_parse_error.clear();
    const char* broken_at = nullptr;
    const auto depth = xml_nesting_depth(m_text.c_str(), xml_max_depth, &broken_at);
    if (!depth)
    {
        // Line ends before the break: the text's line count where it ended inside a construct.
        const auto before =
            std::count(m_text.c_str(), broken_at != nullptr ? broken_at : m_text.c_str(), '\n');
        m_parse_error = "unfinished or malformed markup, line " + std::to_string(before + 1);
        return false;
    }
    if (*depth > xml_max_depth)
    {
        m_parse_error = "elements nested deeper than " + std::to_string(xml_max_depth);
        return false;
    }
    try
    {
        for (const char* end = m_text.c_str(); (end = std::strchr(end, '\n')) != nullptr; ++end)
        {
            m_line_ends.push_back(static_cast<std::uint32_t>(end - m_text.c_str()));
        }
        m_tree.parse<rapidxml::parse_default>(m_text.data());
    }
    catch (const rapidxml::parse_error& error)
    {
        m_parse_error = error.what();
        if (const std::uint32_t line = line_of(error.where<char>()); line != 0)
        {
            m_parse_error += ", line " + std::to_string(line);
        }
        clear_tree();
        return false;
    }
    catch (const std::bad_alloc&)
    {
        clear_tree();
        m_line_ends.clear();
        m_parse_error = "out of memory";
        return false;
    }
    return true;
}

std::uint32_t vx_xml_document::line_of(const char* position) const
{
    const char* text = m_text.c_str();
    if (position == nullptr || std::less<>{}(position, text) ||
        !std::less<>{}(position, text + m_text.length()))
    {
        return 0;
    }
    const auto offset = static_cast<std::uint32_t>(position - text);
    const auto before = std::lower_bound(m_line_ends.begin(), m_line_ends.end(), offset);
    return static_cast<std::uint32_t>(before - m_line_ends.begin()) + 1;
}

std::string vx_xml_document::print(bool indented) const
{
    std::string text;
    {
        block_output output(text);
        rapidxml::print(block_output_iterator{&output}, m_tree, indented ? 0 : rapidxml::print_no_indenting);
    }
    return text;
}

vx_xml_node* vx_xml_document::first_child(const vx_xml_node* node, const char* name)
{
    return node == nullptr ? nullptr : element_from(node->first_node(), name);
}

vx_xml_node* vx_xml_document::next_sibling(const vx_xml_node* node, const char* name)
{
    return node == nullptr || node->parent() == nullptr ? nullptr : element_from(node->next_sibling(), name);
}

vx_xml_attribute* vx_xml_document::first_attribute(const vx_xml_node* node, const char* name)
{
    if (node == nullptr)
    {
        return nullptr;
    }
    const std::size_t name_size = std::strlen(name);
    for (vx_xml_attribute* attribute = node->first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        if (name_equals(attribute, name, name_size))
        {
            return attribute;
        }
    }
    return nullptr;
}

std::string_view vx_xml_document::value_of(const vx_xml_node* node)
{
    return node == nullptr ? std::string_view{} : up_to_nul(node->value(), node->value_size());
}

std::string_view vx_xml_document::value_of(const vx_xml_attribute* attribute)
{
    return attribute == nullptr ? std::string_view{} : up_to_nul(attribute->value(), attribute->value_size());
}

bool vx_xml_document::is_empty_element(const vx_xml_node* node)
{
    return node->first_attribute() == nullptr && node->first_node() == nullptr && node->value_size() == 0;
}

char* vx_xml_document::allocate_string(std::string_view text)
{
    char* copy = m_tree.allocate_string(nullptr, text.size() + 1);
    if (!text.empty())
    {
        std::memcpy(copy, text.data(), text.size());
    }
    copy[text.size()] = '\0';
    return copy;
}

vx_xml_node* vx_xml_document::make_element(const char* name)
{
    const std::size_t name_size = std::strlen(name);
    char* pooled = allocate_string({name, name_size});
    return m_tree.allocate_node(rapidxml::node_element, pooled, nullptr, name_size, 0);
}

vx_xml_node* vx_xml_document::append_element(vx_xml_node* parent, const char* name)
{
    if (parent == nullptr)
    {
        return nullptr;
    }
    vx_xml_node* element = make_element(name);
    parent->append_node(element);
    return element;
}

void vx_xml_document::append_attribute(vx_xml_node* node, const char* name, std::string_view value)
{
    if (node == nullptr)
    {
        return;
    }
    const std::size_t name_size = std::strlen(name);
    char* pooled_name = allocate_string({name, name_size});
    char* pooled_value = allocate_string(value);
    node->append_attribute(m_tree.allocate_attribute(pooled_name, pooled_value, name_size, value.size()));
}

void vx_xml_document::remove_last_child(vx_xml_node* parent)
{
    if (parent != nullptr && parent->first_node() != nullptr)
    {
        parent->remove_last_node();
    }
}
