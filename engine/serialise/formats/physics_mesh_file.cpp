#include "engine/serialise/formats/physics_mesh_file.h"

#include "engine/core/console_log_format.h"
#include "engine/core/data_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{

// Cursor over the file. A value cut by the end of the file ends the reading: its partial bytes are
// not taken for the next count.
class mesh_reader
{
public:
    explicit mesh_reader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    void skip(std::size_t n) { m_position += std::min(n, left()); }

    // False (and the end of the file reached) when fewer than sizeof(T) bytes are left.
    template <typename T>
    bool take(T& value)
    {
        if (left() < sizeof(T))
        {
            m_position = m_bytes.size();
            return false;
        }
        std::memcpy(&value, m_bytes.data() + m_position, sizeof(T));
        m_position += sizeof(T);
        return true;
    }

    // A u16 count: 0 when its two bytes are missing.
    std::uint16_t count()
    {
        std::uint16_t n = 0;
        take(n);
        return n;
    }

    [[nodiscard]] bool at_end() const { return left() == 0; }
    [[nodiscard]] std::size_t left() const { return m_bytes.size() - m_position; }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_position = 0;
};

} // namespace

bool physics_mesh_parse(vx_array<physics_mesh_piece>& pieces, std::span<const std::uint8_t> bytes)
{
    mesh_reader reader(bytes);
    reader.skip(4);
    reader.skip(2);

    pieces.set_count(0);
    // Every piece the file holds starts with two bytes of vertex count; the pieces past the end of
    // the file would all be empty and are not made, so the work is bounded by the bytes present.
    const std::size_t declared = reader.count();
    pieces.set_count(static_cast<std::uint32_t>(std::min(declared, (reader.left() + 1) / 2)));
    for (std::uint32_t p = 0; p < pieces.size() && !reader.at_end(); ++p)
    {
        physics_mesh_piece& piece = pieces.at(p);
        // Vertices start zeroed; those the file does not hold stay (0, 0, 0).
        piece.vertices.set_count(reader.count());
        for (vx_vec3& vertex : piece.vertices)
        {
            if (!reader.take(vertex))
            {
                break;
            }
        }
        piece.indices.set_count(reader.count());
        std::fill(piece.indices.begin(), piece.indices.end(), 0u);
        for (std::uint32_t& index : piece.indices)
        {
            if (!reader.take(index))
            {
                break;
            }
        }
        for (const std::uint32_t index : piece.indices)
        {
            if (index >= piece.vertices.size())
            {
                console_log_format("[WARNING] physics mesh: piece %u has index %u but %u vertices\n", p,
                                   index, piece.vertices.size());
                pieces.set_count(0);
                return true;
            }
        }
    }
    return false;
}

bool physics_mesh_file_read(vx_array<physics_mesh_piece>& pieces, vx_fair_mutex& file_lock, vx_string path)
{
    vx_array<std::uint8_t> bytes;
    if (read_data_file(file_lock, data_location_rom, std::move(path), bytes))
    {
        return true;
    }
    return physics_mesh_parse(pieces, {bytes.data(), bytes.size()});
}

bool physics_mesh_encode(std::span<const physics_mesh_piece> pieces, vx_array<std::uint8_t>& out)
{
    out = vx_array<std::uint8_t>();
    constexpr std::size_t max_count = std::numeric_limits<std::uint16_t>::max();
    std::size_t size = 8;
    if (pieces.size() > max_count)
    {
        return true;
    }
    for (const physics_mesh_piece& piece : pieces)
    {
        if (piece.vertices.size() > max_count || piece.indices.size() > max_count)
        {
            return true;
        }
        for (const std::uint32_t index : piece.indices)
        {
            if (index >= piece.vertices.size())
            {
                return true;
            }
        }
        size += 4 + std::size_t{piece.vertices.size()} * sizeof(vx_vec3) +
                std::size_t{piece.indices.size()} * sizeof(std::uint32_t);
    }
    if (size > std::numeric_limits<std::uint32_t>::max())
    {
        return true;
    }
    out.set_count(static_cast<std::uint32_t>(size));
    std::uint8_t* at = out.data();
    const auto put = [&at](const void* value, std::size_t n)
    {
        std::memcpy(at, value, n);
        at += n;
    };
    const auto put_count = [&put](std::size_t n)
    {
        const auto count = static_cast<std::uint16_t>(n);
        put(&count, sizeof(count));
    };
    std::memset(at, 0, 6);
    at += 6;
    put_count(pieces.size());
    for (const physics_mesh_piece& piece : pieces)
    {
        put_count(piece.vertices.size());
        for (const vx_vec3& vertex : piece.vertices)
        {
            put(&vertex, sizeof(vertex));
        }
        put_count(piece.indices.size());
        for (const std::uint32_t index : piece.indices)
        {
            put(&index, sizeof(index));
        }
    }
    return false;
}
