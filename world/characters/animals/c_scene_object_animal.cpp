/*
 * Creates, moves and tears down what an animal owns, and derives its scale, capsule, mass and mesh
 * from its kind and size. Control starts in setup, which gives the shark and whale a single
 * capsule and the kraken a set built from its model's bones, then fills the animation slots that
 * the tick plays by index. The shared state is the object's transform and the body pointer: while
 * body is null, the methods that move, launch or draw the animal work from the transform alone or
 * do nothing. release hands bodies and geometry back through the physics scene and has to run
 * while that scene still exists.
 */
#include "world/characters/animals/c_scene_object_animal.h"
#include "engine/core/math/vx_vec.h"
#include "vehicle/components/sensor_contacts.h"

#include "engine/core/vx_debug_drawer.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "world/characters/animals/kraken_model.h"
#include "world/objects/c_object_record.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

// The position in the list is the slot number the tick asks for: 3 out of the water, 4 and 5 for
// turns, 6 when dead. The shark has the same clip in 0, 4 and 5, so a turn from slot 0 changes
// nothing in play_animation.
constexpr std::array<const char*, 7> shark_slots{
    "swimming", "attack_underwater", "swimming_aggressive", "beached", "swimming", "swimming", "deceased"};
// Unlike the shark, the whale has turning clips of its own in slots 4 and 5.
constexpr std::array<const char*, 7> whale_slots{"swimming",   "swimming",  "swimming", "beached",
                                                 "turn_right", "turn_left", "deceased"};
// Seven equal names resolve to one clip, so play_animation finds no change of clip and returns
// early for the kraken.
constexpr std::array<const char*, 7> kraken_slots{"dummy", "dummy", "dummy", "dummy",
                                                  "dummy", "dummy", "dummy"};

void write_line(vx_log_output* log, const std::string& line)
{
    log_or_console(log).write(line.c_str());
}

std::string animal_name(const c_object_record* record)
{
    return record != nullptr ? "animal " + std::to_string(record->id) : std::string("an animal");
}

} // namespace

bool animal_size_is_usable(float size)
{
    // Infinity would pass the comparison with 0, so isfinite has to be asked as well; NaN fails
    // both tests.
    return std::isfinite(size) && size > 0.0f;
}

float animal_kind_scale(std::int32_t kind)
{
    if (kind == animal_kind_whale)
        return 5.0f;
    if (kind == animal_kind_kraken)
        return 10.0f;
    return 1.0f;
}

// A shark of size 2 gets radius 0.76, height 5.48 and mass 2000. A whale of size 2 gets five times
// each: 3.8, 27.4 and 10000. Radius and height grow with the size, mass with its square, and the
// tick's forces use the same square so that they keep pace.
animal_capsule_size animal_capsule_of(std::int32_t kind, float size)
{
    // A size of 250 counts as 100 here, and a NaN, infinite or non-positive size gives a capsule
    // of zeros.
    const float s = animal_size_is_usable(size) ? std::min(size, animal_size_limit) : 0.0f;
    const float scale = animal_kind_scale(kind);
    animal_capsule_size out;
    out.radius = s * 0.38f * scale;
    // The kraken is twice as thick for its length: at size 1 the radius is 7.6 and the height
    // 27.4.
    if (kind == animal_kind_kraken)
        out.radius *= 2.0f;
    out.height = s * 2.74f * scale;
    out.mass = s * 500.0f * s * scale;
    return out;
}

// The size is compared as given, without the clamp, and exactly 10 is still the ordinary shark.
// The Halloween mesh wins over the size, so a megalodon wears it too.
const char* animal_mesh_path(std::int32_t kind, float size, bool halloween)
{
    if (kind == animal_kind_shark)
    {
        if (halloween)
            return "meshes/animal_fish_shark_halloween.anim";
        return size > 10.0f ? "meshes/animal_fish_shark_megalodon.anim" : "meshes/animal_fish_shark.anim";
    }
    if (kind == animal_kind_whale)
        return "meshes/animal_blue_whale.anim";
    return "";
}

