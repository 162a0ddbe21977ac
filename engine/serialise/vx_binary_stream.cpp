/*
 * Moves values between memory and a flat byte body, with one routine per kind of value serving
 * both directions and branching on is_writing() where they differ. Values pass through transfer,
 * which copies inline while a grow-ahead buffer has room and otherwise calls transfer_slow here;
 * string reads copy from the input and advance m_position themselves. m_overrun and m_capped are
 * never cleared, so a caller can run a whole sequence of calls and check once at the end. The body
 * holds no tags, so a reader must make the same calls, in the same order and format, as the writer
 * did.
 */
#include "engine/serialise/vx_binary_stream.h"
#include "engine/core/math/vx_vec.h"

#include "engine/core/math/geometry.h"
#include "engine/core/math/scalar.h"
#include "engine/core/math/vx_mat_types.h"

#include <algorithm>
#include <cstring>
#include <new>

// Positions are 32-bit, so input past UINT32_MAX bytes is ignored. m_output stays null, which is
// what makes the stream a reader.
vx_binary_stream::vx_binary_stream(std::span<const std::uint8_t> input, e_binary_format format)
    : m_input(input.data()),
      m_input_size(static_cast<std::uint32_t>(std::min<std::size_t>(input.size(), UINT32_MAX))),
      m_format(format)
{
}

// Bytes already in the buffer are kept and count towards the limit: 100 bytes present under a
// limit of 1000 leave room for 900.
vx_binary_stream::vx_binary_stream(vx_binary_output output)
    : m_output(&output.bytes), m_output_start(output.bytes.size()), m_grow_ahead(output.grow_ahead),
      m_limit(output.limit), m_format(output.format)
{
}

void vx_binary_stream::finish()
{
    // m_grow_ahead is tested first because a reader has no m_output to look at.
    if (m_grow_ahead && m_output->size() > written_end())
    {
        m_output->resize(written_end());
    }
}

void vx_binary_stream::reserve_ahead(std::size_t n)
{
    if (!is_writing())
    {
        return;
    }
    // With grow_ahead the vector's size includes a tail not yet written, so the end comes from the
    // position instead.
    const std::size_t end = m_grow_ahead ? written_end() : m_output->size();
    const std::size_t wanted = std::min<std::size_t>(end + n, m_limit);
    try
    {
        if (wanted > m_output->capacity())
        {
            m_output->reserve(wanted);
        }
    }
    catch (const std::bad_alloc&)
    {
        // Only a hint: the writes that follow grow the buffer or fail on their own.
    }
}

bool vx_binary_stream::overwrite_raw(std::uint32_t at, const void* data, std::uint32_t n)
{
    // Comparing n with m_position - at, after at is known to be no larger, avoids the wrap that at
    // + n could have. At position 10, at 8 accepts 2 bytes and refuses 3.
    if (!is_writing() || at > m_position || n > m_position - at)
    {
        return false;
    }
    if (n != 0)
    {
        // `at` counts from where this stream began, so the bytes the buffer held before are
        // skipped. m_position does not move.
        std::memcpy(m_output->data() + m_output_start + at, data, n);
    }
    return true;
}

std::uint32_t vx_binary_stream::bytes_left() const
{
    if (is_writing())
    {
        const std::size_t written = m_grow_ahead ? written_end() : m_output->size();
        // A buffer already at or over the limit gives 0 rather than a wrapped difference.
        return written < m_limit ? m_limit - static_cast<std::uint32_t>(written) : 0;
    }
    return m_input_size - m_position;
}

bool vx_binary_stream::reserve(std::uint32_t n)
{
    // Past this test size + n is within the limit, so capping the capacity below can never leave
    // less than needed.
    if (n > bytes_left())
    {
        m_overrun = true;
        return false;
    }
    try
    {
        // Grow by doubling, but never past the limit.
        const std::size_t needed = m_output->size() + n;
        if (needed > m_output->capacity())
        {
            // An empty vector starts at 256 bytes. Under a limit of 300, a full 256-byte buffer
            // needing 4 more reserves 300, not 512.
            const std::size_t doubled = std::max<std::size_t>(m_output->capacity() * 2, 256);
            m_output->reserve(std::min<std::size_t>(std::max(doubled, needed), m_limit));
        }
        m_output->resize(needed);
    }
    catch (const std::bad_alloc&)
    {
        m_overrun = true;
        return false;
    }
    return true;
}

