// The step of every live character: ladder ends, attachments, remote smoothing and trails, the
// follow step, presence zones, vitals, the bleed-out timer and the parachute. Each piece of shared
// state is changed by the process that simulates the character; the others hear of it through
// requests and events.

#include "engine/core/math/vx_vec.h"
#include "game/logic/c_game_logic.h"
#include "world/events/event_queues.h"

#include "definitions/c_component_definition.h"
#include "game/application/c_addon_notifications.h"
#include "game/logic/applier_lookups.h"
#include "game/logic/character_vital_reports.h"
#include "game/logic/character_vitals.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_event_pushes.h"
#include "net/messages/server_to_client_events.h"
#include "settings/c_game_settings.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "vehicle/geometry/ladder_segment.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/characters/object/character_physics_binding.h"
#include "world/environment/presence_zone.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"
#include "world/scene/character_attachment_ops.h"
#include "world/scene/character_ladder_ops.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// Length of the push off a ladder's end; the direction it multiplies is normalised first.
constexpr float ladder_exit_impulse = 400.0f;
constexpr std::int32_t sync_countdown_start = 60;
constexpr std::int32_t item_parachute = 4;
// Slots 0 to 9 bleed out; the outfit stays.
constexpr std::uint32_t bleed_out_dropped_slots = 10;

// A pose in world space; false when its body is missing.
bool pose_in_world(c_logic_motion_view& view, const character_replicated_position& pose, vx_vec3d& world)
{
    if (pose.vehicle_id == 0)
    {
        world = pose.position;
        return true;
    }
    vx_mat4d body;
    if (!view.find_body_transform(pose.vehicle_id, pose.body_id, body))
        return false;
    world = vx_mat4d::transformed_point(body, pose.position);
    return true;
}

bool is_carried(const c_scene_object_character& character)
{
    return character.attach_mode == e_character_attach_mode::attach_carried;
}

bool is_held(const c_scene_object_character& character)
{
    return character.attach_mode == e_character_attach_mode::attach_held;
}

// Tests run from cheap to dear: kind, then the place the character is linked to, then distance.
// Every one must pass for the character to count.
bool counts_in_zone(const presence_zone& zone, const c_scene_object_character& character)
{
    // The range check guards the shift, which is undefined for a negative count or one past 31. A
    // mask of 5 has bits 0 and 2 set, so it admits kinds 0 and 2.
    if (character.kind() < 0 || character.kind() > 31 || (zone.kind_mask & (1u << character.kind())) == 0)
        return false;
    // A zone on no vehicle counts only characters linked to no vehicle. A zone on a vehicle needs
    // vehicle, body and component to match, so someone standing beside it is not counted.
    if (zone.vehicle_id == 0)
    {
        if (character.logic_state.linked_vehicle_id != 0)
            return false;
    }
    else if (character.logic_state.linked_vehicle_id != zone.vehicle_id ||
             character.logic_state.linked_body_id != zone.body_id ||
             character.logic_state.linked_component_index != zone.component_index)
    {
        return false;
    }
    const vx_vec3d offset = character.position() - zone.centre;
    const double radius = zone.radius;
    // Squared lengths avoid a root. The comparison is strict and negated: a zone of zero radius
    // counts nobody, and a distance that is not a number is rejected too.
    if (!(offset.length_squared() < radius * radius))
        return false;
    // A half sphere keeps only the side its normal points to. A character exactly on the dividing
    // plane gives a dot product of 0 and is left out.
    if (zone.shape == presence_zone::shape_half_sphere)
    {
        const vx_vec3d normal(zone.normal.x, zone.normal.y, zone.normal.z);
        return offset.dot(normal) > 0.0;
    }
    return true;
}

} // namespace

bool c_game_logic::is_simulated_here(const c_scene_object_character& character) const
{
    return logic_simulates_character(m_role, character);
}

