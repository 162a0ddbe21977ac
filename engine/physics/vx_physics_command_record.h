#pragma once
// vx_physics_command_record: commands a thread queues while the record is bound to it, kept in
// push order instead of going to the scene's queue. Work made side by side binds one record per
// piece of work and hands the records on in the order the work would have run one after the
// other, so the scene's queue ends up as if nothing had run apart.

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/physics/vx_physics_event.h"

#include <cstdint>

class vx_physics_scene;

class vx_physics_command_record
{
public:
    vx_physics_command_record() = default;
    vx_physics_command_record(const vx_physics_command_record&) = delete;
    vx_physics_command_record& operator=(const vx_physics_command_record&) = delete;

    // Binds the record to the calling thread for its lifetime: every command the thread pushes to
    // any scene meanwhile is kept in the record. Bindings nest; the outer one comes back after.
    class bound_here
    {
    public:
        explicit bound_here(vx_physics_command_record& record);
        ~bound_here();
        bound_here(const bound_here&) = delete;
        bound_here& operator=(const bound_here&) = delete;

    private:
        vx_physics_command_record* m_outer;
    };

    // The record bound to the calling thread, or null. Read for every command a scene queues.
    [[nodiscard]] static vx_physics_command_record* bound() { return s_bound; }

    void push(vx_owned_ptr<vx_physics_event> command)
    {
        // Asked here, where the command was just made, rather than at the hand-on.
        m_targets.push_back(vx_physics_event::own_target_of(command.get()));
        m_commands.push_back(std::move(command));
    }
    // Appends every kept command to the scene's queue in push order; none are kept after.
    void hand_on(vx_physics_scene& scene);
    // Drops every kept command unrun.
    void clear()
    {
        m_commands.clear_keeping_storage();
        m_targets.clear_keeping_storage();
    }
    [[nodiscard]] std::uint32_t size() const { return m_commands.size(); }
    // A hint to bring the first kept commands' pointers and targets near before a hand-on.
    void prefetch() const
    {
        m_commands.prefetch_front(2);
        m_targets.prefetch_front(2);
    }

private:
    static inline thread_local vx_physics_command_record* s_bound = nullptr;
    vx_ring_array<vx_owned_ptr<vx_physics_event>> m_commands;
    // Each command's own_target.
    vx_ring_array<const void*> m_targets;
};
