/*
 * Encodes the difference between two equally long arrays as runs, and applies such runs to a copy
 * of the older array. The encoder walks both arrays from the start, lets one of the two run
 * finders measure each run, and hands it to delta_writer, which accepts or refuses it whole.
 * Applying takes any bytes as a delta, so it checks each length against the input left and against
 * the array's end. Both build their result aside and move it into the destination last.
 */
#include "net/messages/byte_array_delta.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace
{

constexpr std::uint8_t run_unchanged = 0;
constexpr std::uint8_t run_changed = 1;
constexpr std::size_t element_header = 5;

// First position at or after k where a and b differ (or n), comparing eight bytes at a time.
std::size_t equal_run_end(const std::uint8_t* a, const std::uint8_t* b, std::size_t k, std::size_t n)
{
    while (k + 8 <= n)
    {
        std::uint64_t wa = 0;
        std::uint64_t wb = 0;
        std::memcpy(&wa, a + k, 8);
        std::memcpy(&wb, b + k, 8);
        if (wa != wb)
        {
            break;
        }
        k += 8;
    }
    // Covers the last bytes that don't fill a word, and finds the exact differing byte inside the
    // word that stopped the loop above.
    while (k < n && a[k] == b[k])
    {
        ++k;
    }
    return k;
}

// Goes byte by byte, because a single equal byte ends the run. Turning 1 2 3 4 into 1 9 3 4 makes
// three runs of 5, 6 and 5 bytes, 16 in all.
std::size_t changed_run_end(const std::uint8_t* a, const std::uint8_t* b, std::size_t k, std::size_t n)
{
    while (k < n && a[k] != b[k])
    {
        ++k;
    }
    return k;
}

// Appends whole elements while they fit the limit.
class delta_writer
{
public:
    [[nodiscard]] bool run(std::uint8_t kind, std::span<const std::uint8_t> bytes)
    {
        const std::size_t size = element_header + (kind == run_changed ? bytes.size() : 0);
        // The subtraction can't wrap: every append passed this test, so m_bytes never grows beyond
        // the limit.
        if (size > byte_array_delta_limit - m_bytes.size())
        {
            return false;
        }
        const auto length = static_cast<std::uint32_t>(bytes.size());
        const std::uint8_t header[element_header] = {
            kind, static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
            static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)};
        m_bytes.insert(m_bytes.end(), header, header + element_header);
        if (kind == run_changed)
        {
            m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        }
        return true;
    }

    [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

} // namespace

bool byte_array_delta_encode(std::span<const std::uint8_t> previous, std::span<const std::uint8_t> current,
                             vx_array<std::uint8_t>& destination)
{
    const std::size_t n = previous.size();
    // A run's length is a u32 and no delta of more than 1 MiB is made, so longer arrays only fit
    // when unchanged; they are refused like any other that cannot be sent as a delta.
    if (current.size() != n || n > UINT32_MAX)
    {
        destination.destroy();
        return false;
    }
    delta_writer writer;
    std::size_t k = 0;
    while (k < n)
    {
        // The byte at k belongs to the run it starts, so end is always greater than k and the loop
        // moves on.
        const bool equal = previous[k] == current[k];
        const std::size_t end = equal ? equal_run_end(previous.data(), current.data(), k, n)
                                      : changed_run_end(previous.data(), current.data(), k, n);
        if (!writer.run(equal ? run_unchanged : run_changed, current.subspan(k, end - k)))
        {
            destination.destroy();
            return false;
        }
        k = end;
    }
    vx_array<std::uint8_t> result(static_cast<std::uint32_t>(writer.bytes().size()));
    if (!writer.bytes().empty())
    {
        std::memcpy(result.data(), writer.bytes().data(), writer.bytes().size());
    }
    destination = std::move(result);
    return true;
}

void byte_array_delta_apply(std::span<const std::uint8_t> previous, std::span<const std::uint8_t> delta,
                            vx_array<std::uint8_t>& destination)
{
    // Built aside: previous or the delta may be the destination's own bytes.
    vx_array<std::uint8_t> result(
        static_cast<std::uint32_t>(std::min<std::size_t>(previous.size(), UINT32_MAX)));
    if (!result.empty())
    {
        std::memcpy(result.data(), previous.data(), result.size());
    }
    const std::uint64_t size = result.size();
    std::uint64_t offset = 0;
    std::size_t position = 0;
    // position never passes the delta's end: this test covers the header, and the length test
    // below covers the run's bytes. The subtraction therefore can't wrap.
    while (delta.size() - position >= element_header)
    {
        const std::uint8_t kind = delta[position];
        std::uint32_t length = 0;
        for (std::size_t i = 0; i < 4; ++i)
        {
            length |= std::uint32_t{delta[position + 1 + i]} << (8 * i);
        }
        position += element_header;
        if (kind == run_changed && length <= delta.size() - position)
        {
            if (offset < size)
            {
                // With 10 bytes in the array, offset 8 and length 5, two bytes are copied.
                // position still moves by all 5, so that the next header is read from the right
                // place.
                const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(length, size - offset));
                std::memcpy(result.data() + offset, delta.data() + position, count);
            }
            position += length;
        }
        // Unchanged runs only move the offset. It is 64 bits wide because the lengths may add up
        // to more than a u32 holds, and a wrapped offset would write at the array's start again.
        offset += length;
    }
    destination = std::move(result);
}
