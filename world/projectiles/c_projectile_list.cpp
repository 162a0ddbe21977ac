/*
 * Flies projectiles in fixed steps of 1/60 second and records what they strike. The add and spawn
 * functions check their input and append to the list; the tick then runs fly_projectile on each
 * record, which tests the path ahead, moves the projectile and answers whether it stays. Strikes
 * and detonations go to the list's hits, which the tick fills but does not empty. Records that are
 * done are retired at once and popped after the loop, while ghost moves are collected into a
 * single physics event pushed at the end. Ray casts and ghosts need a physics world; the rest
 * works without one.
 */
#include "world/projectiles/c_projectile_list.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"

#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_bullet.h"
#include "engine/physics/vx_physics_commands_create.h"
#include "engine/physics/vx_physics_ghost.h"
#include "engine/physics/vx_physics_scene.h"
#include "world/environment/c_world_layers.h"
#include "world/environment/world_layers_tick_context.h"
#include "world/objects/c_scene_object.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

// Collision filter of the flight ray: every group, bits 0-3, 10 and 11.
constexpr std::int32_t projectile_ray_group = 127;
constexpr std::int32_t projectile_ray_mask = 3087;
constexpr std::int32_t projectile_ghost_group = 127;
// All bits set, so the ghost's own mask excludes no group.
constexpr std::int32_t projectile_ghost_mask = -1;
// Bullet's "no contact response" collision flag.
constexpr std::int32_t no_contact_response_flag = 4;
// 50 squared: compared with length_squared(), which spares a square root. The unit is distance per
// second, as velocity is divided by 60 for each step.
constexpr double slow_speed_squared = 2500.0;
// Compared with a strict "greater than", so a ghost can be shot down from age 11 on.
constexpr std::uint32_t ghost_hit_min_age = 10;

bool finite3(double x, double y, double z)
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

bool finite_vec(const vx_vec3d& v)
{
    return finite3(v.x, v.y, v.z);
}

bool finite_vec(const vx_vec3& v)
{
    return finite3(v.x, v.y, v.z);
}

