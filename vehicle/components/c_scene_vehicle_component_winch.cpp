/*
 * Runs a winch whose cable is a physics rope between two bodies. create_joint works out an anchor
 * in each body's frame and makes the rope; post_tick turns the two inputs and the electric power
 * served into cable_position and sets it as the rope's rest length; late_tick copies the rope
 * nodes into the cable mesh. rope and rope_scene are set and cleared together, and the code that
 * uses the rope tests it for null first. simulate_tick stores the world position that
 * get_world_bounds later reads.
 */
#include "vehicle/components/c_scene_vehicle_component_winch.h"

#include "definitions/c_component_definition.h"
#include "effects_audio/records/sfx_data.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_rope.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "net/physics/physics_payloads.h"
#include "vehicle/components/c_named_part_context.h"
#include "vehicle/components/c_scene_vehicle_component_logic_gate.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/vehicle_ocean.h"

#include <algorithm>
#include <cmath>

namespace
{

// Interior nodes of the rope: with the two end nodes they make ten, numbered 0 to 9.
constexpr std::uint32_t winch_rope_segments = 8;
constexpr float winch_rope_mass = 20.0f;

// A voxel is 0.25 m wide, so voxel (4, 0, -2) lies at (1, 0, -0.5) metres.
vx_vec3d winch_voxel_metres(const vx_vec3i& voxel)
{
    return {static_cast<double>(voxel.x) * 0.25, static_cast<double>(voxel.y) * 0.25,
            static_cast<double>(voxel.z) * 0.25};
}

// A body's velocity at a point given in its own frame (the turned offset from its centre).
vx_vec3 winch_point_velocity(const vx_physics_scene_object& object, const vx_vec3d& local)
{
    // transform_direction turns the offset without moving it, giving the lever arm in world axes.
    // The point's velocity is then the linear velocity plus the angular velocity crossed with that
    // arm; a non-finite sum gives zero, so it can't enter the new rope.
    const vx_vec3 turned = vx_vec3_from_vec3d(object.get_transform().transform_direction(local));
    const vx_vec3 velocity = object.linear_velocity + vx_vec3_cross(object.get_angular_velocity(), turned);
    return vx_vec3_is_finite(velocity) ? velocity : vx_vec3{};
}

} // namespace

c_scene_vehicle_component_winch::c_scene_vehicle_component_winch() = default;

c_scene_vehicle_component_winch::~c_scene_vehicle_component_winch() = default;

e_vehicle_component_type c_scene_vehicle_component_winch::get_type() const
{
    return e_vehicle_component_type::winch;
}

bool c_scene_vehicle_component_winch::query_definition_flag() const
{
    return true;
}

bool c_scene_vehicle_component_winch::has_animated_parts() const
{
    return true;
}

bool c_scene_vehicle_component_winch::has_world_bounds() const
{
    return true;
}

float c_scene_vehicle_component_winch::cable_upper_bound() const
{
    const float length = definition != nullptr ? definition->cable_length : 0.0f;
    // The result is finite and at least cable_minimum, which post_tick relies on for its clamp. A
    // length of 0.1 or NaN gives 0.25, and 30 gives 30.
    return std::isfinite(length) ? std::max(length, cable_minimum) : cable_minimum;
}

vx_aabbd c_scene_vehicle_component_winch::get_world_bounds() const
{
    // A non-finite cable length gives a box of zero size at the last position, not one with NaN
    // corners.
    const double half = definition != nullptr && std::isfinite(definition->cable_length)
                            ? static_cast<double>(definition->cable_length)
                            : 0.0;
    const vx_vec3d extent{half, half, half};
    return {last_world_position - extent, last_world_position + extent};
}

void c_scene_vehicle_component_winch::bind_ports()
{
    const auto find = [this](std::uint32_t n, e_logic_node_mode mode, e_logic_node_type type)
    { return definition != nullptr ? definition->find_logic_node_by_index(n, mode, type) : nullptr; };
    using mode = e_logic_node_mode;
    using type = e_logic_node_type;
    // The order of the on/off inputs in the definition decides their role: the first is down, the
    // second is up.
    input_bool_down.node = find(0, mode::input, type::on_off);
    input_bool_up.node = find(1, mode::input, type::on_off);
    output_float.node = find(0, mode::output, type::number);
    fluid.node = find(0, mode::input, type::fluid);
    electric.node = find(0, mode::input, type::electric);
}

