/*
 * Sets up a drilling rig part from its definition, saves and restores its state, and works out
 * where its attach point and axes lie in the world. Binding the ports looks up the logic nodes and
 * the swivel's coupling; registering the ports and building the parts then publish pointers to
 * these members, so the coupling must be bound before the parts are built. Loading repairs
 * unusable numbers before the rest of the class reads them. The geometry methods turn voxel
 * positions into metres relative to the body's centre of mass, then apply the body's transform
 * when there is a body.
 */
#include "vehicle/components/c_scene_vehicle_component_oil_rig.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/serialise/vx_serialise_context.h"
#include "vehicle/components/c_named_part_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_error_icon.h"
#include "vehicle/components/component_slot_forms.h"

#include <cmath>
#include <initializer_list>

namespace
{

vx_vec3 oil_to_vec3(const vx_vec3i& v)
{
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

// A saved anchor transform is used only when finite, with a rotation part that is one and the
// bottom row (0, 0, 0, 1).
bool oil_is_rigid_transform(const vx_mat4d& m)
{
    // This test has to cover all sixteen values, since the later ones never look at the
    // translation and a NaN there would pass them.
    for (double value : m.m)
    {
        if (!std::isfinite(value))
            return false;
    }
    if (m[3] != 0.0 || m[7] != 0.0 || m[11] != 0.0 || m[15] != 1.0)
        return false;
    // The tolerance applies to dot products, so a column's length counts squared: length 1.0004
    // gives about 1.0008 and passes, while 1.001 gives about 1.002 and fails.
    constexpr double tolerance = 1e-3;
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            const double dot = m.column3(i).dot(m.column3(j));
            if (std::abs(dot - (i == j ? 1.0 : 0.0)) > tolerance)
                return false;
        }
    }
    // Perpendicular unit columns can still describe a mirror image, so the third column must point
    // along the cross product of the first two. Columns x, y and -z pass the loop above but give
    // -1 here and are refused.
    const vx_vec3d x = m.column3(0);
    const vx_vec3d y = m.column3(1);
    const vx_vec3d cross{x.y * y.z - x.z * y.y, x.z * y.x - x.x * y.z, x.x * y.y - x.y * y.x};
    return cross.dot(m.column3(2)) > 0.0;
}

float oil_finite_or_zero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

// The tank's fields, merged into the port's child of the same name in XML.
void oil_serialise_tank(vx_archive& archive, const vx_serialise_context& context, vx_xml_node* element,
                        const char* name, c_fluid_contents& tank)
{
    if (!context.test_flag(serialise_flag_runtime_state))
        return;
    // When writing XML, the fluid slot of the same name has already made its child, so the tank's
    // fields go into that element instead of a second one with the same name. This is why
    // serialise handles the fluid slots before the tanks. If no such child is found, the tank gets
    // its own below.
    if (!archive.is_binary() && archive.is_writing() && element != nullptr)
    {
        if (vx_xml_node* port = vx_xml_document::first_child(element, name))
        {
            tank.serialise(archive, port);
            return;
        }
    }
    archive.serialise_child(element, name, tank);
}

} // namespace

std::int32_t oil_rig_attach_priority(e_oil_component_type kind)
{
    switch (kind)
    {
    case e_oil_component_type::swivel:
        return 4;
    case e_oil_component_type::slider:
    case e_oil_component_type::grabber:
        return 3;
    case e_oil_component_type::driver:
        return 2;
    case e_oil_component_type::storage:
        return 1;
    default:
        return 0;
    }
}

c_scene_vehicle_component_oil_rig::c_scene_vehicle_component_oil_rig()
{
    keeps_record_keys = false;
    drilling_fluid.init();
    oil.init();
}

c_scene_vehicle_component_oil_rig::~c_scene_vehicle_component_oil_rig()
{
    release_drill_rod_links(nullptr, nullptr, false);
}

e_vehicle_component_type c_scene_vehicle_component_oil_rig::get_type() const
{
    return e_vehicle_component_type::oil_rig;
}

