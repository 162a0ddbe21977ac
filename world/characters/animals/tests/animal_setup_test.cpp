// The animal object: meshes and bodies by kind and size, the animation slots and their cross-fade,
// the perch, and the refusals of kinds and sizes that cannot have a body.

#include "engine/core/math/vx_mat.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "world/characters/animals/c_scene_object_animal.h"
#include "world/characters/animals/tests/animal_test_support.h"
#include "world/objects/c_object_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{

// A physics world with a fresh animal record; animals are made and set up through it.
struct animal_rig
{
    // The world is ready before make hands the scene to setup. Tests declare the rig before their
    // animals, so the animals are destroyed first and their pointer to record stays valid for
    // their whole life.
    animal_rig() { physics.init_world(); }

    // Away from the physics world's unit box at the origin.
    std::unique_ptr<c_scene_object_animal> make(std::int32_t kind, float size, bool authority = true,
                                                std::uint32_t seasonal = 0, std::uint8_t perch = 0)
    {
        vx_mat4d at;
        at.set_translation({100.0, 50.0, 0.0});
        auto animal = std::make_unique<c_scene_object_animal>(&record, at, kind, size);
        // Set before setup, which makes the body: the perched test relies on the sideways lock
        // being there from the first physics step.
        animal->on_perch = perch;
        animal_setup_context context;
        context.physics = &physics;
        context.meshes = &meshes;
        context.authority = authority;
        context.seasonal_flags = seasonal;
        context.log = &log;
        animal->setup(context);
        return animal;
    }

    vx_physics_scene physics;
    c_object_record record;
    animal_source_meshes meshes;
    animal_test_log log;
};

// The path and the megalodon flag are separate answers: a large shark in the Halloween season gets
// the seasonal mesh and still counts as a megalodon.
struct mesh_case
{
    float size;
    bool halloween;
    const char* path;
    bool megalodon;
};

TEST(AnimalSetup, TheSharkMeshFollowsSizeAndSeason)
{
    // The sizes sit on both sides of the change: 10 is still an ordinary shark, 10.5 is a
    // megalodon.
    const mesh_case cases[] = {
        {1.0f, false, "meshes/animal_fish_shark.anim", false},
        {10.0f, false, "meshes/animal_fish_shark.anim", false},
        {10.5f, false, "meshes/animal_fish_shark_megalodon.anim", true},
        {10.0f, true, "meshes/animal_fish_shark_halloween.anim", false},
        {10.5f, true, "meshes/animal_fish_shark_halloween.anim", true},
    };
    for (const mesh_case& c : cases)
    {
        animal_rig rig;
        // Bit 0 of the seasonal flags selects the Halloween mesh.
        auto animal = rig.make(animal_kind_shark, c.size, true, c.halloween ? 1u : 0u);
        // One setup loads one mesh. The assert also keeps paths[0] from being read on an empty
        // list.
        ASSERT_EQ(rig.meshes.paths.size(), 1u);
        EXPECT_EQ(rig.meshes.paths[0], c.path) << c.size;
        EXPECT_EQ(animal->is_megalodon(), c.megalodon) << c.size;
        EXPECT_TRUE(animal->mesh.is_loaded()) << c.path;
        EXPECT_EQ(animal->anim_slots.size(), 7u);
        animal->release(&rig.physics, nullptr);
    }
    animal_rig rig;
    auto whale = rig.make(animal_kind_whale, 1.0f);
    EXPECT_EQ(rig.meshes.paths.at(0), "meshes/animal_blue_whale.anim");
    whale->release(&rig.physics, nullptr);
}

struct size_case
{
    std::int32_t kind;
    float size;
    float radius;
    float height;
    float mass;
};

