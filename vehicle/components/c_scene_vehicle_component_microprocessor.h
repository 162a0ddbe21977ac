#pragma once
// c_scene_vehicle_component_microprocessor: the microcontroller component (type 37). It holds one
// design by value; the design's valid nodes become its logic ports, each node's bridge is bound to
// its port, and each tick the design is evaluated once between pulling the inputs and pushing the
// outputs, subject to the damage.
//
// Ports are numbered by kind and direction in node order: nodes [number input A, on/off output B,
// number input C] give the ports [B, A, C].
//
// Damage: 0 runs; 1 runs intermittently by the damage phase ((7x + 11y + 13z + 31744) mod 30 of the
// voxel position) and the saved counter; 2 and more is off. While off, every output port is cleared
// and nothing is evaluated; inputs and the blocks' state keep their values.
//
// Record: the design as child "microprocessor_definition" (refreshed when the design pass is read),
// the base's keys, then in the state pass the held values of the on/off, number and composite ports
// ("ib%u", "ob%u", "if%u", "of%u", "ic%u", "oc%u", each dropped when empty; binary in the same order
// without names) and "damage_counter" (u32, default 0). A read width or length above 32 becomes 32.
//
// Threads: the design is read, refreshed and given its ports wherever the vehicle loads; none of that
// starts a script. Scripts start at bind_named_parts and close at unbind_named_parts, on the tick.

#include "definitions/c_component_definition.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"
#include "vehicle/microcontroller/graph/c_microprocessor_definition.h"

#include <array>
#include <cstdint>

class c_scene_vehicle_component_microprocessor : public c_scene_vehicle_component_extended_base
{
public:
    c_scene_vehicle_component_microprocessor();
    ~c_scene_vehicle_component_microprocessor() override;

    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::microprocessor};

    // The base's, then the design refreshed for the definition's mirror flags.
    void set_definition(c_component_definition* new_definition) override;
    // The damage phase from the voxel position.
    void bind_ports() override;
    // 4 x (corner + top corner) + (2 (w + l) - 4) x (edge + top edge) + (w - 1)(l - 1) x top of the
    // piece meshes' index counts (0 for a piece not loaded), w and l clamped to 1..32.
    [[nodiscard]] std::uint32_t get_definition_value(bool alternative) const override;
    // The first derived logic node at the position, else null.
    [[nodiscard]] c_definition_logic_node* find_port_entry(const vx_vec3i& position) override;
    // The n-th derived logic node of the type (and mode, except for power, fluid and electric).
    [[nodiscard]] c_definition_logic_node* find_port_entry_by_key(std::uint32_t index, e_logic_node_mode mode,
                                                                  e_logic_node_type type) override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    // Over the design's surfaces, the direction turned into the component's frame.
    [[nodiscard]] c_definition_surface* find_surface(const vx_vec3i& position,
                                                     std::int32_t direction) override;
    [[nodiscard]] bool has_buoyancy_surface(const vx_vec3i& position, std::int32_t direction) override;
    [[nodiscard]] bool find_surface_index(const vx_vec3i& position, std::int32_t direction,
                                          std::uint32_t& index) override;
    // The number of design surfaces.
    [[nodiscard]] std::uint32_t get_surface_count() const override;
    // (min(0, s (w - 1)), 0, min(0, t (l - 1))) and the max, s and t -1 when the definition's mirror
    // bit 0 (x) or bit 2 (z) is set.
    [[nodiscard]] vx_vec3i get_voxel_min() const override;
    [[nodiscard]] vx_vec3i get_voxel_max() const override;
    // Width x length.
    [[nodiscard]] float get_mass() const override;
    // The design's name.
    [[nodiscard]] vx_string get_display_name() const override;
    [[nodiscard]] vx_string get_display_name_copy() const override;

    void component_build_hook(std::uint32_t key) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    void reset_runtime() override;
    [[nodiscard]] bool shows_interaction_hint() const override;
    [[nodiscard]] vx_string format_value(float argument, std::int32_t detail,
                                         const vehicle_game_settings& settings) const override;
    // rebuild_blocks, then load_scripts with the root group and the script key.
    void bind_named_parts(c_named_part_context& context) override;
    void unbind_named_parts() override;

    // Links, geometry, mirror flags, then the two flags (only ever set here).
    void refresh_from_design();
    // The ten port lists from the design's derived logic nodes.
    void build_ports();
    // One tick of the design with the given arguments, by the damage (the host's simulate_tick).
    void run_tick(microprocessor_tick_args& args);
    // Whether the damage cycle lets the chip run this tick (advances the counter at damage 1).
    [[nodiscard]] bool advance_damage_cycle();
    // Every output port's held value cleared.
    void clear_outputs();

    // The voxels the component occupies and the faces that bound air: the design's.
    [[nodiscard]] const vx_ring_array<c_definition_voxel>& get_voxels() const;
    [[nodiscard]] const vx_ring_array<vx_owned_ptr<c_definition_surface>>& get_buoyancy_surfaces() const;
    // The design's width x length, in floating point.
    [[nodiscard]] float design_mass() const;

    template <typename Port>
    using port_list = vx_ring_array<vx_owned_ptr<Port>>;
    c_microprocessor_definition design;
    port_list<c_vehicle_logic_slot_input_bool> on_off_inputs;
    port_list<c_vehicle_logic_slot_output_bool> on_off_outputs;
    port_list<c_vehicle_logic_slot_input_f32> number_inputs;
    port_list<c_vehicle_logic_slot_output_f32> number_outputs;
    port_list<c_vehicle_logic_slot_input_composite> composite_inputs;
    port_list<c_vehicle_logic_slot_output_composite> composite_outputs;
    port_list<c_vehicle_logic_slot_input_video> video_inputs;
    port_list<c_vehicle_logic_slot_output_video> video_outputs;
    port_list<c_vehicle_logic_slot_input_audio> audio_inputs;
    port_list<c_vehicle_logic_slot_output_audio> audio_outputs;
    // A slider, selector, toggle, number or text property block in the root group.
    bool has_property_inputs = false;
    // A number output, on/off output or Lua script block in the root group.
    bool has_display_outputs = false;
    // Given by the body when it is built; handed to the Lua script blocks.
    std::uint32_t script_key = 0;
    // Position in the on/off cycle of a damaged chip.
    std::uint32_t damage_counter = 0;
    // 0 to 29.
    std::uint32_t damage_phase = 0;
    // Set when a read width or length above 32 was clamped; the loader reports it.
    bool size_clamped = false;
    // True while the scripts are started (bind_named_parts to unbind_named_parts).
    bool scripts_bound = false;
    // Its turn among the vehicle's microcontrollers when they step every few ticks (the load
    // numbers them in order).
    std::uint32_t logic_phase = 0;

private:
    // The thread that started the scripts.
    std::uint64_t m_scripts_thread = 0;

    [[nodiscard]] std::int64_t find_design_surface(bool buoyancy, const vx_vec3i& position,
                                                   std::int32_t direction) const;
    void bind_bridges();
};

static_assert(
    component_types_nest<c_scene_vehicle_component_microprocessor, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_microprocessor* c_scene_vehicle_component_base::as_microprocessor()
{
    return component_cast<c_scene_vehicle_component_microprocessor>(this);
}

// The damage phase of a voxel position: (7x + 11y + 13z + 31744) mod 30 in unsigned 32 bits.
[[nodiscard]] std::uint32_t microprocessor_damage_phase(const vx_vec3i& position);
