// The fish part of the wildlife tick: the population on the authority (anchors, one spawn a tick,
// despawns), the bodies and behaviour of every fish, and one obstacle probe a tick.

#include "engine/core/math/vx_vec.h"
#include "engine/core/random.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "world/environment/wildlife/c_wildlife_manager.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr std::int32_t fish_collision_group = 33;
// Also the value that stands for "nothing hit": both ray distances in probe start at it, and the
// nearness computed from it is 0.
constexpr double probe_length = 4.0;
// The capsule's axis: local y, the head direction.
constexpr std::int32_t capsule_axis_y = 1;

} // namespace

// Fills m_anchors afresh and tells whether anyone is in the world at all. The two results are
// separate: a player on land makes it return true with no anchor, and tick_fish treats that case
// differently from an empty world. Without peers or tiles it returns false, which leaves the
// population as it is.
bool c_wildlife_manager::collect_anchors(const wildlife_tick_context& context)
{
    m_anchors.clear_keeping_storage();
    if (context.peers == nullptr || context.tiles == nullptr)
        return false;
    bool players = false;
    for (std::uint32_t i = 0; i < context.peers->peer_count(); ++i)
    {
        const wildlife_peer peer = context.peers->peer_at(i);
        const vx_vec3d& at = peer.character_position;
        if (!peer.has_character)
            continue;
        players = true;
        // NaN compares false with everything, so it would slip past the height test below and
        // reach the tile lookup and the distance sums.
        if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z))
            continue;
        if (at.y >= anchor_height_limit)
            continue;
        bool open_sea = false;
        float floor = 0.0f;
        if (!context.tiles->tile_at(at, open_sea, floor))
            continue;
        if (open_sea || floor <= anchor_floor_limit)
            m_anchors.push_back(at);
    }
    return players;
}

// Needs at least one anchor, because the index is taken modulo their number; tick_fish checks
// this. Successive uids go round the anchors: with 3 anchors, uid 7 uses index 1.
void c_wildlife_manager::spawn_one(const wildlife_tick_context& context)
{
    const vx_vec3d anchor = m_anchors.at(fish_uid % m_anchors.size());
    const auto unit = [this] { return static_cast<double>(draw()) / 32767.0; };
    // alpha is the elevation, within 54 degrees up or down, and beta the full circle round the
    // anchor. Each draw has its own statement, so the order in which the generator is used is
    // fixed.
    const double alpha = unit() * 0.6 * std::numbers::pi - 0.3 * std::numbers::pi;
    const double beta = unit() * 2.0 * std::numbers::pi - std::numbers::pi;
    const double distance = 50.0 + 90.0 * unit();
    // The halved y flattens the shell of spawn points, so the offset is at most 1 long. Before the
    // depth limit below, a fish therefore starts no more than 140 from its anchor, inside
    // despawn_distance.
    const vx_vec3d offset(std::cos(alpha) * std::cos(beta), 0.5 * std::sin(alpha),
                          -std::cos(alpha) * std::sin(beta));
    vx_vec3d position = anchor + offset * distance;
    if (context.sea != nullptr)
    {
        const ocean_surface_sample surface = context.sea->surface_at(position);
        // Keeps the fish at least 10 below the wave surface; a deeper position stays. Without a
        // sea the surface is taken as y = 0.
        position.y = std::min(position.y, static_cast<double>(surface.wave_height) - 10.0);
    }
    else
        position.y = std::min(position.y, -10.0);
    // The fish faces back towards its anchor, turned about the vertical by up to 1 radian either
    // way, so it does not head straight at the player.
    const vx_vec3d back = offset * -1.0;
    const double gamma = 2.0 * unit() - 1.0;
    const vx_vec3 heading(static_cast<float>(back.x * std::cos(gamma) + back.z * std::sin(gamma)),
                          static_cast<float>(back.y),
                          static_cast<float>(back.z * std::cos(gamma) - back.x * std::sin(gamma)));
    std::uint32_t i = 0;
    std::uint32_t j = 0;
    fish_species_grid::cell_of(position.y, position.z, i, j);
    const std::int32_t species = species_grid.draw(i, j, draw());
    // No species lives around this depth and latitude: nothing spawns this tick, and the next tick
    // tries new draws.
    if (species < 0)
        return;
    if (context.peers != nullptr)
        context.peers->spawn_fish(species, position, heading, 1.0f);
}

