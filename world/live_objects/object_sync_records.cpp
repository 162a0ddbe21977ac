/*
 * Turns the state that live objects share over the network into archive bytes and back, and copies
 * body transforms into live objects after a physics step. Each serialise function serves both
 * directions: it fills locals from the object, passes them through the archive and, on a read that
 * was not cut, stores them back. Physics bodies are the exception, as body_state hands them
 * straight to serialise_object_state. The writer and apply_physics_state must test the kinds in
 * the same order, since the bytes carry no kind. sync_live_transforms stands apart from the
 * archives and runs once the step is over.
 */
#include "world/live_objects/object_sync_records.h"

#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/serialise/formats/physics_object_state.h"
#include "world/characters/animals/c_scene_object_animal.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/live_objects/c_object_live_set.h"
#include "world/live_objects/live_creature_syncs.h"
#include "world/objects/c_object_record.h"
#include "world/objects/c_object_registry.h"
#include "world/objects/c_scene_object_movable.h"

#include <cmath>

namespace
{

// Stands in for a body the character lacks: written at rest, read and dropped.
struct absent_body
{
    // The member names are those serialise_object_state uses on a real body, so the same template
    // accepts this type.
    vx_mat4d transform;
    vx_vec3 linear_velocity;
    vx_vec3 angular_velocity;
};
// Has the three setters the template calls on a scene. They do nothing, so values read for a
// missing body end here.
struct absent_body_scene
{
    void set_transform(absent_body*, const vx_mat4d&) {}
    void set_linear_velocity(absent_body*, const vx_vec3&) {}
    void set_angular_velocity(absent_body*, const vx_vec3&) {}
};

// A null body still passes a full state through the archive. Without that, a character lacking its
// second body would make the reader take the third body's bytes for the second's.
void body_state(vx_physics_scene& physics, vx_archive& archive, vx_xml_node* parent, const char* name,
                vx_physics_scene_object* body)
{
    if (body != nullptr)
    {
        serialise_object_state(physics, archive, parent, name, *body);
        return;
    }
    absent_body_scene scene;
    absent_body absent;
    serialise_object_state(scene, archive, parent, name, absent);
}

// One NaN or infinite component refuses the whole vector, so a target does not end up with a mix
// of old and new components.
bool finite3(const vx_vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool finite3(const vx_vec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A value that is not finite leaves the target as it was, while the other fields of the same
// record are still applied.
void keep_finite(float& target, float read)
{
    if (std::isfinite(read))
        target = read;
}

} // namespace

void serialise_character_sync(vx_physics_scene& physics, vx_archive& archive, vx_xml_node* parent,
                              c_scene_object_character& character, c_object_record& owner)
{
    // The local holds the current value when writing and receives the archive's when reading, so
    // the owner stays untouched until the whole record has been read.
    float health = owner.pseudo_health;
    archive.serialise_float(parent, "character_health", health, 0.0f);
    c_character_attach_state attach = owner.attach_state;
    serialise_child_attach_state(archive, parent, attach);
    body_state(physics, archive, parent, "capsule", character.capsule_body);
    body_state(physics, archive, parent, "capsule_crouched", character.second_body);
    body_state(physics, archive, parent, "sphere", character.third_body);
    // The test follows the three bodies, so a cut even in the last one keeps both the health and
    // the attach state from being applied.
    if (archive.is_writing() || archive.overrun())
        return;
    keep_finite(owner.pseudo_health, health);
    owner.attach_state = attach;
}

void serialise_movable_sync(vx_physics_scene& physics, vx_archive& archive, vx_xml_node* parent,
                            c_scene_object_movable& movable)
{
    body_state(physics, archive, parent, "physics", movable.body);
}

// The strings are the archive's names and differ from some fields: "magnitude" is intensity,
// "size" is radius and "explosion_ignition_point" is explosion_threshold. Reader and writer share
// this one sequence of calls, so a field added here reaches both.
void serialise_fire_node_sync(vx_archive& archive, vx_xml_node* parent, world_fire_node& node)
{
    float magnitude = node.intensity;
    float size = node.radius;
    float ignition = node.ignition;
    bool lit = node.ignited;
    vx_mat4 relative = node.relative_transform;
    std::int32_t parent_id = node.parent_id;
    bool explosive = node.explosive;
    bool detonated = node.exploded;
    float ignition_point = node.explosion_threshold;
    float explosion_magnitude = node.explosion_size;
    archive.serialise_float(parent, "magnitude", magnitude, 0.0f);
    archive.serialise_float(parent, "size", size, 0.0f);
    archive.serialise_float(parent, "ignition", ignition, 0.0f);
    archive.serialise_bool(parent, "is_lit", lit, false);
    archive.serialise_mat4(parent, "relative_transform", relative, vx_mat4());
    archive.serialise_s32(parent, "parent_id", parent_id, 0);
    archive.serialise_bool(parent, "is_explosion_node", explosive, false);
    archive.serialise_bool(parent, "is_explosion_detonated", detonated, false);
    archive.serialise_float(parent, "explosion_ignition_point", ignition_point, 0.0f);
    archive.serialise_float(parent, "explosion_magnitude", explosion_magnitude, 0.0f);
    // A cut anywhere drops the whole node, so flags from a new state are not paired with
    // magnitudes from the old one.
    if (archive.is_writing() || archive.overrun())
        return;
    keep_finite(node.intensity, magnitude);
    keep_finite(node.radius, size);
    keep_finite(node.ignition, ignition);
    node.ignited = lit;
    // The matrix is taken whole or not at all. Flags and the parent id have no non-finite values
    // and need no such test.
    if (transform_is_finite(relative))
        node.relative_transform = relative;
    node.parent_id = parent_id;
    node.explosive = explosive;
    node.exploded = detonated;
    keep_finite(node.explosion_threshold, ignition_point);
    keep_finite(node.explosion_size, explosion_magnitude);
}

void serialise_animal_sync(vx_archive& archive, vx_xml_node* parent, c_scene_object_animal& animal)
{
    vx_vec3 forward = animal.swim_direction;
    vx_vec3d location = animal.target_position;
    std::int32_t state = animal.behaviour_state;
    archive.serialise_vec3(parent, "target_forward", forward, {});
    archive.serialise_vec3d(parent, "target_location", location, {});
    // Taken before the state is read, to tell a cut in the vectors, which drops everything, from a
    // cut in the state alone, which still applies the vectors.
    const bool cut_before_state = archive.overrun();
    archive.serialise_s32(parent, "state", state, 0);
    if (archive.is_writing() || cut_before_state)
        return;
    // An overrun here can only come from the state itself, because an earlier one has already
    // returned. The state becomes 0 whatever the failed read left in it.
    if (archive.overrun())
        state = 0;
    if (finite3(forward))
        animal.swim_direction = forward;
    if (finite3(location))
        animal.target_position = location;
    animal.behaviour_state = state;
}

// Every false return before the last line comes before copy_output, so out keeps its former
// content when there is nothing to send.
bool write_object_sync_record(vx_physics_scene& physics, c_object_record& record, vx_array<std::uint8_t>& out)
{
    if (!record.live_object)
        return false;
    const c_object_live_set live(record);
    vx_archive archive(e_archive_mode::binary, true);
    if (c_scene_object_character* character = live.character())
    {
        // Without bodies (asleep) it has no physics state to send.
        if (character->capsule_body == nullptr)
            return false;
        serialise_character_sync(physics, archive, archive.root(), *character, record);
    }
    else if (c_scene_object_movable* movable = live.movable())
        serialise_movable_sync(physics, archive, archive.root(), *movable);
    else if (world_fire_node* node = live.fire())
        serialise_fire_node_sync(archive, archive.root(), *node);
    else if (c_scene_object_animal* animal = live.animal())
        serialise_animal_sync(archive, archive.root(), *animal);
    else
        return false;
    return archive.copy_output(out);
}

void c_object_registry::apply_physics_state(vx_physics_scene& physics, std::uint32_t object_id,
                                            std::span<const std::uint8_t> bytes)
{
    c_object_record* record = find_record(object_id);
    // A sync can name a record this process does not have or whose object is not live. It is
    // dropped before its bytes are looked at.
    if (record == nullptr || record->state != 4 || !record->live_object)
        return;
    const c_object_live_set live(*record);
    vx_archive archive(e_archive_mode::binary, false);
    if (!archive.load_input(bytes))
        return;
    // Unlike the writer, this does not ask for a capsule body: a character without bodies still
    // takes its health and attach state. A creature matches no branch, so its bytes are ignored.
    if (c_scene_object_character* character = live.character())
        serialise_character_sync(physics, archive, archive.root(), *character, *record);
    else if (c_scene_object_movable* movable = live.movable())
        serialise_movable_sync(physics, archive, archive.root(), *movable);
    else if (world_fire_node* node = live.fire())
        serialise_fire_node_sync(archive, archive.root(), *node);
    else if (c_scene_object_animal* animal = live.animal())
        serialise_animal_sync(archive, archive.root(), *animal);
}

void c_object_registry::sync_live_transforms(vx_physics_scene& physics, live_creature_syncs* apart,
                                             vx_worker_pool* pool)
{
    // Must come before the loop, since hand_on answers by index for this pass. The live list has
    // to keep its order and length until the loop is done.
    if (apart != nullptr)
        apart->run(m_live_records, physics, is_authority, pool);
    for (std::uint32_t i = 0; i < m_live_records.size(); ++i)
    {
        c_object_record* record = m_live_records.at(i);
        if (!record->live_object || (apart != nullptr && apart->hand_on(i, physics)))
            continue;
        const c_object_live_set live(*record);
        if (c_scene_object_character* character = live.character())
        {
            character->sync_after_physics(physics);
        }
        else if (c_scene_object_movable* movable = live.movable())
        {
            // Without a body there is nothing to follow, and the movable keeps its last transform.
            if (movable->body == nullptr)
                continue;
            movable->take_body_state(physics, &live_lines());
            if (is_authority && movable->type == movable_object_type_drill_rod)
            {
                // Follows take_body_state so that the track receives this step's transform and not
                // the one before it.
                movable->track.transform = movable->transform;
                movable->drill_attachment_copy = movable->drill_attachment;
            }
        }
        else if (c_scene_object_animal* animal = live.animal())
        {
            animal->sync_after_physics(is_authority);
        }
        else if (c_scene_object_creature* creature = live.creature())
        {
            // Reached by creatures that hand_on did not report as synced, and by all of them when
            // no live_creature_syncs is given.
            creature->sync_from_body(physics, is_authority);
        }
    }
}
