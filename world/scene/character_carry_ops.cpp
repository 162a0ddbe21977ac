#include "world/scene/character_carry_ops.h"

#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_ghost.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "world/characters/animals/c_scene_object_animal.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/characters/object/character_physics_binding.h"
#include "world/objects/c_object_record.h"
#include "world/objects/c_scene_object_movable.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

namespace
{

using e_mode = e_character_attach_mode;

constexpr std::int32_t carry_damage_cooldown = 10;
constexpr float carried_capsule_mass = 1e-8f;

std::uint32_t object_id_of(const c_scene_object_character& character)
{
    return character.owner_record != nullptr ? character.owner_record->id : character.logic_state.object_id;
}

void set_carrying_record(c_scene_object_character& character, std::uint32_t id)
{
    if (character.owner_record != nullptr)
        character.owner_record->attach_state.carrying_object = {id, true};
}

void clear_carrying_record(c_scene_object_character& character)
{
    if (character.owner_record != nullptr)
        character.owner_record->attach_state.carrying_object = {};
}

vx_physics_ghost_object* ghost_of(vx_physics_scene_object* object)
{
    return static_cast<vx_physics_ghost_object*>(object);
}

// The carrier's ghosts leave the other character's bodies and ghosts out, or take them in again.
void ghosts_ignore(vx_physics_scene& physics, const c_scene_object_character& carrier,
                   const c_scene_object_character& other, bool on)
{
    for (vx_physics_scene_object* own : {carrier.ghost_ground, carrier.ghost_overlap})
    {
        if (own == nullptr)
            continue;
        for (vx_physics_scene_object* body : {other.capsule_body, other.second_body, other.third_body})
        {
            if (body != nullptr)
                physics.set_ghost_ignore_collisions(ghost_of(own), body, on);
        }
        for (vx_physics_scene_object* ghost : {other.ghost_ground, other.ghost_overlap})
        {
            if (ghost != nullptr)
                physics.set_ghost_ignore_collisions_ghost(ghost_of(own), ghost_of(ghost), on);
        }
    }
}

vx_vec3 facing_of(const c_scene_object_character& character)
{
    const float yaw = character.look_replicated.yaw;
    return {std::sin(yaw), 0.0f, std::cos(yaw)};
}

vx_vec3d offset_d(const vx_vec3& v)
{
    return {static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z)};
}

vx_vec3 column_of(const vx_mat4d& m, int column)
{
    return {static_cast<float>(m.at(0, column)), static_cast<float>(m.at(1, column)),
            static_cast<float>(m.at(2, column))};
}

// v turned by `angle` about y.
vx_vec3 turned_about_y(const vx_vec3& v, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {c * v.x + s * v.z, v.y, -s * v.x + c * v.z};
}