void c_wildlife_manager::despawn_at(std::uint32_t index, const wildlife_tick_context& context)
{
    // The uid is read first because the fish is deleted below. Removal goes by uid, not index, so
    // a fish that is already gone is just not found.
    const std::uint32_t uid = fish.at(index)->uid;
    if (context.peers != nullptr)
        context.peers->despawn_fish(uid);
    (void)remove_fish(context.physics, uid);
}

void c_wildlife_manager::check_despawns(const wildlife_tick_context& context)
{
    constexpr double limit_squared = despawn_distance * despawn_distance;
    std::uint32_t i = 0;
    while (i < fish.size())
    {
        c_fish& one = *fish.at(i);
        const vx_vec3d at = one.position();
        bool near = false;
        for (const vx_vec3d& anchor : m_anchors)
        {
            const vx_vec3d d = at - anchor;
            if (d.dot(d) < limit_squared)
            {
                near = true;
                break;
            }
        }
        if (!near)
            ++one.despawn_ticks;
        // The comparison is strict: a count of 300 keeps the fish, 301 removes it.
        if (one.despawn_ticks > despawn_tick_limit)
        {
            despawn_at(i, context);
            // The index stays, since another fish may now occupy this slot.
            continue;
        }
        ++i;
    }
}

// Gives a fish its capsule the first time tick_fish finds it without one. Without a physics scene
// the body stays null and the next tick tries again.
void c_wildlife_manager::create_body(c_fish& one, const wildlife_tick_context& context)
{
    if (context.physics == nullptr)
        return;
    const float l = one.length();
    // A quarter of the length, but no less than 0.2: a fish 0.25 long gets 0.2, one 3.0 long gets
    // 0.75.
    one.body =
        context.physics->create_capsule(one.position(), std::max(0.2f, 0.25f * l), l, 10.0f,
                                        fish_collision_group, -1, !context.authority, false, capsule_axis_y);
    context.physics->set_transform(one.body, one.transform);
    if (!context.authority)
    {
        context.physics->set_transform_kinematic(one.body, one.transform);
        // Off the authority, tick_fish copies the track into the fish on later ticks, so the track
        // must start at the fish's own transform or the fish would jump.
        one.track.transform = one.transform;
    }
    one.tag = {fish_physics_tag::owner_kind, &one};
    // The body keeps a pointer into the fish. The list holds fish by owning pointer, so moving
    // list entries leaves this address valid, but the fish must not be deleted while the body can
    // still be asked for its tag.
    one.body->user_data.store(&one.tag);
    one.set_state(one.fish_state, true);
    // Start, value and target are equal and the change is 0, so a living fish swims at full blend
    // at once and a dead one is still, without a fade.
    const float blend = one.fish_state == e_fish_state_dead ? 0.0f : 1.0f;
    one.swim_blend.target = blend;
    one.swim_blend.value = blend;
    one.swim_blend.start = blend;
    one.swim_blend.change = 0.0f;
    one.swim_blend.step = 0.0f;
    one.swim_blend.duration = 120.0f;
    one.swim_blend.kind = e_blend_kind_circular;
    one.swim_phase = 2.0f * std::numbers::pi_v<float> * static_cast<float>(random_next()) / 32767.0f;
}

