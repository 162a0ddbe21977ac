/*
 * Works out where the part meshes of a component sit at rest. adjust_start_pose fills a start_pose
 * with a transform and a draw flag per mesh according to variant.type; component_rest_pose_of then
 * turns it into a list of parts, with separate cases for kinds that repeat or colour a mesh. The
 * transforms are local to the part, and component_definition_render multiplies them onto the
 * placed part matrix. The result stores the addresses of meshes in first, which must therefore
 * outlive it.
 */
#include "render/definitions/component_definition_rest_pose.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"

#include <cassert>
#include <numbers>

namespace
{
vx_mat4d translation(const vx_vec3d& t)
{
    vx_mat4d m;
    m.set_translation(t);
    return m;
}

vx_vec3d scaled(const vx_vec3& v, const vx_vec3i& s)
{
    return {static_cast<double>(v.x) * s.x, static_cast<double>(v.y) * s.y, static_cast<double>(v.z) * s.z};
}

// The start values: every part at identity, mesh_2 along z by z2.
struct start_pose
{
    vx_mat4d p0;
    vx_mat4d p1;
    vx_mat4d p2;
    // draw0 and draw1 count just for kinds that reach the default case of component_rest_pose_of;
    // draw2 is tested for all kinds.
    bool draw0 = true;
    bool draw1 = true;
    bool draw2 = true;
};

// "dynamic_body_position" in metres.
vx_vec3d dynamic_offset(const c_component_definition& variant)
{
    // One step is a quarter: (1, 0, 2) gives (0.25, 0, 0.5).
    const vx_vec3i& d = variant.dynamic_body_position;
    return {d.x * 0.25, d.y * 0.25, d.z * 0.25};
}

vx_vec3d signed_dynamic_offset(const c_component_definition& variant, const vx_vec3i& s)
{
    const vx_vec3d d = dynamic_offset(variant);
    return {d.x * s.x, d.y * s.y, d.z * s.z};
}

// The kinds whose rest pose only moves or hides the three parts.
void adjust_start_pose(const c_component_definition& variant, const c_component_definition& first,
                       start_pose& pose)
{
    const vx_vec3i s = variant.get_mirror_scale();
    switch (variant.type)
    {
    case 1:
        // With a seat_pose other than 4 all three flags go off, so the resulting pose has no
        // parts.
        if (variant.seat_pose == 4)
        {
            pose.p0 = translation({0.0, 0.375 * s.y, 0.0});
        }
        else
        {
            pose.draw0 = pose.draw1 = pose.draw2 = false;
        }
        break;
    case 4:
        pose.p0 = translation(scaled(variant.constraint_pos_parent, s));
        break;
    case 8:
        pose.p0 = variant.button_type == 4 ? translation({0.125, -0.085, 0.0})
                                           : translation(signed_dynamic_offset(variant, s));
        break;
    case 5:
    case 6:
    case 7:
    case 10:
    case 12:
    case 15:
    case 18:
    case 20:
    case 31:
    case 34:
    case 40:
        pose.p0 = translation(signed_dynamic_offset(variant, s));
        break;
    case 11:
    {
        // Rests halfway between the limits: -0.5 and 1.5 give 0.5. The turn stands on the right of
        // the translation, so the mesh turns about its own origin and is then moved.
        const float middle = (variant.dynamic_min_rotation + variant.dynamic_max_rotation) * 0.5f;
        vx_mat4d turn;
        turn.set_rotation_axis_angle(middle, vx_vec3d_from_vec3(variant.dynamic_rotation_axes));
        pose.p0 = translation(dynamic_offset(variant)) * turn;
        break;
    }
    case 13:
        // A door_lower_limit of 4 puts the mesh at z = -1.
        pose.p0 = translation({0.0, 0.0, -0.25 * variant.door_lower_limit});
        break;
    case 16:
        if (variant.logic_gate_type == 41)
        {
            pose.p1 = translation({0.0, 0.312, 0.0});
        }
        else if (variant.logic_gate_type == 58)
        {
            pose.p0 = translation({0.0, 0.25, 0.0});
        }
        else if (variant.logic_gate_type == 23)
        {
            pose.p0 = translation(vx_vec3d_from_vec3(first.constraint_pos_parent));
        }
        break;
    case 21:
        pose.p0 = translation(signed_dynamic_offset(variant, s));
        break;
    case 26:
        pose.p0 = translation(dynamic_offset(variant));
        pose.p1 = translation(dynamic_offset(variant) + vx_vec3d{0.0, 0.5, 0.0});
        break;
    case 35:
        pose.draw1 = false;
        break;
    case 42:
        pose.p1 = translation(scaled(variant.constraint_pos_child, s));
        break;
    case 44:
        pose.p0 = translation(signed_dynamic_offset(variant, s));
        // mesh_1 is never shown for this kind; a weapon_type of 3 hides mesh_0 too and leaves
        // mesh_2.
        pose.draw1 = false;
        pose.draw0 = variant.weapon_type != 3;
        break;
    case 45:
        // Dividing by 2.0 keeps the half: an rx_length of 3 lifts the mesh by 1.5.
        pose.p0 = translation(vx_vec3d_from_vec3(first.constraint_pos_parent) +
                              vx_vec3d{0.0, variant.rx_length / 2.0, 0.0});
        break;
    case 53:
        if (variant.steam_component_type == 3)
        {
            pose.p1 = translation({0.0, 0.075, 0.0});
            pose.p2 = translation({0.0, 0.0, 0.515});
        }
        else if (variant.steam_component_type == 10)
        {
            pose.draw0 = pose.draw1 = false;
        }
        break;
    case 59:
        pose.draw0 = variant.oil_component_type != 5;
        break;
    // Kinds without a case keep identity transforms and all flags on. Among them are 2, 36, 39 and
    // 47, which have their own cases in component_rest_pose_of.
    default:
        break;
    }
}

// Kind 2: mesh_1 four times, a quarter turn about y apart, raised by the blade height.
void add_force_emitter_blades(component_rest_pose& rest, const c_component_definition& first)
{
    for (int quarter = 0; quarter < 4; ++quarter)
    {
        vx_mat4d blade = translation({0.0, first.force_emitter_blade_height, 0.0});
        // The lift is already in the matrix when the turn is set, and the four blades share one
        // height. The angles are 0, 90, 180 and 270 degrees; the product with pi is a double, so
        // the division loses nothing.
        blade.set_rotation_y(quarter * std::numbers::pi / 2.0);
        rest.add(first.mesh_1, blade);
    }
}

// Kind 36: the bogie (mesh_0) once, twice or three times along x by "door_side_dist".
void add_train_bogies(component_rest_pose& rest, const c_component_definition& variant,
                      const c_component_definition& first)
{
    const double h = variant.wheel_suspension_height;
    // The bogies are spread evenly around x = 0: two stand 2.1 apart, three 2.122. Any other count
    // adds none, which leaves mesh_2 as the sole part.
    switch (variant.door_side_dist)
    {
    case 1:
        rest.add(first.mesh_0, translation({0.0, h, 0.0}));
        break;
    case 2:
        rest.add(first.mesh_0, translation({1.05, h, 0.0}));
        rest.add(first.mesh_0, translation({-1.05, h, 0.0}));
        break;
    case 3:
        rest.add(first.mesh_0, translation({2.122, h, 0.0}));
        rest.add(first.mesh_0, translation({0.0, h, 0.0}));
        rest.add(first.mesh_0, translation({-2.122, h, 0.0}));
        break;
    default:
        break;
    }
}

// Kind 47: mesh_0 four times, a quarter turn about the long (y) axis apart.
void add_rocket_quarters(component_rest_pose& rest, const c_component_definition& first)
{
    for (int quarter = 0; quarter < 4; ++quarter)
    {
        vx_mat4d turn;
        turn.set_rotation_y(quarter * std::numbers::pi / 2.0);
        rest.add(first.mesh_0, turn);
    }
}
} // namespace

