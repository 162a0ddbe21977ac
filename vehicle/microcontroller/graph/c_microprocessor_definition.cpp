/*
 * Keeps a design's nodes, blocks and bridges consistent with each other and moves the design
 * through an archive. Blocks are owned by the root group, while nodes and the bridge lists hold
 * plain pointers, so every removal here clears those pointers, then deletes the block, then
 * unlinks the inputs that name its id. A design read goes through serialise and ends in
 * finish_read, which either accepts the result or resets it. serialise does not call
 * link_nodes_to_bridges, which is what gives the nodes their bridge pointers.
 */
#include "vehicle/microcontroller/graph/c_microprocessor_definition.h"

#include "engine/core/vx_log_output.h"
#include "engine/serialise/vehicle_read_limits.h"
#include "vehicle/microcontroller/graph/c_microprocessor_component_bridge.h"
#include "vehicle/microcontroller/graph/microprocessor_design_limits.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace
{

// Nodes of one design: the binary form's list limit.
constexpr std::uint32_t definition_node_limit = 32768;

constexpr std::array<const char*, microprocessor_symbol_rows> definition_symbol_keys = {
    "sym0", "sym1", "sym2",  "sym3",  "sym4",  "sym5",  "sym6",  "sym7",
    "sym8", "sym9", "sym10", "sym11", "sym12", "sym13", "sym14", "sym15"};

void definition_log(vx_log_output* log, const std::string& line)
{
    if (log != nullptr)
    {
        log->write(line.c_str());
    }
}

// Removes every entry with the id, keeping the order of the rest; calls forget on each first.
template <typename Forget>
void definition_delete_with_id(vx_ring_array<vx_owned_ptr<c_microprocessor_component_base>>& list,
                               std::uint32_t component_id, Forget&& forget)
{
    // The index moves on only past an entry that stays, because erasing shifts the next one into
    // its place. Deleting id 5 from 5, 5, 7 erases index 0 twice and then steps over 7.
    for (std::uint32_t i = 0; i < list.size();)
    {
        if (list.at(i)->id == component_id)
        {
            // Has to come before the erase, which destroys the block the pointer refers to.
            forget(list.at(i).get());
            list.erase_at(i);
        }
        else
        {
            ++i;
        }
    }
}

} // namespace

c_microprocessor_definition::c_microprocessor_definition() = default;

c_microprocessor_definition::~c_microprocessor_definition() = default;

void c_microprocessor_definition::reset()
{
    name = vx_string("Microcontroller");
    description = vx_string("No description set.");
    width = 2;
    length = 2;
    nodes.delete_all();
    symbol.fill(0);
    root.clear();
    // New ids are the counter plus 1, so the first is 1 and 0 stays free to mean no bridge or no
    // link.
    id_counter = 0;
    node_id_counter = 0;
}

// The source must be another design, since this one is emptied before the source is written. The
// copy goes through bytes, so no pointer of the source ends up in it; the bridge pointers of its
// nodes still need link_nodes_to_bridges.
bool c_microprocessor_definition::copy_from(c_microprocessor_definition& source)
{
    reset();
    const vx_serialise_context context(nullptr, nullptr, serialise_flags_full);
    vx_array<std::uint8_t> bytes;
    {
        vx_archive writer(e_archive_mode::binary, true);
        source.serialise(context, writer, writer.root());
        if (!writer.copy_output(bytes))
        {
            return false;
        }
    }
    vx_archive reader(e_archive_mode::binary, false);
    if (!reader.load_input(bytes))
    {
        return false;
    }
    return serialise(context, reader, reader.root());
}

c_microprocessor_component_base* c_microprocessor_definition::find_component(std::uint32_t component_id)
{
    for (const auto* list : {&root.components, &root.bridges})
    {
        for (const vx_owned_ptr<c_microprocessor_component_base>& block : *list)
        {
            if (block->id == component_id)
            {
                return block.get();
            }
        }
    }
    return nullptr;
}

void c_microprocessor_definition::link_nodes_to_bridges()
{
    for (vx_owned_ptr<c_microprocessor_node>& node : nodes)
    {
        // Id 0 marks a node that never got a bridge. rebuild_node_bridge sets both its id and its
        // pointer, so the search below is not needed.
        if (node->component_id == 0)
        {
            rebuild_node_bridge(*node);
            continue;
        }
        // Cleared first so that a node whose id matches no bridge ends with null and not with an
        // old address.
        node->bridge = nullptr;
        for (vx_owned_ptr<c_microprocessor_component_base>& bridge : root.bridges)
        {
            if (bridge->id == node->component_id)
            {
                node->bridge = bridge.get();
                break;
            }
        }
    }
    // Comes last so that the bridges created above are already in the list when links are
    // resolved.
    root.refresh_links();
}

