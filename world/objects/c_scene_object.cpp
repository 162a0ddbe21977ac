#include "world/objects/c_scene_object.h"

#include "engine/physics/vx_physics_scene.h"

void c_scene_object::release_physics(vx_physics_scene& physics)
{
    if (physics_object != nullptr)
    {
        physics.destroy_capsule(physics_object);
        physics_object = nullptr;
    }
}

void character_detach_all(vx_physics_scene&, c_scene_object& character)
{
    character.attachment = nullptr;
}
