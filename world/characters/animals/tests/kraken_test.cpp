// The kraken: our stored model, its bone bodies, the arm modes and the water on its capsules.

#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_array.h"
#include "engine/core/zlib_codec.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/physics/vx_physics_world.h"
#include "world/characters/animals/c_scene_object_animal.h"
#include "world/characters/animals/kraken_model.h"
#include "world/characters/animals/tests/animal_test_support.h"
#include "world/characters/skinned/anim_file_writer.h"
#include "world/characters/skinned/c_skinned_mesh_data.h"
#include "world/objects/c_object_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

namespace
{

// Bundles a physics scene with the record, meshes and log that make() hands to a kraken by
// pointer. The tests declare the rig before the kraken, so the kraken is destroyed first and those
// pointers never outlive what they point to.
struct kraken_rig
{
    kraken_rig() { physics.init_world(); }

    // Well away from the physics world's unit box at the origin.
    std::unique_ptr<c_scene_object_animal> make(const vx_vec3d& at, bool authority = true)
    {
        vx_mat4d m;
        // Moves the wanted place 300 along x, so a kraken asked for at {0, -5, 0} starts at {300,
        // -5, 0}. Checks on world x have to count from 300.
        m.set_translation(at + vx_vec3d{300.0, 0.0, 0.0});
        auto kraken = std::make_unique<c_scene_object_animal>(&record, m, animal_kind_kraken, 1.0f);
        animal_setup_context context;
        context.physics = &physics;
        context.meshes = &meshes;
        context.authority = authority;
        context.log = &log;
        kraken->setup(context);
        // Runs the scene's pending events here, so that a test can look at the bodies straight
        // after make() without stepping the scene first.
        physics.execute_events();
        return kraken;
    }

