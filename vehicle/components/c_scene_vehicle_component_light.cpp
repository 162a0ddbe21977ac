/*
 * Runs a lamp from its logic and electric ports and works out where it shines. The ports are bound
 * to the definition's nodes and then listed for the networks; the tick reads the switch, applies
 * damage flicker and draws power. Separately, the transform update takes the aim from the
 * composite input, keeps the last frame and builds a new one. The world bounds are derived from
 * that frame, so they are as current as the last transform update.
 */
#include "vehicle/components/c_scene_vehicle_component_light.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/serialise/vx_serialise_context.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_error_icon.h"
#include "vehicle/components/component_flicker.h"
#include "vehicle/components/component_slot_forms.h"

#include <algorithm>
#include <cmath>

namespace
{

// Limits an aim value to -1..1. NaN and infinities become 0, the centred position, because clamp
// alone would let NaN through.
float finite_unit(float value)
{
    return std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
}

// The widest half cone the bounds accept (just under a quarter turn).
constexpr float widest_half_cone = 1.5f;
// A full aim input of 1 turns the lamp by this much, 45 degrees.
constexpr float quarter_pi = 0.78539816f;

vx_mat4d translation(const vx_vec3d& offset)
{
    vx_mat4d t;
    t.set_translation(offset);
    return t;
}

vx_mat4d rotation(const vx_mat3& r)
{
    vx_mat4d m;
    m.set_rotation(r);
    return m;
}

// A voxel is a quarter of a metre, so (4, 0, -2) becomes (1.0, 0, -0.5).
vx_vec3d voxel_metres(const vx_vec3i& v)
{
    return {v.x * 0.25, v.y * 0.25, v.z * 0.25};
}

} // namespace

c_scene_vehicle_component_light::c_scene_vehicle_component_light()
{
    keeps_record_keys = false;
}

e_vehicle_component_type c_scene_vehicle_component_light::get_type() const
{
    return e_vehicle_component_type::light;
}

bool c_scene_vehicle_component_light::query_definition_flag() const
{
    return definition != nullptr && (definition->flags & flag_infrared) != 0;
}

// Looks up the first node of each kind. A port whose node the definition lacks gets null, which
// later code such as update_aim tests for. The flicker phase comes from the voxel position.
void c_scene_vehicle_component_light::bind_ports()
{
    const auto find = [this](e_logic_node_mode mode, e_logic_node_type type)
    { return definition != nullptr ? definition->find_logic_node_by_index(0, mode, type) : nullptr; };
    input_on_off.node = find(e_logic_node_mode::input, e_logic_node_type::on_off);
    input_composite.node = find(e_logic_node_mode::input, e_logic_node_type::composite);
    electric.node = find(e_logic_node_mode::input, e_logic_node_type::electric);
    flicker_phase = component_flicker_phase(voxel_position);
}

void c_scene_vehicle_component_light::register_ports()
{
    // Emptied first so that registering again does not list a port twice. The lists hold pointers
    // to members, so they hold only while this object stays at its address.
    slot_lists.clear();
    slot_lists.logic.push_back(&input_on_off);
    slot_lists.logic.push_back(&input_composite);
    electric.owner = this;
    electric.is_source = false;
    slot_lists.electric.push_back(&electric);
}

void c_scene_vehicle_component_light::on_connection_changed(const vx_vec3i& node_position,
                                                            std::int32_t node_type, std::int32_t flags)
{
    component_count_electric_link(*this, electric, node_position, node_type, flags);
    component_mark_logic_links(*this, {&input_on_off}, node_position, node_type, flags);
}

vx_string c_scene_vehicle_component_light::error_lines() const
{
    return component_error_lines()
        .add(component_port_unwired(electric), "Electric not connected")
        .add(component_port_unwired(input_on_off), "Missing On/Off")
        .text();
}

bool c_scene_vehicle_component_light::has_error() const
{
    return component_port_unwired(electric) || component_port_unwired(input_on_off);
}

