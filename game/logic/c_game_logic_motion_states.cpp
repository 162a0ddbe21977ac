// The motion-state broadcasts of c_game_logic.

#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "game/logic/c_game_logic.h"

#include "net/messages/server_to_client_events.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/events/c_event_logic_to_game.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace
{

constexpr std::uint32_t max_body_interval = 720;
// The test against this is a strict greater-than, so a dynamic object reaches a peer at the
// earliest 7 ticks after the last send to it.
constexpr std::uint32_t dynamic_min_ticks = 6;
constexpr double dynamic_near_distance = 20.0;
// The test against this is greater-or-equal, unlike the dynamic one, so 11 elapsed ticks are
// already enough.
constexpr std::uint32_t wildlife_min_ticks = 11;
constexpr double wildlife_near_distance = 25.0;

// The ids of the session's peers, sorted, for the departed-peer test.
class peer_id_set
{
public:
    explicit peer_id_set(c_logic_peer_session& session)
    {
        m_ids.reserve(session.peer_count());
        for (std::uint32_t i = 0; i < session.peer_count(); ++i)
        {
            m_ids.push_back(session.peer_at(i).peer_id());
        }
        // contains() does a binary search, which is only right on a sorted vector.
        std::sort(m_ids.begin(), m_ids.end());
    }

    [[nodiscard]] bool contains(std::uint16_t id) const
    {
        return std::binary_search(m_ids.begin(), m_ids.end(), id);
    }

private:
    std::vector<std::uint16_t> m_ids;
};

// A peer that receives motion states: not the host, and with an update this tick.
c_server_to_client_event_list* receiving_events(c_logic_peer& peer)
{
    return peer.is_host() ? nullptr : peer.update_events();
}

vx_quat rotation_of(const vx_mat4d& m)
{
    return vx_quat_from_mat3(m.to_mat3());
}

c_body_motion_state body_entry(std::uint8_t kind, const vx_mat4d& transform)
{
    c_body_motion_state entry;
    entry.kind = kind;
    entry.rotation = rotation_of(transform);
    entry.position = transform.translation();
    return entry;
}

// The position of the peer's entry in the list, as find_or_add_peer_entry finds or adds it.
std::uint32_t peer_entry_index(vx_ring_array<body_peer_entry>& entries, std::uint16_t peer_id)
{
    // The caller keeps an index, not a reference, so that a later step can reach the same entry
    // again. On a miss the result relies on find_or_add_peer_entry putting the new entry last.
    for (std::uint32_t i = 0; i < entries.size(); ++i)
    {
        if (entries.at(i).peer_id == peer_id)
        {
            return i;
        }
    }
    find_or_add_peer_entry(entries, peer_id);
    return entries.size() - 1;
}

// The pointer type of `made` selects the event class, and on return it points at the event now
// owned by the list, so the caller can fill in the fields that only its class has.
template <typename Event>
void append_motion(c_server_to_client_event_list& list, std::uint32_t id, const motion_state& state,
                   Event*& made)
{
    auto event = vx_make_owned<Event>();
    event->object_id = id;
    event->sequence = state.tick;
    event->position = state.position;
    event->rotation = vx_quat_from_mat3(state.rotation);
    // Must be read before the move below, which leaves `event` empty.
    made = event.get();
    list.push_back(std::move(event));
}

} // namespace

// The tolerance grows with the interval, so slow drift is not sent often. For an interval of 10 a
// body must shift by more than 0.02 or have an axis tip move by more than 0.01; a difference
// exactly at the limit does not count. Squared lengths are compared to spare the square roots.
bool motion_state_has_moved(const vx_mat4d& current, const vx_mat4d& last_sent, std::uint32_t interval)
{
    const double t = static_cast<float>(interval);
    const double move = 0.002 * t;
    if (vx_vec3d_distance_squared(current.translation(), last_sent.translation()) > move * move)
    {
        return true;
    }
    const double turn = 0.001 * t;
    // The columns are the rotated axes. A turn about one axis leaves that column as it was, so all
    // three have to be checked.
    for (int axis = 0; axis < 3; ++axis)
    {
        if ((current.column3(axis) - last_sent.column3(axis)).length_squared() > turn * turn)
        {
            return true;
        }
    }
    return false;
}

