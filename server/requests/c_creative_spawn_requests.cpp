/*
 * Makes characters, animals and creatures on a client's request, sends fish out as events and lets
 * a live creature be petted. The spawns that create records check their input first, then ask
 * room_for, then create the record and hand it to note_spawned, which keeps a list of ids for each
 * kind within the world limit. Asking room_for first matters because it also drops the ids of
 * objects that are gone. Fish get no record and are not counted.
 */
#include "server/requests/c_creative_spawn_requests.h"

#include "definitions/inventory_item_table.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/random.h"
#include "net/messages/server_to_client_event_pushes.h"
#include "server/session/c_network_session.h"
#include "world/characters/c_character_inventory.h"
#include "world/characters/creature_kind.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/creatures/creature_events.h"
#include "world/characters/creatures/creature_tick_context.h"
#include "world/scene/c_scene.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

// A quarter turn in single precision, used as a double.
constexpr double quarter_turn = static_cast<double>(1.5707963705062866f);
// The large kind-0 animal: above this size it may exist once, and comes with three young.
constexpr float large_animal_size = 10.0f;
// The number of entries feeds into the places a large animal asks for. The sizes all lie below
// large_animal_size, so a young one never counts as the large animal that blocks the next.
constexpr std::array<float, 3> young_sizes = {0.5f, 1.0f, 1.5f};
constexpr float young_spread = 100.0f;

// Every joined peer with an update this tick, peer 0 included.
class session_creature_peers final : public creature_peer_events
{
public:
    explicit session_creature_peers(c_network_session& session) : m_session(session) {}
    void to_every_peer(maker make, const void* values, std::size_t) override
    {
        // The maker runs once per peer, so each event list gets an event of its own. A peer
        // without an update message is passed over and not served later.
        for (c_network_peer* peer : m_session.joined())
        {
            if (peer->update_message != nullptr)
                peer->update_message->events.push_back(make(values));
        }
    }

private:
    c_network_session& m_session;
};

// Callers must have tested finite_size first: std::clamp hands NaN back unchanged, because
// comparisons with NaN are false.
float clamped_size(float size)
{
    return std::clamp(size, creative_spawn_size_min, creative_spawn_size_max);
}

bool finite_size(float size)
{
    return std::isfinite(size);
}

} // namespace

// Reserves the whole limit for each kind. As note_spawned never lets a list grow past it, adding
// an id later does not reallocate.
c_creative_spawn_requests::c_creative_spawn_requests(c_network_session& session, c_scene& scene)
    : m_session(session), m_scene(scene), m_log(session.log())
{
    for (std::vector<std::uint32_t>& ids : m_spawned)
        ids.reserve(creative_spawn_world_limit);
}

void c_creative_spawn_requests::refuse(const c_network_peer& sender, const char* what, const char* reason)
{
    ++m_refused;
    (void)m_log.write(what, std::string("Dropped ") + what + " of peer " + std::to_string(sender.peer_id) +
                                " (" + std::string(sender.name().view()) + "): " + reason);
}

// More than a query: it first erases ids whose record is missing or marked removed, which frees
// their places. The full count must fit, so with 3 places left a request for 4 is refused and not
// made in part. Nothing is set aside here; a place is taken when note_spawned adds the id.
bool c_creative_spawn_requests::room_for(e_spawn_kind kind, std::uint32_t count)
{
    std::vector<std::uint32_t>& ids = m_spawned[kind];
    std::erase_if(ids,
                  [&](std::uint32_t id)
                  {
                      const c_object_record* record = m_scene.objects.find_record(id);
                      return record == nullptr || record->is_removed;
                  });
    return ids.size() + count <= creative_spawn_world_limit;
}

// A null record takes no place, so the result of a creation can be passed in directly without a
// check.
void c_creative_spawn_requests::note_spawned(e_spawn_kind kind, const c_object_record* record)
{
    if (record != nullptr && m_spawned[kind].size() < creative_spawn_world_limit)
        m_spawned[kind].push_back(record->id);
}

