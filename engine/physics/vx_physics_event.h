#pragma once
// Base of the scene's queued commands (vx_physics_scene::event).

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
};