// Used for unit directions; positions and steps stay in double, so places far from the origin keep
// their precision.
vx_vec3 to_float(const vx_vec3d& v)
{
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

vx_vec3d to_double(const vx_vec3& v)
{
    return {v.x, v.y, v.z};
}

// The index is not checked here. It relies on projectile_list_spawn refusing any kind outside the
// table.
const projectile_kind_row& kind_row(std::int32_t kind)
{
    return projectile_kind_table[static_cast<std::size_t>(kind)];
}

// These two rows are also the ones with a ghost radius above 0 and a flight sound.
bool self_propelled(std::int32_t kind)
{
    return kind == 10 || kind == 11;
}

// The result is false in every case, so a caller can refuse and leave in one return statement.
bool refuse_spawn(c_projectile_list& list, const char* reason)
{
    ++list.refused_spawns;
    rate_limited_log_or_console(list.log).write("projectile_spawn",
                                                std::string("projectile spawn refused: ") + reason);
    return false;
}

// The owner kind in the first four bytes of the object's user data; -1 without one.
std::int32_t owner_kind(const vx_physics_scene_object* object)
{
    if (object == nullptr)
        return -1;
    const void* owner = object->user_data.load();
    // The cast holds only if whatever user_data points to begins with a 32-bit kind. The -1
    // matches none of the collision_owner constants, so an object without an owner is treated as a
    // plain obstacle.
    return owner != nullptr ? *static_cast<const std::int32_t*>(owner) : -1;
}

vx_vec3 normalised_or_zero(vx_vec3 v)
{
    const float length = v.length();
    // A zero, infinite or NaN length fails this test and gives the zero vector, so a hit record
    // gets no NaN from a degenerate direction or normal.
    if (length > 0.0f && std::isfinite(length))
        v /= length;
    else
        v = {};
    return v;
}

// t of the crossing between two heights whose lower one is at or below `level`.
double crossing(double level, double a, double b)
{
    const double low = std::min(a, b);
    const double high = std::max(a, b);
    // Level 0 with heights -1 and 3 gives 1 / 4.0002, about 0.25: a quarter of the step back from
    // the lower end. The 0.0002 keeps the divisor above zero when both heights are equal, and the
    // clamp keeps the point on the step when both ends lie below the level.
    return std::clamp((level - low) / (high + 0.0002 - low), 0.0, 1.0);
}

void emit_trail_particle(projectile_effects& effects, c_projectile_list::projectile& p)
{
    // The emitter is made on the first particle and replaced if something has marked it finished;
    // when create_trail gives none, this tick simply has no smoke.
    if (!p.trail_emitter || p.trail_emitter->finished)
        p.trail_emitter = effects.create_trail();
    if (!p.trail_emitter)
        return;
    const vx_vec3 d = p.direction;
    vx_vec3 r = vx_vec3_cross(d, vx_vec3{0.0f, 1.0f, 0.0f});
    // A vertical direction is parallel to the up vector and has a zero cross product, which could
    // not be normalised. Written as a negation, the test catches NaN as well.
    if (!(r.length_squared() > 0.0f))
        r = {1.0f, 0.0f, 0.0f};
    r.normalise();
    const vx_vec3 u = vx_vec3_cross(r, d);
    vx_mat3 frame;
    frame.set_column(0, r);
    frame.set_column(1, u);
    frame.set_column(2, d);
    // The negative factor sends the smoke backwards, at 50 against the flight direction.
    effects.emit_trail(*p.trail_emitter, p.position, d * -50.0f, frame);
}

// Removal: effects finished and dropped, the ghost destroyed, the sound stopped and released.
// The record stays in its place until the list is compacted.
void retire_projectile(c_projectile_list::projectile& p, vx_physics_scene* physics)
{
    // The flag is set before the reference is dropped, so another holder of the shared effect can
    // still see that it has ended.
    if (p.water_effect)
        p.water_effect->finished = true;
    p.water_effect.reset();
    if (p.trail_emitter)
        p.trail_emitter->finished = true;
    p.trail_emitter.reset();
    if (p.ghost != nullptr && physics != nullptr)
        physics->destroy_ghost(p.ghost);
    // The cleared pointer also keeps projectile_passes_hit from matching this record while it
    // waits in the list for compaction.
    p.ghost = nullptr;
    if (p.flight_sound)
    {
        // The source is stopped and destroyed through the pointer first; only then is the pointer
        // itself released.
        p.flight_sound->set_playing(false, p.position);
        p.flight_sound->destroy();
        p.flight_sound.destroy();
    }
}

// The ghosts' moves of one tick as one physics command, run in the queue's order as the single
// moves would be: every ghost in it was made by an earlier command and is destroyed by a later one.
class projectile_ghost_moves final : public vx_physics_scene::event
{
public:
    struct move
    {
        vx_physics_ghost_object* ghost;
        vx_mat4d transform;
    };

    // Runs the ordinary single-ghost event for each entry in the order it was added, so the batch
    // costs one queue entry instead of one per ghost.
    void execute(vx_physics_scene& scene) override
    {
        for (const move& m : moves)
            vx_physics_scene::event_set_transform_ghost(m.ghost, m.transform).execute(scene);
    }

    vx_ring_array<move> moves;
};

// One hit buffer shared by all ray tests of a tick. Each test empties it before and after use, so
// its contents must not be kept across calls.
struct ray_scratch
{
    vx_ring_array<vx_physics_ray_hit> hits;
};

ray_scratch& scratch()
{
    // Tick thread only; kept so that steady flight allocates nothing.
    static thread_local ray_scratch s;
    return s;
}

} // namespace

// ---- effects

vx_shared_ptr<projectile_effect> projectile_effects::spawn_splash(const vx_vec3d&, float)
{
    ++splashes;
    // A real handle is returned although nothing is drawn, so the projectile goes on to add
    // bubbles and the counters reflect the full course of events.
    return vx_make_shared<projectile_effect>();
}

void projectile_effects::add_bubbles(projectile_effect& splash, const vx_vec3d&, const vx_vec3d&, float,
                                     float)
{
    ++splash.emitted;
    ++bubbles;
}

vx_shared_ptr<projectile_effect> projectile_effects::create_trail()
{
    ++trails;
    return vx_make_shared<projectile_effect>();
}

void projectile_effects::emit_trail(projectile_effect& trail, const vx_vec3d&, const vx_vec3&, const vx_mat3&)
{
    ++trail.emitted;
    ++trail_particles;
}

// ---- the list

