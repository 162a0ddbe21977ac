/*
 * Tests a ray against an indexed triangle list, and copies parts of such a list into another mesh
 * with the key colours swapped. An append works range by range: it counts the indices of usable
 * triangles, checks that the new numbers still fit in 16 bits, and only then writes, so a refused
 * range leaves the output as it was. Both operations compare indices with the vertex count before
 * they read a vertex.
 */
#include "definitions/geometry/mesh_data_queries.h"

#include "engine/core/rate_limited_log.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace
{

// The position in this list is the slot number. The reds lie 100 apart and the tolerance is 2, so
// a colour matches at most one key.
constexpr std::array<vx_color, 3> key_colours = {{{255, 125, 0, 255}, {155, 125, 0, 255}, {55, 125, 0, 255}}};
constexpr std::uint32_t largest_index = 65535;

std::uint32_t word_of(const vx_color& c)
{
    // Red sits in the lowest byte: (255, 125, 0, 255) packs to 0xFF007DFF.
    return static_cast<std::uint32_t>(c.r) | (static_cast<std::uint32_t>(c.g) << 8) |
           (static_cast<std::uint32_t>(c.b) << 16) | (static_cast<std::uint32_t>(c.a) << 24);
}

bool channel_near(std::uint32_t colour, std::uint32_t shift, std::uint8_t key)
{
    // Signed values let the difference go below zero. Nothing wraps round: key 255 accepts 253 to
    // 255, and key 0 accepts 0 to 2.
    const auto value = static_cast<std::int32_t>((colour >> shift) & 0xFFu);
    return std::abs(value - static_cast<std::int32_t>(key)) <= 2;
}

// Whether the triangle holding index position j (triangles of three from the range start) has all
// its indices, as far as the range goes, below the vertex count.
bool group_valid(std::span<const std::uint16_t> range, std::uint32_t group_start, std::size_t vertex_count)
{
    const auto end = std::min<std::size_t>(group_start + 3, range.size());
    for (std::size_t i = group_start; i < end; ++i)
    {
        if (range[i] >= vertex_count)
        {
            return false;
        }
    }
    return true;
}

} // namespace

bool mesh_key_colour_matches(std::uint32_t colour, const vx_color& key)
{
    // Alpha, in the top byte, takes no part in the match.
    return channel_near(colour, 0, key.r) && channel_near(colour, 8, key.g) &&
           channel_near(colour, 16, key.b);
}

bool mesh_data_raycast_first_hit(std::span<const std::uint16_t> indices,
                                 std::span<const vx_vf_pos_clr_normal> vertices, const vx_ray& ray,
                                 const vx_mat4d& placement, float& distance, bool reverse, std::uint32_t& tag)
{
    // j is the last index of each triangle, so one or two leftover indices at the end are not
    // tested.
    for (std::size_t j = 2; j < indices.size(); j += 3)
    {
        const std::size_t a = indices[j - 2];
        const std::size_t b = indices[j - 1];
        const std::size_t c = indices[j];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size())
        {
            continue;
        }
        // Swapping the first and last corner turns the winding round for the one-sided test.
        const std::array<std::size_t, 3> order = reverse ? std::array{c, b, a} : std::array{a, b, c};
        vx_triangle triangle;
        for (std::size_t k = 0; k < 3; ++k)
        {
            const vx_vec3& p = vertices[order[k]].position;
            triangle.v[k].position = placement.transform_point({p.x, p.y, p.z});
        }
        vx_ray_hit hit;
        if (vx_ray_intersect_triangle(ray, triangle, hit))
        {
            // The search ends here, so a later triangle may lie nearer to the start of the ray.
            distance = hit.distance;
            // Taken from a rather than order[0], so the tag is the same with or without `reverse`.
            tag = vertices[a].colour;
            return true;
        }
    }
    return false;
}

mesh_colour_slots::mesh_colour_slots(const vx_color& slot0, const vx_color& slot1, const vx_color& slot2)
    : words{word_of(slot0), word_of(slot1), word_of(slot2)}
{
}

// Defined here so that the template in the header needs only a forward declaration of the log
// class.
void mesh_append_log_past_limit(rate_limited_log& log)
{
    log.write("mesh_append_recoloured", "[WARNING] mesh range left out: vertex index past 65535");
}

bool mesh_append_recoloured_range(std::span<const std::uint16_t> indices,
                                  std::span<const vx_vf_pos_clr_normal> vertices, std::uint32_t first_index,
                                  std::uint32_t index_count, const vx_mat4& transform, bool reverse,
                                  const mesh_colour_slots& slots,
                                  vx_ring_array<vx_vf_pos_clr_normal>& out_vertices,
                                  vx_ring_array<std::uint16_t>& out_indices)
{
    if (first_index >= indices.size())
    {
        // Nothing to append counts as success; false is kept for the 16-bit limit.
        return true;
    }
    const std::span<const std::uint16_t> range =
        indices.subspan(first_index, std::min<std::size_t>(index_count, indices.size() - first_index));
    // Counted before writing because both the limit check and the reversed numbering need the
    // total.
    std::uint32_t kept = 0;
    for (std::uint32_t start = 0; start < range.size(); start += 3)
    {
        if (group_valid(range, start, vertices.size()))
        {
            kept += static_cast<std::uint32_t>(std::min<std::size_t>(3, range.size() - start));
        }
    }
    if (kept == 0)
    {
        return true;
    }
    const std::uint32_t base = out_vertices.size();
    // Tests the highest index to be handed out, in 64 bits so that the sum cannot wrap. With base
    // 65530, 6 kept indices end at 65535 and fit, while 9 would end at 65538 and the range is
    // refused.
    if (static_cast<std::uint64_t>(base) + kept - 1 > largest_index)
    {
        return false;
    }
    // Counts kept indices only, so skipped triangles leave no gaps in the numbering.
    std::uint32_t j = 0;
    for (std::uint32_t start = 0; start < range.size(); start += 3)
    {
        if (!group_valid(range, start, vertices.size()))
        {
            continue;
        }
        const auto end = static_cast<std::uint32_t>(std::min<std::size_t>(start + 3, range.size()));
        for (std::uint32_t i = start; i < end; ++i, ++j)
        {
            const vx_vf_pos_clr_normal& source = vertices[range[i]];
            vx_vf_pos_clr_normal& added = out_vertices.emplace_back();
            added.position = transform.transform_point(source.position);
            added.normal = transform.transform_direction(source.normal);
            added.colour = source.colour;
            for (std::size_t key = 0; key < key_colours.size(); ++key)
            {
                if (mesh_key_colour_matches(source.colour, key_colours[key]))
                {
                    added.colour = slots.words[key];
                    break;
                }
            }
            // With base 10 and 6 kept, `reverse` gives 15 down to 10: the vertices stay in source
            // order while the winding flips. Both passes use the same group test, which keeps j
            // below kept.
            out_indices.emplace_back(static_cast<std::uint16_t>(reverse ? base + (kept - 1 - j) : base + j));
        }
    }
    return true;
}
