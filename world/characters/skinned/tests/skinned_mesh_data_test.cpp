/*
 * Builds a small mesh description, writes it to bytes with anim_file_write and reads those with
 * c_skinned_mesh_data::serialise, checking both what is refused and what is accepted. The refusal
 * table damages either the description before writing or the bytes after it, and expects an exact
 * reason and an emptied record. The byte damage relies on offsets worked out by hand from
 * small_mesh, so a change to that mesh or to the file layout must be carried into the offsets and
 * the expected file size. The remaining tests cover the byte-for-byte round trip and unusual files
 * that must still load.
 */
#include "world/characters/skinned/anim_file_writer.h"
#include "world/characters/skinned/c_skinned_mesh_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Three bones (root with two children), one part of one triangle, two clips with a track per
// bone, a shape on bone 1.
anim_mesh_description small_mesh()
{
    // Other tests edit this mesh by position, such as clips[1].tracks[2] or bones[1], so the order
    // in which things are added here is part of what they rely on.
    anim_mesh_description mesh;
    anim_mesh_description::part& part = mesh.parts.emplace_back();
    part.render_kind = 1;
    part.name = "skin";
    // Three vertices of 52 bytes make the 156 bytes counted in the offsets below. Zeros are finite
    // numbers, so the positions pass the reader's check.
    part.vertex_bytes.assign(3 * c_skinned_mesh_data::vertex_bytes, 0);
    part.indices = {0, 1, 2};
    for (const char* name : {"root", "head", "tail"})
        mesh.bones.emplace_back().name = name;
    // Children are positions in the bone list. Bone 0 is the root and may not be named as a child,
    // and no bone may be named twice.
    mesh.bones[0].children = {1, 2};
    mesh.bones[1].translation = {0, 1, 0};
    for (const char* name : {"idle", "WALK"})
    {
        anim_mesh_description::clip& clip = mesh.clips.emplace_back();
        clip.name = name;
        // Stored out of order: the instance puts each at its bone's position.
        for (std::uint32_t bone : {2u, 0u, 1u})
        {
            anim_mesh_description::track& track = clip.tracks.emplace_back();
            track.bone = bone;
            // Frames are 16-bit, so these two keys sit at the lowest and highest frame a file can
            // hold.
            track.positions = {{0, {0, 0, 0}}, {65535, {0, 1, 0}}};
            track.rotations = {{0, {0, 0, 0, 1}}};
        }
    }
    skinned_mesh_joint& shape = mesh.shapes.emplace_back();
    shape.bone = 1;
    shape.radius = 0.1f;
    shape.height = 0.3f;
    return mesh;
}

// Offsets into small_mesh's bytes: header 8, part count 4, part: 4 + 4 + (2 + 4) + (4 + 156) + (4 + 12).
constexpr std::size_t part_count_at = 8;
// Skips the part's two 4-byte fields after the count, giving 20, where the name's 2-byte length
// stands. From there the vertices start at 30, the index block at 186, the first index at 190 and
// the bone count at 202.
constexpr std::size_t part_name_at = 12 + 8;
constexpr std::size_t first_vertex_at = part_name_at + 6 + 4;
constexpr std::size_t index_block_at = first_vertex_at + 156;
constexpr std::size_t first_index_at = index_block_at + 4;
constexpr std::size_t bone_count_at = first_index_at + 12;
// Bone 0: name (2 + 4), 12 floats, value, child count.
constexpr std::size_t root_children_at = bone_count_at + 4 + 6 + 48 + 4;

// Copies with memcpy because the offsets need not be aligned: first_index_at is 190, not a
// multiple of 4. The caller must keep at + 4 within the bytes.
void put_u32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

// Overwrites one 4-byte float in place, so the file keeps its length and later offsets stay right.
void put_nan(std::vector<std::uint8_t>& bytes, std::size_t at)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(bytes.data() + at, &nan, 4);
}

// True for a refused file and also for an accepted file whose lists are all empty, so only the
// result of serialise tells the two apart.
bool record_is_empty(const c_skinned_mesh_data& data)
{
    return data.parts.empty() && data.bones.empty() && data.transform_sets.empty() &&
           data.animations.empty() && data.bone_shapes.empty();
}

