/*
 * Builds the nodes of the research tree and gives the menus their order and state texts. A new
 * item goes into the owning list and is then linked with its parent in both directions, so the
 * parent must exist first and the tree grows from the root down.
 */
#include "definitions/research_item.h"

research_item& research_item_create(research_item& parent, vx_ring_array<vx_owned_ptr<research_item>>& items,
                                    e_research_item_kind kind, std::int32_t id, const vx_string& name,
                                    const vx_string& display_name, const vx_string& icon_name,
                                    std::int32_t cost)
{
    // The list holds owning pointers, so the item stays at its address as the list grows and the
    // links between items remain valid. Nothing looks for an earlier item with the same id or
    // name; a second call adds a second node.
    research_item& item = *items.emplace_back(vx_make_owned<research_item>());
    item.kind = kind;
    item.id = id;
    item.name = name;
    item.display_name = display_name;
    item.icon_name = icon_name;
    item.cost = cost;
    // The root is at -1, so its children get 0 and their children 1.
    item.depth = parent.depth + 1;
    item.parent = &parent;
    parent.children.push_back(&item);
    return item;
}

research_item& research_tree_add_tech(research_item& parent,
                                      vx_ring_array<vx_owned_ptr<research_item>>& items, std::int32_t id,
                                      const vx_string& display_name, const vx_string& icon_name,
                                      std::int32_t cost)
{
    return research_item_create(parent, items, e_research_item_kind::tech, id, vx_string(), display_name,
                                icon_name, cost);
}

std::int32_t research_item_compare(const research_item& a, const research_item& b)
{
    // The enum numbers give the order: available, then locked, then researched, and within one
    // state techs come before components.
    if (a.state != b.state)
    {
        return a.state < b.state ? research_compare_before : research_compare_after;
    }
    if (a.kind != b.kind)
    {
        return a.kind < b.kind ? research_compare_before : research_compare_after;
    }
    const std::string_view x = a.display_name.view();
    const std::string_view y = b.display_name.view();
    // string_view compares chars through char_traits<char>, which orders them as unsigned.
    const int order = x.compare(y);
    if (order == 0)
    {
        return research_compare_equal;
    }
    return order < 0 ? research_compare_before : research_compare_after;
}

vx_string research_item_get_display_name(const research_item& item)
{
    return item.display_name;
}

vx_string research_state_name(std::int32_t state)
{
    // Works on the plain number, so a value outside the enum, such as 3, reaches the default.
    switch (state)
    {
    case static_cast<std::int32_t>(e_research_state::available):
        return vx_string("Available");
    case static_cast<std::int32_t>(e_research_state::locked):
        return vx_string("Locked");
    case static_cast<std::int32_t>(e_research_state::researched):
        return vx_string("Researched");
    default:
        return vx_string("Unknown");
    }
}
