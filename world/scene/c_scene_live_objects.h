#pragma once
// c_scene_live_objects: the scene's maker of live objects. The live set builds them by record type
// (c_object_live_set); the scene adds what only it has: a character record's live object is a
// c_scene_object_character, completed at once with its look, meshes, radio link and sound names,
// and released before it goes; an animal record's is a set-up c_scene_object_animal (scene_animals).
// A bomb that names a vehicle or record to stick to joins the registry's waiting list.

#include "engine/core/vx_fair_mutex.h"
#include "world/characters/animals/animal_mesh_files.h"
#include "world/characters/object/character_mesh_library.h"
#include "world/live_objects/c_object_live_set.h"
#include "world/objects/c_object_registry.h"

class c_object_record;
class c_particle_effect_fire;
class c_scene;
class c_scene_object_character;

class c_scene_live_objects final : public live_object_maker, public live_object_people
{
public:
    explicit c_scene_live_objects(c_scene& scene) : m_scene(scene), m_meshes(m_file_lock) {}

    [[nodiscard]] vx_owned_ptr<c_scene_object> make(c_object_record& record) override;
    void release(c_object_record& record, vx_physics_scene* physics) override;
    [[nodiscard]] vx_owned_ptr<c_scene_object> make_character(c_object_record& record) override;
    [[nodiscard]] vx_owned_ptr<c_scene_object> make_animal(c_object_record& record) override;
    void release_person(c_object_record& record, vx_physics_scene* physics) override;

    // Where character meshes come from; tests put their own.
    character_mesh_library* meshes = &m_meshes;
    // Where animal meshes come from; tests put their own.
    animal_mesh_library* animal_meshes = &m_animal_meshes;

private:
    [[nodiscard]] live_object_spawn_services services(vx_physics_scene* physics);

    c_scene& m_scene;
    // Mesh files are read on the update thread; this lock keeps the reads one at a time.
    vx_fair_mutex m_file_lock;
    character_mesh_files m_meshes;
    animal_mesh_files m_animal_meshes{m_file_lock};
};

// What the game logic reads of a character's record when it goes live: its id, AI flag, place,
// player and peer, and the fire list its flames show in. Health and the bleed-out timer stay on
// the record.
void bind_character_logic(c_scene_object_character& character, const c_object_record& record,
                          vx_ring_array<c_particle_effect_fire*>& fire_effects);