e_oil_component_type c_scene_vehicle_component_oil_rig::kind() const
{
    // A missing definition or a number outside 0 to 6 counts as a slider, so callers can switch on
    // the result without a range check; 9, for instance, gives slider.
    const std::int32_t value = definition != nullptr ? definition->oil_component_type : 0;
    return value >= 0 && value <= 6 ? static_cast<e_oil_component_type>(value) : e_oil_component_type::slider;
}

void c_scene_vehicle_component_oil_rig::bind_ports()
{
    // Nodes are looked up by index, direction and type together, so index 0 is used afresh for
    // each combination. Without a definition every lookup gives null, which also clears nodes left
    // from an earlier binding.
    const auto find = [this](std::uint32_t n, e_logic_node_mode mode, e_logic_node_type type)
    { return definition != nullptr ? definition->find_logic_node_by_index(n, mode, type) : nullptr; };
    using mode = e_logic_node_mode;
    using type = e_logic_node_type;
    input_on_off.node = find(0, mode::input, type::on_off);
    input_on_off_2.node = find(1, mode::input, type::on_off);
    output_on_off.node = find(0, mode::output, type::on_off);
    output_on_off_2.node = find(1, mode::output, type::on_off);
    input_float.node = find(0, mode::input, type::number);
    output_float.node = find(0, mode::output, type::number);
    output_float_2.node = find(1, mode::output, type::number);
    // Fluid and power nodes may be declared in either direction: the input with this index is
    // preferred, and the output with the same index is the fallback.
    const auto find_any = [&](std::uint32_t n, e_logic_node_type t)
    {
        c_definition_logic_node* node = find(n, mode::input, t);
        return node != nullptr ? node : find(n, mode::output, t);
    };
    fluid.node = find_any(0, type::fluid);
    fluid_2.node = find_any(1, type::fluid);
    input_torque.node = find_any(0, type::power);
    // Cleared before the kind is tested, so that binding again as another kind does not leave the
    // old coupling for build_parts to list.
    swivel_coupling.definition = nullptr;
    if (definition != nullptr && kind() == e_oil_component_type::swivel)
        swivel_coupling.definition = definition->find_coupling(vx_string("oil_rig"), vx_string("swivel"), 2);
}

bool c_scene_vehicle_component_oil_rig::query_definition_flag() const
{
    return definition != nullptr && kind() == e_oil_component_type::storage;
}

void c_scene_vehicle_component_oil_rig::on_connection_changed(const vx_vec3i& node_position,
                                                              std::int32_t node_type, std::int32_t flags)
{
    // Only the three logic inputs are handed over for marking; the logic outputs, fluid slots and
    // torque slot are not.
    component_mark_logic_links(*this, {&input_on_off, &input_on_off_2, &input_float}, node_position,
                               node_type, flags);
}

void c_scene_vehicle_component_oil_rig::serialise(std::uint32_t flags, vx_archive& archive,
                                                  vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    // Bit 1 selects the configuration and bit 4 the run-time state. With flags 1 just spawn_rod is
    // handled here; with 5 both groups are.
    if ((flags & 1u) != 0)
        archive.serialise_bool(element, "spawn_rod", spawn_rod, true);
    if ((flags & 4u) == 0)
        return;
    const vx_serialise_context context(nullptr, nullptr, flags);
    serialise_child_logic_slot(archive, context, element, "input_on_off", input_on_off);
    serialise_child_logic_slot(archive, context, element, "input_on_off_2", input_on_off_2);
    serialise_child_logic_slot(archive, context, element, "output_on_off", output_on_off);
    serialise_child_logic_slot(archive, context, element, "output_on_off_2", output_on_off_2);
    serialise_child_logic_slot(archive, context, element, "input_float", input_float);
    serialise_child_logic_slot(archive, context, element, "output_float", output_float);
    serialise_child_logic_slot(archive, context, element, "output_float_2", output_float_2);
    serialise_child_fluid_slot(archive, element, "fluid", fluid);
    serialise_child_fluid_slot(archive, element, "fluid_2", fluid_2);
    serialise_child_torque_slot(archive, element, "input_torque", input_torque);
    archive.serialise_float(element, "slider_pos", slider_pos, 0.0f);
    archive.serialise_float(element, "rps", rps, 0.0f);
    oil_serialise_tank(archive, context, element, "fluid", drilling_fluid);
    oil_serialise_tank(archive, context, element, "fluid_2", oil);
    archive.serialise_bool(element, "well_head_anchored", well_head_anchored, false);
    archive.serialise_mat4d(element, "well_head_constraint_transform", anchor_transform, vx_mat4d{});
    archive.serialise_float(element, "well_head_bore_depth", bore_depth, 0.0f);
    // The repairs below are for loaded values only; writing leaves the component unchanged.
    if (archive.is_writing())
        return;
    slider_pos = oil_finite_or_zero(slider_pos);
    // The finite test must come before the clamp, because a NaN would pass through std::clamp. A
    // loaded 7.5 becomes 5, while NaN and infinity both become 0.
    rps = std::clamp(oil_finite_or_zero(rps), -max_rps, max_rps);
    bore_depth = std::max(oil_finite_or_zero(bore_depth), 0.0f);
    if (!oil_is_rigid_transform(anchor_transform))
        anchor_transform = vx_mat4d{};
    // The totals are derived from the volumes just read, so they are brought up to date once
    // loading is done.
    drilling_fluid.recompute_total();
    oil.recompute_total();
}

