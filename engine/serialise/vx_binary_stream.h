#pragma once
// vx_binary_stream: the binary body format of every network message and snapshot.
//
// Values are copied raw in the order the serialise routine visits them: little-endian, no
// header, tags, names, alignment or padding. A value that does not fit the bytes left is
// skipped when writing and left unchanged when reading; either way the stream remembers it
// (overrun), so the caller can tell a complete body from a cut one.
//
// Limits, kept by writers and checked by readers:
// - a string is a u16 length and the bytes; a reader accepts lengths 1 to 8192 (0 is the empty
//   string), a writer cuts a longer string to 8192 bytes;
// - a list is a u16 count and the entries; a reader accepts counts 1 to 32768, a writer stores
//   at most 32768 entries;
// - a writing stream grows its buffer on demand up to its limit (15 MiB for an archive).
//
// The snapshot format (e_binary_format::snapshot) is for bytes that never leave the process, such
// as the world snapshots a save hands to its worker: strings and lists carry u32 lengths and
// counts without the caps above, and a writer has no limit short of 4 GiB. A reader still never
// lets a length or count pass the bytes left (every list entry holds at least one byte).

#include "engine/core/math/vx_math_fwd.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_list_record.h"

#include <array>
#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

static_assert(std::endian::native == std::endian::little, "the binary format is little-endian memory order");

inline constexpr std::uint32_t binary_string_max = 8192;
inline constexpr std::uint32_t binary_list_max = 32768;
// Largest body a writing archive produces (15 MiB).
inline constexpr std::uint32_t binary_write_limit = 15728640;

// Value types stored as their raw bytes. Records laid out without padding may opt in by
// specialising this for their type.
template <typename T>
inline constexpr bool vx_raw_layout = false;
template <>
inline constexpr bool vx_raw_layout<vx_vec2> = true;
template <>
inline constexpr bool vx_raw_layout<vx_vec2i> = true;
template <>
inline constexpr bool vx_raw_layout<vx_vec3> = true;
template <>
inline constexpr bool vx_raw_layout<vx_vec3i> = true;
template <>
inline constexpr bool vx_raw_layout<vx_vec3d> = true;
template <>
inline constexpr bool vx_raw_layout<vx_vec4> = true;
template <>
inline constexpr bool vx_raw_layout<vx_color> = true;
template <>
inline constexpr bool vx_raw_layout<vx_quat> = true;
template <>
inline constexpr bool vx_raw_layout<vx_mat3> = true;
template <>
inline constexpr bool vx_raw_layout<vx_mat3i> = true;
template <>
inline constexpr bool vx_raw_layout<vx_mat4> = true;
template <>
inline constexpr bool vx_raw_layout<vx_mat4d> = true;
template <>
inline constexpr bool vx_raw_layout<mask32> = true;

// Fixed-width values: numbers (bool has its own rule), enumerations (as 32-bit signed
// integers) and the raw layouts above.
template <typename T>
concept vx_raw_number = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;
template <typename T>
concept vx_raw_value = (vx_raw_number<T> || std::is_enum_v<T> ||
                        vx_raw_layout<T>)&&std::is_trivially_copyable_v<T>;

enum class e_binary_format : std::uint8_t
{
    wire,     // u16 lengths and counts, capped as above
    snapshot, // u32 lengths and counts, no caps; in-process only
};

// Where a writing stream puts its bytes: appended to `bytes`, which grows as needed while it
// stays within `limit` bytes.
struct vx_binary_output
{
    std::vector<std::uint8_t>& bytes;
    std::uint32_t limit = binary_write_limit;
    e_binary_format format = e_binary_format::wire;
    // The owner reads `bytes` only after finish() (or once the stream is gone): until then the
    // buffer may run up to 64 KiB past the written end, so that a value is one plain copy and the
    // buffer grows in steps rather than at every value.
    bool grow_ahead = false;
};

class vx_binary_stream
{
public:
    // Reads the bytes, which the caller keeps alive and unchanged while the stream is used.
    explicit vx_binary_stream(std::span<const std::uint8_t> input,
                              e_binary_format format = e_binary_format::wire);
    // Writes: vx_binary_stream stream(vx_binary_output{buffer});
    explicit vx_binary_stream(vx_binary_output output);
    vx_binary_stream(const vx_binary_stream&) = delete;
    vx_binary_stream& operator=(const vx_binary_stream&) = delete;
    ~vx_binary_stream() { finish(); }