c_scene_object_animal::c_scene_object_animal(c_object_record* owner, const vx_mat4d& record_transform,
                                             std::int32_t kind_, float size_)
    : c_scene_object(record_transform.translation(), vx_string{}), owner_record(owner), kind(kind_),
      size(size_)
{
    transform_track_init(track);
    // Until the game logic writes a target the animal aims at the place where it stands.
    target_position = record_transform.translation();
    transform = record_transform;
}

// No physics scene is at hand in a destructor, so bodies and the joint cannot be destroyed from
// here.
c_scene_object_animal::~c_scene_object_animal()
{
    wake_particles.particles = {};
    wake_particles.geometry.release();
    trail.segments = {};
    trail.geometry.release();
    blood_emitter = {};
    probes = {};
    kraken.bone_entries = {};
    kraken.debug_segments = {};
    anim_slots.delete_all();
    mesh.destroy();
    transform_track_free(track);
}

float c_scene_object_animal::body_size() const
{
    return animal_size_is_usable(size) ? std::min(size, animal_size_limit) : 0.0f;
}

float c_scene_object_animal::mass() const
{
    return animal_capsule_of(kind, size).mass;
}

void c_scene_object_animal::set_position(vx_physics_scene& physics, const vx_vec3d& position)
{
    transform.set_translation(position);
    if (body == nullptr)
        return;
    physics.set_transform(body, transform);
    // Both velocities are cleared so that the body does not carry its old motion on from the new
    // place.
    physics.set_linear_velocity(body, {});
    physics.set_angular_velocity(body, {});
}

void c_scene_object_animal::set_rotation(vx_physics_scene& physics, const vx_mat3& rotation)
{
    transform.set_rotation(rotation);
    if (body != nullptr)
        physics.set_transform(body, transform);
}

void c_scene_object_animal::make_slots(std::span<const char* const> names)
{
    // Clearing first lets the list be rebuilt without old slots shifting the indices. New slots
    // hold clip -1 until resolve_animations looks their names up.
    anim_slots.delete_all();
    for (const char* name : names)
    {
        auto slot = vx_make_owned<animal_animation_slot>();
        slot->name = vx_string(name);
        anim_slots.push_back(std::move(slot));
    }
}

