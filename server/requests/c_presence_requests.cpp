/*
 * Stores what a peer reports about itself on its c_network_peer: position, animation, sleep,
 * network figures and whether its map is open. The position takes the longest path: the helpers
 * describe the server's view of the character and resolve vehicle bodies, bound_movement_claim
 * limits the claim, and a pending teleport can still reject it before anything is stored. Sleep
 * and map requests draw on the relay budget first. Sleep also feeds one state shared through the
 * handler, which is announced when it changes.
 */
#include "server/requests/c_presence_requests.h"

#include "engine/core/math/vx_vec.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_event_pushes.h"
#include "server/requests/c_client_request_handler.h"
#include "server/requests/player_movement_claims.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"

#include <cmath>
#include <limits>
#include <string>

namespace
{

// The loaded bodies of the world's vehicles.
class scene_claim_bodies final : public movement_claim_bodies
{
public:
    // Borrows the scene without owning it. The pointer may be null, and then no body is ever
    // found.
    explicit scene_claim_bodies(const c_scene* scene) : m_scene(scene) {}
    // The transform and bounds are written only when the result is true; on false the caller's
    // values are untouched.
    bool body_frame(std::uint32_t vehicle_id, std::uint32_t body_id, vx_mat4d& transform,
                    vx_aabbd& bounds) const override
    {
        if (m_scene == nullptr)
            return false;
        const c_scene_vehicle_body* body = m_scene->vehicles.get_body(vehicle_id, body_id);
        if (body == nullptr || body->physics_object == nullptr)
            return false;
        transform = body->physics_object->get_transform();
        bounds = body->bounds_about_centre_of_mass;
        return true;
    }

private:
    const c_scene* m_scene;
};

// Gathers what the server knows of the character so that the claim can be judged against it.
// Without a live character the result still carries the no-clip setting and the last server
// placement, while the mode and server position keep their defaults.
movement_claim_character claim_character_of(const c_object_record& record, bool no_clip)
{
    movement_claim_character out;
    out.no_clip = no_clip;
    out.placement_count = record.server_placement_count;
    out.placement_position = record.server_placement_position;
    // NaN marks that no seat point is known, as zero would read as a real place at the origin. It
    // is replaced only for a seated character whose seat yields a placement.
    out.seat_point = vx_vec3d(std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0);
    const c_scene_object_character* character =
        record.live_object ? record.live_object->as_character() : nullptr;
    if (character == nullptr)
        return out;
    out.server_position = character->position();
    using e_mode = e_character_attach_mode;
    // The order of the tests ranks the modes: held or seated comes before ladder, and ladder
    // before water. A character seated in a flooded cabin is therefore judged as seated. If
    // nothing matches, the mode keeps its default.
    if (character->attach_mode == e_mode::attach_carried || character->attach_mode == e_mode::attach_held)
    {
        out.mode = e_claim_mode::held;
    }
    else if (character->attach_mode == e_mode::attach_seated)
    {
        out.mode = e_claim_mode::seated;
        seat_placement placement;
        // The mode stays seated even when there is no seat or it gives no placement; only the seat
        // point is then left unknown.
        if (character->seat != nullptr && character->seat->get_seat_placement(placement))
            out.seat_point = placement.position;
    }
    else if (character->ladder != nullptr)
    {
        out.mode = e_claim_mode::ladder;
    }
    else if (character->submersion > 0.0f)
    {
        out.mode = e_claim_mode::water;
    }
    return out;
}

// The claim's world position: relative to a loaded body through its transform, else as sent.
vx_vec3d claim_world_position(const scene_claim_bodies& bodies, const movement_claim& claim)
{
    // A vehicle id of 0 means the claim is not relative to a vehicle. With an unrotated body at
    // (100, 0, 0), a local position of (1, 2, 0) gives (101, 2, 0). A missing body or an unusable
    // transform falls back to the position sent.
    vx_mat4d body;
    vx_aabbd bounds;
    if (claim.vehicle_id != 0 && bodies.body_frame(claim.vehicle_id, claim.body_id, body, bounds) &&
        transform_is_usable(body))
        return body.transform_point(claim.local_position);
    return claim.world_position;
}

} // namespace

