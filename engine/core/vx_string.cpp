#include "engine/core/vx_string.h"

#include "engine/core/memory.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace
{

// The largest block a string may have; its text is one byte shorter.
constexpr std::uint64_t max_string_block = 0x8000'0000u;

std::uint32_t checked_size(std::uint64_t n)
{
    if (n > max_string_block)
    {
        throw std::length_error("vx_string longer than 2^31 bytes");
    }
    return static_cast<std::uint32_t>(n);
}

// The text and its NUL must fit the largest block.
std::uint32_t text_length(const char* text)
{
    return text != nullptr ? checked_size(std::uint64_t{std::strlen(text)} + 1) - 1 : 0;
}

// The result of concatenation: a's bytes, then n bytes of `tail` and a NUL.
vx_string concat_bytes(const vx_string& a, const char* tail, std::uint32_t n)
{
    const std::uint32_t length = checked_size(std::uint64_t{a.length()} + n);
    vx_string result;
    result.fit_capacity(checked_size(std::uint64_t{length} + 1));
    std::memcpy(result.data(), a.c_str(), a.length());
    std::memcpy(result.data() + a.length(), tail, n);
    result.set_length(length);
    return result;
}

} // namespace

vx_string::vx_string(const char* text) : vx_string()
{
    const std::uint32_t n = text_length(text);
    replace_bytes(text != nullptr ? text : "", n, string_capacity_for(n + 1));
}

vx_string::vx_string(const vx_string& other) : vx_string()
{
    replace_bytes(other.c_str(), other.m_length, string_capacity_for(other.m_length + 1));
}

vx_string& vx_string::operator=(vx_string&& other) noexcept
{
    if (this != &other)
    {
        release();
        m_store = other.m_store;
        m_length = other.m_length;
        m_capacity = other.m_capacity;
        other.forget();
    }
    return *this;
}

vx_string& vx_string::assign(const vx_string& other)
{
    replace_bytes(other.c_str(), other.m_length, string_capacity_for(other.m_capacity));
    return *this;
}

vx_string& vx_string::assign_bytes(const char* bytes, std::uint32_t n)
{
    replace_bytes(n > 0 ? bytes : "", n, string_capacity_for(checked_size(std::uint64_t{n} + 1)));
    return *this;
}

vx_string& vx_string::assign_text(const char* text)
{
    const std::uint32_t n = text_length(text);
    replace_bytes(text != nullptr ? text : "", n, string_capacity_for(n + 1));
    return *this;
}

vx_string& vx_string::append_grow(const vx_string& other)
{
    const std::uint32_t n = other.m_length;
    const std::uint32_t length = checked_size(std::uint64_t{m_length} + n);
    const std::uint32_t capacity = string_capacity_for(checked_size(std::uint64_t{length} + 1));
    if (capacity == m_capacity)
    {
        std::memmove(data() + m_length, other.c_str(), n);
    }
    else if (this == &other || capacity == local_capacity)
    {
        // The new block keeps the text (a self-append then reads it there); a block that
        // shrinks into the object holds the whole result.
        change_block(capacity, m_length);
        std::memmove(data() + m_length, this == &other ? data() : other.c_str(), n);
    }
    else
    {
        // Both parts go straight into the new block: the old text is copied once.
        char* block = static_cast<char*>(block_alloc(capacity));
        std::memcpy(block, c_str(), m_length);
        std::memcpy(block + m_length, other.c_str(), n);
        release();
        m_store.heap = block;
        m_capacity = capacity;
    }
    set_length(length);
    return *this;
}

void vx_string::assign_float(float value, const char* format)
{
    char buffer[64] = {};
    std::snprintf(buffer, sizeof buffer, format, static_cast<double>(value));
    assign_text(buffer);
}

vx_string vx_string::construct_float(float value, const char* format)
{
    vx_string result;
    result.assign_float(value, format);
    return result;
}

vx_string vx_string::construct_int(std::int32_t value, const char* format)
{
    char buffer[32] = {};
    std::snprintf(buffer, sizeof buffer, format, value);
    return vx_string(buffer);
}

void vx_string::clear()
{
    if (m_capacity != local_capacity)
    {
        change_block(local_capacity, 0);
    }
    set_length(0);
}

void vx_string::fit_capacity(std::uint32_t n)
{
    const std::uint32_t capacity = string_capacity_for(checked_size(n));
    if (capacity != m_capacity)
    {
        change_block(capacity, m_capacity < capacity ? m_capacity : capacity);
    }
}

void vx_string::change_block(std::uint32_t capacity, std::uint32_t keep)
{
    if (capacity == local_capacity)
    {
        // From the heap (or from no block) into the object.
        if (on_heap())
        {
            char* old = m_store.heap;
            std::memcpy(m_store.local, old, keep);
            block_free(old);
        }
    }
    else
    {
        char* block = static_cast<char*>(block_alloc(capacity));
        std::memcpy(block, c_str(), keep);
        if (on_heap())
        {
            block_free(m_store.heap);
        }
        m_store.heap = block;
    }
    m_capacity = capacity;
}

bool vx_string::equals_text(const char* text) const
{
    return std::strcmp(c_str(), text != nullptr ? text : "") == 0;
}

bool vx_string::differs(const vx_string& other) const
{
    return m_length != other.m_length || std::memcmp(c_str(), other.c_str(), m_length) != 0;
}

std::int32_t vx_string::find_last(const char* text, std::uint32_t skip) const
{
    if (skip > m_length)
    {
        return -1;
    }
    const std::uint32_t end = m_length - skip;
    const std::size_t n = std::strlen(text);
    if (n > end)
    {
        return -1;
    }
    for (std::int64_t start = end - n; start >= 0; --start)
    {
        if (std::memcmp(c_str() + start, text, n) == 0)
        {
            return static_cast<std::int32_t>(start);
        }
    }
    return -1;
}

vx_string vx_string::substring(std::uint32_t position, std::int32_t count) const
{
    const std::uint32_t start = position < m_length ? position : m_length;
    const std::uint32_t left = m_length - start;
    const std::uint32_t n =
        count < 0 || static_cast<std::uint32_t>(count) > left ? left : static_cast<std::uint32_t>(count);
    vx_string result;
    result.replace_bytes(c_str() + start, n, string_capacity_for(n + 1));
    return result;
}

void vx_string::replace_bytes(const char* source, std::uint32_t n, std::uint32_t capacity)
{
    if (capacity == m_capacity)
    {
        std::memmove(data(), source, n);
    }
    else if (capacity == local_capacity)
    {
        // The source may lie in the heap block that this frees: copy first.
        char* old = on_heap() ? m_store.heap : nullptr;
        std::memmove(m_store.local, source, n);
        block_free(old);
        m_capacity = capacity;
    }
    else
    {
        char* block = static_cast<char*>(block_alloc(capacity));
        std::memcpy(block, source, n);
        if (on_heap())
        {
            block_free(m_store.heap);
        }
        m_store.heap = block;
        m_capacity = capacity;
    }
    set_length(n);
}

vx_string vx_string_concat(const vx_string& a, const vx_string& b)
{
    return concat_bytes(a, b.c_str(), b.length());
}

vx_string vx_string_concat_text(const vx_string& a, const char* text)
{
    return concat_bytes(a, text != nullptr ? text : "", text_length(text));
}