void c_scene_object_animal::setup(const animal_setup_context& context)
{
    // The tag is filled before a body exists because bodies are handed its address. It is a
    // member, so that address holds as long as this object does.
    physics_owner_tag = {animal_owner_kind, owner_record};
    kind_scale = animal_kind_scale(kind);
    usable = animal_kind_has_body(kind) && animal_size_is_usable(size);
    wake_trail_create_geometry(trail, context.resources, wake_trail::segment_limit, body_size() * 25.0f);
    wake_particles_create_geometry(wake_particles, context.resources);
    track.transform = transform;
    if (!usable || context.physics == nullptr)
        return;
    // The kraken's bone capsules share one pair of lists, so it reserves 16 * 64 = 1024 points;
    // the others place at most 16 a tick.
    const std::size_t wake_points =
        kind == animal_kind_kraken ? wake_point_limit * bone_matrix_count : wake_point_limit;
    wake_trail_points.reserve(wake_points);
    wake_spray_points.reserve(wake_points);
    // steer pushes the new probe before it pops the oldest, so eleven are held for a moment.
    probes.set_capacity(probe_limit + 1);

    const auto load_mesh = [&](const char* path)
    {
        if (context.meshes == nullptr || !context.meshes->load(mesh, context.resources, path))
            return;
        // bone_matrices has room for 64 bones, so a larger mesh is dropped here. The body stays,
        // and the animal goes on swimming undrawn.
        if (mesh.bones().size() > bone_matrix_count)
        {
            write_line(context.log, "[WARNING] " + animal_name(owner_record) + ": the mesh \"" + path +
                                        "\" has " + std::to_string(mesh.bones().size()) + " bones, above " +
                                        std::to_string(bone_matrix_count) + "; it is not drawn\n");
            mesh.release(context.resources);
            mesh.destroy();
        }
    };

    if (kind == animal_kind_shark)
    {
        // The capsule depends on kind and size alone, so it is made whether or not the mesh then
        // loads.
        create_body(*context.physics, context.authority);
        load_mesh(animal_mesh_path(kind, size, (context.seasonal_flags & 1u) != 0));
        make_slots(shark_slots);
    }
    else if (kind == animal_kind_whale)
    {
        create_body(*context.physics, context.authority);
        load_mesh(animal_mesh_path(kind, size, false));
        make_slots(whale_slots);
    }
    else
    {
        std::string reason;
        // The kraken's bodies come from the bones of its mesh, so the model has to be built and
        // checked first. When either test fails, body stays null and the tick returns at once.
        if (!kraken_model_build(kraken_model_image(), mesh, context.resources, reason))
        {
            write_line(context.log, "[WARNING] " + animal_name(owner_record) + ": " + reason + "\n");
        }
        else if (mesh.bones().size() > bone_matrix_count)
        {
            write_line(context.log, "[WARNING] " + animal_name(owner_record) + ": the kraken model has " +
                                        std::to_string(mesh.bones().size()) + " bones, above " +
                                        std::to_string(bone_matrix_count) + "\n");
            mesh.destroy();
        }
        else
        {
            kraken_body::build_context build;
            build.physics = context.physics;
            build.owner_tag = &physics_owner_tag;
            build.authority = context.authority;
            build.log = context.log;
            body = kraken.build(build, mesh, transform);
        }
        make_slots(kraken_slots);
    }
    // In body space the animal swims along +y, the axis that place_wake_points treats as its
    // length, with its back along +x. These replace the defaults of the fields; steer, draw_debug
    // and render_transform depend on this pair agreeing.
    local_forward = {0.0f, 1.0f, 0.0f};
    local_up = {1.0f, 0.0f, 0.0f};
}

void c_scene_object_animal::create_body(vx_physics_scene& physics, bool authority)
{
    // The old body goes even when the kind or size then allows no new one, so a repeated call
    // cannot leave two.
    destroy_body(physics);
    if (!animal_kind_has_body(kind) || kind == animal_kind_kraken || !animal_size_is_usable(size))
        return;
    const animal_capsule_size capsule = animal_capsule_of(kind, size);
    const vx_vec3d at = transform.translation();
    if (authority)
    {
        body =
            physics.create_capsule(at, capsule.radius, capsule.height, capsule.mass, 0, 0, false, false, 1);
        // create_capsule takes a position without a rotation, so the rotation reaches the body
        // through this call.
        physics.set_transform(body, transform);
    }
    else
    {
        body = physics.create_capsule(at, capsule.radius, capsule.height, capsule.mass, animal_client_group,
                                      animal_client_mask, true, false, 1);
        physics.set_transform(body, transform);
        physics.set_transform_kinematic(body, transform);
    }
    // owner_kind_of in the tick reads the first four bytes behind this pointer as the owner's
    // kind, so kind has to stay the first member of animal_owner_tag.
    body->user_data.store(&physics_owner_tag);
    body->radar_signature = sensor_radar_signature(animal_owner_kind, 0);
    if (on_perch != 0)
    {
        // On its perch the body can neither turn nor slide sideways, just move along y, until
        // launch_from_perch sets the factors back to 1.
        physics.set_angular_factor(body, 0.0f);
        physics.set_linear_factor(body, {0.0f, 1.0f, 0.0f});
    }
}

