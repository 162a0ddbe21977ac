/*
 * Builds small skinned meshes in memory, writes them as file bytes, loads them into mesh instances
 * and compares poses, world matrices, queued geometry events and bone lookups with values worked
 * out by hand or by an independent double-precision model. Data runs from a description through
 * the writer into a build, from there into a blended local pose, and then through the bone tree
 * into world and skinning matrices. The fixture shares one instance and one deferred resource
 * manager within a test, so what a build queues can be counted before the queue is emptied. The
 * last test loads real character files and checks the bones, clips and parts that the characters
 * rely on.
 */
#include "engine/core/math/vx_mat.h"
#include "world/characters/skinned/c_skinned_mesh_instance.h"

#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/c_resource_manager_deferred_events.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "world/characters/skinned/anim_file_writer.h"
#include "world/characters/skinned/c_skinned_mesh_data.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// Compares element by element with an absolute tolerance. The checks are non-fatal, so one call
// reports all the elements that differ, which shows whether a rotation or a translation went wrong
// (12 to 14 hold the translation).
void expect_near(const vx_mat4& a, const vx_mat4& b, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
}

// Unit quaternion for a turn about z, built from the half angle: a turn of 1 radian gives z = sin
// 0.5 = 0.479 and w = cos 0.5 = 0.878. An angle of 0 gives the identity.
vx_quat about_z(float angle)
{
    return {0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)};
}

// A chain root -> arm -> hand, two clips ("bend" turns the arm about z over the cycle, "lift"
// moves the hand up) and one part of one triangle in three vertex colours.
anim_mesh_description arm_mesh()
{
    anim_mesh_description mesh;
    anim_mesh_description::part& part = mesh.parts.emplace_back();
    // This value needs more than 16 bits. The geometry test expects 1 back from the built part,
    // which is what the low 16 bits hold.
    part.render_kind = 0x10001;
    // Vertices 0 and 2 share a colour and vertex 1 has its own, so a colour mapping can be seen to
    // hit two vertices and pass over the one between them.
    const vx_color colours[3] = {{0, 0, 255, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}};
    // The extremes are spread over the vertices: the smallest corner is (-1, 0, -4) and the
    // largest (2, 3, 0), and neither is a vertex of the triangle. Bounds taken from a single
    // vertex would fail the geometry test.
    const vx_vec3 positions[3] = {{-1, 0, 0}, {2, 3, 0}, {0, 0, -4}};
    for (int v = 0; v < 3; ++v)
        anim_put_vertex(part.vertex_bytes, positions[v], colours[v], {0, 1, 0}, {1, 1, 0, 0});
    part.indices = {0, 1, 2};
    for (const char* name : {"root", "arm", "hand"})
        mesh.bones.emplace_back().name = name;
    // Children are bone positions. With the translations below, the hand rests at (0, 1, 0) + (1,
    // 0, 0) = (1, 1, 0) from the root, a sum that the bind pose test relies on.
    mesh.bones[0].children = {1};
    mesh.bones[1].children = {2};
    mesh.bones[1].translation = {0, 1, 0};
    mesh.bones[2].translation = {1, 0, 0};
    mesh.clips.resize(2);
    anim_mesh_description::clip& bend = mesh.clips[0];
    bend.name = "bend";
    anim_mesh_description::clip& lift = mesh.clips[1];
    lift.name = "lift";
    // Both clips get one track for each bone, even where it stays without keys. The track counts
    // have to agree for two clips to be blended; a keyless track samples as the identity and so
    // leaves its bone at its bind.
    for (std::uint32_t b = 0; b < 3; ++b)
    {
        bend.tracks.push_back({b, {}, {}});
        lift.tracks.push_back({b, {}, {}});
    }
    // The keys sit at 1000 and 3000, so time 2000 is exactly half way: a turn of 0.5 radians and a
    // move of (1, 0, 0). Several tests use that time.
    bend.tracks[1].rotations = {{1000, about_z(0.0f)}, {3000, about_z(1.0f)}};
    bend.tracks[1].positions = {{1000, {0, 0, 0}}, {3000, {2, 0, 0}}};
    // One key at frame 0 holds for the whole cycle, so this clip gives the same pose at whatever
    // time it is sampled.
    lift.tracks[2].positions = {{0, {0, 0.5f, 0}}};
    lift.tracks[2].rotations = {{0, about_z(0.5f)}};
    return mesh;
}

