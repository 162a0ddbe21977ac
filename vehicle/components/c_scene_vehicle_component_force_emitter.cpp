/*
 * Sets up a propeller component of a vehicle: its ports, its saved record and the physics objects
 * that stand for its blades. The definition has to be set before the ports, the record and the
 * physics objects, since all three read it. create_physics stores the scene, the body and the
 * centre of mass, and rebuild_rotor_body works from those stored values when it is called again
 * later. Each blade gets a ghost probe, while one compound body, held by a hinge on the authority,
 * carries the blades still present. The bit mask active_rotors ties these together: it shapes the
 * rotor body and, for bladed definitions, scales the maximum force.
 */
#include "vehicle/components/c_scene_vehicle_component_force_emitter.h"
#include "engine/core/math/finite_or.h"
#include "engine/core/math/vx_vec.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/vx_mat.h"
#include "engine/physics/vx_physics_commands_state.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_ghost.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_named_part_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include <BulletCollision/CollisionShapes/btBoxShape.h>

namespace
{

// Counts of 0 to 2 give 2, 3 to 8 stay as they are, and anything larger gives 8, so later
// divisions by the blade count cannot meet a zero that came from a record.
std::uint32_t emitter_clamp_blades(std::uint32_t count)
{
    return count < 3 ? 2u : std::min(count, 8u);
}

constexpr float emitter_full_turn = 2.0f * std::numbers::pi_v<float>;

// Builds a frame that rotates first and then translates, with the float translation widened to the
// double precision of the world transforms.
vx_mat4d emitter_frame(const vx_mat3& rotation, const vx_vec3& translation)
{
    vx_mat4d frame;
    frame.set_rotation(rotation);
    frame.set_translation(vx_vec3d_from_vec3(translation));
    return frame;
}

} // namespace

c_scene_vehicle_component_force_emitter::c_scene_vehicle_component_force_emitter()
{
    keeps_record_keys = false;
    thrust_record = shared_vec3_create();
}

e_vehicle_component_type c_scene_vehicle_component_force_emitter::get_type() const
{
    return e_vehicle_component_type::force_emitter;
}

// The pitch falls back to the new definition's default here, so a pitch from a record survives
// only if the record is read after this call.
void c_scene_vehicle_component_force_emitter::set_definition(c_component_definition* new_definition)
{
    c_scene_vehicle_component_extended_base::set_definition(new_definition);
    blade_pitch = definition != nullptr ? definition->force_emitter_default_pitch : 0;
}

// The answer comes from variant 0 when there is one, so the mirrored variants agree with it; a
// definition without that entry answers for itself. Folding, pressing and the blade scaling of the
// force all depend on this result.
bool c_scene_vehicle_component_force_emitter::has_blade_mesh() const
{
    if (definition == nullptr)
        return false;
    const c_component_definition* plain = definition->mirror_variants[0];
    if (plain == nullptr)
        plain = definition;
    return !plain->mesh_1_name.is_empty();
}

bool c_scene_vehicle_component_force_emitter::query_definition_flag() const
{
    return has_blade_mesh();
}

// Looks up the nodes in the current definition and resets what depends on them. It also marks all
// blades as present, so calling it after a record was read would discard the missing blades that
// the record restored.
void c_scene_vehicle_component_force_emitter::bind_ports()
{
    // The ranges the component reads its number inputs in.
    x_axis_value.set_range(-1.0f, 1.0f);
    y_axis_value.set_range(-1.0f, 1.0f);
    collective_port.set_range(-1.0f, 1.0f);
    // The index is passed together with a type: number 0 and power 0 are separate nodes, which is
    // why both groups below start at 0.
    const auto find = [this](std::uint32_t n, e_logic_node_type type)
    {
        return definition != nullptr ? definition->find_logic_node_by_index(n, e_logic_node_mode::input, type)
                                     : nullptr;
    };
    x_axis_value.node = find(0, e_logic_node_type::number);
    y_axis_value.node = find(1, e_logic_node_type::number);
    collective_port.node = find(2, e_logic_node_type::number);
    torque_value.node = find(0, e_logic_node_type::power);
    torque_value_2.node = find(1, e_logic_node_type::power);
    // Partners are cleared first, so that binding again to a definition with fewer power nodes
    // leaves no link from the earlier binding.
    torque_value.partner = nullptr;
    torque_value_2.partner = nullptr;
    reverse_thrust = false;
    // The mirror flag that counts is the one for the axis the thrust points along. If force_dir
    // has both an x and a z part, the z test runs last and decides; thrust purely along y is not
    // reversed.
    if (definition != nullptr)
    {
        if (definition->force_dir.x != 0.0f)
            reverse_thrust = (definition->mirror_flags & 1u) != 0;
        if (definition->force_dir.z != 0.0f)
            reverse_thrust = (definition->mirror_flags & 4u) != 0;
    }
    // The link between the two slots is made in both directions, and only when both nodes exist;
    // the coupling limit needs just the second one.
    if (torque_value_2.node != nullptr)
    {
        torque_value.coupling_limit = 1000000.0f;
        if (torque_value.node != nullptr)
        {
            torque_value.partner = &torque_value_2;
            torque_value_2.partner = &torque_value;
        }
    }
    inflow_speed = 0.0f;
    active_rotors = 0xFFFFFFFFu;
}

