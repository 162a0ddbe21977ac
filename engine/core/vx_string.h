#pragma once
// vx_string: the engine's one text type. Owns a 16-byte-aligned block of bytes
// (UTF-8 by convention, not validated) followed by a NUL.
//
// The capacity follows the length: it is string_capacity_for(length + 1), the smallest
// power of two that holds the text and its NUL, never below 32. Every operation that
// changes the length restores this, so a string gives memory back when it gets shorter.
// An empty string still owns a 32-byte block. A released or moved-from string has no
// block; it reads as empty, and any assignment gives it a block again.
//
// The 32-byte block lives inside the object, so short texts never touch the heap; blocks
// of 64 bytes and more are heap blocks. The object holds no pointer into itself, so a
// string may be relocated by copying its bytes.

#include "engine/core/memory.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

// 32, doubled while below n. n is at most 2^31 (lengths stay below 2^31).
[[nodiscard]] constexpr std::uint32_t string_capacity_for(std::uint32_t n)
{
    return n <= 32 ? 32 : std::bit_ceil(n);
}

class vx_string
{
public:
    vx_string() noexcept : m_length(0), m_capacity(local_capacity) { m_store.local[0] = '\0'; }
    // Null gives the empty string.
    vx_string(const char* text);
    // The bytes of the view, which need not end in a NUL.
    explicit vx_string(std::string_view text) : vx_string()
    {
        assign_bytes(text.data(), static_cast<std::uint32_t>(text.size()));
    }
    vx_string(const vx_string& other);
    vx_string(vx_string&& other) noexcept
        : m_store(other.m_store), m_length(other.m_length), m_capacity(other.m_capacity)
    {
        other.forget();
    }
    ~vx_string() { release(); }

    // Copy assignment takes the source's capacity as well as its text.
    vx_string& operator=(const vx_string& other) { return assign(other); }
    vx_string& operator=(vx_string&& other) noexcept;
    vx_string& operator=(const char* text) { return assign_text(text); }

    vx_string& assign(const vx_string& other);
    // Null is taken as the empty text.
    vx_string& assign_text(const char* text);
    vx_string& append(const vx_string& other)
    {
        const std::uint32_t n = other.m_length;
        const std::uint32_t length = m_length + n;
        // The block stays when the new text fits it and still needs more than half of it
        // (or it is the 32-byte minimum); no overflow, as the block is at most 2^31 bytes.
        if (length < m_capacity && (m_capacity == local_capacity || length >= m_capacity / 2))
        {
            // A self-append copies the text behind itself: the two ranges do not overlap.
            char* bytes = data();
            if (n == 1)
            {
                bytes[m_length] = other.c_str()[0];
            }
            else
            {
                std::memcpy(bytes + m_length, other.c_str(), n);
            }
            m_length = length;
            bytes[length] = '\0';
            return *this;
        }
        return append_grow(other);
    }
    // n bytes (not NUL-terminated), which may lie in this string's own block; null when n is 0.
    vx_string& assign_bytes(const char* bytes, std::uint32_t n);

    // Formats a number with a printf-style format holding one conversion. The text is
    // bounded: a float yields at most 63 bytes, an integer at most 31; longer output is cut.
    void assign_float(float value, const char* format);
    [[nodiscard]] static vx_string construct_float(float value, const char* format);
    // The value travels as 32 bits, so "%d" shows it signed and "%u" unsigned.
    [[nodiscard]] static vx_string construct_int(std::int32_t value, const char* format);

    // Empties the string and brings its block back to 32 bytes.
    void clear();
    // Gives up the block: length and capacity become 0.
    void release() noexcept
    {
        if (on_heap())
        {
            block_free(m_store.heap);
        }
        forget();
    }

    // Resizes the block to string_capacity_for(n), keeping its leading bytes. Length and
    // bytes are the caller's to set (see data() and set_length()).
    void fit_capacity(std::uint32_t n);

    [[nodiscard]] bool equals_text(const char* text) const;
    [[nodiscard]] bool differs(const vx_string& other) const;
    [[nodiscard]] bool is_empty() const { return m_length == 0; }

    // Start of the last occurrence of `text` that ends at or before byte length - skip,
    // or -1. An empty text gives length - skip; a skip past the length gives -1.
    [[nodiscard]] std::int32_t find_last(const char* text, std::uint32_t skip) const;
    // `count` bytes from `position`; -1 takes the rest. Both are clamped to the text.
    [[nodiscard]] vx_string substring(std::uint32_t position, std::int32_t count) const;

    [[nodiscard]] const char* c_str() const { return on_heap() ? m_store.heap : m_store.local; }
    [[nodiscard]] std::string_view view() const { return {c_str(), m_length}; }
    [[nodiscard]] std::uint32_t length() const { return m_length; }
    [[nodiscard]] std::uint32_t capacity() const { return m_capacity; }

    // Raw access for code that writes the bytes itself: fit_capacity(n + 1), write n
    // bytes to data(), then set_length(n), which also writes the NUL.
    [[nodiscard]] char* data() { return on_heap() ? m_store.heap : m_store.local; }
    void set_length(std::uint32_t length)
    {
        m_length = length;
        data()[length] = '\0';
    }

private:
    static constexpr std::uint32_t local_capacity = 32;

    // The block: inside the object at capacity 32 (and, empty, for a string without a
    // block), on the heap above it.
    union storage
    {
        char* heap;
        alignas(16) char local[local_capacity];
    };

    [[nodiscard]] bool on_heap() const { return m_capacity > local_capacity; }
    // Leaves the string without a block, reading as empty; the old heap block is not freed.
    void forget() noexcept
    {
        m_store.local[0] = '\0';
        m_length = 0;
        m_capacity = 0;
    }
    vx_string& append_grow(const vx_string& other);
    // Moves the text to a block of `capacity` bytes, keeping its first `keep` bytes.
    void change_block(std::uint32_t capacity, std::uint32_t keep);
    // Replaces the text with n bytes from `source` (which may lie in this string's own
    // block) in a block of `capacity` bytes.
    void replace_bytes(const char* source, std::uint32_t n, std::uint32_t capacity);

    storage m_store;
    std::uint32_t m_length;
    std::uint32_t m_capacity;
};

inline bool operator==(const vx_string& a, const vx_string& b)
{
    return !a.differs(b);
}

inline bool operator==(const vx_string& a, const char* text)
{
    return a.equals_text(text);
}

[[nodiscard]] vx_string vx_string_concat(const vx_string& a, const vx_string& b);
[[nodiscard]] vx_string vx_string_concat_text(const vx_string& a, const char* text);

// The text as NUL-terminated bytes.
[[nodiscard]] inline const char* deref_pointer(const vx_string& s)
{
    return s.c_str();
}