void c_projectile_list::clear(vx_physics_scene* physics)
{
    while (!projectiles.empty())
    {
        // Retiring comes before the pop because it needs the record's ghost, sound and effects.
        // Dropping the record alone would leave its ghost in the physics scene.
        retire_projectile(projectiles.back(), physics);
        projectiles.pop_back();
    }
    projectiles.destroy();
    spent_cases.destroy();
    gunshots.destroy();
    impact_queue.destroy();
    hits.destroy();
    // The totals of refused and dropped requests are left as they are and go on counting after a
    // clear.
    placement = {};
}

std::uint32_t c_projectile_list::playing_flight_sounds() const
{
    std::uint32_t n = 0;
    // Counts records that hold a sound object; whether it can be heard plays no part.
    for (const projectile& p : projectiles)
        n += p.flight_sound ? 1u : 0u;
    return n;
}

bool projectile_list_spawn(c_projectile_list& list, std::int32_t kind, std::int32_t ammo_type,
                           const vx_vec3d& position, const vx_vec3d& velocity, const vx_vec3& direction,
                           std::uint16_t owner_peer_id)
{
    // All checks come before the append, so a refusal changes nothing but the counter and the log.
    // This one protects the later unchecked lookups in the kind table.
    if (kind < 0 || kind >= projectile_kind_count)
        return refuse_spawn(list, "kind out of range");
    if (ammo_type < 0 || ammo_type >= projectile_damage_count)
        return refuse_spawn(list, "ammunition type out of range");
    if (!finite_vec(position) || !finite_vec(velocity) || !finite_vec(direction))
        return refuse_spawn(list, "position, velocity or direction not finite");
    if (list.projectiles.size() >= c_projectile_list::max_projectiles)
        return refuse_spawn(list, "too many projectiles in flight");
    c_projectile_list::projectile& p = list.projectiles.emplace_back();
    p.kind = kind;
    p.ammo_type = ammo_type;
    p.position = position;
    p.velocity = velocity;
    // Stored as given, without normalising: the tick does that once the projectile has a step
    // longer than zero. Age stays at its default 0, which makes the next tick run the first-tick
    // work.
    p.direction = direction;
    p.owner_peer_id = owner_peer_id;
    return true;
}

bool projectile_list_add_gunshot(c_projectile_list& list, const vx_vec3d& position, float range,
                                 float loudness, std::int32_t sound_id)
{
    // A full list and a bad value share one counter and one log line.
    if (!finite_vec(position) || !std::isfinite(range) || !std::isfinite(loudness) ||
        list.gunshots.size() >= c_projectile_list::max_gunshots)
    {
        ++list.gunshots_dropped;
        rate_limited_log_or_console(list.log).write(
            "gunshots", "gunshot dropped: the list is full or a value is not finite");
        return false;
    }
    list.gunshots.push_back({position, range, loudness, sound_id});
    return true;
}

bool projectile_list_add_spent_case(c_projectile_list& list, std::int32_t kind, const vx_mat4d& transform,
                                    const vx_vec3& velocity)
{
    // All entries of the matrix are tested, since a single NaN would spread through every later
    // product with it.
    const bool finite = std::all_of(std::begin(transform.m), std::end(transform.m),
                                    [](double v) { return std::isfinite(v); });
    if (!finite || !finite_vec(velocity) || list.spent_cases.size() >= c_projectile_list::max_spent_cases)
    {
        ++list.spent_cases_refused;
        rate_limited_log_or_console(list.log).write(
            "spent_cases", "spent case dropped: the list is full or a value is not finite");
        return false;
    }
    list.spent_cases.push_back({kind, transform, velocity, 1});
    return true;
}

float projectile_wind_factor(float drag)
{
    // A drag of 0.96 lies halfway between the limits and feels about half of the wind; 0.7 is
    // clamped to the full wind.
    return 1.0f - std::clamp((drag - 0.91f) / (1.01f - 0.91f), 0.0f, 1.0f);
}

