/*
 * Lets handheld items act on the scene: ropes, hoses, sprays, radios, transponders, whistles and
 * noises. Radio relays and sprays run in rounds: the begin call clears every is_named mark, a call
 * for a holder sets that holder's mark again, and the end call drops the entries left unmarked, so
 * the order begin, holders, end must be kept. Relay and transponder records are shared with the
 * scene's lists, so a write through a handle shows there too. Messages to peers go through
 * m_session and are left out when it is null.
 */
#include "game/logic/scene_handheld_world.h"
#include "world/characters/creatures/creature_events.h"
#include "world/scene/scene_creatures.h"

#include "engine/core/math/vx_vec.h"
#include "game/logic/creature_tick.h"
#include "net/messages/server_to_client_events.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_rope_hook.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"
#include "world/objects/ropes/c_scene_ropes.h"
#include "world/objects/ropes/rope_record.h"
#include "world/scene/c_scene.h"
#include "world/scene/c_scene_peer_session.h"

#include <algorithm>
#include <cmath>

float scene_handheld_world::radiation_at(const vx_vec3d& position)
{
    return m_scene.layers.radiation_at(position);
}

// Puts the first rope waiting for this character's peer into the character's hand and tells
// whether there was one. A rope waits when nobody holds it, it is not due for destruction, it
// carries the peer's id and its anchor_b names no vehicle. Active ropes are tried before inactive
// ones.
bool scene_handheld_world::take_waiting_rope(c_scene_object_character& character)
{
    const std::uint16_t peer = character.rope_peer_id();
    if (peer == c_scene_object_character::no_peer)
        return false;
    c_scene_ropes& ropes = m_scene.ropes;
    for (rope_list* list : {&ropes.active, &ropes.inactive})
    {
        for (std::uint32_t i = 0; i < list->size(); ++i)
        {
            rope_record* rope = list->at(i).get();
            // A rope with a hand end: its far anchor names no vehicle.
            if (rope == nullptr || rope->held_by != nullptr || rope->deferred_destroy_flag ||
                rope->character_peer_id != peer || rope->anchor_b.vehicle_id != 0)
                continue;
            // The hook is found afresh from the vehicle id and voxel position, not taken from the
            // anchor's component pointer. Each lookup passes null on to the next, so the single
            // hook test below covers a missing vehicle, component or hook.
            vehicle_local_entry* entry = m_scene.vehicles.get_entry(rope->anchor_a.vehicle_id);
            c_scene_vehicle* vehicle =
                entry != nullptr && entry->is_ready_with_bodies() ? entry->vehicle.get() : nullptr;
            c_scene_vehicle_component_base* component =
                vehicle != nullptr ? vehicle->find_component_at_voxel(rope->anchor_a.voxel_pos) : nullptr;
            c_scene_vehicle_component_rope_hook* hook =
                component != nullptr ? component->as_rope_hook() : nullptr;
            // Attaching stands last in the condition, so it runs only with a hook in hand. When it
            // fails, the rope stays in its list and the search goes on.
            if (hook == nullptr || !ropes.attach_rope_to_character(m_scene.rope_resources, &m_scene.physics,
                                                                   vehicle, hook, &character, rope))
                continue;
            // A held rope is an active one.
            if (list == &ropes.inactive)
                ropes.active.push_back(list->erase_at(i));
            // Leaving at once also ends the walk before i is used again on a list that erase_at
            // may just have shortened.
            return true;
        }
    }
    return false;
}

void scene_handheld_world::for_each_loose_item(const std::function<void(c_object_record&)>& visit)
{
    const vx_ring_array<c_object_record*>& live = m_scene.objects.live_records();
    // The walk goes over the live list itself, not a copy, so a visitor that adds or removes live
    // records changes what the walk still meets.
    for (std::uint32_t i = 0; i < live.size(); ++i)
    {
        c_object_record* record = live.at(i);
        if (record != nullptr && !record->is_removed_or_transient() &&
            (record->type == dynamic_object_type_equipment || record->type == dynamic_object_type_bomb))
            visit(*record);
    }
}

void scene_handheld_world::call_whistle_creatures(c_scene_object_character& whistler, e_whistle_call call,
                                                  bool is_authority)
{
    if (!is_authority || call == e_whistle_call::none)
        return;
    const vx_vec3d origin = whistler.position();
    const vx_ring_array<c_object_record*>& live = m_scene.objects.live_records();
    for (std::uint32_t i = 0; i < live.size(); ++i)
    {
        c_object_record* record = live.at(i);
        if (record == nullptr || record->type != dynamic_object_type_creature || !record->live_object)
            continue;
        c_scene_object_creature* creature = record->live_object->as_creature();
        // Distance is tested before creature_obey_whistle, so a creature out of reach is never
        // asked to obey. The comparison is negated, which makes a NaN distance count as out of
        // reach. Any call that gets this far and is not come is passed on as false.
        if (creature == nullptr ||
            !(vx_vec3d_distance_squared(creature->transform.translation(), origin) < whistle_reach_squared) ||
            !creature_obey_whistle(*creature, call == e_whistle_call::come, whistler.logic_state.object_id))
            continue;
        // The creature has already obeyed at this point; without a session only the sending is
        // skipped, and state_sent keeps its value.
        if (m_session == nullptr)
            continue;
        scene_creature_peers peers(m_session);
        creature_send_state(peers, *creature);
        creature->state_sent = true;
    }
}

