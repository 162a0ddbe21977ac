#pragma once
// The scene's queue of commands, oldest first. It owns each command until the batch that runs
// it is over. Only the logic thread pushes and runs it (a long run of commands that each change
// one body alone may be shared out on a pool); pushing never touches Bullet, so it is allowed
// while a step runs.

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_pool_split.h"
#include "engine/core/vx_ring_array.h"
#include "engine/physics/vx_physics_event.h"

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
        const void* lone = command->lone_target();
        push_event(std::move(command), lone);
    }
    // The same with the command's lone target read already.
    void push_event(vx_owned_ptr<vx_physics_event> command, const void* lone)
    {
        m_events.push_back(std::move(command));
        m_lone.push_back(lone);
    }
    // Commands with lone targets in a row, from this many, run side by side on a pool.
    static constexpr std::uint32_t lone_run_least = 1024;
    // Slots of storage a batch may leave behind for the next tick's commands; a larger block
    // (a burst of commands) is freed after its batch.
    static constexpr std::uint32_t kept_slots = 32768;

    // Runs every command in push order (commands pushed meanwhile run in the same pass), then
    // deletes them all. The storage stays for the next tick up to kept_slots, so a steady tick
    // queues its commands without allocating. With a pool, a long run of commands with lone
    // targets is shared out by target: each target's commands keep their order, and what each
    // body ends with is what the commands in push order would have left.
    void execute_events(vx_physics_scene& scene, vx_worker_pool* pool = nullptr)
    {
        // The count is read again before every command; a run found too short is not looked at
        // again.
        std::uint32_t short_until = 0;
        m_last_side_by_side = 0;
        for (std::uint32_t i = 0; i < m_events.size();)
        {
            if (pool != nullptr && i >= short_until && m_lone.at(i) != nullptr)
            {
                const std::uint32_t end = lone_run_end(i);
                if (end - i >= lone_run_least)
                {
                    run_side_by_side(scene, *pool, i, end);
                    m_last_side_by_side += end - i;
                    i = end;
                    continue;
                }
                short_until = end;
            }
            prefetch_ahead(i);
            m_events.at(i)->execute(scene);
            ++i;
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
            m_lone.destroy();
        }
        else
        {
            m_events.clear_keeping_storage();
            m_lone.clear_keeping_storage();
        }
    }
    // Deletes every queued command without running it.
    void clear() noexcept
    {
        m_events.destroy();
        m_lone.destroy();
    }

    [[nodiscard]] std::uint32_t size() const { return m_events.size(); }
    // Of the commands the last execute_events ran, those run side by side.
    [[nodiscard]] std::uint32_t last_side_by_side() const { return m_last_side_by_side; }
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

    // The end of the run of commands with lone targets from `begin`.
    [[nodiscard]] std::uint32_t lone_run_end(std::uint32_t begin) const
    {
        std::uint32_t end = begin;
        while (end < m_lone.size() && m_lone.at(end) != nullptr)
            ++end;
        return end;
    }
    // Runs commands [begin, end), all with lone targets, in lanes by target on the pool's threads
    // and the calling one.
    void run_side_by_side(vx_physics_scene& scene, vx_worker_pool& pool, std::uint32_t begin,
                          std::uint32_t end);

    vx_ring_array<vx_owned_ptr<vx_physics_event>> m_events;
    // Each command's lone target, or null.
    vx_ring_array<const void*> m_lone;
    vx_pool_split m_split;
    std::uint32_t m_last_side_by_side = 0;
};
