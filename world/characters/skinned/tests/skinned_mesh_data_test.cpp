#include "world/characters/skinned/c_skinned_mesh_data.h"
#include "world/characters/skinned/c_skinned_mesh_instance.h"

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
c_skinned_mesh_data small_mesh()
{
    c_skinned_mesh_data data;
    c_skinned_mesh_data::part_record& part = data.parts.emplace_back();
    part.render_kind = 1;
    part.name = "skin";
    part.vertex_bytes.assign(3 * c_skinned_mesh_data::vertex_bytes, 0);
    part.indices = {0, 1, 2};
    for (const char* name : {"root", "head", "tail"})
        data.bones.emplace_back().name = name;
    data.bones[0].children = {1, 2};
    data.bones[1].translation = {0, 1, 0};
    for (const char* name : {"idle", "WALK"})
    {
        c_skinned_mesh_data::animation_record& clip = data.animations.emplace_back();
        clip.name = name;
        // Stored out of order: the instance puts each at its bone's position.
        for (std::uint32_t bone : {2u, 0u, 1u})
        {
            c_skinned_mesh_data::track_record& track = clip.tracks.emplace_back();
            track.bone = bone;
            track.position_keys = {{0, {0, 0, 0}}, {65535, {0, 1, 0}}};
            track.rotation_keys = {{0, {0, 0, 0, 1}}};
        }
    }
    c_skinned_mesh_data::bone_shape_record& shape = data.bone_shapes.emplace_back();
    shape.bone = 1;
    shape.radius = 0.1f;
    shape.height = 0.3f;
    return data;
}

// Offsets into small_mesh's bytes: header 8, part count 4, part: 4 + 4 + (2 + 4) + (4 + 156) + (4 + 12).
constexpr std::size_t part_count_at = 8;
constexpr std::size_t first_index_at = 12 + 4 + 4 + 6 + 4 + 156 + 4;
constexpr std::size_t bone_count_at = first_index_at + 12;
// Bone 0: name (2 + 4), 12 floats, value, child count.
constexpr std::size_t root_children_at = bone_count_at + 4 + 6 + 48 + 4;

void put_u32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

struct refusal_case
{
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    const char* reason;
};

class AnimFileRefusals : public ::testing::TestWithParam<refusal_case>
{
};

