// A fuel rod seated in an assembly: the pair's links, the connector sound and, on the authority,
// the fixed joint at the two connector frames, turned so that the rod sits in one of four quarter
// turns about the connector axis.
#include "vehicle/components/c_scene_vehicle_component_nuclear.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"

#include <numbers>

namespace
{

constexpr float rod_half_turn = std::numbers::pi_v<float>;
constexpr float rod_quarter_turn = std::numbers::pi_v<float> * 0.5f;

// The physics object may be null; the default matrix then stands in for its rotation, so attach
// can still compare the up vectors without a body.
vx_mat3 rod_body_rotation(const vx_physics_scene_object* object)
{
    return object != nullptr ? object->get_transform().to_mat3() : vx_mat3{};
}

vx_vec3 rod_voxel_metres(const vx_vec3i& voxel)
{
    return vx_vec3{static_cast<float>(voxel.x), static_cast<float>(voxel.y), static_cast<float>(voxel.z)} *
           0.25f;
}

// The connector point in body space, metres.
vx_vec3 rod_connector_point(const c_scene_vehicle_component_nuclear& component, const vx_vec3& body_offset)
{
    // The magnet offset is counted in voxels along the component's own axes, so it is rotated by
    // the orientation and then scaled to metres, while body_offset is already in metres. An
    // unrotated component at voxel (4, 0, 0) with offset (0, 2, 0) and zero body_offset gives (1,
    // 0.5, 0).
    const vx_vec3 offset = component.definition != nullptr ? component.definition->magnet_offset : vx_vec3{};
    return rod_voxel_metres(component.voxel_position) - body_offset +
           component.orientation.to_mat3() * offset * 0.25f;
}

std::uint8_t rod_mirror_bits(const c_scene_vehicle_component_nuclear& component)
{
    return component.definition != nullptr ? component.definition->mirror_flags : 0;
}

vx_mat4d rod_frame(const vx_mat3& rotation, const vx_vec3& origin)
{
    vx_mat4d frame;
    frame.set_rotation(rotation);
    frame.set_translation(vx_vec3d_from_vec3(origin));
    return frame;
}

bool rod_finite(const vx_vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

void c_scene_vehicle_component_nuclear::attach(vx_physics_scene* scene, vx_physics_scene_object* body_object,
                                               const vx_vec3& body_offset,
                                               c_scene_vehicle_component_nuclear& other,
                                               vx_physics_scene_object* other_body_object,
                                               const vx_vec3& other_offset, bool authority)
{
    // All refusals come before the first write, so a refused join leaves both components as they
    // were. Both partners must be free, or the new link would overwrite one side of an existing
    // pair.
    if (partner != nullptr || other.partner != nullptr || &other == this || definition == nullptr ||
        other.definition == nullptr)
        return;
    partner = &other;
    other.partner = this;

    // Stopped first so that a click still sounding starts again. This runs ahead of the authority
    // test, so peers hear the join too.
    connector_sound.set_playing(false, {});
    if (connector_sound.is_bound())
    {
        const vx_vec3d at = body_object != nullptr
                                ? body_object->get_transform().transform_point(
                                      vx_vec3d_from_vec3(rod_voxel_metres(voxel_position) - body_offset))
                                : vx_vec3d_from_vec3(rod_voxel_metres(voxel_position) - body_offset);
        connector_sound.play_at(at, 1.0f, 1.0f, false);
    }

    const vx_mat3 own = orientation.to_mat3();
    const vx_mat3 theirs = other.orientation.to_mat3();
    const vx_mat3 own_world = rod_body_rotation(body_object) * own;
    const vx_vec3 axis = own_world * definition->connector_axis;
    const vx_vec3 up = own_world * definition->connector_up;
    const vx_vec3 other_up = rod_body_rotation(other_body_object) * theirs * other.definition->connector_up;

    // The exclusive or keeps only the flags in which the pair differs; parts mirrored alike cancel
    // out. Flags 1 and 3 give 2, so xs stays 1 and y_mirrored is true.
    const std::uint8_t mirrored = rod_mirror_bits(*this) ^ rod_mirror_bits(other);
    const float xs = (mirrored & 1u) != 0 ? -1.0f : 1.0f;
    const bool y_mirrored = (mirrored & 2u) != 0;
    // A half turn about the up vector reverses a connector axis perpendicular to it, so the two
    // connectors meet facing opposite ways. When just one side has the y flag, the axis is left as
    // it is.
    vx_mat3 turn = vx_mat3_from_axis_angle(y_mirrored ? 0.0f : rod_half_turn, definition->connector_up);
    const float s = up.dot(other_up) * xs;
    // 0.7 lies just under the cosine of 45 degrees, so each of the four turns covers about a
    // quarter of the circle. With xs at 1, up vectors 10 degrees apart give s = 0.98 and no extra
    // turn; 170 degrees apart give -0.98 and a half turn.
    if (s < -0.7f)
        turn = turn * vx_mat3_from_axis_angle(rod_half_turn, definition->connector_axis);
    else if (!(s > 0.7f))
    {
        // The cross product points a quarter turn away from up, so the sign of d tells on which
        // side the other's up vector lies. With axis x, up y, the other's up z and xs 1, d is 1
        // and the turn is negative.
        const float d = other_up.dot(vx_vec3_cross(axis, up)) * xs;
        turn = turn * vx_mat3_from_axis_angle(d > 0.0f ? -rod_quarter_turn : rod_quarter_turn,
                                              definition->connector_axis);
    }

    if (!authority || scene == nullptr || body_object == nullptr || other_body_object == nullptr)
        return;
    const vx_vec3 own_point = rod_connector_point(*this, body_offset);
    const vx_vec3 other_point = rod_connector_point(other, other_offset);
    if (!rod_finite(own_point) || !rod_finite(other_point))
        return;
    // The turn multiplies from the right, so it acts in the other component's local axes before
    // that component's orientation.
    pair_constraint = scene->create_constraint_fixed(
        body_object, other_body_object, rod_frame(own, own_point), rod_frame(theirs * turn, other_point), 1);
    other.pair_constraint = pair_constraint;
}

void c_scene_vehicle_component_nuclear::release(vx_physics_scene* scene)
{
    c_scene_vehicle_component_nuclear* other = partner;
    if (other == nullptr)
        return;
    for (c_scene_vehicle_component_nuclear* side : {this, other})
    {
        if (scene != nullptr && side->body != nullptr && side->body->physics_object != nullptr)
            scene->set_activate(side->body->physics_object);
    }
    // Both sides carry the same joint, so it is fetched once, destroyed once and cleared on both;
    // a later call from either side then finds no partner and returns early.
    vx_physics_constraint* constraint = pair_constraint != nullptr ? pair_constraint : other->pair_constraint;
    if (constraint != nullptr && scene != nullptr)
        scene->destroy_constraint_fixed(constraint);
    pair_constraint = nullptr;
    other->pair_constraint = nullptr;
    if (other->partner == this)
        other->partner = nullptr;
    partner = nullptr;
}