// Fixture for the tests that need a resource manager or repeated builds of one instance.
// GoogleTest makes a new fixture object for each test, so no queue, colour mapping or bone
// reference carries over.
class SkinnedMeshInstance : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The release comes first because it can queue destroy events for geometry still held.
        // Emptying the queue afterwards takes those events with it, before the members are
        // destroyed.
        instance.release(&resources);
        resources.discard_all(gpu);
    }

    // Writes the description to bytes and builds the instance from them, so the writer and the
    // reader are exercised together. A fatal assertion here returns only from this helper: the
    // calling test is marked as failed but runs on. A null manager builds bones, clips and part
    // data without queueing geometry.
    void build(const anim_mesh_description& mesh, c_resource_manager_deferred* manager)
    {
        std::string reason;
        ASSERT_TRUE(instance.build(manager, anim_file_write(mesh), reason)) << reason;
    }

    // Queued events of each kind: create, vertex update, index update, destroy.
    std::array<int, 4> queued_kinds() const
    {
        // The counters start at zero because the callback only adds to them. An event of some
        // other kind would add to none of the four.
        std::array<int, 4> kinds{};
        resources.for_each_queued(
            [&](const c_resource_manager_deferred::event& e)
            {
                // A pointer dynamic_cast gives null when the event is of another kind, so each
                // comparison adds 0 or 1.
                kinds[0] += dynamic_cast<const c_resource_manager_deferred::event_create_object_geometry*>(
                                &e) != nullptr;
                kinds[1] +=
                    dynamic_cast<const c_resource_manager_deferred::event_update_object_geometry_vertex*>(
                        &e) != nullptr;
                kinds[2] +=
                    dynamic_cast<const c_resource_manager_deferred::event_update_object_geometry_index*>(
                        &e) != nullptr;
                kinds[3] +=
                    dynamic_cast<const c_resource_manager_deferred::event_destroy_object*>(&e) != nullptr;
            });
        return kinds;
    }

    // The colour bytes of each vertex of the last queued vertex update.
    std::vector<vx_color> queued_colours() const
    {
        std::vector<vx_color> colours;
        resources.for_each_queued(
            [&](const c_resource_manager_deferred::event& e)
            {
                const auto* update =
                    dynamic_cast<const c_resource_manager_deferred::event_update_object_geometry_vertex*>(&e);
                if (update == nullptr)
                    return;
                EXPECT_EQ(update->vertex_size, 52u);
                // Cleared for each vertex update, so when several are queued the colours of the
                // last one are what is returned. With no vertex update queued the result is empty.
                colours.clear();
                for (std::uint32_t v = 0; v < update->vertex_count; ++v)
                {
                    vx_color c;
                    // The colour follows the three position floats, at byte 12 of a 52-byte
                    // vertex; for vertex 1 that is byte 52 + 12 = 64. It is copied out because the
                    // source is a plain byte buffer.
                    std::memcpy(&c, update->vertex_bytes.data() + v * 52 + 12, 4);
                    colours.push_back(c);
                }
            });
        return colours;
    }

    // Members are destroyed in reverse order, so the instance goes first, then the queue, then the
    // GPU manager that the queue is drained against.
    vx_resource_manager gpu;
    c_resource_manager_deferred resources;
    c_skinned_mesh_instance instance;
};

// Samples a single track directly, without bind or blend, so a failure here points at the key
// lookup and interpolation and not at the pose code.
TEST(SkinnedMeshTrack, SamplesKeysAndBetween)
{
    c_skinned_mesh_data data;
    std::string reason;
    ASSERT_TRUE(data.serialise(anim_file_write(arm_mesh()), reason)) << reason;
    c_skinned_mesh_instance instance;
    // This form of build takes data that has already been parsed, whereas the fixture's helper
    // hands over raw bytes.
    instance.build(nullptr, data);
    const c_skinned_mesh_instance::track& track = instance.animations().at(0).tracks.at(1);
    // Stays the identity on purpose: the key at 1000 has a turn of 0 and no offset.
    vx_mat4 first;
    vx_mat4 last;
    about_z(1.0f).to_mat4_rotation(last);
    last.set_translation({2, 0, 0});
    vx_mat4 middle;
    about_z(0.5f).to_mat4_rotation(middle);
    middle.set_translation({1, 0, 0});
    struct sample_case
    {
        std::uint16_t frame;
        vx_mat4 expected;
    };
    // Times outside the keys are held at the nearest key and do not wrap: 0 gives the key at 1000,
    // and 65535 the one at 3000. Time 2000 gives the factor (2000 - 1000) / (3000 - 1000) = 0.5.
    for (const sample_case& c : {sample_case{1000, first}, sample_case{0, first}, sample_case{3000, last},
                                 sample_case{65535, last}, sample_case{2000, middle}})
    {
        SCOPED_TRACE(c.frame);
        expect_near(track.sample(c.frame), c.expected);
    }
    // A track without keys is the identity.
    EXPECT_EQ(instance.animations().at(0).tracks.at(0).sample(500), vx_mat4());
}

