#pragma once
// c_microprocessor_component_group: the logic graph of a design: its blocks in evaluation order,
// its pin bridges in order of creation and its nested groups. It owns all three. The input and
// output bridge lists only refer to bridges of this group; `refresh_links` rebuilds them.
//
// One evaluation tick:
//   1. each input bridge copies its input pin (pulled from the vehicle) to its output pin;
//   2. every block latches its enabled inputs from their linked outputs;
//   3. each nested group's input bridges latch their input pins;
//   4. every block evaluates;
//   5. each nested group runs its own tick;
//   6. each output bridge latches its input pin and copies it to its output pin.
// So a block-to-block link delays a value by one tick, and a vehicle input reaches the first
// blocks, and the last blocks a vehicle output, in the same tick. The tick allocates nothing.
//
// Record, design pass: "id", "pos", "data" (the group's block definition), "components" and
// "components_bridge" (polymorphic lists by block and bridge type), "groups" (entries "g").
// State pass: "component_states", "component_bridge_states" and "group_states", whose entries
// "c%u" and "g%u" pair with the i-th block, bridge and group already read. Binary: the design pass
// as id, position, definition, the two lists with u32 counts and the groups with a u16 count; the
// state pass as every block's, bridge's and group's state in order, without counts.
//
// Only the root group's links are resolved: nested groups are read, kept, written and evaluated,
// but their blocks' inputs stay unlinked.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_serialise_context.h"
#include "vehicle/microcontroller/graph/c_lua_script_property_interface.h"
#include "vehicle/microcontroller/graph/c_microprocessor_component_base.h"
#include "vehicle/microcontroller/graph/microprocessor_block_catalogue.h"
#include "vehicle/microcontroller/graph/microprocessor_tick_args.h"

#include <cstdint>

// What one design read has taken so far, against the design caps; a read that passes a cap is
// refused whole.
struct microprocessor_design_read_limits
{
    // Blocks and bridges in all groups.
    std::uint32_t components = 0;
    // Nested groups in all groups.
    std::uint32_t groups = 0;
    // The largest block or bridge id read.
    std::uint32_t largest_id = 0;
    // Why the read was refused; null while it is not.
    const char* refusal = nullptr;

    [[nodiscard]] bool refused() const { return refusal != nullptr; }
    void refuse(const char* reason)
    {
        if (refusal == nullptr)
        {
            refusal = reason;
        }
    }
};

class c_microprocessor_component_group final : public c_lua_script_property_interface
{
public:
    c_microprocessor_component_group();
    ~c_microprocessor_component_group();
    // Blocks refer to each other by address.
    c_microprocessor_component_group(const c_microprocessor_component_group&) = delete;
    c_microprocessor_component_group& operator=(const c_microprocessor_component_group&) = delete;

    // Deletes every block, bridge and nested group and empties the bridge lists.
    void clear();

    // Resolves every input of this group's blocks and bridges and rebuilds the input and output
    // bridge lists (this group only).
    void refresh_links();
    // Points the input at the output it names: the first block, else the first bridge, with that
    // id and enough outputs; unlinked when there is none or the output is of another kind.
    void resolve_input_link(c_microprocessor_logic_node_input& input);
    // reset_state, rebuild_from_properties, load_script and close_script on every block, then
    // every bridge, then every nested group.
    void reset_blocks();
    void rebuild_blocks();
    void load_scripts(c_lua_script_property_interface* properties, std::int32_t script_key);
    void close_scripts();
    // One evaluation tick (steps 1 to 6 above).
    void evaluate(microprocessor_tick_args& args);
    // Blocks and bridges of this group and every nested group.
    [[nodiscard]] std::uint64_t block_count() const;
    // The first block, in this group and then depth first in its nested groups, whose property name
    // equals the name byte for byte; null for the empty name or no match. Bridges are not searched.
    [[nodiscard]] c_microprocessor_component_base* find_block_by_property_name(const vx_string& name);

    [[nodiscard]] float get_number(const vx_string& name) override;
    [[nodiscard]] vx_string get_text(const vx_string& name) override;
    [[nodiscard]] bool get_bool(const vx_string& name) override;

    // Both passes as the context's flags say. Reading a design pass replaces the lists.
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node);
    // The same, keeping a design read within the caps: `depth` is this group's nesting below the
    // root group (0 for the root).
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node,
                   microprocessor_design_read_limits& limits, std::uint32_t depth);

    // 0 for the root group.
    std::uint32_t id = 0;
    // Place on the design editor's grid.
    vx_vec2 pos;
    // The group seen as a block (empty for the root group).
    microprocessor_block_definition data;
    // Blocks in evaluation order.
    vx_ring_array<vx_owned_ptr<c_microprocessor_component_base>> components;
    // Bridges in order of creation.
    vx_ring_array<vx_owned_ptr<c_microprocessor_component_base>> bridges;
    vx_ring_array<vx_owned_ptr<c_microprocessor_component_group>> groups;
    // Bridges of this group (not owned), rebuilt by refresh_links.
    vx_ring_array<c_microprocessor_component_base*> input_bridges;
    vx_ring_array<c_microprocessor_component_base*> output_bridges;

private:
    void serialise_design(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node,
                          microprocessor_design_read_limits& limits, std::uint32_t depth);
    void serialise_state(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node,
                         microprocessor_design_read_limits& limits, std::uint32_t depth);
};