// Leaves stale ids in m_spawned alone, since is_match passes over missing and removed records. The
// caller's match runs last and therefore only sees existing animal records.
template <typename Match>
bool c_creative_spawn_requests::animal_exists(Match&& match) const
{
    const auto is_match = [&](const c_object_record* record)
    {
        return record != nullptr && !record->is_removed && record->type == dynamic_object_type_animal &&
               match(*record);
    };
    for (const c_object_record* record : m_scene.objects.live_records())
    {
        if (record->live_object != nullptr && is_match(record))
            return true;
    }
    // Those made here and not live yet count as well: two requests in one tick make no pair.
    return std::any_of(m_spawned[spawn_kind_animal].begin(), m_spawned[spawn_kind_animal].end(),
                       [&](std::uint32_t id) { return is_match(m_scene.objects.find_record(id)); });
}

// Item type 0 stands for no item; other types must be in the item table, which is checked before
// the record exists so that a refusal leaves no character behind. The masks on value_c and value_a
// clear the top bit to keep the signed casts from going negative: 0xFFFFFFFF becomes 2147483647.
void c_creative_spawn_requests::spawn_character(
    const c_network_peer& sender, const c_client_to_server_request_debug_spawn_character& request)
{
    const bool with_item = request.item_type != 0;
    if (with_item && !inventory_item_is_valid(static_cast<std::int32_t>(request.item_type)))
    {
        refuse(sender, "a character spawn", "an item type outside the item table");
        return;
    }
    if (!room_for(spawn_kind_character, 1))
    {
        refuse(sender, "a character spawn", "the world holds as many spawned characters as it may");
        return;
    }
    // An AI character: clients send 0 as the outfit value.
    c_object_record& record = m_scene.objects.create_character_record(
        request.transform, {}, 1, static_cast<std::int32_t>(request.value_c & 0x7FFFFFFFu),
        static_cast<std::int32_t>(request.value_a & 0x7FFFFFFFu));
    note_spawned(spawn_kind_character, &record);
    if (!with_item)
        return;
    // The item goes into the record after its creation, with random hue and saturation and the
    // brightness fixed at 1.0.
    c_inventory_slot slot;
    set_full_item(slot, static_cast<std::int32_t>(request.item_type));
    slot.color = vx_color_from_hsv(random_float(0.0f, 1.0f), random_float(0.0f, 1.0f), 1.0f);
    record.set_inventory_slot(creative_large_item_slot, slot);
}

void c_creative_spawn_requests::spawn_animal(const c_network_peer& sender,
                                             const c_client_to_server_request_debug_spawn_animal& request)
{
    if (request.kind >= creative_animal_kind_count || !finite_size(request.size))
    {
        refuse(sender, "an animal spawn", "a kind outside the animal kinds or a size not finite");
        return;
    }
    const std::int32_t kind = static_cast<std::int32_t>(request.kind);
    const float size = clamped_size(request.size);
    // Judged by the clamped size, the one the animal will really have. The comparison is strict: a
    // kind 0 animal of size 10.0 is not large, so it brings no young and an existing large one
    // does not block it.
    const bool large = kind == 0 && size > large_animal_size;
    if (large && animal_exists([](const c_object_record& r)
                               { return r.animal_type == 0 && r.animal_scale > large_animal_size; }))
    {
        refuse(sender, "an animal spawn", "a large animal lives already");
        return;
    }
    if (kind == 4 && animal_exists([](const c_object_record& r) { return r.animal_type == 4; }))
    {
        refuse(sender, "an animal spawn", "one of that kind lives already");
        return;
    }
    // A large animal asks for 1 + 3 = 4 places at once, so it and its young are refused together
    // before any of them is created.
    const std::uint32_t count = large ? 1 + static_cast<std::uint32_t>(young_sizes.size()) : 1;
    if (!room_for(spawn_kind_animal, count))
    {
        refuse(sender, "an animal spawn", "the world holds as many spawned animals as it may");
        return;
    }
    if (large)
    {
        for (const float young : young_sizes)
        {
            // Each young one gets its own random offset of up to 100 in x and in z, while y stays
            // as requested.
            vx_mat4d at;
            at.set_rotation_z(quarter_turn);
            at.set_translation(request.transform.translation() +
                               vx_vec3d{random_float(-young_spread, young_spread), 0.0,
                                        random_float(-young_spread, young_spread)});
            note_spawned(spawn_kind_animal, m_scene.objects.create_animal_record(at, 0, young));
        }
    }
    // Kinds 0 and 1 get the same quarter turn as the young; the other kinds keep the requested
    // transform.
    vx_mat4d transform = request.transform;
    if (kind == 0 || kind == 1)
        transform.set_rotation_z(quarter_turn);
    note_spawned(spawn_kind_animal, m_scene.objects.create_animal_record(transform, kind, size));
}

