// world_event_appliers: server events applied to the world: bought islands, master modes, fish,
// waves, tornadoes, eruptions, pulses, lightning, meteors, explosions and flares. Purchases,
// modes, waves, eruptions and fish states are assigned, so the server's own client applying them
// again leaves the world as it was.

#include "game/logic/world_event_appliers.h"

#include "engine/core/math/vx_vec.h"
#include "game/logic/applier_lookups.h"
#include "game/logic/c_logic_peer_session.h"
#include "game/logic/c_logic_world.h"
#include "world/scene/c_physics_rate_chooser.h"

#include "engine/core/random.h"
#include "engine/core/rate_limited_log.h"
#include "game/application/c_addon_notifications.h"
#include "net/messages/client_to_server_requests.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"
#include "world/scene/character_attachment_ops.h"
#include "world/tiles/tile_cell.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

namespace
{

// The tile cells of the map.
bool cell_in_map(std::int32_t x, std::int32_t z)
{
    return x >= -128 && x <= 127 && z >= -128 && z <= 127;
}

// The share of a pulse at the distance: 1 within the inner radius, falling to 0 at the outer.
float pulse_share(double distance, float inner, float outer)
{
    // Without a band the share is a step, which also keeps the division below from a zero or
    // negative width.
    if (outer <= inner)
        return distance <= inner ? 1.0f : 0.0f;
    // With inner 10, outer 30 and distance 15, t is 5 / 20 = 0.25 and the share 0.75.
    const double t = std::clamp((distance - inner) / (static_cast<double>(outer) - inner), 0.0, 1.0);
    return static_cast<float>(1.0 - t);
}

// truncate(f x s) within the i32 range.
std::int32_t pulse_amount(float share, std::uint32_t strength)
{
    // A share of 0.75 of strength 101 is 75.75 and gives 75. A strength may exceed the i32 range,
    // so the product is formed in double and capped: a full share of 4,000,000,000 gives
    // 2,147,483,647.
    const double amount = std::trunc(static_cast<double>(share) * strength);
    return static_cast<std::int32_t>(
        std::min(amount, static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

// Sums in 64 bits, where two i32 values cannot overflow, then clamps: 2,147,483,000 plus 1,000
// gives 2,147,483,647 instead of wrapping to a negative count.
std::int32_t add_saturating(std::int32_t value, std::int32_t amount)
{
    const std::int64_t sum = static_cast<std::int64_t>(value) + amount;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// A fire-and-forget timed light or a flash; a full list drops it with a rate-limited line.
void add_light(c_scene& scene, rate_limited_log* log, const vx_vec3d& position, const vx_vec3& colour,
               float range, std::uint32_t ticks)
{
    // The handle serves only to learn whether the light was taken: null after the call counts as a
    // full list. It is given up at the end, since nothing here needs the light again.
    vx_shared_ptr<timed_light> light;
    scene.particles.add_timed_light(light, position, colour, range, ticks);
    if (light.get() == nullptr && log != nullptr)
        log->write("timed_lights", "timed light dropped: the light list is full");
    timed_light_handle_reset(light);
}

void add_flash(c_scene& scene, rate_limited_log* log, const flash_record& flash)
{
    if (!scene.particles.add_flash(flash) && log != nullptr)
        log->write("flashes", "flash dropped: the flash list is full");
}

} // namespace

// ---- islands and characters' modes

void world_event_appliers::apply_purchase_island(std::int32_t tile_x, std::int32_t tile_z)
{
    c_scene* scene = m_world.scene();
    if (scene == nullptr || !cell_in_map(tile_x, tile_z))
        return;
    c_pseudo_data_tile* tile = scene->tiles.find_tile(make_tile_key(tile_x, tile_z));
    if (tile == nullptr)
        return;
    tile->purchased = true;
    tile_add_purchased(scene->tiles.purchased_tiles, {tile_x, tile_z});
}

void world_event_appliers::apply_set_master_data(c_logic_peer_session& session, std::uint16_t peer_id,
                                                 std::uint32_t value)
{
    // 0 to 3 are accepted; a larger value is dropped, not clamped, and the character keeps its
    // mode. The bound also makes the cast to a signed value lossless.
    if (value > 3)
        return;
    const applier_character found = applier_find_peer_character(m_world, session, peer_id);
    if (found)
        found.record->master_mode = static_cast<std::int32_t>(value);
}

// ---- natural events

bool world_event_appliers::apply_spawn_rogue_wave(const ocean_event& received, const char** reason)
{
    // The check comes before the scene and role tests, so a malformed event fails with its reason
    // on the authority too, and even without a scene. True means the event was acceptable, not
    // that it was stored.
    const std::optional<ocean_event> checked = ocean_event_checked(received, reason);
    if (!checked)
        return false;
    c_scene* scene = m_world.scene();
    // The authority's record is the one it sent; applying its own copy a tick later would set
    // the magnitude back.
    if (scene == nullptr || m_role.is_authority)
        return true;
    scene->ocean.event = *checked;
    return true;
}

void world_event_appliers::apply_spawn_volcanic_eruption(std::int32_t tile_x, std::int32_t tile_z)
{
    c_scene* scene = m_world.scene();
    if (scene == nullptr || !cell_in_map(tile_x, tile_z))
        return;
    const std::uint64_t key = make_tile_key(tile_x, tile_z);
    for (vx_owned_ptr<volcano_record>& volcano : scene->volcanoes)
    {
        // The tile key is worked out by the first event that looks at the volcano, then kept. A
        // volcano whose position lies in no cell stays unkeyed and is tried again at the next
        // event; its key of 0 is only a filler, which is why `keyed` is tested before the key is
        // compared.
        if (!volcano->keyed)
        {
            const std::optional<vx_vec2i> cell = tile_cell_at(volcano->position);
            volcano->keyed = cell.has_value();
            volcano->tile_key = cell ? make_tile_key(cell->x, cell->y) : 0;
        }
        // A volcano already triggered or erupting is passed over, so an event that arrives twice
        // does not set its animation back to the start.
        if (!volcano->keyed || volcano->tile_key != key || volcano->is_eruption_triggered ||
            volcano->erupting)
            continue;
        volcano->is_eruption_triggered = true;
        volcano->eruption_anim_prev = 0.0f;
        volcano->eruption_anim = 0.0f;
        volcano->needs_update = true;
        return;
    }
}

// Works out one amount per vehicle body, handed to each of its dynamic components, and one per
// character. A character's count adds up over pulses, so the same pulse applied twice counts
// twice. Only the light needs the scene; vehicles and characters are served without one.
void world_event_appliers::apply_spawn_emp(const vx_vec3d& position, std::uint32_t strength,
                                           float inner_radius, float outer_radius)
{
    if (!vx_vec3_is_finite(position) || !std::isfinite(inner_radius) || !std::isfinite(outer_radius))
        return;
    if (c_scene* scene = m_world.scene())
        add_light(*scene, m_links.log, position, {10.0f, 11.0f, 15.0f}, outer_radius, 15);
    c_logic_motion_view& view = m_world.motion_view();
    const std::uint32_t vehicles = view.vehicle_count();
    for (std::uint32_t i = 0; i < vehicles; ++i)
    {
        c_logic_vehicle& vehicle = view.vehicle_at(i);
        // The pulse is not kept for a vehicle that is not ready yet: it misses this one
        // altogether.
        if (vehicle.state() != vehicle_entry_ready)
            continue;
        const std::uint32_t bodies = vehicle.body_count();
        for (std::uint32_t j = 0; j < bodies; ++j)
        {
            // Distance is measured to the origin of the body's physics transform, not to each
            // component, so a long body is hit evenly from end to end.
            const vx_vec3d at = vehicle.body_physics_transform(j).translation();
            const std::int32_t amount =
                pulse_amount(pulse_share((at - position).length(), inner_radius, outer_radius), strength);
            if (amount == 0)
                continue;
            for (vx_owned_ptr<c_scene_vehicle_component_base>& component : vehicle.body(j).components)
            {
                if (c_scene_vehicle_component_dynamic_base* dynamic = component->as_dynamic_base())
                    dynamic->add_port_counters(amount);
            }
        }
    }
    const std::uint32_t characters = m_world.character_count();
    for (std::uint32_t i = 0; i < characters; ++i)
    {
        c_scene_object_character& character = m_world.character_at(i);
        const std::int32_t amount = pulse_amount(
            pulse_share((character.position() - position).length(), inner_radius, outer_radius), strength);
        character.emp_ticks = add_saturating(character.emp_ticks, amount);
    }
}

void world_event_appliers::apply_spawn_explosion(const vx_vec3d& position, float magnitude,
                                                 float second_magnitude)
{
    // A peak intensity that is not finite reads 0 (blast_wave_add).
    if (!vx_vec3_is_finite(position) || !std::isfinite(magnitude))
        return;
    c_scene* scene = m_world.scene();
    if (scene == nullptr)
        return;
    // The flash comes first and stays even when the blast wave is refused below; the sphere is
    // added only with a wave. Both use the same size: magnitude 1 gives 3 x 22 = 66.
    add_flash(*scene, m_links.log, {position, (magnitude + 2.0f) * 22.0f});
    // Every side starts the wave; its first tick queues the explosion itself.
    if (!blast_wave_add(scene->blast_wave_list, position, magnitude, second_magnitude,
                        &scene->audio_context.table, m_links.log))
        return;
    if (scene->layers.explosion_spheres.size() < explosion_sphere_limit)
        scene->layers.explosion_spheres.push_back({position, (magnitude + 2.0f) * 22.0f});
}

void world_event_appliers::apply_spawn_meteor(const vx_vec3d& position, const vx_vec3d& velocity, float size,
                                              bool has_trail)
{
    if (!vx_vec3_is_finite(position) || !vx_vec3_is_finite(velocity) || !std::isfinite(size))
        return;
    c_scene* scene = m_world.scene();
    if (scene == nullptr)
        return;
    if (scene->layers.meteors.size() >= meteor_limit)
    {
        if (m_links.log != nullptr)
            m_links.log->write("meteors", "meteor event dropped: the meteor list is full");
        return;
    }
    meteor_record meteor;
    meteor.position = position;
    meteor.velocity = velocity;
    meteor.scale = size;
    meteor.tsunami_impact = has_trail;
    scene->layers.meteors.push_back(meteor);
}

// Turns one impact into an explosion and a light, both scaled by the magnitude. A large one also
// shakes the camera and may start a tsunami. That needs a scene, a hit less than 3 above the sea
// surface, a wave scale above 0.13 there, and an ocean event that is idle or has a scale below
// 0.5.
void world_event_appliers::apply_meteor_impact(const vx_vec3d& position, float magnitude, bool is_large)
{
    if (!vx_vec3_is_finite(position) || !std::isfinite(magnitude))
        return;
    const float m = magnitude;
    if (!is_large)
    {
        apply_spawn_explosion(position, m, 1.0f);
        if (c_scene* scene = m_world.scene())
            add_light(*scene, m_links.log, position, {10.0f * m, 6.0f * m, 1.5f * m}, 10.0f * m, 60);
        return;
    }
    apply_spawn_explosion(position, m * 3.0f, 1.0f);
    if (c_scene* scene = m_world.scene())
        add_light(*scene, m_links.log, position, {500.0f * m, 300.0f * m, 75.0f * m}, 100.0f * m, 300);
    const double distance = (position - m_links.view_position).length();
    const double near = 20.0 * magnitude;
    const double far = 200.0 * magnitude;
    // 0 up to 20 x magnitude, 1 from 200 x magnitude on. Magnitude 1 at distance 110 gives 90 /
    // 180 = 0.5 and so a shake of 1.0. A magnitude of 0 or less leaves no band, and the result is
    // a step.
    const double fall =
        far > near ? std::clamp((distance - near) / (far - near), 0.0, 1.0) : (distance <= near ? 0.0 : 1.0);
    // Assigned, not added: the latest large impact replaces the shake of the one before, even when
    // it is too far away to be felt and writes 0.
    m_links.camera_shake_impact = static_cast<float>((1.0 - fall) * 2.0);
    c_scene* scene = m_world.scene();
    if (scene == nullptr || position.y >= scene->ocean.surface_height_at(position) + 3.0)
        return;
    ++m_links.effect_bursts;
    const float scale = m_world.ocean_wave_scale(position);
    ocean_event& wave = scene->ocean.event;
    const bool idle = wave.magnitude == 0.0f && wave.in_state(e_ocean_event_state::fading);
    // The finite test is needed beside the bound, because a NaN compares false with 0.13 and would
    // pass. A running event with a scale of 0.5 or more is kept; a weaker one is replaced.
    if (!std::isfinite(scale) || scale <= 0.13f || !(idle || wave.scale < 0.5f))
        return;
    // Scripts are told only once every condition for the wave is met, and before the ocean event
    // is overwritten.
    if (c_addon_notifications* addons = m_world.addons())
    {
        vx_mat4d transform;
        transform.set_translation(position);
        addons->playlists_on_tsunami(transform, 0.5f);
    }
    // Started half risen, as if 30 ticks old.
    constexpr std::uint32_t meteor_wave_age = 30;
    start_event(wave, {static_cast<float>(position.x), static_cast<float>(position.z)},
                e_ocean_event_type::rogue_wave, std::min(scale, 1.0f), 0.5f,
                scene->ocean.ocean_time - meteor_wave_age);
}

// ---- fish

void world_event_appliers::apply_spawn_fish(std::int32_t species, const vx_vec3d& position,
                                            const vx_vec3& heading, float scale)
{
    c_scene* scene = m_world.scene();
    if (scene == nullptr)
        return;
    c_wildlife_manager& wildlife = scene->wildlife;
    if (wildlife.fish.size() >= c_wildlife_manager::fish_limit)
    {
        if (m_links.log != nullptr)
            m_links.log->write("fish", "fish spawn dropped: the fish list is full");
        return;
    }
    (void)wildlife.spawn_fish(species, position, heading, scale);
}

void world_event_appliers::apply_despawn_fish(std::uint32_t uid)
{
    if (c_scene* scene = m_world.scene())
        scene->wildlife.remove_fish(&scene->physics, uid);
}

void world_event_appliers::apply_sync_fish(std::uint32_t uid, std::int32_t state, float turn_factor,
                                           float door_stuck, const vx_vec3& heading,
                                           const std::array<std::uint16_t, 3>& timers)
{
    // The floats are tested before any field is written, so a bad message leaves the fish as it
    // was rather than half updated.
    if (!std::isfinite(turn_factor) || !std::isfinite(door_stuck) || !vx_vec3_is_finite(heading))
    {
        if (m_links.log != nullptr)
            m_links.log->write("fish", "fish sync dropped: a value is not finite");
        return;
    }
    c_scene* scene = m_world.scene();
    c_fish* fish = scene != nullptr ? scene->wildlife.find_fish(uid) : nullptr;
    if (fish == nullptr)
        return;
    // A state outside swimming to dead becomes swimming, and the rest of the message still
    // applies.
    fish->set_state(
        state >= e_fish_state_swimming && state <= e_fish_state_dead ? state : e_fish_state_swimming, false);
    fish->turn_factor = turn_factor;
    fish->door_stuck = door_stuck;
    fish->target_heading = heading;
    // The timers arrive as 16 bit values, up to 65535. Each is held to its own maximum, so a
    // message cannot stretch a phase beyond the length the game gives it.
    fish->scare_timer = std::min<std::int32_t>(timers[0], fish_scare_ticks);
    fish->jump_timer = std::min<std::int32_t>(timers[1], fish_jump_ticks);
    fish->out_of_water_timer = std::min<std::int32_t>(timers[2], fish_dry_ticks);
}

void world_event_appliers::apply_damage_fish(std::uint32_t uid, float amount, bool destroy,
                                             const vx_vec3& local_point, const vx_vec3& direction)
{
    if (!std::isfinite(amount) || !vx_vec3_is_finite(local_point) || !vx_vec3_is_finite(direction))
        return;
    c_scene* scene = m_world.scene();
    c_fish* fish = scene != nullptr ? scene->wildlife.find_fish(uid) : nullptr;
    if (fish == nullptr)
        return;
    // The blood burst is only counted here: its place, direction and strength are the drawer's.
    ++m_links.effect_bursts;
    // The amount is tested for being finite but not weighed: any hit kills the fish. Without
    // `destroy` the fish stays in the world in its dead state.
    fish->set_state(e_fish_state_dead, false);
    if (destroy)
        scene->wildlife.remove_fish(&scene->physics, uid);
}

void world_event_appliers::apply_fish_motion(std::uint32_t uid, const vx_mat4d& transform)
{
    // The authority ignores the message, so a received transform does not overwrite the one it
    // holds for its own fish.
    if (m_role.is_authority || !transform_is_finite(transform))
        return;
    c_scene* scene = m_world.scene();
    if (c_fish* fish = scene != nullptr ? scene->wildlife.find_fish(uid) : nullptr)
        fish->track.transform = transform;
}

// ---- tornadoes, lightning and flares

void world_event_appliers::apply_spawn_tornado(const vx_vec3d& position)
{
    if (!vx_vec3_is_finite(position))
        return;
    c_scene* scene = m_world.scene();
    if (scene == nullptr)
        return;
    // Tested before the physics wait and the ground query, so a spawn that is dropped costs
    // neither.
    if (scene->weather.tornadoes.size() >= c_scene_weather::max_tornadoes)
    {
        if (m_links.log != nullptr)
            m_links.log->write("tornadoes", "tornado spawn dropped: the tornado list is full");
        return;
    }
    // The physics queries refuse to run during a step: wait for the posted one first.
    if (m_world.physics_step_pending())
    {
        if (const std::optional<std::uint64_t> waited = m_world.wait_physics_step())
            m_links.physics_rate_chooser.add_wait_sample(*waited);
    }
    // The ground under the column: the first hit down from 3000 m that is not a vehicle body.
    const vx_vec3d from(position.x, 3000.0, position.z);
    // The height of the given position is not used; x and z alone choose the column. The ray ends
    // at height 0, so lower ground is not found and the tornado then stands at 0, as it does when
    // nothing is hit.
    const vx_vec3d to(position.x, 0.0, position.z);
    const double ground = m_world.first_ground_hit(from, to).value_or(0.0);
    scene->weather.spawn_tornado({position.x, ground, position.z});
}

void world_event_appliers::apply_despawn_tornado()
{
    if (c_scene* scene = m_world.scene())
    {
        scene->weather.despawn_tornadoes();
    }
}

void world_event_appliers::apply_strike_lightning(const vx_vec3d& position)
{
    if (!vx_vec3_is_finite(position))
        return;
    c_scene* scene = m_world.scene();
    if (scene == nullptr)
        return;
    scene->lightning.strike(position);
}

void world_event_appliers::apply_launch_flare(const vx_vec3d& position, const vx_vec3& velocity,
                                              float /*value*/)
{
    if (!vx_vec3_is_finite(position) || !vx_vec3_is_finite(velocity))
        return;
    c_scene* scene = m_world.scene();
    if (scene == nullptr)
        return;
    add_light(*scene, m_links.log, position, {24.0f, 22.0f, 16.0f}, 5.0f, 5);
    // One flare burst along the velocity and ten smoke puffs: counted, their random draws taken as
    // a drawing process takes them so the generator stays in step.
    ++m_links.effect_bursts;
    // Each puff takes six draws, three single ones and one per axis, 60 in all. A draw added or
    // left out would shift the values that later users of the generator get. With the flare itself
    // the bursts come to 11.
    for (int i = 0; i < 10; ++i)
    {
        static_cast<void>(random_float(0.1f, 0.2f));
        static_cast<void>(random_float(0.1f, 0.4f));
        static_cast<void>(random_float(10.0f, 15.0f));
        for (int axis = 0; axis < 3; ++axis)
            static_cast<void>(random_float(-0.2f, 0.2f));
        ++m_links.effect_bursts;
    }
}