// One row of the refusal table. A null damage function becomes an empty std::function, which the
// test skips.
struct refusal_case
{
    // Also becomes the test's name in gtest, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    // Damage to the written bytes of small_mesh, or to the description before writing.
    std::function<void(std::vector<std::uint8_t>&)> damage_bytes;
    std::function<void(anim_mesh_description&)> damage_mesh;
    // Compared as a whole string, so a change to the reader's wording has to be made here as well.
    const char* reason;
};

class AnimFileRefusals : public ::testing::TestWithParam<refusal_case>
{
};

TEST_P(AnimFileRefusals, RefuseTheWholeFileWithItsReason)
{
    // Each case gets its own mesh and bytes, so damage from one row cannot reach another.
    anim_mesh_description mesh = small_mesh();
    if (GetParam().damage_mesh)
        GetParam().damage_mesh(mesh);
    std::vector<std::uint8_t> bytes = anim_file_write(mesh);
    if (GetParam().damage_bytes)
        GetParam().damage_bytes(bytes);
    c_skinned_mesh_data data;
    std::string reason;
    // Fills the record from a good file first. Without this, the emptiness check at the end would
    // pass even if a refusal left old contents in place.
    ASSERT_TRUE(data.serialise(anim_file_write(small_mesh()), reason));
    EXPECT_FALSE(data.serialise(bytes, reason));
    EXPECT_EQ(reason, GetParam().reason);
    EXPECT_TRUE(record_is_empty(data));
}

using bytes_ref = std::vector<std::uint8_t>&;
using mesh_ref = anim_mesh_description&;