TEST_F(SkinnedMeshInstance, BlendsTwoClipsByWeight)
{
    build(arm_mesh(), nullptr);
    const c_skinned_mesh_instance::animation* bend = instance.animation_at(0);
    const c_skinned_mesh_instance::animation* lift = instance.animation_at(1);
    // Each clip alone: bind x key of each bone.
    std::array<vx_mat4, 3> only_a{};
    std::array<vx_mat4, 3> only_b{};
    for (std::uint32_t b = 0; b < 3; ++b)
    {
        // The bind stands on the left, so the key moves the bone within its own rest frame.
        // Swapping the factors would turn the bone's rest offset along with the key.
        only_a[b] = vx_mat4_multiply(instance.bones().at(b).bind, bend->tracks.at(b).sample(2000));
        only_b[b] = vx_mat4_multiply(instance.bones().at(b).bind, lift->tracks.at(b).sample(0));
    }
    std::array<vx_mat4, 3> pose{};
    // The same clip twice gives B's time whatever the weight.
    ASSERT_TRUE(instance.blend_pose(bend, bend, 0.3f, 9, 2000, pose));
    // Time 9 lies before the first key and would give the unbent arm, so equality with the pose at
    // 2000 shows that neither A's time nor the weight took part.
    EXPECT_EQ(pose, only_a);
    // Weight 0.999 gives clip B at B's time exactly.
    ASSERT_TRUE(instance.blend_pose(bend, lift, 0.999f, 2000, 0, pose));
    // Exact equality, not a tolerance: from this weight on, clip B has to be taken as it is,
    // without going through the blend arithmetic.
    EXPECT_EQ(pose, only_b);
    // Weight 0 gives clip A at A's time.
    ASSERT_TRUE(instance.blend_pose(bend, lift, 0.0f, 2000, 0, pose));
    // Weight 0 still passes through the blend, so rounding is allowed for here.
    for (int b = 0; b < 3; ++b)
        expect_near(pose[b], only_a[b]);
    // Half way: halfway translations, and pose_bone agrees with blend_pose.
    ASSERT_TRUE(instance.blend_pose(bend, lift, 0.5f, 2000, 0, pose));
    // "bend" has no keys for the hand and "lift" raises it by 0.5, so the middle is 0.25. The bind
    // adds 1 in x and nothing in y.
    EXPECT_NEAR(pose[2].translation().y, 0.25f, 1e-6f);
    vx_mat4 hand;
    instance.pose_bone(2, bend, lift, 0.5f, 2000, 0, hand);
    EXPECT_EQ(hand, pose[2]);
    vx_mat4 untouched;
    // Bone 3 is one past the last of the three. The call must return without a pose, leaving the
    // identity that the matrix starts with.
    instance.pose_bone(3, bend, lift, 0.5f, 2000, 0, untouched);
    EXPECT_EQ(untouched, vx_mat4());
}

