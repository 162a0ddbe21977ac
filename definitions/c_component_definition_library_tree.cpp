// The research tree of the definition library: building it from the tree table, sorting, and
// linking it to the loaded definitions with research times and costs.

#include "definitions/c_component_definition_library.h"
#include "definitions/research_tree_table.h"
#include "definitions/text_table.h"

#include <algorithm>
#include <utility>

namespace
{

// Each tech row whose parent is parent_id, in table order: the tech item, its components, then
// its own subtree.
void add_tech_subtree(c_component_definition_library& library, research_item& parent, std::int32_t parent_id)
{
    // Scans the whole table on each call, so depth comes from the recursion and not from the order
    // of rows. A row that no other row names as parent ends its branch. A row whose chain of
    // parents does not lead back to the starting id is never reached and gets no item.
    for (const research_tree_tech_row& row : research_tree_tech_rows())
    {
        if (row.parent != parent_id)
        {
            continue;
        }
        vx_string text;
        text_table_get(text, row.text);
        // The reference must stay usable while the recursion adds more items. The library's list
        // holds owning pointers, so growing it moves the pointers and not the items. A row cost of
        // -1 marks a cost that link_tech_tree works out later.
        research_item& tech = research_tree_add_tech(parent, library.tech_tree_items, row.id, text,
                                                     vx_string(row.icon_name), row.cost);
        for (const char* name : row.components)
        {
            library.research_tree_add_component(tech, vx_string(name), false);
        }
        add_tech_subtree(library, tech, row.id);
    }
}

// Repeated passes over adjacent pairs until none swaps; equal items never swap.
void sort_children(vx_ring_array<research_item*>& children)
{
    if (children.size() < 2)
    {
        return;
    }
    // Items C, B, A become B, A, C after the first pass and A, B, C after the second; the third
    // swaps nothing and ends the loop. This relies on research_item_compare never calling two
    // items "after" each other both ways, or the passes would not end.
    for (bool swapped = true; swapped;)
    {
        swapped = false;
        for (std::uint32_t i = 0; i + 1 < children.size(); ++i)
        {
            if (research_item_compare(*children.at(i), *children.at(i + 1)) == research_compare_after)
            {
                std::swap(children.at(i), children.at(i + 1));
                swapped = true;
            }
        }
    }
}

bool component_is_hidden(const research_item& item)
{
    // The null test must stay first, as the flag test below reads through the definition. A
    // component whose name matched no definition therefore counts as hidden.
    if (item.definition == nullptr || item.name == "microprocessor")
    {
        return true;
    }
    return (item.definition->flags & (definition_flag_no_research | definition_flag_hidden)) != 0;
}

} // namespace

void c_component_definition_library::build_tech_tree()
{
    // link_tech_tree counts steps as depth + 1, which puts the root at zero steps.
    tech_tree_root.depth = -1;
    tech_tree_root.state = e_research_state::researched;
    for (const char* name : research_tree_root_components())
    {
        research_tree_add_component(tech_tree_root, vx_string(name), false);
    }
    add_tech_subtree(*this, tech_tree_root, research_tree_root_id);
    sort_tech_tree();
}

void c_component_definition_library::sort_tech_tree()
{
    // Covers the items in the list only. The root is a separate member, so its direct children
    // keep the order in which they were added.
    for (vx_owned_ptr<research_item>& item : tech_tree_items)
    {
        sort_children(item->children);
    }
}

// Needs the tree built and the definitions loaded. The three stages depend on each other: hiding
// reads the definitions found first, and times and costs count only children that are not hidden.
void c_component_definition_library::link_tech_tree()
{
    for (vx_owned_ptr<research_item>& item : tech_tree_items)
    {
        if (item->kind != e_research_item_kind::component)
        {
            continue;
        }
        item->definition = find_by_name(item->name);
        if (item->definition != nullptr)
        {
            item->display_name = item->definition->get_display_name();
        }
    }
    mark_hidden_items(tech_tree_root);

    for (vx_owned_ptr<research_item>& item : tech_tree_items)
    {
        std::int32_t visible = 0;
        std::uint32_t value_sum = 0;
        for (const research_item* child : item->children)
        {
            if (child->is_hidden)
            {
                continue;
            }
            ++visible;
            // Visible techs raise the child count, and with it the time, but add nothing to the
            // value sum.
            if (child->kind == e_research_item_kind::component && child->definition != nullptr)
            {
                value_sum += child->definition->value;
            }
        }
        const std::int32_t steps = item->depth + 1;
        // With 3 visible children at depth 1, steps is 2 and the factor is 3 * 2 + 2 = 8. An item
        // without visible children counts as having one.
        item->required_ticks = (std::max(visible, 1) * steps + 2) * research_ticks_per_step;
        if (item->cost == -1)
        {
            // A value sum of 750 at depth 1 costs 7 * 2 = 14. Sums below 200 give 1 per step and
            // sums from 1000 up give 10. The cap is applied before the cast, so a large unsigned
            // sum cannot turn negative. Once set, the cost is no longer -1 and a second call keeps
            // it.
            item->cost = std::max(static_cast<std::int32_t>(std::min(value_sum, 1000u) / 100), 1) * steps;
        }
    }
}

void c_component_definition_library::mark_hidden_items(research_item& item)
{
    for (research_item* child : item.children)
    {
        // Children first: whether a tech is hidden depends on the finished marks of everything
        // directly below it.
        mark_hidden_items(*child);
        if (child->kind == e_research_item_kind::component)
        {
            child->is_hidden = child->is_hidden || component_is_hidden(*child);
            continue;
        }
        // std::all_of is true for an empty range, so a tech without children is hidden too. The
        // marks are only ever added here, never cleared.
        const bool all_hidden = std::all_of(child->children.begin(), child->children.end(),
                                            [](const research_item* c) { return c->is_hidden; });
        child->is_hidden = child->is_hidden || all_hidden;
    }
}

research_item* c_component_definition_library::find_tech_by_id(std::int32_t id)
{
    for (vx_owned_ptr<research_item>& item : tech_tree_items)
    {
        if (item->kind == e_research_item_kind::tech && item->id == id)
        {
            return item.get();
        }
    }
    return nullptr;
}

research_item* c_component_definition_library::resolve_research_item(std::int32_t type, std::int32_t tech_id,
                                                                     const vx_string& component_name)
{
    // The type arrives as a plain integer and may match no enumerator, which gives null. Only the
    // argument that belongs to the type is read; the other is ignored.
    switch (type)
    {
    case static_cast<std::int32_t>(e_research_item_kind::tech):
        return find_tech_by_id(tech_id);
    case static_cast<std::int32_t>(e_research_item_kind::component):
        return find_tech_by_component_name(component_name);
    default:
        return nullptr;
    }
}
