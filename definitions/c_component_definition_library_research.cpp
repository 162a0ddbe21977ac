// The research state of the definition library: item states from the game's unlock lists, the
// host's researches in progress and the local mirror every machine keeps of them.

#include "definitions/c_component_definition_library.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace
{

bool equal_ignoring_case(std::string_view a, std::string_view b)
{
    // Folds only A to Z, so 'A' (0x41) becomes 'a' (0x61) and bytes of other scripts must match
    // exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; };
    // The size test comes first because std::equal takes its length from a alone and would read
    // past a shorter b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

bool holds_name(const vx_ring_array<vx_string>& names, const vx_string& name)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const vx_string& entry)
                       { return equal_ignoring_case(entry.view(), name.view()); });
}

bool holds_id(const vx_ring_array<std::uint32_t>& ids, std::int32_t id)
{
    // The list holds unsigned ids, so a negative id is compared in its wrapped form, -1 as
    // 4294967295; apply_unlock_research stores ids through the same cast.
    return std::find(ids.begin(), ids.end(), static_cast<std::uint32_t>(id)) != ids.end();
}

void add_name_once(vx_ring_array<vx_string>& names, const vx_string& name)
{
    // The test ignores case, so adding "wing" to a list that holds "Wing" changes nothing and the
    // first spelling stays.
    if (!holds_name(names, name))
    {
        names.push_back(name);
    }
}

// Entries of the mirror name the same research when their types agree and then, for a tech,
// their tech ids, for a component, their names byte for byte. Component entries all carry tech
// id 0, so the id alone would not tell them apart.
bool names_same_research(const research_entry& entry, std::int32_t type, std::int32_t tech_id,
                         const vx_string& component_name)
{
    if (entry.type != type)
    {
        return false;
    }
    switch (type)
    {
    case static_cast<std::int32_t>(e_research_item_kind::tech):
        return entry.tech_id == tech_id;
    case static_cast<std::int32_t>(e_research_item_kind::component):
        return entry.component_name == component_name;
    // An unknown type matches no entry, not even one of the same type, so adding it twice to the
    // mirror makes two entries.
    default:
        return false;
    }
}

void log_dropped(vx_log_output* log, const research_entry& entry)
{
    if (log == nullptr)
    {
        return;
    }
    std::string line = "[WARNING] Research dropped: ";
    if (entry.type == static_cast<std::int32_t>(e_research_item_kind::component))
    {
        line += std::string("component \"") + entry.component_name.c_str() + "\"";
    }
    else
    {
        line += "type " + std::to_string(entry.type) + " tech " + std::to_string(entry.tech_id);
    }
    line += " names no research item\n";
    log->write(line.c_str());
}

} // namespace

void c_component_definition_library::refresh_item_state(research_item& item,
                                                        const vx_ring_array<vx_string>& unlocked_components,
                                                        const vx_ring_array<std::uint32_t>& unlocked_research)
{
    // Returns before the walk over the children as well, so a caller that wants the whole tree
    // must start at each child of the root.
    if (item.parent == nullptr)
    {
        return;
    }
    // Researched is final here: a name or id that later leaves the lists does not take the state
    // back.
    if (item.state != e_research_state::researched)
    {
        const bool unlocked = item.kind == e_research_item_kind::component
                                  ? holds_name(unlocked_components, item.name)
                                  : holds_id(unlocked_research, item.id);
        if (unlocked)
        {
            item.state = e_research_state::researched;
        }
        else
        {
            // An item that is not unlocked depends on its direct parent alone. Under a researched
            // tech a child becomes available, and that child's own children stay locked unless the
            // lists name them.
            item.state = item.parent->state == e_research_state::researched ? e_research_state::available
                                                                            : e_research_state::locked;
        }
    }
    // The children come after the item's own state is settled, because each of them reads it.
    for (research_item* child : item.children)
    {
        refresh_item_state(*child, unlocked_components, unlocked_research);
    }
}

void c_component_definition_library::tick_research(c_research_listener& listener, std::uint32_t tick_count,
                                                   vx_log_output* log)
{
    // Deleting an entry moves the later ones up, so the index stays for the next.
    for (std::uint32_t i = 0; i < active_research.size();)
    {
        research_entry& entry = *active_research.at(i);
        // An entry may arrive without its item. It is looked up once here and the pointer kept; if
        // that fails, the entry is dropped in this same pass.
        if (entry.item == nullptr)
        {
            entry.item = resolve_research_item(entry.type, entry.tech_id, entry.component_name);
        }
        if (entry.item == nullptr)
        {
            log_dropped(log, entry);
            active_research.erase_at(i);
            continue;
        }
        const std::uint32_t ticks = static_cast<std::uint32_t>(entry.ticks) + tick_count;
        // Reaching the required ticks exactly is not enough. With 100 required, 90 plus 10 gives
        // 100 and the entry stays; one more tick gives 101 and completes it.
        if (ticks <= static_cast<std::uint32_t>(entry.item->required_ticks))
        {
            entry.ticks = static_cast<std::int32_t>(ticks);
            ++i;
            continue;
        }
        // Both calls use the entry, so they must come before the erase that destroys it. The
        // listener must not add to or remove from active_research meanwhile, since the entry and
        // the index both depend on it.
        listener.remove_local_research(entry);
        listener.unlock_research(entry);
        active_research.erase_at(i);
    }
}