// Gives the ticks between sends: 5 at distance 0, one more for each full 10 units, capped at
// max_body_interval. A distance of 95 gives 9 + 5 = 14.
std::uint32_t motion_state_interval(double distance)
{
    const double steps = std::max(distance, 0.0) / 10.0;
    // Written as a negated less-than so that NaN also lands here. It keeps NaN, infinity and huge
    // values away from the integer conversion below, where they would be undefined behaviour.
    if (!(steps < static_cast<double>(max_body_interval)))
    {
        return max_body_interval;
    }
    // The cap is needed again after adding 5: a distance of 7160 passes the test above with 716
    // steps and would give 721.
    return std::min(static_cast<std::uint32_t>(steps) + 5, max_body_interval);
}

// A riding peer is placed by the current transform of the body it rides, applied to its local
// position. The reported position is used when it rides nothing or that body is not found.
vx_vec3d c_game_logic::peer_position(c_logic_peer& peer)
{
    logic_peer_ride ride;
    vx_mat4d body;
    if (peer.ride(ride) && m_world.motion_view().find_body_transform(ride.vehicle_id, ride.body_index, body))
    {
        return body.transform_point(ride.local_position);
    }
    return peer.reported_position();
}

namespace
{

using body_decision = vehicle_motion_scratch::body_decision;
using peer_target = vehicle_motion_scratch::peer_target;

// The main body's inverse, made on first use: a vehicle no peer is due for needs none.
class main_inverse
{
public:
    explicit main_inverse(const vx_mat4d& main) : m_main(main) {}
    const vx_mat4d& get()
    {
        // One instance serves all peers of a vehicle for one tick, so the inversion is done at
        // most once per vehicle.
        if (!m_made)
        {
            m_inverse = m_main.inverse();
            m_made = true;
        }
        return m_inverse;
    }

private:
    vx_mat4d m_main;
    vx_mat4d m_inverse;
    bool m_made = false;
};

// The vehicle's bodies in order, each forgetting the peers that left (its moving parts too) and
// taking this tick's physics transform.
void gather_vehicle_bodies(c_logic_vehicle& vehicle, std::uint32_t body_count, const peer_id_set& peers,
                           std::vector<c_scene_vehicle_body*>& bodies)
{
    // Departed peers are dropped before any entry index is taken, because erasing later would
    // shift the indices held in the decisions.
    const auto present = [&](std::uint16_t id) { return peers.contains(id); };
    bodies.clear();
    for (std::uint32_t j = 0; j < body_count; ++j)
    {
        c_scene_vehicle_body& body = vehicle.body(j);
        bodies.push_back(&body);
        body.motion.keep_peer_entries(present);
        for (body_sync_state* part : body.moving_parts)
        {
            if (part == nullptr)
                continue;
            // Runs backwards because an erase shifts the entries behind it, which have already
            // been checked. The test comes before the decrement, so an empty list ends at once
            // without wrapping.
            for (std::uint32_t i = part->peer_entries.size(); i-- > 0;)
            {
                if (!present(part->peer_entries.at(i).peer_id))
                    part->peer_entries.erase_at(i);
            }
        }
        body.motion.transform = vehicle.body_physics_transform(j);
    }
}

// What one peer is due for of the vehicle's bodies, into `decisions`: the vehicle's interval, or
// nothing when no body is due or none of the due ones moved.
std::optional<std::uint32_t> decide_body_motion(const std::vector<c_scene_vehicle_body*>& bodies,
                                                std::uint32_t main, const peer_target& target,
                                                std::uint32_t tick, main_inverse& inverse,
                                                std::vector<body_decision>& decisions)
{
    const auto body_count = static_cast<std::uint32_t>(bodies.size());
    // The scratch is reused between peers and vehicles, so each element is reset; otherwise is_due
    // and has_moved would carry over from the previous use.
    decisions.assign(body_count, {});
    std::uint32_t vehicle_interval = std::numeric_limits<std::uint32_t>::max();
    bool any_due = false;
    bool any_moved = false;
    for (std::uint32_t j = 0; j < body_count; ++j)
    {
        c_scene_vehicle_body& body = *bodies[j];
        vx_ring_array<body_peer_entry>& entries = body.motion.peer_entries;
        body_decision& decision = decisions[j];
        // Done even for a body that is not due, since add_body_motion reads the entry of every
        // body once an event is made.
        decision.entry_index = peer_entry_index(entries, target.peer_id);
        const body_peer_entry& entry = entries.at(decision.entry_index);
        // The main body is kept in world space and the others relative to it. It is filled in
        // before the due test because an event carries the main body whether or not it was due.
        if (j == main)
            decision.relative = body.motion.transform;
        if (tick < entry.next_tick)
            continue;
        if (j != main)
            decision.relative = inverse.get() * body.motion.transform;
        // Measured from the body's surface, roughly, and zero when the peer is within its half
        // extent, so large bodies are not updated late for someone standing beside them.
        const double distance = std::max(
            body.motion.transform.translation().distance(target.position) - body.largest_half_extent(), 0.0);
        // The interval may shrink by only a quarter per send. If the last one was 100 and the peer
        // is now close enough for 5, this gives 75, then 56, then 42 on later sends.
        const std::uint32_t interval = std::max(motion_state_interval(distance), entry.interval * 3 / 4);
        // The most urgent due body sets the pace: with due bodies at 14 and 10 the vehicle gets
        // 10.
        vehicle_interval = std::min(vehicle_interval, interval);
        decision.is_due = true;
        decision.has_moved = motion_state_has_moved(decision.relative, entry.last_sent, interval);
        any_due = true;
        any_moved = any_moved || decision.has_moved;
    }
    // Returning nothing leaves next_tick untouched, so a due body at rest is tested again on the
    // next tick and its first real movement goes out without waiting a further interval.
    if (!any_due || !any_moved)
        return std::nullopt;
    return vehicle_interval;
}

// The bodies' entries of the event as decided, each peer entry noting what it was sent.
void add_body_motion(c_server_to_client_event_set_vehicle_body_motion_state& event,
                     const std::vector<c_scene_vehicle_body*>& bodies, std::uint32_t main,
                     const std::vector<body_decision>& decisions, std::uint32_t tick, std::uint32_t interval)
{
    // Every body gets an entry, in body order. Nothing set here names the body, so its place in
    // the list is what identifies it; skipping an unmoved one would shift the rest.
    for (std::uint32_t j = 0; j < bodies.size(); ++j)
    {
        const body_decision& decision = decisions[j];
        // Found when decided; the list has not changed since.
        body_peer_entry& entry = bodies[j]->motion.peer_entries.at(decision.entry_index);
        // Kind 0 stays for a body that is not due or has not moved. Its entry repeats last_sent,
        // which is left alone so that small movements add up until they pass the tolerance.
        std::uint8_t kind = 0;
        if (j == main)
        {
            kind = body_motion_full;
            entry.last_sent = decision.relative;
        }
        else if (decision.is_due && decision.has_moved)
        {
            kind = body_motion_narrow;
            entry.last_sent = decision.relative;
        }
        entry.interval = interval;
        // All bodies take the same interval, due or not, which brings them back in step: after a
        // send at tick 1000 with interval 10, each is next due at 1010.
        entry.next_tick = tick + interval;
        event.bodies.push_back(body_entry(kind, entry.last_sent));
    }
}

// The moving parts' entries of the event, after the bodies', each sent when it moved.
void add_moving_part_motion(c_server_to_client_event_set_vehicle_body_motion_state& event,
                            const std::vector<c_scene_vehicle_body*>& bodies, const peer_target& target,
                            std::uint32_t tick, main_inverse& inverse)
{
    // Parts have no due test of their own and travel only when the bodies have caused an event.
    // Their order, body by body with null parts left out, fixes their place after the body
    // entries.
    for (c_scene_vehicle_body* body : bodies)
    {
        for (body_sync_state* part : body->moving_parts)
        {
            if (part == nullptr)
                continue;
            body_peer_entry& entry = find_or_add_peer_entry(part->peer_entries, target.peer_id);
            const std::uint32_t interval =
                motion_state_interval(part->transform.translation().distance(target.position));
            // Like the bodies other than the main one, a part is sent relative to the main body,
            // so riding along with the vehicle does not count as movement.
            const vx_mat4d relative = inverse.get() * part->transform;
            std::uint8_t kind = 0;
            if (motion_state_has_moved(relative, entry.last_sent, interval))
            {
                kind = body_motion_narrow;
                entry.last_sent = relative;
                entry.interval = interval;
                entry.next_tick = tick + interval;
            }
            event.bodies.push_back(body_entry(kind, entry.last_sent));
        }
    }
}

// One vehicle's motion events for the target peers, each into `lists[t]` for `targets[t]`; the
// vehicles from `run_end` on are not this call's to read.
void broadcast_vehicle_motion(c_logic_motion_view& view, std::uint32_t v, std::uint32_t run_end,
                              const peer_id_set& peers, std::span<const peer_target> targets,
                              std::uint32_t tick, vehicle_motion_scratch& scratch,
                              vehicle_motion_runs::event_lists lists)
{
    // Touches the next few vehicles ahead of their turn. The bound keeps this inside the caller's
    // range: with v at 8 and run_end at 10, only vehicle 9 is touched.
    for (std::uint32_t d = 1; d <= c_logic_vehicle::prefetch_distance && v + d < run_end; ++d)
        view.vehicle_at(v + d).prefetch(d);
    c_logic_vehicle& vehicle = view.vehicle_at(v);
    const std::uint32_t body_count = vehicle.body_count();
    // The zero test also protects the `body_count - 1` below, which would wrap around.
    if (vehicle.state() != vehicle_entry_ready || body_count == 0)
        return;
    const std::uint32_t main = std::min(vehicle.main_body_index(), body_count - 1);
    std::vector<c_scene_vehicle_body*>& bodies = scratch.bodies;
    gather_vehicle_bodies(vehicle, body_count, peers, bodies);
    // Must follow the gathering, which is what gives the main body this tick's transform.
    main_inverse inverse(bodies[main]->motion.transform);
    for (std::size_t t = 0; t < targets.size(); ++t)
    {
        const peer_target& target = targets[t];
        const std::optional<std::uint32_t> interval =
            decide_body_motion(bodies, main, target, tick, inverse, scratch.decisions);
        if (!interval)
            continue;
        auto event = vx_make_owned<c_server_to_client_event_set_vehicle_body_motion_state>();
        event->vehicle_id = vehicle.vehicle_id();
        // The sequence is the tick at which the bodies are next due for this peer, not the tick of
        // sending.
        event->sequence = tick + *interval;
        add_body_motion(*event, bodies, main, scratch.decisions, tick, *interval);
        add_moving_part_motion(*event, bodies, target, tick, inverse);
        lists[t]->push_back(std::move(event));
    }
}

} // namespace

