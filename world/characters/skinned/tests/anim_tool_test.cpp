// The anim tool run as a program: it writes our creature meshes byte for byte as committed, and its
// check accepts them and refuses a damaged copy with the reason and exit status 1.

#include "world/characters/skinned/c_skinned_mesh_data.h"

#include <gtest/gtest.h>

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

std::vector<std::uint8_t> bytes_of(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Exit status and standard output of the tool with the arguments.
std::pair<int, std::string> run_tool(const std::string& arguments)
{
    const std::string command = std::string(MV_ANIM_TOOL) + " " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {-1, {}};
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
        out += buffer;
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

const char* const mesh_names[] = {"animal_badger.anim", "animal_bear_grizly.anim", "animal_hare_arctic.anim"};

TEST(AnimTool, WritesOurMeshesAsCommittedAndChecksFiles)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("mv_anim_tool_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    ASSERT_EQ(run_tool("write " + folder.string() + " > /dev/null").first, 0);
    const std::filesystem::path committed = std::filesystem::path(MV_SOURCE_DIR) / "rom/data/meshes";
    for (const char* name : mesh_names)
        EXPECT_EQ(bytes_of(folder / "meshes" / name), bytes_of(committed / name)) << name;

    const auto [status, out] = run_tool("check " + (committed / mesh_names[0]).string());
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find(": 1 parts, 24 vertices, 12 triangles, 9 bones, 4 clips, 9 shapes\n"),
              std::string::npos)
        << out;

    // The spine names the root as its child: a cycle through bone 0.
    c_skinned_mesh_data data;
    std::string reason;
    ASSERT_TRUE(data.serialise(bytes_of(committed / mesh_names[1]), reason)) << reason;
    data.bones.at(1).children.push_back(0);
    const std::vector<std::uint8_t> damaged = data.write();
    const std::filesystem::path copy = folder / "damaged.anim";
    std::ofstream(copy, std::ios::binary)
        .write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
    const auto [bad_status, bad] =
        run_tool("check " + (committed / mesh_names[2]).string() + " " + copy.string());
    EXPECT_EQ(bad_status, 1);
    EXPECT_NE(bad.find("damaged.anim: refused: bone 0 is named as a child\n"), std::string::npos) << bad;
    EXPECT_NE(bad.find("animal_hare_arctic.anim: 1 parts"), std::string::npos) << bad;
    std::filesystem::remove_all(folder);
}

} // namespace