float projectile_hit_damage(const c_projectile_list::projectile& projectile)
{
    const projectile_kind_row& row = kind_row(projectile.kind);
    const float speed = static_cast<float>(projectile.velocity.length());
    // The base damage grows with speed: kind 4 at speed 800 gives 0.8 * 0.1 = 0.08, which
    // armour-piercing lowers to 0.06 and incendiary to 0.052.
    float damage = speed / 1000.0f * row.damage;
    switch (static_cast<e_projectile_damage>(projectile.ammo_type))
    {
    case e_projectile_damage::high_explosive:
        // Explosive kinds ignore speed here: kind 7 deals 0.2 with high explosive and 0.08 with
        // fragmentation, however slow it is. Other kinds keep the speed-based value.
        if (row.explosive)
            damage = row.damage;
        break;
    case e_projectile_damage::fragmentation:
        if (row.explosive)
            damage = row.damage * 0.4f;
        break;
    case e_projectile_damage::armor_piercing:
        damage *= 0.75f;
        break;
    case e_projectile_damage::incendiary:
        damage *= 0.65f;
        break;
    case e_projectile_damage::kinetic:
    case e_projectile_damage::unloaded:
        break;
    }
    return damage;
}

void projectile_list_add_hit(c_projectile_list& list, const c_projectile_list::projectile& projectile,
                             vx_physics_scene_object* object, const vx_vec3d& position,
                             const vx_vec3& direction, const vx_vec3& normal)
{
    c_projectile_list::hit& h = list.hits.emplace_back();
    h.kind = projectile.kind;
    h.ammo_type = projectile.ammo_type;
    h.object = object;
    h.position = position;
    h.direction = normalised_or_zero(direction);
    h.normal = normalised_or_zero(normal);
    // Computed at the moment of the append, so slowing the projectile afterwards does not change
    // hits already recorded.
    h.damage = projectile_hit_damage(projectile);
}

