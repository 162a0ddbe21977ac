/*
 * Runs a door leaf that is a physics box of its own, joined to the vehicle body by a motorised
 * constraint. make_leaf places the box; create_physics then fits a slider to it,
 * create_hinged_leaf a hinge. simulate_tick turns the logic input and the electric supply into a
 * motor direction and strength, then reads the leaf's position back to set the hull opening, the
 * power draw and the sound. release_leaf undoes the creation and needs the same scene.
 */
#include "vehicle/components/c_scene_vehicle_component_door.h"
#include "engine/core/math/vx_mat.h"

#include "definitions/c_component_definition.h"
#include "effects_audio/records/sfx_data.h"
#include "engine/core/math/scalar.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/serialise/formats/physics_object_state.h"
#include "engine/serialise/vx_serialise_context.h"
#include "vehicle/components/c_named_part_context.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_error_icon.h"
#include "vehicle/components/component_slot_forms.h"
#include "vehicle/geometry/c_vehicle_opening_rect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

// Quarter turn about y taking x to -z.
vx_mat3 door_quarter_turn_y()
{
    vx_mat3 m;
    m.set_column(0, {0.0f, 0.0f, -1.0f});
    m.set_column(1, {0.0f, 1.0f, 0.0f});
    m.set_column(2, {1.0f, 0.0f, 0.0f});
    return m;
}

// Both joints use this to lay a constraint frame along the component's axes: frame x on local -z
// for the slider, frame z on local x for the hinge.
const vx_mat3 door_quarter_y = door_quarter_turn_y();

vx_mat4d door_frame(const vx_mat3& rotation, const vx_vec3& origin)
{
    vx_mat4d frame;
    frame.set_rotation(rotation);
    frame.set_translation(vx_vec3d_from_vec3(origin));
    return frame;
}

std::uint8_t door_mirror(const c_scene_vehicle_component_base& component)
{
    return component.definition != nullptr ? component.definition->mirror_flags : 0;
}

} // namespace

c_scene_vehicle_component_door::~c_scene_vehicle_component_door()
{
    // The leaf and its constraint are left alone here, because destroying them takes the scene,
    // which release_physics is given.
    sound.destroy();
}

e_vehicle_component_type c_scene_vehicle_component_door::get_type() const
{
    return e_vehicle_component_type::door;
}

void c_scene_vehicle_component_door::bind_ports()
{
    input_bool.node =
        definition != nullptr
            ? definition->find_logic_node_by_index(0, e_logic_node_mode::input, e_logic_node_type::on_off)
            : nullptr;
    c_definition_logic_node* electric = nullptr;
    if (definition != nullptr)
    {
        electric =
            definition->find_logic_node_by_index(0, e_logic_node_mode::input, e_logic_node_type::electric);
        // The electric node may be declared as an input or as an output; the input wins when both
        // exist.
        if (electric == nullptr)
            electric = definition->find_logic_node_by_index(0, e_logic_node_mode::output,
                                                            e_logic_node_type::electric);
    }
    input_electric.node = electric;
    // The rectangle belongs to one body build, so the pointer has to be set again after this call.
    opening = nullptr;
}

void c_scene_vehicle_component_door::on_connection_changed(const vx_vec3i& node_position,
                                                           std::int32_t node_type, std::int32_t flags)
{
    component_count_electric_link(*this, input_electric, node_position, node_type, flags);
    component_mark_logic_links(*this, {&input_bool}, node_position, node_type, flags);
}

bool c_scene_vehicle_component_door::has_error() const
{
    return component_port_unwired(input_electric) || component_port_unwired(input_bool);
}

vx_string c_scene_vehicle_component_door::error_lines() const
{
    return component_error_lines()
        .add(component_port_unwired(input_electric), "Electric not connected")
        .add(component_port_unwired(input_bool), "Missing Input")
        .text();
}

void c_scene_vehicle_component_door::serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    const vx_serialise_context context(nullptr, nullptr, flags);
    if (context.test_flag(serialise_flag_runtime_state))
    {
        serialise_child_logic_slot(archive, context, element, "input_bool", input_bool);
        serialise_child_electric_slot(archive, element, "input_electric", input_electric);
        archive.serialise_bool(element, "is_on", is_on, false);
    }
    serialise_leaf(flags, archive, element);
}