float scene_handheld_world::transponder_strength(const vx_vec3d& position)
{
    float strongest = 0.0f;
    const auto& transponders = m_scene.layers.transponders;
    for (std::uint32_t i = 0; i < transponders.size(); ++i)
    {
        const transponder_record* transponder = transponders.at(i).get();
        if (transponder == nullptr || !transponder->is_transmitting)
            continue;
        const double distance = std::sqrt(vx_vec3d_distance_squared(position, transponder->position));
        // Strength falls with distance: 2 at distance 0, 1 at 50 and 0.5 at 150. The added 0.5
        // keeps the divisor above zero when both positions are the same.
        const float strength = static_cast<float>(1.0 / (distance * 0.01 + 0.5));
        // A NaN position is passed over, so the result stays between 0 and 2, with 0 when nothing
        // transmits.
        if (std::isfinite(strength))
            strongest = std::max(strongest, strength);
    }
    return strongest;
}

std::int32_t scene_handheld_world::clock_ticks()
{
    return m_scene.clock.total_ticks;
}

void scene_handheld_world::send_locator_pulse(std::uint16_t holder_peer_id)
{
    if (m_session == nullptr)
        return;
    for_each_peer(*m_session,
                  [&](c_scene_peer& peer)
                  {
                      if (peer.is_host())
                          return;
                      // A new event is made for each peer, because ownership of it moves into that
                      // peer's queue.
                      auto event = vx_make_owned<c_server_to_client_event_transponder_locator_pulse>();
                      event->peer_id = holder_peer_id;
                      peer.append_update_event(std::move(event));
                  });
}

vx_shared_ptr<transponder_record> scene_handheld_world::add_transponder(std::uint32_t object_id)
{
    auto handle = vx_make_shared<transponder_record>();
    // Not a vehicle's: the object's id stands in the body field, vehicle 0.
    handle->body_id = object_id;
    // The list and the caller share one record, so position and is_transmitting set through the
    // returned handle are what transponder_strength reads.
    m_scene.layers.transponders.push_back(handle);
    return handle;
}

void scene_handheld_world::release_transponder(vx_shared_ptr<transponder_record>& handle)
{
    auto& transponders = m_scene.layers.transponders;
    for (std::uint32_t i = 0; i < transponders.size(); ++i)
    {
        // The entry is matched by the record's address, and the loop stops after the first match
        // because erasing shifts the entries behind it.
        if (transponders.at(i).get() == handle.get())
        {
            (void)transponders.erase_at(i);
            break;
        }
    }
    // The handle is passed by reference, so this empties the caller's own variable. It comes after
    // the search, which still needs the record's address.
    handle = {};
}

vx_shared_ptr<radio_record> scene_handheld_world::add_radio_transmitter()
{
    return m_scene.layers.add_radio_transmitter();
}

vx_shared_ptr<radio_record> scene_handheld_world::add_radio_receiver()
{
    return m_scene.layers.add_radio_receiver();
}

void scene_handheld_world::begin_radio_voices()
{
    for (radio_voice_relay& entry : m_radio_relays)
        entry.is_named = false;
}

// Keeps one relay for each holder, made on the first call that has voices and refilled on later
// ones.
void scene_handheld_world::radio_voices(std::uint32_t holder_object_id, std::uint16_t holder_peer_id,
                                        const vx_vec3d& position, const vx_ring_array<std::uint32_t>& voices)
{
    auto found = std::find_if(m_radio_relays.begin(), m_radio_relays.end(),
                              [&](const radio_voice_relay& entry)
                              { return entry.holder_object_id == holder_object_id; });
    if (voices.empty())
    {
        // A holder without voices loses the entry right here, without waiting for
        // end_radio_voices.
        if (found != m_radio_relays.end())
            m_radio_relays.erase(found);
        return;
    }
    if (found == m_radio_relays.end())
    {
        radio_voice_relay entry;
        entry.holder_object_id = holder_object_id;
        entry.relay = vx_make_shared<voice_relay_record>();
        m_scene.voice_relays.push_back(entry.relay);
        m_radio_relays.push_back(std::move(entry));
        // push_back may move the vector's storage and make the old iterator invalid, so found is
        // taken again from the end.
        found = m_radio_relays.end() - 1;
    }
    voice_relay_record& relay = *found->relay;
    // The ids are rebuilt on each call, so a voice that is no longer passed in drops out of the
    // relay.
    relay.peer_ids.clear_keeping_storage();
    for (const std::uint32_t voice : voices)
        relay.peer_ids.push_back(voice);
    relay.range = radio_voice_range;
    relay.attenuation = 0.0f;
    relay.position = {static_cast<float>(position.x), static_cast<float>(position.y),
                      static_cast<float>(position.z)};
    // 0xFFFF stands for a holder without a peer and is stored as -1; any other id, such as 7, is
    // stored unchanged.
    relay.holder_peer_id = holder_peer_id == 0xFFFF ? -1 : holder_peer_id;
    found->is_named = true;
}