bool vx_binary_stream::transfer_slow(void* value, std::uint32_t n)
{
    if (m_grow_ahead)
    {
        if (n > bytes_left())
        {
            m_overrun = true;
            return false;
        }
        try
        {
            // Capacity doubles as below; the size runs ahead of what is written by as much as
            // is written already (1 KiB at least, 64 KiB at most), so a small record stays small.
            const std::size_t end = written_end();
            // Counts only this stream's own bytes: after 100 the size runs 1024 ahead, after 5000
            // it runs 5000 ahead, and after 200000 it runs 65536 ahead.
            const std::size_t ahead = std::clamp<std::size_t>(end - m_output_start, 1024, 65536);
            const std::size_t size = std::min<std::size_t>(end + std::max<std::size_t>(n, ahead), m_limit);
            if (size > m_output->capacity())
            {
                const std::size_t doubled = std::max<std::size_t>(m_output->capacity() * 2, 256);
                m_output->reserve(std::min<std::size_t>(std::max(doubled, size), m_limit));
            }
            m_output->resize(size);
        }
        catch (const std::bad_alloc&)
        {
            m_overrun = true;
            return false;
        }
        if (n != 0)
        {
            // data() is taken after the resize, which may have moved the buffer, and written_end()
            // before m_position advances.
            std::memcpy(m_output->data() + written_end(), value, n);
        }
        m_position += n;
        return true;
    }
    if (is_writing())
    {
        if (!reserve(n))
        {
            return false;
        }
        if (n != 0)
        {
            // reserve has already enlarged the vector by n, so the new block is its last n bytes.
            std::memcpy(m_output->data() + m_output->size() - n, value, n);
        }
        m_position += n;
        return true;
    }
    // A read is all or nothing and a failed one leaves the cursor in place, so a smaller value
    // read next can still take those bytes.
    if (n > bytes_left())
    {
        m_overrun = true;
        return false;
    }
    if (n != 0)
    {
        std::memcpy(value, m_input + m_position, n);
    }
    m_position += n;
    return true;
}

void vx_binary_stream::serialise_bool(bool& value)
{
    std::uint8_t byte = value ? 1 : 0;
    if (transfer(&byte, 1) && !is_writing())
    {
        value = byte == 1;
    }
}

void vx_binary_stream::serialise_string(vx_string& value)
{
    if (m_format == e_binary_format::snapshot)
    {
        serialise_long_string(value);
        return;
    }
    if (is_writing())
    {
        // A 9000-byte string is stored as length 8192 with its first 8192 bytes. The cap also
        // keeps the length within 16 bits.
        auto length = static_cast<std::uint16_t>(std::min(value.length(), binary_string_max));
        m_capped = m_capped || value.length() > binary_string_max;
        if (transfer(&length, sizeof(length)))
        {
            transfer(value.data(), length);
        }
        return;
    }

    value.clear();
    std::uint16_t length = 0;
    // A length above the cap does not mark the stream overrun; the next value is read from right
    // behind the length.
    if (!transfer(&length, sizeof(length)) || length == 0 || length > binary_string_max)
    {
        return;
    }
    // With length 10 and 4 bytes left, the string keeps those 4 and the stream is marked overrun.
    // The snapshot form takes the whole string or nothing.
    const std::uint32_t present = std::min<std::uint32_t>(length, bytes_left());
    if (present < length)
    {
        m_overrun = true;
    }
    value.fit_capacity(present + 1);
    if (present != 0)
    {
        std::memcpy(value.data(), m_input + m_position, present);
    }
    value.set_length(present);
    m_position += present;
}

void vx_binary_stream::serialise_long_string(vx_string& value)
{
    if (is_writing())
    {
        std::uint32_t length = value.length();
        if (transfer(&length, sizeof(length)))
        {
            transfer(value.data(), length);
        }
        return;
    }
    value.clear();
    std::uint32_t length = 0;
    if (!transfer(&length, sizeof(length)) || length == 0)
    {
        return;
    }
    // Tested before any memory is sized. It also keeps length + 1 below from wrapping, since the
    // bytes left are at most UINT32_MAX less the 4 just read.
    if (length > bytes_left())
    {
        m_overrun = true;
        return;
    }
    value.fit_capacity(length + 1);
    std::memcpy(value.data(), m_input + m_position, length);
    value.set_length(length);
    m_position += length;
}