void c_microprocessor_definition::rebuild_node_bridge(c_microprocessor_node& node)
{
    // The old bridge's place is read before the bridge is deleted, so the new one appears at the
    // same spot. Without an old bridge it is the zero position.
    vx_vec2 position{};
    for (vx_owned_ptr<c_microprocessor_component_base>& bridge : root.bridges)
    {
        if (bridge->id == node.component_id)
        {
            position = bridge->pos;
            break;
        }
    }
    // A node without a bridge has nothing to delete, and id 0 must not be used to search for
    // blocks.
    if (node.component_id != 0)
    {
        delete_root_components(node.component_id);
        unlink_inputs_naming(node.component_id, nullptr);
    }
    vx_owned_ptr<c_microprocessor_component_base> bridge =
        microprocessor_bridge_create_for_node(node.mode, node.type);
    if (!bridge)
    {
        // The node keeps its old id here, although the bridge with that id is gone.
        return;
    }
    ++id_counter;
    bridge->id = id_counter;
    bridge->pos = position;
    node.component_id = id_counter;
    // The plain pointer is taken before the move below; ownership passes to the list while the
    // bridge itself stays at the same address.
    node.bridge = bridge.get();
    root.bridges.push_back(std::move(bridge));
}

void c_microprocessor_definition::remove_node(std::uint32_t node_id)
{
    for (std::uint32_t i = 0; i < nodes.size(); ++i)
    {
        if (nodes.at(i)->id != node_id)
        {
            continue;
        }
        const std::uint32_t component_id = nodes.at(i)->component_id;
        if (component_id != 0)
        {
            delete_root_components(component_id);
            unlink_inputs_naming(component_id, nullptr);
        }
        // Erased last, since deleting the bridge walks the nodes to clear their pointers. Only the
        // first match goes, so the loop ends before the shifted index matters.
        nodes.erase_at(i);
        return;
    }
}

void c_microprocessor_definition::remove_component(std::uint32_t component_id,
                                                   vx_ring_array<microprocessor_link_undo_record>* undo)
{
    // Deleting first means that the removed block's own inputs, including any linked to itself,
    // are not recorded for undo.
    delete_root_components(component_id);
    unlink_inputs_naming(component_id, undo);
}

void c_microprocessor_definition::forget_block(const c_microprocessor_component_base* block)
{
    // Blocks are compared by address, not by id, so another block with the same id keeps its
    // pointers until its own turn.
    for (vx_owned_ptr<c_microprocessor_node>& node : nodes)
    {
        if (node->bridge == block)
        {
            node->bridge = nullptr;
        }
    }
    for (auto* list : {&root.input_bridges, &root.output_bridges})
    {
        for (std::uint32_t i = 0; i < list->size();)
        {
            if (list->at(i) == block)
            {
                list->erase_at(i);
            }
            else
            {
                ++i;
            }
        }
    }
}

void c_microprocessor_definition::delete_root_components(std::uint32_t component_id)
{
    const auto forget = [this](const c_microprocessor_component_base* block) { forget_block(block); };
    definition_delete_with_id(root.components, component_id, forget);
    definition_delete_with_id(root.bridges, component_id, forget);
}

void c_microprocessor_definition::unlink_inputs_naming(std::uint32_t component_id,
                                                       vx_ring_array<microprocessor_link_undo_record>* undo)
{
    // An unlinked input also holds 0, so without this return every such input would count as a
    // match and be recorded.
    if (component_id == 0)
    {
        return;
    }
    for (auto* list : {&root.components, &root.bridges})
    {
        for (vx_owned_ptr<c_microprocessor_component_base>& block : *list)
        {
            bool changed = false;
            for (c_microprocessor_logic_node_input* input : block->inputs)
            {
                if (input->link_component_id != component_id)
                {
                    continue;
                }
                // Recorded before the link is zeroed, as the old target is lost after that.
                if (undo != nullptr)
                {
                    undo->push_back({block->id, static_cast<std::uint32_t>(input->index),
                                     input->link_component_id, input->link_node_index});
                }
                input->link_component_id = 0;
                input->link_node_index = 0;
                // Runs after both fields are zeroed, so the input is resolved as unlinked and does
                // not go on using the removed block.
                root.resolve_input_link(*input);
                changed = true;
            }
            // One rebuild per block, however many of its inputs were cut. Without an editor
            // context no label is touched.
            if (changed && ui_context != nullptr && !block->is_bridge())
            {
                const auto& catalogue = microprocessor_block_definitions_get();
                if (block->get_type() < catalogue.size())
                {
                    block->build_label(catalogue.at(block->get_type()).name);
                }
            }
        }
    }
}

