/*
 * Runs a hinged door that can pair with a second one and hold the two bodies together.
 * simulate_tick drives the hinge motor and, while a partner is set, passes this door's data inputs
 * to the partner's outputs. post_tick turns the points in attract_points and align_points into
 * impulses on the body and then empties both lists. attach asks snapped_rotation for a fit in
 * quarter steps and, if there is one, sets the partner pointers and joins the bodies with a fixed
 * constraint. detach undoes this on both doors, whichever of the two it is called on.
 */
#include "vehicle/components/c_scene_vehicle_component_door_dock.h"
#include "engine/core/math/vx_mat.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/serialise/vx_serialise_context.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_slot_forms.h"
#include "vehicle/components/vehicle_peers.h"
#include "vehicle/geometry/c_vehicle_opening_rect.h"

#include <cmath>
#include <numbers>

namespace
{

// axis and up turn about this door's connector axis and connector up, normal about their cross
// product. snapped_rotation makes each of these a half turn; none adds no turn.
enum class dock_turn : std::uint8_t
{
    none,
    axis,
    up,
    normal,
};

// The base turn by which of the x, y, z mirror flags differ between the two definitions.
constexpr std::array<dock_turn, 8> dock_base_turns{dock_turn::axis,   dock_turn::none, dock_turn::up,
                                                   dock_turn::normal, dock_turn::up,   dock_turn::normal,
                                                   dock_turn::axis,   dock_turn::none};

// The axis need not have unit length, as it is normalised here. A zero axis or angle gives the
// default matrix, so nothing is divided by zero.
vx_mat3 dock_rotation(float angle, const vx_vec3& axis)
{
    const float length = axis.length();
    if (!(length > 0.0f) || angle == 0.0f)
        return {};
    return vx_mat3_from_axis_angle(angle, axis * (1.0f / length));
}

vx_mat3 dock_world_rotation(const vx_physics_scene_object* object)
{
    return object != nullptr ? object->get_transform().to_mat3() : vx_mat3{};
}

vx_mat4d dock_frame(const vx_mat3& rotation, const vx_vec3& origin)
{
    vx_mat4d frame;
    frame.set_rotation(rotation);
    frame.set_translation(vx_vec3d_from_vec3(origin));
    return frame;
}

bool dock_finite(const vx_vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// An opening that is not square (side and up extents differ).
bool dock_non_square(const c_scene_vehicle_component_door_dock& door)
{
    // The built opening decides when there is one; the definition's distances are used otherwise.
    if (door.opening != nullptr)
        return door.opening->side_extent != door.opening->up_extent;
    return door.definition != nullptr && door.definition->door_side_dist != door.definition->door_up_dist;
}

void dock_link_openings(c_scene_vehicle_component_door_dock& a, c_scene_vehicle_component_door_dock& b)
{
    if (a.opening != nullptr)
        a.opening->partner = b.opening;
    if (b.opening != nullptr)
        b.opening->partner = a.opening;
}

void dock_unlink_opening(c_scene_vehicle_component_door_dock& door)
{
    if (door.opening != nullptr)
        door.opening->partner = nullptr;
}

} // namespace

c_scene_vehicle_component_door_dock::~c_scene_vehicle_component_door_dock()
{
    // Pointers only: the scene's release went through `detach` with the scene beforehand.
    detach(nullptr);
}

e_vehicle_component_type c_scene_vehicle_component_door_dock::get_type() const
{
    return e_vehicle_component_type::door_dock;
}

void c_scene_vehicle_component_door_dock::bind_ports()
{
    // The index counts within one mode and type, so the third on/off input has index 2 while the
    // first number input has index 0.
    const auto find = [this](std::uint32_t n, e_logic_node_mode mode, e_logic_node_type type)
    { return definition != nullptr ? definition->find_logic_node_by_index(n, mode, type) : nullptr; };
    using mode = e_logic_node_mode;
    using type = e_logic_node_type;
    input_bool.node = find(0, mode::input, type::on_off);
    input_attract.node = find(1, mode::input, type::on_off);
    output_connect.node = find(0, mode::output, type::on_off);
    input_data_bool.node = find(2, mode::input, type::on_off);
    output_data_bool.node = find(1, mode::output, type::on_off);
    input_data_float.node = find(0, mode::input, type::number);
    output_data_float.node = find(0, mode::output, type::number);
    output_composite.node = find(0, mode::output, type::composite);
    input_composite.node = find(0, mode::input, type::composite);
    c_definition_logic_node* electric = find(0, mode::input, type::electric);
    input_electric.node = electric != nullptr ? electric : find(0, mode::output, type::electric);
    opening = nullptr;
}

void c_scene_vehicle_component_door_dock::register_ports()
{
    slot_lists.clear();
    for (c_vehicle_logic_slot* port : std::initializer_list<c_vehicle_logic_slot*>{
             &input_bool, &input_attract, &output_connect, &input_data_bool, &output_data_bool,
             &input_data_float, &output_data_float, &input_composite, &output_composite})
        slot_lists.logic.push_back(port);
    input_electric.owner = this;
    input_electric.is_source = false;
    slot_lists.electric.push_back(&input_electric);
}

void c_scene_vehicle_component_door_dock::serialise(std::uint32_t flags, vx_archive& archive,
                                                    vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    const vx_serialise_context context(nullptr, nullptr, flags);
    if (context.test_flag(serialise_flag_runtime_state))
    {
        serialise_child_logic_slot(archive, context, element, "input_bool", input_bool);
        serialise_child_logic_slot(archive, context, element, "input_attract", input_attract);
        serialise_child_logic_slot(archive, context, element, "output_connect", output_connect);
        serialise_child_logic_slot(archive, context, element, "input_data_bool", input_data_bool);
        serialise_child_logic_slot(archive, context, element, "output_data_bool", output_data_bool);
        serialise_child_logic_slot(archive, context, element, "input_data_float", input_data_float);
        serialise_child_logic_slot(archive, context, element, "output_data_float", output_data_float);
        serialise_child_electric_slot(archive, element, "input_electric", input_electric);
        archive.serialise_bool(element, "is_on", is_on, false);
        archive.serialise_bool(element, "is_attract", is_attract, false);
    }
    serialise_leaf(flags, archive, element);
}

void c_scene_vehicle_component_door_dock::create_physics(vx_physics_scene& scene,
                                                         vx_physics_scene_object* body_object,
                                                         const vx_vec3& body_centre)
{
    // The joint is kept in hinge, so the base's slider stays null and sliding_open_fraction would
    // give 0 for this door.
    create_hinged_leaf(scene, body_object, body_centre, hinge);
}

void c_scene_vehicle_component_door_dock::release_physics(vx_physics_scene& scene)
{
    release_leaf(scene, hinge, true);
}

void c_scene_vehicle_component_door_dock::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate_post_tick(this);
}

