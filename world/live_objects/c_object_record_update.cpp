#include "effects_audio/effects/flare_effect_store.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "world/characters/animals/c_scene_object_animal.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/live_objects/c_object_live_set.h"
#include "world/objects/c_object_record.h"
#include "world/objects/c_object_registry.h"
#include "world/objects/c_scene_object_movable.h"
#include "world/objects/object_fire_node.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace
{

constexpr std::int32_t chaff_type = 68;
constexpr std::int32_t impact_explosive_type = 70;
constexpr std::int32_t grenade_type = 67;
constexpr std::int32_t chaff_delay = 30;
constexpr std::int32_t impact_arm_delay = 30;
constexpr std::int32_t impact_fuse = 1800;
constexpr float impact_velocity_change = 5.0f;
constexpr float impact_magnitude_per_scale = 10.0f;
constexpr std::int32_t grenade_fuse = 180;
constexpr float chaff_value = 360.0f;

// Stores `value` only when it differs bit for bit: the lines of a record at rest stay clean, so a
// large world's upkeep writes back only what moved.
template <typename T>
void store_changed(T& field, const T& value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    if (std::memcmp(&field, &value, sizeof(T)) != 0)
        field = value;
}

// The follow partner's live character; with skip_removed none while its record is on its way out.
c_scene_object_character* follow_partner(const c_object_registry* registry, std::uint32_t id,
                                         bool skip_removed)
{
    if (registry == nullptr)
        return nullptr;
    const c_object_record* record = skip_removed ? registry->find_record(id) : nullptr;
    if (record != nullptr && record->is_removed_or_transient())
        return nullptr;
    return registry->find_live_character(id);
}

void update_drill_rod(c_object_record& record, c_scene_object_movable* movable, bool authority)
{
    c_drill_rod_state& state = *record.drill_rod_state;
    state.pseudo_id = record.id;
    state.segments = record.drill_segments;
    state.lower_end = drill_rod_end(record.transform, record.drill_segments, -1.0);
    state.upper_end = drill_rod_end(record.transform, record.drill_segments, 1.0);
    state.body = movable != nullptr ? movable->body : nullptr;
    if (movable != nullptr)
    {
        state.is_carried = movable->is_carried != 0;
        // No oil rig holds a rod yet: the hold stays cleared.
        if (authority)
            movable->drill_attachment = {};
    }
    if (state.destroy)
        record.mark_removed();
}

} // namespace

void c_object_record::update(const object_upkeep_services& services)
{
    c_object_live_set live(*this);
    c_scene_object_movable* movable = live.movable();
    const bool raise = services.authority && services.events != nullptr;

    // 1. Lifetime, stopped at the largest count rather than wrapping. A character's count is the
    // game logic's character step's, which runs first in the tick and reads it at once.
    if (type != dynamic_object_type_character && time_alive < std::numeric_limits<std::int32_t>::max())
        ++time_alive;
    if (lifespan != 0 && static_cast<std::uint32_t>(time_alive) > static_cast<std::uint32_t>(lifespan))
        mark_removed();

    // 2. Chaff bursts once.
    if (type == chaff_type && time_alive > chaff_delay && !is_triggered)
    {
        is_triggered = true;
        if (raise)
            services.events->spawn_chaff(position(), chaff_value);
        mark_removed();
    }

    // 3. An impact explosive goes off on a hard knock once armed, or at the end of its fuse.
    if (type == impact_explosive_type)
    {
        float change = 0.0f;
        if (movable != nullptr && movable->body != nullptr)
        {
            const vx_vec3 d = movable->body->linear_velocity - movable_velocity;
            change = std::sqrt(d.dot(d));
        }
        if (time_alive > impact_arm_delay && !is_triggered &&
            (change > impact_velocity_change || time_alive > impact_fuse))
        {
            is_triggered = true;
            if (raise)
                services.events->spawn_explosion(position(), movable_scale * impact_magnitude_per_scale,
                                                 0.0f);
            mark_removed();
        }
    }

    // 4. A drill rod keeps its shared state up to date.
    if (type == dynamic_object_type_drill_rod && drill_rod_state)
        update_drill_rod(*this, movable, services.authority);

    // 5. A grenade's detonation is the authority's; the record stays.
    if (type == grenade_type && services.authority && time_alive > grenade_fuse && !is_triggered)
    {
        is_triggered = true;
        if (services.events != nullptr)
            services.events->detonate_grenade(id);
    }

    // 6. An ore lump's tracker follows it.
    if (item_tracker)
        item_tracker->position = position();

    // 7. Follow chain: ids resolved each tick, so a deleted record gives null.
    if (c_scene_object_character* character = live.character())
    {
        character->ai_control.follower =
            follow_partner(services.registry, character->logic_state.follower_id, true);
        character->ai_control.leader =
            follow_partner(services.registry, character->logic_state.leader_id, false);
        char_tail_offset = character->facing;
    }

    // 8.
    live.tick(services);

    // 9. Transform read-back.
    if (movable != nullptr)
        store_changed(transform, movable->transform);
    else if (const c_scene_object_character* character = live.character())
        store_changed(transform, character->transform);
    else if (const c_scene_object_animal* animal = live.animal())
        store_changed(transform, animal->transform);
    else if (const c_scene_object_creature* creature = live.creature())
        store_changed(transform, creature->transform);
    else if (const world_fire_node* node = live.fire())
        transform.set_translation(node->position);

    // 10-11.
    if (const c_scene_object_character* character = live.character())
        char_orientation = {character->look_replicated.yaw, character->look_replicated.pitch};
    else
        store_changed(char_orientation, vx_vec2{});
    store_changed(bounds, live.get_local_bounds(bounds));

    // 12. A flare lit again leaves the created state; the record follows the burn state.
    if (flare_record* flare = live.flare())
    {
        if (flare_state == flare_state_igniting && flare->state == flare_state_created)
            flare->state = flare_state_igniting;
        flare_state = static_cast<std::int32_t>(flare->state);
        if (flare->state == flare_state_finished)
            mark_removed();
    }

    // 13. A glowstick fades over its lifespan.
    if (glow_record* glow = live.effect())
    {
        if (lifespan > 0)
            glow->light_factor =
                static_cast<float>(1.0 - static_cast<double>(time_alive) / static_cast<double>(lifespan));
    }

    // 14.
    if (live.fire() != nullptr)
        object_fire_node_read_back(*this, live_object->fire_node);

    // 15.
    if (movable != nullptr && movable->body != nullptr)
        store_changed(movable_velocity, movable->body->linear_velocity);
}