// is_open comes in by reference because the flag is not a member of this class, while the record's
// layout is kept here. Unlike serialise, this writes no electric port.
void c_scene_vehicle_component_door::serialise_manual(std::uint32_t flags, vx_archive& archive,
                                                      vx_xml_node* element, bool& is_open)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    const vx_serialise_context context(nullptr, nullptr, flags);
    if (context.test_flag(serialise_flag_runtime_state))
    {
        serialise_child_logic_slot(archive, context, element, "input_bool", input_bool);
        archive.serialise_bool(element, "is_on", is_on, false);
        archive.serialise_bool(element, "is_open", is_open, false);
    }
    serialise_leaf(flags, archive, element);
}

void c_scene_vehicle_component_door::register_manual_ports()
{
    slot_lists.clear();
    slot_lists.logic.push_back(&input_bool);
}

void c_scene_vehicle_component_door::serialise_leaf(std::uint32_t flags, vx_archive& archive,
                                                    vx_xml_node* element)
{
    const vx_serialise_context context(nullptr, nullptr, flags);
    if (context.test_flag(serialise_flag_physics_state) && leaf != nullptr && m_leaf_scene != nullptr)
        serialise_object_state(*m_leaf_scene, archive, element, "door_physics", *leaf);
}

vx_physics_scene_object_box* c_scene_vehicle_component_door::make_leaf(vx_physics_scene& scene,
                                                                       vx_physics_scene_object* body_object,
                                                                       const vx_mat4d& local,
                                                                       const vx_vec3& half_extents)
{
    const vx_mat4d world = body_object->get_transform() * local;
    // Group and mask are picked once, when the box is made, so a later change of physics_authority
    // does not reach an existing leaf.
    const std::int32_t group = physics_authority ? 0 : 128;
    const std::int32_t mask = physics_authority ? 0 : 160;
    vx_physics_scene_object_box* box =
        scene.create_box(world.translation(), half_extents, 10.0f, group, mask, false, !physics_authority);
    if (box == nullptr)
        return nullptr;
    // Hits on the leaf lead back to this door.
    leaf_owner_record = {};
    // The owner pointer is untyped, so its first 32-bit integer is read as a kind tag before the
    // cast. This needs every record stored in user_data to begin with that integer.
    if (const void* owner = body_object->user_data.load();
        owner != nullptr &&
        *static_cast<const std::int32_t*>(owner) == physics_owner_record::kind_vehicle_body)
    {
        leaf_owner_record = *static_cast<const physics_owner_record*>(owner);
    }
    else
    {
        leaf_owner_record.kind = physics_owner_record::kind_vehicle_body;
    }
    leaf_owner_record.component = this;
    // The box keeps a pointer into this object, so the door must stay at its address for as long
    // as the box lives.
    box->user_data.store(&leaf_owner_record);
    // create_box took only the position, so the rotation reaches the box here.
    scene.set_transform(box, world);
    m_leaf_scene = &scene;
    leaf_transform = world;
    previous_leaf_transform = world;
    return box;
}

void c_scene_vehicle_component_door::create_physics(vx_physics_scene& scene,
                                                    vx_physics_scene_object* body_object,
                                                    const vx_vec3& body_centre)
{
    if (definition == nullptr || body_object == nullptr || leaf != nullptr)
        return;
    // 1-2: the leaf starts moved along local z by the whole voxels of its lower limit.
    const vx_mat3 o = orientation.to_mat3();
    const vx_vec3 centre = voxel_position.to_vec3() * 0.25f - body_centre;
    const float v = definition->door_flipped ? definition->door_lower_limit : -definition->door_lower_limit;
    // Adding 0.5 and flooring rounds to the nearest whole voxel, with halves going up: 2.5 becomes
    // 3 and -2.5 becomes -2.
    const std::int32_t m = checked_int32(std::floor(static_cast<double>(v) + 0.5));
    // With a lower limit of -4 and no flip, v is 4 and the leaf starts 1.0 m along local +z. The
    // slider frame's x lies on local -z, so that is -1.0 along the slider, exactly the lower limit
    // set below.
    vx_mat4d local = door_frame(o, centre + o * vx_vec3{0.0f, 0.0f, static_cast<float>(m) * 0.25f});
    // 3.
    leaf = make_leaf(scene, body_object, local, definition->door_size * 0.125f);
    if (leaf == nullptr)
        return;
    // 4.
    const float lower = definition->door_lower_limit * 0.25f;
    const float upper = definition->door_upper_limit * 0.25f;
    // The body-side frame carries the orientation because it is in body space. The leaf-side frame
    // does not, since the leaf itself was already turned by it. Both frames therefore point the
    // same way from the start.
    slider = scene.create_constraint_slider(body_object, leaf, door_frame(o * door_quarter_y, centre),
                                            door_frame(door_quarter_y, {}), 1);
    scene.set_constraint_slider_linear_limits(slider, lower, upper);
    scene.set_constraint_slider_angular_limits(slider, 0.0f, 0.0f);
    scene.set_constraint_slider_power(slider, true, 10000.0f, -1.0f);
}

