#pragma once
// The scene's queue of commands, oldest first. It owns each command until the batch that runs
// it is over. Only the logic thread pushes and runs it; pushing never touches Bullet, so it is
// allowed while a step runs.

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/physics/vx_physics_event.h"
#include "engine/physics/vx_physics_event_lanes.h"

#include <algorithm>
#include <cstdint>

class vx_physics_event_queue
{
public:
    vx_physics_event_queue() = default;
    vx_physics_event_queue(const vx_physics_event_queue&) = delete;
    vx_physics_event_queue& operator=(const vx_physics_event_queue&) = delete;
    // Commands still queued are deleted without running.
    ~vx_physics_event_queue() = default;

    // Appends the command at the back; the queue owns it.
    void push_event(vx_owned_ptr<vx_physics_event> command)
    {
        const void* target = vx_physics_event::own_target_of(command.get());
        push_event(std::move(command), target);
    }
    // The same with the command's own_target, asked already.
    void push_event(vx_owned_ptr<vx_physics_event> command, const void* own_target)
    {
        m_targets.push_back(own_target);
        m_events.push_back(std::move(command));
    }
    // Slots of storage a batch may leave behind for the next tick's commands; a larger block
    // (a burst of commands) is freed after its batch.
    static constexpr std::uint32_t kept_slots = 32768;

    // Runs every command in push order (commands pushed meanwhile run in the same pass), then
    // deletes them all. The storage stays for the next tick up to kept_slots, so a steady tick
    // queues its commands without allocating. With a pool, long runs of commands that each change
    // one object only run side by side, each object's in order.
    void execute_events(vx_physics_scene& scene, vx_worker_pool* pool = nullptr)
    {
        m_last_shared = 0;
        // The count is read again before every command.
        for (std::uint32_t i = 0; i < m_events.size();)
        {
            const std::uint32_t run = pool != nullptr ? vx_physics_event_lanes::own_run(m_targets, i) : 0;
            if (run >= vx_physics_event_lanes::least_run)
            {
                m_lanes.execute(scene, m_events, m_targets, i, run, pool);
                m_last_shared += m_lanes.last_shared();
                i += run;
                continue;
            }
            // A short run changes no other object, so pushes nothing: its end holds.
            for (const std::uint32_t end = i + std::max<std::uint32_t>(run, 1); i < end; ++i)
            {
                prefetch_ahead(i);
                m_events.at(i)->execute(scene);
            }
        }
        // Deleted in order as clearing would, with the commands ahead fetched meanwhile.
        for (std::uint32_t i = 0; i < m_events.size(); ++i)
        {
            if (i + command_distance < m_events.size())
                __builtin_prefetch(m_events.at(i + command_distance).get());
            if (i + target_distance < m_events.size())
                m_events.at(i + target_distance)->prefetch_release();
            m_events.at(i).destroy();
        }
        if (m_events.capacity() > kept_slots)
        {
            m_events.destroy();
            m_targets.destroy();
        }
        else
        {
            m_events.clear_keeping_storage();
            m_targets.clear_keeping_storage();
        }
    }
    // Deletes every queued command without running it.
    void clear() noexcept
    {
        m_events.destroy();
        m_targets.destroy();
    }

    [[nodiscard]] std::uint32_t size() const { return m_events.size(); }
    // Commands of the last batch that ran side by side.
    [[nodiscard]] std::uint32_t last_shared() const { return m_last_shared; }
    [[nodiscard]] std::uint32_t capacity() const { return m_events.capacity(); }
    [[nodiscard]] bool empty() const { return m_events.empty(); }
    // The command at position i (0 = oldest), or the newest one; null when there is none.
    [[nodiscard]] const vx_physics_event* at(std::uint32_t i) const
    {
        return i < m_events.size() ? m_events.at(i).get() : nullptr;
    }
    [[nodiscard]] const vx_physics_event* back() const { return empty() ? nullptr : m_events.back().get(); }

private:
    // How many places ahead of the running command the queue fetches the command itself, what
    // it points at, and the bodies behind that.
    static constexpr std::uint32_t command_distance = 8;
    static constexpr std::uint32_t target_distance = 4;
    static constexpr std::uint32_t body_distance = 2;

    void prefetch_ahead(std::uint32_t i) const
    {
        const std::uint32_t count = m_events.size();
        if (i + command_distance < count)
            __builtin_prefetch(m_events.at(i + command_distance).get());
        if (i + target_distance < count)
            m_events.at(i + target_distance)->prefetch_targets();
        if (i + body_distance < count)
            m_events.at(i + body_distance)->prefetch_bodies();
    }

    vx_ring_array<vx_owned_ptr<vx_physics_event>> m_events;
    // Each command's own_target, taken as it is queued (while the command is still in cache).
    vx_ring_array<const void*> m_targets;
    vx_physics_event_lanes m_lanes;
    std::uint32_t m_last_shared = 0;
};
