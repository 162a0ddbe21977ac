/*
 * Turns one character's health fields or death into the message its receiver expects, by three
 * routes: events put on the peers' lists, a report handed to the request work, or requests pushed
 * to the world. Each reporter holds a reference to its target, which must outlive it, and keeps
 * nothing between calls.
 */
#include "game/logic/character_vital_reports.h"

#include "game/logic/c_logic_peer_session.h"
#include "game/logic/c_logic_world.h"
#include "game/logic/c_server_request_work.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "world/objects/c_object_record.h"

#include <algorithm>

namespace
{

template <typename Event, typename Fill>
void push_to_joined_peers(c_logic_peer_session& session, Fill fill)
{
    for (std::uint32_t i = 0; i < session.peer_count(); ++i)
    {
        c_server_to_client_event_list* list = session.peer_at(i).update_events();
        if (list == nullptr)
            continue;
        // Built anew for each peer that has a list, because the list takes ownership of the event;
        // one object could not sit in several lists.
        auto event = vx_make_owned<Event>();
        fill(*event);
        list->push_back(std::move(event));
    }
}

} // namespace

void peer_vital_reports::report_health(const c_object_record& record, const character_health_fields& fields)
{
    push_to_joined_peers<c_server_to_client_event_sync_character_health>(
        m_session,
        [&](c_server_to_client_event_sync_character_health& event)
        {
            event.character_id = record.id;
            event.flag = fields.is_damaged;
            event.health = fields.health;
            // A negative count is raised to 0 before the cast; -1 would otherwise turn into
            // 4294967295. The three value fields carry bleed-out ticks, oxygen and warmth in that
            // order.
            event.value_a = static_cast<std::uint32_t>(std::max(fields.bleed_out_ticks, 0));
            event.value_b = fields.oxygen;
            event.value_c = fields.warmth;
        });
}

void peer_vital_reports::report_dead(const c_object_record& record)
{
    push_to_joined_peers<c_server_to_client_event_kill_character>(
        m_session, [&](c_server_to_client_event_kill_character& event) { event.character_id = record.id; });
}

void work_vital_reports::report_health(const c_object_record& record, const character_health_fields& fields)
{
    character_health_report report;
    report.character_id = record.id;
    report.is_damaged = fields.is_damaged;
    report.health = fields.health;
    report.incapacitated_ticks = static_cast<std::uint32_t>(std::max(fields.bleed_out_ticks, 0));
    report.oxygen = fields.oxygen;
    report.temperature = fields.warmth;
    m_work.broadcast_sync_character_health(record, report);
}

void work_vital_reports::report_dead(const c_object_record& record)
{
    m_work.serve_notify_dead(record);
}

void request_vital_reports::report_health(const c_object_record& record,
                                          const character_health_fields& fields)
{
    auto request = vx_make_owned<c_client_to_server_request_sync_character_health>();
    request->character_id = record.id;
    request->flag = fields.is_damaged;
    request->health = fields.health;
    // Here the ticks sit in value, so value_a and value_b are oxygen and warmth, one place off
    // from the event's use of the same names.
    request->value = static_cast<std::uint32_t>(std::max(fields.bleed_out_ticks, 0));
    request->value_a = fields.oxygen;
    request->value_b = fields.warmth;
    m_world.push_request(std::move(request));
}

void request_vital_reports::report_dead(const c_object_record&)
{
    // The record is not used: the request is pushed with no character id filled in.
    m_world.push_request(vx_make_owned<c_client_to_server_request_notify_dead>());
}
