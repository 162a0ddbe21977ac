// The anim tool run as a program: it writes our creature meshes byte for byte as committed, and its
// check accepts them and refuses a damaged copy with the reason and exit status 1.

#include "world/characters/skinned/anim_file_writer.h"
#include "world/characters/skinned/c_skinned_mesh_data.h"
#include "world/characters/skinned/c_skinned_mesh_instance.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace
{

// Reads the file unformatted, so bytes that look like whitespace are kept. A path that cannot be
// opened gives an empty vector.
std::vector<std::uint8_t> bytes_of(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // The default-made iterator stands for the end of the stream, and the braces pick the vector's
    // constructor from two iterators.
    return {std::istreambuf_iterator<char>(in), {}};
}

// Exit status and standard output of the tool with the arguments.
std::pair<int, std::string> run_tool(const std::string& arguments)
{
    // popen hands this line to the shell, which is what lets a caller put "> /dev/null" among the
    // arguments.
    const std::string command = std::string(MV_ANIM_TOOL) + " " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {-1, {}};
    std::string out;
    char buffer[256];
    // fgets takes at most 255 characters at a time, so a longer line arrives in pieces and is
    // joined in out. Reading to the end before pclose lets the tool finish writing before its pipe
    // is closed.
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
        out += buffer;
    // pclose waits for the command and returns a wait status, not the exit code: on Linux, exit 1
    // comes back as 256 and WEXITSTATUS turns it into 1. An end by a signal gives -1, which no
    // test here expects.
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Positions matter: the tool test checks entry 0 against exact counts and passes entry 2 as the
// accepted file beside two damaged ones. The bird test picks entries by their "animal_bird_"
// prefix, so a new name with that prefix must meet its checks too.
const char* const mesh_names[] = {"animal_badger.anim",
                                  "animal_bear_grizly.anim",
                                  "animal_hare_arctic.anim",
                                  "survivor_male.anim",
                                  "survivor_female.anim",
                                  "survivor_female_hair_01.anim",
                                  "survivor_male_beanie.anim",
                                  "survivor_male_weapons_bomb_disposal_outfit.anim",
                                  "survivor_male_weapons_tactical_vest.anim",
                                  "animal_bird_albatross.anim",
                                  "animal_bird_pelican.anim",
                                  "animal_bird_pelican_01.anim",
                                  "animal_bird_puffin.anim",
                                  "animal_bird_swallow.anim",
                                  "animal_bird_seagull.anim",
                                  "animal_bird_seagull_01.anim",
                                  "animal_bird_seagull_02.anim",
                                  "animal_bird_seagull_03.anim",
                                  "animal_bird_seagull_04.anim"};

// The stream is a temporary that ends with the statement, so the file is flushed and closed before
// the tool is run on it.
void put_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(AnimTool, WritesOurMeshesAsCommittedAndChecksFiles)
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("mv_anim_tool_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    ASSERT_EQ(run_tool("write " + folder.string() + " > /dev/null").first, 0);
    const std::filesystem::path committed = std::filesystem::path(MV_SOURCE_DIR) / "rom/data/meshes";
    for (const char* name : mesh_names)
        EXPECT_EQ(bytes_of(folder / "meshes" / name), bytes_of(committed / name)) << name;

    const auto [status, out] = run_tool("check " + (committed / mesh_names[0]).string());
    EXPECT_EQ(status, 0) << out;
    // The text starts at the colon because the path is printed before it, and ends with the
    // newline so that nothing may follow the shape count.
    EXPECT_NE(out.find(": 1 parts, 24 vertices, 12 triangles, 9 bones, 4 clips, 9 shapes\n"),
              std::string::npos)
        << out;

    const auto [survivors_status, survivors] =
        run_tool("check " + (committed / "survivor_male.anim").string() + " " +
                 (committed / "survivor_female.anim").string());
    EXPECT_EQ(survivors_status, 0) << survivors;
    for (const char* name : {"survivor_male.anim: ", "survivor_female.anim: "})
    {
        EXPECT_NE(survivors.find(std::string(name) +
                                 "2 parts, 456 vertices, 228 triangles, 20 bones, 43 clips, 17 shapes\n"),
                  std::string::npos)
            << survivors;
    }

    // Damaged copies: a child index changed to its parent's, and a vertex index past its part.
    c_skinned_mesh_data data;
    std::string reason;
    ASSERT_TRUE(data.serialise(bytes_of(committed / "survivor_male.anim"), reason)) << reason;
    anim_mesh_description cyclic = anim_description_of(data);
    // The chest's first child names the stomach, the chest's parent.
    cyclic.bones.at(3).children.at(0) = 2;
    put_file(folder / "cyclic.anim", anim_file_write(cyclic));
    // Taken again from the undamaged record, so this copy carries only its own damage and is
    // refused for that alone.
    anim_mesh_description past = anim_description_of(data);
    // A vertex is 52 bytes and indices start at 0, so the vertex count is itself the first index
    // out of range: with 10 vertices the last index is 9, and this would write 10.
    past.parts.at(1).indices.at(4) = static_cast<std::uint32_t>(past.parts.at(1).vertex_bytes.size() / 52);
    put_file(folder / "past.anim", anim_file_write(past));
    const auto [bad_status, bad] =
        run_tool("check " + (committed / mesh_names[2]).string() + " " + (folder / "cyclic.anim").string() +
                 " " + (folder / "past.anim").string());
    // The status covers the whole run: the hare is accepted and still gets its line of counts, but
    // the damaged copies make the result 1.
    EXPECT_EQ(bad_status, 1);
    EXPECT_NE(bad.find("cyclic.anim: refused: the bones' child lists hold a cycle\n"), std::string::npos)
        << bad;
    EXPECT_NE(bad.find("past.anim: refused: a part's vertex index is past its vertices\n"), std::string::npos)
        << bad;
    EXPECT_NE(bad.find("animal_hare_arctic.anim: 1 parts"), std::string::npos) << bad;
    std::filesystem::remove_all(folder);
}

// Each bird reads through the instance's reader with a clip for each of the six slots, and its
// clips move the wings: beating up and down, folded back along the body at rest.
TEST(AnimTool, OurBirdsPlayTheSixSlotsWithTheirWings)
{
    const std::filesystem::path committed = std::filesystem::path(MV_SOURCE_DIR) / "rom/data/meshes";
    constexpr std::array<const char*, 6> slots{"sitting_idle", "preening_idle", "taking_off",
                                               "flapping",     "gliding",       "landing"};
    for (const char* name : mesh_names)
    {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        if (std::string(name).rfind("animal_bird_", 0) != 0)
            continue;
        SCOPED_TRACE(name);
        c_skinned_mesh_instance bird;
        std::string reason;
        const std::vector<std::uint8_t> bytes = bytes_of(committed / name);
        ASSERT_TRUE(bird.build(nullptr, bytes, reason)) << reason;
        // The arrays in elbow below hold seven matrices, so a bird with another bone count must
        // stop here.
        ASSERT_EQ(bird.bones().size(), 7u);
        for (std::size_t slot = 0; slot < slots.size(); ++slot)
            EXPECT_EQ(bird.find_clip(slots[slot]), static_cast<std::int32_t>(slot)) << slots[slot];

        // The left wing's elbow (bone 4) in the model at a clip's time.
        const auto elbow = [&](const char* clip, std::uint16_t time)
        {
            const auto* animation = bird.animation_at(static_cast<std::uint32_t>(bird.find_clip(clip)));
            std::array<vx_mat4, 7> pose{};
            std::array<vx_mat4, 7> skin{};
            std::array<vx_mat4, 7> world{};
            std::uint32_t count = 0;
            // Both sides of the blend are the same clip at the same time, so the result is that
            // clip's own pose. EXPECT is used because gtest's ASSERT macros cannot stand in a
            // function that returns a value.
            EXPECT_TRUE(bird.blend_pose(animation, animation, 0.0f, time, time, pose));
            EXPECT_TRUE(bird.get_bone_matrices(pose, skin, world, count));
            return world[4].translation();
        };
        const auto shoulder = bird.bones().at(3).bind.translation();
        EXPECT_GT(elbow("flapping", 0).y, shoulder.y + 0.01f) << "wings up at the beat's start";
        EXPECT_LT(elbow("flapping", 32768).y, shoulder.y - 0.01f) << "and down at its middle";
        const auto folded = elbow("sitting_idle", 0);
        EXPECT_LT(folded.x, shoulder.x - 0.01f) << "folded back";
        // The sideways offset must stay under 0.3 of the offset along the body: an elbow 0.10
        // behind the shoulder may be less than 0.03 to the side.
        EXPECT_LT(std::fabs(folded.z - shoulder.z), 0.3f * std::fabs(folded.x - shoulder.x));
    }
}

} // namespace