void c_scene_vehicle_component_door_dock::reset_runtime()
{
    is_on = false;
    is_attract = false;
}

float c_scene_vehicle_component_door_dock::hinged_open_fraction() const
{
    if (hinge == nullptr)
        return 0.0f;
    // The hinge runs from 0 to a quarter turn, so an angle of 0.785 radians is a fraction of 0.5.
    const float e = hinge->get_position() / (std::numbers::pi_v<float> / 2.0f);
    return std::isfinite(e) ? e : 0.0f;
}

vx_vec3 c_scene_vehicle_component_door_dock::anchor_in_body(const vx_vec3& body_offset) const
{
    const vx_vec3 centre = voxel_position.to_vec3() * 0.25f - body_offset;
    // The offset is in voxels and in the component's own axes: a magnet_offset of (0, 0, 2) is 0.5
    // m along local z, which the orientation then turns into body space.
    const vx_vec3 offset = definition != nullptr ? definition->magnet_offset * 0.25f : vx_vec3{};
    return centre + orientation.to_mat3() * offset;
}

// Keeps world_centre current for attach and detach, which get no tick context but play a sound
// there. The input is compared with is_on before is_on is overwritten, so the leaf is woken on a
// change and not on each tick.
void c_scene_vehicle_component_door_dock::simulate_tick(c_vehicle_tick_context& context)
{
    // 1.
    if (context.body_object != nullptr)
        world_centre = world_centre_of(context);
    // 2: a damaged docking door stands open and lets go.
    bool u = input_bool.value;
    is_attract = input_attract.value;
    if (damage > 0)
    {
        is_attract = false;
        u = true;
    }
    // 3.
    if (u != is_on && context.physics_scene != nullptr && leaf != nullptr)
        context.physics_scene->set_activate(leaf);
    is_on = u;
    // 4.
    const float power = power_factor(context);
    // The sign needs no mirrored case: create_hinged_leaf built the mirroring into the hinge axis,
    // so +1 opens and -1 shuts.
    if (hinge != nullptr && context.physics_scene != nullptr)
        context.physics_scene->set_constraint_hinge_power(hinge, true, 100.0f * power, u ? 1.0f : -1.0f);
    // 5-6.
    const float e = hinged_open_fraction();
    set_opening_open(e > open_threshold);
    const bool moving = e > open_threshold && e < 1.0f - open_threshold;
    if (moving)
        (void)input_electric.draw_power(context.settings, 0.001f);
    sound_and_noise(context, moving, power, power * 0.5f + 0.5f, true);
    // 7.
    output_connect.value = partner != nullptr;
    if (partner == nullptr)
        return;
    // Each door pushes its own inputs to the other, so data flows both ways once both have ticked.
    partner->output_data_bool.value = input_data_bool.value;
    partner->output_data_float.value = input_data_float.value;
    partner->output_composite.value = input_composite.value;
    // Both directions are set here, so one door's tick is enough to join the electric ports;
    // detach clears them again.
    input_electric.linked_port = &partner->input_electric;
    partner->input_electric.linked_port = &input_electric;
}

