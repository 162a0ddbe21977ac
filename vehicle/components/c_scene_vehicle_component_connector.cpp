/*
 * Couples two vehicle bodies through a pair of connectors and passes signals, power, torque and
 * fluid across the joint. attach sets the partner pointers and, on the authority, makes the
 * physics joint that the connector's kind calls for; detach takes both apart again. In each tick
 * simulate_tick settles whether the connector attracts and copies its inputs to the partner's
 * outputs, and post_tick then turns the gathered attract and align points into impulses and
 * empties the lists. Both ends of a pair hold the same constraint pointer, so whichever end
 * detaches has to clear the other's copy. Kind 5 differs: it slides on a rail connector, which
 * keeps a list of its carriages.
 */
#include "vehicle/components/c_scene_vehicle_component_connector.h"
#include "engine/core/math/vx_mat.h"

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

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace
{

// The position in this table is the stored ordinance_type, so inserting an entry in the middle
// would rename values that are already saved. Entry 0 means nothing is selected and has no text.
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

// One NaN or infinite component rejects the whole vector, which keeps such an impulse from
// reaching the physics scene.
bool connector_finite(const vx_vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A pair of free bodies: both sides pull, so the Part-style spring (which closes the whole gap in
// one tick from each side, more at an anchor off the centre of mass) swings the pair through the
// overlap and throws it apart. Each side instead steers the anchors' closing speed toward a speed
// proportional to the gap, taking this share of the difference per tick, so the closing is
// damped and the pair settles onto the anchors.
constexpr float connector_pull_damping = 0.4f;
// Closing speed (metres per second) per metre of gap at full power.
constexpr float connector_closing_rate = 3.0f;

// The impulse at the anchor toward the free partner's anchor.
void pull_free_partner(vx_physics_scene& scene, vx_physics_scene_object& object, const vx_vec3d& anchor,
                       const coupling_pull& entry, float force, float power)
{
    // The gap has to lie between 0.0001 and 1 metre. The lower limit protects the division by the
    // gap below, and the negated comparisons also turn away NaN.
    const vx_vec3 d = vx_vec3_from_vec3d(entry.point - anchor);
    const float s = d.dot(d);
    if (!(s < 1.0f) || !(s > 1e-8f))
        return;
    const float gap = std::sqrt(s);
    const vx_vec3 axis = d * (1.0f / gap);
    // Positive while the two anchors approach each other, because the axis points from this anchor
    // to the partner's.
    const float closing = (object.velocity_at(anchor) - entry.velocity).dot(axis);
    // With force 0.5, full power and a gap of 0.2 the wanted speed is 0.5 * 1 * 3 * 0.2 = 0.3
    // metres per second. It shrinks with the gap, so the pair slows down as it meets.
    const float wanted = std::clamp(force, 0.0f, 1.0f) * power * connector_closing_rate * gap;
    // When the anchors already close faster than wanted the difference is negative and the impulse
    // brakes. From rest, an entry mass of 100 and a wanted speed of 0.3 give 100 * 0.4 * 0.3 = 12.
    const vx_vec3 impulse = axis * (entry.mass * connector_pull_damping * (wanted - closing));
    if (!connector_finite(impulse) || (impulse.x == 0.0f && impulse.y == 0.0f && impulse.z == 0.0f))
        return;
    // The application point is given as an offset from the body's translation, not as a world
    // position.
    scene.apply_impulse(&object, impulse, vx_vec3_from_vec3d(anchor - object.get_transform().translation()),
                        true);
}

} // namespace

const char* ordinance_type_text(std::int32_t value)
{
    // Zero, negative values and values past the table give null, so a caller has to test the
    // result before using it as text.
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
    // Pointers only: the scene's release went through `detach` with the scene beforehand.
    detach(nullptr);
    // Done whatever the kind, since detach does it for kind 6 alone. A carriage left in the list
    // would keep a partner pointer to a destroyed rail.
    release_carriages(nullptr);
}

e_vehicle_component_type c_scene_vehicle_component_connector::get_type() const
{
    return e_vehicle_component_type::connector;
}

std::int32_t c_scene_vehicle_component_connector::kind() const
{
    // The -1 of a connector without a definition matches no case in attach or detach, so no joint
    // is made or destroyed for it.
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
    // Without a definition every lookup gives null, so all the ports end up without a node instead
    // of keeping an earlier one.
    const auto find = [this](std::uint32_t n, e_logic_node_mode mode, e_logic_node_type type)
    { return definition != nullptr ? definition->find_logic_node_by_index(n, mode, type) : nullptr; };
    // Power, fluid and electric ports have one slot each here, so a definition may declare the
    // node as input or output; the input wins when both exist.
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
        // Kind 8 brings its own charge to the network; register_ports marks the same slot as a
        // source.
        input_electric.p_charge = 1.0f;
        input_electric.p_capacity = 300.0f;
    }
}

void c_scene_vehicle_component_connector::register_ports()
{
    // Clearing first keeps a second call from listing every port twice.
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

// Tests the same two ports as has_error. A condition added to one belongs in the other too, or an
// error would be reported without a line to explain it.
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
    // Runs over the entries of ordinance_texts that have a text, so the upper bound has to follow
    // that table. Value 0 cannot be picked here, although it is the default when the key is
    // absent.
    for (std::int32_t value = 1; value <= 12; ++value)
        row.options.push_back({ordinance_type_text(value), value});
    return rows;
}

// Flag 4 selects the run-time state and flag 1 the configured ordinance_type. The partner and the
// constraint pointers are not written, so a loaded record does not by itself restore a coupling.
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
        // Checked on reading only: a target that is not finite would otherwise go straight into
        // the slider motor's command.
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

// The coupling itself stays: partner and constraints are left to detach. is_launch is latched by a
// kind 7 partner and outlives a detach, so apart from a load this reset is what clears it.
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
    sound.bind(context.audio_device, entry);
}

