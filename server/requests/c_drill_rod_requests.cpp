/*
 * Fills an oil rig's storage with a new rod, welds two rods into one and cuts one rod in two, on
 * the server's scene and towards the joined peers. A request that fails its checks ends in drop()
 * before anything has changed. A weld or cut then lets joints go, resizes the rod, moves it with
 * place_rod, queues snapshots and transform, and has the joints taken up again last. m_moved
 * carries the joint copies between those steps, so its contents matter only within one request.
 * Lengths count in segments of 10 units, measured from the rod's centre, hence the factors 5 and
 * 10.
 */
#include "server/requests/c_drill_rod_requests.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "net/messages/server_to_client_events.h"
#include "server/session/c_network_peer.h"
#include "server/session/c_network_session.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_oil_rig.h"
#include "world/live_objects/c_object_live_set.h"
#include "world/objects/c_object_record.h"
#include "world/objects/c_scene_object_movable.h"
#include "world/scene/c_scene.h"

#include <algorithm>
#include <string>

namespace
{

// A rod lies at a storage point when its end is this near.
constexpr double storage_point_reach = 0.25;

// The physics pointer stays null here, where rig_place fills it from the scene. This form serves
// the storage code, which asks the rig for points and axes and changes no joint through it.
oil_rig_place place_of(const c_scene_vehicle_body& body, std::uint32_t vehicle_id, std::uint32_t body_id)
{
    return {nullptr, body.physics_object, vehicle_id, body_id, body.centre_of_mass};
}

// The rig of an entry, when it is still there on a body with physics.
c_scene_vehicle_component_oil_rig* find_rig(c_scene& scene, const drill_rod_vehicle_constraint& entry)
{
    // The rig is looked up afresh from vehicle id, body id and voxel, and entry.component is not
    // read, so a copied entry may outlive the pointer it holds. Each step can come up empty: an
    // unknown vehicle, one that is not ready, no such body, no component at the voxel, or one that
    // is no oil rig.
    const vehicle_registry_record* vehicle = scene.vehicle_registry.find(entry.vehicle_id);
    const vehicle_local_entry* local = vehicle != nullptr ? vehicle->entry : nullptr;
    if (local == nullptr || !local->is_ready() || !local->vehicle)
        return nullptr;
    c_scene_vehicle_body* body = local->vehicle->find_body_by_id(static_cast<std::int32_t>(entry.body_id));
    c_scene_vehicle_component_base* component =
        body != nullptr ? body->get_component_at_voxel(entry.voxel_position) : nullptr;
    c_scene_vehicle_component_oil_rig* rig = component != nullptr ? component->as_oil_rig() : nullptr;
    // Callers go straight on to rig_place and geometry on the result, so a rig without a physics
    // body counts as gone.
    if (rig == nullptr || rig->body == nullptr || rig->body->physics_object == nullptr)
        return nullptr;
    return rig;
}

// Unlike place_of, this carries the scene's physics, since the result is also handed to the calls
// that attach and detach a rod. A rig without a body gives a null physics object and a zero centre
// of mass instead of a null dereference.
oil_rig_place rig_place(c_scene& scene, const c_scene_vehicle_component_oil_rig& rig,
                        const drill_rod_vehicle_constraint& entry)
{
    const c_scene_vehicle_body* body = rig.body;
    return {&scene.physics, body != nullptr ? body->physics_object : nullptr, entry.vehicle_id, entry.body_id,
            body != nullptr ? body->centre_of_mass : vx_vec3{}};
}

// Event 172 for the entry to every peer but the server's own client.
void push_joint(c_network_session& session, std::uint32_t mode, std::uint32_t rod_id,
                const drill_rod_vehicle_constraint& entry, bool flag)
{
    for (c_network_peer* peer : session.joined())
    {
        if (peer->update_message == nullptr || peer->local_flag != 0)
            continue;
        // Each peer gets an event of its own, because its list takes ownership of what is pushed.
        // Mode 1 comes from take_joints and mode 2 from the places that let joints go.
        auto link = vx_make_owned<c_server_to_client_event_component_drill_rod_constraint>();
        link->id_a = mode;
        link->id_b = rod_id;
        link->id_c = entry.vehicle_id;
        link->id_d = entry.body_id;
        link->voxel = entry.voxel_position;
        link->state = flag;
        peer->update_message->events.push_back(std::move(link));
    }
}

} // namespace

c_drill_rod_requests::c_drill_rod_requests(c_network_session& session, c_scene& scene)
    : m_session(session), m_scene(scene), m_log(session.log())
{
}

