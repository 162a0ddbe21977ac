// The logic's frame hand-off: the producer on the tick thread, leaving whole records in the frame
// exchange under its lock.
#include "game/logic/c_game_logic.h"

#include <cmath>
#include <limits>
#include <utility>

namespace
{

// The seconds of one client tick, the duration of the first record.
constexpr std::uint64_t first_tick_duration_ns = 16'666'667;

// Replaces NaN and both infinities, so the reader of the record gets a finite number as long as
// the fallback is one.
float frame_finite_or(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

} // namespace

// Fills the record without the lock and holds the lock only for the hand-over. Both event lists
// may be null; `draw_lists` passes into the record's ownership.
void c_game_logic::publish_frame(std::uint64_t now_ns, c_resource_manager_deferred* tick_events,
                                 std::unique_ptr<c_logic_frame_draw_lists> draw_lists,
                                 c_resource_manager_deferred* world_events)
{
    auto record = std::make_unique<c_logic_frame_record>();
    record->tick_start_ns = now_ns;
    // Zero marks that no frame has been published. The comparison keeps the unsigned difference
    // from wrapping or being zero when the clock has not advanced; the default is used then too.
    record->tick_duration_ns = m_frame_start_ns != 0 && now_ns > m_frame_start_ns ? now_ns - m_frame_start_ns
                                                                                  : first_tick_duration_ns;
    m_frame_start_ns = now_ns;
    record->reference_height_previous =
        frame_finite_or(m_presentation.view().view_previous_water_level, 0.0f);
    record->reference_height = frame_finite_or(m_presentation.view().view_water_level, 0.0f);
    record->paused = m_presentation.state().is_simulation_paused ||
                     (m_presentation.state().is_photo_mode && m_presentation.state().is_photo_mode_paused);

    logic_camera_block& camera = record->camera;
    camera.anchor = m_presentation.view().view_transform;
    // The first frame has no earlier anchor and uses the current one for both, so there is no jump
    // between them. Later frames must read m_frame_anchor before it is overwritten below.
    camera.previous_anchor = m_has_frame_anchor ? m_frame_anchor : m_presentation.view().view_transform;
    m_frame_anchor = m_presentation.view().view_transform;
    m_has_frame_anchor = true;
    camera.max_distance =
        frame_finite_or(m_presentation.view().third_person_distance, std::numeric_limits<float>::max());
    camera.limited = m_presentation.view().limits.is_on;
    camera.seated = m_presentation.view().limits.is_seat;
    camera.third_person = m_presentation.view().is_third_person_view;
    camera.leashed_free_camera =
        m_presentation.state().is_photo_mode && m_presentation.state().is_photo_mode_character;
    camera.free_camera =
        (m_presentation.state().is_photo_mode && !m_presentation.state().is_photo_mode_character) ||
        m_presentation.view().is_camera_detached;
    camera.yaw_min = m_presentation.view().limits.yaw_min;
    camera.yaw_max = m_presentation.view().limits.yaw_max;
    camera.pitch_min = m_presentation.view().limits.pitch_min;
    camera.pitch_max = m_presentation.view().limits.pitch_max;
    record->frame_counter = ++m_frame_counter;
    record->draw_lists = std::move(draw_lists);

    // Declared outside the locked block so that the old record is destroyed after the guard has
    // released the lock.
    std::unique_ptr<c_logic_frame_record> dropped;
    {
        auto guard = m_frames.frame_lock().lock();
        if (m_frames.pending_frame())
        {
            // Not taken: its events go first, then this tick's.
            m_frames.pending_frame()->move_events_to(*record);
            dropped = std::move(m_frames.pending_frame());
        }
        // When both pointers name the same list it is moved once, as the tick's. Otherwise the
        // world's events go ahead of the tick's.
        if (world_events != nullptr && world_events != tick_events)
        {
            world_events->move_events_to(record->deferred_events);
        }
        if (tick_events != nullptr)
        {
            tick_events->move_events_to(record->deferred_events);
        }
        m_frames.pending_frame() = std::move(record);
    }
    // `dropped` holds no event now; it goes outside the lock.
}