TEST(AnimalSetup, CapsuleSizesAndBodies)
{
    // Radius and height grow with the size, the mass with its square. A shark of size 11 gives
    // 0.38 x 11 = 4.18, 2.74 x 11 = 30.14 and 500 x 121 = 60500. The clamped row equals a size of
    // 100: 38, 274 and 500 x 10000 = 5.0e6.
    const size_case cases[] = {
        {animal_kind_shark, 1.0f, 0.38f, 2.74f, 500.0f},
        {animal_kind_whale, 1.0f, 1.9f, 13.7f, 2500.0f},
        {animal_kind_kraken, 1.0f, 7.6f, 27.4f, 5000.0f},
        {animal_kind_shark, 11.0f, 4.18f, 30.14f, 60500.0f},
        // A script's huge size reaches the body clamped.
        {animal_kind_shark, 1e30f, 38.0f, 274.0f, 5.0e6f},
    };
    for (const size_case& c : cases)
    {
        const animal_capsule_size capsule = animal_capsule_of(c.kind, c.size);
        // The tolerance is relative because the values run from 0.38 to five million, and no fixed
        // margin would suit both ends.
        EXPECT_NEAR(capsule.radius, c.radius, c.radius * 1e-5f) << c.kind << " " << c.size;
        EXPECT_NEAR(capsule.height, c.height, c.height * 1e-5f) << c.kind << " " << c.size;
        EXPECT_NEAR(capsule.mass, c.mass, c.mass * 1e-5f) << c.kind << " " << c.size;
    }

    // The capsule is the same with and without authority; what differs is the collision group, the
    // mask and whether the body takes forces.
    for (const bool authority : {true, false})
    {
        animal_rig rig;
        auto shark = rig.make(animal_kind_shark, 1.0f, authority);
        ASSERT_NE(shark->body, nullptr);
        rig.physics.execute_events();
        EXPECT_FLOAT_EQ(shark->body->radius, 0.38f);
        EXPECT_FLOAT_EQ(shark->body->height, 2.74f);
        EXPECT_FLOAT_EQ(shark->body->mass, 500.0f);
        EXPECT_EQ(shark->body->axis, 1);
        EXPECT_EQ(shark->body->collision_group, authority ? 0 : animal_client_group);
        EXPECT_EQ(shark->body->collision_mask, authority ? 0 : animal_client_mask);
        EXPECT_EQ(shark->body->no_forces, !authority);
        // The body points at a tag that is a member of the animal, so release has to drop the body
        // before the animal is destroyed. The tag in turn names the object record, not the animal,
        // as the owner.
        EXPECT_EQ(shark->body->user_data.load(), &shark->physics_owner_tag);
        EXPECT_EQ(shark->physics_owner_tag.kind, animal_owner_kind);
        EXPECT_EQ(shark->physics_owner_tag.owner, &rig.record);
        // Axis 1 is the capsule's y, so forward runs along its length and up is its x. The render
        // transform and the tick tests build on this choice.
        EXPECT_EQ(shark->local_forward, vx_vec3(0.0f, 1.0f, 0.0f));
        EXPECT_EQ(shark->local_up, vx_vec3(1.0f, 0.0f, 0.0f));
        shark->release(&rig.physics, nullptr);
        EXPECT_EQ(shark->body, nullptr);
    }
}

TEST(AnimalSetup, KindsAndSizesWithoutABodyGetNoneAndDoNotTick)
{
    struct refused
    {
        std::int32_t kind;
        float size;
    };
    // The first four rows have a usable size and fail by kind; the last four fail by size.
    // Infinity is refused here, while the finite 1e30 given to animal_capsule_of above is clamped.
    const refused cases[] = {{7, 1.0f},
                             {-1, 1.0f},
                             {2, 1.0f},
                             {3, 1.0f},
                             {0, std::numeric_limits<float>::quiet_NaN()},
                             {1, std::numeric_limits<float>::infinity()},
                             {4, 0.0f},
                             {0, -2.0f}};
    for (const refused& c : cases)
    {
        animal_rig rig;
        auto animal = rig.make(c.kind, c.size);
        EXPECT_EQ(animal->body, nullptr) << c.kind << " " << c.size;
        EXPECT_TRUE(animal->kraken.bone_entries.empty());
        EXPECT_TRUE(animal->anim_slots.empty());
        animal_tick_context context;
        context.physics = &rig.physics;
        // A tick on an animal without a body has to return before it adds probes or updates the
        // wake, even though the context holds a working scene.
        animal->tick(context);
        EXPECT_TRUE(animal->probes.empty());
        EXPECT_EQ(animal->wake_updates, 0u);
        EXPECT_TRUE(rig.meshes.paths.empty());
    }
}