TEST_P(AnimFileRefusals, RefuseTheWholeFileWithItsReason)
{
    std::vector<std::uint8_t> bytes = small_mesh().write();
    GetParam().damage(bytes);
    c_skinned_mesh_data data = small_mesh();
    std::string reason;
    EXPECT_FALSE(data.serialise(bytes, reason));
    EXPECT_EQ(reason, GetParam().reason);
    EXPECT_TRUE(data.parts.empty() && data.bones.empty() && data.animations.empty() &&
                data.bone_shapes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, AnimFileRefusals,
    ::testing::Values(refusal_case{"CountAboveTheLimit", [](auto& b) { put_u32(b, part_count_at, 32769); },
                                   "the count of parts is above 32768"},
                      refusal_case{"CountPastTheBytes", [](auto& b) { put_u32(b, part_count_at, 32768); },
                                   "the count of parts is more than the file holds"},
                      refusal_case{"CutInsideTheHeader", [](auto& b) { b.resize(6); },
                                   "the file ends inside the header"},
                      refusal_case{"CutInsideABlock", [](auto& b) { b.resize(first_index_at + 6); },
                                   "a byte block of parts is longer than the file"},
                      refusal_case{"IndexPastItsPart", [](auto& b) { put_u32(b, first_index_at, 3); },
                                   "a part's vertex index is past its vertices"},
                      refusal_case{"IndexAbove16Bits", [](auto& b) { put_u32(b, first_index_at, 70000); },
                                   "a part's vertex index is past its vertices"},
                      refusal_case{"NotAFiniteNumber",
                                   [](auto& b)
                                   {
                                       const float nan = std::numeric_limits<float>::quiet_NaN();
                                       std::memcpy(b.data() + root_children_at - 4 - 12, &nan, 4);
                                   },
                                   "a number of bones is not finite"},
                      refusal_case{"ChildOutOfRange", [](auto& b) { put_u32(b, root_children_at + 4, 3); },
                                   "a bone's child index is out of range"},
                      refusal_case{"RootAsChild", [](auto& b) { put_u32(b, root_children_at + 4, 0); },
                                   "bone 0 is named as a child"},
                      refusal_case{"TwoParents", [](auto& b) { put_u32(b, root_children_at + 8, 1); },
                                   "a bone has two parents"}),
    [](const ::testing::TestParamInfo<refusal_case>& info) { return std::string(info.param.name); });

TEST(AnimFile, SkeletonAndTrackRulesRefuseWhatWouldMisleadTheWalks)
{
    struct rule_case
    {
        const char* name;
        std::function<void(c_skinned_mesh_data&)> damage;
        const char* reason;
    };
    const std::vector<rule_case> cases{
        {"TwoBoneCycle",
         [](c_skinned_mesh_data& d)
         {
             d.bones[0].children = {1};
             d.bones[1].children = {2};
             d.bones[2].children = {};
             d.bones.emplace_back().children = {4};
             d.bones.emplace_back().children = {3};
         },
         "the bones' child lists hold a cycle"},
        {"ThreeBoneCycle",
         [](c_skinned_mesh_data& d)
         {
             d.bones[0].children = {};
             d.bones[1].children = {2};
             d.bones[2].children = {3};
             d.bones.emplace_back().children = {1};
         },
         "the bones' child lists hold a cycle"},
        {"TrackPastTheBones", [](c_skinned_mesh_data& d) { d.animations[0].tracks[0].bone = 3; },
         "a track names a bone outside the skeleton or its clip"},
        {"OneBoneTwice", [](c_skinned_mesh_data& d) { d.animations[1].tracks[0].bone = 1; },
         "a clip names one bone twice"},
    };
    for (const rule_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c_skinned_mesh_data data = small_mesh();
        c.damage(data);
        const std::vector<std::uint8_t> bytes = data.write();
        std::string reason;
        EXPECT_FALSE(data.serialise(bytes, reason));
        EXPECT_EQ(reason, c.reason);
    }
}

TEST(AnimFile, WrittenMeshReadsBackAndBuildsAnInstance)
{
    const std::vector<std::uint8_t> bytes = small_mesh().write();
    c_skinned_mesh_data data;
    std::string reason;
    ASSERT_TRUE(data.serialise(bytes, reason)) << reason;
    EXPECT_EQ(data.write(), bytes);

    // Empty lists and a 100-byte vertex block (one whole vertex) load too.
    c_skinned_mesh_data bare;
    bare.parts.emplace_back().vertex_bytes.assign(100, 0);
    c_skinned_mesh_data bare_read;
    ASSERT_TRUE(bare_read.serialise(bare.write(), reason)) << reason;
    EXPECT_EQ(bare_read.parts.at(0).vertex_count(), 1u);
    EXPECT_EQ(bare_read.parts.at(0).vertex_bytes.size(), 100u);

    c_skinned_mesh_instance instance;
    instance.build(data);
    ASSERT_TRUE(instance.is_loaded());
    ASSERT_EQ(instance.bones().size(), 3u);
    EXPECT_EQ(instance.bones()[0].parent, -1);
    EXPECT_EQ(instance.bones()[2].parent, 0);
    EXPECT_TRUE(instance.bones()[1].has_shape);
    EXPECT_FALSE(instance.bones()[2].has_shape);
    EXPECT_EQ(instance.bones()[1].bind[10], 1.0f);
    EXPECT_EQ(instance.find_clip("walk"), 1);
    EXPECT_EQ(instance.find_clip("Idle"), 0);
    EXPECT_EQ(instance.find_clip("run"), -1);
    for (std::uint32_t b = 0; b < 3; ++b)
        EXPECT_EQ(instance.clips()[1].tracks[b].bone, b);
    ASSERT_EQ(instance.parts().size(), 1u);
    EXPECT_EQ(instance.parts()[0].triangle_count, 1u);
    instance.release();
    EXPECT_FALSE(instance.is_loaded());
    EXPECT_TRUE(instance.bones().empty());
}

TEST(AnimFile, ALongChainNeitherRecursesNorOverflows)
{
    c_skinned_mesh_data data;
    data.bones.resize(c_skinned_mesh_data::max_list_count);
    for (std::uint32_t b = 0; b + 1 < data.bones.size(); ++b)
        data.bones[b].children = {b + 1};
    const std::vector<std::uint8_t> bytes = data.write();
    c_skinned_mesh_data read;
    std::string reason;
    EXPECT_TRUE(read.serialise(bytes, reason)) << reason;
}

} // namespace
