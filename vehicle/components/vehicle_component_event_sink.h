#pragma once
// The tick's component event list (components queued for the damage step); the world implements
// it. Components call it only while the context's suppress flag is clear.

class c_scene_vehicle_component_base;
class c_scene_vehicle_body;

class vehicle_component_event_sink
{
public:
    virtual ~vehicle_component_event_sink() = default;
    virtual void add(c_scene_vehicle_component_base* component, c_scene_vehicle_body* body) = 0;
};
