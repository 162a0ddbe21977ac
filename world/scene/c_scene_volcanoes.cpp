// The scene's volcano steps: every volcano's tick, and the rocks an erupting volcano throws.

#include "engine/core/random.h"
#include "net/messages/server_to_client_events.h"
#include "settings/c_game_settings.h"
#include "world/objects/c_scene_object_movable.h"
#include "world/scene/c_scene.h"
#include "world/scene/c_scene_peer_session.h"
#include "world/scene/scene_volcano_world.h"

#include <algorithm>
#include <cmath>

namespace
{

// The type of the rock object an eruption throws.
constexpr e_dynamic_object_type volcanic_rock_type = static_cast<e_dynamic_object_type>(70);

} // namespace

void c_scene::tick_volcanoes(c_scene_tick_state& state)
{
    scene_volcano_world world(*this, state.arguments.session);
    volcano_tick_context context;
    context.particles = &particles;
    context.layers = &layers;
    context.world = &world;
    // A negative tick count is raised to 0 first; cast directly, -1 would become
    // 18446744073709551615.
    context.total_ticks = static_cast<std::uint64_t>(std::max(clock.total_ticks, 0));
    context.authority = state.authority;
    context.vehicle_damage = game_settings_get().difficulty.vehicle_damage;
    for (vx_owned_ptr<volcano_record>& volcano : volcanoes.records)
    {
        // The tile is looked up only while the pointer is null, so a failed search is repeated on
        // the next tick and a found tile is kept.
        if (volcano->tile == nullptr)
            volcano->tile = tiles.find_tile(volcano->tile_key());
        volcano->tick(context);
    }
}

void c_scene::tick_volcanic_bombs(c_scene_tick_state& state)
{
    if (!state.authority)
        return;
    for (vx_owned_ptr<volcano_record>& volcano : volcanoes.records)
    {
        // A rock is thrown only at a countdown of exactly 0. This method reloads the countdown but
        // does not lower it.
        if (!volcano->is_erupting || volcano->rock_countdown != 0)
            continue;
        const float p = std::clamp(volcano->eruption_anim_next, 0.0f, 1.0f);
        const auto base = static_cast<std::int32_t>(15.0f + 30.0f * p);
        // The wait runs from base to 3 * base - 1 ticks: p = 0 gives base 15 and 15 to 44, p = 1
        // gives 45 and 45 to 134. Base is at least 15, so the modulo never divides by zero.
        volcano->rock_countdown =
            base + static_cast<std::int32_t>(random_next() % static_cast<std::uint32_t>(2 * base));
        throw_volcanic_rock(*volcano, 1.0f - p, state.arguments.session);
    }
}

void c_scene::throw_volcanic_rock(const volcano_record& volcano, float strength,
                                  c_scene_peer_session* session)
{
    // The fixed y of 1 keeps the vector from having zero length and the throw within 45 degrees of
    // straight up.
    vx_vec3 direction{random_float(-0.7f, 0.7f), 1.0f, random_float(-0.7f, 0.7f)};
    direction.normalise();
    const double reach = static_cast<double>(volcano.radius) * 0.8;
    vx_mat4d transform;
    transform.set_translation(volcano.position + vx_vec3d{direction.x * reach, 0.0, direction.z * reach});
    // Tested before the record is created, so a bad position leaves no object behind.
    if (!vx_vec3_is_finite(transform.translation()))
        return;
    c_object_record& record = objects.create_object_record(transform, volcanic_rock_type);
    // The upper bound is held at 0.25 or more to keep the range in order: strength 0.1 gives size
    // 0.25, strength 1 gives 0.25 to 1.
    const float size = random_float(0.25f, std::max(strength, 0.25f));
    record.movable_scale = size;
    objects.spawn_object(record);
    record.state = 4;
    c_scene_object* live = record.live_object.get();
    if (live != nullptr)
        live->transform = record.transform;
    c_scene_object_movable* movable = live != nullptr ? live->as_movable() : nullptr;
    if (movable != nullptr && movable->body != nullptr)
    {
        // Size 0.5 and strength 0.5 give 500000 to 1000000; strength 0 gives no push. The random
        // point off the centre adds spin.
        const float k = random_float(2.0f, 4.0f) * size * strength * 1000000.0f;
        const vx_vec3 at{random_float(-0.5f, 0.5f) * movable->size.x,
                         random_float(-0.5f, 0.5f) * movable->size.y,
                         random_float(-0.5f, 0.5f) * movable->size.z};
        physics.apply_impulse(movable->body, direction * k, at, true);
    }
    if (session == nullptr)
        return;
    vx_array<std::uint8_t> snapshot;
    // Taken after state and transform are set, so remote peers receive those values. If writing
    // fails, the rock stays but is not announced.
    if (!record.write_binary_snapshot(snapshot))
        return;
    announce_to_remote_peers<c_server_to_client_event_add_object>(
        *session,
        [&](c_server_to_client_event_add_object& event)
        {
            event.object_id = record.id;
            event.object_data.assign_bytes(snapshot);
        });
}