// Runs the whole character step in a fixed order: reset the zone counts, take player positions on
// the authority, tick each character, end the following of lost ones, then tick creatures. Later
// stages use what earlier ones wrote, so the order matters.
void c_game_logic::tick_characters(c_logic_peer_session& session, logic_to_game_queue& events)
{
    const std::uint64_t network_tick = session.network_tick();
    // The subtraction is unsigned, so a network tick at or behind the last one gives 0 instead of
    // wrapping to a huge value. Three ticks elapsed give a step of 3 / 60 = 0.05 seconds.
    const std::uint64_t elapsed =
        network_tick > m_session_state.last_tick ? network_tick - m_session_state.last_tick : 0;
    m_session_state.character_dt = static_cast<float>(static_cast<double>(elapsed) / 60.0);

    // Cleared before the loop because each character adds itself to the counts; otherwise they
    // would grow from tick to tick.
    if (vx_ring_array<presence_zone>* zones = m_world.presence_zones())
    {
        for (presence_zone& zone : *zones)
            zone.count = 0;
    }
    // leave_ladder_at_end needs the peers but is not handed the session, so it reads this pointer.
    // It is set for this call only and cleared at the end, so no pointer to an old session is
    // kept.
    m_character_session = &session;
    // Must come before the character loop, where smooth_remote_player turns the claimed pose into
    // the live position.
    if (m_role.is_authority)
        take_position_claims(session);
    // Both reporters live on this stack frame, so whoever receives the chosen pointer must not
    // keep it beyond this call.
    peer_vital_reports authority_reports(session);
    request_vital_reports client_reports(m_world);
    // A reporter supplied by the world takes precedence. Otherwise the authority reports to its
    // peers and a client sends requests.
    character_vital_reports* reports = m_world.vital_reports();
    if (reports == nullptr)
        reports =
            m_role.is_authority ? static_cast<character_vital_reports*>(&authority_reports) : &client_reports;

    // Read once and used by both loops, which therefore rely on the characters keeping their
    // indices during the step.
    const std::uint32_t count = m_world.character_count();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        c_scene_object_character& character = m_world.character_at(i);
        c_object_record* record = m_world.find_object_record(character.logic_state.object_id);
        // A live character whose record is gone, or belongs to another type, is left out of the
        // step entirely.
        if (record == nullptr || record->type != dynamic_object_type_character)
            continue;
        // Stops at the largest value, since overflowing a signed integer is undefined.
        if (record->time_alive < std::numeric_limits<std::int32_t>::max())
            ++record->time_alive;
        tick_character(*record, character, *reports, events);
    }
    // Lost followers give up.
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // A second pass, so that following ends only after every character has had its own step
        // this tick.
        c_scene_object_character& character = m_world.character_at(i);
        if (!character.logic_state.is_lost)
            continue;
        if (c_object_record* record = m_world.find_object_record(character.logic_state.object_id))
            end_following(*record, character);
    }
    // Creatures after the characters.
    m_creatures.tick_creatures(session, *reports);
    m_character_session = nullptr;
}

// One character's tick. Attachments are settled before movement because smoothing and vitals look
// at the seat, and movement comes before the zones and the record's transform because both use the
// new position.
void c_game_logic::tick_character(c_object_record& record, c_scene_object_character& character,
                                  character_vital_reports& reports, logic_to_game_queue& events)
{
    const bool is_player = character.kind() == 0;
    // Decides who changes shared state: vitals and the discarding of items at bleed-out depend on
    // it, while attachments, zones and the parachute run on every process.
    const bool simulated = is_simulated_here(character);

    // 1.
    if (is_player)
        character.logic_state.last_tick_position = character.position();

    // 2. Ladder end.
    if (character.ladder != nullptr && simulated)
        leave_ladder_at_end(character);

    // 3.
    sync_character_attachments(record, character, events);

    // 4. Players: remote smoothing and the follower's trail. 5. AI: the follow step.
    if (is_player)
    {
        // One whose player left is no longer placed from the network: it stands and falls by itself.
        if (!character.is_local_player && character.without_player == 0)
            smooth_remote_player(character);
        // Recorded after smoothing, so the trail takes this tick's position. It runs for local
        // players as well.
        record_trail(character);
    }
    else
    {
        follow_leader(record, character);
    }

    // 6. Presence zones.
    count_in_presence_zones(character);

    // 7. Vitals.
    if (simulated)
    {
        // Only the simulating process works out health. The others take the branch below: they see
        // the record's health at zero and make the character limp, unless it is already a ragdoll,
        // carried or seated.
        run_character_vitals(record, character, reports, events);
    }
    else if (record.pseudo_health <= 0.0f && character.ragdoll_started == 0 && !is_carried(character) &&
             character.seat == nullptr)
    {
        set_character_limp(character, true);
        if (character_attachment_ops* ops = m_world.attachment_ops())
            ops->detach_all(record, character);
    }

    // 8.
    character.logic_state.has_collided = false;

    // 9. Bleed-out timer.
    tick_bleed_out(record, character, simulated);

    // 10.
    if (!is_player)
    {
        // AI characters end here, as the parachute step is for players. Both exits copy the
        // position into the record last, after everything above that can move the character.
        record.transform.set_translation(character.position());
        return;
    }

    // 11. to 13.
    tick_parachute(record, character);
    record.transform.set_translation(character.position());
}