// Handles one fish a call in rotation, so with 32 fish each has its turn every 32 ticks. Every
// side casts the rays; sending state is left to the authority.
void c_wildlife_manager::probe(const wildlife_tick_context& context)
{
    if (fish.size() == 0)
        return;
    // Despawns may have shortened the list since the last call.
    if (fish_probe_index >= fish.size())
        fish_probe_index = 0;
    c_fish& one = *fish.at(fish_probe_index++);
    const vx_vec3d at = one.position();
    const float s = std::sin(0.2f);
    const float c = std::cos(0.2f);
    // The two rays leave the fish 0.2 radians to either side of its head direction, local +y.
    const vx_vec3d p1 = one.transform.transform_direction(vx_vec3d(s, c, 0.0));
    const vx_vec3d p2 = one.transform.transform_direction(vx_vec3d(-s, c, 0.0));
    float d1 = probe_length;
    float d2 = probe_length;
    if (context.physics != nullptr)
    {
        vx_vec3d hit;
        vx_physics_scene_object* object = nullptr;
        if (context.physics->ray_cast_closest({at, at + p1 * probe_length}, hit, object, fish_ray_group,
                                              fish_ray_mask))
            d1 = static_cast<float>(hit.distance(at));
        if (context.physics->ray_cast_closest({at, at + p2 * probe_length}, hit, object, fish_ray_group,
                                              fish_ray_mask))
            d2 = static_cast<float>(hit.distance(at));
    }
    // True once either ray hits short of its full length. Nearness runs from 0 for a miss to 1 for
    // contact, and the turn's sign depends on which side is nearer. Distances 1 and 3 give 0.75
    // and 0.25: turn 0.01, door_stuck unchanged. Distances 0.4 and 0.4 give 0.9 twice: turn -0.01,
    // door_stuck up by 0.006.
    if (d1 + d2 < 2.0f * probe_length)
    {
        const float near1 = 1.0f - d1 / probe_length;
        const float near2 = 1.0f - d2 / probe_length;
        one.turn_factor = near1 > near2 ? 0.01f : -0.01f;
        one.door_stuck += 0.01f * std::clamp((near2 + near1 - 1.5f) * 2.0f, 0.0f, 1.0f);
    }
    if (!context.authority || context.peers == nullptr)
        return;
    for (std::uint32_t i = 0; i < context.peers->peer_count(); ++i)
    {
        const wildlife_peer peer = context.peers->peer_at(i);
        if (peer.local)
            continue;
        const vx_vec3d d = peer.reported_position - at;
        if (d.length() - static_cast<double>(one.scale) < sync_distance)
            context.peers->sync_fish(i, one);
    }
}

void c_wildlife_manager::tick_fish(const wildlife_scare_list& sources, const wildlife_tick_context& context)
{
    if (context.authority)
    {
        // Rates above 3 count as 3: rate 2 allows 64 fish, rate 5 allows 96. The limit only stops
        // new spawns; fish already above it are not removed for that.
        max_fish = static_cast<std::int32_t>(std::min(context.fish_spawn_rate, 3u) * fish_per_rate);
        // With nobody in the world the population waits: the fish of a loaded save stay until a
        // player is there to anchor them or not.
        const bool players = collect_anchors(context);
        // Players exist but none is near suitable water: the list drains from its end, one fish a
        // tick.
        if (players && m_anchors.size() == 0)
        {
            if (fish.size() > 0)
                despawn_at(fish.size() - 1, context);
        }
        else if (m_anchors.size() > 0)
        {
            if (static_cast<std::int32_t>(fish.size()) < max_fish)
                spawn_one(context);
            check_despawns(context);
        }
    }
    const fish_tick_context fish_context{context.physics, context.sea, context.vehicles, context.effects,
                                         &sources};
    std::uint32_t i = 0;
    while (i < fish.size())
    {
        c_fish& one = *fish.at(i);
        // The source of the transform depends on the side: the authority reads back what physics
        // simulated, the others follow the track and push it into their body. A fish that has just
        // got its body keeps its own transform for this tick.
        if (one.body == nullptr)
            create_body(one, context);
        else if (context.authority)
            one.transform = one.body->transform;
        else
        {
            one.transform = one.track.transform;
            if (context.physics != nullptr)
                context.physics->set_transform_kinematic(one.body, one.transform);
        }
        if (!transform_is_finite(one.transform))
        {
            if (context.authority)
            {
                write_log("wildlife: a fish whose transform is not finite is despawned");
                despawn_at(i, context);
                continue;
            }
            // Only the authority may change the population, so the other sides keep the fish and
            // reset its transform for this tick.
            one.transform.set_identity();
        }
        one.tick(fish_context);
        ++i;
    }
    // Runs after the loop, so the rotation sees the list without this tick's despawns and the rays
    // start from current transforms.
    probe(context);
}