void c_game_logic::broadcast_vehicle_body_motion_states(c_logic_peer_session& session)
{
    if (!m_role.is_authority)
        return;
    c_logic_motion_view& view = m_world.motion_view();
    const std::uint32_t tick = static_cast<std::uint32_t>(session.network_tick());
    const peer_id_set peers(session);
    gather_motion_targets(session);
    // This views m_vehicle_motion.peers while the serial loop passes m_vehicle_motion as scratch
    // as well. That works because the broadcast writes only the scratch's bodies and decisions;
    // changing `peers` there would invalidate the span.
    const std::span<const peer_target> targets(m_vehicle_motion.peers);
    // The view gathers its vehicles when counted: once for the whole pass.
    const std::uint32_t vehicle_count = view.vehicle_count();
    // The scratch and the lists are parameters, not captures, so that each caller can supply its
    // own. The rest is captured by reference and must outlive the run.
    auto broadcast = [&](std::uint32_t v, std::uint32_t run_end, vehicle_motion_scratch& scratch,
                         vehicle_motion_runs::event_lists lists)
    { broadcast_vehicle_motion(view, v, run_end, peers, targets, tick, scratch, lists); };
    // A true result ends the pass, so it has to mean that every vehicle was handled. Otherwise the
    // loop below does them all on this thread.
    if (m_vehicle_motion_runs.run(vehicle_count, targets, view.idle_pool(), broadcast))
        return;
    m_vehicle_motion_lists.clear();
    // Kept in the order of the targets, because the broadcast pairs `lists[t]` with `targets[t]`.
    for (const peer_target& target : targets)
        m_vehicle_motion_lists.push_back(target.list);
    for (std::uint32_t v = 0; v < vehicle_count; ++v)
        broadcast(v, vehicle_count, m_vehicle_motion,
                  vehicle_motion_runs::event_lists(m_vehicle_motion_lists));
}

