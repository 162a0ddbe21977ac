#pragma once
// c_scene_vehicle_component_door_custom: a piece of a custom door (type 30). The lock piece
// ("custom_door_type" 4) of a frame asks its frame's seal record to lock the panel that lines up
// with it and shows whether one does; the body's seal step does the aligning and locking.
//
// Record, after the extended base's keys:
//   run-time  children "input_bool_1", "output_bool_1"

#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

struct c_vehicle_opening_rect;
struct vehicle_door_seal;

class c_scene_vehicle_component_door_custom : public c_scene_vehicle_component_extended_base
{
public:
    static constexpr std::int32_t lock_type = 4;

    void bind_ports() override;
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::door_custom};
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    // A lock piece with a seal record: the lock request in, the aligned flag out, and the frame's
    // opening open while no panel lines up with it.
    void simulate_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    [[nodiscard]] bool shows_interaction_hint() const override;

    // The seal record of the frame this lock piece belongs to (in its body's `sealing_doors`);
    // set by the vehicle load after the frames are paired, valid until the next build.
    vehicle_door_seal* seal_link = nullptr;
    c_vehicle_logic_slot_input_bool input_bool_1;
    c_vehicle_logic_slot_output_bool output_bool_1;
    // A lock piece: the opening of its frame; valid until the next build.
    c_vehicle_opening_rect* opening = nullptr;
};

static_assert(
    component_types_nest<c_scene_vehicle_component_door_custom, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_door_custom* c_scene_vehicle_component_base::as_door_custom()
{
    return component_cast<c_scene_vehicle_component_door_custom>(this);
}