void c_scene_vehicle_component_oil_rig::release_physics(vx_physics_scene& scene)
{
    // The joints need a scene to be destroyed in, and the destructor has none to pass, so they
    // have to go here.
    destroy_joints(&scene);
}

void c_scene_vehicle_component_oil_rig::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate(this);
}

void c_scene_vehicle_component_oil_rig::register_ports()
{
    // Emptied first so that registering again does not list a port twice. The lists hold addresses
    // of members, so they are valid only while this component stays where it is.
    slot_lists.clear();
    for (c_vehicle_logic_slot* port : std::initializer_list<c_vehicle_logic_slot*>{
             &input_on_off, &input_on_off_2, &output_on_off, &output_on_off_2, &input_float, &output_float,
             &output_float_2})
        slot_lists.logic.push_back(port);
    slot_lists.add_fluid_slot(&fluid, this);
    slot_lists.add_fluid_slot(&fluid_2, this);
    slot_lists.add_torque_slot(&input_torque, this);
}

void c_scene_vehicle_component_oil_rig::reset_runtime()
{
    // Only the holder flag is reset; the held string, slider position and tank contents are kept.
    primary_holder = false;
}

void c_scene_vehicle_component_oil_rig::build_parts()
{
    couplings.clear_keeping_storage();
    // Relies on bind_ports having run: the coupling's definition is set there for a swivel alone,
    // so other kinds end up with an empty list.
    if (swivel_coupling.definition != nullptr)
        couplings.push_back(&swivel_coupling);
}

bool c_scene_vehicle_component_oil_rig::shows_interaction_hint() const
{
    return true;
}

bool c_scene_vehicle_component_oil_rig::has_animated_parts() const
{
    return true;
}

vx_string c_scene_vehicle_component_oil_rig::format_value(float, std::int32_t detail,
                                                          const vehicle_game_settings& settings) const
{
    // A custom name wins at any detail level and is shown without the info lines. Otherwise detail
    // 1 gives empty text, and 2 or more gives the display name followed by the info lines.
    if (!custom_name.is_empty())
        return get_display_name_copy();
    if (detail < 2)
        return vx_string();
    vx_string text = get_display_name_copy();
    text.append(get_info_lines(settings));
    return text;
}

void c_scene_vehicle_component_oil_rig::bind_named_parts(c_named_part_context& context)
{
    owner = &context;
    // Each sound is looked up in the definition by its name here; without a definition it is bound
    // with null data. A sound added to this table must also be added to the list in
    // unbind_named_parts, or it keeps its binding after the context is gone.
    const std::pair<sound_source*, const char*> sounds[] = {{&grab_sound, "grab"},
                                                            {&slider_sound, "slider"},
                                                            {&connect_sound, "connect"},
                                                            {&drill_spin_sound, "drill_spin"},
                                                            {&drill_grind_sound, "drill_grind"},
                                                            {&strike_sound, "strike"}};
    for (const auto& [sound, name] : sounds)
    {
        sound->bind(context.audio_device,
                    definition != nullptr ? definition->find_sfx_data(vx_string(name)) : nullptr);
    }
}