    // Writing ahead (vx_binary_output::grow_ahead): cuts the buffer back to the bytes written.
    // Writing may go on afterwards.
    void finish();

    [[nodiscard]] bool is_writing() const { return m_output != nullptr; }
    [[nodiscard]] e_binary_format format() const { return m_format; }
    // Reading: bytes not yet read. Writing: room left before the limit.
    [[nodiscard]] std::uint32_t bytes_left() const;
    // Bytes read or written so far.
    [[nodiscard]] std::uint32_t position() const { return m_position; }
    // True once a value did not fit: a read found too few bytes, or a write would have passed
    // the limit (or the buffer could not grow).
    [[nodiscard]] bool overrun() const { return m_overrun; }
    // A reader that finds input it cannot place marks the stream as failed the same way.
    void mark_overrun() { m_overrun = true; }
    // Writing the wire format: true once a string or list was cut to the format's limits.
    [[nodiscard]] bool capped() const { return m_capped; }

    // The value's bytes, when that many are left. Enumerations travel as 4-byte signed integers.
    template <vx_raw_value T>
    void serialise_value(T& value)
    {
        if constexpr (std::is_enum_v<T>)
        {
            auto number = static_cast<std::int32_t>(value);
            if (transfer(&number, sizeof(number)) && !is_writing())
            {
                value = static_cast<T>(static_cast<std::underlying_type_t<T>>(number));
            }
        }
        else if (transfer(&value, sizeof(T)) && !is_writing())
        {
            count_non_finite(value);
        }
    }
    // Reading: floating-point values read so far that are no finite number.
    [[nodiscard]] std::uint32_t non_finite_reads() const { return m_non_finite; }

    // One byte: 1 for true, 0 for false; only the byte 1 reads as true.
    void serialise_bool(bool& value);
    // u16 length and the bytes, no terminator. Reading starts from the empty string; a length
    // of 0 or above 8192 reads no bytes (only the length is consumed); a string cut short by
    // the end of the input keeps the bytes that are there.
    void serialise_string(vx_string& value);
    // u32 length and the bytes. Reading a length larger than the bytes left leaves the array
    // empty, reads nothing more and marks the stream overrun: the length never sizes memory
    // beyond the input.
    void serialise_bytes(vx_array<std::uint8_t>& value);
    // `n` bytes as they are, without a length; reading takes them only when `n` are left (else
    // the stream is marked overrun). False when they did not fit.
    bool serialise_raw(void* data, std::uint32_t n) { return transfer(data, n); }
    // Writing: capacity for about n more bytes (within the limit) taken at once, so a large body
    // is not copied as its buffer doubles. Nothing is written; growth goes on past it as usual.
    void reserve_ahead(std::size_t n);
    // Writing: puts n bytes in place of those written at position `at` (a count known only once
    // its entries are written). False, and nothing changed, outside the bytes written.
    bool overwrite_raw(std::uint32_t at, const void* data, std::uint32_t n);
    // 128 raw bytes.
    void serialise_mat4d(vx_mat4d& value);
    // Six floats: min x, y, z, then max x, y, z (narrowed from double). Reading stores the box
    // always; a part that could not be read becomes (0, 0, 0).
    void serialise_bounds(vx_aabbd& value);
    // Translation as three doubles (24 bytes), then the rotation of the upper 3x3 as a vx_quat
    // (16 bytes), which is attempted only after the whole translation. Reading starts from the
    // origin and the identity rotation, rebuilds the upper 3x3 from the quaternion and keeps
    // elements 3, 7, 11 and 15.
    void serialise_transform(vx_mat4d& value);
    // u32 count, then 4 bytes per value; a writer stores at most 32768 values. Reading empties
    // the array first; a count that is missing, 0 or above 32768 leaves it empty. A count of
    // more values than the bytes left leaves it empty too, reads nothing more and marks the
    // stream overrun: the count never sizes memory beyond the input.
    void serialise_u32_array(vx_array<std::uint32_t>& values);
    // u16 count, then each array through serialise_bytes. Reading replaces the list.
    void serialise_bytes_list(vx_ring_array<vx_owned_ptr<vx_array<std::uint8_t>>>& list);