void c_scene_object_animal::grab_vehicle(vx_physics_scene& physics, vx_physics_scene_object& vehicle_body,
                                         void* vehicle)
{
    // The earlier hold is gone even when the grab then fails, so the animal ends up holding
    // nothing in that case.
    release_hold(physics);
    vx_physics_scene_object* own = kind == animal_kind_kraken ? kraken.body_capsule : body;
    if (own == nullptr)
        return;
    // The joint keeps the two bodies as they stand: the animal's frame seen from the vehicle body.
    const vx_mat4d relative = vx_mat4d::product(vehicle_body.get_transform().inverse(), own->get_transform());
    // NaN is unequal to itself, so comparing the matrix with itself finds a frame with NaN in it,
    // and no joint is made from such a frame.
    if (relative.differs(relative))
        return;
    // With the vehicle at x = 10 and the animal at x = 13, both unturned, relative is a shift of
    // +3. Both joint frames then meet at x = 13 and the joint has nothing to correct.
    hold_constraint = physics.create_constraint_fixed(own, &vehicle_body, vx_mat4d(), relative, 1);
    held_vehicle = vehicle;
}

void c_scene_object_animal::release_hold(vx_physics_scene& physics)
{
    if (hold_constraint != nullptr)
    {
        physics.destroy_constraint_fixed(hold_constraint);
        hold_constraint = nullptr;
    }
    held_vehicle = nullptr;
    held_character = nullptr;
    held_character_id = 0;
}

void c_scene_object_animal::destroy_body(vx_physics_scene& physics)
{
    // The joint refers to the animal's body, so it has to go before that body does.
    if (hold_constraint != nullptr)
    {
        physics.destroy_constraint_fixed(hold_constraint);
        hold_constraint = nullptr;
    }
    // A kraken with bone entries leaves the destruction of its capsules to kraken_body; destroying
    // body here as well would hit the same set twice.
    if (!kraken.bone_entries.empty())
        kraken.destroy_bodies(physics);
    else if (body != nullptr)
        physics.destroy_capsule(body);
    body = nullptr;
}

void c_scene_object_animal::release(vx_physics_scene* physics, c_resource_manager_deferred* resources)
{
    mesh.release(resources);
    if (physics != nullptr)
        destroy_body(*physics);
    else
        body = nullptr;
    splash_effect.reset();
    trail.geometry.release();
    wake_particles.geometry.release();
}

// Turns the mesh into body axes. With right-handed rotations the shark's model +x lands on body
// +y, its swimming direction, and model +y on body +x, its back. The whale's single turn of -90
// degrees puts model -x in front and keeps +y as the back.
vx_mat4d c_scene_object_animal::render_transform() const
{
    if (body == nullptr)
        return transform;
    const auto half_pi = static_cast<double>(static_cast<float>(3.14159265358979323846 / 2.0));
    const auto pi = static_cast<double>(static_cast<float>(3.14159265358979323846));
    vx_mat4d scale;
    // The scale is the clamped size without kind_scale, so the whale's factor of 5 does not
    // enlarge its mesh.
    scale.set_scale_uniform(static_cast<double>(body_size()));
    vx_mat4d rz;
    vx_mat4d rx;
    if (kind == animal_kind_whale)
    {
        rz.set_rotation_z(-half_pi);
        return transform * rz * scale;
    }
    rz.set_rotation_z(half_pi);
    rx.set_rotation_x(pi);
    return transform * rz * rx * scale;
}

void c_scene_object_animal::play_animation(std::uint32_t slot)
{
    if (slot == anim_current)
        return;
    if (slot >= anim_slots.size() || anim_current >= anim_slots.size() || anim_previous >= anim_slots.size())
        return;
    const std::int32_t clip = anim_slots.at(slot)->clip_index;
    // Clips are compared, not slots, so slots that share a clip do not start a blend and
    // anim_current keeps its old number.
    if (clip == anim_slots.at(anim_current)->clip_index)
        return;
    if (clip == anim_slots.at(anim_previous)->clip_index)
    {
        // Going back to the clip being left reverses the blend: at 0.25 the roles swap and it goes
        // on from 0.75, so the pose does not jump. The clip also keeps its time.
        std::swap(anim_current, anim_previous);
        anim_blend = 1.0f - anim_blend;
        return;
    }
    // A blend holds two clips, so a third is refused until the running blend is done. The tick
    // asks again each time, so the request is only delayed.
    if (anim_blend < 1.0f)
        return;
    anim_previous = anim_current;
    anim_current = slot;
    anim_blend = 0.0f;
    anim_slots.at(slot)->time = 0;
}

