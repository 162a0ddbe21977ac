/*
 * Gives component types a set of neutral answers, so that a type overrides just the hooks it
 * needs: empty bodies for ticks, physics and rendering, zero with null for slots and couplings,
 * false for yes-or-no questions. Real work is done for the display name, the label, the
 * detail-part list, the Lua table and the record. `serialise` carries `custom_name`, the
 * definition decides whether it may show, and the Lua table gets whichever name results.
 */
#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"

#include "vehicle/components/component_record.h"

#include "definitions/c_component_definition.h"

#include <lua.hpp>

c_scene_vehicle_component_dynamic_base::~c_scene_vehicle_component_dynamic_base() = default;

// The permission belongs to the definition, not to the single component, and is false while no
// definition is set.
bool c_scene_vehicle_component_dynamic_base::query_definition_flag() const
{
    return definition != nullptr && (definition->flags & definition_flag_custom_name) != 0;
}

vx_string c_scene_vehicle_component_dynamic_base::get_display_name() const
{
    return has_custom_name() ? custom_name : c_scene_vehicle_component_base::get_display_name();
}

// Needs both the definition's permission and a non-empty string. A name held by a component whose
// definition lacks the flag stays in `custom_name`, but the base name is displayed.
bool c_scene_vehicle_component_dynamic_base::has_custom_name() const
{
    return query_definition_flag() && !custom_name.view().empty();
}

void c_scene_vehicle_component_dynamic_base::interpolate_transform(vx_physics_scene&, std::int32_t) {}

void c_scene_vehicle_component_dynamic_base::create_render_resources(c_resource_manager_deferred&,
                                                                     std::int32_t)
{
}

void c_scene_vehicle_component_dynamic_base::release_render_resources(c_resource_manager_deferred&) {}

void c_scene_vehicle_component_dynamic_base::bind_sounds(c_audio_setup&) {}

// A type that creates something here also has to override `release_physics`, which is just as
// empty at this level; the same goes for `create_joint` and `release_joint`.
void c_scene_vehicle_component_dynamic_base::create_physics(vx_physics_scene&, vx_physics_scene_object*,
                                                            const vx_vec3&)
{
}

void c_scene_vehicle_component_dynamic_base::release_physics(vx_physics_scene&) {}

void c_scene_vehicle_component_dynamic_base::create_joint(vx_physics_scene&, vx_physics_scene_object*,
                                                          vx_physics_scene_object*, const vx_vec3&,
                                                          const vx_vec3&)
{
}

void c_scene_vehicle_component_dynamic_base::release_joint(vx_physics_scene&) {}

c_scene_vehicle_component_base* c_scene_vehicle_component_dynamic_base::get_linked_part()
{
    return nullptr;
}

// Goes with the null mass and gravity pointers below: a type that answers true has to supply those
// as well.
bool c_scene_vehicle_component_dynamic_base::has_sub_body() const
{
    return false;
}

float* c_scene_vehicle_component_dynamic_base::get_sub_body_mass()
{
    return nullptr;
}

float* c_scene_vehicle_component_dynamic_base::get_sub_body_gravity()
{
    return nullptr;
}

void c_scene_vehicle_component_dynamic_base::step_physics_effects(vx_physics_scene&, const vx_mat4d&,
                                                                  const vx_vec3&)
{
}

void c_scene_vehicle_component_dynamic_base::bind_compartment(const vehicle_compartment_voxel_map&,
                                                              const vehicle_compartment_list&, std::uint32_t)
{
}

bool c_scene_vehicle_component_dynamic_base::collect_extra_bodies(vx_ring_array<body_sync_state*>&, bool)
{
    return false;
}

void c_scene_vehicle_component_dynamic_base::update_physics_transforms(const vx_mat4d&) {}

void c_scene_vehicle_component_dynamic_base::register_in_vehicle(c_vehicle_tick_lists&) {}

void c_scene_vehicle_component_dynamic_base::emit_point(c_vehicle_tick_context&) {}

void c_scene_vehicle_component_dynamic_base::simulate_tick(c_vehicle_tick_context&) {}

void c_scene_vehicle_component_dynamic_base::post_tick(c_vehicle_tick_context&) {}

void c_scene_vehicle_component_dynamic_base::late_tick(c_vehicle_tick_lists&) {}

