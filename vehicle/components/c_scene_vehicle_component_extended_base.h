#pragma once
// c_scene_vehicle_component_extended_base: a dynamic component with ports and couplings. It owns
// the six port lists and the coupling list (not what they point at: ports are members of the
// concrete class) and answers the port and coupling slots from them. Until a class builds its own,
// the coupling list holds one entry per definition coupling, made when the definition is set.

#include "engine/core/vx_ring_array.h"
#include "vehicle/components/c_component_slot_lists.h"
#include "vehicle/components/c_component_stand_in_ports.h"
#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"
#include "vehicle/components/vehicle_compartment_map.h"
#include "vehicle/components/vehicle_component_coupling.h"

#include <cstdint>
#include <deque>

class c_scene_vehicle_component_extended_base : public c_scene_vehicle_component_dynamic_base
{
public:
    // The ids of this class and of the classes derived from it.
    static constexpr vehicle_component_type_set component_types =
        vehicle_component_type_set::every_class().without(
            {e_vehicle_component_type::block, e_vehicle_component_type::buoyancy,
             e_vehicle_component_type::transmission_line, e_vehicle_component_type::basic,
             e_vehicle_component_type::ladder});
    // destroy: also frees the seven lists.
    ~c_scene_vehicle_component_extended_base() override;

    // The entry of the matching list, or null for an index not below its count.
    [[nodiscard]] std::uint32_t get_logic_slot_count() const override;
    [[nodiscard]] c_vehicle_logic_slot* get_logic_slot(std::uint32_t index) override;
    [[nodiscard]] std::uint32_t get_fluid_slot_count() const override;
    [[nodiscard]] c_vehicle_fluid_slot* get_fluid_slot(std::uint32_t index) override;
    [[nodiscard]] std::uint32_t get_torque_slot_count() const override;
    [[nodiscard]] c_vehicle_torque_slot* get_torque_slot(std::uint32_t index) override;
    [[nodiscard]] std::uint32_t get_electric_slot_count() const override;
    [[nodiscard]] c_vehicle_electric_slot* get_electric_slot(std::uint32_t index) override;
    [[nodiscard]] std::uint32_t get_rope_slot_count() const override;
    [[nodiscard]] c_vehicle_rope_slot* get_rope_slot(std::uint32_t index) override;
    [[nodiscard]] std::uint32_t get_sail_slot_count() const override;
    [[nodiscard]] c_vehicle_sail_slot* get_sail_slot(std::uint32_t index) override;
    [[nodiscard]] std::uint32_t get_coupling_count() const override;
    [[nodiscard]] vehicle_component_coupling* get_coupling(std::uint32_t index) override;
    // The base record, "custom_name", then (configuration) `register_ports` and `build_parts`
    // when reading and "logic_slots": in XML one "slot" per logic port, in binary a u32 count and
    // the ports. A binary count above the component's own ports marks the stream failed (port
    // records differ in size, so the rest cannot be placed). Then the kept keys.
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    // Also makes one unpaired coupling entry per definition coupling (none without a definition).
    void set_definition(c_component_definition* new_definition) override;
    // Until a class declares its own ports: the stand-in ports of the definition's nodes.
    void bind_ports() override;
    void register_ports() override;
    // Logic ports: `reset_value`, then `disconnect_all`; fluid: no network, demand 1, flow 0;
    // torque: no network, mass, demand, flow, network mass and partner 0, factor and ratio 1;
    // electric, rope and sail: no network.
    void reset_ports() override;
    // Before the networks are rebuilt: no network anywhere; fluid demand and flow, torque mass,
    // demand and flow 0.
    void clear_port_values() override;
    // Each electric port's `emp` down by one when above 0; true while one stays above 0.
    bool decrement_port_counters() override;
    // Each electric port's `emp` up by the amount (a raise marks the body's ports disturbed).
    void add_port_counters(std::int32_t amount) override;
    // One line per port with a node (component_port_info_lines).
    [[nodiscard]] vx_string get_info_lines(const vehicle_game_settings& settings) const override;

    // The compartment at the definition offset `offset` (mirrored by the definition's mirror
    // flags, then turned by the orientation from `voxel_position`), or null: no entry in the map,
    // or an index not below the list's count.
    [[nodiscard]] c_vehicle_compartment* find_compartment(const vehicle_compartment_voxel_map& map,
                                                          const vehicle_compartment_list& list,
                                                          const vx_vec3i& offset) const;
    // The same, also giving the index found in the map (left untouched when there is none).
    [[nodiscard]] c_vehicle_compartment* find_compartment_entry(const vehicle_compartment_voxel_map& map,
                                                                const vehicle_compartment_list& list,
                                                                const vx_vec3i& offset,
                                                                std::uint32_t& index) const;
    c_component_slot_lists slot_lists;
    vx_ring_array<vehicle_component_coupling*> couplings;
    c_component_stand_in_ports stand_in_ports;
    // The entries `couplings` points at; a deque keeps them in place.
    std::deque<vehicle_component_coupling> coupling_entries;

protected:
    // One unpaired coupling entry per definition coupling, in place of any kept before (none
    // without a definition).
    void rebuild_couplings();

private:
    void serialise_logic_slots(std::uint32_t flags, vx_archive& archive, vx_xml_node* element);
    void clear_link_networks();
};

static_assert(
    component_types_nest<c_scene_vehicle_component_extended_base, c_scene_vehicle_component_dynamic_base>);