bool c_component_definition_library::begin_research(std::int32_t type, std::int32_t tech_id,
                                                    const vx_string& component_name,
                                                    std::int32_t& research_points,
                                                    c_research_listener& listener)
{
    research_item* item = resolve_research_item(type, tech_id, component_name);
    // A cost below 0 was never computed: the tree is not linked, so nothing is for sale yet.
    if (item == nullptr || item->state != e_research_state::available || !active_research.empty() ||
        item->cost < 0 || research_points < item->cost)
    {
        return false;
    }
    research_entry& entry = *active_research.emplace_back(vx_make_owned<research_entry>());
    // The fields are copied from the item and not from the arguments, so the entry carries the
    // item's own id and spelling.
    entry.type = static_cast<std::int32_t>(item->kind);
    entry.tech_id = item->id;
    entry.component_name = item->name;
    entry.ticks = 0;
    entry.item = item;
    // Cannot go below zero, since the cost was checked against the points: 50 points and a cost of
    // 30 leave 20. It must come before the listener is told the new total.
    research_points -= item->cost;
    listener.add_local_research(entry);
    listener.research_points_changed(research_points);
    return true;
}

void c_component_definition_library::start_world_unlocks(
    vx_ring_array<vx_string>& unlocked_components, const vx_ring_array<std::uint32_t>& unlocked_research)
{
    // Linking comes first because the loop below reads each item's definition and hidden mark.
    link_tech_tree();
    refresh_unlocks(unlocked_components, unlocked_research);
    bool added = false;
    for (const vx_owned_ptr<research_item>& item : tech_tree_items)
    {
        // States are not updated inside the loop, so one call unlocks one level: with A under the
        // root and B under A, A is added, the second refresh makes B available, and B is not
        // added. An available item was absent from the list at the refresh, so the name test
        // catches names added earlier in this loop.
        if (item->kind == e_research_item_kind::component && item->state == e_research_state::available &&
            item->definition != nullptr && !item->is_hidden && !holds_name(unlocked_components, item->name))
        {
            unlocked_components.push_back(item->name);
            added = true;
        }
    }
    if (added)
    {
        refresh_unlocks(unlocked_components, unlocked_research);
    }
}

research_entry& c_component_definition_library::apply_add_local_research(std::int32_t type,
                                                                         std::int32_t tech_id,
                                                                         const vx_string& component_name,
                                                                         std::int32_t ticks)
{
    research_entry* entry = nullptr;
    for (vx_owned_ptr<research_entry>& candidate : local_research)
    {
        if (names_same_research(*candidate, type, tech_id, component_name))
        {
            entry = candidate.get();
            break;
        }
    }
    if (entry == nullptr)
    {
        entry = local_research.emplace_back(vx_make_owned<research_entry>()).get();
        entry->type = type;
        entry->tech_id = tech_id;
        entry->component_name = component_name;
        // Resolved only when the entry is new. The result may be null, and advance_local_research
        // then deletes the entry.
        entry->item = resolve_research_item(type, tech_id, component_name);
    }
    // Replaces the count and does not add to it, so a repeated call corrects the mirror: 25
    // followed by a call with 40 leaves 40.
    entry->ticks = ticks;
    return *entry;
}

bool c_component_definition_library::apply_remove_local_research(std::int32_t type, std::int32_t tech_id,
                                                                 const vx_string& component_name)
{
    for (std::uint32_t i = 0; i < local_research.size(); ++i)
    {
        if (names_same_research(*local_research.at(i), type, tech_id, component_name))
        {
            // Returning at once means the shift of the later entries does not disturb the loop.
            local_research.erase_at(i);
            return true;
        }
    }
    return false;
}

research_item* c_component_definition_library::apply_unlock_research(
    std::int32_t type, std::int32_t tech_id, const vx_string& component_name,
    vx_ring_array<vx_string>& unlocked_components, vx_ring_array<std::uint32_t>& unlocked_research)
{
    research_item* announced = nullptr;
    if (type == static_cast<std::int32_t>(e_research_item_kind::component))
    {
        // Added without looking for an item of that name, unlike the tech case below, which needs
        // its item to find the children.
        add_name_once(unlocked_components, component_name);
    }
    else if (type == static_cast<std::int32_t>(e_research_item_kind::tech))
    {
        // An id no tech carries unlocks nothing and is not kept.
        if (research_item* tech = find_tech_by_id(tech_id); tech != nullptr)
        {
            if (!holds_id(unlocked_research, tech_id))
            {
                unlocked_research.push_back(static_cast<std::uint32_t>(tech_id));
            }
            // Covers direct children only. Techs below this one are not unlocked; the refresh
            // makes them available.
            for (const research_item* child : tech->children)
            {
                if (child->kind == e_research_item_kind::component && !child->is_hidden)
                {
                    add_name_once(unlocked_components, child->name);
                }
            }
            announced = tech;
        }
    }
    // Must follow the changes to the lists, because definition unlocks and item states are both
    // worked out from them.
    refresh_unlocks(unlocked_components, unlocked_research);
    return announced;
}

void c_component_definition_library::advance_local_research(std::uint32_t tick_count)
{
    for (std::uint32_t i = 0; i < local_research.size();)
    {
        research_entry& entry = *local_research.at(i);
        // No second lookup is tried here, unlike in tick_research: an entry whose item was not
        // found when it was added goes at the first advance. The index stays, since the next entry
        // moves into its place.
        if (entry.item == nullptr)
        {
            local_research.erase_at(i);
            continue;
        }
        // Added in 64 bits, because a signed 32-bit count plus an unsigned 32-bit one may not fit
        // in 32.
        const std::int64_t ticks = std::int64_t{entry.ticks} + tick_count;
        // Stops at the required ticks: with 100 required, 95 plus 10 gives 100. The mirror never
        // completes a research itself; a full entry waits there until apply_remove_local_research
        // deletes it.
        entry.ticks = static_cast<std::int32_t>(std::min<std::int64_t>(ticks, entry.item->required_ticks));
        ++i;
    }
}
