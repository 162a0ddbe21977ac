// The tree groups, their cell index, the state stream and the tree tick.
//
// The state stream (little-endian): u32 group count, then per group u64 cell key, u32 tree
// count n and n u16 states. Reading is bounded by the bytes present: a count whose groups cannot
// fit in what is left (12 bytes each at least) stops the read at once; a group whose 2n bytes are
// not all there stops it without changing that group; a group of another cell or tree count is
// skipped whole. States keep the fire level and the three flags; other bits read as 0.
#include "world/environment/c_tree_manager.h"

#include "effects_audio/effects/c_particle_effect_forest_fire.h"
#include "effects_audio/effects/c_particle_manager.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/serialise/vx_binary_stream.h"
#include "world/environment/tree_variation_matrices.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

bool tree_cell_of(double v, std::int32_t& cell)
{
    if (!std::isfinite(v))
        return false;
    const double c = std::floor(v * 0.002 + 0.5);
    if (!(c >= static_cast<double>(tree_cell_min)) || !(c <= static_cast<double>(tree_cell_max)))
        return false;
    cell = static_cast<std::int32_t>(c);
    return true;
}

vx_vec3d tree_group::foot(std::uint32_t tree_index) const
{
    const vx_vec4& p = positions.at(tree_index);
    const vx_vec3d o = origin();
    return {o.x + p.x, o.y + p.y, o.z + p.z};
}

c_tree_manager::c_tree_manager()
{
    m_fallen_owner.manager = this;
    (void)tree_variation_matrices();
}

c_tree_manager::~c_tree_manager()
{
    destroy();
}

void c_tree_manager::destroy()
{
    m_index.clear();
    m_visible.destroy();
    m_burning_groups.destroy();
    m_pending.destroy();
    m_fallen.destroy();
    m_groups.destroy();
    m_contact_hit_count = 0;
}

tree_group& c_tree_manager::make_group(std::int32_t cell_x, std::int32_t cell_z)
{
    tree_group& group = *m_groups.push_back(vx_make_owned<tree_group>());
    group.key = tree_cell_key(cell_x, cell_z);
    group.origin_transform.set_translation({tree_cell_size * cell_x, 0.0, tree_cell_size * cell_z});
    m_index.insert(&group, {cell_x, cell_z});
    return group;
}

void c_tree_manager::report_dropped(std::uint64_t tile_key, const char* why)
{
    ++m_dropped_trees;
    if (tile_key == m_last_dropped_tile)
        return;
    m_last_dropped_tile = tile_key;
    vx_log_output& out = log_or_console(log);
    const std::string line =
        "[WARNING] Trees of tile (" + std::to_string(static_cast<std::int32_t>(tile_key & 0xFFFFFFFFu)) +
        ", " + std::to_string(static_cast<std::int32_t>(tile_key >> 32)) + ") dropped: " + why + "\n";
    out.write(line.c_str());
}

bool c_tree_manager::add_tree(const vx_vec3d& position, float scale, std::uint64_t tile_key)
{
    if (!std::isfinite(position.y) || !std::isfinite(scale))
    {
        report_dropped(tile_key, "a position or scale that is not finite");
        return false;
    }
    std::int32_t cell_x = 0;
    std::int32_t cell_z = 0;
    if (!tree_cell_of(position.x, cell_x) || !tree_cell_of(position.z, cell_z))
    {
        report_dropped(tile_key, std::isfinite(position.x) && std::isfinite(position.z)
                                     ? "outside the world's tree cells"
                                     : "a position or scale that is not finite");
        return false;
    }
    tree_group* group = m_index.find({cell_x, cell_z});
    if (group == nullptr)
        group = &make_group(cell_x, cell_z);
    const vx_vec3d o = group->origin();
    group->positions.push_back({static_cast<float>(position.x - o.x), static_cast<float>(position.y),
                                static_cast<float>(position.z - o.z), scale});
    group->bounds_min = {std::min(group->bounds_min.x, position.x), std::min(group->bounds_min.y, position.y),
                         std::min(group->bounds_min.z, position.z)};
    group->bounds_max = {std::max(group->bounds_max.x, position.x),
                         std::max(group->bounds_max.y, position.y + 10.0),
                         std::max(group->bounds_max.z, position.z)};
    group->standing.dirty = true;
    group->burnt.dirty = true;
    return true;
}

tree_group* c_tree_manager::find_group(std::uint64_t cell_key) const
{
    return m_index.find({tree_cell_key_x(cell_key), tree_cell_key_z(cell_key)});
}

namespace
{

// The cell of a coordinate clamped into the index (so a rectangle partly outside still finds the
// cells inside); false when the value is not finite.
bool clamped_cell(double v, std::int32_t& cell)
{
    if (!std::isfinite(v))
        return false;
    const double c = std::floor(v * 0.002 + 0.5);
    cell = static_cast<std::int32_t>(
        std::clamp(c, static_cast<double>(tree_cell_min) - 1.0, static_cast<double>(tree_cell_max) + 1.0));
    return true;
}

} // namespace

