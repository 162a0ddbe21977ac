#include "vehicle/components/c_scene_vehicle_component_connector.h"

#include "definitions/c_component_definition.h"
#include "effects_audio/records/sfx_data.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_named_part_context.h"
#include "vehicle/components/c_scene_vehicle_component_logic_gate.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_error_icon.h"
#include "vehicle/components/component_slot_forms.h"
#include "vehicle/components/vehicle_peers.h"

#include <array>
#include <cmath>

namespace
{

constexpr std::array<const char*, 13> ordinance_texts{nullptr,
                                                      "Utility",
                                                      "Fuel",
                                                      "Unguided bomb",
                                                      "Laser Guided Bomb",
                                                      "GPS Guided Bomb",
                                                      "Rocket",
                                                      "Rocket Pod",
                                                      "Laser Guided Missile",
                                                      "GPS Guided Missile",
                                                      "Radar Guided Missile",
                                                      "Torpedo",
                                                      "Cannon"};

// Kind 0's four alignment points and kind 2's two, in voxel units of component space.
constexpr std::array<vx_vec3, 4> connector_square_points{vx_vec3{0.0f, 0.0f, 1.0f}, vx_vec3{1.0f, 0.0f, 0.0f},
                                                         vx_vec3{0.0f, 0.0f, -1.0f},
                                                         vx_vec3{-1.0f, 0.0f, 0.0f}};
constexpr std::array<vx_vec3, 2> connector_hinge_points{vx_vec3{0.0f, 0.0f, -1.0f},
                                                        vx_vec3{0.0f, 0.0f, 1.0f}};

bool connector_finite(const vx_vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

const char* ordinance_type_text(std::int32_t value)
{
    return value > 0 && value < static_cast<std::int32_t>(ordinance_texts.size())
               ? ordinance_texts[static_cast<std::size_t>(value)]
               : nullptr;
}

c_scene_vehicle_component_connector::c_scene_vehicle_component_connector()
{
    keeps_record_keys = false;
}

c_scene_vehicle_component_connector::~c_scene_vehicle_component_connector()
{
    detach();
}

e_vehicle_component_type c_scene_vehicle_component_connector::get_type() const
{
    return e_vehicle_component_type::connector;
}

c_scene_vehicle_component_connector* c_scene_vehicle_component_connector::as_connector()
{
    return this;
}

std::int32_t c_scene_vehicle_component_connector::kind() const
{
    return definition != nullptr ? definition->connector_type : -1;
}

bool c_scene_vehicle_component_connector::is_passive() const
{
    return definition != nullptr && (definition->flags & connector_passive_flag) != 0;
}

bool c_scene_vehicle_component_connector::query_definition_flag() const
{
    return kind() == 8;
}

bool c_scene_vehicle_component_connector::shows_interaction_hint() const
{
    return true;
}

bool c_scene_vehicle_component_connector::has_animated_parts() const
{
    return true;
}

bool c_scene_vehicle_component_connector::is_detail_part() const
{
    return true;
}

void c_scene_vehicle_component_connector::bind_ports()
{
    const auto find = [this](std::uint32_t n, e_logic_node_mode mode, e_logic_node_type type)
    { return definition != nullptr ? definition->find_logic_node_by_index(n, mode, type) : nullptr; };
    const auto find_any = [&](e_logic_node_type type)
    {
        c_definition_logic_node* node = find(0, e_logic_node_mode::input, type);
        return node != nullptr ? node : find(0, e_logic_node_mode::output, type);
    };
    using mode = e_logic_node_mode;
    using type = e_logic_node_type;
    input_on_off.node = find(0, mode::input, type::on_off);
    input_bool.node = find(1, mode::input, type::on_off);
    output_bool.node = find(0, mode::output, type::on_off);
    output_bool2.node = find(1, mode::output, type::on_off);
    input_float.node = find(0, mode::input, type::number);
    output_float.node = find(0, mode::output, type::number);
    input_composite.node = find(0, mode::input, type::composite);
    output_composite.node = find(0, mode::output, type::composite);
    input_video.node = find(0, mode::input, type::video);
    output_video.node = find(0, mode::output, type::video);
    input_torque.node = find_any(type::power);
    fluid_port.node = find_any(type::fluid);
    input_electric.node = find_any(type::electric);
    output_bool.value = false;
    output_bool2.value = false;
    output_float.value = 0.0f;
    if (kind() == 8)
    {
        input_electric.p_charge = 1.0f;
        input_electric.p_capacity = 300.0f;
    }
}

void c_scene_vehicle_component_connector::register_ports()
{
    slot_lists.clear();
    for (c_vehicle_logic_slot* port : std::initializer_list<c_vehicle_logic_slot*>{
             &input_on_off, &input_bool, &output_bool, &output_bool2, &input_float, &output_float,
             &input_composite, &output_composite, &input_video, &output_video})
        slot_lists.logic.push_back(port);
    slot_lists.add_torque_slot(&input_torque, this);
    slot_lists.add_fluid_slot(&fluid_port, this);
    input_electric.owner = this;
    input_electric.is_source = kind() == 8;
    slot_lists.electric.push_back(&input_electric);
}

void c_scene_vehicle_component_connector::on_connection_changed(const vx_vec3i& node_position,
                                                                std::int32_t node_type, std::int32_t flags)
{
    component_count_electric_link(*this, input_electric, node_position, node_type, flags);
    component_mark_logic_links(*this, {&input_on_off}, node_position, node_type, flags);
}

bool c_scene_vehicle_component_connector::has_error() const
{
    return component_port_unwired(input_electric) || component_port_unwired(input_on_off);
}

vx_string c_scene_vehicle_component_connector::error_lines() const
{
    return component_error_lines()
        .add(component_port_unwired(input_electric), "Electric not connected")
        .add(component_port_unwired(input_on_off), "Missing On/Off")
        .text();
}

std::vector<logic_gate_panel_row> c_scene_vehicle_component_connector::panel_rows() const
{
    std::vector<logic_gate_panel_row> rows;
    if (kind() != 8)
        return rows;
    logic_gate_panel_row& row = rows.emplace_back();
    row.kind = logic_gate_panel_row::e_kind::dropdown;
    row.label = "Ordinance";
    row.field = "ordinance_type";
    for (std::int32_t value = 1; value <= 12; ++value)
        row.options.push_back({ordinance_type_text(value), value});
    return rows;
}

void c_scene_vehicle_component_connector::serialise(std::uint32_t flags, vx_archive& archive,
                                                    vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    if ((flags & 4u) != 0)
    {
        const vx_serialise_context context(nullptr, nullptr, flags);
        serialise_child_logic_slot(archive, context, element, "input_on_off", input_on_off);
        serialise_child_logic_slot(archive, context, element, "input_bool", input_bool);
        serialise_child_logic_slot(archive, context, element, "input_float", input_float);
        serialise_child_logic_slot(archive, context, element, "output_bool", output_bool);
        serialise_child_logic_slot(archive, context, element, "output_bool2", output_bool2);
        serialise_child_logic_slot(archive, context, element, "output_float", output_float);
        serialise_child_torque_slot(archive, element, "input_torque", input_torque);
        serialise_child_electric_slot(archive, element, "input_electric", input_electric);
        archive.serialise_bool(element, "is_attracting", is_attracting, false);
        archive.serialise_float(element, "slider_target_pos", slider_target_pos, 0.0f);
        archive.serialise_bool(element, "is_launch", is_launch, false);
        if (!archive.is_writing() && !std::isfinite(slider_target_pos))
            slider_target_pos = 0.0f;
    }
    if ((flags & 1u) != 0)
        archive.serialise_s32(element, "ordinance_type", ordinance_type, 0);
}

void c_scene_vehicle_component_connector::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate_post_tick(this);
}

void c_scene_vehicle_component_connector::reset_runtime()
{
    is_attracting = false;
    release_timer = 0;
    is_launch = false;
}

void c_scene_vehicle_component_connector::bind_named_parts(c_named_part_context& context)
{
    const sfx_data* entry =
        definition != nullptr ? definition->find_sfx_data(vx_string("connector")) : nullptr;
    sound.bind(entry);
    sound.audio_context = context.audio_device;
}

void c_scene_vehicle_component_connector::unbind_named_parts()
{
    sound.set_playing(false, sound_position);
    sound.bind(nullptr);
    sound.audio_context = nullptr;
}

float c_scene_vehicle_component_connector::power_factor(const c_vehicle_tick_context& context) const
{
    if (context.settings.infinite_batteries)
        return 1.0f;
    const float factor = input_electric.supply_factor(context.settings, false);
    return std::isfinite(factor) ? factor : 0.0f;
}

void c_scene_vehicle_component_connector::attach(vx_physics_scene*, vx_physics_scene_object*, const vx_vec3&,
                                                 c_scene_vehicle_component_connector& other,
                                                 vx_physics_scene_object*, const vx_vec3&)
{
    partner = &other;
    other.partner = this;
    is_master = true;
    other.is_master = false;
}

void c_scene_vehicle_component_connector::detach()
{
    if (partner != nullptr && partner->partner == this)
    {
        partner->partner = nullptr;
        partner->is_master = false;
    }
    partner = nullptr;
    is_master = false;
}

void c_scene_vehicle_component_connector::simulate_tick(c_vehicle_tick_context& context)
{
    const std::int32_t type = kind();
    // 1-3.
    is_attracting = input_on_off.value;
    if (type == 7 && input_bool.value)
    {
        if (partner != nullptr)
            partner->is_launch = true;
        is_attracting = true;
    }
    output_bool.value = type == 8 ? is_launch : partner != nullptr;
    // 4.
    if (damage > 0)
        is_attracting = false;
    // 5: a passive latch attracts unless released; others need power.
    if (is_passive())
    {
        if (is_attracting)
            release_timer = release_ticks;
        is_attracting = true;
    }
    else if (!context.settings.infinite_batteries && power_factor(context) == 0.0f)
    {
        is_attracting = false;
    }
    // 6.
    if (release_timer != 0 || damage > 0)
    {
        is_attracting = false;
        if (release_timer != 0)
            --release_timer;
    }
    // 7: the carriage's hold on its rail comes with the couplings.
    // 8: inputs to the partner's outputs.
    if (partner == nullptr)
        return;
    partner->output_bool2.value = input_bool.value;
    partner->output_float.value = type == 8 ? static_cast<float>(ordinance_type) : input_float.value;
    partner->output_composite.value = input_composite.value;
    partner->output_video.value = input_video.value;
    // 9: the master moves fluid.
    if (fluid_port.node != nullptr && is_master && context.body_object != nullptr)
    {
        const vx_vec3 point = vx_vec3_from_vec3d(tick_context_world_position(context, voxel_position));
        c_fluid_contents record;
        (void)fluid_port.exchange_between(partner->fluid_port, point, point, 0.0f, 0.5f, false,
                                          fluid_type_mask_all, record);
    }
}

void c_scene_vehicle_component_connector::post_tick(c_vehicle_tick_context& context)
{
    vx_physics_scene_object* object = context.body_object;
    if (object != nullptr && definition != nullptr)
    {
        // 1: the anchor and the centre point in the world.
        const vx_mat4d& transform = object->get_transform();
        const vx_mat3 o = orientation.to_mat3();
        const vx_vec3 centre = tick_context_body_offset(context, voxel_position);
        const vx_vec3 local_anchor = centre + o * definition->magnet_offset * 0.25f;
        const vx_vec3d anchor = transform.transform_point(vx_vec3d_from_vec3(local_anchor));
        sound_position = transform.transform_point(vx_vec3d_from_vec3(centre));
        // 2: the pulls, only while attracting uncoupled and not passive.
        if (is_attracting && !is_passive() && partner == nullptr)
        {
            const float u = power_factor(context);
            const bool authority = context.peers == nullptr || context.peers->is_authority();
            const float force = definition->magnet_force;
            const vx_vec3d origin = transform.translation();
            const auto pull = [&](const vx_vec3d& target, const vx_vec3d& from, float weight, float factor)
            {
                const vx_vec3 d = vx_vec3_from_vec3d(target - from);
                const float s = d.dot(d);
                if (!(s < 1.0f))
                    return;
                const float k = weight * force * factor * 60.0f * u / (s + 1.0f);
                const vx_vec3 impulse = d * k;
                if (!authority || context.physics_scene == nullptr || !connector_finite(impulse) ||
                    (impulse.x == 0.0f && impulse.y == 0.0f && impulse.z == 0.0f))
                    return;
                context.physics_scene->apply_impulse(object, impulse, vx_vec3_from_vec3d(from - origin),
                                                     true);
            };
            for (const coupling_pull& entry : attract_points)
            {
                pull(entry.point, anchor, entry.mass, 1.0f);
                (void)input_electric.draw_power(context.settings, attract_draw);
            }
            const auto align = [&](const auto& points)
            {
                for (const coupling_pull& entry : align_points)
                {
                    for (const vx_vec3& q : points)
                    {
                        const vx_vec3 local = centre + o * (definition->magnet_offset + q) * 0.25f;
                        pull(entry.point, transform.transform_point(vx_vec3d_from_vec3(local)), entry.mass,
                             0.15f);
                    }
                }
            };
            if (kind() == 0)
                align(connector_square_points);
            else if (kind() == 2)
                align(connector_hinge_points);
        }
    }
    // 3: emptied every tick, used or not.
    attract_points.clear_keeping_storage();
    align_points.clear_keeping_storage();
}