void c_scene_vehicle_component_force_emitter::register_ports()
{
    // Emptied first so that registering twice does not list the same ports twice.
    slot_lists.clear();
    for (c_vehicle_logic_slot* port :
         std::initializer_list<c_vehicle_logic_slot*>{&x_axis_value, &y_axis_value, &collective_port})
        slot_lists.logic.push_back(port);
    slot_lists.add_torque_slot(&torque_value, this);
    slot_lists.add_torque_slot(&torque_value_2, this);
}

// Bit 0 of the flags selects the configuration and bit 2 the run-time state; either can be handled
// without the other. The definition must already be set, because it supplies the default for the
// pitch.
void c_scene_vehicle_component_force_emitter::serialise(std::uint32_t flags, vx_archive& archive,
                                                        vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    const bool reading = !archive.is_writing();
    if ((flags & 1u) != 0)
    {
        const std::int32_t default_pitch =
            definition != nullptr ? definition->force_emitter_default_pitch : 0;
        archive.serialise_u32(element, "blade_count", blade_count, 4);
        archive.serialise_s32(element, "blade_pitch", blade_pitch, default_pitch);
        archive.serialise_float(element, "blade_length", blade_length, 0.5f);
        blade_count = emitter_clamp_blades(blade_count);
        if (reading)
            blade_length = finite_or(blade_length, 0.5f);
    }
    if ((flags & 4u) == 0)
        return;
    archive.serialise_vec2(element, "input_value", input_value, vx_vec2{});
    archive.serialise_float(element, "collective", collective, 0.0f);
    archive.serialise_bool(element, "folded", folded, false);
    archive.serialise_child(element, "x_axis_value",
                            [&](vx_xml_node* child) { x_axis_value.serialise(flags, archive, child); });
    archive.serialise_child(element, "y_axis_value",
                            [&](vx_xml_node* child) { y_axis_value.serialise(flags, archive, child); });
    archive.serialise_child(element, "torque_value",
                            [&](vx_xml_node* child) { torque_value.serialise(archive, child); });
    archive.serialise_child(element, "torque_value_2",
                            [&](vx_xml_node* child) { torque_value_2.serialise(archive, child); });
    archive.serialise_float(element, "prop_rot", prop_rot, 0.0f);
    archive.serialise_float(element, "prop_vel", prop_vel, 0.0f);
    archive.serialise_float(element, "render_rotation_vel", render_rotation_vel, 0.0f);
    // The mask travels as a signed number so that the default -1 means that all 32 bits are set. A
    // stored -2, for instance, comes back as a mask with only blade 0 missing.
    std::int32_t rotors = static_cast<std::int32_t>(active_rotors);
    archive.serialise_s32(element, "active_rotors", rotors, -1);
    active_rotors = static_cast<std::uint32_t>(rotors);
    archive.serialise_s32(element, "rotor_repair_ticks", rotor_repair_ticks, 0);
    if (reading)
    {
        // finite_or has to run before the clamp, because std::clamp hands a NaN straight back.
        input_value.x = std::clamp(finite_or(input_value.x, 0.0f), -1.0f, 1.0f);
        input_value.y = std::clamp(finite_or(input_value.y, 0.0f), -1.0f, 1.0f);
        collective = std::clamp(finite_or(collective, 0.0f), -1.0f, 1.0f);
        prop_vel = finite_or(prop_vel, 0.0f);
        render_rotation_vel = finite_or(render_rotation_vel, 0.0f);
        prop_rot = finite_or(prop_rot, 0.0f);
        // fmod keeps the sign, so 7.0 becomes about 0.717 and -7.0 about -0.717, which holds the
        // angle within one turn either way.
        prop_rot = std::fmod(prop_rot, 2.0f * 3.14159265358979f);
        // The previous angle is not part of the record; matching it to the current one leaves no
        // false step between the two after loading.
        prev_prop_rot = prop_rot;
        rotor_repair_ticks = std::max(rotor_repair_ticks, 0);
    }
}

