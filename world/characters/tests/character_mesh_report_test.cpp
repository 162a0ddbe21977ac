/*
 * Runs the mesh report over a temporary rom folder that the tests fill step by step, and compares
 * the line it logs with one put together from character_mesh_paths_all. The expected totals and
 * names come from that list, so a new mesh file changes no number here. A second test checks the
 * list itself, since the report's counts are only as good as its entries.
 */
#include "world/characters/character_mesh_report.h"

#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_log_output.h"
#include "engine/platform/files.h"
#include "engine/platform/gpu/tests/rom_folder.h"
#include "world/characters/character_mesh_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// Keeps a copy of the text of each write call as one element, so a size of 1 means that the report
// wrote exactly once.
struct report_log final : vx_log_output
{
    void write(const char* text) override { lines.emplace_back(text); }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::vector<std::string> lines;
};

// Each test runs in a fresh temporary folder whose "rom/data/" holds the files it writes.
class CharacterMeshReport : public rom_folder
{
protected:
    // The content is a single letter, so a file counts as found by being there and not by holding
    // a readable mesh.
    static void put(const std::string& path) { put_rom("data/" + path, "x"); }

    vx_fair_mutex lock;
};

TEST_F(CharacterMeshReport, EveryMissingFileIsCountedInOneLineThatNamesTheFirstThree)
{
    const std::vector<std::string> paths = character_mesh_paths_all();
    // Has to stop the test when it fails: below, paths[2] is read and 3 is taken from an unsigned
    // size, which would wrap for a shorter list.
    ASSERT_GT(paths.size(), 40u);
    const std::string total = std::to_string(paths.size());
    report_log none;
    report_character_meshes(lock, none);
    ASSERT_EQ(none.lines.size(), 1u);
    // With 50 paths, for example, the line would name three and end in "and 47 more".
    EXPECT_EQ(none.lines[0], "Character meshes: 0 of " + total + " files found; missing: " + paths[0] + ", " +
                                 paths[1] + ", " + paths[2] + " and " + std::to_string(paths.size() - 3) +
                                 " more\n");

    // The bodies there, the rest missing; then every file there.
    put(paths[0]);
    put(paths[1]);
    report_log bodies;
    report_character_meshes(lock, bodies);
    ASSERT_EQ(bodies.lines.size(), 1u);
    EXPECT_TRUE(bodies.lines[0].starts_with("Character meshes: 2 of " + total +
                                            " files found; missing: " + paths[2] + ", "))
        << bodies.lines[0];
    for (const std::string& path : paths)
        put(path);
    report_log all;
    report_character_meshes(lock, all);
    // Comparing the whole vector checks the number of lines too, and that a complete set leaves
    // out the "missing" part.
    EXPECT_EQ(all.lines,
              std::vector<std::string>{"Character meshes: " + total + " of " + total + " files found\n"});
}

TEST_F(CharacterMeshReport, ThePathsAreOurMeshFilesEachOnce)
{
    const std::vector<std::string> paths = character_mesh_paths_all();
    EXPECT_EQ(paths[0], "meshes/survivor_male.anim");
    EXPECT_EQ(paths[1], "meshes/survivor_female.anim");
    for (std::size_t i = 0; i < paths.size(); ++i)
    {
        EXPECT_TRUE(paths[i].starts_with("meshes/survivor_") && paths[i].ends_with(".anim")) << paths[i];
        for (std::size_t j = i + 1; j < paths.size(); ++j)
            EXPECT_NE(paths[i], paths[j]);
    }
    // Ties the list to the worn items: the path of hat 12 has to be among its entries.
    EXPECT_NE(std::find(paths.begin(), paths.end(), std::string(character_hat_mesh_path(12).view())),
              paths.end());
}

} // namespace
