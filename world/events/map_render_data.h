#pragma once
// map_render_data: what the map screen draws, made by the map events and handed over with the
// logic-to-game event that carries it (the event owns it and frees it on every path). It holds
// an icon list, a label list, eleven layer lists and a numbered list, each placed in a 2-D loose
// tree over world x and z, and three plain lists. The mesh, texture and sprite references stay
// null where nothing is drawn (a headless process).

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

// Bounds on the map plane: minimum and maximum corner (x, z).
struct map_render_bounds
{
    vx_vec2 min;
    vx_vec2 max;
};

struct map_layer_item
{
    vx_mat4 transform;
    const void* mesh = nullptr;
    map_render_bounds bounds;
};

struct map_numbered_item
{
    vx_mat4 transform;
    const void* mesh = nullptr;
    const void* texture = nullptr;
    map_render_bounds bounds;
};

struct map_icon_item
{
    vx_vec3d position;
    const void* texture = nullptr;
    // The sprite table entry.
    std::int32_t sprite = 0;
    map_render_bounds bounds;
};

// How a map label's text is laid out; zero until the presentation sets it up.
struct map_label_text_mesh
{
    float scale = 0.0f;
    std::uint32_t alignment = 0;
    float max_width = 0.0f;
    float max_height = 0.0f;
    float font_size = 0.0f;
    const void* font = nullptr;
    std::uint32_t colour = 0;
    std::uint8_t flag = 0;
};

// A label's built text geometry, owned by the label. A copy of the label starts without one.
class map_label_geometry
{
public:
    virtual ~map_label_geometry() = default;
};

class map_label_geometry_slot
{
public:
    map_label_geometry_slot() = default;
    map_label_geometry_slot(const map_label_geometry_slot&) {}
    map_label_geometry_slot(map_label_geometry_slot&&) noexcept = default;
    map_label_geometry_slot& operator=(const map_label_geometry_slot&)
    {
        built.reset();
        return *this;
    }
    map_label_geometry_slot& operator=(map_label_geometry_slot&&) noexcept = default;

    std::unique_ptr<map_label_geometry> built;
};

// The map's label record; `value` is its label id where labels are removed by id.
struct map_label_item
{
    vx_vec3d position;
    vx_string text;
    std::int32_t value = 0;
    map_render_bounds bounds;
    map_label_text_mesh text_mesh;
    map_label_geometry_slot geometry;
};

using map_render_icon = map_icon_item;
using map_render_label = map_label_item;

// A loose tree over x and z of world extent 1024 and smallest cell 4: an item sits at the centre
// of its bounds in the deepest cell, starting from cells of the root size, whose side is at least
// the item's size (max of width, depth and 4). Cells are found by their level and index.
template <typename Item>
class map_render_tree
{
public:
    static constexpr float extent = 1024.0f;
    static constexpr float min_cell = 4.0f;
    static constexpr float root_size = extent / 4.0f;

    struct placed
    {
        Item item;
        // Side of the cell the item sits in, and its cell on x and z.
        float cell = root_size;
        std::int32_t cell_x = 0;
        std::int32_t cell_z = 0;
    };

    void insert(Item item)
    {
        const map_render_bounds& b = item.bounds;
        const float centre_x = (b.min.x + b.max.x) * 0.5f;
        const float centre_z = (b.min.y + b.max.y) * 0.5f;
        const float size = std::max({b.max.x - b.min.x, b.max.y - b.min.y, min_cell});
        float cell = root_size;
        while (cell * 0.5f >= min_cell && cell * 0.5f >= size)
        {
            cell *= 0.5f;
        }
        placed& entry = items.push_back({std::move(item), cell, 0, 0});
        entry.cell_x = cell_index(centre_x, cell);
        entry.cell_z = cell_index(centre_z, cell);
    }

    [[nodiscard]] std::uint32_t size() const { return items.size(); }

    vx_ring_array<placed> items;

private:
    static std::int32_t cell_index(float value, float cell)
    {
        const float index = std::floor(value / cell);
        return std::isfinite(index) ? static_cast<std::int32_t>(std::clamp(index, -1.0e9f, 1.0e9f)) : 0;
    }
};

struct map_render_data
{
    static constexpr std::uint32_t layer_count = 11;

    map_render_tree<map_icon_item> icons;
    map_render_tree<map_label_item> labels;
    std::array<map_render_tree<map_layer_item>, layer_count> layers;
    map_render_tree<map_numbered_item> numbered;
    // The plain lists: lines, zones and markers drawn without a tree.
    vx_ring_array<map_layer_item> lines;
    vx_ring_array<map_icon_item> zones;
    vx_ring_array<map_icon_item> markers;
};

inline void map_render_data_add_item(map_render_tree<map_icon_item>& tree, map_icon_item item)
{
    tree.insert(std::move(item));
}

inline void map_render_data_add_item(map_render_tree<map_numbered_item>& tree, map_numbered_item item)
{
    tree.insert(std::move(item));
}

inline void map_render_data_add_label(map_render_data& data, map_label_item item)
{
    data.labels.insert(std::move(item));
}

// Layer lists are counted from 1; others are ignored.
inline void map_render_data_add_layer(map_render_data& data, std::uint32_t layer, map_layer_item item)
{
    if (layer >= 1 && layer <= map_render_data::layer_count)
    {
        data.layers[layer - 1].insert(std::move(item));
    }
}
