// Fuzz target: the save's side files, "tree_state.bin" and "oil_spill_state.bin", read into a scene
// whose trees stand in three cells. The tree stream never changes how many trees a cell has nor
// sets a bit outside the state's fields, and a stream that reads writes one that reads again to
// the same bytes; the oil map takes each of its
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

constexpr std::uint32_t cell_tree_counts[] = {1, 5, 17};
constexpr std::int32_t cell_xs[] = {0, 1, -1};
constexpr std::int32_t cell_zs[] = {0, 0, 2};
constexpr std::size_t oil_array_bytes =
    std::size_t{c_world_oil_map::cells_per_side} * c_world_oil_map::cells_per_side * 4;

// Scenes are costly to build: two are made once and their trees and oil map set afresh per input.
c_scene& scene_with_trees(int which)
{
    static const std::unique_ptr<c_scene> scenes[2] = {std::make_unique<c_scene>(c_scene::without_workers),
                                                       std::make_unique<c_scene>(c_scene::without_workers)};
    c_scene& scene = *scenes[which];
    scene.trees.destroy();
    for (std::size_t g = 0; g < std::size(cell_tree_counts); ++g)
    {
        for (std::uint32_t i = 0; i < cell_tree_counts[g]; ++i)
            scene.trees.add_tree({500.0 * cell_xs[g] + i, 2.0, 500.0 * cell_zs[g]}, 1.0f);
    }
    scene.trees.fit_tree_states();
    for (const vx_owned_ptr<tree_group>& group : scene.trees.groups())
    {
        for (std::uint32_t i = 0; i < group->states.size(); ++i)
            group->states.at(i) = static_cast<tree_state>(i);
    }
    for (oil_map_buffer& buffer : scene.oil.buffers)
        buffer.values.destroy();
    return scene;
}

void check_tree_counts(const c_scene& scene)
{
    fuzz_require(scene.trees.groups().size() == std::size(cell_tree_counts));
    for (std::uint32_t i = 0; i < scene.trees.groups().size(); ++i)
    {
        fuzz_require(scene.trees.groups().at(i)->states.size() == cell_tree_counts[i]);
        for (std::uint32_t k = 0; k < cell_tree_counts[i]; ++k)
            fuzz_require((scene.trees.groups().at(i)->states.at(k) & ~tree_state_stream_mask) == 0);
    }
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
