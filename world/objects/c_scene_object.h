#pragma once
// c_scene_object: the live object of an object record while it is spawned. Only what the world
// container and the character binding touch is here: its physics body, what it is attached to
// and the without-player mark of a live character.

#include <cstdint>

class vx_physics_scene;
class vx_physics_scene_object_capsule;

class c_scene_object
{
public:
    c_scene_object() = default;
    c_scene_object(const c_scene_object&) = delete;
    c_scene_object& operator=(const c_scene_object&) = delete;
    virtual ~c_scene_object() = default;

    // Queues the destroy of the physics body, when there is one, and forgets it.
    void release_physics(vx_physics_scene& physics);

    // Not owned: the physics scene deletes it when the queued destroy runs.
    vx_physics_scene_object_capsule* physics_object = nullptr;
    // The seat, ladder, rope or carried object it is attached to; null when free.
    const void* attachment = nullptr;
    // 1 while the character's player is away.
    std::uint32_t without_player = 0;
};

// Frees a character from seats, ladders, ropes and carried objects.
void character_detach_all(vx_physics_scene& physics, c_scene_object& character);