void c_scene_vehicle_component_door::create_hinged_leaf(vx_physics_scene& scene,
                                                        vx_physics_scene_object* body_object,
                                                        const vx_vec3& body_centre,
                                                        vx_physics_constraint*& hinge)
{
    if (definition == nullptr || body_object == nullptr || leaf != nullptr)
        return;
    const std::uint8_t bits = door_mirror(*this);
    const float half_pi = std::numbers::pi_v<float> / 2.0f;
    // 1: the leaf lies a quarter turn about x from the component.
    const vx_mat3 o = orientation.to_mat3();
    const vx_vec3 centre = voxel_position.to_vec3() * 0.25f - body_centre;
    const vx_mat3 rx = vx_mat3_rotation_x((bits & 2u) != 0 ? half_pi : -half_pi);
    // 2.
    const vx_vec3& size = definition->door_size;
    // The quarter turn lays the box's y on the component's z, so the two sizes swap to compensate:
    // (4, 1, 8) voxels give half extents of (0.5, 1.0, 0.125) in the box, which are (0.5, 0.125,
    // 1.0) in the component.
    leaf =
        make_leaf(scene, body_object, door_frame(o * rx, centre), vx_vec3{size.x, size.z, size.y} * 0.125f);
    if (leaf == nullptr)
        return;
    // 3-4: the hinge runs along local x through the pivot, half a metre from the leaf's centre.
    const vx_vec3 pivot = centre + o * definition->constraint_pos_parent;
    // Bits 1 and 2 are the y and z mirror flags. When they differ, the hinge axis is reversed from
    // local x to -x, so the same positive angle swings the leaf the other way.
    const bool y_agrees_z = ((bits >> 1) & 1u) == ((bits >> 2) & 1u);
    const vx_mat3 k = y_agrees_z ? door_quarter_y : door_quarter_y.inverse();
    // This turn makes the two frames line up when the leaf is created, so the hinge starts at
    // angle zero. With no flags set, the body frame's x points along local -z; the leaf frame's x
    // goes to y by this turn and then to -z by rx, the same direction.
    const vx_mat3 z = vx_mat3_rotation_z((bits & 4u) != 0 ? -half_pi : half_pi);
    hinge = scene.create_constraint_hinge(body_object, leaf, door_frame(o * k, pivot),
                                          door_frame(k * z, {0.0f, 0.0f, -0.5f}), 1);
    // 5.
    scene.set_constraint_hinge_angular_limits(hinge, 0.0f, half_pi);
    scene.set_constraint_hinge_power(hinge, true, 100.0f, 1.0f);
}

void c_scene_vehicle_component_door::release_leaf(vx_physics_scene& scene, vx_physics_constraint*& joint,
                                                  bool hinged)
{
    leaf_owner_record.component = nullptr;
    // The constraint goes before the box, since it refers to the box. joint and leaf both end up
    // null, so a repeated call destroys nothing.
    if (joint != nullptr)
    {
        if (hinged)
            scene.destroy_constraint_hinge(joint);
        else
            scene.destroy_constraint_slider(joint);
    }
    joint = nullptr;
    if (leaf != nullptr)
        scene.destroy_box(leaf);
    leaf = nullptr;
    m_leaf_scene = nullptr;
}

void c_scene_vehicle_component_door::release_physics(vx_physics_scene& scene)
{
    release_leaf(scene, slider, false);
}

void c_scene_vehicle_component_door::update_physics_transforms(const vx_mat4d& transform)
{
    if (leaf == nullptr || m_leaf_scene == nullptr)
        return;
    // transform is applied on top of the leaf's present pose, so it is a relative move and not a
    // target: calling this twice with the same value moves the leaf twice.
    leaf_transform = transform * leaf->get_transform();
    previous_leaf_transform = leaf_transform;
    m_leaf_scene->set_transform(leaf, leaf_transform);
}

void c_scene_vehicle_component_door::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate(this);
}

void c_scene_vehicle_component_door::register_ports()
{
    slot_lists.clear();
    slot_lists.logic.push_back(&input_bool);
    input_electric.owner = this;
    input_electric.is_source = false;
    slot_lists.electric.push_back(&input_electric);
}

void c_scene_vehicle_component_door::reset_runtime()
{
    is_on = false;
}

bool c_scene_vehicle_component_door::shows_interaction_hint() const
{
    return true;
}

bool c_scene_vehicle_component_door::has_animated_parts() const
{
    return true;
}