void c_scene_vehicle_component_winch::register_ports()
{
    slot_lists.clear();
    slot_lists.add_fluid_slot(&fluid, this);
    for (c_vehicle_logic_slot* port :
         std::initializer_list<c_vehicle_logic_slot*>{&input_bool_down, &input_bool_up, &output_float})
        slot_lists.logic.push_back(port);
    // The winch only consumes power, so the slot is marked as no source. The owner also lets the
    // slot reach the vehicle body when it is loaded.
    electric.owner = this;
    electric.is_source = false;
    slot_lists.electric.push_back(&electric);
}

void c_scene_vehicle_component_winch::reset_runtime()
{
    // Only the tick state is reset here; an existing rope stays and takes its rest length from the
    // new cable_position at the next post_tick.
    c_scene_vehicle_component_multibody::reset_runtime();
    cable_position = 0.0f;
    previous_down = false;
    previous_up = false;
}

void c_scene_vehicle_component_winch::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.simulate.push_back(this);
    lists.post_tick.push_back(this);
    lists.late.push_back(this);
}

void c_scene_vehicle_component_winch::bind_named_parts(c_named_part_context& context)
{
    const sfx_data* entry = definition != nullptr ? definition->find_sfx_data(vx_string("winch")) : nullptr;
    winch_sound.bind(context.audio_device, entry);
}

void c_scene_vehicle_component_winch::unbind_named_parts()
{
    winch_sound.unbind();
}

void c_scene_vehicle_component_winch::serialise(std::uint32_t flags, vx_archive& archive,
                                                vx_xml_node* element)
{
    // The order of the calls below is the binary layout, so moving one makes existing records
    // unreadable.
    serialise_multibody(flags, archive, element);
    if ((flags & 4u) != 0)
    {
        archive.serialise_child(element, "input_bool_down",
                                [&](vx_xml_node* child)
                                { input_bool_down.serialise(flags, archive, child); });
        archive.serialise_child(element, "input_bool_up",
                                [&](vx_xml_node* child) { input_bool_up.serialise(flags, archive, child); });
        archive.serialise_child(element, "output_float",
                                [&](vx_xml_node* child) { output_float.serialise(flags, archive, child); });
        archive.serialise_child(element, "fluid",
                                [&](vx_xml_node* child) { fluid.serialise(archive, child); });
        archive.serialise_child(element, "electric",
                                [&](vx_xml_node* child) { electric.serialise(archive, child); });
        if (!archive.is_writing() && !std::isfinite(output_float.value))
            output_float.value = 0.0f;
    }
    if ((flags & 2u) == 0)
        return;
    archive.serialise_float(element, "cable_position", cable_position, 0.0f);
    // Only non-finite values are replaced here. The range is enforced by post_tick before the
    // value reaches the rope.
    if (!archive.is_writing() && !std::isfinite(cable_position))
        cable_position = 0.0f;
    // The rope must already have been made by create_joint when a record is read, otherwise its
    // state is not restored.
    if (rope != nullptr && rope_scene != nullptr)
        serialise_rope_state(*rope_scene, archive, element, "rope", *rope);
}