void c_scene_vehicle_component_door_dock::post_tick(c_vehicle_tick_context& context)
{
    vx_physics_scene_object* object = context.body_object;
    // Without a peers object this process counts as the authority. Other processes apply no
    // impulse but still empty the lists.
    const bool authority = context.peers == nullptr || context.peers->is_authority();
    if (object != nullptr && definition != nullptr)
    {
        // 1.
        const vx_mat4d& transform = object->get_transform();
        const vx_mat3 o = orientation.to_mat3();
        const vx_vec3d anchor =
            transform.transform_point(vx_vec3d_from_vec3(anchor_in_body(context.centre_of_mass)));
        world_centre = world_centre_of(context);
        const vx_vec3d origin = transform.translation();
        const float force = definition->magnet_force;
        const auto pull = [&](const vx_vec3d& target, const vx_vec3d& from, float weight, float factor)
        {
            // The difference is taken in double precision and narrowed afterwards, so small gaps
            // stay accurate far from the world's origin.
            const vx_vec3 d = vx_vec3_from_vec3d(target - from);
            const float s = d.dot(d);
            // s is the squared distance, so the pull reaches just under 1 m. Written as a negated
            // test, it also rejects NaN.
            if (!(s < 1.0f))
                return;
            // Within that reach the pull grows with distance: at 0.5 m, s is 0.25 and the impulse
            // is 0.5 / 1.25 = 0.4 times force, weight and factor. It fades to 0 at the target, so
            // the doors settle and do not snap.
            const vx_vec3 impulse = d * (force * weight * factor / (s + 1.0f));
            if (!authority || context.physics_scene == nullptr || !dock_finite(impulse) ||
                (impulse.x == 0.0f && impulse.y == 0.0f && impulse.z == 0.0f))
                return;
            // The impulse acts at the door and not at the body's origin, so an off-centre door
            // also turns the body.
            context.physics_scene->apply_impulse(object, impulse, vx_vec3_from_vec3d(from - origin), true);
        };
        // 2.
        for (const coupling_pull& entry : attract_points)
            pull(entry.point, anchor, entry.mass, 1.0f);
        // 3: each partner point against each own point.
        for (const coupling_pull& entry : align_points)
        {
            // Pulling at several offsets, and not just at the anchor, turns the doors towards each
            // other's rotation as well as position. Each pair counts with a factor of 0.15,
            // against 1.0 for an attract point.
            for (const vx_vec3& offset : door_dock_align_offsets)
            {
                const vx_vec3 local = anchor_in_body(context.centre_of_mass) + o * (offset * 0.25f);
                pull(entry.point, transform.transform_point(vx_vec3d_from_vec3(local)), entry.mass, 0.15f);
            }
        }
    }
    // 4.
    attract_points.clear_keeping_storage();
    // Points last for one tick. Both lists are emptied even without a body, or old points would
    // pull again on the next tick.
    align_points.clear_keeping_storage();
}