void scene_handheld_world::end_radio_voices()
{
    // The world's list lets go of a relay once only it holds the record.
    std::erase_if(m_radio_relays, [](const radio_voice_relay& entry) { return !entry.is_named; });
}

namespace
{

// The most a hose draws out of its network in one tick.
constexpr float hose_draw_limit = 1.0f;
// Hook kinds whose fluid port feeds a hose.
constexpr std::uint32_t hook_kind_hose = 1;
constexpr std::uint32_t hook_kind_winch = 3;

// The hook at the vehicle end of a rope.
c_scene_vehicle_component_rope_hook* rope_hook_of(const rope_record& rope)
{
    // anchor_a wins when both ends have a component, so a rope between two hooks gives the first
    // one. The result is null when neither end has one.
    return rope.anchor_a.component != nullptr ? rope.anchor_a.component : rope.anchor_b.component;
}

} // namespace

void scene_handheld_world::begin_sprays()
{
    for (holder_spray& entry : m_sprays)
        entry.is_named = false;
}

void scene_handheld_world::spray(std::uint32_t holder_object_id, const vx_vec3d& nozzle,
                                 const vx_vec3& velocity)
{
    // Entries are found by the holder's object id, so a holder that sprays in successive rounds
    // keeps extending the same strip.
    auto found =
        std::find_if(m_sprays.begin(), m_sprays.end(),
                     [&](const holder_spray& entry) { return entry.holder_object_id == holder_object_id; });
    if (found == m_sprays.end())
    {
        holder_spray entry;
        entry.holder_object_id = holder_object_id;
        // A full set refuses the strip; the holder then sprays nothing until it stops.
        entry.strip = particle_strip_set_add_strip(m_scene.spray_strips, 1);
        m_sprays.push_back(std::move(entry));
        found = m_sprays.end() - 1;
    }
    if (found->strip)
        particle_strip_extend(*found->strip, nozzle, velocity, spray_point_size, 0, 0xFFFFFFFFu);
    // The mark is set even without a strip: the entry then outlives end_sprays, and a refused
    // strip is not asked for again on the next call.
    found->is_named = true;
}

void scene_handheld_world::end_sprays()
{
    // Letting go of a handle finishes its strip, whose points then fly off.
    std::erase_if(m_sprays, [](const holder_spray& entry) { return !entry.is_named; });
}

hose_draw scene_handheld_world::draw_hose(c_scene_object_character& character, const vx_vec3d& nozzle)
{
    hose_draw draw;
    const rope_record* rope = character.held_rope();
    c_scene_vehicle_component_rope_hook* hook = rope != nullptr ? rope_hook_of(*rope) : nullptr;
    // Holding a rope is not enough: its hook must be of one of the two kinds and have a linked
    // fluid port. Otherwise the draw goes back as it was built, with is_connected not set here.
    if (hook == nullptr || (hook->hook_kind() != hook_kind_hose && hook->hook_kind() != hook_kind_winch) ||
        !hook->fluid_port.is_linked())
        return draw;
    draw.is_connected = true;
    const double depth = m_scene.ocean.surface_height_at(nozzle) - nozzle.y;
    // Depth is positive below the surface: with the surface at 0 and the nozzle at -3 it is 3. A
    // nozzle above the water, or a height that is not finite, gives 0.
    draw.depth = std::isfinite(depth) && depth > 0.0 ? static_cast<float>(depth) : 0.0f;
    // Voxel indexes are scaled by 0.25, so index 6 becomes 1.5. The same point serves the pressure
    // reading and the exchange.
    const vx_vec3 point{static_cast<float>(hook->voxel_position.x) * 0.25f,
                        static_cast<float>(hook->voxel_position.y) * 0.25f,
                        static_cast<float>(hook->voxel_position.z) * 0.25f};
    // Pressure is read before the exchange, so it shows the network as it was before this draw.
    draw.pressure = hook->fluid_port.pressure_at(point);
    // What leaves the network is sprayed: the hose keeps nothing and lets nothing in.
    c_fluid_contents sprayed;
    c_fluid_contents moved;
    // sprayed starts empty on every call and is dropped at the end, which takes the drawn fluid
    // out of the world. moved reports what was exchanged.
    hook->fluid_port.exchange_with_tank(point, sprayed, hose_draw_limit, draw.depth, 1.0f, true, false,
                                        fluid_type_mask_all, moved);
    // The flow is the total volume over all fluid types, not that of a single one.
    draw.flow = moved.vol_total;
    return draw;
}

c_component_definition* scene_handheld_world::remote_seat_definition()
{
    return m_scene.definitions.find_by_name(vx_string("seat"));
}

bool scene_handheld_world::heard_sounds_empty()
{
    // These are the same noise points that scene_creature_world gives to creatures as heard
    // sounds.
    return m_scene.layers.noise_points.empty();
}

void scene_handheld_world::add_heard_sound(const vx_vec3d& position, float reach)
{
    m_scene.layers.add_noise(position, reach);
}