// The perch holds x and z while y stays free, so the same body must drop under gravity yet ignore
// sideways pushes.
TEST(AnimalSetup, APerchedBodyMovesOnlyAlongYUntilLaunched)
{
    animal_rig rig;
    auto shark = rig.make(animal_kind_shark, 1.0f, true, 0, 1);
    ASSERT_NE(shark->body, nullptr);
    const vx_vec3d start = shark->body->transform.translation();
    for (int i = 0; i < 30; ++i)
    {
        // Each push is 3000 along x and along z on a 500 kg body, worth 6 units of speed per axis.
        // Without the lock, thirty of them would carry the shark far past the 1e-6 margin below.
        rig.physics.apply_impulse(shark->body, {3000.0f, 0.0f, 3000.0f}, {0.0f, 1.0f, 0.0f}, true);
        rig.physics.tick_synchronous(nullptr, 60, true);
    }
    const vx_vec3d perched = shark->body->transform.translation();
    EXPECT_NEAR(perched.x, start.x, 1e-6);
    EXPECT_NEAR(perched.z, start.z, 1e-6);
    EXPECT_LT(perched.y, start.y - 0.5);

    // The test gives no more pushes from here on, yet ten steps must move the body along x by more
    // than 0.05, which the perch had prevented.
    shark->launch_from_perch(rig.physics);
    EXPECT_EQ(shark->on_perch, 0);
    for (int i = 0; i < 10; ++i)
        rig.physics.tick_synchronous(nullptr, 60, true);
    const vx_vec3d launched = shark->body->transform.translation();
    EXPECT_GT(std::fabs(launched.x - perched.x), 0.05);
    shark->release(&rig.physics, nullptr);
}

TEST(AnimalSetup, SetPositionStopsTheBodyAndSetRotationDoesNot)
{
    animal_rig rig;
    auto shark = rig.make(animal_kind_shark, 1.0f);
    // Given a velocity first, so that there is something for set_rotation to keep and for
    // set_position to clear.
    rig.physics.set_linear_velocity(shark->body, {1.0f, 2.0f, 3.0f});
    shark->set_rotation(rig.physics, vx_mat3_rotation_y(0.5f));
    EXPECT_EQ(shark->body->linear_velocity, vx_vec3(1.0f, 2.0f, 3.0f));
    // Element 0 of a turn about y is the cosine of the angle, about 0.878 for 0.5 radians.
    EXPECT_FLOAT_EQ(static_cast<float>(shark->body->transform[0]), std::cos(0.5f));
    shark->set_position(rig.physics, {5.0, -3.0, 2.0});
    EXPECT_EQ(shark->body->linear_velocity, vx_vec3());
    EXPECT_EQ(shark->body->transform.translation(), vx_vec3d(5.0, -3.0, 2.0));
    shark->release(&rig.physics, nullptr);
}

TEST(AnimalSetup, RenderTransformTurnsTheMeshOntoTheCapsule)
{
    // The rig sets no rotation, so the capsule's axes match the world's here. The shark has size 2
    // to show that the render transform scales as well as turns: a unit nose vector comes out 2
    // long.
    animal_rig rig;
    auto shark = rig.make(animal_kind_shark, 2.0f);
    auto whale = rig.make(animal_kind_whale, 1.0f);
    // The shark's mesh faces +x with +y up; drawn, its nose runs along the capsule's y and its
    // back along the capsule's x.
    const vx_mat4d s = shark->render_transform();
    const vx_vec3d nose = s.transform_direction({1.0, 0.0, 0.0});
    const vx_vec3d back = s.transform_direction({0.0, 1.0, 0.0});
    EXPECT_NEAR(nose.y, 2.0, 1e-6);
    EXPECT_NEAR(back.x, 2.0, 1e-6);
    // The whale's mesh faces -x.
    const vx_vec3d whale_nose = whale->render_transform().transform_direction({-1.0, 0.0, 0.0});
    EXPECT_NEAR(whale_nose.y, 1.0, 1e-6);
    shark->release(&rig.physics, nullptr);
    whale->release(&rig.physics, nullptr);
}

// expected_time is read from the slot that is current after the request, which need not be the
// requested one.
struct play_case
{
    const char* name;
    std::int32_t kind;
    std::uint32_t current;
    std::uint32_t previous;
    float blend;
    std::uint32_t request;
    std::uint32_t expected_current;
    std::uint32_t expected_previous;
    float expected_blend;
    std::uint16_t expected_time;
};