bool is_finite(const vx_vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void destroy_carry_constraint(vx_physics_scene& physics, c_scene_object_character& character)
{
    if (character.carry_constraint != nullptr)
        physics.destroy_constraint_fixed(character.carry_constraint);
    character.carry_constraint = nullptr;
}

void end_carry(c_scene_object_character& character)
{
    character.attach_mode = e_mode::attach_none;
    character.carried_object = nullptr;
    character.logic_state.carried_object_id = 0;
}

void release_character(vx_physics_scene& physics, c_scene_object_character& carrier,
                       c_scene_object_character& dropped, const vx_vec3& facing)
{
    destroy_carry_constraint(physics, carrier);
    end_carry(carrier);
    carrier.drop_pending = 0;
    dropped.set_position(physics, carrier.get_position() + offset_d(facing * 0.5f));
    dropped.attach_mode = e_mode::attach_none;
    dropped.carrier = nullptr;
    dropped.set_body_mode(physics, true);
    ghosts_ignore(physics, carrier, dropped, false);
    dropped.impact_damage_cooldown = carry_damage_cooldown;
}

void release_object(vx_physics_scene& physics, c_scene_object_character& character,
                    c_scene_object_movable& object)
{
    destroy_carry_constraint(physics, character);
    end_carry(character);
    object.holder_character = nullptr;
    object.is_carried = 0;
    if (object.record != nullptr)
        object.record->time_alive = 0;
    if (character.throw_charge <= carry_throw_charge_threshold || object.body == nullptr)
        return;
    const vx_vec3d grab = vx_mat4d::transformed_point(object.transform, offset_d(object.grab_point));
    const vx_vec3d reach = grab - character.get_position();
    const float charge = static_cast<float>(std::min(character.throw_charge, carry_throw_charge_limit));
    const float strength = std::min(carry_throw_strength_per_mass * object.mass, carry_throw_strength_limit);
    const vx_vec3 impulse =
        vx_vec3(static_cast<float>(reach.x), static_cast<float>(reach.y), static_cast<float>(reach.z)) *
        (charge * strength);
    if (!is_finite(impulse) || (impulse.x == 0.0f && impulse.y == 0.0f && impulse.z == 0.0f))
        return;
    const vx_vec3 point = column_of(object.transform, 0) * object.grab_point.x +
                          column_of(object.transform, 1) * object.grab_point.y +
                          column_of(object.transform, 2) * object.grab_point.z;
    physics.apply_impulse(object.body, impulse, point, true);
    if (character.capsule_body != nullptr)
        physics.apply_impulse(character.capsule_body,
                              vx_vec3(-carry_throw_recoil * impulse.x, 0.0f, -carry_throw_recoil * impulse.z),
                              vx_vec3(), true);
}

// The animal's frame its held things hang from: Rx(90 degrees) at (x, 1.75 s, 0.25 s).
vx_mat4d animal_hold_frame(const c_scene_object_animal& animal, double x)
{
    const double s = animal.size;
    vx_mat4d frame;
    frame.set_identity();
    frame.at(0, 0) = 1.0;
    frame.at(1, 0) = 0.0;
    frame.at(2, 0) = 0.0;
    frame.at(0, 1) = 0.0;
    frame.at(1, 1) = 0.0;
    frame.at(2, 1) = 1.0;
    frame.at(0, 2) = 0.0;
    frame.at(1, 2) = -1.0;
    frame.at(2, 2) = 0.0;
    frame.set_translation(vx_vec3d(x * s, 1.75 * s, 0.25 * s));
    return frame;
}

void end_hold(vx_physics_scene& physics, c_scene_object_character& character)
{
    if (character.attach_mode == e_mode::attach_held)
    {
        character.attach_mode = e_mode::attach_none;
        if (character.owner_record == nullptr || character.owner_record->pseudo_health > 0.0f)
        {
            character_set_limp(physics, character, false);
        }
        character.holding_animal = nullptr;
        character.logic_state.held_by_animal_id = 0;
    }
    if (character.owner_record != nullptr)
        character.owner_record->attach_state.animal = {};
}

} // namespace

bool character_is_carry_bound(const c_scene_object_character& character)
{
    return character.carrier != nullptr || character.carried_object != nullptr ||
           character.holding_animal != nullptr || character.holding_creature != nullptr ||
           character.attach_mode == e_mode::attach_carrying_character ||
           character.attach_mode == e_mode::attach_carrying_object ||
           character.attach_mode == e_mode::attach_carrying_creature ||
           character.attach_mode == e_mode::attach_carried || character.attach_mode == e_mode::attach_held;
}

void character_carry_character(vx_physics_scene& physics, c_scene_object_character* carrier,
                               c_scene_object_character* carried)
{
    if (carrier == nullptr || carried == nullptr || carrier == carried ||
        carrier->attach_mode != e_mode::attach_none || character_is_carry_bound(*carrier) ||
        character_is_carry_bound(*carried))
        return;
    carrier->carried_object = carried;
    carried->carrier = carrier;
    carrier->attach_mode = e_mode::attach_carrying_character;
    carrier->logic_state.carried_object_id = object_id_of(*carried);
    carried->attach_mode = e_mode::attach_carried;
    carried->animation_controller.set_action(nullptr);
    set_carrying_record(*carrier, object_id_of(*carried));
    carried->set_position(physics, carrier->get_position());
    if (carrier->capsule_body != nullptr && carried->capsule_body != nullptr)
        carrier->carry_constraint = physics.create_constraint_fixed(
            carrier->capsule_body, carried->capsule_body, vx_mat4d(), vx_mat4d(), 1);
    carried->set_body_mode(physics, false);
    if (carried->capsule_body != nullptr)
        physics.set_mass(carried->capsule_body, carried_capsule_mass);
    ghosts_ignore(physics, *carrier, *carried, true);
    carried->impact_damage_cooldown = carry_damage_cooldown;
}

void character_carry_object(vx_physics_scene& physics, c_scene_object_character& character,
                            c_scene_object_movable& object)
{
    // One carrier at a time on both sides.
    if (character.carried_object != nullptr || object.holder_character != nullptr ||
        object.holder_creature != nullptr)
        return;
    character.carried_object = &object;
    character.attach_mode = e_mode::attach_carrying_object;
    character.logic_state.carried_object_id = object.object_id;
    if (object.body != nullptr)
        physics.set_activate(object.body);
    object.is_carried = 1;
    object.holder_character = &character;
    const float turn = -character.look_replicated.yaw;
    character.carry_axes = {turned_about_y(column_of(object.transform, 2), turn),
                            turned_about_y(column_of(object.transform, 1), turn)};
    set_carrying_record(character, object.object_id);
}