// Bit 1 of the flags covers the infrared setting and bit 4 the running state: ports, aim, lamp and
// damage counter. Without bit 4 it ends after the setting.
void c_scene_vehicle_component_light::serialise(std::uint32_t flags, vx_archive& archive,
                                                vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    if ((flags & 1u) != 0)
        archive.serialise_bool(element, "ir", is_infrared, false);
    if ((flags & 4u) == 0)
        return;
    const vx_serialise_context context(nullptr, nullptr, flags);
    serialise_child_logic_slot(archive, context, element, "input_value", input_on_off);
    serialise_child_composite_or_video_slot(archive, context, element, "input_composite", input_composite);
    serialise_child_electric_slot(archive, element, "input_electric", electric);
    if (definition != nullptr && (definition->flags & flag_aim) != 0)
    {
        // Stored states carry the composite input twice; a reader keeps the first copy.
        if (archive.is_writing())
            serialise_child_composite_or_video_slot(archive, context, element, "input_composite",
                                                    input_composite);
        else
        {
            // The second copy is read into a throwaway slot, which moves the reader past it and
            // leaves input_composite as first read.
            c_vehicle_logic_slot_input_composite second;
            serialise_child_composite_or_video_slot(archive, context, element, "input_composite", second);
        }
        archive.serialise_vec2(element, "pivot", pivot, vx_vec2{0.0f, 0.0f});
        // Stored numbers may lie outside the aim range: a read 3 becomes 1 and a NaN becomes 0.
        if (!archive.is_writing())
            pivot = {finite_unit(pivot.x), finite_unit(pivot.y)};
    }
    archive.serialise_bool(element, "light_is_on", is_on, false);
    archive.serialise_u32(element, "damage_counter", damage_counter, 0);
}

void c_scene_vehicle_component_light::bind_compartment(const vehicle_compartment_voxel_map& map,
                                                       const vehicle_compartment_list& list, std::uint32_t)
{
    compartment =
        definition != nullptr ? find_compartment(map, list, definition->compartment_sample_pos) : nullptr;
}

void c_scene_vehicle_component_light::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate(this);
}

void c_scene_vehicle_component_light::reset_runtime()
{
    is_on = false;
    pivot = {0.0f, 0.0f};
}

bool c_scene_vehicle_component_light::shows_interaction_hint() const
{
    return true;
}

bool c_scene_vehicle_component_light::has_animated_parts() const
{
    return true;
}

// Takes the aim from the first two composite channels. Without the aim flag or the node, or once
// damaged, pivot keeps its last value, so a damaged lamp stays pointing where it was.
void c_scene_vehicle_component_light::update_aim()
{
    if (definition == nullptr || (definition->flags & flag_aim) == 0 || input_composite.node == nullptr ||
        damage != 0)
        return;
    pivot = {finite_unit(input_composite.value.channels[0]), finite_unit(input_composite.value.channels[1])};
}

// The switch sets the lamp first, then the flicker may put it out for this tick. A tick that is
// flickered off draws no power, and neither does a lamp that is switched off.
void c_scene_vehicle_component_light::simulate_tick(c_vehicle_tick_context& context)
{
    is_on = input_on_off.value;
    if (component_flicker_step(damage, damage_counter, flicker_phase))
        is_on = false;
    else if (is_on)
        (void)electric.draw_power(context.settings, power_draw);
}

bool c_scene_vehicle_component_light::has_world_bounds() const
{
    return is_emitting_light();
}

// Uses transform_current, so update_light_transform has to run first for the box to match the
// lamp's place.
vx_aabbd c_scene_vehicle_component_light::get_world_bounds() const
{
    if (definition == nullptr)
        return {};
    return light_bounds(definition->light_type, transform_current, definition->light_range,
                        definition->light_fov);
}