bool c_scene_vehicle_component_force_emitter::has_sub_body() const
{
    return true;
}

// Each call writes 10 again before handing out the address. The field starts at 0 and
// rebuild_rotor_body creates the body with whatever it holds, so this has to be called before the
// physics objects are made.
float* c_scene_vehicle_component_force_emitter::get_sub_body_mass()
{
    rotor_mass = 10.0f;
    return &rotor_mass;
}

float* c_scene_vehicle_component_force_emitter::get_sub_body_gravity()
{
    return &rotor_gravity;
}

// A non-null result stops post_tick from applying thrust, so this must be bound again when the
// compartments change.
void c_scene_vehicle_component_force_emitter::bind_compartment(const vehicle_compartment_voxel_map& map,
                                                               const vehicle_compartment_list& list,
                                                               std::uint32_t)
{
    sample_compartment =
        definition != nullptr ? find_compartment(map, list, definition->compartment_sample_pos) : nullptr;
}

void c_scene_vehicle_component_force_emitter::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.pre_tick.push_back(this);
    lists.simulate.push_back(this);
    lists.post_tick.push_back(this);
    lists.physics_effect.push_back(this);
    lists.blade_strike.push_back(this);
}

// Clears motion and inputs but leaves active_rotors and rotor_repair_ticks alone, so missing
// blades stay missing through a reset.
void c_scene_vehicle_component_force_emitter::reset_runtime()
{
    input_value = vx_vec2{};
    collective = 0.0f;
    prop_vel = 0.0f;
    render_rotation_vel = 0.0f;
    prop_rot = 0.0f;
    prev_prop_rot = 0.0f;
    folded = false;
}

bool c_scene_vehicle_component_force_emitter::can_interact() const
{
    return has_blade_mesh();
}

bool c_scene_vehicle_component_force_emitter::accepts_press() const
{
    return has_blade_mesh();
}

bool c_scene_vehicle_component_force_emitter::shows_interaction_hint() const
{
    return true;
}

bool c_scene_vehicle_component_force_emitter::has_animated_parts() const
{
    return true;
}

// Toggles on the press and ignores the release; otherwise one click would fold the blades and
// unfold them again.
void c_scene_vehicle_component_force_emitter::press(bool pressed, const vx_vec3&)
{
    if (has_blade_mesh() && pressed)
        folded = !folded;
}

void c_scene_vehicle_component_force_emitter::bind_named_parts(c_named_part_context& context)
{
    const auto find = [this](const char* name)
    { return definition != nullptr ? definition->find_sfx_data(vx_string(name)) : nullptr; };
    main_sound.bind(context.audio_device, find("force_emitter"));
    // The order low, mid, high has to match the array from force_emitter_layer_levels, since
    // update_sounds pairs the two by index.
    layer_sounds[0].bind(context.audio_device, find("low"));
    layer_sounds[1].bind(context.audio_device, find("mid"));
    layer_sounds[2].bind(context.audio_device, find("high"));
}

void c_scene_vehicle_component_force_emitter::unbind_named_parts()
{
    main_sound.unbind();
    for (sound_source& layer : layer_sounds)
        layer.unbind();
}

// Takes the lowest blade_count bits of active_rotors. With 4 blades the filter is 0xF, so a mask
// of 0xFFFFFFFD gives 0xD, three blades with blade 1 missing. The cap of 8 also keeps the shift in
// range.
std::uint32_t c_scene_vehicle_component_force_emitter::present_blade_mask() const
{
    const std::uint32_t count = std::min(blade_count, 8u);
    return active_rotors & ((1u << count) - 1u);
}

std::uint32_t c_scene_vehicle_component_force_emitter::present_blade_count() const
{
    return static_cast<std::uint32_t>(std::popcount(present_blade_mask()));
}