void character_release_carried(vx_physics_scene& physics, c_scene_object_character& character, bool gentle)
{
    if (c_scene_object* carried = character.carried_object)
    {
        const vx_vec3 facing = facing_of(character);
        if (c_scene_object_character* other = carried->as_character())
        {
            if (!gentle)
                release_character(physics, character, *other, facing);
            else if (character.drop_pending == 0)
                character.begin_drop_carried(physics, facing);
        }
        else if (c_scene_object_movable* object = carried->as_movable())
        {
            release_object(physics, character, *object);
        }
        else
        {
            // A creature: released by the creature's own operations.
            destroy_carry_constraint(physics, character);
            end_carry(character);
        }
    }
    character.is_throwing = 0;
    clear_carrying_record(character);
}

void animal_release_character(vx_physics_scene& physics, c_scene_object_animal& animal)
{
    if (animal.hold_constraint != nullptr)
        physics.destroy_constraint_fixed(animal.hold_constraint);
    animal.hold_constraint = nullptr;
    if (c_scene_object_character* held =
            animal.held_character != nullptr ? animal.held_character->as_character() : nullptr)
        end_hold(physics, *held);
    animal.held_character = nullptr;
    animal.held_character_id = 0;
}

void animal_grab_character(vx_physics_scene& physics, c_scene_object_animal& animal,
                           c_scene_object_character& character, vx_log_output* log)
{
    // Let go of what holds it and what the animal holds; this animal holding it lets go too.
    if (c_scene_object* other = character.holding_animal)
    {
        if (c_scene_object_animal* first = other->as_animal())
            animal_release_character(physics, *first);
    }
    animal_release_character(physics, animal);
    character_release_carried(physics, character, false);
    if (character.carrier != nullptr)
        character_release_carried(physics, *character.carrier, false);

    character.attach_mode = e_mode::attach_held;
    character_set_limp(physics, character, true);
    vx_physics_scene_object* bone = nullptr;
    for (const character_ragdoll_bone& entry : character.ragdoll_bones)
    {
        if (entry.bone == animal_grab_bone)
            bone = entry.body;
    }
    if (bone == nullptr || animal.body == nullptr)
    {
        if (log != nullptr)
            log->write(("Character " + std::to_string(object_id_of(character)) +
                        " has no ragdoll bone to be held by; it is let go\n")
                           .c_str());
        end_hold(physics, character);
        return;
    }
    animal.hold_constraint =
        physics.create_constraint_fixed(animal.body, bone, animal_hold_frame(animal, -0.14), vx_mat4d(), 1);
    if (character.owner_record != nullptr && animal.owner_record != nullptr)
        character.owner_record->attach_state.animal = {animal.owner_record->id, true};
    character.holding_animal = &animal;
    character.logic_state.held_by_animal_id = animal.owner_record != nullptr ? animal.owner_record->id : 0;
    animal.held_character = &character;
    animal.held_character_id = object_id_of(character);
}

void animal_grab_vehicle(vx_physics_scene& physics, c_scene_object_animal& animal,
                         vx_ring_array<vx_owned_ptr<c_scene_vehicle_body>>* bodies)
{
    if (animal.held_vehicle != nullptr)
    {
        if (animal.hold_constraint != nullptr)
            physics.destroy_constraint_fixed(animal.hold_constraint);
        animal.hold_constraint = nullptr;
        animal.held_vehicle = nullptr;
    }
    if (bodies == nullptr || animal.body == nullptr)
        return;
    c_scene_vehicle_body* heaviest = nullptr;
    float heaviest_mass = std::numeric_limits<float>::min();
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : *bodies)
    {
        if (body == nullptr || body->physics_object == nullptr)
            continue;
        const float mass = body->physics_object->mass;
        if (mass > heaviest_mass)
        {
            heaviest = body.get();
            heaviest_mass = mass;
        }
    }
    if (heaviest == nullptr)
        return;
    const vx_mat4d frame_a = animal_hold_frame(animal, 0.0);
    const vx_mat4d frame_b = vx_mat4d::product(
        vx_mat4d::product(heaviest->physics_object->get_transform().inverse(), animal.body->get_transform()),
        frame_a);
    animal.hold_constraint =
        physics.create_constraint_fixed(animal.body, heaviest->physics_object, frame_a, frame_b, 1);
    animal.held_vehicle = heaviest;
}