// Checks for either end of the ladder and asks for a detach with a push. It does not clear
// character.ladder itself; the detach arrives through the request or event sent below.
void c_game_logic::leave_ladder_at_end(c_scene_object_character& character)
{
    const ladder_segment* ladder = character.ladder;
    if (ladder == nullptr)
        return;
    // The place along it from its middle; a ladder of no length counts as at its middle.
    float slider = 0.0f;
    (void)character_ladder_slider(character, slider);
    const float half = static_cast<float>(ladder->length()) * 0.5f;
    // Within 0.1 of an end counts as the end. A ladder of length 3 has a half of 1.5, so the
    // character leaves below -1.4 or above 1.4. With length 0 the slider 0 is below 0.1, so it
    // leaves at once.
    if (!(slider < 0.1f - half || slider > half - 0.1f))
        return;
    const vx_vec3 axis = ladder->upright_rotation().column(2);
    const vx_vec3 view = m_presentation.view().view_rotation.column(2);
    // The push follows the view, with any downward part cut off first. The part along the ladder
    // is then removed, so the character is pushed away from the ladder and not along it.
    vx_vec3 direction = view;
    direction.y = std::max(direction.y, 0.0f);
    direction -= axis * direction.dot(axis);
    // Looking nearly along the ladder leaves almost nothing: a squared length below 0.01 is a
    // length under 0.1, too short to give a steady direction. The character's own facing is used
    // instead, turned round if it points the same way as the view.
    if (!vx_vec3_is_finite(direction) || direction.length_squared() < 0.01f)
    {
        direction = character.look_rotation(false) * vx_vec3(0.0f, 0.0f, 1.0f);
        if (direction.dot(view) > 0.0f)
            direction = -direction;
    }
    // The fallback can fail too. Giving up here avoids normalising a bad vector, and the character
    // stays on the ladder until a later tick.
    if (!vx_vec3_is_finite(direction) || direction.length_squared() < 0.01f)
        return;
    direction.normalise();
    const vx_vec3 impulse = direction * ladder_exit_impulse;
    // The owner of a local player sends a request, while the authority sends events for AI
    // characters. A player who is not local gets neither from this process.
    if (character.is_local_player)
    {
        auto request = vx_make_owned<c_client_to_server_request_detach_from_ladder>();
        request->vehicle_id = character.logic_state.object_id;
        request->position = impulse;
        m_world.push_request(std::move(request));
    }
    else if (m_role.is_authority && character.kind() != 0)
    {
        // The applier detaches it on every process, this one included.
        for (std::uint32_t i = 0; m_character_session != nullptr && i < m_character_session->peer_count();
             ++i)
        {
            if (c_server_to_client_event_list* list = m_character_session->peer_at(i).update_events())
                queue_event_detach_character_from_ladder(*list, 0, character.logic_state.object_id, impulse);
        }
    }
}

void c_game_logic::set_character_limp(c_scene_object_character& character, bool limp)
{
    applier_set_character_limp(m_world, character, limp);
}

// Moves each peer's latest claimed position into its character's replicated pose. It runs on the
// authority only, and skips peers with no claim, no live character, or a character that is not a
// remote player.
void c_game_logic::take_position_claims(c_logic_peer_session& session)
{
    for (std::uint32_t i = 0; i < session.peer_count(); ++i)
    {
        c_logic_peer& peer = session.peer_at(i);
        const std::uint32_t claims = peer.claim_count();
        c_object_record* record = claims != 0 ? peer.character_record() : nullptr;
        c_scene_object_character* character =
            record != nullptr && record->live_object ? record->live_object->as_character() : nullptr;
        if (character == nullptr || character->kind() != 0 || character->is_local_player != 0 ||
            character->logic_state.claims_taken == claims)
            continue;
        // Remembering the count makes each claim apply once. A peer that sends nothing new keeps
        // its old count and is passed over on the next tick.
        character->logic_state.claims_taken = claims;
        character_replicated_position pose = character->replicated_position;
        logic_peer_ride ride;
        // A riding player's position is local to a vehicle body, so the ids must go with it for
        // pose_in_world to convert it. Otherwise the position is in world space and the ids are
        // zeroed, clearing any left from an earlier ride.
        if (peer.ride(ride))
        {
            pose.position = ride.local_position;
            pose.vehicle_id = ride.vehicle_id;
            pose.body_id = ride.body_index;
        }
        else
        {
            pose.position = peer.reported_position();
            pose.vehicle_id = 0;
            pose.body_id = 0;
        }
        // The bound claim is where the player is: no smoothing toward it, nor past it.
        character->replicated_position_previous = pose;
        character->replicated_position = pose;
        character->interpolation_step = 0;
        character->interpolation_ticks = 1;
    }
}

