#include "game/states/c_game_render_assets.h"

#include <algorithm>

c_game_render_assets::c_game_render_assets() = default;

c_game_render_assets::~c_game_render_assets()
{
    // Reverse order: the handle sets, the two hand animation sets, then the meshes and the fish.
    for (auto set = render_objects.rbegin(); set != render_objects.rend(); ++set)
    {
        for (auto handle = set->rbegin(); handle != set->rend(); ++handle)
        {
            handle->clear();
        }
    }
    for (auto* hands : {&female_hand_animations, &male_hand_animations})
    {
        for (auto instance = hands->rbegin(); instance != hands->rend(); ++instance)
        {
            instance->release();
        }
    }
}

bool c_game_render_assets::is_empty() const
{
    const auto empty_mesh = [](const mesh_slot& slot) { return !slot; };
    const auto empty_handle = [](const c_resource_handle& handle) { return handle.empty(); };
    const auto empty_instance = [](const c_skinned_mesh_instance& instance) { return !instance.is_loaded(); };
    return std::all_of(textures.begin(), textures.end(), empty_handle) &&
           std::all_of(base_meshes.begin(), base_meshes.end(), empty_mesh) &&
           std::all_of(rock_meshes.begin(), rock_meshes.end(), empty_mesh) &&
           std::all_of(effect_meshes.begin(), effect_meshes.end(), empty_mesh) && !fish.is_loaded() &&
           std::all_of(tree_meshes.begin(), tree_meshes.end(), empty_mesh) &&
           std::all_of(item_meshes.begin(), item_meshes.end(), empty_mesh) &&
           std::all_of(hand_item_meshes.begin(), hand_item_meshes.end(), empty_mesh) &&
           std::all_of(hand_item_extra_meshes.begin(), hand_item_extra_meshes.end(), empty_mesh) &&
           std::all_of(ore_meshes.begin(), ore_meshes.end(), empty_mesh) &&
           std::all_of(deposit_meshes.begin(), deposit_meshes.end(), empty_mesh) &&
           std::all_of(male_hand_animations.begin(), male_hand_animations.end(), empty_instance) &&
           std::all_of(female_hand_animations.begin(), female_hand_animations.end(), empty_instance) &&
           std::all_of(generated_meshes.begin(), generated_meshes.end(), empty_mesh) &&
           std::all_of(render_objects.begin(), render_objects.end(),
                       [&](const render_object_set& set)
                       { return std::all_of(set.begin(), set.end(), empty_handle); });
}