// Count and getter form a pair, repeated below for fluid, torque, electric, rope and sail slots.
// With a count of 0 no index is valid, and the getter gives null whatever the index. A type with
// slots overrides both: a count of 2 over this getter would yield two null slots.
std::uint32_t c_scene_vehicle_component_dynamic_base::get_logic_slot_count() const
{
    return 0;
}

c_vehicle_logic_slot* c_scene_vehicle_component_dynamic_base::get_logic_slot(std::uint32_t)
{
    return nullptr;
}

std::uint32_t c_scene_vehicle_component_dynamic_base::get_fluid_slot_count() const
{
    return 0;
}

c_vehicle_fluid_slot* c_scene_vehicle_component_dynamic_base::get_fluid_slot(std::uint32_t)
{
    return nullptr;
}

std::uint32_t c_scene_vehicle_component_dynamic_base::get_torque_slot_count() const
{
    return 0;
}

c_vehicle_torque_slot* c_scene_vehicle_component_dynamic_base::get_torque_slot(std::uint32_t)
{
    return nullptr;
}

std::uint32_t c_scene_vehicle_component_dynamic_base::get_electric_slot_count() const
{
    return 0;
}

c_vehicle_electric_slot* c_scene_vehicle_component_dynamic_base::get_electric_slot(std::uint32_t)
{
    return nullptr;
}

std::uint32_t c_scene_vehicle_component_dynamic_base::get_rope_slot_count() const
{
    return 0;
}

c_vehicle_rope_slot* c_scene_vehicle_component_dynamic_base::get_rope_slot(std::uint32_t)
{
    return nullptr;
}

std::uint32_t c_scene_vehicle_component_dynamic_base::get_sail_slot_count() const
{
    return 0;
}

c_vehicle_sail_slot* c_scene_vehicle_component_dynamic_base::get_sail_slot(std::uint32_t)
{
    return nullptr;
}

void c_scene_vehicle_component_dynamic_base::register_ports() {}

void c_scene_vehicle_component_dynamic_base::reset_runtime() {}

void c_scene_vehicle_component_dynamic_base::reset_ports() {}

void c_scene_vehicle_component_dynamic_base::apply_loaded_state() {}

void c_scene_vehicle_component_dynamic_base::clear_port_values() {}

// No counters are kept at this level, so there is nothing to step and the amount given to
// `add_port_counters` is dropped.
bool c_scene_vehicle_component_dynamic_base::decrement_port_counters()
{
    return false;
}

void c_scene_vehicle_component_dynamic_base::add_port_counters(std::int32_t) {}

void c_scene_vehicle_component_dynamic_base::build_parts() {}

// Paired with `get_coupling` in the same way as the slot counts with their getters.
std::uint32_t c_scene_vehicle_component_dynamic_base::get_coupling_count() const
{
    return 0;
}

vehicle_component_coupling* c_scene_vehicle_component_dynamic_base::get_coupling(std::uint32_t)
{
    return nullptr;
}

bool c_scene_vehicle_component_dynamic_base::can_interact() const
{
    return false;
}

bool c_scene_vehicle_component_dynamic_base::shows_interaction_hint() const
{
    return false;
}

vx_string c_scene_vehicle_component_dynamic_base::get_info_lines(const vehicle_game_settings&) const
{
    return {};
}

// The number is ignored here. Details 0 and 1 read the same, the name alone; the info lines start
// at 2.
vx_string c_scene_vehicle_component_dynamic_base::format_value(float, std::int32_t detail,
                                                               const vehicle_game_settings& settings) const
{
    vx_string text = get_display_name_copy();
    if (detail > 1)
        text.append(get_info_lines(settings));
    return text;
}

void c_scene_vehicle_component_dynamic_base::bind_named_parts(c_named_part_context&) {}

void c_scene_vehicle_component_dynamic_base::unbind_named_parts() {}

bool c_scene_vehicle_component_dynamic_base::accepts_press() const
{
    return false;
}

// Drops the point, so the whole part answers alike. A type that takes presses on just some of its
// area has to test the point itself.
bool c_scene_vehicle_component_dynamic_base::accepts_press_at(const vx_vec3& /*point*/) const
{
    return accepts_press();
}

