#pragma once
// Base of the scene's queued commands (vx_physics_scene::event).

#include "engine/physics/vx_physics_event_pool.h"

#include <cstddef>
#include <new>

class vx_physics_scene;

// A queued command. Commands are executed in push order by the scene's execute_events and
// deleted after the batch; a command deleted without having run releases what it still holds.
class vx_physics_event
{
public:
    vx_physics_event() = default;
    vx_physics_event(const vx_physics_event&) = delete;
    vx_physics_event& operator=(const vx_physics_event&) = delete;
    virtual ~vx_physics_event() = default;
    // Applies the command to the scene; the base does nothing.
    virtual void execute(vx_physics_scene& scene);
    // Cache hints the queue gives a command a few places before it runs: first for what the
    // command points at, then (nearer) for what that points at. They only prefetch, never read
    // through a pointer that may be gone; the base has nothing to fetch.
    virtual void prefetch_targets() const {}
    virtual void prefetch_bodies() const {}
    // The same, a few places before the command is deleted, for what its destructor changes.
    virtual void prefetch_release() const {}
    // The one object a command changes when it changes nothing else, reads nothing another
    // command changes and queues nothing; null (the base's answer) for every other command.
    // Such commands of different objects may run side by side, each object's in queue order.
    [[nodiscard]] virtual const void* own_target() const { return nullptr; }
    // The same for a command that may be null.
    [[nodiscard]] static const void* own_target_of(const vx_physics_event* command)
    {
        return command != nullptr ? command->own_target() : nullptr;
    }

    // Commands live in the pool's blocks (over-aligned ones on the heap).
    static void* operator new(std::size_t size) { return vx_physics_event_pool::allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept
    {
        vx_physics_event_pool::release(block, size);
    }
    static void* operator new(std::size_t size, std::align_val_t alignment)
    {
        return ::operator new(size, alignment);
    }
    static void operator delete(void* block, std::size_t, std::align_val_t alignment) noexcept
    {
        ::operator delete(block, alignment);
    }
};