void c_game_logic::gather_motion_targets(c_logic_peer_session& session)
{
    // Peers and their positions do not change during the pass (the positions are the physics
    // objects' transforms after the read-back): gathered once, in session order.
    std::vector<peer_target>& targets = m_vehicle_motion.peers;
    targets.clear();
    for (std::uint32_t p = 0; p < session.peer_count(); ++p)
    {
        c_logic_peer& peer = session.peer_at(p);
        if (c_server_to_client_event_list* list = receiving_events(peer))
            targets.push_back({list, peer.peer_id(), peer_position(peer)});
    }
}

namespace
{

// The motion records of one kind of object, each sent to every receiving peer once `ready` (ticks
// since the last send to that peer) and then `due` (those ticks, and the distance from the peer
// less the object's radius) say so; `send` appends the event. The peer's position is looked up
// only for a ready record. Records forget peers that left.
template <typename SourceAt, typename Position, typename Ready, typename Due, typename Send>
void broadcast_motion_records(c_logic_peer_session& session, std::uint32_t count, SourceAt source_at,
                              Position position_of, Ready ready, Due due, Send send)
{
    const std::uint32_t tick = static_cast<std::uint32_t>(session.network_tick());
    const peer_id_set peers(session);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const logic_motion_source source = source_at(i);
        if (source.record == nullptr)
        {
            continue;
        }
        motion_record& record = *source.record;
        // Stamped before the peer loop, since the copy into `sent` below carries this tick and the
        // next elapsed time is counted from it.
        record.state.tick = tick;
        record.keep_peers([&](std::uint16_t id) { return peers.contains(id); });
        for (std::uint32_t p = 0; p < session.peer_count(); ++p)
        {
            c_logic_peer& peer = session.peer_at(p);
            c_server_to_client_event_list* list = receiving_events(peer);
            if (list == nullptr)
            {
                continue;
            }
            motion_peer_record& sent = record.find_or_add_peer(peer.peer_id());
            // Unsigned subtraction stays right when the tick counter wraps: tick 3 after a send at
            // 4294967290 gives 9.
            const std::uint32_t elapsed = tick - sent.sent.tick;
            if (!ready(elapsed))
            {
                continue;
            }
            // Negative when the peer is inside the radius, which still passes as near in the due
            // tests.
            const double distance = record.state.position.distance(position_of(peer)) - source.radius;
            if (!due(elapsed, distance))
            {
                continue;
            }
            sent.sent = record.state;
            send(*list, source.id, record.state);
        }
    }
}

} // namespace