void c_scene_vehicle_component_winch::create_joint(vx_physics_scene& scene, vx_physics_scene_object* own_body,
                                                   vx_physics_scene_object* partner_body,
                                                   const vx_vec3& own_centre, const vx_vec3& partner_centre)
{
    if (definition == nullptr || secondary_part == nullptr || own_body == nullptr || partner_body == nullptr)
        return;
    // A second call replaces the rope; without this the first would stay in the scene with nothing
    // pointing to it.
    if (rope != nullptr)
        release_joint(scene);
    partner_body_object = partner_body;
    const vx_mat3 r = orientation.to_mat3();
    // Each anchor is the definition's offset turned by the component's orientation, plus the
    // part's voxel position in metres, less the centre of the body that carries it. With no
    // offset, voxel x 8 and a body centre at x 1.5, the anchor x is 2 - 1.5 = 0.5.
    winch_anchor = vx_vec3d_from_vec3(r * definition->constraint_pos_parent) +
                   (winch_voxel_metres(voxel_position) - vx_vec3d_from_vec3(own_centre));
    hook_anchor = vx_vec3d_from_vec3(r * definition->constraint_pos_child) +
                  (winch_voxel_metres(secondary_part->voxel_position) - vx_vec3d_from_vec3(partner_centre));
    // The rope is laid out from the winch anchor to a point 0.25 m along the winch's own z axis,
    // so it starts with a length above zero, equal to cable_minimum.
    const vx_vec3d hang = winch_anchor + vx_vec3d_from_vec3(r * vx_vec3{0.0f, 0.0f, 0.25f});
    const vx_mat4d& transform = own_body->get_transform();
    const vx_vec3d start = transform.transform_point(winch_anchor);
    const vx_vec3d end = transform.transform_point(hang);
    // Both ends take the velocity of the winch's body at their point, so a rope made on a moving
    // or turning vehicle starts out moving with it.
    const vx_vec3 start_velocity = winch_point_velocity(*own_body, winch_anchor);
    const vx_vec3 end_velocity = winch_point_velocity(*own_body, hang);

    vx_ring_array<vx_physics_rope_anchor> anchors;
    anchors.push_back({0, own_body, vx_vec3_from_vec3d(winch_anchor)});
    // The last node, 8 + 1 = 9, is tied to the hook body, and node 0 to the winch body.
    anchors.push_back(
        {static_cast<std::int32_t>(winch_rope_segments + 1), partner_body, vx_vec3_from_vec3d(hook_anchor)});
    const auto rest = static_cast<float>((end - start).length());
    rope = scene.create_rope(start, start_velocity, end, end_velocity, winch_rope_segments, winch_rope_mass,
                             anchors, rest);
    rope_scene = &scene;
    // The stored cable positions belong to an earlier rope, so the next mesh build is told not to
    // rely on them.
    cable_positions_valid = false;
}

void c_scene_vehicle_component_winch::release_joint(vx_physics_scene& scene)
{
    if (rope != nullptr)
        scene.destroy_rope(rope);
    // Cleared at once, since serialise, post_tick and late_tick take a non-null rope as a live
    // one. The base's release runs even when there was no rope.
    rope = nullptr;
    rope_scene = nullptr;
    c_scene_vehicle_component_multibody::release_joint(scene);
}

void c_scene_vehicle_component_winch::simulate_tick(c_vehicle_tick_context& context)
{
    // Taken before the early return, so the world bounds follow the vehicle even without a hook
    // part.
    last_world_position = world_position(context);
    if (secondary_part == nullptr)
        return;
    const vx_vec3 point{static_cast<float>(voxel_position.x) * 0.25f,
                        static_cast<float>(voxel_position.y) * 0.25f,
                        static_cast<float>(voxel_position.z) * 0.25f};
    c_fluid_contents record;
    (void)fluid.exchange_between(secondary_part->fluid, point, point, 0.0f, 1.0f, false, fluid_type_mask_all,
                                 record);
}