// Each present blade adds an eighth of the definition's force: 8000 with 4 blades gives 4000, and
// with all blades gone the result is 0, a case post_tick has to cope with when it divides by it.
// Definitions without a blade mesh keep the full force.
float c_scene_vehicle_component_force_emitter::effective_max_force() const
{
    if (definition == nullptr)
        return 0.0f;
    const float force = finite_or(definition->force_emitter_max_force, 0.0f);
    if (!has_blade_mesh())
        return force;
    return force * static_cast<float>(present_blade_count()) * 0.125f;
}

// A blade_length of 0, 0.5 or 1 scales the definition's length by 0.8, 1.0 or 1.2.
float c_scene_vehicle_component_force_emitter::blade_extent() const
{
    const float length = definition != nullptr ? definition->force_emitter_blade_physics_length : 4.0f;
    return (blade_length * 0.4f + 0.8f) * length;
}

vx_mat4d c_scene_vehicle_component_force_emitter::component_transform(const vx_mat4d& body_transform,
                                                                      const vx_vec3& centre) const
{
    // One voxel is 0.25 units. The centre of mass is subtracted because the body transform has its
    // origin there: voxel x 4 with a centre at 0.5 lies 0.5 from that origin.
    const vx_vec3 local =
        vx_vec3{static_cast<float>(voxel_position.x) * 0.25f, static_cast<float>(voxel_position.y) * 0.25f,
                static_cast<float>(voxel_position.z) * 0.25f} -
        centre;
    return vx_mat4d::product(body_transform, emitter_frame(orientation.to_mat3(), local));
}

// Needs definition flag bit 0 and a body; otherwise nothing is created and no old objects are
// released.
void c_scene_vehicle_component_force_emitter::create_physics(vx_physics_scene& scene,
                                                             vx_physics_scene_object* body,
                                                             const vx_vec3& centre)
{
    if (definition == nullptr || (definition->flags & 1u) == 0 || body == nullptr)
        return;
    // Releasing comes before the assignments because it sets physics_scene and body_object to
    // null. It also keeps a repeated call from leaving the earlier probes in the scene.
    release_physics(scene);
    physics_scene = &scene;
    body_object = body;
    body_centre = centre;
    const float extent = blade_extent();
    const float height = definition->force_emitter_blade_height;
    const vx_mat4d world = component_transform(body->get_transform(), centre);
    for (std::uint32_t i = 0; i < blade_count; ++i)
    {
        // btBoxShape takes half extents. With an extent of 4 the box is 4 long, 0.125 thick and 1
        // wide; the width shrinks with the blade once the extent falls below 2.
        vx_owned_ptr<btConvexShape> shape = vx_make_owned<btBoxShape>(
            btVector3(extent * 0.5f, 0.0625f, std::min(1.0f, extent * 0.5f) * 0.5f));
        vx_physics_ghost_object* probe = scene.create_ghost(std::move(shape), 1, 256);
        // The full turn is shared out by blade_count, so 4 blades stand 90 degrees apart.
        const vx_mat4d blade = emitter_frame(
            vx_mat3_rotation_y(emitter_full_turn * static_cast<float>(i) / static_cast<float>(blade_count)),
            {});
        // The box centre sits half a blade plus 0.25 from the axis, which leaves a gap of 0.25
        // between the hub axis and the blade root.
        const vx_mat4d offset = emitter_frame(vx_mat3{}, {-(extent * 0.5f + 0.25f), height, 0.0f});
        scene.set_transform_ghost(probe, vx_mat4d::product(vx_mat4d::product(world, blade), offset));
        // Missing blades get a probe too, so the probe index equals the blade index and the bit
        // number in active_rotors.
        blade_probes.push_back(probe);
    }
    rebuild_rotor_body();
}

void c_scene_vehicle_component_force_emitter::release_physics(vx_physics_scene& scene)
{
    for (vx_physics_ghost_object* probe : blade_probes)
        scene.destroy_ghost(probe);
    blade_probes.destroy();
    blade_contacts.destroy();
    // The hinge joins the vehicle body to the rotor, so it has to go before the rotor body it
    // refers to.
    if (rotor_hinge != nullptr)
    {
        scene.destroy_constraint_hinge(rotor_hinge);
        rotor_hinge = nullptr;
    }
    if (rotor_body != nullptr)
    {
        scene.destroy_compound_shape(static_cast<vx_physics_scene_object_compound_shape*>(rotor_body));
        rotor_body = nullptr;
    }
    physics_scene = nullptr;
    body_object = nullptr;
}