    vx_physics_scene physics;
    c_object_record record;
    animal_source_meshes meshes;
    animal_test_log log;
};

TEST(KrakenModel, TheStoredImageParsesWithItsNamedBonesAndAShapePerBone)
{
    const std::span<const std::uint8_t> image = kraken_model_image();
    // More than four bytes are needed before the length prefix is read and subspan(4) is taken.
    ASSERT_GT(image.size(), 4u);
    // The first four bytes hold the unpacked length, lowest byte first: 0x10 0x27 0x00 0x00 would
    // mean 10000. The top byte is cast before its shift because a byte of 0x80 or more, promoted
    // to int, would reach the sign bit.
    const std::uint32_t length =
        image[0] | image[1] << 8 | image[2] << 16 | static_cast<std::uint32_t>(image[3]) << 24;
    vx_array<std::uint8_t> bytes;
    ASSERT_TRUE(zlib_inflate_exact(image.subspan(4), length, bytes));
    c_skinned_mesh_data data;
    std::string reason;
    ASSERT_TRUE(data.serialise({bytes.data(), bytes.size()}, reason)) << reason;
    EXPECT_LE(data.bones.size(), c_scene_object_animal::bone_matrix_count);
    EXPECT_EQ(data.bone_shapes.size(), data.bones.size());
    EXPECT_EQ(data.animations.size(), 1u);

    c_skinned_mesh_instance mesh;
    // The second pass hands over the whole image, prefix included, since kraken_model_build does
    // the unpacking that was done by hand above.
    ASSERT_TRUE(kraken_model_build(image, mesh, nullptr, reason)) << reason;
    // A set makes count() either 0 or 1, so the loop below tests that a name is present.
    std::set<std::string> names;
    for (const auto& bone : mesh.bones())
        names.insert(std::string(bone.name.view()));
    for (const char* name :
         {"body", "head", "leg_a", "leg_b", "leg_c", "leg_d", "leg_e", "leg_f", "leg_g", "leg_h"})
        EXPECT_EQ(names.count(name), 1u) << name;
    EXPECT_EQ(mesh.bones().at(0).name.view(), "body");
    // Depth first: every bone's parent comes before it.
    for (std::uint32_t b = 1; b < mesh.bones().size(); ++b)
    {
        // The loop starts at 1 because bone 0 is the root. A parent in the range 0 to b - 1 means
        // there is no second root, and that one forward pass over the bones finds a parent's pose
        // ready before its children need it.
        EXPECT_GE(mesh.bones().at(b).parent, 0);
        EXPECT_LT(mesh.bones().at(b).parent, static_cast<std::int32_t>(b));
    }
}

TEST(KrakenModel, ADamagedImageLeavesNoModel)
{
    const std::span<const std::uint8_t> image = kraken_model_image();
    // Keeps the length prefix intact but cuts the packed stream in half, so the failure has to
    // come from unpacking.
    std::vector<std::uint8_t> truncated(image.begin(),
                                        image.begin() + static_cast<std::ptrdiff_t>(image.size() / 2));
    std::vector<std::uint8_t> too_long(image.begin(), image.end());
    // Sets the top byte of the length, which then claims at least 0x02000000 = 33,554,432 bytes
    // while the stream itself is untouched.
    too_long[3] = 0x02;
    // Two bytes, too few even for the length prefix.
    std::vector<std::uint8_t> empty{1, 2};
    for (const std::vector<std::uint8_t>* bad : {&truncated, &too_long, &empty})
    {
        c_skinned_mesh_instance mesh;
        std::string reason;
        EXPECT_FALSE(kraken_model_build(*bad, mesh, nullptr, reason));
        EXPECT_FALSE(reason.empty());
        // The reason has to fit on one log line. The mesh must also be left without bones, so a
        // caller can't pick up a half-built model.
        EXPECT_EQ(reason.find('\n'), std::string::npos);
        EXPECT_TRUE(mesh.bones().empty());
    }
}

TEST(KrakenBody, BuildMakesOneEntryPerShapedBoneWithArmRootsAndSteeringCapsules)
{
    for (const bool authority : {true, false})
    {
        kraken_rig rig;
        auto kraken = rig.make({0.0, -20.0, 0.0}, authority);
        const kraken_body& body = kraken->kraken;
        ASSERT_TRUE(body.has_bodies());
        EXPECT_EQ(kraken->body, body.body_capsule);
        EXPECT_EQ(body.bone_entries.size(), kraken->mesh.bones().size());
        EXPECT_TRUE(rig.log.lines.empty());
        for (std::uint32_t i = 0; i < body.bone_entries.size(); ++i)
        {
            const kraken_body::bone_entry& entry = body.bone_entries.at(i);
            // Looking up an entry's bone has to lead back to the same entry, so the two index
            // spaces can be converted either way.
            EXPECT_EQ(body.bone_entry_index(static_cast<std::uint32_t>(entry.bone_index)),
                      static_cast<std::int32_t>(i));
            EXPECT_EQ(entry.capsule->user_data.load(), &kraken->physics_owner_tag);
            // Entry 0 is the root of the jointed tree: it alone has no parent capsule and no
            // joint.
            EXPECT_EQ(entry.parent_capsule == nullptr, i == 0);
            EXPECT_EQ(entry.joint == nullptr, i == 0);
            // Only the root is driven by replicated state on a client.
            EXPECT_EQ(entry.capsule->collision_group, i == 0 && !authority ? animal_client_group : 0);
        }
        for (std::uint32_t a = 0; a < kraken_body::arm_count; ++a)
        {
            // This indexes bone_entries, not the mesh's bones, and a negative value means there is
            // none. It is asserted before the casts below, which would turn -1 into a huge index.
            const std::int32_t root = body.arm_root_entries[a];
            ASSERT_GE(root, 0);
            const auto& bone =
                kraken->mesh.bones().at(body.bone_entries.at(static_cast<std::uint32_t>(root)).bone_index);
            // Arms are kept in letter order, so arm 0 must start at leg_a and arm 2 at leg_c.
            EXPECT_EQ(bone.name.view(), std::string("leg_") + static_cast<char>('a' + a));
            // Each arm chains five to seven segments from its root.
            std::uint32_t segments = 0;
            // Follows first_child down from the root until it turns negative, counting the root as
            // the first segment.
            for (std::int32_t at = root; at >= 0;
                 at = body.bone_entries.at(static_cast<std::uint32_t>(at)).first_child)
                ++segments;
            EXPECT_GE(segments, 5u);
            EXPECT_LE(segments, 7u);
        }
        EXPECT_EQ(body.head_capsule,
                  body.bone_entries
                      .at(static_cast<std::uint32_t>(body.bone_entry_index(body.head_bone->bone_index)))
                      .capsule);
        kraken->release(&rig.physics, nullptr);
        EXPECT_TRUE(kraken->kraken.bone_entries.empty());
        EXPECT_EQ(kraken->body, nullptr);
        // The constraints are counted after one step, which gives removals queued by release() a
        // chance to run.
        rig.physics.tick_synchronous(nullptr, 60, true);
        EXPECT_EQ(rig.physics.simulation().world().getNumConstraints(), 0);
    }
}

TEST(KrakenBody, AModelWithoutAHeadCapsuleGetsNoBodiesAndOneLine)
{
    anim_mesh_description d;
    d.bones.resize(3);
    d.bones[0].name = "body";
    d.bones[0].children = {1, 2};
    d.bones[1].name = "leg_a";
    d.bones[2].name = "neck";
    // All three bones get a shape, so the one with its radius cleared below is the only one left
    // without a body.
    for (std::int32_t b = 0; b < 3; ++b)
    {
        skinned_mesh_joint shape;
        shape.bone = b;
        d.shapes.push_back(shape);
    }
    // A bone shape of radius 0 gives that bone no body.
    d.shapes[2].radius = 0.0f;
    const std::vector<std::uint8_t> bytes = anim_file_write(d);
    vx_physics_scene physics;
    physics.init_world();
    c_skinned_mesh_instance mesh;
    std::string reason;
    // The mesh itself must build, which pins the refusal below on kraken_body::build.
    ASSERT_TRUE(mesh.build(nullptr, {bytes.data(), bytes.size()}, reason)) << reason;
    kraken_body body;
    animal_test_log log;
    kraken_body::build_context context;
    context.physics = &physics;
    context.log = &log;
    // Building is all or nothing: the first two bones do have usable shapes, yet no entry may
    // remain once the head is missing.
    EXPECT_EQ(body.build(context, mesh, vx_mat4d{}), nullptr);
    EXPECT_TRUE(body.bone_entries.empty());
    EXPECT_FALSE(body.has_bodies());
    EXPECT_EQ(log.lines.size(), 1u);
    // Stepping the arms without bodies must do nothing. Tick 400 lies inside the swim cycle's push
    // window, so an early phase can't explain the empty list.
    body.arm_step(physics, 400, {});
    EXPECT_TRUE(body.debug_segments.empty());
    physics.tick_synchronous(nullptr, 60, true);
}

TEST(KrakenArms, SwimStrokesOnlyLateInTheCycleFromTheNearPointThenTheFarOne)
{
    // The limits match a cycle of 600 ticks over 2 pi: tick 381 gives 3.990 and 382 gives 4.0003,
    // while 525 gives 5.498 and 526 gives 5.508. Changing the cycle length moves all of these
    // ticks.
    EXPECT_LE(kraken_swim_phase(381), 4.0f);
    EXPECT_GT(kraken_swim_phase(382), 4.0f);
    EXPECT_LE(kraken_swim_phase(525), 5.5f);
    EXPECT_GT(kraken_swim_phase(526), 5.5f);
    EXPECT_EQ(kraken_swim_phase(600 + 382), kraken_swim_phase(382));

    kraken_rig rig;
    auto kraken = rig.make({0.0, -30.0, 0.0});
    kraken_body& body = kraken->kraken;
    body.arm_mode = 0;
    struct stroke
    {
        std::uint32_t tick;
        std::uint32_t segments;
    };
    // One segment per arm is expected from tick 382 to 599 and none at 600, where the cycle starts
    // again. The steady 8 also shows that arm_step starts its list afresh instead of adding to the
    // last one.
    for (const stroke s :
         {stroke{0, 0}, stroke{381, 0}, stroke{382, 8}, stroke{525, 8}, stroke{599, 8}, stroke{600, 0}})
    {
        body.arm_step(rig.physics, s.tick, {});
        EXPECT_EQ(body.debug_segments.size(), s.segments) << s.tick;
        float sum = 0.0f;
        for (const auto& segment : body.debug_segments)
            sum += static_cast<float>((segment.to - segment.from).length()) * 1000.0f;
        // Debug segments are drawn at a thousandth of the impulse, so a stroke of 15000 is 15 long
        // and eight of them add up to 120000.
        EXPECT_NEAR(sum, 15000.0f * static_cast<float>(s.segments), 1.0f) << s.tick;
    }
    // The push runs away from the near point until tick 525, from the far one after.
    const vx_vec3d near = body.body_transform.transform_point({0.0, 2.5, 0.0});
    const vx_vec3d far = body.body_transform.transform_point({0.0, 7.5, 0.0});
    for (const std::uint32_t tick : {525u, 526u})
    {
        body.arm_step(rig.physics, tick, {});
        const auto& segment = body.debug_segments.at(0);
        const vx_vec3d from = tick <= 525 ? near : far;
        vx_vec3d expected = segment.from - from;
        // Both vectors are normalised, so a dot product near 1 compares direction alone. Ticks 525
        // and 526 are the two sides of the switch between the points.
        expected.normalise();
        vx_vec3d got = segment.to - segment.from;
        got.normalise();
        EXPECT_NEAR(got.dot(expected), 1.0, 1e-4) << tick;
    }
    kraken->release(&rig.physics, nullptr);
}

struct grab_case
{
    const char* name;
    // Segment along the body axis from the body centre (E is at 5).
    double along;
    // Counted from the arm's root, which is 0.
    std::uint32_t segment;
    float expected;
};

TEST(KrakenArms, GrabImpulsesFadeAlongEachArm)
{
    const vx_vec3d centre{0.0, 0.0, 0.0};
    const vx_vec3 axis{0.0f, 1.0f, 0.0f};
    const vx_vec3d far{0.0, -200.0, 0.0};
    const vx_vec3d target{30.0, 20.0, 0.0};
    // The lengths fit a linear fade: 15000 * (1 - segment / 12) when pushing away and 15000 * (1 -
    // segment / 8) when reaching. Segment 11 pushes with 1250, segment 7 reaches with 1875, and at
    // 12 or 8 the impulse is zero. A segment exactly on the plane at 5 counts as reaching.
    const grab_case cases[] = {
        {"push-away root", 0.0, 0, 15000.0f},
        {"push-away twelfth", 0.0, 11, 15000.0f / 12.0f},
        {"push-away thirteenth", 0.0, 12, 0.0f},
        {"reaching root", 6.0, 0, 15000.0f},
        {"reaching eighth", 6.0, 7, 15000.0f * 0.125f},
        {"reaching ninth", 6.0, 8, 0.0f},
        {"on the plane reaches", 5.0, 4, 15000.0f * 0.5f},
    };
    for (const grab_case& c : cases)
    {
        // The 1 along x keeps the segment off the body centre when along is 0.
        const vx_vec3d at{1.0, c.along, 0.0};
        const vx_vec3 impulse = kraken_grab_impulse(at, axis, c.segment, centre, axis, far, target);
        EXPECT_NEAR(impulse.length(), c.expected, 0.5f) << c.name;
        // Cases with a zero impulse skip both direction checks, as they have no direction.
        if (c.along >= 5.0 && c.expected > 0.0f)
        {
            // The reaching branch turns towards the target, never away from it.
            EXPECT_GT(impulse.dot(vx_vec3_from_vec3d(target - at)), 0.0f) << c.name;
        }
        else if (c.expected > 0.0f)
        {
            // The far point lies 200 below, so a push away from it has to go up.
            EXPECT_GT(impulse.y, 0.0f) << c.name;
        }
    }
    // Near the target the reach is sideways to the segment's own axis; from 50 m on straight at it.
    const vx_vec3 near = kraken_grab_impulse({0.0, 6.0, 0.0}, axis, 0, centre, axis, far, {0.0, 12.0, 5.0});
    // The target is {0, 6, 5} from the segment, about 7.8 away. With the segment's axis along y,
    // the sideways reach must lose its y part.
    EXPECT_NEAR(near.y, 0.0f, 1e-3f);
    const vx_vec3 distant =
        kraken_grab_impulse({0.0, 6.0, 0.0}, axis, 0, centre, axis, far, {0.0, 106.0, 0.0});
    // This target is 100 straight along the axis, where a sideways reach would have nothing left.
    // The full 15000 along y shows that the other rule applies.
    EXPECT_NEAR(distant.y, 15000.0f, 1.0f);
}

TEST(KrakenArms, CurlPullsThreeSegmentsOfEachArmTowardsThePlaneBehind)
{
    kraken_rig rig;
    auto kraken = rig.make({0.0, -30.0, 0.0});
    kraken_body& body = kraken->kraken;
    body.arm_mode = 1;
    body.arm_step(rig.physics, 100, {});
    // Three segments on each of eight arms give at most 24, and more than 8 proves that some arm
    // pulls with more than one.
    EXPECT_LE(body.debug_segments.size(), 24u);
    EXPECT_GT(body.debug_segments.size(), 8u);
    vx_vec3 sum;
    for (const auto& segment : body.debug_segments)
        sum += vx_vec3_from_vec3d(segment.to - segment.from) * 1000.0f;
    // Scaled back by 1000, the drawn segments must add up to the impulse sum the body reports, so
    // the two records can't drift apart.
    EXPECT_NEAR((sum - body.arm_impulse_sum).length(), 0.0f, 1.0f);
    kraken->release(&rig.physics, nullptr);
}

TEST(KrakenTick, ADeadKrakenSinksAndALiveOneSwims)
{
    kraken_rig rig;
    auto dead = rig.make({0.0, -5.0, 0.0});
    dead->alive = 0;
    // Each kraken has a scene of its own, since both start at the same place and would otherwise
    // collide.
    kraken_rig live_rig;
    auto live = live_rig.make({0.0, -5.0, 0.0});
    for (std::uint32_t t = 0; t < 300; ++t)
    {
        animal_tick_context context;
        // Ticks 300 to 599 are the second half of a swim cycle and take in the whole push window
        // from 382.
        context.tick = 300 + t;
        context.physics = &rig.physics;
        dead->tick(context);
        rig.physics.tick_synchronous(nullptr, 60, true);
        // The order matters: tick() acts on the bodies, the step moves them, and the sync brings
        // the result back into the transform checked below.
        dead->sync_after_physics(true);
        context.physics = &live_rig.physics;
        live->tick(context);
        live_rig.physics.tick_synchronous(nullptr, 60, true);
        live->sync_after_physics(true);
    }
    // A third of the living lift: the dead kraken sinks steadily.
    EXPECT_LT(dead->transform.translation().y, -10.0);
    EXPECT_NEAR(dead->transform.translation().x, 300.0, 1.0);
    // The living one swims off along its direction, still under water.
    EXPECT_GT(live->transform.translation().x, 310.0);
    EXPECT_LT(live->transform.translation().y, 0.0);
    // The last tick was 599, still inside the push window, so the strokes of that tick are on the
    // list.
    EXPECT_FALSE(live->kraken.debug_segments.empty());
    EXPECT_GT(live->submersion, 0.0f);
    dead->release(&rig.physics, nullptr);
    live->release(&live_rig.physics, nullptr);
}

} // namespace