// Builds the lamp's frame from the outside in: body, voxel, orientation, swing, light position,
// part matrix, forward, aim. Each factor works in the space of those before it, so changing the
// order moves the lamp. The light shines along the z axis of the result.
vx_mat4d c_scene_vehicle_component_light::lamp_frame(const vx_mat4d& body_transform,
                                                     const vx_mat4d& swing) const
{
    vx_mat4d place = translation(voxel_metres(voxel_position));
    place = vx_mat4d::product(place, rotation(orientation.to_mat3()));
    place = vx_mat4d::product(place, swing);
    // Without a definition the frame stops at the part itself, with no light offset or aim.
    if (definition == nullptr)
        return vx_mat4d::product(body_transform, place);
    place = vx_mat4d::product(place, translation(voxel_metres(definition->light_position)));
    place = vx_mat4d::product(place, vx_mat4d_from_mat4(definition->part_matrix));
    // The variant's forward is mirrored already; the part matrix mirrors the file's forward.
    const vx_vec3i signs = definition->get_mirror_scale();
    const vx_vec3i& f = definition->light_forward;
    // The signs undo the variant's mirroring: a forward of -1 on a mirrored x becomes 1 here, and
    // the part matrix turns it back to -1. Without them it would be mirrored twice.
    vx_vec3 forward(static_cast<float>(f.x * signs.x), static_cast<float>(f.y * signs.y),
                    static_cast<float>(f.z * signs.z));
    // A zero forward has no direction to normalise, so the part matrix alone decides where the
    // lamp points.
    if (forward.length() > 0.0f)
    {
        forward.normalise();
        place = vx_mat4d::product(place, rotation(vx_mat3_rotation_z_to(forward)));
    }
    vx_mat4d aim;
    // The second aim value tilts about x and the first turns about y. A pivot of (1, 0) gives 45
    // degrees about y. As the innermost factor it turns the lamp about its own position.
    aim.set_rotation_euler(-pivot.y * quarter_pi, pivot.x * quarter_pi, 0.0f);
    place = vx_mat4d::product(place, aim);
    return vx_mat4d::product(body_transform, place);
}

// The aim is refreshed first because lamp_frame reads pivot, and the old frame is saved before it
// is overwritten.
void c_scene_vehicle_component_light::update_light_transform(const vx_mat4d& body_transform)
{
    update_aim();
    transform_previous = transform_current;
    transform_current = lamp_frame(body_transform, vx_mat4d());
}

// Returns a world box around the lit space: a cube around the lamp for type 0, a box around the
// cone for type 1. Other types, a range that is not positive and finite, or a non-finite frame
// give an empty result.
vx_aabbd light_bounds(std::int32_t light_type, const vx_mat4d& frame, float range, float fov)
{
    if ((light_type != 0 && light_type != 1) || !std::isfinite(range) || range <= 0.0f ||
        !transform_is_finite(frame))
        return {};
    const vx_vec3d origin = frame.translation();
    const double reach = range;
    if (light_type == 0)
        return {origin - vx_vec3d{reach, reach, reach}, origin + vx_vec3d{reach, reach, reach}};
    // The tangent grows without bound towards a quarter turn, so the half cone stops at 1.5, where
    // the spread is about 14 times the range. A non-finite fov becomes a cone of no width.
    const float half_cone = std::isfinite(fov) ? std::clamp(fov * 0.5f, 0.0f, widest_half_cone) : 0.0f;
    const double spread = reach * std::tan(static_cast<double>(half_cone));
    // Starting at the lamp keeps the cone's tip inside; the four far corners then widen the box.
    // With range 10 and a right-angle fov, the spread is 10 and the corners lie at (±10, ±10, 10)
    // in the lamp's frame.
    vx_aabbd box(origin, origin);
    for (const double sx : {-1.0, 1.0})
    {
        for (const double sy : {-1.0, 1.0})
        {
            const vx_vec3d corner = frame.transform_point({sx * spread, sy * spread, reach});
            box.min = vx_vec3d_min(box.min, corner);
            box.max = vx_vec3d_max(box.max, corner);
        }
    }
    return box;
}