    // Any value with a binary form: strings, bools and raw values.
    void serialise(vx_string& value) { serialise_string(value); }
    void serialise(bool& value) { serialise_bool(value); }
    template <vx_raw_value T>
    void serialise(T& value)
    {
        serialise_value(value);
    }

    // List count: writing stores min(count, 32768) and gives it; reading gives the stored count,
    // or 0 for a count that is missing or above 32768. Snapshot format: a u32 count, stored whole;
    // a read count above the bytes left gives 0 and marks the stream overrun.
    std::uint32_t serialise_count(std::uint32_t count);

    // Stream list: u16 count, then body(record) for each entry (entries held by value or as
    // owned objects). Reading empties the list first, then appends entries with their defaults
    // and reads them; it stops at the count or as soon as the input runs out.
    template <typename T, typename Body>
    requires std::invocable < Body&, vx_list_record_t<T>
    & > void serialise_list(vx_ring_array<T>& list, Body&& body)
    {
        if (is_writing())
        {
            const std::uint32_t count = serialise_count(list.size());
            for (std::uint32_t i = 0; i < count; ++i)
            {
                vx_list_visit(list.at(i), body);
            }
            return;
        }
        list.destroy();
        const std::uint32_t count = serialise_count(0);
        for (std::uint32_t i = 0; i < count && !m_overrun; ++i)
        {
            body(vx_list_append(list));
        }
    }

private:
    // The snapshot form of serialise_string: u32 length and the bytes.
    void serialise_long_string(vx_string& value);
    // Copies n bytes to or from the cursor when n are left; false (and overrun) otherwise.
    bool transfer(void* value, std::uint32_t n)
    {
        // Writing ahead with the room already in the buffer: one copy (inlined for fixed sizes).
        if (m_grow_ahead && n <= m_output->size() - written_end())
        {
            std::memcpy(m_output->data() + written_end(), value, n);
            m_position += n;
            return true;
        }
        return transfer_slow(value, n);
    }
    // transfer when reading, writing in place, or writing ahead past the buffer's end.
    bool transfer_slow(void* value, std::uint32_t n);
    // Writing ahead: where the next byte goes.
    [[nodiscard]] std::size_t written_end() const { return m_output_start + m_position; }
    // Writing: room for n more bytes, growing the buffer; false (and overrun) when it cannot.
    bool reserve(std::uint32_t n);

    const std::uint8_t* m_input = nullptr;
    std::uint32_t m_input_size = 0;
    std::vector<std::uint8_t>* m_output = nullptr;
    // Writing ahead: the buffer's size when the stream began.
    std::size_t m_output_start = 0;
    bool m_grow_ahead = false;
    std::uint32_t m_limit = 0;
    std::uint32_t m_position = 0;
    e_binary_format m_format = e_binary_format::wire;
    bool m_overrun = false;
    bool m_capped = false;
    std::uint32_t m_non_finite = 0;

    template <typename T>
    void count_non_finite(const T& value)
    {
        if constexpr (std::is_floating_point_v<T>)
        {
            m_non_finite += std::isfinite(value) ? 0u : 1u;
        }
        else if constexpr (vx_raw_layout<T> && sizeof(T) % sizeof(float) == 0)
        {
            count_non_finite_elements(value);
        }
    }
    // The float or double elements of a raw layout made of one of them.
    template <typename T>
    void count_non_finite_elements(const T& value)
    {
        if constexpr (std::is_same_v<T, vx_vec3d> || std::is_same_v<T, vx_mat4d>)
        {
            std::array<double, sizeof(T) / sizeof(double)> elements{};
            std::memcpy(elements.data(), &value, sizeof(T));
            for (const double element : elements)
                m_non_finite += std::isfinite(element) ? 0u : 1u;
        }
        else if constexpr (std::is_same_v<T, vx_vec2> || std::is_same_v<T, vx_vec3> ||
                           std::is_same_v<T, vx_vec4> || std::is_same_v<T, vx_quat> ||
                           std::is_same_v<T, vx_mat3> || std::is_same_v<T, vx_mat4>)
        {
            std::array<float, sizeof(T) / sizeof(float)> elements{};
            std::memcpy(elements.data(), &value, sizeof(T));
            for (const float element : elements)
                m_non_finite += std::isfinite(element) ? 0u : 1u;
        }
    }
};
