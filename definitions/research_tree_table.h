#pragma once
// The built-in research tree as data: one row per tech node and the component definition names
// each node unlocks. The library builds its items from these (build_tech_tree).

#include "definitions/text_table.h"

#include <cstdint>
#include <span>

// The parent of the root's own tech nodes.
inline constexpr std::int32_t research_tree_root_id = -1;
// A cost worked out when the tree is linked to the loaded definitions.
inline constexpr std::int32_t research_cost_computed = -1;

struct research_tree_tech_row
{
    std::int32_t id;
    // Tech id of the parent node, or research_tree_root_id.
    std::int32_t parent;
    std::int32_t depth;
    // The node's shown name.
    text_id text;
    const char* icon_name;
    // Research points, or research_cost_computed.
    std::int32_t cost;
    // Component definition file names under the node, in creation order.
    std::span<const char* const> components;
};

// The component names directly under the root, in creation order.
[[nodiscard]] std::span<const char* const> research_tree_root_components();
// Every tech node, in creation order (a pre-order walk of the tree).
[[nodiscard]] std::span<const research_tree_tech_row> research_tree_tech_rows();