void c_scene_vehicle_component_dynamic_base::press(bool, const vx_vec3&) {}

void c_scene_vehicle_component_dynamic_base::release_press() {}

bool c_scene_vehicle_component_dynamic_base::get_press_state() const
{
    return false;
}

bool c_scene_vehicle_component_dynamic_base::has_animated_parts() const
{
    return false;
}

// Asks `get_type`, so one list serves the derived types without an override in each. A type that
// is not listed, such as a manual door, falls to the default; a new small part has to be added
// here.
bool c_scene_vehicle_component_dynamic_base::is_detail_part() const
{
    // Small parts drawn only near the camera.
    switch (get_type())
    {
    case e_vehicle_component_type::light:
    case e_vehicle_component_type::light_dynamic:
    case e_vehicle_component_type::indicator:
    case e_vehicle_component_type::button:
    case e_vehicle_component_type::electric:
    case e_vehicle_component_type::composite:
    case e_vehicle_component_type::flare_launcher:
    case e_vehicle_component_type::connector:
    case e_vehicle_component_type::rx:
    case e_vehicle_component_type::inventory:
        return true;
    default:
        return false;
    }
}

void c_scene_vehicle_component_dynamic_base::animate_parts(render_batch_arrays&, const vx_mat4d&,
                                                           const vx_mat4d&, bool, std::uint8_t, bool,
                                                           std::uint8_t, std::uint8_t, std::uint32_t)
{
}

void c_scene_vehicle_component_dynamic_base::render_extra(vx_ring_array<c_render_mesh_item>&, const vx_mat4d&)
{
}

// While this is false, the box from `get_world_bounds` is just a default value and says nothing
// about where the part is.
bool c_scene_vehicle_component_dynamic_base::has_world_bounds() const
{
    return false;
}

vx_aabbd c_scene_vehicle_component_dynamic_base::get_world_bounds() const
{
    return {};
}

bool c_scene_vehicle_component_dynamic_base::hit_test_interaction(const vx_ray&, bool)
{
    return false;
}

// Fills the caller's table in place, returns its absolute index and leaves the stack at the height
// it had. It needs two free stack slots: at its deepest it holds the position table and one
// number.
int c_scene_vehicle_component_dynamic_base::push_lua_data(lua_State* state, int table_index)
{
    // Fixed before the first push, because a relative index shifts with the stack: with five
    // values on it, -1 is slot 5, but once the name is pushed -1 would be the name in slot 6.
    const int table = lua_absindex(state, table_index);
    const vx_string name = get_display_name();
    // Lua copies the bytes by the given length, so the local string may end with this call.
    lua_pushlstring(state, name.c_str(), name.view().size());
    lua_setfield(state, table, "name");
    // `lua_setfield` pops the value it stores, so the new table is on top again after each
    // coordinate and at -2 once the next number is pushed. The last call pops the table itself
    // into "pos".
    lua_createtable(state, 0, 3);
    lua_pushnumber(state, static_cast<lua_Number>(voxel_position.x));
    lua_setfield(state, -2, "x");
    lua_pushnumber(state, static_cast<lua_Number>(voxel_position.y));
    lua_setfield(state, -2, "y");
    lua_pushnumber(state, static_cast<lua_Number>(voxel_position.z));
    lua_setfield(state, -2, "z");
    lua_setfield(state, table, "pos");
    return table;
}

void c_scene_vehicle_component_dynamic_base::serialise(std::uint32_t flags, vx_archive& archive,
                                                       vx_xml_node* element)
{
    serialise_base_record(flags, archive, element);
    // Bit 0 alone decides: flags 1 and 3 handle the name, flags 2 leaves `custom_name` as it was.
    // The definition's permission is not asked, so a name that may not be displayed still goes
    // through the record.
    if ((flags & 1u) != 0)
    {
        archive.serialise_string(element, "custom_name", custom_name, "");
    }
    // Stands outside the bit test, so the kept keys are handled whatever the flags, after the base
    // record and the name.
    if (keeps_record_keys)
    {
        serialise_component_kept_keys(archive, element, kept_record, e_component_record_base::dynamic);
    }
}

void c_scene_vehicle_component_dynamic_base::component_build_hook(std::uint32_t index)
{
    (void)index;
}