void c_drill_rod_requests::drop(const c_network_peer& sender, std::string_view request,
                                std::string_view reason)
{
    ++m_dropped;
    // The first string names the request but neither the peer nor the reason, so drops of one
    // request share it whoever sent them; the details are in the second string.
    m_log.write(std::string("drill rod request: ") + std::string(request),
                "[WARNING] Peer " + std::to_string(sender.peer_id) + " (" +
                    std::string(sender.name().view()) + ") " + std::string(request) +
                    " dropped: " + std::string(reason));
}

bool c_drill_rod_requests::rod_at_storage(const c_scene_vehicle_body& body,
                                          c_scene_vehicle_component_oil_rig& rig) const
{
    // Only points and axes are wanted, so the vehicle and body ids are passed as 0. The body must
    // have its physics object, which spawn_rod_storage checks before calling.
    const oil_rig_place place = place_of(body, 0, 0);
    const vx_vec3d at = rig.attach_point(place);
    // Half the length of a one-segment rod to each side of the attach point: the two places where
    // the ends of a racked rod would lie.
    const vx_vec3d z = rig.component_z(place) * 5.0;
    const vx_vec3d first = at + z;
    const vx_vec3d second = at - z;
    for (const vx_shared_ptr<c_drill_rod_state>& string : m_scene.layers.drill_rods)
    {
        if (!string || string->removed || string->destroy)
            continue;
        // A rod may lie either way round, so both pairings of its ends are tried. Both ends must
        // be near: a longer rod with one end at the rack does not count.
        const bool lies = (string->lower_end.distance(first) < storage_point_reach &&
                           string->upper_end.distance(second) < storage_point_reach) ||
                          (string->lower_end.distance(second) < storage_point_reach &&
                           string->upper_end.distance(first) < storage_point_reach);
        if (lies)
            return true;
    }
    return false;
}

void c_drill_rod_requests::spawn_rod_storage(
    const c_network_peer& sender, const c_client_to_server_request_spawn_drill_rod_storage& request)
{
    const vehicle_registry_record* vehicle = m_scene.vehicle_registry.find(request.vehicle_id);
    const vehicle_local_entry* entry = vehicle != nullptr ? vehicle->entry : nullptr;
    if (entry == nullptr || !entry->is_ready() || !entry->vehicle)
        return drop(sender, "drill rod storage", "the vehicle is not loaded");
    const c_scene_vehicle_body* body =
        entry->vehicle->find_body_by_id(static_cast<std::int32_t>(request.body_index));
    if (body == nullptr || body->physics_object == nullptr)
        return drop(sender, "drill rod storage", "the body is missing");
    c_scene_vehicle_component_base* component = body->get_component_at_voxel(request.voxel);
    c_scene_vehicle_component_oil_rig* rig = component != nullptr ? component->as_oil_rig() : nullptr;
    if (rig == nullptr || rig->definition == nullptr || rig->kind() != e_oil_component_type::storage)
        return drop(sender, "drill rod storage", "no rod storage at the voxel");
    // A rod can occupy the rack in three ways: held by the rig, fixed by a constraint, or merely
    // lying there with no joint at all, which the rig itself does not know of and the scene's list
    // of rods has to show.
    if (rig->held != nullptr || rig->fixed_constraint != nullptr || rod_at_storage(*body, *rig))
        return drop(sender, "drill rod storage", "the storage holds a rod already");
    const oil_rig_place place = place_of(*body, request.vehicle_id, request.body_index);
    // The rack's orientation and attach point form a pose in the body's own space; multiplying by
    // the body's transform carries it into the world, so the rod comes out aligned on a tilted or
    // moving vehicle.
    vx_mat4d local;
    local.set_rotation(rig->orientation.to_mat3());
    local.set_translation(vx_vec3d_from_vec3(rig->attach_point_in_body(place)));
    const vx_mat4d transform = vx_mat4d_multiply(body->physics_object->get_transform(), local);
    c_object_registry& objects = m_scene.objects;
    c_object_record& record = objects.create_record_unindexed(transform, dynamic_object_type_drill_rod);
    // The length goes on the record before make_live_object, here and in unweld, so the live
    // object is made from a record that already has it.
    record.drill_segments = 1;
    objects.make_live_object(record);
    if (record.live_object)
    {
        record.live_object->transform = transform;
        // Current and previous transform are made equal, so the new rod shows no movement between
        // the two.
        record.live_object->transform_previous = transform;
    }
    objects.add_live(record);
    ++m_rods_made;
    for (c_network_peer* peer : m_session.joined())
    {
        if (peer->update_message == nullptr)
            continue;
        if (peer->local_flag == 0)
        {
            // The snapshot is queued ahead of the link event, which names the rod by its id, so a
            // remote peer meets the rod before the joint that refers to it. The server's own
            // client gets the link alone.
            auto snapshot = vx_make_owned<c_server_to_client_event_add_object>();
            snapshot->object_id = record.id;
            if (record.write_binary_snapshot(snapshot->object_data))
                peer->update_message->events.push_back(std::move(snapshot));
        }
        auto link = vx_make_owned<c_server_to_client_event_component_drill_rod_constraint>();
        link->id_a = 0;
        link->id_b = record.id;
        link->id_c = request.vehicle_id;
        link->id_d = request.body_index;
        link->voxel = request.voxel;
        link->state = false;
        peer->update_message->events.push_back(std::move(link));
    }
}

