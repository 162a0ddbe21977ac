/*
 * Keeps one level of a logic graph and works recursively through the groups nested in it: linking,
 * ticking, looking up properties and serialising. A design read fills the owned lists,
 * refresh_links then turns the ids stored in the inputs into pointers and fills the bridge lists,
 * and only after that does evaluate carry values along links and through bridges. One limits
 * object passes by reference through the whole recursive read, so its counts span all groups and a
 * refusal at any level stops the levels that follow. State is paired with blocks by position, so
 * it needs the lists of the matching design in place first.
 */
#include "vehicle/microcontroller/graph/c_microprocessor_component_group.h"

#include "vehicle/microcontroller/graph/c_microprocessor_component_bridge.h"
#include "vehicle/microcontroller/graph/microprocessor_component_factory.h"
#include "vehicle/microcontroller/graph/microprocessor_design_limits.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace
{

// Nested groups of one design, all groups together: the binary form's list limit.
constexpr std::uint32_t group_count_limit = 32768;

// Takes a bit number, not a mask: a drop_flag of 3 clears the bit worth 8. The other flags pass
// through unchanged, and the caller's context is left alone because the change is made on a copy.
vx_serialise_context group_pass_context(const vx_serialise_context& context, std::uint32_t drop_flag)
{
    vx_serialise_context pass = context;
    pass.flags &= ~(1u << drop_flag);
    return pass;
}

// The index of a state entry named prefix + "%u" (no sign, no leading zeros); false otherwise.
bool group_state_index(const vx_xml_node* element, char prefix, std::uint32_t& index)
{
    const std::size_t size = element->name_size();
    const char* name = element->name();
    // Eleven characters are the prefix and ten digits, the longest form of a 32-bit index such as
    // 4294967295. Refusing leading zeros leaves one spelling for each index: "c0" and "c10" pass,
    // "c01" does not.
    if (size < 2 || size > 11 || name[0] != prefix || (name[1] == '0' && size > 2))
    {
        return false;
    }
    // Ten digits can reach 9999999999, which does not fit 32 bits, so the sum is kept in 64 bits
    // and range checked after the loop.
    std::uint64_t value = 0;
    for (std::size_t i = 1; i < size; ++i)
    {
        if (name[i] < '0' || name[i] > '9')
        {
            return false;
        }
        value = value * 10 + static_cast<std::uint64_t>(name[i] - '0');
    }
    // Without this test "c4294967296" would wrap to index 0 and load its state into the wrong
    // record.
    if (value > 0xffffffffu)
    {
        return false;
    }
    index = static_cast<std::uint32_t>(value);
    return true;
}

// Reads each entry of the state list into the entry-th record; the first entry of an index wins.
template <typename Read>
void group_read_state_entries(const vx_xml_node* list, char prefix, std::uint32_t count, Read&& read)
{
    // An absent list reads nothing, so the records keep the state they already have.
    if (list == nullptr || count == 0)
    {
        return;
    }
    std::vector<bool> seen(count, false);
    for (vx_xml_node* child = list->first_node(); child != nullptr; child = child->next_sibling())
    {
        std::uint32_t index = 0;
        // The order of the tests matters: index is set only once group_state_index succeeds, and
        // seen may be looked up only after index is known to be below count. With three records,
        // "c5" is skipped, and so is a second "c1". Entries may stand in any order and leave gaps.
        if (child->type() != rapidxml::node_element || !group_state_index(child, prefix, index) ||
            index >= count || seen[index])
        {
            continue;
        }
        seen[index] = true;
        read(index, child);
    }
}

// Raises largest_id and never lowers it, so after the whole read it is the maximum over every
// group. Ids of the groups themselves do not take part.
void group_track_ids(const vx_ring_array<vx_owned_ptr<c_microprocessor_component_base>>& list,
                     microprocessor_design_read_limits& limits)
{
    for (const vx_owned_ptr<c_microprocessor_component_base>& block : list)
    {
        if (block && block->id > limits.largest_id)
        {
            limits.largest_id = block->id;
        }
    }
}

} // namespace

c_microprocessor_component_group::c_microprocessor_component_group() = default;

c_microprocessor_component_group::~c_microprocessor_component_group()
{
    clear();
}

