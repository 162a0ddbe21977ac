#pragma once
// logic_frame_exchange: where the logic's frame records meet the render. The tick thread leaves a
// whole record in pending_frame under frame_lock and never touches it again; the render moves it
// to current_frame under the same lock.

#include "engine/core/vx_fair_mutex.h"
#include "game/logic/c_logic_frame_record.h"

#include <memory>

class vx_resource_manager;

class logic_frame_exchange
{
public:
    logic_frame_exchange() = default;
    logic_frame_exchange(const logic_frame_exchange&) = delete;
    logic_frame_exchange& operator=(const logic_frame_exchange&) = delete;

    [[nodiscard]] vx_fair_mutex& frame_lock() { return m_frame_lock; }
    // Both only under frame_lock.
    [[nodiscard]] std::unique_ptr<c_logic_frame_record>& pending_frame() { return m_pending_frame; }
    [[nodiscard]] std::unique_ptr<c_logic_frame_record>& current_frame() { return m_current_frame; }
    // Takes the pending record, if any, as the current one (the previous current is returned to be
    // deleted by the caller after it has run or dropped its events). Main thread.
    [[nodiscard]] std::unique_ptr<c_logic_frame_record> take_pending_frame(bool& taken);
    // Drops both records, carrying out their events' destroys.
    void flush_frames(vx_resource_manager& manager);

private:
    vx_fair_mutex m_frame_lock;
    std::unique_ptr<c_logic_frame_record> m_pending_frame;
    std::unique_ptr<c_logic_frame_record> m_current_frame;
};