void c_game_logic::smooth_remote_player(c_scene_object_character& character)
{
    // Stepped before use, so the first tick after a new pose already moves. With 4 ticks, steps 1
    // to 4 give t = 0.25, 0.5, 0.75 and 1. Nothing caps t: step 5 gives 1.25 and carries on along
    // the same line.
    ++character.interpolation_step;
    const double t = character.interpolation_ticks == 0
                         ? 1.0
                         : static_cast<double>(character.interpolation_step) /
                               static_cast<double>(character.interpolation_ticks);
    vx_vec3d previous;
    vx_vec3d target;
    c_logic_motion_view& view = m_world.motion_view();
    // Held or seated characters are placed by what they are attached to. Both poses are converted
    // to world space on each tick, so one on a moving vehicle follows its body; if either body is
    // missing, the character stays where it is.
    if (!is_held(character) && character.seat == nullptr &&
        pose_in_world(view, character.replicated_position_previous, previous) &&
        pose_in_world(view, character.replicated_position, target))
    {
        // Right after a claim both poses are equal, so any t gives that same point.
        const vx_vec3d position = previous + (target - previous) * t;
        if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) ||
            position == character.position())
            return;
        // The kinematic bodies go with it, or the next read-back would put it back.
        if (c_scene* scene = m_world.scene())
            character.move_to(scene->physics, position);
        else
            character.set_position(position);
    }
}

void c_game_logic::count_in_presence_zones(const c_scene_object_character& character)
{
    if (vx_ring_array<presence_zone>* zones = m_world.presence_zones())
    {
        for (presence_zone& zone : *zones)
        {
            if (counts_in_zone(zone, character))
                ++zone.count;
        }
    }
}

void c_game_logic::run_character_vitals(c_object_record& record, c_scene_object_character& character,
                                        character_vital_reports& reports, logic_to_game_queue& events)
{
    // Vitals run for char_type 0 when player damage is on and for char_type 1 when NPC damage is
    // on; other types never run them. The burning effect and the countdown below run either way.
    const c_difficulty_settings& difficulty = game_settings_difficulty();
    if ((record.char_type == 0 && difficulty.player_damage) ||
        (record.char_type == 1 && difficulty.npc_damage))
    {
        character_environment_sample environment;
        m_world.sample_environment(character, environment);
        vital_step_settings settings;
        settings.dt = m_session_state.character_dt;
        settings.rate = m_world.clock_rate();
        settings.is_carried = is_carried(character);
        settings.is_held = is_held(character);
        settings.is_rain_suppressed = (game_settings_get().seasonal_flags & seasonal_flag_christmas) != 0;
        settings.is_sync_due = m_sync_countdown == 0;
        // The seat is taken before the vitals and handed on, so that take_character_down can still
        // name it.
        c_scene_vehicle_component_seat* seat = character.seat;
        if (seat != nullptr && seat->definition != nullptr)
        {
            settings.seat_pose = seat->definition->seat_pose;
            // A damaged seat gives no health, though its pose still applies.
            if (seat->damage == 0)
                settings.seat_health_per_sec = seat->definition->seat_health_per_sec;
        }
        // The update returns a result and apply_vital_result carries out its effects, unless
        // has_run is false.
        const vital_step_result result = update_character_vitals(record, character, environment, settings);
        if (result.has_run)
            apply_vital_result(record, character, seat, result, reports, events);
    }
    // A burning character feeds its flames every tick it burns.
    if ((record.pseudo_debuffs & debuff_burning) != 0)
        character.logic_state.burning_effect.emit(character.position(), vx_vec3{}, 2.0f, 0.2f, 0.0f, false);
    if (--m_sync_countdown < 0)
        m_sync_countdown = sync_countdown_start;
}