// Each row fills one damage function and leaves the other null. The two part counts test separate
// limits: 32769 is above the allowed 32768, while 32768 is allowed but needs more than the 908
// bytes that follow the count.
INSTANTIATE_TEST_SUITE_P(
    Table, AnimFileRefusals,
    ::testing::Values(
        refusal_case{"CountAboveTheLimit", [](bytes_ref b) { put_u32(b, part_count_at, 32769); }, nullptr,
                     "the count of parts is above 32768"},
        refusal_case{"CountPastTheBytes", [](bytes_ref b) { put_u32(b, part_count_at, 32768); }, nullptr,
                     "the count of parts is more than the file holds"},
        refusal_case{"CutInsideTheHeader", [](bytes_ref b) { b.resize(6); }, nullptr,
                     "the file ends inside the header"},
        refusal_case{"CutInsideABlock", [](bytes_ref b) { b.resize(first_index_at + 6); }, nullptr,
                     "a byte block of parts is longer than the file"},
        refusal_case{"CutInsideACount", [](bytes_ref b) { b.resize(part_count_at + 2); }, nullptr,
                     "the file ends inside parts"},
        refusal_case{"StringAboveTheLimit",
                     [](bytes_ref b)
                     {
                         // One above the limit of 8192. Only the 2-byte length changes, and the
                         // name's own bytes stay as they were.
                         const std::uint16_t length = 8193;
                         std::memcpy(b.data() + part_name_at, &length, 2);
                     },
                     nullptr, "a name of parts is longer than 8192 bytes"},
        refusal_case{"BoneNotFinite", [](bytes_ref b) { put_nan(b, root_children_at - 4 - 12); }, nullptr,
                     "a number of bones is not finite"},
        refusal_case{"VertexNotFinite", [](bytes_ref b) { put_nan(b, first_vertex_at + 4); }, nullptr,
                     "a vertex position of parts is not finite"},
        refusal_case{"KeyNotFinite", nullptr,
                     [](mesh_ref m) { m.clips[1].tracks[2].rotations[0].rotation.x = INFINITY; },
                     "a number of rotation keys is not finite"},
        refusal_case{"ShapeNotFinite", nullptr,
                     [](mesh_ref m) { m.shapes[0].radius = std::numeric_limits<float>::quiet_NaN(); },
                     "a number of bone shapes is not finite"},
        refusal_case{"IndicesNotWholeTriangles", nullptr, [](mesh_ref m) { m.parts[0].indices.push_back(0); },
                     "a part's index count is not a multiple of 3"},
        refusal_case{"IndexPastItsPart", [](bytes_ref b) { put_u32(b, first_index_at, 3); }, nullptr,
                     "a part's vertex index is past its vertices"},
        refusal_case{"IndexAbove16Bits", nullptr,
                     [](mesh_ref m)
                     {
                         // Enough vertices that 70000 names one: narrowing would make it 4464.
                         m.parts[0].vertex_bytes.assign(70001 * c_skinned_mesh_data::vertex_bytes, 0);
                         // The index is refused although vertex 70000 exists, because the record
                         // keeps indices in 16 bits, where the highest is 65535.
                         m.parts[0].indices = {0, 1, 70000};
                     },
                     "a part's vertex index is past its vertices"},
        refusal_case{"ChildOutOfRange", [](bytes_ref b) { put_u32(b, root_children_at + 4, 3); }, nullptr,
                     "a bone's child index is out of range"},
        refusal_case{"RootItsOwnChild", [](bytes_ref b) { put_u32(b, root_children_at + 4, 0); }, nullptr,
                     "the bones' child lists hold a cycle"},
        refusal_case{"TwoParents", [](bytes_ref b) { put_u32(b, root_children_at + 8, 1); }, nullptr,
                     "a bone has two parents"},
        refusal_case{"ChildNamesItsParent", nullptr, [](mesh_ref m) { m.bones[1].children = {0}; },
                     "the bones' child lists hold a cycle"},
        refusal_case{"TwoBoneCycle", nullptr,
                     [](mesh_ref m)
                     {
                         // Bones 3 and 4 name each other and hang from nothing, so a walk down
                         // from bone 0 would never meet this cycle. The check has to cover bones
                         // outside the root's tree.
                         m.bones.emplace_back().children = {4};
                         m.bones.emplace_back().children = {3};
                     },
                     "the bones' child lists hold a cycle"},
        refusal_case{"ThreeBoneCycle", nullptr,
                     [](mesh_ref m)
                     {
                         // The root gives up its children so that each bone in the ring 1, 2, 3, 1
                         // has one parent. Otherwise bones 1 and 2 would have two parents, which
                         // is a different refusal.
                         m.bones[0].children = {};
                         m.bones[1].children = {2};
                         m.bones[2].children = {3};
                         m.bones.emplace_back().children = {1};
                     },
                     "the bones' child lists hold a cycle"},
        refusal_case{"RootNamedOutsideItsTree", nullptr,
                     [](mesh_ref m) { m.bones.emplace_back().children = {0}; }, "bone 0 is named as a child"},
        refusal_case{"TrackPastTheBones", nullptr,
                     [](mesh_ref m) {
                         // The clip now has four tracks, so 3 is within the clip's count but past
                         // the three bones. The next row is the reverse: with the last track gone,
                         // the track for bone 2 is within the skeleton but past a clip of two
                         // tracks.
                         m.clips[0].tracks.push_back({3, {}, {}});
                     },
                     "a track names a bone outside the skeleton or its clip"},
        refusal_case{"TrackPastItsClip", nullptr, [](mesh_ref m) { m.clips[0].tracks.pop_back(); },
                     "a track names a bone outside the skeleton or its clip"},
        refusal_case{"OneBoneTwice", nullptr, [](mesh_ref m) { m.clips[1].tracks[0].bone = 1; },
                     "a clip names one bone twice"}),
    [](const ::testing::TestParamInfo<refusal_case>& info) { return std::string(info.param.name); });

TEST(AnimFile, WrittenMeshReadsBackByteForByte)
{
    // The size expected below comes to 920 bytes: 8 for the header, 194 for parts, 198 for bones,
    // 4 for the empty transform sets, 372 for clips and 144 for shapes.
    const std::vector<std::uint8_t> bytes = anim_file_write(small_mesh());
    // Header, parts, bones (two children of the root), no transform sets, clips, shapes.
    ASSERT_EQ(bytes.size(), 8u + (4 + 4 + 4 + 6 + 4 + 156 + 4 + 12) + (4 + 3 * (6 + 48 + 4 + 4) + 2 * 4) + 4 +
                                (4 + 2 * (2 + 4 + 4 + 3 * (4 + 4 + 2 * 14 + 4 + 18))) + (4 + 140));
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "ANIM");
    c_skinned_mesh_data data;
    std::string reason;
    ASSERT_TRUE(data.serialise(bytes, reason)) << reason;
    // Equal bytes also show that the record keeps the tracks in their stored order, 2, 0, 1, and
    // the clip names in their own letter case.
    EXPECT_EQ(anim_file_write(anim_description_of(data)), bytes);
    ASSERT_EQ(data.parts.size(), 1u);
    // Three 32-bit indices become 6 bytes of 16-bit ones.
    EXPECT_EQ(data.parts.at(0).index_bytes.size(), 6u);
    EXPECT_EQ(c_skinned_mesh_data::index_at(data.parts.at(0), 2), 2);
    EXPECT_EQ(data.bones.at(0).values.size(), 2u);
    EXPECT_EQ(data.bone_shapes.at(0).height, 0.3f);
}