void component_rest_pose::add(const c_component_mesh& mesh, const vx_mat4d& local,
                              std::optional<render_rgba8> color)
{
    // count must be below part_limit on entry, because the new part is written at index count
    // before count is raised. The fullest pose built here is kind 2 with six parts: mesh_0, four
    // blades and mesh_2.
    assert(count < part_limit);
    parts[count++] = {&mesh, local, color};
}

component_rest_pose component_rest_pose_of(const c_component_definition& variant,
                                           const c_component_definition& first)
{
    start_pose pose;
    // The start pose must be complete before the switch, which copies its transforms into the
    // parts.
    adjust_start_pose(variant, first, pose);
    component_rest_pose rest;
    switch (variant.type)
    {
    case 2:
        rest.add(first.mesh_0, translation(dynamic_offset(variant)));
        add_force_emitter_blades(rest, first);
        break;
    case 21:
        if (variant.indicator_type == 10)
        {
            rest.add(first.mesh_0, pose.p0, 0xff2020ffu);
        }
        else
        {
            rest.add(first.mesh_0, pose.p0);
        }
        rest.add(first.mesh_1, pose.p1);
        break;
    case 36:
        add_train_bogies(rest, variant, first);
        break;
    case 39:
        // Read from the lowest byte up, the colour word is 255, 129, 45, 255.
        rest.add(first.mesh_0, pose.p0, 0xff2d81ffu);
        rest.add(first.mesh_1, pose.p1);
        break;
    case 47:
        add_rocket_quarters(rest, first);
        break;
    default:
        if (pose.draw0)
        {
            rest.add(first.mesh_0, pose.p0);
        }
        if (pose.draw1)
        {
            rest.add(first.mesh_1, pose.p1);
        }
        break;
    }
    // All kinds end here, so mesh_2 is the last part in the list unless its flag is off.
    if (pose.draw2)
    {
        rest.add(first.mesh_2, pose.p2);
    }
    return rest;
}
