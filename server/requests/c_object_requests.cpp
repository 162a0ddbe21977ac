/*
 * Turns a peer's requests into live world records, queued bomb fuses or a relayed projectile
 * event. A spawn goes through fixed steps: check the request's numbers, take from the sender's
 * budget, make room under the cap, build the record with make_object, and announce it with
 * send_snapshots. That order matters, because a request dropped for its content then neither
 * spends budget nor pushes out an older object. Bombs differ in that the sender's count is checked
 * first and an excess one is refused. The records belong to the scene's registry; this class keeps
 * references to its collaborators and a count of drops.
 */
#include "server/requests/c_object_requests.h"
#include "engine/core/math/vx_mat.h"

#include "engine/core/random.h"
#include "net/messages/item_rules.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/c_request_budget.h"
#include "server/session/c_network_peer.h"
#include "server/session/c_network_session.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_door_dock.h"
#include "world/projectiles/c_projectile_list.h"
#include "world/scene/c_scene.h"
#include "world/scene/vehicle_placement.h"

#include <cmath>
#include <numbers>
#include <string>

namespace
{

// Callers run this before any distance or speed test, because a comparison such as `distance >
// limit` is false for NaN and would let the value through.
bool finite3(const auto& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// All sixteen elements are tested, so a bad rotation is caught as well as a bad translation.
bool finite_matrix(const vx_mat4d& m)
{
    for (int i = 0; i < 16; ++i)
    {
        if (!std::isfinite(m[i]))
            return false;
    }
    return true;
}

// Covers the four types that flare_record_type can return, so the flare caps count them together.
bool is_flare_type(std::int32_t type)
{
    return type == object_type_flare || type == object_type_flare_parachute ||
           type == object_type_flare_signal || type == object_type_flare_infrared;
}

// The item is tested as well as the type: a loose-ore record that holds another item neither
// counts towards the ore cap nor is removed to make room.
bool is_request_ore(const c_object_record& record)
{
    return record.type == object_type_loose_ore && record.item_data.item == item_type_ore;
}

// The voxel map of a body spans -256 to 255 on each axis.
bool voxel_inside(const vx_vec3i& voxel)
{
    // The upper end is exclusive: -256 and 255 pass, 256 does not.
    const auto inside = [](std::int32_t v) { return v >= -256 && v < 256; };
    return inside(voxel.x) && inside(voxel.y) && inside(voxel.z);
}

} // namespace

vx_mat4d launch_transform(const vx_vec3d& position, const vx_vec3& velocity)
{
    vx_mat4d transform;
    // A zero vector has no direction to normalise, so the rotation is left as it was constructed.
    if (velocity.length_squared() > 0.0f)
    {
        vx_vec3 direction = velocity;
        direction.normalise();
        transform.set_rotation(vx_mat3_rotation_z_to(direction));
    }
    transform.set_translation(position);
    return transform;
}

// The order of the tests decides. Without flag_a the type is 57 whatever the other flags say, and
// flag_f then outranks flag_b: a, b and f set give 68, a and b give 62, and a alone gives 63.
std::int32_t flare_record_type(const c_client_to_server_request_launch_flare& request)
{
    if (!request.flag_a)
        return object_type_flare;
    if (request.flag_f)
        return object_type_flare_infrared;
    return request.flag_b ? object_type_flare_parachute : object_type_flare_signal;
}

// The session, scene and budget are held by reference and must outlive this object.
c_object_requests::c_object_requests(c_network_session& session, c_scene& scene, c_request_budget& budget)
    : m_session(session), m_scene(scene), m_budget(budget), m_log(session.log())
{
}

// Returns nothing so that a caller can write `return drop(...)` and leave in one statement. The
// counter rises on each call, even when the rate limit keeps the line out of the log. Requests
// that the budget turns down return without coming here.
void c_object_requests::drop(const c_network_peer& sender, std::string_view request, std::string_view reason)
{
    ++m_dropped;
    m_log.write(std::string("object request: ") + std::string(request),
                "[WARNING] Peer " + std::to_string(sender.peer_id) + " (" +
                    std::string(sender.name().view()) + ") " + std::string(request) +
                    " dropped: " + std::string(reason));
}

c_object_record& c_object_requests::make_object(const vx_mat4d& transform, std::int32_t type,
                                                const std::function<void(c_object_record&)>& fill)
{
    c_object_registry& objects = m_scene.objects;
    c_object_record& record =
        objects.create_record_unindexed(transform, static_cast<e_dynamic_object_type>(type));
    // Fields set after this call would come too late for the live object, which is built from the
    // record on the next line.
    fill(record);
    objects.make_live_object(record);
    // Both transforms get the same value, since a previous one that differed would read as
    // movement during the object's first tick.
    record.live_object->transform = transform;
    record.live_object->transform_previous = transform;
    // Joining the live list comes last, so a walk over live_records() meets the record only once
    // it is filled and has its live object.
    objects.add_live(record);
    return record;
}

// Runs before the new record exists, so the limit is compared with the older ones alone. With a
// limit of 32, 31 matches leave everything in place; at 32 the first is marked, and the new object
// brings the unmarked count back to 32. One call marks one record at most.
void c_object_requests::make_room(const std::function<bool(const c_object_record&)>& is_kind,
                                  std::uint32_t limit)
{
    c_object_record* first = nullptr;
    std::uint32_t count = 0;
    for (c_object_record* record : m_scene.objects.live_records())
    {
        // A marked record can still be in the live list. Counting it would push out a further
        // object needlessly, and picking it again would free no place.
        if (record->is_removed || !is_kind(*record))
            continue;
        if (first == nullptr)
            first = record;
        ++count;
    }
    // The null test matters for a limit of 0 with no match, where the count reaches the limit but
    // there is nothing to mark.
    if (count >= limit && first != nullptr)
        first->mark_removed();
}

void c_object_requests::send_snapshots(c_object_record& record)
{
    for (c_network_peer* peer : m_session.joined())
    {
        // A peer that has no update message under construction gets no event from this call.
        if (peer->local_flag != 0 || peer->update_message == nullptr)
            continue;
        // The event is made inside the loop because the peer's list takes ownership of it, so one
        // event cannot serve two peers.
        auto event = vx_make_owned<c_server_to_client_event_add_object>();
        event->object_id = record.id;
        // When the snapshot cannot be written, the unfinished event is discarded and the loop goes
        // on to the next peer.
        if (!record.write_binary_snapshot(event->object_data))
            continue;
        peer->update_message->events.push_back(std::move(event));
    }
}

void c_object_requests::launch_flare(const c_network_peer& sender,
                                     const c_client_to_server_request_launch_flare& request)
{
    if (!finite3(request.position) || !finite3(request.velocity) || !std::isfinite(request.value))
        return drop(sender, "flare", "a value is not finite");
    // Peer 0 is the server's own client: it skips the checks in refuse_player_flare and the cap
    // per player.
    const bool player = sender.peer_id != 0;
    if (player)
    {
        const std::string_view refusal = refuse_player_flare(sender, request);
        if (!refusal.empty())
            return drop(sender, "flare", refusal);
    }
    if (!m_budget.take_object_spawn(sender))
        return;
    // Flares of the server's own client carry no owner, so they count towards the common cap but
    // never towards a player's own.
    const std::uint16_t owner = player ? sender.peer_id : projectile_owner_none;
    // The player's own cap is applied before the common one. Suppose 32 flares are live and 8 are
    // the sender's: its own first one is marked here, the common pass then counts 31, and nobody
    // else's flare is removed. In the reverse order another player could lose one.
    if (player)
        make_room([owner](const c_object_record& r)
                  { return is_flare_type(r.type) && r.flare_owner_peer_id == owner; },
                  flares_per_player_limit);
    make_room([](const c_object_record& r) { return is_flare_type(r.type); }, flare_limit);
    c_object_record& record =
        make_object(launch_transform(request.position, request.velocity), flare_record_type(request),
                    [&](c_object_record& r)
                    {
                        r.flare_color = request.color;
                        r.flare_smoke = request.flag_c;
                        r.flare_parachute = request.flag_d;
                        r.flare_infrared = request.flag_e;
                        r.flare_state = flare_state_new;
                        r.movable_velocity = request.velocity;
                        r.flare_owner_peer_id = owner;
                    });
    send_snapshots(record);
    // Without flag_a the snapshot is all that peers are told. With it a launch event follows,
    // which also carries the request's `value`; that is not stored in the record.
    if (!request.flag_a)
        return;
    m_session.for_each_joined_update(
        [&](c_server_to_client_event_list& events)
        {
            auto event = vx_make_owned<c_server_to_client_event_launch_flare>();
            event->position = request.position;
            event->velocity = request.velocity;
            event->value = request.value;
            events.push_back(std::move(event));
        });
}

// The reasons are string literals, so the returned view stays valid after the call.
std::string_view
c_object_requests::refuse_player_flare(const c_network_peer& sender,
                                       const c_client_to_server_request_launch_flare& request) const
{
    // As flag_a without flag_b is refused, a player's request can yield types 57, 62 and 68 but
    // never 63.
    if (request.flag_a && !request.flag_b)
        return "a vehicle launcher's flare comes only from the server";
    const c_object_record* character = sender.character;
    // A character counts as living while this tick count is above zero. The null test also
    // protects the position() call below.
    if (character == nullptr || character->pseudo_incapacitated_ticks <= 0)
        return "no living character";
    // Until a first transform has arrived, the peer's world position says nothing, so the
    // character record's own position stands in.
    const vx_vec3d at = sender.transform_received != 0 ? sender.world_position : character->position();
    // The bound is inclusive: a start exactly 3.0 away is accepted.
    if (request.position.distance(at) > flare_reach)
        return "it starts out of the character's reach";
    if (request.velocity.length() > flare_speed_limit)
        return "it flies too fast";
    return {};
}

void c_object_requests::launch_glowstick(const c_network_peer& sender,
                                         const c_client_to_server_request_launch_glowstick& request)
{
    if (!finite3(request.position) || !finite3(request.velocity))
        return drop(sender, "glow stick", "a value is not finite");
    if (!m_budget.take_object_spawn(sender))
        return;
    // This cap is shared by all senders, so one peer's new stick can remove another's.
    make_room([](const c_object_record& r) { return r.type == object_type_glow_stick; }, glow_stick_limit);
    c_object_record& record =
        make_object(launch_transform(request.position, request.velocity), object_type_glow_stick,
                    [&](c_object_record& r)
                    {
                        r.flare_color = request.color;
                        r.lifespan = glow_stick_lifespan;
                        r.movable_velocity = request.velocity;
                    });
    send_snapshots(record);
}

void c_object_requests::spawn_grenade(const c_network_peer& sender,
                                      const c_client_to_server_request_spawn_grenade& request)
{
    if (!finite3(request.position) || !finite3(request.velocity))
        return drop(sender, "grenade", "a value is not finite");
    if (!m_budget.take_object_spawn(sender))
        return;
    // As with glow sticks, the cap is common to all senders and the first unmarked grenade makes
    // way.
    make_room([](const c_object_record& r) { return r.type == object_type_grenade; }, grenade_limit);
    c_object_record& record =
        make_object(launch_transform(request.position, request.velocity), object_type_grenade,
                    [&](c_object_record& r) { r.movable_velocity = request.velocity; });
    send_snapshots(record);
}

void c_object_requests::spawn_ore(const c_network_peer& sender,
                                  const c_client_to_server_request_spawn_coal& request)
{
    if (!finite3(request.position) || !finite3(request.velocity))
        return drop(sender, "loose ore", "a value is not finite");
    // Checked before the amount is used as an ore kind, which selects the lifespan below.
    if (request.amount >= ore_type_count)
        return drop(sender, "loose ore", "the ore type is not 0 to 11");
    // Ore draws on its own allowance, not on the one that flares, glow sticks, grenades and bombs
    // share.
    if (!m_budget.take_ore_spawn(sender))
        return;
    make_room(is_request_ore, loose_ore_limit);
    constexpr float pi = std::numbers::pi_v<float>;
    // Three draws, in the order of the angles.
    const float a = random_float(-pi, pi);
    const float b = random_float(-pi, pi);
    const float c = random_float(-pi, pi);
    vx_mat4d transform;
    // The draws are separate statements because C++ does not fix the order in which arguments are
    // evaluated; drawn inside this call, the same random sequence could give different angles.
    transform.set_rotation(vx_mat3_from_euler(a, b, c));
    transform.set_translation(request.position);
    c_object_record& record = make_object(transform, object_type_loose_ore,
                                          [&](c_object_record& r)
                                          {
                                              r.item_data = c_inventory_slot::construct_item(item_type_ore);
                                              // The amount is the ore's kind as well as its uses.
                                              const auto kind = static_cast<std::int32_t>(request.amount);
                                              // Replaces the uses that construct_item set. An
                                              // amount of 3, for example, gives an item with 3
                                              // uses and the lifespan of kind 3.
                                              r.item_data.uses = kind;
                                              r.lifespan =
                                                  static_cast<std::int32_t>(ore_lifespan_for_kind(kind));
                                              r.movable_velocity = request.velocity;
                                          });
    send_snapshots(record);
}

void c_object_requests::place_bomb(const c_network_peer& sender,
                                   const c_client_to_server_request_place_bomb& request)
{
    if (!finite_matrix(request.transform))
        return drop(sender, "bomb", "its transform is not finite");
    // Counts the sender's bombs that are not marked for removal, so a bomb on its way out already
    // frees its place.
    std::uint32_t own = 0;
    for (const c_object_record* record : m_scene.objects.live_records())
    {
        if (!record->is_removed && record->type == dynamic_object_type_bomb &&
            record->bomb_owner_peer_id == sender.peer_id)
            ++own;
    }
    if (own >= bombs_per_owner_limit)
        return drop(sender, "bomb", "the sender has placed as many bombs as it may");

    vx_mat4d world;
    std::uint32_t collision_flags = bomb_collision_flags_attached;
    // Chooses what the request's transform is relative to. A vehicle body needs both ids, so a
    // vehicle id with a body index of -1 falls through to `value`: there -1 means a free bomb, and
    // anything else is the id of an object record.
    if (request.vehicle_id != -1 && request.body_index != -1)
    {
        const vehicle_registry_record* vehicle =
            m_scene.vehicle_registry.find(static_cast<std::uint32_t>(request.vehicle_id));
        const vehicle_local_entry* entry = vehicle != nullptr ? vehicle->entry : nullptr;
        if (entry == nullptr || !entry->is_ready() || !entry->vehicle)
            return drop(sender, "bomb", "the vehicle is not loaded");
        const c_scene_vehicle_body* body = entry->vehicle->find_body_by_id(request.body_index);
        if (body == nullptr || body->physics_object == nullptr)
            return drop(sender, "bomb", "the body is missing or has no physics body");
        if (request.is_attached)
        {
            c_scene_vehicle_component_base* component =
                voxel_inside(request.local_position) ? body->get_component_at_voxel(request.local_position)
                                                     : nullptr;
            if (component == nullptr ||
                (component->as_door() == nullptr && component->as_door_dock() == nullptr))
                return drop(sender, "bomb", "no door at the voxel");
            // No door carries a physics body of its moving part yet.
            return drop(sender, "bomb", "the door has no moving body");
        }
        // The request's transform is local to the body and is carried into the world by where the
        // body is now. With an unrotated body at (100, 0, 0), a local translation of (0, 1, 0)
        // places the bomb at (100, 1, 0).
        world = vx_mat4d::product(body->physics_object->get_transform(), request.transform);
    }
    else if (request.value == -1)
    {
        world = request.transform;
        collision_flags = bomb_collision_flags_free;
    }
    else
    {
        // Here `value` names another object; its physics body plays the part that the vehicle body
        // plays above.
        const c_object_record* target =
            m_scene.objects.find_record(static_cast<std::uint32_t>(request.value));
        if (target == nullptr || !target->live_object || target->live_object->physics_object == nullptr)
            return drop(sender, "bomb", "the object is missing or has no physics body");
        world = vx_mat4d::product(target->live_object->physics_object->get_transform(), request.transform);
    }
    // Tested again after the product, since two finite matrices can still overflow when multiplied
    // and the body's transform was not checked before.
    if (!finite_matrix(world) || !vehicle_position_in_map(world.translation()))
        return drop(sender, "bomb", "its placement is not finite or outside the map");
    if (!m_budget.take_object_spawn(sender))
        return;

    // The record says what the bomb sticks to before it goes live: its live object waits for that
    // vehicle body or object and sticks in the tick's bomb pass.
    c_object_record& record =
        make_object(world, dynamic_object_type_bomb,
                    [&](c_object_record& r)
                    {
                        r.bomb_collision_flags = collision_flags;
                        r.bomb_vehicle_id = request.vehicle_id;
                        r.bomb_body_id = request.body_index;
                        r.bomb_component = request.is_attached;
                        r.bomb_component_voxel = request.local_position;
                        r.bomb_unique_id = request.value;
                        // The cap above and detonate_bombs both find a sender's bombs by this id.
                        r.bomb_owner_peer_id = sender.peer_id;
                        r.item_data = c_inventory_slot::construct_item(bomb_item_type);
                        r.item_data.uses = 1;
                        // For a bomb on a body or object this is the offset within that anchor's
                        // frame. For a free bomb it equals the world position, narrowed to float,
                        // while the record's transform keeps the doubles.
                        const vx_vec3d offset = request.transform.translation();
                        r.bomb_body_offset = {static_cast<float>(offset.x), static_cast<float>(offset.y),
                                              static_cast<float>(offset.z)};
                    });
    send_snapshots(record);
}

void c_object_requests::detonate_bombs(const c_network_peer& sender)
{
    vx_ring_array<bomb_fuse>& fuses = m_scene.bomb_fuses;
    // Starts at 0 on each call and grows only for bombs queued by this call. With three bombs of
    // which one is already waiting, the other two get delays of 0 and 10.
    std::int32_t delay = 0;
    for (const c_object_record* record : m_scene.objects.live_records())
    {
        if (record->is_removed || record->type != dynamic_object_type_bomb ||
            record->bomb_owner_peer_id != sender.peer_id)
            continue;
        // A bomb waits in the queue once, however often its owner asks.
        if (std::any_of(fuses.begin(), fuses.end(),
                        [&](const bomb_fuse& fuse) { return fuse.object_id == record->id; }))
            continue;
        // The fuse keeps the record's id and not a pointer, so it does not dangle if the bomb is
        // removed while it waits.
        fuses.push_back({record->id, delay, sender.peer_id});
        delay += static_cast<std::int32_t>(detonation_delay_step);
    }
}

void c_object_requests::spawn_projectile(const c_network_peer& sender,
                                         const c_client_to_server_request_spawn_projectile& request)
{
    // Compared as unsigned numbers, so the upper bound alone is enough: a negative value would
    // convert to a huge one and be refused.
    if (request.kind >= static_cast<std::uint32_t>(projectile_kind_count) ||
        request.variant >= static_cast<std::uint32_t>(projectile_damage_count))
        return drop(sender, "projectile", "its kind or variant is unknown");
    if (!finite3(request.position) || !finite3(request.velocity) || !finite3(request.vector))
        return drop(sender, "projectile", "a value is not finite");
    if (!m_budget.take_projectile(sender))
        return;
    // A sender can disown a projectile but not blame another peer. If peer 5 names 9 as the owner,
    // 5 is relayed; if it names 0xFFFF, none is.
    const std::uint16_t owner =
        request.owner_peer_id == projectile_owner_none ? projectile_owner_none : sender.peer_id;
    m_session.for_each_joined_update(
        [&](c_server_to_client_event_list& events)
        {
            auto event = vx_make_owned<c_server_to_client_event_spawn_projectile>();
            event->value_a = request.kind;
            event->value_b = request.variant;
            event->position = request.position;
            event->velocity = request.velocity;
            event->vector = request.vector;
            event->value_c = owner;
            events.push_back(std::move(event));
        });
}
