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

char* new_block(std::uint32_t capacity)
{
    return static_cast<char*>(block_alloc(capacity));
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

vx_string::vx_string() : m_data(new_block(32)), m_capacity(32)
{
    m_data[0] = '\0';
}

vx_string::vx_string(const char* text)
{
    const std::uint32_t n = text_length(text);
    replace_bytes(text != nullptr ? text : "", n, string_capacity_for(n + 1));
}

vx_string::vx_string(const vx_string& other)
{
    replace_bytes(other.c_str(), other.m_length, string_capacity_for(other.m_length + 1));
}

vx_string::vx_string(vx_string&& other) noexcept
    : m_data(other.m_data), m_length(other.m_length), m_capacity(other.m_capacity)
{
    other.m_data = nullptr;
    other.m_length = 0;
    other.m_capacity = 0;
}

vx_string::~vx_string()
{
    release();
}

vx_string& vx_string::operator=(vx_string&& other) noexcept
{
    if (this != &other)
    {
        release();
        m_data = other.m_data;
        m_length = other.m_length;
        m_capacity = other.m_capacity;
        other.m_data = nullptr;
        other.m_length = 0;
        other.m_capacity = 0;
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

vx_string& vx_string::append(const vx_string& other)
{
    const std::uint32_t n = other.m_length;
    const std::uint32_t length = checked_size(std::uint64_t{m_length} + n);
    const bool self = this == &other;
    fit_capacity(checked_size(std::uint64_t{length} + 1));
    // fit_capacity keeps the leading bytes, so a self-append copies from the new block.
    std::memcpy(m_data + m_length, self ? m_data : other.c_str(), n);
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
    if (m_capacity != 32)
    {
        fit_capacity(1);
    }
    set_length(0);
}

void vx_string::release() noexcept
{
    block_free(m_data);
    m_data = nullptr;
    m_length = 0;
    m_capacity = 0;
}

void vx_string::fit_capacity(std::uint32_t n)
{
    const std::uint32_t capacity = string_capacity_for(checked_size(n));
    if (capacity == m_capacity)
    {
        return;
    }
    m_data = static_cast<char*>(block_resize(m_data, m_capacity, capacity));
    m_capacity = capacity;
}

void vx_string::set_length(std::uint32_t length)
{
    m_length = length;
    m_data[length] = '\0';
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
        std::memmove(m_data, source, n);
    }
    else
    {
        char* block = new_block(capacity);
        std::memcpy(block, source, n);
        block_free(m_data);
        m_data = block;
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