namespace
{

// 1. First tick: the noise, and whether it starts inside a compartment.
void projectile_first_tick(c_projectile_list::projectile& p, const projectile_kind_row& row,
                           projectile_tick_context& context)
{
    // The reach follows the damage in the kind's row: kind 9 is heard over 0.6 * 500 = 300, kind 3
    // over 2000.
    if (context.layers != nullptr)
        context.layers->add_noise(p.position, row.damage * 500.0f);
    if (context.vehicles != nullptr)
    {
        const void* compartment = nullptr;
        float level = 0.0f;
        // Only the presence of a compartment matters here; its water level is read again later, in
        // projectile_enters_water.
        if (context.vehicles->water_level_at(p.position, compartment, level))
            p.started_in_compartment = true;
    }
}

// A ray hit the projectile passes through: its owner's own character (small arms), a creature
// without contact response, another projectile for a self-propelled kind. A projectile it does hit
// expires on its next tick once past its first ones.
bool projectile_passes_hit(c_projectile_list& list, const c_projectile_list::projectile& p,
                           projectile_tick_context& context, const vx_physics_ray_hit& hit)
{
    // A null object gives -1, so the branches below dereference hit.object only after an owner
    // kind has matched.
    const std::int32_t owner = owner_kind(hit.object);
    if (p.kind <= 5 && owner == collision_owner_character && context.peers != nullptr &&
        p.owner_peer_id != projectile_no_owner &&
        context.peers->is_peer_character(p.owner_peer_id, *hit.object))
        return true;
    if (owner == collision_owner_creature && (hit.object->collision_flags & no_contact_response_flag) != 0)
        return true;
    if (owner == collision_owner_projectile)
    {
        // This covers its own ghost too, which sits on or near the start of its ray.
        if (self_propelled(p.kind))
            return true;
        for (c_projectile_list::projectile& other : list.projectiles)
        {
            if (other.ghost == hit.object && other.age > ghost_hit_min_age)
                other.age = kind_row(other.kind).lifetime;
        }
    }
    return false;
}

// 7. Ray test along the step, nearest hit first; true when a hit consumes the projectile.
bool projectile_ray_test(c_projectile_list& list, c_projectile_list::projectile& p,
                         const projectile_kind_row& row, projectile_tick_context& context,
                         vx_physics_scene& physics, vx_ring_array<vx_physics_ray_hit>& hits,
                         const vx_vec3d& step, double step_length)
{
    bool consumed = false;
    hits.clear_keeping_storage();
    // The ray covers exactly the step that the motion adds later, so the rays of successive ticks
    // join without a gap.
    physics.ray_cast_all({p.position, p.position + step}, hits, projectile_ray_group, projectile_ray_mask);
    // Divides by the step's length; the caller makes sure it is above zero.
    const vx_vec3 flight = to_float(step * (1.0 / step_length));
    // Hits beyond the first 32 are ignored. Those that are passed through count towards the limit
    // too.
    const std::uint32_t count = std::min(hits.size(), c_projectile_list::max_ray_hits);
    for (std::uint32_t h = 0; h < count && !consumed; ++h)
    {
        const vx_physics_ray_hit& hit = hits.at(h);
        if (projectile_passes_hit(list, p, context, hit))
            continue;
        // Must come before the slowdown below, because the damage is taken from the current speed.
        projectile_list_add_hit(list, p, hit.object, hit.point, flight, hit.normal);
        if (p.ammo_type == static_cast<std::int32_t>(e_projectile_damage::armor_piercing))
        {
            p.velocity *= static_cast<double>(row.penetration);
            // With a penetration of 0.5, speed 800 falls to 400, 200, 100 and 50 over four bodies.
            // Exactly 50 is not below the limit, so a fifth body at 25 stops it. Kinds with
            // penetration 0 stop at the first.
            consumed = p.velocity.length_squared() < slow_speed_squared;
        }
        else
        {
            consumed = true;
        }
    }
    hits.clear_keeping_storage();
    return consumed;
}

// 9. The ghost sits where the projectile is before this tick's move.
void place_projectile_ghost(c_projectile_list& list, c_projectile_list::projectile& p,
                            const projectile_kind_row& row, vx_physics_scene& physics,
                            vx_owned_ptr<projectile_ghost_moves>& ghost_moves)
{
    // Made on the first tick that gets this far; a projectile consumed by its first ray has no
    // ghost to destroy.
    if (p.ghost == nullptr)
    {
        p.ghost = physics.create_ghost(vx_make_owned<btSphereShape>(static_cast<double>(row.ghost_radius)),
                                       projectile_ghost_group, projectile_ghost_mask);
        // Points into the list itself, so the list has to stay at its address for as long as its
        // ghosts exist. Through this record owner_kind recognises the ghost as a projectile.
        p.ghost->user_data = &list.ghost_owner;
    }
    vx_mat4d at;
    at.set_translation(p.position);
    // Written directly so that the object shows the new place at once; the same transform is
    // queued below for the physics side.
    p.ghost->transform = at;
    // Made on demand, so a tick without ghosts pushes no event.
    if (!ghost_moves)
        ghost_moves = vx_make_owned<projectile_ghost_moves>();
    ghost_moves->moves.push_back({p.ghost, at});
}

// 12. Water entry: true when the projectile, out of the water, crossed a compartment's level or
// the sea this tick; `splash` is where.
bool projectile_enters_water(c_projectile_list::projectile& p, projectile_tick_context& context,
                             const vx_vec3d& step, vx_vec3d& splash)
{
    bool entered = false;
    bool answered = false;
    const double y = p.position.y;
    // The motion has already been applied, so the height before it is found by taking the step off
    // again.
    const double y_prev = y - step.y;
    if (p.started_in_compartment && context.vehicles != nullptr)
    {
        const void* compartment = nullptr;
        float level = 0.0f;
        if (context.vehicles->water_level_at(p.position, compartment, level))
        {
            // A compartment at this point settles the matter even when its water is lower than the
            // projectile. The sea is then not asked, which keeps the dry inside of a hull dry
            // below sea level.
            answered = true;
            if (static_cast<double>(level) > y)
            {
                entered = true;
                splash = p.position - step * crossing(level, y, y_prev);
            }
        }
    }
    if (!answered)
    {
        if (context.sea != nullptr)
        {
            const double h = context.sea->surface_height_at(p.position);
            if (y - h <= 0.0)
            {
                entered = true;
                // The sea is sampled again at the old position because its height can differ
                // there; the crossing is then found on heights relative to the surface, at level
                // 0.
                const double h_prev = context.sea->surface_height_at(p.position - step);
                splash = p.position - step * crossing(0.0, y - h, y_prev - h_prev);
            }
        }
        if (!entered)
            p.started_in_compartment = false;
    }
    return entered;
}

// The splash of an entry and the bubble trail under water.
void projectile_water_effects(c_projectile_list::projectile& p, const projectile_kind_row& row,
                              projectile_effects& effects, bool entered, const vx_vec3d& splash,
                              const vx_vec3d& step)
{
    // The speed is read after this tick's gravity and drag.
    const float speed = static_cast<float>(p.velocity.length());
    const float density = speed * 0.001f;
    const float spread = row.effect_size * 0.2f;
    if (entered)
    {
        // A speed of 600 with a damage of 1.0 makes a splash of size 60.
        p.water_effect = effects.spawn_splash(splash, speed * row.damage * 0.1f);
        if (p.water_effect)
            effects.add_bubbles(*p.water_effect, splash, p.position, density, spread);
    }
    // Runs on the entry tick as well, after the bubbles from the splash to the projectile, and
    // then on each tick under water.
    if (p.water_effect)
        effects.add_bubbles(*p.water_effect, p.position, p.position + step, density, spread);
}

// 8. Self-propelled kinds: detonation in water, thrust, smoke. False when it detonated.
bool propel_projectile(c_projectile_list& list, c_projectile_list::projectile& p,
                       projectile_tick_context& context)
{
    // in_water still holds the state of the previous tick. For the first half second, up to age
    // 30, water does not set the projectile off, so one launched under water can get clear.
    if (p.age > 30 && p.in_water)
    {
        projectile_list_add_hit(list, p, nullptr, p.position, p.direction, -p.direction);
        return false;
    }
    // Adds 10 per tick at ages 0 to 59, 600 in all over one second. The push follows the
    // direction, not the velocity, and moves the projectile from the next tick on.
    if (p.age < 60)
        p.velocity += to_double(p.direction * 10.0f);
    if (p.age < 90 && context.effects != nullptr)
        emit_trail_particle(*context.effects, p);
    return true;
}

// 6. The wind pushes by the kind's drag.
void blow_projectile(c_projectile_list::projectile& p, const projectile_kind_row& row,
                     const projectile_wind& wind_source)
{
    const float factor = projectile_wind_factor(row.drag);
    const vx_vec3 wind = wind_source.wind_at(p.position);
    // A wind that is not finite is skipped; added in, it would make the velocity invalid and
    // remove the projectile on its next tick.
    if (finite_vec(wind))
        p.velocity += to_double(wind * (factor / 60.0f));
}

// One tick of one projectile (steps 1-12); false when it is to be removed. `physics` is null
// without a physics world.
bool fly_projectile(c_projectile_list& list, c_projectile_list::projectile& p,
                    projectile_tick_context& context, vx_physics_scene* physics,
                    vx_ring_array<vx_physics_ray_hit>& hits,
                    vx_owned_ptr<projectile_ghost_moves>& ghost_moves)
{
    const projectile_kind_row& row = kind_row(p.kind);

    // A state that is no longer finite leaves before any ray cast.
    if (!finite_vec(p.position) || !finite_vec(p.velocity) || !finite_vec(p.direction))
    {
        // No hit is recorded here, not even for self-propelled kinds.
        return false;
    }

    // 1.
    if (p.age == 0)
        projectile_first_tick(p, row, context);

    // 2. The step; the direction turns toward it (a zero step leaves it).
    const vx_vec3d step = p.velocity * (1.0 / 60.0);
    const double step_length = step.length();
    if (step_length > 0.0)
    {
        // Only a hundredth of the travel direction is mixed in, so the nose turns slowly after the
        // velocity. For self-propelled kinds this also steers the thrust.
        p.direction += to_float(step * (1.0 / step_length)) * 0.01f;
        p.direction.normalise();
    }

    // 3. Expiry; self-propelled kinds detonate where they are.
    if (p.age >= row.lifetime)
    {
        if (self_propelled(p.kind))
            projectile_list_add_hit(list, p, nullptr, p.position, p.direction, -p.direction);
        // Other kinds vanish without a hit. A lifetime of 1, as for kind 0, allows one tick of
        // flight and ends here on the second.
        return false;
    }

    // 4. Slow cut-off.
    const bool heavy = p.kind >= 12 && p.kind <= 14;
    // Below speed 50 a projectile is dropped before its ray test and leaves no hit. Kind 3 and the
    // self-propelled kinds are exempt, and kinds 12 to 14 are dropped only under water.
    if (p.kind != 3 && !self_propelled(p.kind) && (!heavy || p.in_water) &&
        p.velocity.length_squared() < slow_speed_squared)
    {
        return false;
    }

    // 5. The flight sound: one looping state that follows the projectile.
    if (row.flight_sound != projectile_flight_sound_none)
    {
        if (!p.flight_sound)
            p.flight_sound = vx_make_owned<sound_source>();
        p.flight_sound->set_playing(true, p.position);
    }

    // 6. Wind.
    if (context.wind != nullptr)
        blow_projectile(p, row, *context.wind);

    // 7.
    if (physics != nullptr && step_length > 0.0 &&
        projectile_ray_test(list, p, row, context, *physics, hits, step, step_length))
    {
        // Leaving here keeps a self-propelled projectile from recording a water detonation on top
        // of its impact.
        return false;
    }

    // 8.
    if (self_propelled(p.kind) && !propel_projectile(list, p, context))
    {
        return false;
    }

    // 9.
    if (row.ghost_radius > 0.0f && physics != nullptr)
        place_projectile_ghost(list, p, row, *physics, ghost_moves);

    // 10. Motion.
    ++p.age;
    p.position += step;
    if (p.flight_sound)
        p.flight_sound->position = p.position;

    // 11. Gravity and drag.
    p.velocity.y -= p.in_water ? 0.2 : 0.5;
    // Kind 4 in water keeps 0.96 * 0.8 = 0.768 of its speed per tick. The tick of entry still uses
    // the air values, as in_water is set further down.
    const float water_factor = p.in_water ? (p.kind == 3 ? 0.98f : 0.8f) : 1.0f;
    p.velocity *= static_cast<double>(row.drag * water_factor);

    // 12.
    bool entered = false;
    vx_vec3d splash;
    if (!p.in_water)
    {
        entered = projectile_enters_water(p, context, step, splash);
        // Tested only while out of the water, so once set the flag stays for the rest of the
        // flight.
        p.in_water = entered;
    }
    if (context.effects != nullptr)
        projectile_water_effects(p, row, *context.effects, entered, splash, step);
    return true;
}

} // namespace