c_object_record* c_drill_rod_requests::usable_rod(std::uint32_t id) const
{
    c_object_record* record = m_scene.objects.find_record(id);
    // These checks are what lets weld, unweld and the helpers dereference live_object,
    // as_movable(), its body and drill_rod_state without testing them again. An id that fails here
    // must not reach those helpers.
    if (record == nullptr || record->is_removed_or_transient() ||
        record->type != dynamic_object_type_drill_rod || !record->live_object || !record->drill_rod_state)
        return nullptr;
    const c_scene_object_movable* movable = record->live_object->as_movable();
    return movable != nullptr && movable->body != nullptr ? record : nullptr;
}

void c_drill_rod_requests::release_joints(c_object_record& rod,
                                          std::vector<drill_rod_vehicle_constraint>& moved)
{
    moved.clear();
    c_drill_rod_state& string = *rod.drill_rod_state;
    // The index is tested before it is decremented, so an empty list ends the unsigned loop at
    // once. Entries without a component are not in use and are left out.
    for (std::uint32_t i = string.vehicle_constraints.size(); i-- > 0;)
    {
        const drill_rod_vehicle_constraint& entry = string.vehicle_constraints.at(i);
        if (entry.component != nullptr)
            moved.push_back(entry);
    }
    // The walk is over the copies, so whatever detaching does to the rod's own list cannot disturb
    // it.
    for (const drill_rod_vehicle_constraint& entry : moved)
    {
        push_joint(m_session, 2, rod.id, entry, entry.invert_alignment);
        c_scene_vehicle_component_oil_rig& rig = *entry.component;
        // A rig that holds this rod lets go through detach_drill_rod. Otherwise the joint is
        // merely listed, and clearing the component in the rod's own entry is enough; that entry
        // is found by its ids and voxel because `entry` is a const copy.
        if (rig.held == &string && rig.body != nullptr)
            rig.detach_drill_rod(rig_place(m_scene, rig, entry), true, nullptr);
        else if (drill_rod_vehicle_constraint* listed =
                     string.find_entry(entry.vehicle_id, entry.body_id, entry.voxel_position))
            listed->component = nullptr;
    }
}

void c_drill_rod_requests::place_rod(c_object_record& rod, const vx_mat4d& transform)
{
    c_scene_object_movable& movable = *rod.live_object->as_movable();
    // Record, live object and physics body each keep a transform, and all three are set together.
    // The length is read from drill_segments below, so it must be final by now: both callers run
    // set_dynamic_value first.
    rod.transform = transform;
    movable.transform = transform;
    m_scene.physics.set_transform(movable.body, transform);
    c_drill_rod_state& string = *rod.drill_rod_state;
    string.segments = rod.drill_segments;
    string.lower_end = drill_rod_end(transform, rod.drill_segments, -1.0);
    string.upper_end = drill_rod_end(transform, rod.drill_segments, 1.0);
    for (c_scene_vehicle_component_oil_rig* holder : string.holders)
    {
        if (holder != nullptr)
            holder->rebuild_drill_rod_constraints(&m_scene.physics, true);
    }
    // Rigs that list the rod without being one of its two holders need their joints rebuilt too.
    // The holders were done in the loop above and are skipped.
    for (const drill_rod_vehicle_constraint& entry : string.vehicle_constraints)
    {
        if (entry.component != nullptr && entry.component != string.holders[0] &&
            entry.component != string.holders[1])
            entry.component->rebuild_drill_rod_constraints(&m_scene.physics, true);
    }
}