TEST(AnimFile, EdgeFilesLoad)
{
    // The mesh is a function, so each description is built only when its case runs.
    struct accepted_case
    {
        const char* name;
        std::function<anim_mesh_description()> mesh;
        std::function<void(const c_skinned_mesh_data&)> check;
    };
    const std::vector<accepted_case> cases{
        {"HundredByteVertexBlockHoldsOneVertex",
         []
         {
             anim_mesh_description mesh;
             // 100 / 52 gives one whole vertex with 48 bytes over. The spare bytes stay in the
             // record but do not count as a vertex.
             mesh.parts.emplace_back().vertex_bytes.assign(100, 0);
             return mesh;
         },
         [](const c_skinned_mesh_data& data)
         {
             EXPECT_EQ(c_skinned_mesh_data::vertex_count(data.parts.at(0)), 1u);
             EXPECT_EQ(data.parts.at(0).vertex_bytes.size(), 100u);
         }},
        {"EmptyLists", [] { return anim_mesh_description{}; },
         [](const c_skinned_mesh_data& data) { EXPECT_TRUE(record_is_empty(data)); }},
        {"NoPartsClipsOrShapes",
         []
         {
             anim_mesh_description mesh = small_mesh();
             mesh.parts.clear();
             mesh.clips.clear();
             mesh.shapes.clear();
             return mesh;
         },
         [](const c_skinned_mesh_data& data) { EXPECT_EQ(data.bones.size(), 3u); }},
        {"FramesAtBothEnds",
         []
         {
             anim_mesh_description mesh = small_mesh();
             // The first stored track is the one for bone 2, and the check finds it at channel 0
             // because the record does not sort tracks by bone.
             mesh.clips[0].tracks[0].rotations = {{0, {0, 0, 0, 1}}, {65535, {0, 0, 1, 0}}};
             return mesh;
         },
         [](const c_skinned_mesh_data& data)
         { EXPECT_EQ(data.animations.at(0).channels.at(0).rotations.at(1).frame, 65535); }},
        {"ShapesNamingNoBoneAreKept",
         []
         {
             anim_mesh_description mesh = small_mesh();
             mesh.shapes.push_back({});
             // A shape's bone is not held to the skeleton's range as a track's is, so -1 loads and
             // the shape stays in the list.
             mesh.shapes.back().bone = -1;
             return mesh;
         },
         [](const c_skinned_mesh_data& data) { EXPECT_EQ(data.bone_shapes.size(), 2u); }},
        {"BonesBelowAnOrphan",
         []
         {
             anim_mesh_description mesh = small_mesh();
             // Bone 3 has no parent and is not the root, yet it and its child 4 are accepted and
             // kept.
             mesh.bones.emplace_back().children = {4};
             mesh.bones.emplace_back();
             return mesh;
         },
         [](const c_skinned_mesh_data& data) { EXPECT_EQ(data.bones.size(), 5u); }},
        {"LongestChainNeitherRecursesNorOverflows",
         []
         {
             anim_mesh_description mesh;
             // Exactly the largest count allowed, and one more would be refused.
             mesh.bones.resize(c_skinned_mesh_data::max_list_count);
             // Bone 0 names 1, bone 1 names 2 and so on, and the loop stops one short so that bone
             // 32767 has no child. A check that called itself once per level would go 32768 calls
             // deep here.
             for (std::uint32_t b = 0; b + 1 < mesh.bones.size(); ++b)
                 mesh.bones[b].children = {b + 1};
             return mesh;
         },
         [](const c_skinned_mesh_data& data) { EXPECT_EQ(data.bones.size(), 32768u); }},
    };
    for (const accepted_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c_skinned_mesh_data data;
        std::string reason;
        // ASSERT ends the whole test at the first file refused, since the check below needs a
        // filled record.
        ASSERT_TRUE(data.serialise(anim_file_write(c.mesh()), reason)) << reason;
        c.check(data);
    }
}

} // namespace
