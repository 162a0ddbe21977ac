#pragma once
// research_item: one node of the research tree, a tech (a group of components) or a single
// component definition. The library owns every item; items refer to each other by pointer.

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

#include <cstdint>

class c_component_definition;

enum class e_research_item_kind : std::int32_t
{
    tech = 0,
    component = 1,
};

enum class e_research_state : std::int32_t
{
    // Not unlocked, parent researched: may be researched.
    available = 0,
    // Not unlocked, parent not researched.
    locked = 1,
    // Unlocked; the root always is.
    researched = 2,
};

// Simulation ticks per research step: five minutes at 60 ticks a second.
inline constexpr std::int32_t research_ticks_per_step = 18000;

struct research_item
{
    // Tech id of a tech item; 0 for component items.
    std::int32_t id = 0;
    // A component item's definition file name; empty for tech items.
    vx_string name;
    // A tech item's text; a component item's localised definition name once linked.
    vx_string display_name;
    // A tech item's icon for the research screens.
    vx_string icon_name;
    // Levels below the root: 0 for the root's children; the root itself is -1.
    std::int32_t depth = -1;
    // Research points to begin researching; -1 until computed.
    std::int32_t cost = -1;
    std::int32_t required_ticks = 60;
    e_research_item_kind kind = e_research_item_kind::component;
    e_research_state state = e_research_state::locked;
    // A component item's variant-0 definition; null when none was loaded.
    c_component_definition* definition = nullptr;
    // Left out of the research menus.
    bool is_hidden = false;
    research_item* parent = nullptr;
    vx_ring_array<research_item*> children;

    [[nodiscard]] research_item* get_parent() const { return parent; }
};

// A new item appended to the list and to the parent's children, one level deeper.
research_item& research_item_create(research_item& parent, vx_ring_array<vx_owned_ptr<research_item>>& items,
                                    e_research_item_kind kind, std::int32_t id, const vx_string& name,
                                    const vx_string& display_name, const vx_string& icon_name,
                                    std::int32_t cost);
// A new tech item (empty name).
research_item& research_tree_add_tech(research_item& parent,
                                      vx_ring_array<vx_owned_ptr<research_item>>& items, std::int32_t id,
                                      const vx_string& display_name, const vx_string& icon_name,
                                      std::int32_t cost);

inline constexpr std::int32_t research_compare_before = 0;
inline constexpr std::int32_t research_compare_after = 1;
inline constexpr std::int32_t research_compare_equal = 2;
// Order of the research menus: by state, then kind, then the display names' bytes (unsigned).
// research_compare_before, research_compare_after or research_compare_equal.
[[nodiscard]] std::int32_t research_item_compare(const research_item& a, const research_item& b);

[[nodiscard]] vx_string research_item_get_display_name(const research_item& item);

// "Available", "Locked", "Researched"; "Unknown" for any other value.
[[nodiscard]] vx_string research_state_name(std::int32_t state);