void c_scene_vehicle_component_winch::post_tick(c_vehicle_tick_context& context)
{
    // Any damage at all makes the winch ignore both inputs.
    const bool intact = damage == 0;
    const bool down = intact && input_bool_down.value;
    const bool up = intact && input_bool_up.value;
    previous_down = down;
    previous_up = up;
    bool winching = down || up;
    // A non-finite speed setting counts as 1, which keeps NaN out of cable_position and the sound.
    const float speed = std::isfinite(input_velocity) ? input_velocity : 1.0f;
    if (!std::isfinite(cable_position))
        cable_position = 0.0f;

    if (rope != nullptr && context.physics_scene != nullptr)
    {
        vx_physics_scene& scene = *context.physics_scene;
        float served = 0.0f;
        if (down)
        {
            // draw_power returns the served share of the request, 0 to 1, and the step shrinks
            // with it. At speed 1 a full draw shortens the cable by 0.004 m per tick, a
            // half-served one by 0.002 m.
            served = electric.draw_power(context.settings, reel_power);
            cable_position -= speed * reel_step * served;
        }
        if (up)
        {
            served = electric.draw_power(context.settings, reel_power);
            // Up lengthens the cable by the same rule. With both inputs held, two draws are made
            // and served keeps the second.
            cable_position += speed * reel_step * served;
        }

        const float length = definition != nullptr ? definition->cable_length : 0.0f;
        if (context.body_object != nullptr && partner_body_object != nullptr && length > 0.0f)
        {
            const vx_vec3d winch_world = context.body_object->get_transform().transform_point(winch_anchor);
            const vx_vec3d hook_world = partner_body_object->get_transform().transform_point(hook_anchor);
            const auto distance = static_cast<float>((hook_world - winch_world).length());
            const float floor = std::clamp(distance / length, 0.0f, 1.0f) - (damage <= 1 ? 0.1f : 0.01f);
            if (std::isfinite(floor))
                cable_position = std::max(cable_position, floor);
        }

        for (std::uint32_t i = 0; i < rope->nodes.size(); ++i)
        {
            const vx_vec3d& position = rope->nodes.at(i).position;
            // Each node is tested against the water height at its own position, so a cable that is
            // partly under water is lifted only there.
            if (ocean_get_surface(context.ocean, position).wave_height > position.y)
                scene.set_rope_node_impulse(rope, static_cast<std::int32_t>(i), {0.0f, node_buoyancy, 0.0f});
        }

        // cable_upper_bound is never below cable_minimum, as std::clamp needs its upper limit not
        // to be below its lower one.
        const float upper = cable_upper_bound();
        cable_position =
            std::isfinite(cable_position) ? std::clamp(cable_position, cable_minimum, upper) : cable_minimum;
        // The reel is heard only while the cable can still move: at either end of its range, or
        // with no power served, the sound stops though the input is held.
        winching = winching && cable_position > cable_minimum && cable_position < length && served > 0.0f;
        // This is what moves the hook: the rope solver pulls towards the new rest length. It is
        // set every tick, so a loaded cable_position takes effect too.
        scene.set_rope_rest_length(rope, cable_position);
        output_float.value = cable_position;
    }

    const float span = speed_max - speed_min;
    // The speed's place in its range is scaled to 0 to 0.5 and raised by 0.5 when passed on.
    // Halfway gives s = 0.25 and a first value of 0.75; with a power factor of 0.5 the second is
    // 0.625. An empty range gives s = 0.
    const float s = span > 0.0f ? std::clamp((speed - speed_min) / span, 0.0f, 1.0f) * 0.5f : 0.0f;
    const float pf = power_factor(context);
    update_sound(context, winch_sound, winching, winching ? s + 0.5f : 0.0f, winching ? pf * s + 0.5f : 0.0f);
}

void c_scene_vehicle_component_winch::late_tick(c_vehicle_tick_lists&)
{
    if (rope == nullptr || rope->nodes.size() == 0)
        return;
    std::array<vx_vec3d, winch_cable_segment_count + 1> nodes{};
    // The count is limited to the fixed array, and the span below covers only the nodes copied, so
    // the unused zero entries never reach the mesh.
    const std::uint32_t count =
        std::min<std::uint32_t>(rope->nodes.size(), static_cast<std::uint32_t>(nodes.size()));
    for (std::uint32_t i = 0; i < count; ++i)
        nodes[i] = rope->nodes.at(i).position;
    const float radius = definition != nullptr ? definition->cable_radius : 0.0f;
    winch_cable_build(std::span<const vx_vec3d>(nodes.data(), count), radius, cable_vertices,
                      cable_previous_positions, cable_positions_valid);
}

std::vector<logic_gate_panel_row> c_scene_vehicle_component_winch::panel_rows() const
{
    std::vector<logic_gate_panel_row> rows;
    logic_gate_panel_row& row = rows.emplace_back();
    row.kind = logic_gate_panel_row::e_kind::slider;
    row.label = "Speed";
    row.format = "%.1f";
    row.range_min = speed_min;
    row.range_max = speed_max;
    row.step = 0.1f;
    // The slider edits input_velocity, the speed post_tick reads, in steps of 0.1 between
    // speed_min and speed_max.
    row.field = "input_velocity";
    return rows;
}