void projectile_list_tick(c_projectile_list& list, projectile_tick_context& context)
{
    vx_physics_scene* physics =
        context.physics != nullptr && context.physics->simulation().has_world() ? context.physics : nullptr;
    vx_ring_array<vx_physics_ray_hit>& hits = scratch().hits;

    // Removed records are retired in place and the list is compacted behind the loop: the rest
    // keep their order, and nothing moves more than once.
    std::uint32_t kept = 0;
    // Filled only when physics is not null, so the push after the loop needs no check of its own.
    vx_owned_ptr<projectile_ghost_moves> ghost_moves;
    for (std::uint32_t i = 0; i < list.projectiles.size(); ++i)
    {
        c_projectile_list::projectile& p = list.projectiles.at(i);
        if (!fly_projectile(list, p, context, physics, hits, ghost_moves))
        {
            // Takes the context's scene rather than the filtered pointer, so ghosts are also
            // handed back when the scene has no world.
            retire_projectile(p, context.physics);
            continue;
        }
        if (kept != i)
            std::swap(list.projectiles.at(kept), p);
        ++kept;
    }
    // The retired tail leaves from the back; the block is kept unless the list shrinks below half
    // of it.
    while (list.projectiles.size() > kept)
        list.projectiles.pop_back();
    // Queued behind this tick's creations and removals.
    if (ghost_moves)
        physics->push_event(std::move(ghost_moves));

    // The placement target follows its object.
    c_projectile_list::placement_target& target = list.placement;
    if (target.object != nullptr)
    {
        // The old transform has to be saved before the next line overwrites it.
        target.previous_world_transform = target.world_transform;
        // The object's transform is applied on top of the local one, which is given relative to
        // the object.
        target.world_transform = vx_mat4d_multiply(target.object->transform, target.local_transform);
    }
    // Characters hear the tick's shots.
    for (std::uint32_t i = 0; i < list.gunshots.size(); ++i)
    {
        const c_projectile_list::gunshot& shot = list.gunshots.at(i);
        if (context.layers != nullptr)
            context.layers->add_noise(shot.position, shot.range);
    }
    // Emptied even without world layers, so shots do not pile up until the list refuses new ones.
    list.gunshots.clear_keeping_storage();
}