void vx_binary_stream::serialise_bytes(vx_array<std::uint8_t>& value)
{
    if (is_writing())
    {
        std::uint32_t size = value.size();
        if (transfer(&size, sizeof(size)))
        {
            transfer(value.data(), size);
        }
        return;
    }

    // If the size cannot be read it stays 0, so the code below empties the array and copies
    // nothing.
    std::uint32_t size = 0;
    transfer(&size, sizeof(size));
    if (size > bytes_left())
    {
        value.set_count(0);
        m_overrun = true;
        return;
    }
    value.set_count(size);
    transfer(value.data(), size);
}

void vx_binary_stream::serialise_mat4d(vx_mat4d& value)
{
    // Going through serialise_value, not transfer alone, counts non-finite elements on reading.
    serialise_value(value);
}

void vx_binary_stream::serialise_bounds(vx_aabbd& value)
{
    vx_vec3 min;
    vx_vec3 max;
    if (is_writing())
    {
        min = vx_vec3_from_vec3d(value.min);
        max = vx_vec3_from_vec3d(value.max);
    }
    // Both corners have the same size, so when min does not fit, max cannot either. With 15 bytes
    // left, min is read and max stays zero.
    transfer(&min, sizeof(min));
    transfer(&max, sizeof(max));
    if (!is_writing())
    {
        count_non_finite(min);
        count_non_finite(max);
        value = vx_aabbd(vx_vec3d_from_vec3(min), vx_vec3d_from_vec3(max));
    }
}

void vx_binary_stream::serialise_transform(vx_mat4d& value)
{
    vx_vec3d position;
    vx_quat rotation;
    if (is_writing())
    {
        position = value.translation();
        rotation = vx_quat_from_bt_basis(vx_bt_basis_from_columns(value));
    }
    // The rotation only follows a whole position: with fewer than 24 bytes left, the bytes
    // there are part of the position and must not be taken for a quaternion.
    if (transfer(&position, sizeof(position)))
    {
        transfer(&rotation, sizeof(rotation));
    }
    if (!is_writing())
    {
        // Non-finite numbers are only counted, and still reach the matrix. The caller has to check
        // non_finite_reads().
        count_non_finite(position);
        count_non_finite(rotation);
        value.set_translation(position);
        value.set_rotation(rotation.to_mat3());
    }
}

std::uint32_t vx_binary_stream::serialise_count(std::uint32_t count)
{
    if (m_format == e_binary_format::snapshot)
    {
        if (is_writing())
        {
            // Giving 0 when the count did not fit keeps serialise_list from writing entries
            // without one.
            return transfer(&count, sizeof(count)) ? count : 0;
        }
        std::uint32_t stored = 0;
        if (!transfer(&stored, sizeof(stored)))
        {
            return 0;
        }
        if (stored > bytes_left())
        {
            m_overrun = true;
            return 0;
        }
        return stored;
    }
    if (is_writing())
    {
        auto stored = static_cast<std::uint16_t>(std::min(count, binary_list_max));
        m_capped = m_capped || count > binary_list_max;
        transfer(&stored, sizeof(stored));
        // The caller must write exactly this many entries: a list of 40000 gives 32768, and the
        // rest are left out.
        return stored;
    }
    std::uint16_t stored = 0;
    // The count is not checked against the bytes left here; serialise_list stops at the first
    // entry that overruns.
    if (!transfer(&stored, sizeof(stored)) || stored > binary_list_max)
    {
        return 0;
    }
    return stored;
}

void vx_binary_stream::serialise_u32_array(vx_array<std::uint32_t>& values)
{
    if (is_writing())
    {
        // The cap applies in the snapshot format too, although the count is a u32.
        std::uint32_t count = std::min(values.size(), binary_list_max);
        m_capped = m_capped || values.size() > binary_list_max;
        if (transfer(&count, sizeof(count)) && count != 0)
        {
            transfer(values.data(), count * sizeof(std::uint32_t));
        }
        return;
    }

    values.set_count(0);
    std::uint32_t count = 0;
    if (!transfer(&count, sizeof(count)) || count == 0 || count > binary_list_max)
    {
        return;
    }
    // Dividing rounds down to whole values: 10 bytes left allow a count of 2, not 3.
    if (count > bytes_left() / sizeof(std::uint32_t))
    {
        m_overrun = true;
        return;
    }
    values.set_count(count);
    transfer(values.data(), count * sizeof(std::uint32_t));
}

void vx_binary_stream::serialise_bytes_list(vx_ring_array<vx_owned_ptr<vx_array<std::uint8_t>>>& list)
{
    // The same lambda writes and reads. If the input runs out inside an array, that entry stays in
    // the list, empty, and no more are appended.
    serialise_list(list, [this](vx_array<std::uint8_t>& bytes) { serialise_bytes(bytes); });
}