void c_game_logic::broadcast_dynamic_motion_states(c_logic_peer_session& session)
{
    if (!m_role.is_authority)
    {
        return;
    }
    c_logic_motion_view& view = m_world.motion_view();
    // Within 20 units only the minimum wait applies. Farther out the wait grows with distance: at
    // 95 the limit is 9 + 5 = 14, so the object is sent once 15 ticks have passed. Movement is not
    // tested, so a resting object is sent too.
    broadcast_motion_records(
        session, view.dynamic_count(), [&view](std::uint32_t i) { return view.dynamic_at(i); },
        [this](c_logic_peer& peer) { return peer_position(peer); },
        [](std::uint32_t elapsed) { return elapsed > dynamic_min_ticks; },
        [](std::uint32_t elapsed, double h)
        { return h < dynamic_near_distance || static_cast<double>(elapsed) > std::floor(h / 10.0) + 5.0; },
        [](c_server_to_client_event_list& list, std::uint32_t id, const motion_state& state)
        {
            if (state.ground_vehicle_id != 0)
            {
                c_server_to_client_event_set_dynamic_motion_state_grounded_vehicle* event = nullptr;
                // `event` is null until this call sets it, so the vehicle fields can only be
                // written afterwards.
                append_motion(list, id, state, event);
                event->vehicle_id = static_cast<std::uint32_t>(state.ground_vehicle_id);
                event->body_index = static_cast<std::uint32_t>(state.ground_value);
                event->local_position = state.ground_offset;
            }
            else
            {
                c_server_to_client_event_set_dynamic_motion_state* event = nullptr;
                append_motion(list, id, state, event);
            }
        });
}

void c_game_logic::broadcast_wildlife_motion_states(c_logic_peer_session& session)
{
    if (!m_role.is_authority)
    {
        return;
    }
    c_logic_motion_view& view = m_world.motion_view();
    broadcast_motion_records(
        session, view.animal_count(), [&view](std::uint32_t i) { return view.animal_at(i); },
        [this](c_logic_peer& peer) { return peer_position(peer); },
        [](std::uint32_t elapsed) { return elapsed >= wildlife_min_ticks; },
        [](std::uint32_t elapsed, double m)
        { return m < wildlife_near_distance || std::floor(10.0 * m) < static_cast<double>(elapsed); },
        [](c_server_to_client_event_list& list, std::uint32_t id, const motion_state& state)
        {
            // Only the pointer's type matters here; the event needs no further fields.
            c_server_to_client_event_set_wildlife_motion_state* event = nullptr;
            append_motion(list, id, state, event);
        });
}
