// Fuzz target: the save's side files, "tree_state.bin" and "oil_spill_state.bin", read into a scene
// whose trees stand on three tiles. The tree stream never changes how many trees a tile has, a
// stream that reads writes one that reads again to the same bytes; the oil map takes each of its
// two buffers exactly when the bytes hold it, and writes both back as they were read, amounts that
// are not finite or below 0 as 0 and those above the cell maximum as that maximum.

#include "world/scene/c_scene.h"

#include "cmake/fuzz_require.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace
{

constexpr std::uint32_t tile_tree_counts[] = {0, 5, 17};
constexpr std::size_t oil_array_bytes =
    std::size_t{c_world_oil_map::cells_per_side} * c_world_oil_map::cells_per_side * 4;

// Scenes are costly to build: two are made once and their trees and oil map set afresh per input.
c_scene& scene_with_trees(int which)
{
    static const std::unique_ptr<c_scene> scenes[2] = {std::make_unique<c_scene>(c_scene::without_workers),
                                                       std::make_unique<c_scene>(c_scene::without_workers)};
    c_scene& scene = *scenes[which];
    scene.trees.groups.destroy();
    std::uint64_t key = 1;
    for (const std::uint32_t count : tile_tree_counts)
    {
        vx_owned_ptr<tree_group> group = vx_make_owned<tree_group>();
        group->key = key++;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            group->trees.push_back(vx_vec4{});
            group->states.push_back({static_cast<std::uint8_t>(i)});
        }
        scene.trees.groups.push_back(std::move(group));
    }
    for (oil_map_buffer& buffer : scene.oil.buffers)
        buffer.values.destroy();
    return scene;
}

void check_tree_counts(const c_scene& scene)
{
    fuzz_require(scene.trees.groups.size() == std::size(tile_tree_counts));
    for (std::uint32_t i = 0; i < scene.trees.groups.size(); ++i)
        fuzz_require(scene.trees.groups.at(i)->states.size() == tile_tree_counts[i]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    {
        c_scene& scene = scene_with_trees(0);
        const bool read = scene.read_tree_states(input);
        fuzz_require(!read || size >= 4);
        check_tree_counts(scene);
        vx_array<std::uint8_t> first;
        scene.write_tree_states(first);
        c_scene& again = scene_with_trees(1);
        fuzz_require(again.read_tree_states(std::span<const std::uint8_t>(first.data(), first.size())));
        vx_array<std::uint8_t> second;
        again.write_tree_states(second);
        fuzz_require(first.size() == second.size() &&
                     std::memcmp(first.data(), second.data(), first.size()) == 0);
    }

    // The oil file is the input as it is, or the input repeated to one or two arrays and a few
    // bytes (the first byte picks), so that both sizes are reached.
    std::vector<std::uint8_t> oil(data, data + size);
    if (size > 0 && data[0] % 3 != 0)
    {
        const std::size_t length = (data[0] % 3) * oil_array_bytes + data[0] / 3 - 40;
        oil.resize(length);
        for (std::size_t filled = size; filled < length;)
        {
            const std::size_t n = std::min(filled, length - filled);
            std::memcpy(oil.data() + filled, oil.data(), n);
            filled += n;
        }
    }
    c_scene& scene = scene_with_trees(0);
    scene.read_oil_spill_state(std::span<const std::uint8_t>(oil.data(), oil.size()));
    vx_array<std::uint8_t> written;
    scene.write_oil_spill_state(written);
    fuzz_require(written.size() == 2 * oil_array_bytes);
    for (std::size_t a = 0; a < 2; ++a)
    {
        const bool taken = oil.size() >= (a + 1) * oil_array_bytes;
        for (std::size_t at = a * oil_array_bytes; at < (a + 1) * oil_array_bytes; at += 4)
        {
            float out = 0.0f;
            std::memcpy(&out, written.data() + at, 4);
            fuzz_require(std::isfinite(out) && out >= 0.0f && out <= c_world_oil_map::cell_maximum);
            float in = 0.0f;
            if (taken)
                std::memcpy(&in, oil.data() + at, 4);
            const bool storable = std::isfinite(in) && in >= 0.0f && in <= c_world_oil_map::cell_maximum;
            fuzz_require(!storable || out == in);
        }
    }
    return 0;
}
