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

vx_shared_ptr<c_particle_effect_forest_fire_object> new_forest_fire(c_particle_manager* particles)
{
    if (particles == nullptr)
        return {};
    vx_shared_ptr<c_particle_effect_forest_fire_object> effect =
        vx_make_shared<c_particle_effect_forest_fire_object>();
    effect->effect_list = &particles->forest_fire_effects;
    return effect;
}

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
        group->burning.destroy();
        for (std::uint32_t i = 0; i < n; ++i)
        {
            if ((group->states.at(i) & tree_state_fire_mask) != 0 &&
                (group->states.at(i) & tree_state_fallen) == 0)
                group->burning.push_back({i, new_forest_fire(particles)});
        }
        if (!group->burning.empty())
            m_burning_groups.push_back(group);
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
    // 7. The fire step every 30th tick, the first time on the first tick (the forest fires').
    m_fire_step = (m_fire_step + 1) % 30;
    // 8-10. Fire effect positions, burning-group pruning and wind sampling: the forest fires'.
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

// ---- fire stand-ins

void c_tree_manager::note_burning_group(tree_group& group)
{
    if (std::find(m_burning_groups.begin(), m_burning_groups.end(), &group) == m_burning_groups.end())
        m_burning_groups.push_back(&group);
}

bool c_tree_manager::ignite_tree(std::uint64_t cell_key, std::uint32_t tree_index, std::uint8_t level,
                                 c_particle_manager* particles)
{
    tree_group* group = find_group(cell_key);
    return group != nullptr && ignite_tree(*group, tree_index, level, particles);
}

bool c_tree_manager::ignite_tree(tree_group& group, std::uint32_t tree_index, std::uint8_t level,
                                 c_particle_manager* particles)
{
    if (tree_index >= group.positions.size() || level == 0 ||
        (group.state_of(tree_index) & tree_state_fallen) != 0)
        return false;
    for (const burning_tree_entry& entry : group.burning)
    {
        if (entry.tree_index == tree_index)
            return false;
    }
    group.burning.push_back({tree_index, new_forest_fire(particles)});
    if (tree_index < group.states.size())
        group.states.at(tree_index) =
            static_cast<tree_state>((group.states.at(tree_index) & ~tree_state_fire_mask) | level);
    note_burning_group(group);
    return true;
}

void c_tree_manager::ignite_dynamic_tree(dynamic_tree_record& tree, std::uint8_t level,
                                         c_particle_manager* particles)
{
    if (level == 0)
        return;
    tree.state = static_cast<tree_state>((tree.state & ~tree_state_fire_mask) | level);
    if (!tree.effect)
        tree.effect = new_forest_fire(particles);
}

bool c_tree_manager::ignite_nearest_tree(const vx_vec3d& position, float radius)
{
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) ||
        !(radius >= 0.0f) || !std::isfinite(radius))
        return false;
    const double reach = radius;
    tree_group* nearest_group = nullptr;
    std::uint32_t nearest_tree = 0;
    double nearest = reach * reach;
    m_query.clear_keeping_storage();
    query_groups(position.x - reach, position.z - reach, position.x + reach, position.z + reach, m_query);
    for (tree_group* group : m_query)
    {
        for (std::uint32_t i = 0; i < group->positions.size(); ++i)
        {
            if ((group->state_of(i) & tree_state_fallen) != 0)
                continue;
            const vx_vec3d foot = group->foot(i);
            const double dx = foot.x - position.x;
            const double dy = foot.y - position.y;
            const double dz = foot.z - position.z;
            const double distance = dx * dx + dy * dy + dz * dz;
            if (distance <= nearest && (nearest_group == nullptr || distance < nearest))
            {
                nearest = distance;
                nearest_group = group;
                nearest_tree = i;
            }
        }
    }
    return nearest_group != nullptr && ignite_tree(*nearest_group, nearest_tree, 1, nullptr);
}

bool c_tree_manager::extinguish_tree(std::uint64_t cell_key, std::uint32_t tree_index)
{
    tree_group* group = find_group(cell_key);
    if (group == nullptr)
        return false;
    for (std::uint32_t i = 0; i < group->burning.size(); ++i)
    {
        if (group->burning.at(i).tree_index != tree_index)
            continue;
        group->burning.erase_at(i);
        if (tree_index < group->states.size())
            group->states.at(tree_index) =
                static_cast<tree_state>(group->states.at(tree_index) & ~tree_state_fire_mask);
        if (group->burning.empty())
        {
            for (std::uint32_t k = 0; k < m_burning_groups.size(); ++k)
            {
                if (m_burning_groups.at(k) == group)
                {
                    m_burning_groups.erase_at(k);
                    break;
                }
            }
        }
        return true;
    }
    return false;
}

float c_tree_manager::fire_exposure_in_radius(const vx_vec3d& position, float reach) const
{
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) ||
        !(reach > 0.0f) || !std::isfinite(reach))
        return 0.0f;
    const double r = reach;
    float exposure = 0.0f;
    for (const tree_group* group : m_burning_groups)
    {
        if (group->burning.empty() || position.x < group->bounds_min.x - r ||
            position.x > group->bounds_max.x + r || position.y < group->bounds_min.y - r ||
            position.y > group->bounds_max.y + r || position.z < group->bounds_min.z - r ||
            position.z > group->bounds_max.z + r)
            continue;
        for (const burning_tree_entry& entry : group->burning)
        {
            if (entry.tree_index >= group->positions.size())
                continue;
            const float level = static_cast<float>(group->state_of(entry.tree_index) & tree_state_fire_mask);
            const float reach_here = level / 255.0f * reach;
            const vx_vec3d foot = group->foot(entry.tree_index);
            const float dx = static_cast<float>(foot.x - position.x);
            const float dy = static_cast<float>(foot.y - position.y);
            const float dz = static_cast<float>(foot.z - position.z);
            const float distance_squared = dx * dx + dy * dy + dz * dz;
            const float reach_squared = reach_here * reach_here;
            if (reach_squared > distance_squared)
                exposure = std::max(exposure, 1.0f - std::sqrt(distance_squared / reach_squared));
        }
    }
    return exposure;
}