void c_scene_vehicle_component_oil_rig::unbind_named_parts()
{
    owner = nullptr;
    for (sound_source* sound :
         {&grab_sound, &slider_sound, &connect_sound, &drill_spin_sound, &drill_grind_sound, &strike_sound})
    {
        // Unbinding comes first, while audio_binding is still set; the pointer is dropped
        // afterwards.
        sound->unbind();
        sound->audio_binding = nullptr;
    }
}

vx_vec3 c_scene_vehicle_component_oil_rig::attach_point_in_body(const oil_rig_place& place) const
{
    const vx_vec3 attach = definition != nullptr ? definition->constraint_pos_parent : vx_vec3{};
    // Both the attach offset and the voxel position are in voxels of 0.25 m, but only the offset
    // turns with the component. Unrotated at voxel (8, 0, 0), with offset (0, 2, 0) and centre (1,
    // 0, 0), the point is (1, 0.5, 0).
    return orientation.to_mat3() * attach * 0.25f + oil_to_vec3(voxel_position) * 0.25f - place.centre;
}

vx_vec3d c_scene_vehicle_component_oil_rig::attach_point(const oil_rig_place& place) const
{
    const vx_vec3d local = vx_vec3d_from_vec3(attach_point_in_body(place));
    // Without a body the result stays in body space, so it is a world position only when
    // place.body is set.
    return place.body != nullptr ? place.body->get_transform().transform_point(local) : local;
}

vx_vec3d c_scene_vehicle_component_oil_rig::component_axis(const oil_rig_place& place) const
{
    // Local y serves as the axis when there is no definition. The axis is transformed as a
    // direction, so the body's position does not enter into it.
    const vx_vec3 axis = definition != nullptr ? definition->connector_axis : vx_vec3{0.0f, 1.0f, 0.0f};
    vx_vec3d world = vx_vec3d_from_vec3(orientation.to_mat3() * axis);
    if (place.body != nullptr)
        world = place.body->get_transform().transform_direction(world);
    return world;
}

vx_vec3d c_scene_vehicle_component_oil_rig::component_z(const oil_rig_place& place) const
{
    vx_vec3d world = vx_vec3d_from_vec3(orientation.to_mat3() * vx_vec3{0.0f, 0.0f, 1.0f});
    if (place.body != nullptr)
        world = place.body->get_transform().transform_direction(world);
    return world;
}

vx_vec3d c_scene_vehicle_component_oil_rig::joint_check_point(const oil_rig_place& place) const
{
    const vx_vec3i scale = mirror_flags_to_scale(definition != nullptr ? definition->mirror_flags : 0);
    // The point lies one voxel along local y and two along local z, with signs following the
    // mirror flags. At voxel zero, unrotated and with zero centre, a scale of (1, 1, 1) gives (0,
    // 0.25, 0.5) in body space, and a z scale of -1 gives (0, 0.25, -0.5).
    const vx_vec3 check{0.0f, static_cast<float>(scale.y), 2.0f * static_cast<float>(scale.z)};
    const vx_vec3d local = vx_vec3d_from_vec3(orientation.to_mat3() * check * 0.25f +
                                              oil_to_vec3(voxel_position) * 0.25f - place.centre);
    return place.body != nullptr ? place.body->get_transform().transform_point(local) : local;
}

vx_mat4d c_scene_vehicle_component_oil_rig::world_frame(const oil_rig_place& place) const
{
    vx_mat4d local;
    local.set_rotation(orientation.to_mat3());
    local.set_translation(vx_vec3d_from_vec3(oil_to_vec3(voxel_position) * 0.25f - place.centre));
    // The order matters: the local frame places the component within the body first, and the
    // body's transform then carries it into the world. The definition's attach offset is not
    // included, unlike in attach_point.
    return place.body != nullptr ? vx_mat4d_multiply(place.body->get_transform(), local) : local;
}