void c_scene_object_animal::resolve_animations()
{
    for (vx_owned_ptr<animal_animation_slot>& slot : anim_slots)
    {
        const std::int32_t found = mesh.find_clip(slot->name.view());
        // An unknown name falls back to clip 0, which exists because the tick calls this once the
        // mesh has clips.
        slot->clip_index = found < 0 ? 0 : found;
    }
}

void c_scene_object_animal::launch_from_perch(vx_physics_scene& physics)
{
    on_perch = 0;
    if (body == nullptr)
        return;
    // The perch locks come off before the impulse, since a locked body would follow just the y
    // part of it.
    physics.set_angular_factor(body, 1.0f);
    physics.set_linear_factor(body, {1.0f, 1.0f, 1.0f});
    const vx_vec3d y = body->transform.column3(1);
    const vx_vec3d x = body->transform.column3(0);
    const float m = body->mass;
    // Column 1 is the swimming direction and column 0 the back, so the push is 250 forward and 300
    // away from the back per unit of mass. Scaling by mass launches small and large animals alike.
    const vx_vec3 push = vx_vec3_from_vec3d(y * 250.0 - x * 300.0) * m;
    physics.apply_impulse_clamped(body, push, {0.0f, 0.025f, 0.0f}, true, launch_limit, m);
}

void c_scene_object_animal::draw_debug(vx_debug_drawer& drawer) const
{
    const vx_mat4d identity;
    const vx_vec3d at = transform.translation();
    const vx_mat4d& frame = body != nullptr ? body->transform : transform;
    const auto world = [&](const vx_vec3& v) { return frame.transform_direction(vx_vec3d_from_vec3(v)); };
    drawer.draw_line(identity, at, at + world(local_forward) * 2.0, {255, 0, 0, 255});
    drawer.draw_line(identity, at, at + world(vx_vec3_cross(local_forward, local_up)) * 2.0,
                     {0, 255, 0, 255});
    drawer.draw_line(identity, at, at + world(local_up) * 2.0, {0, 0, 255, 255});
    for (const animal_probe& probe : probes)
    {
        // Magenta marks a probe that counts as blocked. Yellow also covers rays that met an owner
        // steer chooses to ignore.
        const vx_color colour = probe.hit != 0 ? vx_color{255, 0, 255, 64} : vx_color{255, 255, 0, 64};
        drawer.draw_line(identity, probe.start, probe.end, colour);
    }
    static constexpr std::array<vx_color, 6> state_colours{{{0, 255, 0, 255},
                                                            {255, 128, 0, 255},
                                                            {128, 255, 0, 255},
                                                            {255, 0, 0, 255},
                                                            {128, 0, 0, 255},
                                                            {0, 255, 255, 255}}};
    // The range test guards the table, and a state outside 0 to 5 is drawn white.
    const vx_color state_colour = behaviour_state >= 0 && behaviour_state < 6
                                      ? state_colours[static_cast<std::size_t>(behaviour_state)]
                                      : vx_color{255, 255, 255, 255};
    const vx_vec3d box_centre = at + vx_vec3d{0.0, 2.0, 0.0};
    drawer.draw_box_min_max(identity, box_centre - vx_vec3d{0.25, 0.25, 0.25},
                            box_centre + vx_vec3d{0.25, 0.25, 0.25}, state_colour);
    drawer.draw_line(identity, at, target_position, {255, 255, 255, 128});
    for (const kraken_body::debug_segment& segment : kraken.debug_segments)
        drawer.draw_line(identity, segment.from, segment.to, {255, 0, 255, 255});
}
