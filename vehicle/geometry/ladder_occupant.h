#pragma once
// ladder_occupant: what a ladder segment knows of a climber, so that a segment whose owner goes
// drops its climbers before they are left pointing at it.

class vx_physics_scene;
struct ladder_segment;

class ladder_occupant
{
public:
    // `segment` is going: forget it and destroy whatever holds the climber to it (through
    // `physics` when there is one).
    virtual void leave_gone_ladder(const ladder_segment& segment, vx_physics_scene* physics) = 0;

protected:
    ladder_occupant() = default;
    ladder_occupant(const ladder_occupant&) = default;
    ladder_occupant& operator=(const ladder_occupant&) = default;
    ~ladder_occupant() = default;
};
