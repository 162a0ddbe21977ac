/*
 * Runs, drops, moves or counts the events in a frame record's two deferred lists, taking the
 * tick's own list before the draw lists' one each time.
 */
#include "game/logic/c_logic_frame_record.h"

c_logic_frame_record::c_logic_frame_record() = default;

c_logic_frame_record::~c_logic_frame_record() = default;

void c_logic_frame_record::execute_events(vx_resource_manager& manager)
{
    deferred_events.execute_all(manager);
    queue_resources.execute_all(manager);
}

void c_logic_frame_record::discard_events(vx_resource_manager& manager)
{
    deferred_events.discard_all(manager);
    queue_resources.discard_all(manager);
    // Either pointer may be null. The nested record discards its own nested view in turn, so the
    // whole chain is covered.
    if (nested_view && nested_view->record)
    {
        nested_view->record->discard_events(manager);
    }
}

void c_logic_frame_record::move_events_to(c_logic_frame_record& other)
{
    deferred_events.move_events_to(other.deferred_events);
    queue_resources.move_events_to(other.queue_resources);
}

std::uint32_t c_logic_frame_record::queued_event_count() const
{
    return deferred_events.queued_count() + queue_resources.queued_count();
}