void c_tree_manager::query_groups(double min_x, double min_z, double max_x, double max_z,
                                  vx_ring_array<tree_group*>& out) const
{
    std::int32_t x0 = 0;
    std::int32_t z0 = 0;
    std::int32_t x1 = 0;
    std::int32_t z1 = 0;
    if (!clamped_cell(min_x, x0) || !clamped_cell(min_z, z0) || !clamped_cell(max_x, x1) ||
        !clamped_cell(max_z, z1))
        return;
    if (x1 < tree_cell_min || z1 < tree_cell_min || x0 > tree_cell_max || z0 > tree_cell_max || x1 < x0 ||
        z1 < z0)
        return;
    x0 = std::max(x0, tree_cell_min);
    z0 = std::max(z0, tree_cell_min);
    x1 = std::min(x1, tree_cell_max);
    z1 = std::min(z1, tree_cell_max);
    m_index.query_rect(out, {x0, z0}, {x1, z1});
}

void c_tree_manager::fit_tree_states()
{
    for (const vx_owned_ptr<tree_group>& group : m_groups)
    {
        if (group->states.size() == group->positions.size())
            continue;
        group->states.set_count(group->positions.size());
        for (std::uint32_t i = 0; i < group->states.size(); ++i)
            group->states.at(i) = 0;
        group->standing.dirty = true;
        group->burnt.dirty = true;
    }
}

std::uint32_t c_tree_manager::stream_size() const
{
    std::uint32_t size = 4;
    for (const vx_owned_ptr<tree_group>& group : m_groups)
        size += 12 + 2 * group->states.size();
    return size;
}

void c_tree_manager::write_tree_states(vx_binary_stream& stream) const
{
    std::uint32_t count = m_groups.size();
    stream.serialise_value(count);
    for (const vx_owned_ptr<tree_group>& group : m_groups)
    {
        std::uint64_t key = group->key;
        std::uint32_t n = group->states.size();
        stream.serialise_value(key);
        stream.serialise_value(n);
        if (n != 0)
            stream.serialise_raw(group->states.data(), n * 2);
    }
}

namespace
{

// Reads n states into the group, or skips them; the caller checked that 2n bytes are left.
void read_group_states(vx_binary_stream& stream, tree_group* group, std::uint32_t n)
{
    for (std::uint32_t i = 0; i < n; ++i)
    {
        tree_state state = 0;
        stream.serialise_value(state);
        if (group != nullptr)
            group->states.at(i) = static_cast<tree_state>(state & tree_state_stream_mask);
    }
}

} // namespace

void c_tree_manager::read_tree_states(vx_binary_stream& stream, c_particle_manager* particles)
{
    if (stream.is_writing())
    {
        std::uint32_t zero = 0;
        stream.serialise_value(zero);
        return;
    }
    if (stream.bytes_left() < 4)
        return;
    std::uint32_t count = 0;
    stream.serialise_value(count);
    // Each group needs 12 bytes at least.
    if (count == 0 || count > stream.bytes_left() / 12)
        return;
    for (std::uint32_t g = 0; g < count; ++g)
    {
        if (stream.bytes_left() < 12)
            return;
        std::uint64_t key = 0;
        std::uint32_t n = 0;
        stream.serialise_value(key);
        stream.serialise_value(n);
        if (static_cast<std::uint64_t>(n) * 2 > stream.bytes_left())
            return;
        tree_group* group = find_group(key);
        if (group == nullptr || group->positions.size() != n || group->states.size() != n)
        {
            read_group_states(stream, nullptr, n);
            continue;
        }
        read_group_states(stream, group, n);
        group->clear_burning();
        for (std::uint32_t i = 0; i < n; ++i)
        {
            if ((group->states.at(i) & tree_state_fire_mask) != 0 &&
                (group->states.at(i) & tree_state_fallen) == 0)
                group->add_burning({i, make_forest_fire_effect(particles)});
        }
        if (!group->burning.empty())
            note_burning_group(*group);
        group->standing.dirty = true;
        group->burnt.dirty = true;
    }
}

void c_tree_manager::tick(const tree_world& world)
{
    // 1. Role.
    m_not_authority = world.authority ? 0 : 1;
    // 2. Visible lists: the render side's.
    // 3. Capsule countdown.
    tick_capsule_countdown(world.physics);
    // 4. Instance lists: the render side's.
    // 5. Falls the last physics step recorded, then the fallen trees follow their bodies.
    drain_contact_hits(world);
    update_fallen_transforms();
    // 6. Announcements.
    if (world.authority)
        announce_pending_falls(world);
    // 7. The fire step every 30th tick, the first time on the first tick.
    if (m_fire_step == 0)
    {
        if (world.authority)
            update_fires(world);
        else
            update_fires_mirror(world.peers);
    }
    m_fire_step = (m_fire_step + 1) % fire_step_period;
    // 8. The burning trees feed their effects.
    emit_fire_effects();
    // 9. Emptied groups leave the burning-group list.
    prune_burning_groups();
    // 10. The wind the fires lean and spread with.
    if (world.climate != nullptr)
        sample_wind(*world.climate, world.camera);
}

void c_tree_manager::tick_capsule_countdown(vx_physics_scene* physics)
{
    for (const vx_owned_ptr<tree_group>& owned : m_groups)
    {
        tree_group& group = *owned;
        if (group.physics_active == 0)
            continue;
        if (group.physics_countdown >= 1)
            --group.physics_countdown;
        else if (physics != nullptr)
            group.release_capsules(*physics);
    }
}