// Keys whose tracks share their frames are posed from arrays laid out at build, 32 bones at a
// time; the reference below works each bone out on its own in double precision with the slerp's
// own rule (keys closer than 1 - dot 0.0001 are lerped).
namespace reference
{

// Double-precision quaternion whose default is the identity rotation. That default is also what a
// track without rotation keys yields in the reference.
struct quat
{
    double x = 0, y = 0, z = 0, w = 1;
};

quat of(const vx_quat& q)
{
    return {q.x, q.y, q.z, q.w};
}

// Interpolates from a to b along the shorter arc. The second argument is taken by value because it
// may be negated below.
quat slerp(const quat& a, quat b, double t)
{
    double d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation, but interpolating between opposite signs would take the long
    // way round. For w = 1 against w = -1 the dot is -1; after the flip it is 1 and nothing moves.
    if (d < 0)
    {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    double wa = 1 - t;
    double wb = t;
    // Near d = 1 the sine in the divisor goes to zero, so close keys keep the linear weights. The
    // limit lies at theta of about sqrt(2 x 0.0001) = 0.014, which is a difference of about 0.028
    // radians in the rotation itself.
    if (1 - d > 0.0001)
    {
        const double theta = std::acos(std::min(d, 1.0));
        wa = std::sin((1 - t) * theta) / std::sin(theta);
        wb = std::sin(t * theta) / std::sin(theta);
    }
    // The sum is not brought back to unit length. With the linear weights it falls short by at
    // most about 0.000025, half way between keys at the limit.
    return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

// The keys around t (the last at most t, the first above it), as the pose takes them.
template <typename Key, typename Value, typename Mix>
Value sample(const std::vector<Key>& keys, std::uint16_t t, Value none, Value (*value)(const Key&), Mix mix)
{
    const Key* prev = nullptr;
    const Key* next = nullptr;
    // Takes the keys as sorted by frame. Of two keys on the same frame, prev ends on the later and
    // next starts on the earlier: with keys at 100, 2000, 2000 and 5000, time 2000 starts from the
    // second key at 2000, while time 1999 heads for the first.
    for (const Key& key : keys)
    {
        if (key.frame <= t)
            prev = &key;
        else if (next == nullptr)
            next = &key;
    }
    // prev lies at or below t and next strictly above it, so the divisor is at least 1 even with
    // doubled frames. For t = 1999 between 100 and 2000 the factor is 1899 / 1900.
    if (prev != nullptr && next != nullptr)
        return mix(value(*prev), value(*next), double(t - prev->frame) / double(next->frame - prev->frame));
    // Past the last key its value is held, and before the first key the first value is. Only an
    // empty list reaches the fallback.
    if (prev != nullptr)
        return value(*prev);
    if (next != nullptr)
        return value(*next);
    return none;
}

struct key
{
    quat rotation;
    std::array<double, 3> position{};
};

// Rotations and positions are looked up separately, since a track may hold different frames for
// the two.
key sample(const anim_mesh_description::track& track, std::uint16_t t)
{
    const auto lerp = [](std::array<double, 3> a, std::array<double, 3> b, double f)
    {
        return std::array<double, 3>{a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f,
                                     a[2] + (b[2] - a[2]) * f};
    };
    // The unary plus turns each lambda into a plain function pointer. Without it the compiler
    // could not deduce the value type from the function pointer parameter, as deduction applies no
    // conversions.
    return {sample(
                track.rotations, t, quat{},
                +[](const skinned_mesh_rotation_key& k) { return of(k.rotation); }, slerp),
            sample(
                track.positions, t, std::array<double, 3>{},
                +[](const skinned_mesh_position_key& k) {
                    return std::array<double, 3>{k.position.x, k.position.y, k.position.z};
                },
                lerp)};
}

// bind x key matrix, column-major.
std::array<double, 16> pose(const anim_mesh_description::bone& bone, const key& k)
{
    const quat& q = k.rotation;
    // The rows of this initialiser are the columns of the matrix. For a turn by angle a about z,
    // element 1 is 2wz = sin a and element 4 is -sin a; the translation fills 12 to 14.
    const double m[16] = {1 - 2 * (q.y * q.y + q.z * q.z),
                          2 * (q.x * q.y + q.w * q.z),
                          2 * (q.x * q.z - q.w * q.y),
                          0,
                          2 * (q.x * q.y - q.w * q.z),
                          1 - 2 * (q.x * q.x + q.z * q.z),
                          2 * (q.y * q.z + q.w * q.x),
                          0,
                          2 * (q.x * q.z + q.w * q.y),
                          2 * (q.y * q.z - q.w * q.x),
                          1 - 2 * (q.x * q.x + q.y * q.y),
                          0,
                          k.position[0],
                          k.position[1],
                          k.position[2],
                          1};
    // Starts at zero so that the bottom row is 0, 0, 0 until element 15 is set to 1. The bone's
    // rotation is read by row and column and stored by column.
    double bind[16] = {};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            bind[c * 4 + r] = bone.rotation.at(r, c);
    bind[12] = bone.translation.x;
    bind[13] = bone.translation.y;
    bind[14] = bone.translation.z;
    bind[15] = 1;
    std::array<double, 16> out{};
    // Column c of the result is the bind applied to column c of the key matrix, summed into an
    // array that starts at zero. The order of the factors is the same as in the float tests above.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int i = 0; i < 4; ++i)
                out[c * 4 + r] += bind[i * 4 + r] * m[c * 4 + i];
    return out;
}

} // namespace reference

// A chain of 40 bones (two runs of the pose loops) with turned, moved binds and two clips whose
// tracks share the frames 100, 2000, 2000, 5000, 9000. Neighbouring rotation keys are far apart,
// a hair apart (lerped) or on opposite signs (the shorter arc flips). With `odd`, bone 7's track
// in the second clip has one key more, so that clip is sampled track by track.
anim_mesh_description key_grid_mesh(bool odd)
{
    anim_mesh_description mesh;
    // The first run is full and the second holds only 8 bones, so the short tail of the pose loops
    // is covered as well.
    constexpr std::uint32_t bones = 40;
    for (std::uint32_t b = 0; b < bones; ++b)
    {
        anim_mesh_description::bone& bone = mesh.bones.emplace_back();
        bone.name = "b" + std::to_string(b);
        bone.rotation = vx_mat3_from_euler(0.1f * float(b % 5), -0.07f * float(b % 3), 0.05f * float(b));
        bone.translation = {0.01f * float(b % 4), 0.2f, -0.03f * float(b % 2)};
        if (b + 1 < bones)
            bone.children = {b + 1};
    }
    // The doubled 2000 makes an interval of no length. A sampler that picked both of those keys as
    // its neighbours would divide by zero.
    const std::uint16_t frames[5] = {100, 2000, 2000, 5000, 9000};
    for (std::uint32_t c = 0; c < 2; ++c)
    {
        anim_mesh_description::clip& clip = mesh.clips.emplace_back();
        clip.name = c == 0 ? "a" : "b";
        for (std::uint32_t b = 0; b < bones; ++b)
        {
            anim_mesh_description::track& track = clip.tracks.emplace_back();
            track.bone = b;
            for (std::uint32_t k = 0; k < 5; ++k)
            {
                // Varies the keys with bone, key and clip while staying repeatable, so a mix-up of
                // neighbouring bones or clips in the laid-out arrays changes the numbers.
                const float seed = float(b * 7 + k * 3 + c * 11);
                // Every third pair a hair apart; the rest up to about 150 degrees.
                const float angle =
                    (b + k) % 3 == 0 ? 0.4f + 0.002f * float(k) : 0.9f * std::sin(seed) * float(k);
                // The constant z keeps the axis at least 0.5 long, so the division by its length
                // below is well defined.
                vx_vec3 axis{std::sin(seed * 1.3f), std::cos(seed * 0.7f), 0.5f};
                const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
                const float s = std::sin(angle * 0.5f) / length;
                vx_quat q{axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
                // Negating all four parts keeps the rotation but changes the sign of its dot with
                // the neighbouring keys. Bone 1, for example, starts with (0, 0, 0, -1), the
                // negated identity.
                if ((b + k) % 4 == 1)
                    q = {-q.x, -q.y, -q.z, -q.w};
                track.rotations.push_back({frames[k], q});
                track.positions.push_back(
                    {frames[k], {0.01f * seed, -0.02f * float(k), 0.5f * std::cos(seed)}});
            }
            // Only the rotations get the additional key. The positions of that clip still share
            // their frames, which is why the pose test expects one shared flag to drop and the
            // other to stay.
            if (odd && c == 1 && b == 7)
                track.rotations.push_back({9500, vx_quat{0, 0, 0, 1}});
        }
    }
    return mesh;
}

TEST(SkinnedMeshPose, RunsOfBonesMatchTheExactSlerpAndTheOneBoneForm)
{
    for (const bool odd : {false, true})
    {
        // The description is kept next to the built instance because the reference reads its keys
        // and binds from it. A fault in writing or loading the file would therefore show up as a
        // difference too.
        const anim_mesh_description mesh = key_grid_mesh(odd);
        c_skinned_mesh_instance instance;
        std::string reason;
        ASSERT_TRUE(instance.build(nullptr, anim_file_write(mesh), reason)) << reason;
        EXPECT_TRUE(instance.animation_at(0)->keys.rotations_shared);
        EXPECT_EQ(instance.animation_at(1)->keys.rotations_shared, !odd);
        EXPECT_TRUE(instance.animation_at(1)->keys.positions_shared);
        struct pose_case
        {
            float weight;
            std::uint16_t time_a;
            std::uint16_t time_b;
        };
        // Before the first key, on keys (the doubled one too), between keys, after the last.
        for (const pose_case& c :
             {pose_case{0.0f, 0, 100}, pose_case{0.4f, 2000, 1500}, pose_case{0.4f, 1999, 9000},
              pose_case{0.75f, 3333, 7001}, pose_case{0.999f, 60000, 4999}, pose_case{1.0f, 5000, 65535},
              pose_case{0.5f, 9100, 50}})
        {
            SCOPED_TRACE(testing::Message() << "odd " << odd << " weight " << c.weight << " times "
                                            << c.time_a << ", " << c.time_b);
            std::array<vx_mat4, 40> pose{};
            ASSERT_TRUE(instance.blend_pose(instance.animation_at(0), instance.animation_at(1), c.weight,
                                            c.time_a, c.time_b, pose));
            for (std::uint32_t b = 0; b < 40; ++b)
            {
                SCOPED_TRACE(b);
                // Clip B is sampled first because from weight 0.999 on it is the whole answer, and
                // clip A's time no longer matters. Below that weight the two are mixed.
                reference::key key = reference::sample(mesh.clips[1].tracks[b], c.time_b);
                if (c.weight < 0.999f)
                {
                    const reference::key a = reference::sample(mesh.clips[0].tracks[b], c.time_a);
                    // The mix is made on the local keys, rotation by slerp and position linearly,
                    // before the bind is applied once. Blending finished matrices would give
                    // different rotations.
                    key.rotation = reference::slerp(a.rotation, key.rotation, c.weight);
                    for (int i = 0; i < 3; ++i)
                        key.position[i] = a.position[i] + (key.position[i] - a.position[i]) * c.weight;
                }
                const std::array<double, 16> expected = reference::pose(mesh.bones[b], key);
                // The tolerance is about 17 steps of a float just above 1, enough for rounding in
                // single precision but far too small for a wrong key or arc.
                for (int i = 0; i < 16; ++i)
                    EXPECT_NEAR(pose[b][i], expected[i], 2e-6) << "element " << i;
                vx_mat4 one;
                instance.pose_bone(b, instance.animation_at(0), instance.animation_at(1), c.weight, c.time_a,
                                   c.time_b, one);
                // Exact equality: posing one bone on its own has to give the same numbers as
                // posing it within a run.
                EXPECT_EQ(one, pose[b]);
            }
        }
    }
}

TEST(SkinnedMeshPose, SkinningFollowsTheTreeAndLeavesOtherRootsWorldAlone)
{
    // Bone 0 with two children, the second with a child; bone 4 has no parent.
    anim_mesh_description mesh = key_grid_mesh(false);
    // The first five bones still carry the links of the long chain, bone 4 even to a bone that is
    // now cut off, so all the child lists are rewritten below.
    mesh.bones.resize(5);
    mesh.bones[0].children = {1, 2};
    mesh.bones[1].children = {};
    mesh.bones[2].children = {3};
    mesh.bones[3].children = {};
    mesh.bones[4].children = {};
    // Cut to five as well, to keep one track for each bone.
    for (anim_mesh_description::clip& clip : mesh.clips)
        clip.tracks.resize(5);
    c_skinned_mesh_instance instance;
    std::string reason;
    ASSERT_TRUE(instance.build(nullptr, anim_file_write(mesh), reason)) << reason;
    std::array<vx_mat4, 5> pose{};
    ASSERT_TRUE(
        instance.blend_pose(instance.animation_at(0), instance.animation_at(1), 0.3f, 700, 4000, pose));
    std::array<vx_mat4, 5> world{};
    // Bone 4 is a root other than bone 0, so its world matrix is an input from the caller. The
    // call must leave it in place and still skin the bone with it.
    world[4].set_translation({5, 6, 7});
    std::array<vx_mat4, 5> skin{};
    std::uint32_t count = 0;
    ASSERT_TRUE(instance.get_bone_matrices(pose, skin, world, count));
    EXPECT_EQ(count, 5u);
    // Written as the chain of products from the root down, with the identity as the parent of bone
    // 0. Because the comparison is exact, the grouping of the products matters as well as the
    // result.
    const std::array<vx_mat4, 5> expected_world = {
        vx_mat4_multiply(vx_mat4(), pose[0]), vx_mat4_multiply(vx_mat4_multiply(vx_mat4(), pose[0]), pose[1]),
        vx_mat4_multiply(vx_mat4_multiply(vx_mat4(), pose[0]), pose[2]),
        vx_mat4_multiply(vx_mat4_multiply(vx_mat4_multiply(vx_mat4(), pose[0]), pose[2]), pose[3]), world[4]};
    EXPECT_EQ(world, expected_world);
    for (std::uint32_t b = 0; b < 5; ++b)
        EXPECT_EQ(skin[b], vx_mat4_multiply(expected_world[b], instance.bones().at(b).inverse_bind)) << b;
    // A pose whose fourth row is not 0, 0, 0, 1 is multiplied in full.
    pose[3][3] = 0.5f;
    // In column-major order elements 3 and 15 lie in the bottom row. A product that takes this row
    // as 0, 0, 0, 1 would drop both values.
    pose[3][15] = 2.0f;
    ASSERT_TRUE(instance.get_bone_matrices(pose, skin, world, count));
    EXPECT_EQ(world[3], vx_mat4_multiply(world[2], pose[3]));
}

TEST_F(SkinnedMeshInstance, NoClipOrMismatchedClipsGiveBindPoseAndIdentitySkinning)
{
    // A clip of two tracks against the three of "bend".
    anim_mesh_description other = arm_mesh();
    other.clips[0].tracks.pop_back();
    // A separate instance, so that its clip with only two tracks can be offered to the blend of
    // the three-bone mesh.
    c_skinned_mesh_instance short_clips;
    std::string reason;
    ASSERT_TRUE(short_clips.build(nullptr, anim_file_write(other), reason)) << reason;

    build(arm_mesh(), nullptr);
    const c_skinned_mesh_instance::animation* bend = instance.animation_at(0);
    // Covers no clip, a position past the two clips, and a clip with too few tracks. The cast
    // gives the null pointer the same type as the other entries, which the braced list needs.
    for (const c_skinned_mesh_instance::animation* b :
         {static_cast<const c_skinned_mesh_instance::animation*>(nullptr), instance.animation_at(2),
          short_clips.animation_at(0)})
    {
        std::array<vx_mat4, 3> pose{};
        std::array<vx_mat4, 3> skin{};
        std::array<vx_mat4, 3> world{};
        // Falling back to the bind pose counts as success. A false result is kept for arrays that
        // are too short.
        ASSERT_TRUE(instance.blend_pose(bend, b, 0.5f, 2000, 2000, pose));
        std::uint32_t count = 0;
        ASSERT_TRUE(instance.get_bone_matrices(pose, skin, world, count));
        EXPECT_EQ(count, 3u);
        for (std::uint32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(pose[i], instance.bones().at(i).bind);
            // In the bind pose a bone's world matrix times its inverse bind cancels to the
            // identity, up to rounding.
            expect_near(skin[i], vx_mat4());
        }
        EXPECT_EQ(world[2].translation(), vx_vec3(1, 1, 0));
    }
}

TEST_F(SkinnedMeshInstance, WorldPoseFollowsTheTreeAndShortSpansAreRefused)
{
    build(arm_mesh(), nullptr);
    std::array<vx_mat4, 3> pose{};
    ASSERT_TRUE(instance.blend_pose(instance.animation_at(1), instance.animation_at(1), 1.0f, 0, 0, pose));
    std::array<vx_mat4, 3> world{};
    vx_mat4 parent;
    parent.set_translation({10, 0, 0});
    // Starts at the arm with the given matrix as its parent. The root's entry is not written, and
    // the arm lands at (10, 0, 0) + (0, 1, 0); "lift" has no keys for it.
    ASSERT_TRUE(instance.compute_world_pose(1, pose, world, parent));
    EXPECT_EQ(world[0], vx_mat4());
    EXPECT_EQ(world[1].translation(), vx_vec3(10, 1, 0));
    EXPECT_EQ(world[2], vx_mat4_multiply(world[1], pose[2]));
    // Position 3 is past the last bone and is refused.
    EXPECT_FALSE(instance.compute_world_pose(3, pose, world, parent));

    // A 20-bone mesh against the character's arrays cut to 16.
    anim_mesh_description twenty;
    twenty.bones.resize(20);
    for (std::uint32_t b = 0; b + 1 < 20; ++b)
        twenty.bones[b].children = {b + 1};
    build(twenty, nullptr);
    std::array<vx_mat4, 20> full{};
    std::array<vx_mat4, 16> sixteen{};
    // A recognisable value in the short array, like the 99 in the count below, so that a partial
    // write before the refusal would be noticed.
    sixteen[0].set_translation({7, 7, 7});
    const std::array<vx_mat4, 16> before = sixteen;
    std::uint32_t count = 99;
    // The length check applies even without clips, when only bind poses would be written. The
    // calls below shorten the skinning array and the world array in turn.
    EXPECT_FALSE(instance.blend_pose(nullptr, nullptr, 0.0f, 0, 0, sixteen));
    EXPECT_FALSE(instance.get_bone_matrices(full, sixteen, full, count));
    EXPECT_FALSE(instance.get_bone_matrices(full, full, sixteen, count));
    EXPECT_FALSE(instance.compute_world_pose(0, full, sixteen, vx_mat4()));
    EXPECT_EQ(sixteen, before);
    EXPECT_EQ(count, 99u);
}

TEST_F(SkinnedMeshInstance, ColourMappingAppliesAtBuild)
{
    const vx_color skin{0, 0, 255, 255};
    const vx_color tan{200, 150, 100, 255};
    const vx_color chest{255, 0, 0, 255};
    // The table is filled before the build because the colours are replaced while the vertices are
    // being queued.
    instance.set_colour_mapping(skin, tan);
    instance.set_colour_mapping(chest, chest);
    ASSERT_EQ(instance.colour_map().size(), 2u);
    build(arm_mesh(), &resources);
    // The first equal key wins; mapping a key to itself changes nothing.
    EXPECT_EQ(queued_colours(), (std::vector<vx_color>{tan, chest, tan}));

    instance.set_colour_mapping(skin, chest);
    EXPECT_EQ(instance.colour_map().at(0).value, chest);
    // Mapping a key that is already in the table to itself takes its entry out, so the remaining
    // one moves to position 0. For the new key above, the same kind of call added an entry.
    instance.set_colour_mapping(skin, skin);
    ASSERT_EQ(instance.colour_map().size(), 1u);
    EXPECT_EQ(instance.colour_map().at(0).key, chest);
}

TEST_F(SkinnedMeshInstance, GeometryIsCreatedOnceRefilledAndReleased)
{
    build(arm_mesh(), &resources);
    ASSERT_TRUE(instance.is_loaded());
    // One part queues one create and one fill each for vertices and indices.
    EXPECT_EQ(queued_kinds(), (std::array<int, 4>{1, 1, 1, 0}));
    const c_skinned_mesh_instance::part& part = instance.parts().at(0);
    EXPECT_FALSE(part.handle.empty());
    EXPECT_EQ(part.render_kind, 1);
    EXPECT_EQ(part.vertex_count, 3u);
    EXPECT_EQ(part.bounds_min, vx_vec3d(-1, 0, -4));
    EXPECT_EQ(instance.bounds_max(), vx_vec3d(2, 3, 0));

    // Another file with the same part count: updates, no creates.
    resources.discard_all(gpu);
    // A new file with the same number of parts reuses the geometry handles, so only the contents
    // are sent again.
    anim_mesh_description other = arm_mesh();
    other.bones[1].name = "forearm";
    build(other, &resources);
    EXPECT_EQ(queued_kinds(), (std::array<int, 4>{0, 1, 1, 0}));

    // Release queues the destroy; bones and clips still pose.
    resources.discard_all(gpu);
    instance.release(&resources);
    EXPECT_FALSE(instance.is_loaded());
    // The part entry itself stays in the list; only its handle is emptied, which makes the next
    // build create geometry again.
    EXPECT_TRUE(instance.parts().at(0).handle.empty());
    EXPECT_EQ(queued_kinds(), (std::array<int, 4>{0, 0, 0, 1}));
    std::array<vx_mat4, 3> pose{};
    EXPECT_TRUE(
        instance.blend_pose(instance.animation_at(0), instance.animation_at(0), 0.0f, 2000, 2000, pose));
    // Time 2000 of "bend" turns and moves the arm, so a pose equal to the bind would mean that the
    // clips were lost with the geometry.
    EXPECT_NE(pose[1], instance.bones().at(1).bind);

    // Another part count makes the list anew: nothing of the old list is left without a destroy.
    resources.discard_all(gpu);
    build(arm_mesh(), &resources);
    anim_mesh_description two_parts = arm_mesh();
    two_parts.parts.emplace_back();
    build(two_parts, &resources);
    // The one-part build adds 1 to the first three counts and the two-part build adds 2, even
    // though its second part is empty. The single destroy belongs to the handle of the replaced
    // list.
    EXPECT_EQ(queued_kinds(), (std::array<int, 4>{3, 3, 3, 1}));
}

TEST_F(SkinnedMeshInstance, WithoutAManagerNothingIsQueued)
{
    build(arm_mesh(), nullptr);
    EXPECT_TRUE(instance.is_loaded());
    EXPECT_TRUE(instance.parts().at(0).handle.empty());
    EXPECT_EQ(instance.parts().at(0).triangle_count, 1u);
    instance.release();
    EXPECT_EQ(resources.queued_count(), 0u);
}

TEST_F(SkinnedMeshInstance, BoneReferencesFollowNamesAcrossLoads)
{
    build(arm_mesh(), nullptr);
    // These pointers are used again after further references are added and after another build, so
    // the objects must keep their addresses.
    c_skinned_mesh_instance::bone_reference* hand = instance.add_bone_reference("hand");
    c_skinned_mesh_instance::bone_reference* missing = instance.add_bone_reference("tail");
    c_skinned_mesh_instance::bone_reference* again = instance.add_bone_reference("hand");
    EXPECT_NE(hand, again);
    EXPECT_EQ(hand->bone_index, 2u);
    // An unknown name gives 0, the same as the root, so the index alone does not tell whether a
    // name was found.
    EXPECT_EQ(missing->bone_index, 0u);

    anim_mesh_description other = arm_mesh();
    // "hand" moves from bone 2 to bone 1, and bone 2 differs from it only in the capital.
    // References resolve their names again on each build.
    other.bones[1].name = "hand";
    other.bones[2].name = "Hand";
    build(other, nullptr);
    EXPECT_EQ(hand->bone_index, 1u);
    EXPECT_EQ(again->bone_index, 1u);
    EXPECT_EQ(instance.bone_references().size(), 3u);
}

TEST_F(SkinnedMeshInstance, RefusedFileKeepsTheEarlierContent)
{
    build(arm_mesh(), nullptr);
    anim_mesh_description cyclic = arm_mesh();
    // The hand now has the arm as its child, which closes the loop arm, hand, arm. A walk down
    // such a tree would not end, so the file is refused.
    cyclic.bones[2].children = {1};
    std::string reason;
    EXPECT_FALSE(instance.build(nullptr, anim_file_write(cyclic), reason));
    EXPECT_EQ(reason, "the bones' child lists hold a cycle");
    // After a refusal the instance counts as not loaded, although the earlier bones and clips are
    // still there to be posed.
    EXPECT_FALSE(instance.is_loaded());
    EXPECT_EQ(instance.bones().size(), 3u);
    EXPECT_EQ(instance.animations().size(), 2u);
}

TEST_F(SkinnedMeshInstance, DegenerateBoneGetsTheIdentityAsInverseBind)
{
    anim_mesh_description mesh = arm_mesh();
    // A zero matrix has no inverse. The hand inherits it through its parent's world matrix, so two
    // bones are counted while the root keeps a proper inverse.
    mesh.bones[1].rotation = vx_mat3_scale_uniform(0.0f);
    build(mesh, nullptr);
    EXPECT_EQ(instance.degenerate_bone_count(), 2u);
    EXPECT_EQ(instance.bones().at(1).inverse_bind, vx_mat4());
    EXPECT_EQ(instance.bones().at(2).inverse_bind, vx_mat4());
    EXPECT_TRUE(transform_is_finite(instance.bones().at(0).inverse_bind));

    // Shapes: defaults without a record, the last of two records for one bone.
    EXPECT_FALSE(instance.bones().at(0).has_shape);
    EXPECT_EQ(instance.bones().at(0).shape_radius, 0.5f);
    // The third record names bone 7, which this skeleton does not have. It must be passed over
    // without the build being refused.
    mesh.shapes.resize(3);
    mesh.shapes[0].bone = 1;
    mesh.shapes[1].bone = 1;
    mesh.shapes[1].radius = 0.25f;
    mesh.shapes[1].translation = {0, 2, 0};
    mesh.shapes[2].bone = 7;
    build(mesh, nullptr);
    EXPECT_TRUE(instance.bones().at(1).has_shape);
    EXPECT_EQ(instance.bones().at(1).shape_radius, 0.25f);
    EXPECT_EQ(instance.bones().at(1).shape_transform.translation(), vx_vec3d(0, 2, 0));
}

// The project's own character meshes through the real load.
TEST(SkinnedMeshRom, SurvivorMeshesLoadWithTheCharactersBones)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    // The mesh paths below are relative, so the working directory is moved to the source tree and
    // put back at the end.
    std::filesystem::current_path(MV_SOURCE_DIR);
    vx_fair_mutex lock;
    for (const char* path : {"meshes/survivor_male.anim", "meshes/survivor_female.anim"})
    {
        SCOPED_TRACE(path);
        c_skinned_mesh_instance mesh;
        std::string reason;
        ASSERT_TRUE(mesh.load(lock, nullptr, path, reason)) << reason;
        const std::uint32_t bones = mesh.bones().size();
        // Characters pose into arrays of 32 matrices, and a longer skeleton would be refused by
        // the pose calls.
        EXPECT_LE(bones, 32u);
        for (const char* name :
             {"root", "right_hand", "head", "chest", "stomach", "right_shoulder", "right_elbow", "right_hand",
              "right_fingers", "right_fingers_2", "left_shoulder", "left_elbow", "left_hand", "left_fingers"})
        {
            const c_skinned_mesh_instance::bone_reference* reference = mesh.add_bone_reference(name);
            // Unknown names also give 0, so an index other than 0 for all but "root" shows that
            // the name was really found.
            EXPECT_EQ(reference->bone_index == 0, std::string(name) == "root") << name;
        }
        for (const c_skinned_mesh_instance::bone& bone : mesh.bones())
            EXPECT_EQ(bone.has_shape, bone.name.view().find("fingers") == std::string_view::npos)
                << bone.name.c_str();
        // "idle" and "walk", then one clip for each name the character controller binds.
        ASSERT_EQ(mesh.animations().size(), 43u);
        EXPECT_EQ(mesh.find_clip("idle"), 0);
        EXPECT_EQ(mesh.find_clip("walk"), 1);
        for (const char* name :
             {"ground_idle", "ground_walk", "ground_jog", "jump", "emote_salute", "salute_idle"})
            EXPECT_GE(mesh.find_clip(name), 2) << name;
        // Equal track counts let any two clips of the mesh be blended; otherwise the pose would
        // fall back to the bind.
        for (const c_skinned_mesh_instance::animation& clip : mesh.animations())
            EXPECT_EQ(clip.tracks.size(), bones);
        ASSERT_EQ(mesh.parts().size(), 2u);
        EXPECT_EQ(mesh.parts().at(0).render_kind, 0);
        EXPECT_EQ(mesh.parts().at(1).render_kind, 1);
        std::array<vx_mat4, 32> pose{};
        std::array<vx_mat4, 32> skin{};
        std::array<vx_mat4, 32> world{};
        ASSERT_TRUE(mesh.blend_pose(mesh.animation_at(0), mesh.animation_at(0), 0.0f, 0, 0, pose));
        std::uint32_t count = 0;
        ASSERT_TRUE(mesh.get_bone_matrices(pose, skin, world, count));
        // The arrays are longer than the skeleton, so only the entries that were counted are
        // checked.
        for (std::uint32_t b = 0; b < count; ++b)
            EXPECT_TRUE(transform_is_finite(skin[b])) << b;
        // Standing: the head above the hips, the feet near the ground.
        EXPECT_GT(world[mesh.add_bone_reference("head")->bone_index].translation().y, 1.2f);
    }
    std::filesystem::current_path(previous);
}

} // namespace
