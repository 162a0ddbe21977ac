#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "world/characters/animals/c_scene_object_animal.h"
#include "world/characters/animals/tests/animal_test_support.h"
#include "world/objects/c_object_record.h"

#include <gtest/gtest.h>

namespace
{

TEST(AnimalSetup, Builds)
{
    vx_physics_scene physics;
    physics.init_world();
    c_object_record record;
    c_scene_object_animal animal(&record, vx_mat4d{}, 0, 1.0f);
    animal_source_meshes meshes;
    animal_setup_context context;
    context.physics = &physics;
    context.meshes = &meshes;
    animal.setup(context);
    EXPECT_NE(animal.body, nullptr);
    animal.release(&physics, nullptr);
}

} // namespace
