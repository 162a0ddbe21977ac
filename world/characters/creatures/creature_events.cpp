/*
 * Turns what happens to a creature into network events and applies a received state to a peer's
 * creature. A send function packs plain values into a small struct and passes it to the peers
 * together with the matching maker, which builds the event from those bytes when it is called. The
 * state travels in generically named fields, so make_state and creature_apply_state have to agree
 * on what each field holds.
 */
#include "world/characters/creatures/creature_events.h"

#include "net/messages/server_to_client_events.h"
#include "world/characters/creatures/c_scene_object_creature.h"

#include <cmath>

namespace
{

// creature_send_state fills this by position, and several neighbours share a type: swapping two of
// them here would still compile and send the wrong values.
struct state_values
{
    std::uint32_t object_id, state, state_ticks;
    vx_vec3d move_target;
    std::int32_t attack_ticks;
    std::uint32_t random_seed;
    std::int32_t target_id, fetch_id;
};

struct sound_values
{
    std::uint32_t object_id;
    std::uint8_t kind, variant;
};

struct drag_values
{
    std::uint32_t object_id, target_id;
    bool on;
};

struct damage_values
{
    std::uint32_t target_id;
    float amount;
};

// Whoever stores the values may count on this limit, padding included: drag_values, two four-byte
// ids and a bool, takes 12 bytes. A new values struct needs its own check.
static_assert(sizeof(state_values) <= creature_event_values_most);
static_assert(sizeof(sound_values) <= creature_event_values_most);
static_assert(sizeof(drag_values) <= creature_event_values_most);
static_assert(sizeof(damage_values) <= creature_event_values_most);

// The cast is unchecked, so a maker must be handed the struct it was written for; the send
// functions below keep the pairs together.
vx_owned_ptr<c_server_to_client_event> make_state(const void* p)
{
    const auto& v = *static_cast<const state_values*>(p);
    auto e = vx_make_owned<c_server_to_client_event_sync_creature_state>();
    e->object_id = v.object_id;
    e->value_a = v.state;
    e->value_b = v.state_ticks;
    e->position = v.move_target;
    e->value_c = static_cast<std::uint32_t>(v.attack_ticks);
    e->value_d = v.random_seed;
    // Signed ids cross as unsigned bits and are cast back on the peer: -1 travels as 4294967295
    // and arrives as -1 again.
    e->value_e = static_cast<std::uint32_t>(v.target_id);
    e->value_f = static_cast<std::uint32_t>(v.fetch_id);
    return e;
}

vx_owned_ptr<c_server_to_client_event> make_sound(const void* p)
{
    const auto& v = *static_cast<const sound_values*>(p);
    auto e = vx_make_owned<c_server_to_client_event_play_creature_sfx>();
    e->object_id = v.object_id;
    e->value = v.kind;
    e->sound_index = v.variant;
    return e;
}

vx_owned_ptr<c_server_to_client_event> make_drag(const void* p)
{
    const auto& v = *static_cast<const drag_values*>(p);
    auto e = vx_make_owned<c_server_to_client_event_set_animal_dragging>();
    e->object_id = v.object_id;
    e->target_id = v.target_id;
    e->is_dragging = v.on;
    return e;
}

vx_owned_ptr<c_server_to_client_event> make_damage(const void* p)
{
    const auto& v = *static_cast<const damage_values*>(p);
    auto e = vx_make_owned<c_server_to_client_event_damage_character>();
    e->character_id = v.target_id;
    e->amount = v.amount;
    e->vector_b = {0.0f, 1.0f, 0.0f};
    return e;
}

} // namespace

void creature_send_state(creature_peer_events& peers, const c_scene_object_creature& creature)
{
    const state_values v{creature.object_id,   creature.state,        creature.state_ticks,
                         creature.move_target, creature.attack_ticks, creature.random_seed,
                         creature.target_id,   creature.fetch_id};
    // v lives on this stack frame, so an implementation that makes the event after the call has to
    // copy the bytes first.
    peers.to_every_peer(&make_state, &v, sizeof v);
}

void creature_send_sound(creature_peer_events& peers, std::uint32_t object_id, std::uint8_t kind,
                         std::uint8_t variant)
{
    const sound_values v{object_id, kind, variant};
    peers.to_every_peer(&make_sound, &v, sizeof v);
}

void creature_send_dragging(creature_peer_events& peers, std::uint32_t object_id, std::uint32_t target_id,
                            bool on)
{
    const drag_values v{object_id, target_id, on};
    peers.to_every_peer(&make_drag, &v, sizeof v);
}

void creature_send_damage(creature_peer_events& peers, std::uint32_t target_id, float amount)
{
    const damage_values v{target_id, amount};
    peers.to_every_peer(&make_damage, &v, sizeof v);
}

bool creature_apply_state(c_scene_object_creature& creature,
                          const c_server_to_client_event_sync_creature_state& e)
{
    // Checked before the first write, so a dropped event leaves the creature entirely as it was.
    if (e.value_a >= creature_state_count)
        return false;
    creature.state = e.value_a;
    creature.previous_state = e.value_a;
    creature.state_ticks = e.value_b;
    // One NaN or infinite coordinate keeps the old target whole; the other fields are still
    // applied and the result is still true.
    if (std::isfinite(e.position.x) && std::isfinite(e.position.y) && std::isfinite(e.position.z))
        creature.move_target = e.position;
    creature.attack_ticks = static_cast<std::int32_t>(e.value_c);
    creature.random_seed = e.value_d;
    creature.target_id = static_cast<std::int32_t>(e.value_e);
    creature.fetch_id = static_cast<std::int32_t>(e.value_f);
    return true;
}
