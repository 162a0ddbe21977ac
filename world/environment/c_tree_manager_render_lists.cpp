// The tree manager's render lists: the visible groups near the camera with their instance
// buffers, the level of detail by distance and the tree detail distances. The same bookkeeping
// runs on the server, whose GPU work goes nowhere (no manager, or one that discards).

#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "world/environment/c_tree_manager.h"
#include "world/environment/tree_variation_matrices.h"

#include <cmath>
#include <cstring>

namespace
{

// update_visible_groups renews this count; a group it no longer finds is dropped on the sixtieth
// tick_visible_groups call.
constexpr std::int32_t visible_ticks = 60;

// Writes one 64-byte column-major matrix, so out needs that much room. Only the rotation columns
// are scaled, and the variation repeats every tree_variation_count trees.
void append_tree_instance(const tree_group& group, std::uint32_t tree_index, std::uint8_t* out)
{
    const vx_vec4& p = group.positions.at(tree_index);
    const vx_mat4& variation = tree_variation_matrices()[tree_index % tree_variation_count];
    vx_mat4 m = variation;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m.m[c * 4 + r] = variation.m[c * 4 + r] * p.w;
    m.m[12] = p.x;
    m.m[13] = p.y;
    m.m[14] = p.z;
    m.m[15] = 1.0f;
    std::memcpy(out, m.m, sizeof(m.m));
}

void upload_instances(c_resource_manager_deferred* resources, tree_instance_list& list,
                      vx_array<std::uint8_t>& bytes)
{
    // The count is set even without a manager, so the server's bookkeeping matches. An empty list
    // uploads nothing; its count of 0 is what tells that no instances are left.
    list.count = bytes.size() / 64;
    if (resources != nullptr && list.count > 0 && !list.buffer.empty())
        resources->update_instance_buffer(list.buffer, bytes);
}

} // namespace

// Either flag rebuilds both lists. The first pass counts so that the byte arrays fit exactly, and
// the second must sort trees by the same tests or it would write past them. Five trees with one
// fallen and one burnt give 192 standing and 64 burnt bytes.
void tree_group::build_instances(c_resource_manager_deferred* resources)
{
    if (!standing.dirty && !burnt.dirty)
        return;
    std::uint32_t standing_count = 0;
    std::uint32_t burnt_count = 0;
    for (std::uint32_t i = 0; i < tree_count(); ++i)
    {
        const tree_state s = state_of(i);
        if ((s & tree_state_fallen) != 0)
            continue;
        ++((s & tree_state_burnt) != 0 ? burnt_count : standing_count);
    }
    vx_array<std::uint8_t> standing_bytes(standing_count * 64);
    vx_array<std::uint8_t> burnt_bytes(burnt_count * 64);
    std::uint32_t next_standing = 0;
    std::uint32_t next_burnt = 0;
    for (std::uint32_t i = 0; i < tree_count(); ++i)
    {
        const tree_state s = state_of(i);
        if ((s & tree_state_fallen) != 0)
            continue;
        if ((s & tree_state_burnt) != 0)
            append_tree_instance(*this, i, burnt_bytes.data() + 64 * next_burnt++);
        else
            append_tree_instance(*this, i, standing_bytes.data() + 64 * next_standing++);
    }
    upload_instances(resources, standing, standing_bytes);
    upload_instances(resources, burnt, burnt_bytes);
    standing.dirty = false;
    burnt.dirty = false;
}

void c_tree_manager::update_visible_groups(c_resource_manager_deferred* resources, const vx_vec3d& camera,
                                           double view_distance)
{
    if (!std::isfinite(camera.x) || !std::isfinite(camera.z) || !std::isfinite(view_distance))
        return;
    // A fifth of the view distance to each side: 5000 searches a square reaching 1000 from the
    // camera.
    const double range = 0.2 * view_distance;
    m_query.clear_keeping_storage();
    query_groups(camera.x - range, camera.z - range, camera.x + range, camera.z + range, m_query);
    for (tree_group* group : m_query)
    {
        // Renewed before the list test, so groups already visible stay so.
        group->visible_countdown = visible_ticks;
        if (group->in_visible_list != 0)
            continue;
        if (resources != nullptr)
        {
            // Both buffers have room for every tree in the group, so trees can move from standing
            // to burnt without a new buffer.
            resources->create_instance_buffer(static_cast<std::int32_t>(group->tree_count()),
                                              group->standing.buffer);
            resources->create_instance_buffer(static_cast<std::int32_t>(group->tree_count()),
                                              group->burnt.buffer);
        }
        // The new buffers are empty, and build_instances returns at once unless a flag is set.
        group->standing.dirty = true;
        group->burnt.dirty = true;
        group->build_instances(resources);
        m_visible.push_back(group);
        group->in_visible_list = 1;
    }
}

void c_tree_manager::tick_visible_groups(c_resource_manager_deferred* resources)
{
    // The index moves on only when the group stays; after erase_at the next group takes the same
    // place.
    for (std::uint32_t i = 0; i < m_visible.size();)
    {
        tree_group& group = *m_visible.at(i);
        if (--group.visible_countdown >= 1)
        {
            ++i;
            continue;
        }
        for (tree_instance_list* list : {&group.standing, &group.burnt})
        {
            if (resources != nullptr)
                resources->queue_destroy_object(list->buffer);
            list->count = 0;
        }
        group.in_visible_list = 0;
        (void)m_visible.erase_at(i);
    }
    // Runs after the removals, so only groups that keep their buffers are rebuilt, and of those
    // only the ones marked dirty.
    for (tree_group* group : m_visible)
        group->build_instances(resources);
}

void c_tree_manager::release_render_lists(c_resource_manager_deferred* resources)
{
    for (tree_group* group : m_visible)
    {
        // With 1 left, the tick below brings each countdown to 0 and drops every group through the
        // usual path.
        group->visible_countdown = 1;
    }
    tick_visible_groups(resources);
}

// With the distances 500 and 1000, a point at 499 gives 0, one at 500 gives 1 and one at 1000
// gives 2.
int c_tree_manager::lod_for_distance(const vx_vec3d& camera, const vx_vec3d& point) const
{
    const double dx = point.x - camera.x;
    const double dy = point.y - camera.y;
    const double dz = point.z - camera.z;
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (d < near_distance)
        return 0;
    return d < far_distance ? 1 : 2;
}

void c_tree_manager::set_tree_detail(int detail)
{
    // The -1 for detail 1 is below any distance, so lod_for_distance never returns 0 there. Values
    // other than 1 and 3 get the middle distances.
    near_distance = detail == 1 ? -1.0 : detail == 3 ? 1000.0 : 500.0;
    far_distance = detail == 1 ? 500.0 : detail == 3 ? 1500.0 : 1000.0;
}
