// The creature's tick: alive and limp, following its ragdoll, water, ground, the behaviour states
// (decided only on the authority; clients run the same timers and steering on the replicated
// state), steering, bites and drags, idle sounds, the state broadcast, the head look and the
// animation. Physics changes are queued commands; everything read is the last finished step's.

#include "world/characters/creatures/c_scene_object_creature.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/random.h"
#include "engine/physics/vx_physics_ghost.h"
#include "engine/physics/vx_physics_query.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "vehicle/components/physics_owner_record.h"
#include "vehicle/geometry/vehicle_ocean.h"
#include "world/characters/creature_definitions.h"
#include "world/characters/creatures/creature_apart_ticks.h"
#include "world/characters/creatures/creature_events.h"
#include "world/characters/creatures/creature_sea_samples.h"
#include "world/characters/creatures/creature_tick_context.h"
#include "world/characters/creatures/creature_tick_record.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"
#include "world/objects/c_scene_object_movable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace
{

constexpr float pi = std::numbers::pi_v<float>;
// Below this horizontal (or full) length a direction steers nothing.
constexpr double steer_epsilon = 0.000345;
// A swimmer's fin force toward its depth, per kilogram and metre off (at most one metre counts).
constexpr float swim_fin_gain = 25.0f;
// The water step's heights never use a body smaller than this (metres).
constexpr float water_height_floor = 0.01f;
constexpr std::uint32_t seat_kind_lying = 3;

// What one behaviour step works with.
struct behaviour_frame
{
    explicit behaviour_frame(const creature_tick_context& c) : context(c) {}

    const creature_tick_context& context;
    bool authority = false;
    vx_vec3d position;
    vx_vec3 right;
    vx_vec3 up;
    vx_vec3 forward;
    double d3 = 0.0;
    double dh = 0.0;
    bool calm = true;
    std::int32_t level = 0;
    float f = 0.0f;
    std::uint32_t chance = 300;
    bool sync = false;
};

bool finite3(const vx_vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool finite3(const vx_vec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The signed angle from (ax, ay) to (bx, by); 0 when either is zero or not finite.
float signed_angle(double ax, double ay, double bx, double by)
{
    if ((ax == 0.0 && ay == 0.0) || (bx == 0.0 && by == 0.0))
        return 0.0f;
    const double a = std::atan2(ax * by - ay * bx, ax * bx + ay * by);
    return std::isfinite(a) ? static_cast<float>(a) : 0.0f;
}

float dot(const vx_vec3& a, const vx_vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

vx_vec3 to_f(const vx_vec3d& v)
{
    return vx_vec3_from_vec3d(v);
}

// The registry record a physics object's user record leads to; null for none.
const c_object_record* owner_record_of(const vx_physics_scene_object* object)
{
    if (object == nullptr)
        return nullptr;
    const void* user = object->user_data.load();
    if (user == nullptr)
        return nullptr;
    const std::int32_t kind = *static_cast<const std::int32_t*>(user);
    if (kind == physics_character_owner::kind_character)
        return static_cast<const physics_character_owner*>(user)->owner;
    if (kind == creature_physics_user::kind_creature)
        return static_cast<const creature_physics_user*>(user)->owner;
    return nullptr;
}

void steer_on_land(c_scene_object_creature& c, behaviour_frame& b, vx_vec3& angular)
{
    const vx_vec3d d = c.move_target - b.position;
    float yaw_rate = 0.0f;
    if (d.x * d.x + d.z * d.z > steer_epsilon * steer_epsilon)
    {
        const double h = std::sqrt(d.x * d.x + d.z * d.z);
        const float a = signed_angle(b.forward.x, b.forward.z, d.x / h, d.z / h);
        const float turn = c.values().max_turn_rate;
        yaw_rate = std::clamp(-8.0f * a, -std::abs(turn), std::abs(turn));
        b.f *= 1.0f - 0.9f * std::min(1.75f * std::abs(a) / pi, 1.0f);
    }
    else
    {
        b.f = 0.0f;
    }
    const float p = signed_angle(b.up.y, b.forward.y, 1.0, 0.0) * 5.0f * (1.0f - std::abs(b.right.y));
    const float r = signed_angle(b.right.y, b.up.y, 0.0, 1.0) * 5.0f;
    angular = b.up * yaw_rate + b.right * p + b.forward * r;
}

void steer_in_water(c_scene_object_creature& c, behaviour_frame& b, vx_vec3& angular)
{
    const vx_vec3 d = to_f(c.move_target - b.position);
    const float length = d.length();
    angular = vx_vec3();
    if (!(length > steer_epsilon))
    {
        b.f = 0.0f;
        return;
    }
    vx_vec3 drift = d + (b.right * (-dot(b.right, c.velocity) * 0.5f)) * std::min(length, 1.0f);
    const float drift_length = drift.length();
    if (!(drift_length > 0.0f) || !std::isfinite(drift_length))
        return;
    drift *= 1.0f / drift_length;
    const float dr = dot(drift, b.right);
    const float df = dot(drift, b.forward);
    const float du = dot(drift, b.up);
    const float yaw = signed_angle(dr, df, 0.0, 1.0) * 3.0f * (std::abs(du) - 1.0f);
    const float pitch = signed_angle(du, df, 0.0, 1.0) * 3.0f * (1.0f - std::abs(dr));
    const float roll = signed_angle(b.right.y, b.up.y, 0.0, 1.0);
    angular = b.up * yaw + b.right * pitch + b.forward * roll;
}

// ---- the state rules

void escalate(c_scene_object_creature& c, behaviour_frame& b)
{
    c.agitation = b.level <= 1 ? 1 : 2;
    c.reset_state(creature_state_alert);
}

void rule_idle(c_scene_object_creature& c, behaviour_frame& b)
{
    if (b.calm)
    {
        c.move_target = b.position;
        b.f = 0.0f;
        if (b.authority && c.state_ticks > 600)
            c.reset_state(creature_state_wander);
    }
    else if (b.authority)
    {
        escalate(c, b);
    }
}

void draw_wander_target(c_scene_object_creature& c, behaviour_frame& b)
{
    float a = 0.0f;
    if (c.has_flag(creature_flag_swimmer) && c.submersion > 0.25f)
    {
        a = c.unit_random() * 15.0f;
    }
    else
    {
        // On land four turns in ten draw a new target; the others keep it (and still sync).
        if (c.unit_random() < 0.6f)
        {
            b.sync = true;
            return;
        }
        a = c.unit_random() * 5.0f;
    }
    const float r = c.unit_random();
    c.move_target = b.position + vx_vec3d_from_vec3(b.right * (20.0f * r - 10.0f) + b.forward * (5.0f + a));
    b.sync = true;
}

void rule_wander(c_scene_object_creature& c, behaviour_frame& b)
{
    if (b.calm)
    {
        ++c.attack_ticks;
        if (b.authority && c.attack_ticks > 300)
        {
            c.attack_ticks = 0;
            draw_wander_target(c, b);
        }
        b.f = b.dh <= 1.0 ? 0.0f : (c.submersion > 0.25f ? 1.0f : 0.2f);
    }
    else if (b.authority)
    {
        escalate(c, b);
    }
}

void rule_go_to_target(c_scene_object_creature& c, behaviour_frame& b)
{
    if (b.dh < 9.0)
    {
        if (b.authority)
        {
            c.clear_target();
            c.reset_state(creature_state_idle);
        }
        b.f = 0.0f;
        return;
    }
    b.f = b.dh < 25.0 ? 0.2f : 1.0f;
    if (b.authority && b.level >= 2 && !b.calm)
        escalate(c, b);
}

void rule_fetch(c_scene_object_creature& c, behaviour_frame& b)
{
    bool give_up = c.state_ticks > 900;
    if (c.has_flag(creature_flag_fetches) && c.dragged_object == nullptr && c.fetch_object != nullptr)
    {
        const vx_vec3d item = c.fetch_object->transform.translation();
        if (finite3(item))
            c.move_target = item;
        b.f = b.d3 < 4.0 ? 0.2f : 1.0f;
        const c_scene_object_movable* movable = c.fetch_object->as_movable();
        give_up = give_up || (movable != nullptr &&
                              (movable->holder_character != nullptr || movable->holder_creature != nullptr));
    }
    else
    {
        b.f = 0.0f;
    }
    if (give_up && b.authority)
    {
        if (c.target_id == -1)
        {
            c.clear_target();
            c.reset_state(creature_state_idle);
        }
        else
        {
            c.reset_state(creature_state_follow_target);
        }
        b.sync = true;
    }
}

void skip_ahead_on_trail(c_scene_object_creature& c, const behaviour_frame& b)
{
    std::uint32_t front = 0;
    bool found = false;
    for (std::uint32_t i = 0; i < c.trail.size(); ++i)
    {
        const creature_trail_point& node = c.trail.at(i);
        if (node.kind == creature_trail_jump || node.kind == creature_trail_jump_on_body)
            break;
        if ((node.world_position - b.position).length_squared() < 2.0)
        {
            front = i;
            found = true;
        }
    }
    if (found && front > 0)
    {
        for (std::uint32_t i = 0; i < front; ++i)
            (void)c.trail.pop_front();
        c.ticks_at_node = 0;
    }
}

void jump(c_scene_object_creature& c, const behaviour_frame& b)
{
    // A client's kinematic copy follows the replicated jump.
    vx_physics_scene* physics = b.context.physics;
    if (!b.authority || physics == nullptr || c.body == nullptr || !c.on_ground)
        return;
    const vx_vec3 v = c.body->linear_velocity + vx_vec3{0.0f, 4.0f, 0.0f};
    for (vx_physics_scene_object* part : {c.body, c.front_leg, c.back_leg})
    {
        if (part != nullptr)
            physics->set_linear_velocity(part, v);
    }
}

void rule_follow_target(c_scene_object_creature& c, behaviour_frame& b)
{
    if (c.target_character == nullptr)
    {
        b.f = 0.0f;
        return;
    }
    ++c.ticks_at_node;
    skip_ahead_on_trail(c, b);
    const vx_vec3d target = c.target_character->position();
    if (!c.trail.empty())
    {
        const creature_trail_point node = c.trail.at(0);
        c.move_target = node.world_position;
        b.f = 1.0f;
        if ((node.world_position - b.position).length_squared() <= 3.0)
        {
            (void)c.trail.pop_front();
            c.ticks_at_node = 0;
            if (node.kind == creature_trail_jump || node.kind == creature_trail_jump_on_body)
                jump(c, b);
        }
    }
    else if (finite3(target))
    {
        c.move_target = target;
        b.f = 1.0f;
    }
    const double d2 = (target - b.position).length_squared();
    if (d2 < 2.0)
        b.f = 0.0f;
    else if (d2 < 16.0)
        b.f = 0.25f;
    if (!c.trail.empty() && c.ticks_at_node > 300 && b.authority)
    {
        c.clear_target();
        c.reset_state(creature_state_idle);
    }
}

void rule_greet(c_scene_object_creature& c, behaviour_frame& b)
{
    if (c.target_character == nullptr)
    {
        if (b.authority)
        {
            c.clear_target();
            c.reset_state(creature_state_idle);
        }
        return;
    }
    if (c.state_ticks < 80)
    {
        c.move_target = c.target_character->position();
        b.f = 0.1f;
    }
    else if (c.state_ticks <= 129)
    {
        b.f = 0.0f;
        if (c.state_ticks % 30 == 0)
            c.play_alarm_sound(b.context);
    }
    else if (b.authority)
    {
        c.clear_target();
        c.reset_state(creature_state_idle);
    }
}

void rule_flee(c_scene_object_creature& c, behaviour_frame& b)
{
    b.f = 1.0f;
    b.chance = 100;
    if (b.authority && c.state_ticks > 300)
        c.reset_state(creature_state_wander);
}

void rule_panic(c_scene_object_creature& c, behaviour_frame& b)
{
    b.f = 1.0f;
    b.chance = 100;
    if (b.authority && (c.state_ticks == 0 || c.next_random() % 61 == 0))
    {
        const float p = c.unit_random();
        const float q = c.unit_random();
        c.move_target = b.position +
                        vx_vec3d_from_vec3(b.right * (200.0f * q - 100.0f) + b.forward * (50.0f + 25.0f * p));
        b.sync = true;
    }
    if (b.authority && c.state_ticks > 600)
        c.reset_state(creature_state_wander);
}

void rule_petted(c_scene_object_creature& c, behaviour_frame& b)
{
    c.move_target = b.position;
    b.f = 0.0f;
    if (b.authority && c.state_ticks > 150)
    {
        c.clear_target();
        c.reset_state(creature_state_idle);
    }
}

void rule_alert(c_scene_object_creature& c, behaviour_frame& b)
{
    b.f = b.dh < 4.0 ? 0.0f : 0.2f;
    if (b.level > 2)
    {
        if (b.authority)
        {
            c.agitation = std::clamp(b.level, 3, 10);
            c.reset_state(creature_state_attack);
        }
        c.play_alarm_sound(b.context);
        c.agitation = 10;
    }
    else if (b.authority && b.calm && c.state_ticks > 600)
    {
        c.clear_target();
        c.reset_state(creature_state_idle);
    }
}

void drag_prey(c_scene_object_creature& c, behaviour_frame& b)
{
    if (c.submersion < 0.25f)
        b.f = -0.15f;
    if (!b.authority)
        return;
    if (c.attack_ticks % 30 == 0 && b.context.events != nullptr)
        creature_send_damage(*b.context.events, static_cast<std::uint32_t>(c.target_id), 5.0f);
    if (c.attack_ticks > 299)
    {
        if (b.context.events != nullptr)
            creature_send_dragging(*b.context.events, c.object_id, 0, false);
        c.clear_target();
        c.reset_state(creature_state_idle);
        c.attack_ticks = 0;
    }
}

// The head frame of a bite: the drawn head for creatures lying along z, else the body.
vx_mat4d bite_head_frame(const c_scene_object_creature& c)
{
    if (c.values().body_axis != 3)
        return c.transform;
    vx_mat4d world;
    c.get_world_transform(world);
    vx_mat4d head;
    for (int i = 0; i < 16; ++i)
        head.m[i] = c.head_matrix.m[i];
    return vx_mat4d::product(world, head);
}

bool bite_connects(c_scene_object_creature& c, const behaviour_frame& b, const vx_mat4d& head)
{
    vx_physics_scene* physics = b.context.physics;
    if (physics == nullptr || !physics->simulation().has_world())
        return false;
    const vx_vec3d h = head.translation();
    const vx_vec3d z = head.column3(2);
    const vx_vec3d e = c.move_target - h;
    if (-(z.x * e.x + z.y * e.y + z.z * e.z) <= 0.0)
        return false;
    // Kept between calls: a bite allocates nothing once the list has grown.
    thread_local vx_ring_array<vx_physics_ray_hit> hits;
    hits.clear_keeping_storage();
    if (!physics->ray_cast_all({h, c.move_target}, hits, 127, 255))
        return false;
    const double reach = 0.4 * c.size;
    for (const vx_physics_ray_hit& hit : hits)
    {
        const vx_vec3d o = hit.point - h;
        const c_object_record* owner = owner_record_of(hit.object);
        if (o.x * o.x + o.z * o.z < reach * reach && o.length_squared() < c.size * c.size &&
            owner != nullptr && static_cast<std::int32_t>(owner->id) == c.target_id)
            return true;
    }
    return false;
}

void push_target(const behaviour_frame& b, vx_physics_scene_object* target_body, const vx_vec3d& target,
                 const vx_vec3d& from, const vx_vec3d& to)
{
    const vx_vec3d d = to - from;
    const double length = d.length();
    if (b.context.physics == nullptr || target_body == nullptr || !(length > 0.0) || !std::isfinite(length))
        return;
    const vx_vec3 unit = to_f(d * (1.0 / length));
    b.context.physics->apply_impulse(target_body, unit * 10000.0f, to_f(from - target), true);
}

void try_bite(c_scene_object_creature& c, behaviour_frame& b)
{
    const vx_mat4d head = bite_head_frame(c);
    if (!bite_connects(c, b, head))
        return;
    c.attack_ticks = 0;
    if (b.authority && b.context.events != nullptr)
    {
        creature_peer_events& events = *b.context.events;
        const float amount = 25.0f * c.values().bite_damage;
        const auto target = static_cast<std::uint32_t>(c.target_id);
        if (c.target_character != nullptr)
        {
            if (c.has_flag(creature_flag_grabs))
                creature_send_dragging(events, c.object_id, target, true);
            else
                push_target(b, c.target_character->capsule_body, c.target_character->position(), b.position,
                            c.move_target);
            creature_send_damage(events, target, amount);
        }
        else if (c.target_creature != nullptr)
        {
            push_target(b, c.target_creature->body, c.target_creature->transform.translation(), b.position,
                        c.move_target);
            creature_send_damage(events, target, amount);
        }
    }
    c.play_alarm_sound(b.context);
}

void rule_attack(c_scene_object_creature& c, behaviour_frame& b)
{
    if (c.target_character != nullptr)
        c.move_target = c.target_character->position();
    else if (c.target_creature != nullptr)
        c.move_target = c.target_creature->transform.translation();
    b.f = c.attack_ticks <= 60 ? 0.2f : 1.3f;
    ++c.attack_ticks;
    const bool has_target = c.target_character != nullptr || c.target_creature != nullptr;
    if (c.has_flag(creature_flag_grabs) && c.dragged_object != nullptr)
        drag_prey(c, b);
    else if (has_target && c.attack_ticks > 60 && b.d3 < 25.0)
        try_bite(c, b);
    if (b.authority && b.level <= 2 && c.state == creature_state_attack)
    {
        c.agitation = b.level < 2 ? 1 : 2;
        c.reset_state(creature_state_alert);
    }
}

using state_rule = void (*)(c_scene_object_creature&, behaviour_frame&);
constexpr std::array<state_rule, creature_state_count> state_rules = {
    rule_idle, rule_wander, rule_go_to_target, rule_fetch, rule_follow_target, rule_greet,
    rule_flee, rule_panic,  rule_petted,       rule_alert, rule_attack,
};

void send_idle_sound(c_scene_object_creature& c, const behaviour_frame& b)
{
    if (b.context.deferred != nullptr)
        b.context.deferred->idle_sound(b.chance);
    else
        c.play_idle_sound(b.context, b.chance);
}

void roll_legs(c_scene_object_creature& c, vx_physics_scene& physics, const vx_vec3& forward, bool in_water)
{
    const vx_vec3 spin = in_water ? vx_vec3() : vx_vec3{forward.z, 0.0f, -forward.x} * (20.0f * c.speed);
    const float factor = !in_water && c.speed > 0.001f ? 1.0f : 0.0001f;
    for (vx_physics_scene_object* leg : {c.front_leg, c.back_leg})
    {
        if (leg == nullptr)
            continue;
        physics.set_angular_factor(leg, factor);
        if (finite3(spin))
            physics.set_angular_velocity(leg, spin);
        if (!in_water)
            physics.set_activate(leg);
    }
}

// A swimmer is lighter than water and only pitches toward its depth while it swims forward, so
// idle or circling a target it would rise to the surface. Its fins hold the depth of its target
// (5 m under the surface): a force toward it that outweighs the lift once a metre off.
float swim_depth_force(const c_scene_object_creature& c, const vx_vec3d& position)
{
    const double off = std::clamp(c.move_target.y - position.y, -1.0, 1.0);
    const float force = static_cast<float>(off) * swim_fin_gain * c.size * c.values().mass;
    return std::isfinite(force) ? force : 0.0f;
}

void steer(c_scene_object_creature& c, behaviour_frame& b)
{
    const bool in_water = c.submersion > 0.25f;
    vx_vec3 angular;
    if (in_water)
        steer_in_water(c, b, angular);
    else
        steer_on_land(c, b, angular);
    const float wish = b.f * c.values().move_speed;
    if (std::isfinite(wish))
        c.speed += std::clamp(wish - c.speed, -0.05f, 0.05f);
    vx_physics_scene* physics = b.context.physics;
    if (physics == nullptr || c.body == nullptr)
        return;
    if (in_water)
    {
        physics->set_angular_factor_axes(c.body, {1.0f, 1.0f, 1.0f});
        const bool swims = c.has_flag(creature_flag_swimmer);
        vx_vec3 push = b.forward * (c.speed * c.size * (swims ? 6.0f : 3.0f) * 60.0f);
        if (!swims)
            push.y = 0.0f;
        else
            push.y += swim_depth_force(c, b.position);
        if (b.authority && finite3(push))
            physics->apply_impulse(c.body, push, vx_vec3(), true);
    }
    else
    {
        physics->set_angular_factor_axes(
            c.body, {std::min(std::abs(angular.x), 1.0f), 1.0f, std::min(std::abs(angular.z), 1.0f)});
    }
    roll_legs(c, *physics, b.forward, in_water);
    if (finite3(angular))
        physics->set_angular_velocity(c.body, angular);
}

} // namespace

void c_scene_object_creature::play_alarm_sound(const creature_tick_context& context)
{
    if (context.deferred != nullptr)
    {
        context.deferred->alarm_sound();
        return;
    }
    if (!context.authority || context.events == nullptr)
        return;
    const std::uint32_t count = values().alarm_sound_count;
    if (count == 0 || sound_cooldown != 0)
        return;
    sound_cooldown = static_cast<std::int32_t>(random_next() % 40 + 40);
    creature_send_sound(*context.events, object_id, creature_sound_kind_alarm,
                        static_cast<std::uint8_t>(random_next() % count));
}

void c_scene_object_creature::play_idle_sound(const creature_tick_context& context, std::uint32_t chance)
{
    if (!context.authority || context.events == nullptr)
        return;
    if (random_next() % (chance + 1) != 0)
        return;
    const std::uint32_t count = values().idle_sound_count;
    if (count == 0 || sound_cooldown != 0)
        return;
    creature_send_sound(*context.events, object_id, creature_sound_kind_idle,
                        static_cast<std::uint8_t>(random_next() % count));
}

void c_scene_object_creature::splash_now(const creature_tick_context& context, const vx_vec3d& at, float u,
                                         float bubbles_above)
{
    water_effect.reset();
    if (context.water_effects != nullptr)
        water_effect = context.water_effects->spawn(context.resources, at, u - 2.0f);
    if (water_effect && u > bubbles_above)
        water_effect->add_bubbles(at, u - 2.0f, 0.5f);
}

void c_scene_object_creature::set_state_from_request(const creature_tick_context& context,
                                                     std::uint32_t new_state)
{
    if (!context.authority)
        return;
    if (new_state == creature_state_idle)
        clear_target();
    else if (new_state == creature_state_alert)
        agitation = agitation < 2 ? 1 : 2;
    else if (new_state == creature_state_attack)
        agitation = std::clamp(agitation, 3, 10);
    reset_state(new_state);
}

namespace
{

void behaviour_step(c_scene_object_creature& c, const creature_tick_context& context)
{
    const bool authority = context.authority;
    if (authority && c.state != creature_state_attack && c.drag_joint != nullptr &&
        c.dragged_object != nullptr && c.dragged_object->as_character() != nullptr &&
        context.events != nullptr)
        creature_send_dragging(*context.events, c.object_id, 0, false);
    behaviour_frame b(context);
    b.authority = authority;
    b.calm = c.agitation <= 0;
    c.agitation = std::clamp(c.agitation, 0, 10);
    b.level = c.agitation;
    b.position = c.transform.translation();
    const vx_mat4d& frame = c.body != nullptr ? c.body->get_transform() : c.transform;
    b.right = to_f(frame.column3(0));
    b.up = to_f(frame.column3(1));
    b.forward = -to_f(frame.column3(2));
    const vx_vec3d d = c.move_target - b.position;
    b.d3 = d.length_squared();
    b.dh = d.x * d.x + d.z * d.z;
    if (c.carried_or_seated())
    {
        c.speed = 0.0f;
    }
    else
    {
        state_rules[c.state < creature_state_count ? c.state : creature_state_idle](c, b);
        if (c.submersion > 0.25f)
            c.move_target.y = c.has_flag(creature_flag_swimmer) ? c.surface_height - 5.0 : b.position.y;
        ++c.state_ticks;
        steer(c, b);
    }
    send_idle_sound(c, b);
    const bool sync = b.sync || c.sync_requested || c.state != c.previous_state;
    c.sync_requested = c.state_sent && sync;
    if (authority && context.events != nullptr && sync && !c.state_sent)
        creature_send_state(*context.events, c);
    c.state_sent = false;
}

void head_look(c_scene_object_creature& c)
{
    vx_mat4d world;
    c.get_world_transform(world);
    vx_mat4d head_local;
    for (int i = 0; i < 16; ++i)
        head_local.m[i] = c.head_matrix.m[i];
    const vx_mat4d head = vx_mat4d::product(world, head_local);
    const vx_vec3d e = c.look_point - head.translation();
    const double length = e.length();
    if (c.carrier != nullptr)
    {
        c.look_ticks = 0;
    }
    else if (std::isfinite(length))
    {
        const vx_vec3d z = world.column3(2);
        const bool in_front = -(z.x * e.x + z.y * e.y + z.z * e.z) > 0.0;
        if (in_front && length < 20.0)
        {
            const bool moved = (c.look_point - c.look_anchor).length_squared() > 0.25;
            // A point at the head gives no direction: no new look, the last one stays.
            if (length > 0.0 && (moved || c.next_random() % 501 == 0))
            {
                c.look_anchor = c.look_point;
                c.looking = true;
                c.look_ticks = 180;
            }
            if (length > 0.0)
                c.look_direction = to_f(e * (1.0 / length));
        }
        else
        {
            c.look_ticks = std::min<std::uint32_t>(c.look_ticks, 60);
        }
    }
    if (c.look_ticks > 0 && std::isfinite(length))
    {
        const vx_vec3d local = vx_mat4d::inverse_transformed_point(head, c.look_point);
        const float yaw = signed_angle(0.0, 1.0, local.x, -local.z);
        const double flat = std::sqrt(local.x * local.x + local.z * local.z);
        const float pitch = signed_angle(flat, 0.0, flat, local.y);
        const float yaw_goal = std::clamp(c.head_yaw + yaw, -1.2566371f, 1.2566371f);
        const float pitch_goal = std::clamp(c.head_pitch - pitch, -0.7853982f, 0.7853982f);
        c.head_yaw += 0.06f * (yaw_goal - c.head_yaw);
        c.head_pitch += 0.06f * (pitch_goal - c.head_pitch);
        --c.look_ticks;
    }
    else if (c.look_ticks == 0)
    {
        c.head_yaw *= 0.94f;
        c.head_pitch *= 0.94f;
        if (c.head_yaw * c.head_yaw + c.head_pitch * c.head_pitch < 0.0001f)
        {
            c.head_yaw = 0.0f;
            c.head_pitch = 0.0f;
            c.looking = false;
        }
        c.look_id = -1;
        c.look_object = nullptr;
    }
}

// The surface and water velocity at the creature: the first flooded body near it, else the sea.
void sample_water(c_scene_object_creature& c, const creature_tick_context& context, const vx_vec3d& at,
                  double& surface, vx_vec3& water)
{
    c.in_vehicle_water = false;
    creature_vehicle_water_hit hit;
    if (context.vehicles != nullptr && context.vehicles->water_at(at, hit) && std::isfinite(hit.level))
    {
        c.in_vehicle_water = true;
        c.water_vehicle_id = hit.vehicle_id;
        c.water_body_id = hit.body_id;
        c.water_compartment = hit.compartment;
        c.vehicle_water_height = hit.level;
        surface = hit.level;
        water = finite3(hit.velocity) ? hit.velocity : vx_vec3();
        return;
    }
    const ocean_surface_sample sea = creature_sea_samples::read(c, context.sea_pass, context.ocean, at);
    surface = std::isfinite(sea.point.y) ? sea.point.y : 0.0;
    water = finite3(sea.water_velocity) ? sea.water_velocity : vx_vec3();
}

void splash(c_scene_object_creature& c, const creature_tick_context& context, const vx_vec3d& at, float u,
            float threshold_new, float threshold_bubbles)
{
    if (u > threshold_new && c.ticks_dry > 30)
    {
        // A tick made ahead of the loop had no splash of its own: the new one is all there is.
        if (context.deferred != nullptr)
            context.deferred->splash(at, u, threshold_bubbles);
        else
            c.splash_now(context, at, u, threshold_bubbles);
        return;
    }
    if (c.water_effect && u > threshold_bubbles)
        c.water_effect->add_bubbles(at, u - 2.0f, 0.5f);
}

void float_ragdoll(c_scene_object_creature& c, const creature_tick_context& context,
                   vx_physics_scene& physics, const vx_vec3& water, double surface, float h)
{
    const float whole = c.size * c.values().mass;
    if (!(whole > 0.0f) || !std::isfinite(whole) || c.ragdoll.bones.empty() ||
        c.ragdoll.bones.at(0).body == nullptr)
        return;
    const vx_vec3 v = c.ragdoll.bones.at(0).body->linear_velocity;
    for (std::uint32_t i = 0; i < c.ragdoll.bones.size(); ++i)
    {
        vx_physics_scene_object_capsule* bone = c.ragdoll.bones.at(i).body;
        if (bone == nullptr)
            continue;
        const vx_vec3d at = bone->get_transform().translation();
        const float sub = std::clamp(static_cast<float>(((at.y - surface) - h) / (-2.0 * h)), 0.0f, 1.0f);
        const float share = 60.0f * sub * (bone->mass / whole);
        const vx_vec3 push{share * 8.0f * (water.x - v.x), share * (8.0f * (water.y - v.y) + 0.3f * whole),
                           share * 8.0f * (water.z - v.z)};
        if (finite3(push))
            physics.apply_impulse(bone, push, vx_vec3(), sub > 0.1f);
        const float u = water.y - v.y;
        if (i == 0 && u * 4.0f * sub > 4.0f && c.ticks_dry > 30)
            splash(c, context, at, u, -1e30f, 1e30f);
        if (c.water_effect && u * 4.0f * sub > 0.5f)
            c.water_effect->add_bubbles(at, (u - 2.0f) * 0.25f, 0.5f);
    }
}

void water_step(c_scene_object_creature& c, const creature_tick_context& context)
{
    const vx_vec3d at = c.transform.translation();
    double surface = 0.0;
    vx_vec3 water;
    sample_water(c, context, at, surface, water);
    c.surface_height = static_cast<float>(surface);
    const creature_definition_values v = c.values();
    const float h = std::max(water_height_floor, 0.5f * c.size * v.body_radius);
    const float g = std::max(water_height_floor, 0.8f * c.size * v.body_radius);
    const double above = at.y - surface;
    c.submersion = std::clamp(static_cast<float>((above - h) / (-2.0 * h)), 0.0f, 1.0f);
    water *= c.submersion * std::clamp(static_cast<float>(1.0 + above / 10.0), 0.0f, 1.0f);
    const float damping = std::clamp(static_cast<float>((above - 1.0 - g) / (-2.0 * g)), 0.0f, 1.0f);
    vx_physics_scene* physics = context.physics;
    if (physics != nullptr && !c.carried_or_seated() && context.authority)
    {
        if (c.ragdoll_active)
        {
            float_ragdoll(c, context, *physics, water, surface, h);
        }
        else if (c.body != nullptr)
        {
            const float m = c.size * v.mass;
            const float k = c.has_flag(creature_flag_swimmer) ? 0.35f : 0.4f;
            const vx_vec3 vel = c.body->linear_velocity;
            const float s = c.submersion;
            const vx_vec3 push{60.0f * 2.0f * s * (water.x - vel.x),
                               60.0f * ((k * m + 0.1f) * s + 2.0f * s * (water.y - vel.y)),
                               60.0f * 2.0f * s * (water.z - vel.z)};
            if (finite3(push))
                physics->apply_impulse(c.body, push, vx_vec3(), true);
            physics->set_damping(c.body, 0.0f, 0.05f + 0.9f * damping);
            splash(c, context, at, 2.0f * s * (water.y - vel.y), 0.5f, 0.5f);
        }
    }
    if (c.submersion > 0.0f)
    {
        ++c.ticks_wet;
        c.ticks_dry = 0;
        if (c.ticks_wet > 60)
            c.water_effect.reset();
    }
    else
    {
        ++c.ticks_dry;
        c.ticks_wet = 0;
        c.water_effect.reset();
    }
}

void read_ground(c_scene_object_creature& c)
{
    c.ground_id_a = 0;
    c.ground_id_b = 0;
    c.ground_owner = nullptr;
    c.ground_local_position = vx_vec3();
    c.on_ground = c.ground_sensor != nullptr && !c.ground_sensor->contacts.empty();
    if (!c.on_ground)
        return;
    const vx_physics_scene_object* other = c.ground_sensor->contacts.at(0).other;
    const void* user = other != nullptr ? other->user_data.load() : nullptr;
    if (user == nullptr)
        return;
    c.ground_owner = user;
    if (*static_cast<const std::int32_t*>(user) == physics_owner_record::kind_vehicle_body)
    {
        const auto* owner = static_cast<const physics_owner_record*>(user);
        c.ground_id_a = owner->vehicle_id;
        c.ground_id_b = owner->body_index;
    }
    c.ground_local_position =
        to_f(vx_mat4d::inverse_transformed_point(other->get_transform(), c.transform.translation()));
}

} // namespace

void c_scene_object_creature::follow_ragdoll(vx_physics_scene& physics)
{
    if (!ragdoll_active || ragdoll.bones.empty() || ragdoll.bones.at(0).body == nullptr)
        return;
    const creature_definition_values v = values();
    const vx_vec3d b = ragdoll.bones.at(0).body->get_transform().translation();
    if (!finite3(b))
        return;
    double y = transform.translation().y;
    if (b.y < y - size * (v.leg_drop + v.body_radius))
        y = b.y + size * (v.leg_drop + v.body_radius);
    else if (b.y > y + size * v.body_radius)
        y = b.y - size * v.body_radius;
    teleport(physics, {b.x, y, b.z}, m_authority);
}

void c_scene_object_creature::switch_alive(vx_physics_scene& physics)
{
    if (body == nullptr || front_leg == nullptr || back_leg == nullptr || alive != ragdoll_active)
        return;
    if (alive)
    {
        ragdoll.destroy_physics(physics);
        ragdoll_active = ragdoll.is_active != 0;
        if (!ragdoll_active)
            set_physics_mode(physics, 0, m_authority);
        return;
    }
    if (carried_or_seated())
        return;
    const c_skinned_mesh_instance& mesh = creature_definitions_get(definition->animation_kind).mesh;
    const std::uint32_t bones = mesh.bones().size();
    if (bones > 0 && bones <= bone_matrix_count)
    {
        vx_mat4d world;
        get_world_transform(world);
        std::array<vx_mat4, bone_matrix_count> pose{};
        const creature_animation_pose p = creature_animation_set_pose(animations, mesh);
        if (mesh.blend_pose(p.previous_clip, p.current_clip, p.blend, p.previous_time, p.current_time,
                            std::span<vx_mat4>(pose.data(), bones)))
            ragdoll.build(physics, world, velocity, size, positive_mass(), ragdoll_group, ~ragdoll_group,
                          nullptr, mesh, std::span<const vx_mat4>(pose.data(), bones));
    }
    for (vx_physics_scene_object* leg : {front_leg, back_leg})
        physics.set_angular_velocity(leg, vx_vec3());
    ragdoll_active = ragdoll.is_active != 0;
    if (ragdoll_active)
        set_physics_mode(physics, physics_mode_passive, m_authority);
}

void c_scene_object_creature::tick(const creature_tick_context& context)
{
    if (context.physics == nullptr)
        return;
    if (context.apart != nullptr)
    {
        if (creature_tick_record* ahead = context.apart->take(*this))
        {
            ahead->hand_on(*this, context);
            return;
        }
    }
    vx_physics_scene& physics = *context.physics;
    switch_alive(physics);
    follow_ragdoll(physics);
    water_step(*this, context);
    previous_velocity = velocity;
    if (body != nullptr && finite3(body->linear_velocity))
        velocity = body->linear_velocity;
    read_ground(*this);
    if (sound_cooldown > 0)
        --sound_cooldown;
    const bool seated = seat != nullptr;
    const bool lying = seated && seat->definition != nullptr &&
                       static_cast<std::uint32_t>(seat->definition->seat_pose) == seat_kind_lying;
    const bool carried = carrier != nullptr;
    const creature_definition_values v = values();
    if (alive)
    {
        behaviour_step(*this, context);
        head_look(*this);
        creature_animation_set_update(animations, speed, submersion, v.animation_rate_a, v.animation_rate_b,
                                      carried, state == creature_state_petted, lying, seated, on_ground);
        return;
    }
    if (!carried_or_seated())
        return;
    creature_animation_set_update(animations, speed, submersion, v.animation_rate_a, v.animation_rate_b,
                                  carried, false, lying && seated, !carried, false);
}