void c_drill_rod_requests::push_snapshot(c_object_record& rod, bool added)
{
    for (c_network_peer* peer : m_session.joined())
    {
        if (peer->update_message == nullptr || peer->local_flag != 0)
            continue;
        if (added)
        {
            auto event = vx_make_owned<c_server_to_client_event_add_object>();
            event->object_id = rod.id;
            // A snapshot that cannot be written is not sent; the event is then simply freed.
            if (rod.write_binary_snapshot(event->object_data))
                peer->update_message->events.push_back(std::move(event));
        }
        else
        {
            auto event = vx_make_owned<c_server_to_client_event_update_object>();
            event->object_id = rod.id;
            if (rod.write_binary_snapshot(event->update_data))
                peer->update_message->events.push_back(std::move(event));
        }
    }
}

void c_drill_rod_requests::push_transform(const c_object_record& rod)
{
    for (c_network_peer* peer : m_session.joined())
    {
        if (peer->update_message == nullptr || peer->local_flag != 0)
            continue;
        auto event = vx_make_owned<c_server_to_client_event_update_drill_rod_constraints>();
        event->object_id = rod.id;
        event->transform = rod.transform;
        peer->update_message->events.push_back(std::move(event));
    }
}

void c_drill_rod_requests::take_joints(c_object_record& rod,
                                       const std::vector<drill_rod_vehicle_constraint>& moved)
{
    for (const drill_rod_vehicle_constraint& entry : moved)
    {
        push_joint(m_session, 1, rod.id, entry, entry.invert_alignment);
        // The entry's own component pointer is not used: the rig is found again by ids, and one
        // that is gone is passed over. The peers get their event before this lookup.
        c_scene_vehicle_component_oil_rig* rig = find_rig(m_scene, entry);
        if (rig != nullptr)
            rig->update_drill_rod_constraints(rig_place(m_scene, *rig, entry), rod.drill_rod_state.get(),
                                              entry.invert_alignment, true, nullptr);
    }
}

void c_drill_rod_requests::weld(const c_network_peer& sender,
                                const c_client_to_server_request_weld_drill_rods& request)
{
    c_object_record* a = usable_rod(request.object_id_a);
    c_object_record* b = usable_rod(request.object_id_b);
    if (a == nullptr || b == nullptr || a == b)
        return drop(sender, "drill rod weld", "the rods are not usable");
    // The request states the lengths its sender saw. If a rod has been welded or cut since, they
    // no longer match and the request is refused rather than applied to a different rod.
    if (request.value_a != a->drill_segments || request.value_b != b->drill_segments)
        return drop(sender, "drill rod weld", "the lengths are not the rods' own");
    const std::int32_t length = std::int32_t{request.value_a} + std::int32_t{request.value_b};
    // The limit itself is allowed: 40 + 24 segments weld into 64, while 40 + 25 are refused.
    if (length > segments_max)
        return drop(sender, "drill rod weld",
                    "the welded rod would pass " + std::to_string(segments_max) + " segments");
    // B's joints are copied and let go before B is marked removed, while its string can still be
    // searched. From here on m_moved holds them for A.
    release_joints(*b, m_moved);
    b->mark_removed();
    b->drill_rod_state->removed = true;
    b->drill_rod_state->destroy = true;

    c_scene_object_movable& movable = *a->live_object->as_movable();
    m_scene.physics.set_active(movable.body);
    a->set_dynamic_value(m_scene.physics, std::clamp(length, 1, segments_max));
    vx_mat4d transform = movable.body->get_transform();
    const vx_vec3d u = transform.transform_direction(vx_vec3d{0.0, 0.0, 1.0});
    // B's centre tells which way A grows. B's record, though marked removed, is still read for its
    // position here.
    const double side = u.dot(b->position() - transform.translation()) > 0.0 ? 5.0 : -5.0;
    // A's far end stays where it was. With A of 2 segments and B of 3, A reaches 10 to each side
    // of its centre; the centre moves 15 towards B and the new rod reaches 25, so the far end is
    // at 15 - 25 = -10 as before.
    transform.set_translation(transform.translation() + u * (request.value_b * side));
    // Each moved joint's direction against A's axis.
    for (drill_rod_vehicle_constraint& entry : m_moved)
    {
        if (c_scene_vehicle_component_oil_rig* rig = find_rig(m_scene, entry))
        {
            const vx_vec3d axis = rig->component_axis(rig_place(m_scene, *rig, entry));
            // The old flag was relative to B, which may have pointed the other way, so it is
            // worked out anew: a joint is inverted unless its axis points along A's z axis.
            entry.invert_alignment = !(axis.dot(u) > 0.0);
        }
    }
    // The order matters: the snapshot and transform must show the rod already moved, and the
    // joints come last so that rigs take hold of a rod with its new length and ends.
    place_rod(*a, transform);
    push_snapshot(*a, false);
    push_transform(*a);
    take_joints(*a, m_moved);
}