// Turns one vitals result into its effects. The local health display comes last, so it shows the
// record after everything else here has acted.
void c_game_logic::apply_vital_result(c_object_record& record, c_scene_object_character& character,
                                      c_scene_vehicle_component_seat* seat, const vital_step_result& result,
                                      character_vital_reports& reports, logic_to_game_queue& events)
{
    if (result.is_tank_used && character.is_local_player)
    {
        push_new_event<c_event_logic_to_game_update_inventory_ui>(
            events,
            [&](auto& e)
            {
                const c_character_inventory& inventory = record.inventory_data;
                // A hidden inventory is shown as slot 0 instead of the slot that is really active.
                e.active_slot = inventory.is_hidden ? 0 : inventory.get_active_index(false);
                std::copy(inventory.slots.begin(), inventory.slots.end(), e.slots.begin());
            });
    }
    if (result.needs_sync)
        reports.report_health(record, result.sync);
    if (result.blood_size > 0.0f)
        ++character.logic_state.blood_bursts;
    if (result.starts_ragdoll)
        set_character_limp(character, true);
    if (result.has_gone_down)
        take_character_down(record, character, seat, result, reports, events);
    // Takes the death screen away once the character is no longer down. Checking that it is
    // showing keeps this from being repeated every tick.
    if (!result.is_down && character.is_local_player && m_presentation.state().is_death_screen)
        m_presentation.set_death_screen(&character, false, events);
    if (character.is_local_player)
        show_local_health(record, result, events);
}

// Handles the moment of going down: add-ons hear of the lost seat, attachments are released, then
// the death is reported. Without detaches the character keeps its seat, but the death is still
// reported.
void c_game_logic::take_character_down(c_object_record& record, c_scene_object_character& character,
                                       c_scene_vehicle_component_seat* seat, const vital_step_result& result,
                                       character_vital_reports& reports, logic_to_game_queue& events)
{
    if (result.detaches)
    {
        // Done before detach_all, while the character still has its seat and the seat's vehicle
        // can be named in the message.
        if (character.seat != nullptr && seat != nullptr)
        {
            if (c_addon_notifications* addons = m_world.addons())
            {
                const vx_string name = seat->get_display_name();
                const auto vehicle_id = static_cast<std::int32_t>(m_world.component_place(*seat).vehicle_id);
                if (character.kind() == 0)
                    addons->playlists_on_player_unsit(character.char_network_peer_id, vehicle_id, name);
                addons->playlists_on_character_unsit(character.logic_state.object_id, vehicle_id, name);
            }
        }
        if (character_attachment_ops* ops = m_world.attachment_ops())
            ops->detach_all(record, character);
    }
    reports.report_dead(record);
    if (character.is_local_player)
        m_presentation.set_death_screen(&character, true, events);
}

void c_game_logic::show_local_health(const c_object_record& record, const vital_step_result& result,
                                     logic_to_game_queue& events)
{
    // The hurt effect starts at 120 on a loss of health and fades by 5 on each call without one,
    // so it is gone after 24 such calls. Values of 5 or less go straight to 0 so the counter never
    // passes below it. Further losses while it runs do not restart it.
    if (result.net_health_change >= 0.0f)
        m_presentation.state().hurt_countdown =
            m_presentation.state().hurt_countdown <= 5 ? 0 : m_presentation.state().hurt_countdown - 5;
    else if (m_presentation.state().hurt_countdown == 0)
    {
        m_presentation.state().hurt_intensity = 1.0f;
        m_presentation.state().hurt_countdown = 120;
    }
    const c_inventory_slot& outfit = record.inventory_data.slots[c_character_inventory::outfit_slot];
    const bool is_diving = outfit.item == outfit_diving_equipment || outfit.item == outfit_scuba_gear;
    push_new_event<c_event_logic_to_game_update_health_ui>(
        events,
        [&](auto& e)
        {
            e.status_flags = static_cast<std::uint32_t>(record.pseudo_debuffs);
            // The display takes fractions: oxygen 75 becomes 0.75. Temperature is divided by 5 and
            // clamped, so 2.5 shows as 0.5 and 10 as 1. The health ratio relies on a maximum that
            // is not zero.
            e.health = record.pseudo_health / record.pseudo_max_health;
            e.oxygen = record.pseudo_oxygen / 100.0f;
            e.is_suit_worn = is_diving ? 1 : 0;
            e.suit_air = outfit.oxygen / 100.0f;
            e.temperature = std::clamp(record.pseudo_temp / 5.0f, 0.0f, 1.0f);
        });
}