bool c_microprocessor_definition::serialise(const vx_serialise_context& context, vx_archive& archive,
                                            vx_xml_node* element, vx_log_output* log)
{
    const bool design_pass = context.test_flag(serialise_flag_configuration);
    const bool reading = !archive.is_writing();
    if (design_pass)
    {
        archive.serialise_string(element, "name", name, "");
        archive.serialise_string(element, "description", description, "");
        // The sides are signed but stored as u32, so they pass through a copy in both directions.
        // A stored 0xffffffff becomes -1, which the geometry later clamps to 0.
        auto stored_width = static_cast<std::uint32_t>(width);
        auto stored_length = static_cast<std::uint32_t>(length);
        archive.serialise_u32(element, "width", stored_width, 0);
        archive.serialise_u32(element, "length", stored_length, 0);
        width = static_cast<std::int32_t>(stored_width);
        length = static_cast<std::int32_t>(stored_length);
        archive.serialise_u32(element, "id_counter", id_counter, 0);
        // The default is the counter handled one line earlier, so the order matters: a record with
        // id_counter 40 and no node counter gives 40 for both.
        archive.serialise_u32(element, "id_counter_node", node_id_counter, id_counter);
        archive.serialise_u8(element, "transform_index", mirror_flags, 0);
        for (std::uint32_t row = 0; row < microprocessor_symbol_rows; ++row)
        {
            archive.serialise_u32(element, definition_symbol_keys.at(row), symbol.at(row), 0);
        }
        if (reading)
        {
            nodes.delete_all();
        }
        archive.serialise_list(context, element, "nodes", "n", nodes);
    }
    microprocessor_design_read_limits limits;
    // Checked after the list is read and before the group. A refusal here skips the group and is
    // carried on to finish_read.
    if (reading && design_pass && nodes.size() > definition_node_limit)
    {
        limits.refuse("more than 32768 nodes");
    }
    if (!limits.refused())
    {
        archive.serialise_child(
            element, "group", [&](vx_xml_node* node) { root.serialise(context, archive, node, limits, 0); },
            false);
    }
    if (!reading)
    {
        return true;
    }
    if (!design_pass)
    {
        // Runtime values only: the design itself stays whatever the state holds.
        return !archive.overrun();
    }
    // The reason is picked by looking for "deep" in the refusal text, so the wording of the
    // nesting refusal must keep that word. "more than 32768 nodes" lacks it and gives the message
    // about caps.
    if (limits.refused() && current_vehicle_read_limits() != nullptr)
    {
        // A vehicle read from outside names why it was refused.
        current_vehicle_read_limits()->refuse(std::string_view(limits.refusal).find("deep") !=
                                                      std::string_view::npos
                                                  ? "a microcontroller is nested deeper than 8"
                                                  : "a microcontroller design is over its caps");
    }
    return finish_read(archive, limits, log);
}

bool c_microprocessor_definition::finish_read(vx_archive& archive,
                                              const microprocessor_design_read_limits& limits,
                                              vx_log_output* log)
{
    const char* refusal = limits.refusal;
    // A limit refusal takes precedence over an overrun, so the log names the first cause.
    if (refusal == nullptr && archive.overrun())
    {
        refusal = "the binary form ends early or holds an unknown block type";
    }
    if (refusal != nullptr)
    {
        // The fields read so far are dropped, so a refused read does not leave half a design
        // behind.
        reset();
        if (vx_binary_stream* stream = archive.get_stream())
        {
            // Marking the stream lets whoever reads on from it see the failure too, even if the
            // false result is not passed up.
            stream->mark_overrun();
        }
        definition_log(log, std::string("[microcontroller] design refused: ") + refusal + "\n");
        return false;
    }
    // Keeps new ids unique: with a counter of 5 and a held id of 9 the counter becomes 9 and the
    // next block gets 10. Left at 5, the fourth new block would get 9 again.
    if (limits.largest_id > id_counter)
    {
        definition_log(log, "[microcontroller] design id counter " + std::to_string(id_counter) +
                                " raised to the largest id held, " + std::to_string(limits.largest_id) +
                                "\n");
        id_counter = limits.largest_id;
    }
    return true;
}