bool c_scene_vehicle_component_door::hit_test_interaction(const vx_ray&, bool)
{
    return true;
}

void c_scene_vehicle_component_door::bind_named_parts(c_named_part_context& context)
{
    const sfx_data* entry = definition != nullptr ? definition->find_sfx_data(vx_string("door")) : nullptr;
    sound.bind(context.audio_device, entry);
}

void c_scene_vehicle_component_door::unbind_named_parts()
{
    sound.set_playing(false, sound.position);
    sound.unbind();
    sound.audio_binding = nullptr;
}

float c_scene_vehicle_component_door::sliding_open_fraction() const
{
    if (slider == nullptr || definition == nullptr)
        return 0.0f;
    // The limits are in voxels and the slider works in metres, hence the quarter. Limits of -4 and
    // 0 give a travel from -1.0 to 0, and a position of -0.75 is then a fraction of 0.25.
    const float lower = definition->door_lower_limit * 0.25f;
    const float upper = definition->door_upper_limit * 0.25f;
    const float span = upper - lower;
    // An empty travel never divides.
    if (!(std::fabs(span) > 0.0f))
        return 0.0f;
    // The result is not clamped, so a leaf pushed past a limit gives a value below 0 or above 1;
    // infinite and NaN values become 0.
    const float e = (slider->get_position() - lower) / span;
    return std::isfinite(e) ? e : 0.0f;
}

bool c_scene_vehicle_component_door::counts_open(float fraction) const
{
    const bool flipped = definition != nullptr && definition->door_flipped;
    // A flipped door is shut at fraction 1, so the test is mirrored: 0.95 is shut and 0.85 is
    // open, while an unflipped door is shut at 0.05.
    return flipped ? fraction < 1.0f - open_threshold : fraction > open_threshold;
}

void c_scene_vehicle_component_door::wake_leaf()
{
    if (leaf != nullptr && m_leaf_scene != nullptr)
        m_leaf_scene->set_activate(leaf);
}

float c_scene_vehicle_component_door::power_factor(const c_vehicle_tick_context& context) const
{
    const float factor = input_electric.supply_factor(context.settings, false);
    // A NaN or infinite factor becomes 0, which leaves the motor without strength.
    return std::isfinite(factor) ? factor : 0.0f;
}

vx_vec3d c_scene_vehicle_component_door::world_centre_of(const c_vehicle_tick_context& context) const
{
    return tick_context_world_position(context, voxel_position);
}

void c_scene_vehicle_component_door::set_opening_open(bool open)
{
    if (opening != nullptr)
        opening->open = open;
}

void c_scene_vehicle_component_door::sound_and_noise(c_vehicle_tick_context& context, bool moving,
                                                     float volume, float pitch, bool noise)
{
    const vx_vec3d centre = context.body_object != nullptr ? world_centre_of(context) : sound.position;
    sound.set_playing(moving, centre);
    sound.set_levels(std::clamp(volume, 0.0f, 1.0f), std::clamp(pitch, 0.0f, 1.0f), 1.0f);
    if (noise && moving)
        add_sound_source_point(context, sound, false);
}

void c_scene_vehicle_component_door::simulate_tick(c_vehicle_tick_context& context)
{
    const bool flipped = definition != nullptr && definition->door_flipped;
    // 1: a damaged door stands open.
    const bool a = damage > 0 ? true : input_bool.value;
    // The comparison comes before is_on is overwritten. A change wakes the leaf, since a sleeping
    // body would not take up the new motor direction.
    if (a != is_on && context.physics_scene != nullptr && leaf != nullptr)
        context.physics_scene->set_activate(leaf);
    is_on = a;
    // 2.
    const float u = power_factor(context);
    // An unflipped door opens with +1 and shuts with -1. A flipped door uses the opposite signs,
    // because its shut end is the upper limit.
    const float velocity = a != flipped ? 1.0f : -1.0f;
    // The motor is set on each tick because the supply can change; with u at 0 it has no strength
    // and the leaf is free between its limits.
    if (slider != nullptr && context.physics_scene != nullptr)
        context.physics_scene->set_constraint_slider_power(slider, true, 10000.0f * u, velocity);
    // 3.
    const float e = sliding_open_fraction();
    set_opening_open(counts_open(e));
    // 4-6.
    const bool moving = e > open_threshold && e < 1.0f - open_threshold;
    // Movement is judged by position alone: a leaf between 0.1 and 0.9 of its travel draws power
    // and sounds. The band is symmetric, so it needs no flipped case.
    if (moving)
        (void)input_electric.draw_power(context.settings, 0.001f);
    sound_and_noise(context, moving, u, u * 0.5f + 0.5f, true);
}