void c_scene_vehicle_component_force_emitter::rebuild_rotor_body()
{
    ++rotor_rebuilds;
    if (physics_scene == nullptr || body_object == nullptr || definition == nullptr ||
        (definition->flags & no_rotor_body_flag) != 0)
        return;
    vx_physics_scene& scene = *physics_scene;
    float kept_angle = 0.0f;
    if (rotor_hinge != nullptr)
    {
        // The angle is read before the hinge is destroyed and put into the new rotor's transform
        // below, so that losing or regaining a blade does not snap the rotor back to its zero
        // position.
        kept_angle = rotor_hinge->get_position();
        if (!std::isfinite(kept_angle))
            kept_angle = 0.0f;
        scene.destroy_constraint_hinge(rotor_hinge);
        rotor_hinge = nullptr;
    }
    if (rotor_body != nullptr)
    {
        scene.destroy_compound_shape(static_cast<vx_physics_scene_object_compound_shape*>(rotor_body));
        rotor_body = nullptr;
    }
    const std::uint32_t present = present_blade_mask();
    // With no blade left there is no rotor body and no hinge; both pointers are already null here,
    // and that is what the tick code tests.
    if (present == 0)
        return;

    const vx_mat4d body_transform = body_object->get_transform();
    const vx_vec3 local =
        vx_vec3{static_cast<float>(voxel_position.x) * 0.25f, static_cast<float>(voxel_position.y) * 0.25f,
                static_cast<float>(voxel_position.z) * 0.25f} -
        body_centre;
    const vx_vec3d hub = body_transform.transform_point(vx_vec3d_from_vec3(local));
    const bool authority = physics_authority;
    vx_physics_scene_object_compound_shape* rotor = scene.create_compound_shape(
        hub, rotor_mass, authority ? 8 : 0x80, authority ? 0x77 : 0xA0, false, !authority);

    const float extent = blade_extent();
    const vx_vec3 root{-(extent * 0.5f + 0.25f), definition->force_emitter_blade_height, 0.0f};
    vx_vec3 centre;
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < blade_count; ++i)
    {
        // Angles still use blade_count, not the number present, so the remaining blades keep their
        // places: without blade 1 of 4, the others stay at 0, 180 and 270 degrees.
        if (((present >> i) & 1u) == 0)
            continue;
        centre = centre + vx_mat3_rotation_y(emitter_full_turn * static_cast<float>(i) /
                                             static_cast<float>(blade_count)) *
                              root;
        ++count;
    }
    // The hub counts as one more point at the origin. A single blade whose root x is -2.25 puts
    // the centre at -1.125, while opposite blades cancel sideways.
    centre = centre * (1.0f / static_cast<float>(count + 1));
    for (std::uint32_t i = 0; i < blade_count; ++i)
    {
        if (((present >> i) & 1u) == 0)
            continue;
        const vx_mat3 turn =
            vx_mat3_rotation_y(emitter_full_turn * static_cast<float>(i) / static_cast<float>(blade_count));
        // The centre is subtracted from each box because the body's own origin is to be that
        // centre.
        rotor->add_box(emitter_frame(turn, turn * root - centre), {extent * 0.5f, 0.0625f, 0.25f});
    }
    rotor_centre = centre;
    rotor_body = rotor;
    if (authority)
        scene.set_contact_read_back(rotor, rotor_contact_capacity);
    scene.set_gravity(rotor, rotor_gravity);
    vx_mat4d placed =
        emitter_frame(body_transform.to_mat3() * orientation.to_mat3() * vx_mat3_rotation_y(kept_angle), {});
    placed.set_translation(hub);
    scene.set_transform(rotor, placed);

    if (authority)
    {
        // Swings the z axis of the hinge frames onto the y axis, around which the blades are
        // spread.
        const vx_mat3 quarter = vx_mat3_rotation_x(-0.5f * std::numbers::pi_v<float>);
        // The same hub point is given in both spaces: local from the vehicle body's centre, and
        // minus centre from the rotor's origin.
        rotor_hinge = scene.create_constraint_hinge(body_object, rotor,
                                                    emitter_frame(orientation.to_mat3() * quarter, local),
                                                    emitter_frame(quarter, vx_vec3{} - centre), 1);
    }
    last_hinge_angle = 0.0f;
    for (vx_physics_ghost_object* probe : blade_probes)
        scene.set_ghost_ignore_collisions(probe, rotor, true);
}
