/*
 * Turns a component type id into a new object of the matching class and, given a definition and a
 * placement, sets that object up. The id indexes a table of constructor functions, so creation
 * needs no switch over types. `create_component` builds on `create_component_by_type`: it takes
 * the bare object, gives it its place, body and definition, then runs the setup steps in a fixed
 * order, with two more for dynamic components. Both hand ownership to the caller and return null
 * for an id without a class, so callers must test the result.
 */
#include "vehicle/components/component_factory.h"

#include "definitions/c_component_definition.h"
#include "vehicle/components/c_scene_vehicle_component_basic.h"
#include "vehicle/components/c_scene_vehicle_component_basic_dynamic.h"
#include "vehicle/components/c_scene_vehicle_component_block.h"
#include "vehicle/components/c_scene_vehicle_component_buoyancy.h"
#include "vehicle/components/c_scene_vehicle_component_button.h"
#include "vehicle/components/c_scene_vehicle_component_camera.h"
#include "vehicle/components/c_scene_vehicle_component_composite.h"
#include "vehicle/components/c_scene_vehicle_component_connector.h"
#include "vehicle/components/c_scene_vehicle_component_door.h"
#include "vehicle/components/c_scene_vehicle_component_door_custom.h"
#include "vehicle/components/c_scene_vehicle_component_door_dock.h"
#include "vehicle/components/c_scene_vehicle_component_door_manual.h"
#include "vehicle/components/c_scene_vehicle_component_door_manual_sliding.h"
#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"
#include "vehicle/components/c_scene_vehicle_component_electric.h"
#include "vehicle/components/c_scene_vehicle_component_engine.h"
#include "vehicle/components/c_scene_vehicle_component_fire.h"
#include "vehicle/components/c_scene_vehicle_component_flare_launcher.h"
#include "vehicle/components/c_scene_vehicle_component_force_emitter.h"
#include "vehicle/components/c_scene_vehicle_component_friction_block.h"
#include "vehicle/components/c_scene_vehicle_component_gyro.h"
#include "vehicle/components/c_scene_vehicle_component_handle.h"
#include "vehicle/components/c_scene_vehicle_component_heater.h"
#include "vehicle/components/c_scene_vehicle_component_indicator.h"
#include "vehicle/components/c_scene_vehicle_component_inventory.h"
#include "vehicle/components/c_scene_vehicle_component_jet_engine.h"
#include "vehicle/components/c_scene_vehicle_component_ladder.h"
#include "vehicle/components/c_scene_vehicle_component_light.h"
#include "vehicle/components/c_scene_vehicle_component_light_dynamic.h"
#include "vehicle/components/c_scene_vehicle_component_logic_gate.h"
#include "vehicle/components/c_scene_vehicle_component_magall.h"
#include "vehicle/components/c_scene_vehicle_component_microprocessor.h"
#include "vehicle/components/c_scene_vehicle_component_modular_engine.h"
#include "vehicle/components/c_scene_vehicle_component_monitor.h"
#include "vehicle/components/c_scene_vehicle_component_multibody.h"
#include "vehicle/components/c_scene_vehicle_component_no_sleep.h"
#include "vehicle/components/c_scene_vehicle_component_nuclear.h"
#include "vehicle/components/c_scene_vehicle_component_oil_rig.h"
#include "vehicle/components/c_scene_vehicle_component_parachute.h"
#include "vehicle/components/c_scene_vehicle_component_pump.h"
#include "vehicle/components/c_scene_vehicle_component_radar.h"
#include "vehicle/components/c_scene_vehicle_component_rope_hook.h"
#include "vehicle/components/c_scene_vehicle_component_rudder.h"
#include "vehicle/components/c_scene_vehicle_component_rx.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "vehicle/components/c_scene_vehicle_component_sign.h"
#include "vehicle/components/c_scene_vehicle_component_ski.h"
#include "vehicle/components/c_scene_vehicle_component_solid_rocket.h"
#include "vehicle/components/c_scene_vehicle_component_sonar.h"
#include "vehicle/components/c_scene_vehicle_component_steam.h"
#include "vehicle/components/c_scene_vehicle_component_tool.h"
#include "vehicle/components/c_scene_vehicle_component_torque.h"
#include "vehicle/components/c_scene_vehicle_component_train.h"
#include "vehicle/components/c_scene_vehicle_component_transmission_line.h"
#include "vehicle/components/c_scene_vehicle_component_water.h"
#include "vehicle/components/c_scene_vehicle_component_weapon.h"
#include "vehicle/components/c_scene_vehicle_component_wheel.h"
#include "vehicle/components/c_scene_vehicle_component_wheel_advanced.h"
#include "vehicle/components/c_scene_vehicle_component_winch.h"

#include <array>

