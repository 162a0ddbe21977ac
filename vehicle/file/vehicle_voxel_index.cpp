/*
 * Packs each in-range component voxel cell into a 27-bit key, sorts the (key, body) pairs, and
 * answers a lookup by binary search followed by a read of the body's own grid. The constructor
 * does all the building; the three cell lookups differ only in the filter and flags they hand to
 * first_at. The bodies are held by reference, so their container must outlive the index.
 */
#include "vehicle/file/vehicle_voxel_index.h"

#include "vehicle/bodies/c_scene_vehicle_body.h"

#include <algorithm>
#include <array>
#include <bit>
#include <map>

namespace
{

// Cells of a body grid lie within -256 .. 255 on each axis; 9 bits each.
constexpr std::int32_t key_half = 256;

// Shifts each axis by 256 into 0 .. 511 and packs x, y, z from the high bits down, so cell (-256,
// -256, -255) gives key 1. Out of range, key stays unwritten; without the test, one axis could
// spill into the next and distinct cells share a key.
bool key_of(const vx_vec3i& cell, std::uint32_t& key)
{
    const auto inside = [](std::int32_t v) { return v >= -key_half && v < key_half; };
    if (!inside(cell.x) || !inside(cell.y) || !inside(cell.z))
        return false;
    key = (static_cast<std::uint32_t>(cell.x + key_half) << 18) |
          (static_cast<std::uint32_t>(cell.y + key_half) << 9) |
          static_cast<std::uint32_t>(cell.z + key_half);
    return true;
}

// A translation by its exact bits: equal bits place a cell in the same way.
std::array<std::uint32_t, 3> bits_of(const vx_vec3& t)
{
    return {std::bit_cast<std::uint32_t>(t.x), std::bit_cast<std::uint32_t>(t.y),
            std::bit_cast<std::uint32_t>(t.z)};
}

} // namespace

vehicle_voxel_index::vehicle_voxel_index(const vx_ring_array<vx_owned_ptr<c_scene_vehicle_body>>& bodies)
    : m_bodies(bodies)
{
    std::size_t total = 0;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : bodies)
        total += body->component_voxels.count();
    m_entries.reserve(total);
    m_group_of_body.reserve(bodies.size());
    std::vector<c_vehicle_voxel*> voxels;
    std::map<std::array<std::uint32_t, 3>, std::uint32_t> groups;
    for (std::uint32_t b = 0; b < bodies.size(); ++b)
    {
        const c_scene_vehicle_body& body = *bodies.at(b);
        const vx_vec3 translation = body.local_transform.translation();
        // A known translation keeps its number and a new one takes the next index of m_groups:
        // translations A, B, A give groups 0, 1, 0.
        const auto [group, added] =
            groups.try_emplace(bits_of(translation), static_cast<std::uint32_t>(m_groups.size()));
        if (added)
            m_groups.push_back(translation);
        // Comes before the skip of empty bodies, because m_group_of_body is indexed by body number
        // and needs a slot for each.
        m_group_of_body.push_back(group->second);
        vx_vec3i low;
        vx_vec3i high;
        if (!body.component_voxels.occupied_bounds(low, high))
            continue;
        voxels.clear();
        body.component_voxels.query_box(voxels, low, high);
        for (const c_vehicle_voxel* voxel : voxels)
        {
            std::uint32_t key = 0;
            if (key_of({voxel->x, voxel->y, voxel->z}, key))
                m_entries.push_back({key, b});
        }
    }
    // The binary search in first_at needs this order; ties on the key put the lowest body first.
    std::sort(m_entries.begin(), m_entries.end());
}

template <typename Accept>
c_vehicle_voxel* vehicle_voxel_index::first_at(const vx_vec3i& cell, Accept&& accept, bool with_component,
                                               std::uint32_t* body) const
{
    std::uint32_t key = 0;
    if (!key_of(cell, key))
        return nullptr;
    // Body 0 makes this the smallest entry for the key: among (5, 1), (5, 3), (7, 0), key 5 starts
    // at (5, 1) and stops at (7, 0).
    for (auto at = std::lower_bound(m_entries.begin(), m_entries.end(), entry{key, 0});
         at != m_entries.end() && at->key == key; ++at)
    {
        // The size test must come first, as accept may index m_bodies, which may have shrunk since
        // the build.
        if (at->body >= m_bodies.size() || !accept(at->body))
            continue;
        c_vehicle_voxel* voxel = m_bodies.at(at->body)->find_component_at_voxel(cell);
        if (voxel == nullptr || (with_component && voxel->component == nullptr))
            continue;
        if (body != nullptr)
            *body = at->body;
        return voxel;
    }
    return nullptr;
}

std::uint32_t vehicle_voxel_index::body_at(const vx_vec3i& cell, bool with_component) const
{
    std::uint32_t body = none;
    (void)first_at(
        cell, [](std::uint32_t) { return true; }, with_component, &body);
    return body;
}

c_scene_vehicle_component_base* vehicle_voxel_index::component_at(const vx_vec3i& cell) const
{
    const c_vehicle_voxel* voxel = first_at(
        cell, [](std::uint32_t) { return true; }, true, nullptr);
    return voxel != nullptr ? voxel->component : nullptr;
}

bool vehicle_voxel_index::other_in_group_at(const vx_vec3i& cell, std::uint32_t group,
                                            const c_scene_vehicle_body* own) const
{
    return first_at(
               cell,
               [&](std::uint32_t b) { return m_group_of_body[b] == group && m_bodies.at(b).get() != own; },
               false, nullptr) != nullptr;
}