TEST(AnimalAnimation, PlayAnimationKeepsSameClipsAndFades)
{
    // A blend of 1 means the fade is over. Asking for the clip being faded out swaps the two slots
    // and turns the blend round, 1 - 0.3 = 0.7, so the picture does not jump. A third clip is
    // ignored until the fade ends. A new clip starts at blend 0 and time 0.
    const play_case cases[] = {
        // The shark's slots 0, 4 and 5 all play "swimming": the slot and its time stay.
        {"same clip slot 4", animal_kind_shark, 0, 0, 1.0f, 4, 0, 0, 1.0f, 777},
        {"same clip slot 5", animal_kind_shark, 0, 0, 1.0f, 5, 0, 0, 1.0f, 777},
        {"same slot", animal_kind_shark, 2, 0, 1.0f, 2, 2, 0, 1.0f, 777},
        {"new clip", animal_kind_shark, 0, 0, 1.0f, 2, 2, 0, 0.0f, 0},
        {"ignored while fading", animal_kind_shark, 2, 0, 0.3f, 6, 2, 0, 0.3f, 777},
        {"previous clip reverses", animal_kind_shark, 2, 0, 0.3f, 0, 0, 2, 0.7f, 777},
        {"previous clip by another slot", animal_kind_shark, 2, 0, 0.3f, 4, 0, 2, 0.7f, 777},
        {"whale turns", animal_kind_whale, 0, 0, 1.0f, 4, 4, 0, 0.0f, 0},
    };
    for (const play_case& c : cases)
    {
        animal_rig rig;
        auto animal = rig.make(c.kind, 1.0f);
        // No tick runs in this test, so the clips are resolved by hand; the comparison of slots
        // depends on the clips they play.
        animal->resolve_animations();
        animal->anim_current = c.current;
        animal->anim_previous = c.previous;
        animal->anim_blend = c.blend;
        // A mark other than 0 in each slot tells a kept time (777) from a restarted one (0).
        for (auto& slot : animal->anim_slots)
            slot->time = 777;
        animal->play_animation(c.request);
        EXPECT_EQ(animal->anim_current, c.expected_current) << c.name;
        EXPECT_EQ(animal->anim_previous, c.expected_previous) << c.name;
        EXPECT_NEAR(animal->anim_blend, c.expected_blend, 1e-6f) << c.name;
        EXPECT_EQ(animal->anim_slots.at(c.expected_current)->time, c.expected_time) << c.name;
        animal->release(&rig.physics, nullptr);
    }
}

TEST(AnimalAnimation, SlotsResolveByFoldedNameAndMissingNamesTakeClipZero)
{
    animal_rig rig;
    auto shark = rig.make(animal_kind_shark, 1.0f);
    // Names are changed before resolve_animations, which is what turns them into clip indices.
    // Upper and lower case count as equal, and a name the mesh lacks falls back to index 0 instead
    // of an invalid one.
    shark->anim_slots.at(1)->name = vx_string("SWIMMING_Aggressive");
    shark->anim_slots.at(3)->name = vx_string("dummy");
    shark->resolve_animations();
    EXPECT_EQ(shark->anim_slots.at(0)->clip_index, shark->mesh.find_clip("swimming"));
    EXPECT_EQ(shark->anim_slots.at(1)->clip_index, shark->mesh.find_clip("swimming_aggressive"));
    EXPECT_EQ(shark->anim_slots.at(3)->clip_index, 0);
    EXPECT_EQ(shark->anim_slots.at(6)->clip_index, shark->mesh.find_clip("deceased"));
    auto kraken = rig.make(animal_kind_kraken, 1.0f);
    kraken->resolve_animations();
    for (const auto& slot : kraken->anim_slots)
        EXPECT_EQ(slot->clip_index, 0);
    shark->release(&rig.physics, nullptr);
    kraken->release(&rig.physics, nullptr);
}

TEST(AnimalAnimation, TheTickAdvancesTheCurrentSlotByItsSpeedOverTheSize)
{
    animal_rig rig;
    auto whale = rig.make(animal_kind_whale, 1.0f);
    // The rig makes animals at y = 50, in the air, so the whale is moved below the sea first.
    whale->set_position(rig.physics, {0.0, -30.0, 0.0});
    // In the water from the start: the first tick would otherwise play the beached slot.
    whale->submersion = 1.0f;
    animal_tick_context context;
    context.physics = &rig.physics;
    whale->tick(context);
    // The first tick resolves the clips and leaves the time at 0; the advance is measured on the
    // second.
    EXPECT_EQ(whale->anims_resolved, 1);
    EXPECT_EQ(whale->anim_slots.at(whale->anim_current)->time, 0);
    const std::uint16_t before = whale->anim_slots.at(whale->anim_current)->time;
    // Put in the middle of a fade, since a finished blend of 1 would have no room to show the
    // step. It should reach about 0.5067.
    whale->anim_blend = 0.5f;
    whale->tick(context);
    // d = clamp(1 x 5, 1, 5) = 5: 1500 / 5 = 300 a tick, the blend by (1/30) / 5.
    EXPECT_EQ(whale->anim_slots.at(whale->anim_current)->time, static_cast<std::uint16_t>(before + 300));
    EXPECT_NEAR(whale->anim_blend, 0.5f + (1.0f / 30.0f) / 5.0f, 1e-6f);
    whale->release(&rig.physics, nullptr);
}

} // namespace
