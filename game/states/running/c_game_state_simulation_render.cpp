// The simulation state's render: the hand-over of the logic's frame record and the idle path. The
// drawing itself is the presentation's.
#include "game/states/running/c_game_state_simulation.h"

#include "engine/platform/time.h"
#include "game/application/c_application_ui_hooks.h"

#include <utility>

void c_game_state_simulation::render(vx_render_context*, vx_render_pipeline&, const vx_view_size&,
                                     game_to_logic_queue& game_events)
{
    render_view(game_events);
}

// Without a record, or with the map open, the call ends in a sleep so the loop does not spin. With
// the map open the record is still drawn first; with it minimised the function returns at once
// after drawing.
void c_game_state_simulation::render_view(game_to_logic_queue& game_events)
{
    c_logic_frame_record* record = take_frame();
    if (record != nullptr)
    {
        record->map_open = !ui_hooks().map_minimised();
        m_presentation->draw_frame(*this, *record, game_events);
        if (!record->map_open)
        {
            return;
        }
    }
    if (frame_sleep)
    {
        frame_sleep(idle_sleep_ms);
    }
    else
    {
        platform::sleep_ms(idle_sleep_ms);
    }
}

// Makes the pending record current, if there is one, and otherwise returns the current one again,
// so a frame can be drawn repeatedly. The result is null while neither exists. The pointer is not
// owned by the caller and holds until the current record is replaced or flushed.
c_logic_frame_record* c_game_state_simulation::take_frame()
{
    std::unique_ptr<c_logic_frame_record> previous;
    c_logic_frame_record* record = nullptr;
    {
        auto guard = m_logic.frames().frame_lock().lock();
        if (m_logic.frames().pending_frame())
        {
            previous = std::move(m_logic.frames().current_frame());
            m_logic.frames().current_frame() = std::move(m_logic.frames().pending_frame());
            if (gpu_resources != nullptr)
            {
                // Runs before the record is handed out for drawing, and once per record, since
                // later calls find it already current.
                m_logic.frames().current_frame()->execute_events(*gpu_resources);
            }
            view_camera.sync_from_logic(m_logic.frames().current_frame()->camera);
        }
        record = m_logic.frames().current_frame().get();
    }
    // The previous record's events ran when it was taken; it goes outside the lock.
    return record;
}

void c_game_state_simulation::flush_frames()
{
    if (vehicle_debug_mode != 0)
    {
        return;
    }
    if (gpu_resources != nullptr)
    {
        m_logic.frames().flush_frames(*gpu_resources);
        return;
    }
    // Both slots are emptied under one lock, so no other holder of it sees just one cleared.
    auto guard = m_logic.frames().frame_lock().lock();
    m_logic.frames().pending_frame().reset();
    m_logic.frames().current_frame().reset();
}