// The bridge lists hold plain pointers into bridges, so they are emptied before the bridges are
// deleted. The group's own id, pos and data stay as they are.
void c_microprocessor_component_group::clear()
{
    input_bridges.free_storage();
    output_bridges.free_storage();
    components.delete_all();
    bridges.delete_all();
    groups.delete_all();
}

void c_microprocessor_component_group::resolve_input_link(c_microprocessor_logic_node_input& input)
{
    // Unlinking first means that each path which finds nothing leaves the input without a stale
    // pointer.
    input.link(nullptr);
    if (input.link_component_id == 0)
    {
        return;
    }
    for (const auto* list : {&components, &bridges})
    {
        for (const vx_owned_ptr<c_microprocessor_component_base>& block : *list)
        {
            // A block with the right id but too few outputs does not end the search; a later one
            // with the same id may still match. Node index 1 needs at least two outputs.
            if (block->id == input.link_component_id && block->outputs.size() > input.link_node_index)
            {
                input.link(block->outputs.at(input.link_node_index));
                return;
            }
        }
    }
}

// Has to run again after blocks or bridges are added, removed or read, since links and bridge
// lists hold addresses. Until then evaluate finds no bridges to copy in a freshly read group.
void c_microprocessor_component_group::refresh_links()
{
    input_bridges.free_storage();
    output_bridges.free_storage();
    // Every block and bridge by id, in the order resolve_input_link searches them (blocks, then
    // bridges), so that a design of many blocks is linked in one pass instead of one search an
    // input.
    std::vector<std::pair<std::uint32_t, c_microprocessor_component_base*>> by_id;
    by_id.reserve(static_cast<std::size_t>(components.size()) + bridges.size());
    for (const auto* list : {&components, &bridges})
    {
        for (const vx_owned_ptr<c_microprocessor_component_base>& block : *list)
        {
            by_id.emplace_back(block->id, block.get());
        }
    }
    // The sort must be stable: entries that share an id keep their collected order, so a duplicate
    // id resolves to the same output as in resolve_input_link.
    std::stable_sort(by_id.begin(), by_id.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto resolve = [&by_id](c_microprocessor_logic_node_input& input)
    {
        input.link(nullptr);
        if (input.link_component_id == 0)
        {
            return;
        }
        // Lands on the first entry of the id, and the loop walks through its duplicates. If two
        // blocks share id 7, the first with one output and the second with two, an input naming id
        // 7 and node 1 passes over the first and links to the second.
        auto at = std::lower_bound(by_id.begin(), by_id.end(), input.link_component_id,
                                   [](const auto& entry, std::uint32_t id) { return entry.first < id; });
        for (; at != by_id.end() && at->first == input.link_component_id; ++at)
        {
            if (at->second->outputs.size() > input.link_node_index)
            {
                input.link(at->second->outputs.at(input.link_node_index));
                return;
            }
        }
    };
    // Linking starts only when by_id is complete, so an input can name a block that comes later in
    // the list, or its own block.
    for (const auto* list : {&components, &bridges})
    {
        for (const vx_owned_ptr<c_microprocessor_component_base>& block : *list)
        {
            for (c_microprocessor_logic_node_input* input : block->inputs)
            {
                resolve(*input);
            }
        }
    }
    for (vx_owned_ptr<c_microprocessor_component_base>& bridge : bridges)
    {
        if (bridge->is_bridge_input())
        {
            input_bridges.push_back(bridge.get());
        }
        else if (bridge->is_bridge_output())
        {
            output_bridges.push_back(bridge.get());
        }
    }
}

void c_microprocessor_component_group::reset_blocks()
{
    for (vx_owned_ptr<c_microprocessor_component_base>& block : components)
    {
        block->reset_state();
    }
    for (vx_owned_ptr<c_microprocessor_component_base>& bridge : bridges)
    {
        bridge->reset_state();
    }
    for (vx_owned_ptr<c_microprocessor_component_group>& group : groups)
    {
        group->reset_blocks();
    }
}

void c_microprocessor_component_group::rebuild_blocks()
{
    for (vx_owned_ptr<c_microprocessor_component_base>& block : components)
    {
        block->rebuild_from_properties();
    }
    for (vx_owned_ptr<c_microprocessor_component_base>& bridge : bridges)
    {
        bridge->rebuild_from_properties();
    }
    for (vx_owned_ptr<c_microprocessor_component_group>& group : groups)
    {
        group->rebuild_blocks();
    }
}

// Nested groups receive the caller's properties and script_key unchanged; a group does not put
// itself forward as the properties of its own blocks.
void c_microprocessor_component_group::load_scripts(c_lua_script_property_interface* properties,
                                                    std::int32_t script_key)
{
    for (vx_owned_ptr<c_microprocessor_component_base>& block : components)
    {
        block->load_script(properties, script_key);
    }
    for (vx_owned_ptr<c_microprocessor_component_base>& bridge : bridges)
    {
        bridge->load_script(properties, script_key);
    }
    for (vx_owned_ptr<c_microprocessor_component_group>& group : groups)
    {
        group->load_scripts(properties, script_key);
    }
}

void c_microprocessor_component_group::close_scripts()
{
    for (vx_owned_ptr<c_microprocessor_component_base>& block : components)
    {
        block->close_script();
    }
    for (vx_owned_ptr<c_microprocessor_component_base>& bridge : bridges)
    {
        bridge->close_script();
    }
    for (vx_owned_ptr<c_microprocessor_component_group>& group : groups)
    {
        group->close_scripts();
    }
}

// Groups themselves add nothing: three blocks, two bridges and a nested group of four blocks give
// 9.
std::uint64_t c_microprocessor_component_group::block_count() const
{
    std::uint64_t count = components.size() + bridges.size();
    for (const vx_owned_ptr<c_microprocessor_component_group>& group : groups)
    {
        count += group->block_count();
    }
    return count;
}

void c_microprocessor_component_group::evaluate(microprocessor_tick_args& args)
{
    // Bridges always hold one input and one output pin (index 0).
    for (c_microprocessor_component_base* bridge : input_bridges)
    {
        // No latch happens here, because the input pin must already hold its value: for a nested
        // group the parent latched it earlier in the same tick.
        bridge->inputs.at(0)->copy_to_output(*bridge->outputs.at(0));
    }
    // All latching comes before any block evaluates. If A feeds B, B takes the output A left on
    // the previous tick, wherever the two stand in the list; latching inside the evaluate loop
    // would make the delay depend on list order.
    for (vx_owned_ptr<c_microprocessor_component_base>& block : components)
    {
        for (c_microprocessor_logic_node_input* input : block->inputs)
        {
            if (!input->disabled)
            {
                input->latch();
            }
        }
    }
    // Done before this group's blocks evaluate, so a nested group sees outputs of the same age as
    // the blocks beside it. The loop covers only bridges that refresh_links, called on that nested
    // group, has put in its list.
    for (vx_owned_ptr<c_microprocessor_component_group>& group : groups)
    {
        for (c_microprocessor_component_base* bridge : group->input_bridges)
        {
            bridge->inputs.at(0)->latch();
        }
    }
    for (vx_owned_ptr<c_microprocessor_component_base>& block : components)
    {
        block->evaluate(args);
    }
    for (vx_owned_ptr<c_microprocessor_component_group>& group : groups)
    {
        group->evaluate(args);
    }
    // Runs last so that the latch picks up what blocks and nested groups produced in this tick.
    // Copying before latching would send out the value of the tick before.
    for (c_microprocessor_component_base* bridge : output_bridges)
    {
        c_microprocessor_logic_node_input& input = *bridge->inputs.at(0);
        input.latch();
        input.copy_to_output(*bridge->outputs.at(0));
    }
}

c_microprocessor_component_base*
c_microprocessor_component_group::find_block_by_property_name(const vx_string& name)
{
    // A block whose property name is empty would otherwise match an empty query.
    if (name.view().empty())
    {
        return nullptr;
    }
    for (vx_owned_ptr<c_microprocessor_component_base>& block : components)
    {
        if (block->get_property_name().view() == name.view())
        {
            return block.get();
        }
    }
    // Nested groups are searched only after all blocks of this level, so a name used at both
    // levels resolves to the outer block.
    for (vx_owned_ptr<c_microprocessor_component_group>& group : groups)
    {
        if (c_microprocessor_component_base* found = group->find_block_by_property_name(name))
        {
            return found;
        }
    }
    return nullptr;
}

// A missing name gives 0, which the caller cannot tell from a block whose number is 0;
// find_block_by_property_name can tell them apart.
float c_microprocessor_component_group::get_number(const vx_string& name)
{
    const c_microprocessor_component_base* block = find_block_by_property_name(name);
    return block != nullptr ? block->get_property_number() : 0.0f;
}

vx_string c_microprocessor_component_group::get_text(const vx_string& name)
{
    const c_microprocessor_component_base* block = find_block_by_property_name(name);
    return block != nullptr ? block->get_property_text() : vx_string();
}

// False stands both for a missing block and for a toggle that is off.
bool c_microprocessor_component_group::get_bool(const vx_string& name)
{
    const c_microprocessor_component_base* block = find_block_by_property_name(name);
    return block != nullptr && block->get_toggle_state();
}

// Starts a fresh count at depth 0 and drops the limits on return. A caller that needs the refusal
// reason or the largest id passes its own limits to the other overload.
void c_microprocessor_component_group::serialise(const vx_serialise_context& context, vx_archive& archive,
                                                 vx_xml_node* node)
{
    microprocessor_design_read_limits limits;
    serialise(context, archive, node, limits, 0);
}

void c_microprocessor_component_group::serialise(const vx_serialise_context& context, vx_archive& archive,
                                                 vx_xml_node* node, microprocessor_design_read_limits& limits,
                                                 std::uint32_t depth)
{
    // With both flags set the design goes first, because reading state needs the blocks that the
    // design pass creates. Each pass gets a context without the other's flag, so a block's
    // serialise is asked for one kind of data at a time.
    if (context.test_flag(serialise_flag_configuration))
    {
        serialise_design(group_pass_context(context, serialise_flag_runtime_state), archive, node, limits,
                         depth);
    }
    // A refused design has incomplete lists, so there is nothing dependable to pair the state
    // with.
    if (context.test_flag(serialise_flag_runtime_state) && !limits.refused())
    {
        serialise_state(group_pass_context(context, serialise_flag_configuration), archive, node, limits,
                        depth);
    }
}

void c_microprocessor_component_group::serialise_design(const vx_serialise_context& context,
                                                        vx_archive& archive, vx_xml_node* node,
                                                        microprocessor_design_read_limits& limits,
                                                        std::uint32_t depth)
{
    const bool reading = !archive.is_writing();
    if (reading)
    {
        // A design is read only into an empty group: no list keeps old entries.
        clear();
        // clear leaves data alone, so its input and output lists are emptied separately.
        data.inputs.destroy();
        data.outputs.destroy();
    }
    // Reading and writing share these calls, and their order is the binary layout; moving one
    // makes stored designs unreadable.
    archive.serialise_u32(node, "id", id, 0);
    archive.serialise_vec2(node, "pos", pos, {});
    archive.serialise_child(node, "data", data, false);

    // Every block made counts against the design's cap; past it the read is refused (binary
    // stops at once, XML skips the rest).
    const auto counted = [&limits](auto create)
    {
        return [&limits, create](std::uint32_t type) -> vx_owned_ptr<c_microprocessor_component_base>
        {
            if (limits.refused())
            {
                return {};
            }
            // Tested before the block is made: with 16383 counted one more is created, with 16384
            // the next is refused. Blocks and bridges of all groups share the count.
            if (limits.components >= microprocessor_design_component_limit)
            {
                limits.refuse("more than 16384 blocks and bridges");
                return {};
            }
            vx_owned_ptr<c_microprocessor_component_base> block = create(type);
            // A type that the factory does not know gives null and uses up none of the cap.
            if (block)
            {
                ++limits.components;
            }
            return block;
        };
    };
    // Blocks and bridges number their types separately, so each list needs its own factory; the
    // same type id means different classes in the two.
    archive.serialise_polymorphic_list(context, node, "components", components,
                                       counted(&microprocessor_component_create));
    archive.serialise_polymorphic_list(context, node, "components_bridge", bridges,
                                       counted(&microprocessor_bridge_create));
    if (reading)
    {
        group_track_ids(components, limits);
        group_track_ids(bridges, limits);
    }

    archive.serialise_list(node, "groups", "g", groups,
                           [&](c_microprocessor_component_group& group, vx_xml_node* element)
                           {
                               if (reading)
                               {
                                   // Counted before the comparison, so group 32768 is accepted and
                                   // the next one refused.
                                   ++limits.groups;
                                   if (limits.groups > group_count_limit)
                                   {
                                       limits.refuse("more than 32768 groups");
                                   }
                                   // The root has depth 0 and its direct groups depth 1. Testing
                                   // before the recursive call bounds how deep a read can recurse.
                                   if (depth + 1 > microprocessor_design_group_depth_limit)
                                   {
                                       limits.refuse("groups nested more than 8 deep");
                                   }
                                   // Also catches a refusal raised earlier, by the block lists or
                                   // by a sibling group; refuse keeps the first reason. Lists
                                   // filled before that point are not emptied here, so callers
                                   // check refused() before using the design.
                                   if (limits.refused())
                                   {
                                       // What follows in a binary stream cannot be placed.
                                       if (vx_binary_stream* stream = archive.get_stream())
                                       {
                                           stream->mark_overrun();
                                       }
                                       return;
                                   }
                               }
                               group.serialise_design(context, archive, element, limits, depth + 1);
                           });
}

void c_microprocessor_component_group::serialise_state(const vx_serialise_context& context,
                                                       vx_archive& archive, vx_xml_node* node,
                                                       microprocessor_design_read_limits& limits,
                                                       std::uint32_t depth)
{
    // The binary form has no counts, names or ids, so the lists must match those written in
    // number, order and type. One block more or less shifts everything read after it.
    if (archive.is_binary())
    {
        for (vx_owned_ptr<c_microprocessor_component_base>& block : components)
        {
            block->serialise(context, archive, node);
        }
        for (vx_owned_ptr<c_microprocessor_component_base>& bridge : bridges)
        {
            bridge->serialise(context, archive, node);
        }
        for (vx_owned_ptr<c_microprocessor_component_group>& group : groups)
        {
            group->serialise_state(context, archive, node, limits, depth + 1);
        }
        return;
    }
    vx_xml_document& document = *archive.get_document();
    if (archive.is_writing())
    {
        // Prefix, up to ten digits and the terminator take at most 12 characters.
        char name[16];
        vx_xml_node* list = document.append_element(node, "component_states");
        for (std::uint32_t i = 0; i < components.size(); ++i)
        {
            std::snprintf(name, sizeof(name), "c%u", i);
            archive.serialise_child(context, list, name, *components.at(i));
        }
        list = document.append_element(node, "component_bridge_states");
        for (std::uint32_t i = 0; i < bridges.size(); ++i)
        {
            std::snprintf(name, sizeof(name), "c%u", i);
            archive.serialise_child(context, list, name, *bridges.at(i));
        }
        list = document.append_element(node, "group_states");
        for (std::uint32_t i = 0; i < groups.size(); ++i)
        {
            std::snprintf(name, sizeof(name), "g%u", i);
            // The element is made by hand because the group continues with serialise_state
            // directly, which carries limits and depth along and stays within the state pass.
            vx_xml_node* element = document.append_element(list, name);
            groups.at(i)->serialise_state(context, archive, element, limits, depth + 1);
        }
        return;
    }
    // Matching goes by the number in the name, not by place in the list, so a block without an
    // entry keeps its state and the blocks after it are still paired correctly.
    group_read_state_entries(vx_xml_document::first_child(node, "component_states"), 'c', components.size(),
                             [&](std::uint32_t i, vx_xml_node* element)
                             { components.at(i)->serialise(context, archive, element); });
    group_read_state_entries(
        vx_xml_document::first_child(node, "component_bridge_states"), 'c', bridges.size(),
        [&](std::uint32_t i, vx_xml_node* element) { bridges.at(i)->serialise(context, archive, element); });
    // Recursion follows the groups already in memory, not the nesting of the XML, so surplus "g"
    // entries cannot create groups.
    group_read_state_entries(vx_xml_document::first_child(node, "group_states"), 'g', groups.size(),
                             [&](std::uint32_t i, vx_xml_node* element) {
                                 groups.at(i)->serialise_state(context, archive, element, limits, depth + 1);
                             });
}
