#pragma once
// complete_character: what the spawner does to a new character right after construction and before
// its first tick, in this order: owner values, meshes, render target, radio link, sound names,
// looks and positions, physics bodies (kinematic for a player on another process).

#include "engine/core/vx_ring_array.h"

class c_object_record;
class c_resource_manager_deferred;
class c_scene_object_character;
class character_mesh_library;
class vx_physics_scene;
struct c_character_visual_data;
struct character_sound_names;
struct link_endpoint;

struct character_completion_services
{
    // The drawing side's resources; null on the server, where no geometry or target is made.
    c_resource_manager_deferred* resources = nullptr;
    character_mesh_library* meshes = nullptr;
    // The scene's list of radio link endpoints.
    vx_ring_array<link_endpoint*>* radio_link_list = nullptr;
    const character_sound_names* sounds = nullptr;
    void* audio_context = nullptr;
    // The scene's physics; null makes no bodies.
    vx_physics_scene* physics = nullptr;
};

void complete_character(c_scene_object_character& character, c_object_record& record,
                        c_character_visual_data& appearance, const character_completion_services& services);