namespace
{
using component_constructor = c_scene_vehicle_component_base* (*)();

// Gives every class the same plain function signature, so that one table can hold them all. T must
// derive from the component base and be constructible without arguments. The table below is read
// by position: ids 15 and 23 are the null entries, and inserting or dropping a line in the middle
// would shift every later id to another class. An entry left off the end would compile and read as
// null.
template <typename T>
c_scene_vehicle_component_base* construct()
{
    return new T();
}

// Index = type id; null for the unassigned ids.
constexpr std::array<component_constructor, 60> k_constructors = {
    &construct<c_scene_vehicle_component_block>,
    &construct<c_scene_vehicle_component_seat>,
    &construct<c_scene_vehicle_component_force_emitter>,
    &construct<c_scene_vehicle_component_buoyancy>,
    &construct<c_scene_vehicle_component_wheel>,
    &construct<c_scene_vehicle_component_engine>,
    &construct<c_scene_vehicle_component_transmission_line>,
    &construct<c_scene_vehicle_component_multibody>,
    &construct<c_scene_vehicle_component_button>,
    &construct<c_scene_vehicle_component_basic>,
    &construct<c_scene_vehicle_component_light>,
    &construct<c_scene_vehicle_component_light_dynamic>,
    &construct<c_scene_vehicle_component_basic_dynamic>,
    &construct<c_scene_vehicle_component_door>,
    &construct<c_scene_vehicle_component_gyro>,
    nullptr,
    &construct<c_scene_vehicle_component_logic_gate>,
    &construct<c_scene_vehicle_component_connector>,
    &construct<c_scene_vehicle_component_rudder>,
    &construct<c_scene_vehicle_component_ladder>,
    &construct<c_scene_vehicle_component_winch>,
    &construct<c_scene_vehicle_component_indicator>,
    &construct<c_scene_vehicle_component_handle>,
    nullptr,
    &construct<c_scene_vehicle_component_water>,
    &construct<c_scene_vehicle_component_pump>,
    &construct<c_scene_vehicle_component_fire>,
    &construct<c_scene_vehicle_component_magall>,
    &construct<c_scene_vehicle_component_sign>,
    &construct<c_scene_vehicle_component_door_dock>,
    &construct<c_scene_vehicle_component_door_custom>,
    &construct<c_scene_vehicle_component_electric>,
    &construct<c_scene_vehicle_component_inventory>,
    &construct<c_scene_vehicle_component_torque>,
    &construct<c_scene_vehicle_component_jet_engine>,
    &construct<c_scene_vehicle_component_parachute>,
    &construct<c_scene_vehicle_component_train>,
    &construct<c_scene_vehicle_component_microprocessor>,
    &construct<c_scene_vehicle_component_composite>,
    &construct<c_scene_vehicle_component_heater>,
    &construct<c_scene_vehicle_component_ski>,
    &construct<c_scene_vehicle_component_wheel_advanced>,
    &construct<c_scene_vehicle_component_camera>,
    &construct<c_scene_vehicle_component_monitor>,
    &construct<c_scene_vehicle_component_weapon>,
    &construct<c_scene_vehicle_component_rx>,
    &construct<c_scene_vehicle_component_no_sleep>,
    &construct<c_scene_vehicle_component_solid_rocket>,
    &construct<c_scene_vehicle_component_rope_hook>,
    &construct<c_scene_vehicle_component_flare_launcher>,
    &construct<c_scene_vehicle_component_door_manual>,
    &construct<c_scene_vehicle_component_door_manual_sliding>,
    &construct<c_scene_vehicle_component_modular_engine>,
    &construct<c_scene_vehicle_component_steam>,
    &construct<c_scene_vehicle_component_nuclear>,
    &construct<c_scene_vehicle_component_friction_block>,
    &construct<c_scene_vehicle_component_radar>,
    &construct<c_scene_vehicle_component_sonar>,
    &construct<c_scene_vehicle_component_tool>,
    &construct<c_scene_vehicle_component_oil_rig>,
};
} // namespace

// The object comes back as its constructor left it, with no definition, position or body set;
// `create_component` adds those.
std::unique_ptr<c_scene_vehicle_component_base> create_component_by_type(std::uint32_t type)
{
    // The range test must come first, because indexing the array does no bounds check of its own.
    // The table has 60 entries, so id 59 is the last that can find a class and id 60 stops here.
    if (type >= k_constructors.size() || k_constructors[type] == nullptr)
    {
        return nullptr;
    }
    // The raw pointer goes straight into its owner, so it is freed if a later setup step throws.
    // It is deleted as a base pointer, which relies on the base class having a virtual destructor.
    return std::unique_ptr<c_scene_vehicle_component_base>(k_constructors[type]());
}

std::unique_ptr<c_scene_vehicle_component_base>
create_component(c_component_definition& definition, const c_vehicle_component_placement& placement,
                 std::uint32_t body_id)
{
    // A negative type wraps to a large id and finds no class.
    std::unique_ptr<c_scene_vehicle_component_base> component =
        create_component_by_type(static_cast<std::uint32_t>(definition.type));
    // A type of -1 arrives as 4294967295, fails the range test and ends here, before anything is
    // written to a component.
    if (component == nullptr)
    {
        return nullptr;
    }
    // Position, body and body id are set before the first setup call, so the steps below can read
    // them from the component.
    component->voxel_position = placement.voxel_position;
    component->body = placement.body;
    component->body_id = body_id;
    // The component gets the address of the caller's definition; no copy is made here. The steps
    // after this take no definition argument, so whatever they need of it has to be reachable
    // through the component by now.
    component->set_definition(&definition);
    component->bind_ports();
    // Sizing comes before colouring, so that the colour call finds the entries it is to fill.
    component->resize_surface_colours();
    // All 32 bits are set, which puts every channel at its maximum whatever the channel order.
    component->set_all_colours(0xFFFFFFFF);
    // The component itself answers whether it is dynamic, so this function needs no list of
    // dynamic types. For other components the answer is null and setup is already complete.
    if (c_scene_vehicle_component_dynamic_base* dynamic = component->as_dynamic_base(); dynamic != nullptr)
    {
        // These two steps exist only on the dynamic base. They run last, when ports are bound and
        // the colours set, and ports are registered before parts are built.
        dynamic->register_ports();
        dynamic->build_parts();
    }
    return component;
}
