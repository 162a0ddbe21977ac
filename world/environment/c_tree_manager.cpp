#include "world/environment/c_tree_manager.h"

#include "world/tiles/tile_cell.h"

#include <algorithm>
#include <cmath>

void c_tree_manager::add_tree(const vx_vec3d& position, float value, std::uint64_t key)
{
    tree_group* group = find_group(key);
    if (group == nullptr)
    {
        group = groups.push_back(vx_make_owned<tree_group>()).get();
        group->key = key;
    }
    const double origin_x = 1000.0 * tile_key_x(key);
    const double origin_z = 1000.0 * tile_key_z(key);
    if (group->trees.empty())
    {
        group->bounds_min = position;
        group->bounds_max = position;
    }
    group->bounds_min = {std::min(group->bounds_min.x, position.x), std::min(group->bounds_min.y, position.y),
                         std::min(group->bounds_min.z, position.z)};
    group->bounds_max = {std::max(group->bounds_max.x, position.x), std::max(group->bounds_max.y, position.y),
                         std::max(group->bounds_max.z, position.z)};
    group->trees.push_back({static_cast<float>(position.x - origin_x), static_cast<float>(position.y),
                            static_cast<float>(position.z - origin_z), value});
}

tree_group* c_tree_manager::find_group(std::uint64_t key) const
{
    // The trees of a tile come together: the newest group first.
    for (std::uint32_t i = groups.size(); i-- > 0;)
    {
        if (groups.at(i)->key == key)
        {
            return groups.at(i).get();
        }
    }
    return nullptr;
}

void c_tree_manager::fit_tree_states()
{
    for (const vx_owned_ptr<tree_group>& group : groups)
    {
        group->states.destroy();
        for (std::uint32_t i = 0; i < group->trees.size(); ++i)
        {
            group->states.emplace_back();
        }
    }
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
    for (const vx_owned_ptr<tree_group>& owned : groups)
    {
        tree_group& group = *owned;
        // Groups whose trees all lie farther than the radius are passed over.
        if (group.trees.empty() || position.x < group.bounds_min.x - reach ||
            position.x > group.bounds_max.x + reach || position.y < group.bounds_min.y - reach ||
            position.y > group.bounds_max.y + reach || position.z < group.bounds_min.z - reach ||
            position.z > group.bounds_max.z + reach)
            continue;
        const double origin_x = 1000.0 * tile_key_x(group.key);
        const double origin_z = 1000.0 * tile_key_z(group.key);
        for (std::uint32_t i = 0; i < group.trees.size(); ++i)
        {
            const vx_vec4& tree = group.trees.at(i);
            const double dx = origin_x + tree.x - position.x;
            const double dy = static_cast<double>(tree.y) - position.y;
            const double dz = origin_z + tree.z - position.z;
            const double distance = dx * dx + dy * dy + dz * dz;
            if (distance <= nearest && (nearest_group == nullptr || distance < nearest))
            {
                nearest = distance;
                nearest_group = &group;
                nearest_tree = i;
            }
        }
    }
    // A tree already burning stays as it is.
    return nearest_group != nullptr && ignite_tree(nearest_group->key, nearest_tree);
}

bool c_tree_manager::fell_tree(std::uint64_t key, std::uint32_t tree_index)
{
    if (m_felling_count >= felling_queue_limit)
        return false;
    m_fellings[m_felling_count++] = {key, tree_index};
    return true;
}

bool c_tree_manager::ignite_tree(std::uint64_t key, std::uint32_t tree_index, std::uint8_t level)
{
    tree_group* group = find_group(key);
    if (group == nullptr || tree_index >= group->trees.size() ||
        std::find(group->burning.begin(), group->burning.end(), tree_index) != group->burning.end())
        return false;
    if (group->burning.empty())
        burning_groups.push_back(key);
    group->burning.push_back(tree_index);
    if (tree_index < group->states.size())
        group->states.at(tree_index).state = level;
    return true;
}

float c_tree_manager::fire_exposure_in_radius(const vx_vec3d& position, float reach) const
{
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) ||
        !(reach > 0.0f) || !std::isfinite(reach))
        return 0.0f;
    const double r = reach;
    float exposure = 0.0f;
    for (std::uint32_t g = 0; g < burning_groups.size(); ++g)
    {
        const tree_group* group = find_group(burning_groups.at(g));
        if (group == nullptr || group->burning.empty() || position.x < group->bounds_min.x - r ||
            position.x > group->bounds_max.x + r || position.y < group->bounds_min.y - r ||
            position.y > group->bounds_max.y + r || position.z < group->bounds_min.z - r ||
            position.z > group->bounds_max.z + r)
            continue;
        const double origin_x = 1000.0 * tile_key_x(group->key);
        const double origin_z = 1000.0 * tile_key_z(group->key);
        for (const std::uint32_t index : group->burning)
        {
            if (index >= group->trees.size() || index >= group->states.size())
                continue;
            const float reach_here = static_cast<float>(group->states.at(index).state) / 255.0f * reach;
            const vx_vec4& tree = group->trees.at(index);
            const float dx = static_cast<float>(origin_x + tree.x - position.x);
            const float dy = static_cast<float>(static_cast<double>(tree.y) - position.y);
            const float dz = static_cast<float>(origin_z + tree.z - position.z);
            const float distance_squared = dx * dx + dy * dy + dz * dz;
            const float reach_squared = reach_here * reach_here;
            if (reach_squared > distance_squared)
                exposure = std::max(exposure, 1.0f - std::sqrt(distance_squared / reach_squared));
        }
    }
    return exposure;
}

bool c_tree_manager::extinguish_tree(std::uint64_t key, std::uint32_t tree_index)
{
    tree_group* group = find_group(key);
    if (group == nullptr)
        return false;
    for (std::uint32_t i = 0; i < group->burning.size(); ++i)
    {
        if (group->burning.at(i) != tree_index)
            continue;
        group->burning.erase_at(i);
        if (tree_index < group->states.size())
            group->states.at(tree_index).state = 0;
        if (group->burning.empty())
        {
            for (std::uint32_t k = 0; k < burning_groups.size(); ++k)
            {
                if (burning_groups.at(k) == key)
                {
                    burning_groups.erase_at(k);
                    break;
                }
            }
        }
        return true;
    }
    return false;
}
