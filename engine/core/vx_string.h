#pragma once
// vx_string: the engine's one text type. Owns a 16-byte-aligned block of bytes
// (UTF-8 by convention, not validated) followed by a NUL.
//
// The capacity follows the length: it is string_capacity_for(length + 1), the smallest
// power of two that holds the text and its NUL, never below 32. Every operation that
// changes the length restores this, so a string gives memory back when it gets shorter.
// An empty string still owns a 32-byte block. A released or moved-from string has no
// block; it reads as empty, and any assignment gives it a block again.

#include <cstdint>
#include <string_view>

// 32, doubled while below n. n is at most 2^31 (lengths stay below 2^31).
[[nodiscard]] constexpr std::uint32_t string_capacity_for(std::uint32_t n)
{
    std::uint32_t capacity = 32;
    while (capacity < n)
    {
        capacity *= 2;
    }
    return capacity;
}

class vx_string
{
public:
    vx_string();
    // Null gives the empty string.
    vx_string(const char* text);
    vx_string(const vx_string& other);
    vx_string(vx_string&& other) noexcept;
    ~vx_string();

    // Copy assignment takes the source's capacity as well as its text.
    vx_string& operator=(const vx_string& other) { return assign(other); }
    vx_string& operator=(vx_string&& other) noexcept;
    vx_string& operator=(const char* text) { return assign_text(text); }

    vx_string& assign(const vx_string& other);
    // Null is taken as the empty text.
    vx_string& assign_text(const char* text);
    vx_string& append(const vx_string& other);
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
    void release() noexcept;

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

    [[nodiscard]] const char* c_str() const { return m_data != nullptr ? m_data : ""; }
    [[nodiscard]] std::string_view view() const { return {c_str(), m_length}; }
    [[nodiscard]] std::uint32_t length() const { return m_length; }
    [[nodiscard]] std::uint32_t capacity() const { return m_capacity; }

    // Raw access for code that writes the bytes itself: fit_capacity(n + 1), write n
    // bytes to data(), then set_length(n), which also writes the NUL.
    [[nodiscard]] char* data() { return m_data; }
    void set_length(std::uint32_t length);

private:
    // Replaces the text with n bytes from `source` (which may lie in this string's own
    // block) in a block of `capacity` bytes.
    void replace_bytes(const char* source, std::uint32_t n, std::uint32_t capacity);

    char* m_data = nullptr;
    std::uint32_t m_length = 0;
    std::uint32_t m_capacity = 0;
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