// The timer falls by one per tick while health is at or below zero and climbs back by one while it
// is above, up to bleed_out_full_ticks. A character revived halfway therefore starts its next fall
// with less time.
void c_game_logic::tick_bleed_out(c_object_record& record, c_scene_object_character& /*character*/,
                                  bool simulated)
{
    std::int32_t& timer = record.pseudo_incapacitated_ticks;
    const std::int32_t before = timer;
    if (record.pseudo_health > 0.0f)
    {
        if (timer < bleed_out_full_ticks)
            ++timer;
    }
    else if (timer > 0)
    {
        --timer;
    }
    // Comparing with the value before the step makes this fire only on the tick the timer reaches
    // 0, not on later ticks spent at 0. A requested respawn suppresses it.
    if (before > 0 && timer == 0 && simulated && !m_character_events.is_respawn_requested())
    {
        // One request goes out per filled slot. The record's slots are not emptied here.
        for (std::uint32_t slot = 0; slot < bleed_out_dropped_slots; ++slot)
        {
            const c_inventory_slot& item = record.inventory_data.slots[slot];
            if (item.item == 0)
                continue;
            auto request = vx_make_owned<c_client_to_server_request_discard_inventory_item>();
            request->slot_index = slot;
            request->item = item;
            request->value = record.id;
            request->transform = record.transform;
            m_world.push_request(std::move(request));
        }
    }
    timer = std::clamp(timer, 0, bleed_out_full_ticks);
}

// The factor runs from 0, closed, to 1, fully open. Drag and forces use last tick's value, and the
// factor is moved toward its goal only at the end.
void c_game_logic::tick_parachute(c_object_record& record, c_scene_object_character& character)
{
    // 11. Fall drag.
    const bool has_parachute =
        record.inventory_data.slots[c_character_inventory::outfit_slot].item == item_parachute;
    // Tested for finiteness first, because clamping would let a value that is not a number through
    // and it would then spread into drag and impulse.
    record.parachute_factor =
        std::isfinite(record.parachute_factor) ? std::clamp(record.parachute_factor, 0.0f, 1.0f) : 0.0f;
    // Opening the parachute lowers this value: factor 0 gives 0.1, 0.5 gives 0.055 and 1 gives
    // 0.01. Without a parachute in the outfit slot it stays at 0.1.
    character.logic_state.fall_drag = has_parachute ? 0.1f - 0.09f * record.parachute_factor : 0.1f;

    // 12. The local player's parachute.
    if (character.is_local_player)
    {
        if (record.is_parachute_active && record.is_parachute_open)
        {
            // Acts only while falling, but against the whole velocity, so sideways motion is
            // slowed too. Falling at 10 with factor 1 adds an upward impulse of 600.
            if (character.velocity.y < 0.0f && vx_vec3_is_finite(character.velocity))
                character.logic_state.impulse += character.velocity * (-60.0f * record.parachute_factor);
            const vx_vec3 wind = m_world.sample_wind(character.eye_position(false, true));
            // At factor 1 the wind is multiplied by 0.1 * 60 = 6. A wind that is not finite is
            // dropped so it cannot spoil the impulse.
            if (vx_vec3_is_finite(wind))
                character.logic_state.impulse += wind * (0.1f * record.parachute_factor * 60.0f);
        }
        else if (!record.is_parachute_active && record.is_parachute_open)
        {
            auto request = vx_make_owned<c_client_to_server_request_set_parachute_open>();
            request->is_open = false;
            m_world.push_request(std::move(request));
        }
    }

    // 13.
    character.logic_state.is_parachute_shown = record.is_parachute_open && record.is_parachute_active;
    const float goal = record.is_parachute_open ? 1.0f : 0.0f;
    const float change = 0.025f;
    // Moves 0.025 per tick, about 40 ticks from closed to open. The min and max stop it exactly at
    // the goal, so it does not swing around it.
    record.parachute_factor = record.parachute_factor < goal
                                  ? std::min(record.parachute_factor + change, goal)
                                  : std::max(record.parachute_factor - change, goal);
    // Called on every tick, open or not, so the sound also hears of the closing and follows the
    // new factor.
    character.loop_sound.update(character.position(), record.is_parachute_open, record.parachute_factor);
}
