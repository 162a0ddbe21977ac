// The render's side of the frame exchange: taking the pending record and dropping both.
#include "game/logic/logic_frame_exchange.h"

#include <utility>

// With nothing pending, the current record stays in place and null comes back with `taken` false.
std::unique_ptr<c_logic_frame_record> logic_frame_exchange::take_pending_frame(bool& taken)
{
    auto guard = m_frame_lock.lock();
    taken = m_pending_frame != nullptr;
    if (!taken)
    {
        return {};
    }
    // The old record is moved out first; overwriting it would destroy it under the lock, before
    // its events were run or dropped.
    std::unique_ptr<c_logic_frame_record> previous = std::move(m_current_frame);
    m_current_frame = std::move(m_pending_frame);
    return previous;
}

void logic_frame_exchange::flush_frames(vx_resource_manager& manager)
{
    std::unique_ptr<c_logic_frame_record> pending;
    std::unique_ptr<c_logic_frame_record> current;
    {
        // The lock covers only the two moves. The events run after it is released, the current
        // record's before the pending one's.
        auto guard = m_frame_lock.lock();
        pending = std::move(m_pending_frame);
        current = std::move(m_current_frame);
    }
    for (c_logic_frame_record* record : {current.get(), pending.get()})
    {
        if (record != nullptr)
        {
            record->execute_events(manager);
        }
    }
}