void c_scene_vehicle_component_connector::unbind_named_parts()
{
    // Playback stops while the sound is still bound; the binding is dropped afterwards.
    sound.set_playing(false, sound_position);
    sound.unbind();
    sound.audio_binding = nullptr;
}

// The share of full pull the supply allows. A factor that is not finite becomes 0, because NaN
// would slip past the comparison with 0 in simulate_tick and then spread into the impulses of
// post_tick.
float c_scene_vehicle_component_connector::power_factor(const c_vehicle_tick_context& context) const
{
    if (context.settings.infinite_batteries)
        return 1.0f;
    const float factor = input_electric.supply_factor(context.settings, false);
    return std::isfinite(factor) ? factor : 0.0f;
}

namespace
{

// A rotation about a component-space axis (normalised here; a zero axis gives the identity).
vx_mat3 connector_turn(float angle, const vx_vec3& axis)
{
    const float length = axis.length();
    // The negated test also catches a NaN length, so the division below runs on a positive length
    // only.
    if (!(length > 0.0f) || angle == 0.0f)
        return {};
    return vx_mat3_from_axis_angle(angle, axis * (1.0f / length));
}

std::uint8_t connector_mirror(const c_scene_vehicle_component_base& component)
{
    return component.definition != nullptr ? component.definition->mirror_flags : 0;
}

vx_mat3 connector_world_rotation(const vx_physics_scene_object* object)
{
    // Without a body the connector's own orientation is taken as its world rotation.
    return object != nullptr ? object->get_transform().to_mat3() : vx_mat3{};
}

vx_mat4d connector_frame(const vx_mat3& rotation, const vx_vec3& origin)
{
    vx_mat4d frame;
    frame.set_rotation(rotation);
    frame.set_translation(vx_vec3d_from_vec3(origin));
    return frame;
}

vx_mat3 connector_columns(const vx_vec3& x, const vx_vec3& y, const vx_vec3& z)
{
    vx_mat3 m;
    m.set_column(0, x);
    m.set_column(1, y);
    m.set_column(2, z);
    return m;
}

// Quarter turn about y taking x to -z, and the half turns about y and x.
const vx_mat3 connector_q = connector_columns({0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
const vx_mat3 connector_half_y =
    connector_columns({-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f});
const vx_mat3 connector_half_x =
    connector_columns({1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, -1.0f});

} // namespace

// The coupling point in metres, relative to the body's origin. Voxel (4, 0, 0) with a body offset
// of (0.5, 0, 0) has its centre at (0.5, 0, 0); a magnet_offset of (0, 1, 0) then moves the point
// to (0.5, 0.25, 0) when the orientation is the identity. The magnet offset is in voxels and turns
// with the component.
vx_vec3 c_scene_vehicle_component_connector::anchor_in_body(const vx_vec3& body_offset) const
{
    const vx_vec3 centre = voxel_position.to_vec3() * 0.25f - body_offset;
    const vx_vec3 offset = definition != nullptr ? definition->magnet_offset * 0.25f : vx_vec3{};
    return centre + orientation.to_mat3() * offset;
}

// Finds the turn that attach multiplies onto the partner's orientation, so that a fixed pair locks
// at the quarter turn closest to how it met instead of twisting to one set pose. Both world
// rotations must be those of the moment of coupling.
vx_mat3
c_scene_vehicle_component_connector::snapped_rotation(const c_scene_vehicle_component_connector& other,
                                                      const vx_mat3& own_world,
                                                      const vx_mat3& other_world) const
{
    if (definition == nullptr || other.definition == nullptr)
        return {};
    // The exclusive or leaves a bit set only where exactly one side is mirrored; two equal
    // mirrorings cancel.
    const std::uint8_t differs = connector_mirror(*this) ^ connector_mirror(other);
    const vx_vec3& axis = definition->connector_axis;
    const vx_vec3& up = definition->connector_up;
    // 1: the base turn faces the partner back, unless exactly one side is mirrored in y.
    const vx_mat3 f = (differs & 2u) != 0 ? vx_mat3{} : connector_turn(std::numbers::pi_v<float>, up);
    // 2-3: the nearest quarter turn about the coupling axis.
    const vx_mat3 own = own_world * orientation.to_mat3();
    const vx_vec3 a = own * axis;
    const vx_vec3 u = own * up;
    const vx_vec3 u2 = other_world * other.orientation.to_mat3() * other.definition->connector_up;
    const float sigma = (differs & 1u) != 0 ? -1.0f : 1.0f;
    // The cosine between the two up directions, with its sign swapped when the mirroring in x
    // differs.
    const float c = sigma * u.dot(u2);
    float theta = 0.0f;
    // The limits of 0.7 lie close to the cosine of 45 degrees, so each quarter turn gets a sector
    // of about 90 degrees. Up directions 30 degrees apart give 0.87 and no turn, 170 degrees give
    // -0.98 and a half turn, and 90 degrees give 0, where the sign of the cross product tells left
    // from right.
    if (c < -0.7f)
        theta = std::numbers::pi_v<float>;
    else if (!(c > 0.7f))
        theta = sigma * vx_vec3_cross(a, u).dot(u2) > 0.0f ? -std::numbers::pi_v<float> / 2.0f
                                                           : std::numbers::pi_v<float> / 2.0f;
    // 4.
    return f * connector_turn(theta, axis);
}

// Called on one side only; it sets up both ends, and the kind of the called side alone picks the
// joint. An existing partner is tested for on this side but not on the other, so except for a
// carriage the caller has to pass a connector that is free.
void c_scene_vehicle_component_connector::attach(vx_physics_scene* scene,
                                                 vx_physics_scene_object* body_object,
                                                 const vx_vec3& body_offset,
                                                 c_scene_vehicle_component_connector& other,
                                                 vx_physics_scene_object* other_body_object,
                                                 const vx_vec3& other_offset, bool authority)
{
    // 1.
    if (partner != nullptr || &other == this)
        return;
    const std::int32_t type = kind();
    // A carriage slides on the rail its partner belongs to; without one it does not couple.
    c_scene_vehicle_component_connector* rail = type == 5 ? other.rail_owner : nullptr;
    // The rail's definition is needed for its up direction once the slider is made, so a rail
    // without one is refused before any state changes.
    if (type == 5 && (rail == nullptr || rail == this || rail->definition == nullptr))
        return;
    // 2.
    partner = type == 5 ? rail : &other;
    // Exactly one end of the pair is the master, because simulate_tick moves fluid from the master
    // alone; with two masters the exchange would run twice per tick.
    is_master = true;
    partner->is_master = false;
    sound.play_at(sound_position, 1.0f, 1.0f, false);
    // 3.
    if (type != 5)
        other.partner = this;
    // 4: constraints on the authority only.
    const bool make = authority && scene != nullptr && body_object != nullptr && other_body_object != nullptr;
    // Both orientations and anchors are in the space of their own body, as the joint frames below
    // need them.
    const vx_mat3 o = orientation.to_mat3();
    const vx_mat3 o2 = other.orientation.to_mat3();
    const vx_vec3 a = anchor_in_body(body_offset);
    const vx_vec3 b = other.anchor_in_body(other_offset);
    const auto fixed = [&]
    {
        if (!make)
            return;
        // The snap compares the two sides as they stand in the world, while its result turns the
        // partner's local frame.
        const vx_mat3 r = snapped_rotation(other, connector_world_rotation(body_object),
                                           connector_world_rotation(other_body_object));
        fixed_constraint = scene->create_constraint_fixed(
            body_object, other_body_object, connector_frame(o, a), connector_frame(o2 * r, b), 1);
        // Both ends share this one constraint, and it is destroyed once: detach compares the
        // pointers before it clears the other copy.
        other.fixed_constraint = fixed_constraint;
    };
    switch (type)
    {
    case 0:
        fixed();
        link_torque(other);
        break;
    case 1:
    case 3:
    case 4:
        if (make)
        {
            // A ball joint is made from two points without frames, so the angle at which the pair
            // met does not matter.
            ball_socket_constraint = scene->create_constraint_ball_socket(
                body_object, other_body_object, vx_vec3d_from_vec3(a), vx_vec3d_from_vec3(b), 0);
            other.ball_socket_constraint = ball_socket_constraint;
        }
        if (type == 4)
            link_electric(other);
        break;
    case 2:
        if (make)
        {
            // The partner's frame turns half about its x when the two hinge axes point apart, so
            // the hinge is made at rest where the pair met.
            const vx_vec3 z_own = connector_world_rotation(body_object) * o * vx_vec3{0.0f, 0.0f, 1.0f};
            const vx_vec3 z_other =
                connector_world_rotation(other_body_object) * o2 * vx_vec3{0.0f, 0.0f, 1.0f};
            // A negative dot product means the axes lie more than 90 degrees apart. The half turn
            // about x flips z and keeps the hinge on the same line.
            const vx_mat3 turn = z_own.dot(z_other) < 0.0f ? connector_half_x : vx_mat3{};
            hinge_constraint = scene->create_constraint_hinge(
                body_object, other_body_object, connector_frame(o, a), connector_frame(o2 * turn, b), 0);
            other.hinge_constraint = hinge_constraint;
        }
        break;
    case 5:
    {
        if (make)
        {
            const std::uint8_t own_bits = connector_mirror(*this);
            const std::uint8_t rail_bits = connector_mirror(*rail);
            const vx_mat3 rail_world =
                connector_world_rotation(other_body_object) * rail->orientation.to_mat3();
            const vx_mat3 own_world = connector_world_rotation(body_object) * o;
            const vx_vec3 rail_up = rail_world * rail->definition->connector_up;
            const vx_vec3 own_up = own_world * definition->connector_up;
            // This half turn applies when both sides or neither are mirrored in y, the reverse of
            // the test for the two turns below.
            const vx_mat3 x = ((own_bits ^ rail_bits) & 2u) == 0 ? connector_half_x : vx_mat3{};
            const vx_mat3 y1 = rail_up.dot(own_up) < 0.0f ? connector_half_y : vx_mat3{};
            // When y1 and y2 both apply they cancel out, as two half turns about the same axis
            // make a full one.
            const vx_mat3 y2 = ((own_bits ^ rail_bits) & 4u) != 0 ? connector_half_y : vx_mat3{};
            // The rail's frame starts at its voxel centre without the magnet offset, unlike the
            // points from anchor_in_body.
            const vx_vec3 rail_origin = rail->voxel_position.to_vec3() * 0.25f - other_offset;
            // The partner's body goes first here, the reverse of the other joints, so the frame of
            // the rail has to come first too.
            slider_constraint = scene->create_constraint_slider(
                other_body_object, body_object,
                connector_frame(rail->orientation.to_mat3() * connector_q, rail_origin),
                connector_frame(o * connector_q * x * y1 * y2, a), 0);
        }
        // A rail can carry several carriages, so it records them in this list and its own partner
        // pointer stays as it was. Off the authority the entry holds whatever slider_constraint
        // already was, as no slider is made there.
        rail->carriages.push_back({this, slider_constraint});
        // Starting with the motor off makes the first held tick in hold_carriage take the current
        // position as its target.
        slider_motor_on = false;
        break;
    }
    case 7:
    case 8:
        fixed();
        link_electric(other);
        link_torque(other);
        break;
    // Kind 6 and unknown kinds still become partners and exchange signals, but get no joint.
    default:
        break;
    }
}

// Both directions are set together; the unlink step in detach relies on the back pointer to
// recognise its own link.
void c_scene_vehicle_component_connector::link_electric(c_scene_vehicle_component_connector& other)
{
    input_electric.linked_port = &other.input_electric;
    other.input_electric.linked_port = &input_electric;
}

void c_scene_vehicle_component_connector::link_torque(c_scene_vehicle_component_connector& other)
{
    input_torque.coupling_limit = 1000000.0f;
    // Torque is joined only when both definitions have a power node. clear_passed_values takes the
    // link down again, on both ends.
    if (input_torque.node != nullptr && other.input_torque.node != nullptr)
    {
        input_torque.partner = &other.input_torque;
        other.input_torque.partner = &input_torque;
    }
}

// Removes what the partner's simulate_tick wrote here. Without a partner nothing writes these
// outputs any more, so the last values would stay on the wires. output_bool is left alone because
// every tick computes it afresh.
void c_scene_vehicle_component_connector::clear_passed_values()
{
    output_bool2.value = false;
    output_float.value = 0.0f;
    output_composite.value.clear();
    output_video.value = {};
    input_torque.partner = nullptr;
}

// Lets go of every carriage from the rail's side. With a null scene only the pointers are dropped
// and no constraint is destroyed.
void c_scene_vehicle_component_connector::release_carriages(vx_physics_scene* scene)
{
    for (carriage_entry& entry : carriages)
    {
        if (scene != nullptr)
            scene->destroy_constraint_slider(entry.slider);
        if (entry.carriage != nullptr)
        {
            entry.carriage->slider_constraint = nullptr;
            entry.carriage->slider_motor_on = false;
            // The carriage's partner is cleared only if it still is this rail, so a newer coupling
            // is left standing.
            if (entry.carriage->partner == this)
                entry.carriage->partner = nullptr;
            entry.carriage->is_master = false;
        }
    }
    // Emptying the list makes a second call harmless, which matters as detach reaches this
    // function twice for kind 6.
    carriages.destroy();
}

// Undoes attach from either end of an ordinary pair; a carriage is parted by calling it on the
// carriage. It may be called without a partner, and a null scene means that only pointers are
// dropped.
void c_scene_vehicle_component_connector::detach(vx_physics_scene* scene)
{
    const std::int32_t type = kind();
    // 1.
    is_master = false;
    // Kept in a local because the joint, the electric link and the partner's pointers are all
    // undone before partner itself is cleared.
    c_scene_vehicle_component_connector* other = partner;
    // 2.
    if (other != nullptr)
    {
        other->is_master = false;
        clear_passed_values();
        other->clear_passed_values();
    }
    // 3.
    const auto unlink_electric = [&]
    {
        // The far side is cleared only while it points back here, so a link it has since made with
        // another port is not broken.
        if (input_electric.linked_port != nullptr &&
            input_electric.linked_port->linked_port == &input_electric)
            input_electric.linked_port->linked_port = nullptr;
        input_electric.linked_port = nullptr;
    };
    switch (type)
    {
    case 0:
    case 7:
    case 8:
        if (other != nullptr || fixed_constraint != nullptr)
        {
            if (scene != nullptr)
                scene->destroy_constraint_fixed(fixed_constraint);
            // The other end's copy goes only when it is the same constraint. Left in place it
            // would dangle, and the other end's own detach would destroy it a second time.
            if (other != nullptr && other->fixed_constraint == fixed_constraint)
                other->fixed_constraint = nullptr;
            fixed_constraint = nullptr;
        }
        if (type != 0)
            unlink_electric();
        break;
    case 2:
        if (scene != nullptr)
            scene->destroy_constraint_hinge(hinge_constraint);
        if (other != nullptr && other->hinge_constraint == hinge_constraint)
            other->hinge_constraint = nullptr;
        hinge_constraint = nullptr;
        break;
    case 5:
        if (scene != nullptr)
            scene->destroy_constraint_slider(slider_constraint);
        slider_constraint = nullptr;
        slider_motor_on = false;
        if (other != nullptr)
        {
            // The rail's entry must go together with the slider, or release_carriages would later
            // use a destroyed constraint and perhaps a destroyed carriage.
            for (std::uint32_t i = 0; i < other->carriages.size(); ++i)
            {
                if (other->carriages.at(i).carriage == this)
                {
                    (void)other->carriages.erase_at(i);
                    // Stops at the first match, since erasing shifts the entries behind it.
                    break;
                }
            }
        }
        break;
    case 6:
        release_carriages(scene);
        break;
    case 1:
    case 3:
    case 4:
        if (scene != nullptr)
            scene->destroy_constraint_ball_socket(ball_socket_constraint);
        if (other != nullptr && other->ball_socket_constraint == ball_socket_constraint)
            other->ball_socket_constraint = nullptr;
        ball_socket_constraint = nullptr;
        if (type == 4)
            unlink_electric();
        break;
    default:
        break;
    }
    // 4: a rail owner keeps its own partner when a carriage goes.
    if (other != nullptr)
    {
        if (other->partner == this)
            other->partner = nullptr;
        partner = nullptr;
        // The sound plays only when something was really coupled, so a detach on a free connector
        // is silent.
        sound.play_at(sound_position, 1.0f, 1.0f, false);
    }
    // 5.
    if (type == 6)
        release_carriages(scene);
}

// Holds a carriage at its place on the rail while input_bool is on, and lets it slide while it is
// off. simulate_tick calls it for a coupled kind 5 on the authority alone.
void c_scene_vehicle_component_connector::hold_carriage(c_vehicle_tick_context& context)
{
    vx_physics_scene* scene = context.physics_scene;
    if (slider_constraint == nullptr || partner == nullptr)
        return;
    const c_scene_vehicle_component_connector& rail = *partner;
    // 1.
    float s = slider_constraint->get_position();
    // On a rail mirrored in z the raw position runs from -rail_max to -rail_min, and adding the
    // sum moves it back into the rail's range. With limits -1 and 3 a raw -3 becomes -1 and a raw
    // 1 becomes 3.
    if (rail.definition != nullptr && (rail.definition->mirror_flags & 4u) != 0)
        s += rail.rail_max + rail.rail_min;
    // 2: off the rail, the search parts the pair.
    if (s > rail.rail_max || s < rail.rail_min || !std::isfinite(s))
    {
        is_attracting = false;
        return;
    }
    if (scene == nullptr)
        return;
    // 3-4.
    if (input_bool.value)
    {
        // The target is taken only in the tick the hold begins. Taking it every tick would let the
        // carriage creep, since the target would follow each drift.
        if (!slider_motor_on)
            slider_target_pos = s;
        slider_motor_on = true;
        // The last argument is the way back to the target: held at 1.2 and pushed to 1.5, the
        // carriage gets -0.3.
        scene->set_constraint_slider_power(slider_constraint, true, 10000.0f, slider_target_pos - s);
    }
    else
    {
        slider_motor_on = false;
        scene->set_constraint_slider_power(slider_constraint, false, 0.0f, 0.0f);
    }
}

// Settles is_attracting for this tick in steps where later ones override earlier ones, so their
// order matters; post_tick reads the result. The early return without a partner comes after those
// steps, because a free connector has to attract as well.
void c_scene_vehicle_component_connector::simulate_tick(c_vehicle_tick_context& context)
{
    const std::int32_t type = kind();
    // 1-3.
    is_attracting = input_on_off.value;
    // On kind 7 the second input launches: it latches is_launch on the partner, where a kind 8
    // shows it on output_bool. Setting is_attracting also starts the release timer if the
    // connector is passive.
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
        // For a passive latch the signal means let go. The timer is loaded again in every tick the
        // signal lasts, so the countdown really begins when it ends. If release_ticks were 3, the
        // signal's tick would leave 2 and the latch would stay open for two more ticks.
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
        // Damage is tested again because the passive branch above has just set is_attracting back
        // to true.
        is_attracting = false;
        if (release_timer != 0)
            --release_timer;
    }
    // 7.
    if (type == 5 && partner != nullptr && (context.peers == nullptr || context.peers->is_authority()))
        hold_carriage(context);
    // 8: inputs to the partner's outputs.
    if (partner == nullptr)
        return;
    // Each end writes to the other's outputs, so signals cross the joint both ways in the same
    // tick. A carriage writes to its rail.
    partner->output_bool2.value = input_bool.value;
    // Kind 8 sends its ordinance_type in place of its number input: value 11 arrives at the
    // partner as 11.0.
    partner->output_float.value = type == 8 ? static_cast<float>(ordinance_type) : input_float.value;
    partner->output_composite.value = input_composite.value;
    partner->output_video.value = input_video.value;
    // 9: the master moves fluid.
    if (fluid_port.node != nullptr && is_master && context.body_object != nullptr)
    {
        // One point serves for both ports, as the coupled ends are treated as being in the same
        // place.
        const vx_vec3 point = vx_vec3_from_vec3d(tick_context_world_position(context, voxel_position));
        c_fluid_contents record;
        (void)fluid_port.exchange_between(partner->fluid_port, point, point, 0.0f, 0.5f, false,
                                          fluid_type_mask_all, record);
    }
}

// Uses up the points gathered for this tick. It depends on is_attracting from simulate_tick, so it
// has to run after it.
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
        // Refreshed here each tick for the sounds of attach and detach; without a body the last
        // position remains.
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
                // The factor uses the squared gap s, and d is not normalised, so the pull fades to
                // nothing as the points meet. Weight 10, force 0.5, full power and a gap of 0.5
                // give 10 * 0.5 * 60 / 1.25 = 240, an impulse of 120.
                const float k = weight * force * factor * 60.0f * u / (s + 1.0f);
                const vx_vec3 impulse = d * k;
                // Only the authority pushes bodies; the power draw in the loop below happens on
                // the other peers as well.
                if (!authority || context.physics_scene == nullptr || !connector_finite(impulse) ||
                    (impulse.x == 0.0f && impulse.y == 0.0f && impulse.z == 0.0f))
                    return;
                context.physics_scene->apply_impulse(object, impulse, vx_vec3_from_vec3d(from - origin),
                                                     true);
            };
            for (const coupling_pull& entry : attract_points)
            {
                // A partner that is a free body gets the damped pull, as both sides act on the
                // gap; any other target gets the plain one. Power is drawn once per entry in
                // either case.
                if (!entry.free_partner)
                    pull(entry.point, anchor, entry.mass, 1.0f);
                else if (authority && context.physics_scene != nullptr)
                    pull_free_partner(*context.physics_scene, *object, anchor, entry, force, u);
                (void)input_electric.draw_power(context.settings, attract_draw);
            }
            const auto align = [&](const auto& points)
            {
                for (const coupling_pull& entry : align_points)
                {
                    for (const vx_vec3& q : points)
                    {
                        // The alignment point is in voxels like the magnet offset, so the two are
                        // added before turning and scaling; (0, 0, 1) ends up 0.25 metres from the
                        // anchor. Pulling at points beside the anchor is what turns the body into
                        // line, at 0.15 of the main pull.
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
