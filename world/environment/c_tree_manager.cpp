#include "world/environment/c_tree_manager.h"

#include "world/tiles/tile_cell.h"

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