void c_presence_requests::set_authoritative_transform(
    c_client_request_handler& handler, c_network_peer& sender,
    const c_client_to_server_request_set_authoritative_transform& request)
{
    // Ignored without a log line; the character is dereferenced further down.
    if (sender.state != e_peer_state::joined || sender.character == nullptr)
        return;
    // Comes before all the distance work, where a NaN would make comparisons false and slip past a
    // bound.
    if (!vx_vec3_is_finite(request.local_position) || !vx_vec3_is_finite(request.world_position))
    {
        handler.drop_request(sender, "a transform", "a position that is not finite");
        return;
    }
    // A working copy that the bounding step may change; what is stored at the end is this claim,
    // not the request.
    movement_claim claim{request.local_position, request.world_position, request.vehicle_id,
                         request.body_index};
    const movement_claim_character character =
        claim_character_of(*sender.character, handler.settings().no_clip);
    const scene_claim_bodies bodies(handler.world());
    const std::uint32_t tick = handler.session().network_tick;
    // Where the client says it is, before any bound; judged against a teleport's place.
    const vx_vec3d claimed_world = claim_world_position(bodies, claim);
    // Bounded on a copy: a claim from before a teleport leaves the measure as it was.
    movement_claim_state measure = sender.movement_claims;
    const e_claim_outcome outcome = bound_movement_claim(measure, claim, tick, character, &bodies);
    if (outcome == e_claim_outcome::dropped)
    {
        handler.drop_request(sender, "a transform", "a body that is not loaded");
        return;
    }
    // A claim sent before the client learned of its teleport would put the player back at the old
    // place. Stale claims are ignored without clearing the flag, so the next one is judged too;
    // the first that is not stale ends the wait.
    if (sender.is_teleported)
    {
        if (judge_claim_after_teleport(sender.teleport_position, sender.teleport_tick, claimed_world, tick) ==
            e_teleport_claim::stale)
            return;
        sender.is_teleported = false;
    }
    // The measure is committed only once the claim is accepted. This has to precede the `reported`
    // update below, which the copy would otherwise overwrite.
    sender.movement_claims = measure;
    // While `reported` is set, further clamped claims write nothing, so a client that keeps
    // exceeding its bound does not fill the log.
    if (outcome == e_claim_outcome::clamped && !sender.movement_claims.reported)
    {
        sender.movement_claims.reported = true;
        const std::string line = "Held the movement claims of peer " + std::to_string(sender.peer_id) + " (" +
                                 std::string(sender.name().c_str()) + ") to their bound " +
                                 claim_mode_name(character.mode);
        handler.session().log().write(line.c_str());
    }
    sender.local_position = claim.local_position;
    // Goes into reported_world_position; world_position, which the reach checks of object requests
    // read, is not written here.
    sender.reported_world_position = claim.world_position;
    sender.vehicle_id = claim.vehicle_id;
    sender.body_id = claim.body_id;
    sender.transform_received = 1;
    ++sender.claim_count;
}

void c_presence_requests::set_animation_state(c_client_request_handler& handler, c_network_peer& sender,
                                              const c_client_to_server_request_set_animation_state& request)
{
    // Both values are signed on the wire, so -1 never reads as 65535.
    if (request.value_a < 0 || request.value_a > animation_speed_level_max)
    {
        handler.drop_request(sender, "an animation state", "a speed level outside 0-3");
        return;
    }
    if (request.value_b < 0 || request.value_b > animation_locomotion_mode_max)
    {
        handler.drop_request(sender, "an animation state", "a locomotion mode outside 0-13");
        return;
    }
    // Both range checks have passed by now, so narrowing to 16 bits loses nothing, and a refused
    // request has left the earlier state whole.
    sender.animation_state.state_a = static_cast<std::uint16_t>(request.value_a);
    sender.animation_state.state_b = static_cast<std::uint16_t>(request.value_b);
    sender.animation_state.flags = {request.flag_a, request.flag_b, request.flag_c, request.flag_d};
}

void c_presence_requests::set_sleep(c_client_request_handler& handler, c_network_peer& sender,
                                    const c_client_to_server_request_set_sleep& request)
{
    if (!handler.budget().take_relayed_request(sender))
        return;
    sender.request_flags[asleep_flag] = request.is_asleep ? 1 : 0;
    // Starts as true and is disproved by the first joined peer that is awake, peer 0 excepted.
    bool all = true;
    for (const c_network_peer* peer : handler.session().joined())
    {
        // The server's own peer never holds the world awake.
        if (peer->request_flags[asleep_flag] == 0 && peer->peer_id != 0)
        {
            all = false;
            break;
        }
    }
    // A reference to the handler's stored state, so the assignment below updates it for the next
    // request.
    bool& all_asleep = handler.all_asleep();
    // Only a change is announced. With three players, the first two falling asleep send nothing,
    // the third sends true, and the first to wake sends false.
    if (all == all_asleep)
        return;
    all_asleep = all;
    handler.session().for_each_joined_update([&](c_server_to_client_event_list& events)
                                             { queue_event_set_sleep(events, all); });
}

void c_presence_requests::set_net_stats(c_client_request_handler& handler, c_network_peer& sender,
                                        const c_client_to_server_request_set_net_stats& request)
{
    sender.network_statistics[statistic_update_rate] = request.update_rate;
    sender.network_statistics[statistic_pending_updates] = request.pending_updates;
    sender.network_statistics[statistic_client_value] = request.value;
    // The lag is counted in network ticks: a request stamped 1194 that is handled at tick 1200
    // stores 6.
    sender.network_statistics[statistic_lag] = handler.session().network_tick - request.network_tick;
}

void c_presence_requests::set_map_state(c_client_request_handler& handler, c_network_peer& sender,
                                        const c_client_to_server_request_set_map_state& request)
{
    // Each one runs the scripts: bounded like the relays.
    if (!handler.budget().take_relayed_request(sender))
        return;
    // A peer with the local flag keeps its map flag as it was, but the scripts below are told of
    // its map all the same.
    if (sender.local_flag == 0)
        sender.request_flags[map_open_flag] = request.is_open ? 1 : 0;
    // Called for each request the budget admits, even if it repeats the state already held.
    handler.addons().playlists_on_toggle_map(sender.peer_id, request.is_open);
}