void c_creative_spawn_requests::spawn_creature(const c_network_peer& sender,
                                               const c_client_to_server_request_spawn_creature& request)
{
    // The kind is capped before the cast, so a value with its top bit set cannot turn negative:
    // 0xFFFFFFFF is tested as 2147483647 and not as -1.
    if (!creature_kind_is_valid(
            static_cast<std::int32_t>(std::min<std::uint32_t>(request.kind, 0x7FFFFFFFu))) ||
        !finite_size(request.size))
    {
        refuse(sender, "a creature spawn", "a kind outside the creature table or a size not finite");
        return;
    }
    if (!room_for(spawn_kind_creature, 1))
    {
        refuse(sender, "a creature spawn", "the world holds as many spawned creatures as it may");
        return;
    }
    note_spawned(spawn_kind_creature,
                 m_scene.objects.create_creature_record(
                     request.transform, static_cast<std::int32_t>(request.kind), clamped_size(request.size)));
}

// Only an event goes out, to joined peers that have an update message at this moment. Without a
// record there is nothing for room_for to count, so the world limit does not apply.
void c_creative_spawn_requests::spawn_fish(const c_network_peer& sender,
                                           const c_client_to_server_request_spawn_fish& request)
{
    if (request.kind >= creative_fish_species_count || !finite_size(request.size))
    {
        refuse(sender, "a fish spawn", "a species outside the fish table or a size not finite");
        return;
    }
    const float size = clamped_size(request.size);
    for (c_network_peer* peer : m_session.joined())
    {
        if (peer->update_message != nullptr)
            queue_event_spawn_fish(peer->update_message->events, request.kind, request.position,
                                   request.direction, size);
    }
}

// An id that is not live or is no creature ends the call silently, without counting as a refusal.
// For a remote peer the character id in the request is overwritten with that of its own character;
// only peer 0 has its named id used.
void c_creative_spawn_requests::pet_creature(const c_network_peer& sender,
                                             const c_client_to_server_request_pet_creature& request)
{
    c_scene_object* live = m_scene.objects.find_live_object(request.creature_id);
    c_scene_object_creature* creature = live != nullptr ? live->as_creature() : nullptr;
    if (creature == nullptr)
        return;
    // A player pets with its own character; the server's own client has none and names one.
    std::uint32_t character_id = request.character_id;
    if (sender.peer_id != 0)
    {
        if (sender.character == nullptr)
        {
            refuse(sender, "a petting", "the sender has no character");
            return;
        }
        character_id = sender.character->id;
    }
    creature_tick_context context;
    context.authority = true;
    // State and target are both set before creature_send_state reads the creature, so the peers
    // are not sent what it held before the petting.
    creature->set_state_from_request(context, creature_state_petted);
    creature->set_target_id(static_cast<std::int32_t>(character_id));
    session_creature_peers peers(m_session);
    creature_send_state(peers, *creature);
}