void c_drill_rod_requests::unweld(const c_network_peer& sender,
                                  const c_client_to_server_request_unweld_drill_rods& request)
{
    c_object_record* rod = usable_rod(request.object_id);
    if (rod == nullptr)
        return drop(sender, "drill rod cut", "the rod is not usable");
    const std::int32_t kept = request.value_a;
    const std::int32_t split = request.value_b;
    const std::int32_t length = rod->drill_segments;
    // Both parts need at least one segment and must sum to the rod: 5 segments can be cut as 2 +
    // 3, but not as 5 + 0 or 2 + 2.
    if (kept < 1 || split < 1 || kept + split != length)
        return drop(sender, "drill rod cut", "the lengths do not add up to the rod's");
    // The joints past the cut go to the new rod.
    const double cut = request.flag ? 5.0 * length - 10.0 * kept : 10.0 * kept - 5.0 * length;
    m_moved.clear();
    c_drill_rod_state& string = *rod->drill_rod_state;
    for (std::uint32_t i = string.vehicle_constraints.size(); i-- > 0;)
    {
        const drill_rod_vehicle_constraint& entry = string.vehicle_constraints.at(i);
        if (entry.component == nullptr)
            continue;
        const double w = entry.component->get_rod_position();
        // Joints on the far side of the cut from the kept part are moved; one exactly at the cut
        // stays with the old rod.
        if (request.flag ? w < cut : w > cut)
            m_moved.push_back(entry);
    }
    for (const drill_rod_vehicle_constraint& entry : m_moved)
    {
        push_joint(m_session, 2, rod->id, entry, entry.invert_alignment);
        c_scene_vehicle_component_oil_rig& rig = *entry.component;
        if (rig.held == &string && rig.body != nullptr)
            rig.detach_drill_rod(rig_place(m_scene, rig, entry), true, nullptr);
    }

    c_scene_object_movable& movable = *rod->live_object->as_movable();
    m_scene.physics.set_active(movable.body);
    // Pose and velocity are read before the resize, so both parts are placed from the uncut rod.
    const vx_mat4d start = movable.body->get_transform();
    const vx_vec3 velocity = movable.body->linear_velocity;
    rod->set_dynamic_value(m_scene.physics, kept);
    const vx_vec3d u = start.transform_direction(vx_vec3d{0.0, 0.0, 1.0});
    const double s = request.flag ? 1.0 : -1.0;
    vx_mat4d transform = start;
    // Each part's centre shifts by half the other's length, in opposite directions. For 5 segments
    // cut into 2 kept and 3 split, with the flag, the kept rod moves +15 and spans 5..25, and the
    // new one moves -10 and spans -25..5, so they meet at the cut.
    transform.set_translation(start.translation() + u * (split * 5.0 * s));
    vx_mat4d other = start;
    other.set_translation(start.translation() + u * (kept * 5.0 * -s));

    c_object_registry& objects = m_scene.objects;
    c_object_record& piece = objects.create_record_unindexed(other, dynamic_object_type_drill_rod);
    piece.drill_segments = split;
    objects.make_live_object(piece);
    c_scene_object_movable* piece_movable = piece.live_object ? piece.live_object->as_movable() : nullptr;
    if (piece_movable != nullptr)
    {
        piece_movable->transform = other;
        piece_movable->transform_previous = other;
        piece.movable_velocity = velocity;
        if (piece_movable->body != nullptr)
        {
            m_scene.physics.set_activate(piece_movable->body);
            // The new piece carries on at the uncut rod's linear velocity instead of starting at
            // rest.
            m_scene.physics.set_linear_velocity(piece_movable->body, velocity);
        }
    }
    objects.add_live(piece);
    ++m_rods_made;

    place_rod(*rod, transform);
    push_snapshot(*rod, false);
    // The new piece is announced before its joints are, since the mode 1 events name it by id. The
    // joints keep their alignment flags, because the piece has the same orientation as the rod it
    // was cut from.
    push_snapshot(piece, true);
    push_transform(*rod);
    if (piece.drill_rod_state)
        take_joints(piece, m_moved);
}