// Finds the turn that attach adds to the other door's frame, so that the fixed constraint holds
// the doors at the nearest quarter step. When it returns false, rotation is left unwritten.
bool c_scene_vehicle_component_door_dock::snapped_rotation(const c_scene_vehicle_component_door_dock& other,
                                                           const vx_mat3& own_world,
                                                           const vx_mat3& other_world,
                                                           vx_mat3& rotation) const
{
    if (definition == nullptr || other.definition == nullptr)
        return false;
    const std::uint8_t own_bits = definition->mirror_flags;
    const std::uint8_t differs = own_bits ^ other.definition->mirror_flags;
    const vx_vec3& axis = definition->connector_axis;
    const vx_vec3& up = definition->connector_up;
    const vx_vec3 n = vx_vec3_cross(axis, up);
    const float pi = std::numbers::pi_v<float>;
    // 3.
    const std::uint32_t row =
        ((differs & 1u) != 0 ? 4u : 0u) + ((differs & 2u) != 0 ? 2u : 0u) + ((differs & 4u) != 0 ? 1u : 0u);
    vx_mat3 f;
    // The row reverses the bit order: x counts 4, y counts 2 and z counts 1. Flags that differ in
    // x alone give row 4, a half turn about up; y and z together give row 3, a half turn about the
    // normal.
    switch (dock_base_turns[row])
    {
    case dock_turn::axis:
        f = dock_rotation(pi, axis);
        break;
    case dock_turn::up:
        f = dock_rotation(pi, up);
        break;
    case dock_turn::normal:
        f = dock_rotation(pi, n);
        break;
    case dock_turn::none:
        break;
    }
    // 4.
    const float sigma = (differs & 1u) != 0 ? -1.0f : 1.0f;
    const vx_mat3 own = own_world * orientation.to_mat3();
    const vx_vec3 a_world = own * axis;
    const vx_vec3 n_world = own * n;
    const vx_vec3 a_other = other_world * other.orientation.to_mat3() * other.definition->connector_axis;
    // A differing x flag reverses the sign before the comparison. With unit axes, c is the cosine
    // of the angle between the two connector axes in the world, up to that sign.
    const float c = sigma * a_world.dot(a_other);
    // 5.
    vx_mat3 s;
    // 0.7 is close to the cosine of 45 degrees, so the cases pick the nearest step: a c of -0.9
    // gives a half turn, 0.9 none and 0.2 a quarter turn.
    if (c < -0.7f)
        s = dock_rotation(pi, n);
    else if (!(c > 0.7f))
    {
        // A quarter turn needs two square openings.
        if (dock_non_square(*this) || dock_non_square(other))
            return false;
        // n cross a is this door's axis turned a quarter about n. When the other axis, after
        // sigma, lies on that side, the turn is negative, otherwise positive.
        s = dock_rotation(
            sigma * vx_vec3_cross(n_world, a_world).dot(a_other) > 0.0f ? -pi / 2.0f : pi / 2.0f, n);
    }
    // 6.
    rotation = f * s;
    return true;
}

void c_scene_vehicle_component_door_dock::attach(vx_physics_scene* scene,
                                                 vx_physics_scene_object* body_object,
                                                 const vx_vec3& body_offset,
                                                 c_scene_vehicle_component_door_dock& other,
                                                 vx_physics_scene_object* other_body_object,
                                                 const vx_vec3& other_offset)
{
    // 1.
    if (partner != nullptr || other.partner != nullptr || &other == this)
        return;
    // 3-5 first: a refused docking changes nothing on either door.
    vx_mat3 r;
    if (!snapped_rotation(other, dock_world_rotation(body_object), dock_world_rotation(other_body_object), r))
        return;
    // 2.
    partner = &other;
    other.partner = this;
    dock_link_openings(*this, other);
    // 6.
    sound.play_at(world_centre, 1.0f, 1.0f, false);
    // 7: on every process.
    if (scene != nullptr && body_object != nullptr && other_body_object != nullptr)
    {
        // Each frame is in its own body's space, so each offset must be the centre that belongs to
        // that body. The snap r sits on the other door's side alone, so it is applied once.
        dock_constraint = scene->create_constraint_fixed(
            body_object, other_body_object, dock_frame(orientation.to_mat3(), anchor_in_body(body_offset)),
            dock_frame(other.orientation.to_mat3() * r, other.anchor_in_body(other_offset)), 1);
        other.dock_constraint = dock_constraint;
    }
}

// May be called on either door, and a second call returns at once because partner is null by then.
// With a null scene the constraint is forgotten and not destroyed.
void c_scene_vehicle_component_door_dock::detach(vx_physics_scene* scene)
{
    // 1.
    c_scene_vehicle_component_door_dock* other = partner;
    if (other == nullptr)
        return;
    // 2.
    for (c_scene_vehicle_component_door_dock* door : {this, other})
    {
        // The data outputs are written by the partner's tick, so without this reset the last
        // received values would stay on them.
        door->output_data_bool.value = false;
        door->output_data_float.value = 0.0f;
        door->output_connect.value = false;
        door->output_composite.value.clear();
    }
    // 3.
    vx_physics_constraint* constraint = dock_constraint != nullptr ? dock_constraint : other->dock_constraint;
    // The two doors share one constraint, so it is destroyed once and both pointers are cleared.
    if (constraint != nullptr && scene != nullptr)
        scene->destroy_constraint_fixed(constraint);
    dock_constraint = nullptr;
    other->dock_constraint = nullptr;
    // A link is cleared only where it still points at this partner, so a port linked elsewhere
    // keeps its link.
    if (input_electric.linked_port == &other->input_electric)
        input_electric.linked_port = nullptr;
    if (other->input_electric.linked_port == &input_electric)
        other->input_electric.linked_port = nullptr;
    // 4.
    if (other->partner == this)
        other->partner = nullptr;
    dock_unlink_opening(*other);
    dock_unlink_opening(*this);
    partner = nullptr;
    // 5.
    sound.play_at(world_centre, 1.0f, 1.0f, false);
}
