/*
 * Writes small mesh files under a temporary rom/data, runs load_creature_meshes and asks the
 * creature definitions what each kind now holds. The root bone of a test mesh carries its own
 * path, so the bone name read back tells which file was chosen. The definitions are shared by all
 * tests in the process, while the files and the working directory belong to one test. The relative
 * paths make the order matter: change folder, write files, load, check, release.
 */
#include "world/characters/creature_meshes.h"

#include "engine/core/vx_log_output.h"
#include "engine/platform/files.h"
#include "world/characters/creature_definitions.h"
#include "world/characters/skinned/anim_file_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// Keeps each write as its own entry, so a test can check how many messages came as well as their
// text.
struct recording_log final : vx_log_output
{
    void write(const char* text) override { lines.emplace_back(text); }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::vector<std::string> lines;
};

// Each test runs in a fresh temporary folder whose "rom/data/meshes/" holds the files it writes.
class CreatureMeshes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stored before the assertion below can leave SetUp: TearDown still runs after a failed
        // SetUp and needs a folder to go back to.
        m_previous = std::filesystem::current_path();
        m_root = platform::make_temp_folder("mv_creature_meshes_");
        ASSERT_FALSE(m_root.empty());
        std::filesystem::current_path(m_root);
    }

    void TearDown() override
    {
        // The definitions outlive this fixture, so a mesh left in them would show up in the next
        // test.
        release_creature_meshes();
        // Leave the folder before deleting it, since Windows does not remove a process's current
        // directory.
        std::filesystem::current_path(m_previous);
        std::error_code ec;
        // The overload with an error code reports a failed removal through ec instead of throwing
        // out of TearDown.
        std::filesystem::remove_all(m_root, ec);
    }

    // A one-bone mesh whose root bone is named after the file, so a test can tell which loaded.
    static void put_mesh(const std::string& path)
    {
        anim_mesh_description mesh;
        mesh.bones.emplace_back().name = path;
        put(path, anim_file_write(mesh));
    }

    static void put(const std::string& path, const std::vector<std::uint8_t>& bytes)
    {
        const std::filesystem::path full = std::filesystem::path("rom/data") / path;
        // An output stream creates the file but not its folders.
        std::filesystem::create_directories(full.parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before any load reads it. Binary mode keeps the bytes free of newline
        // translation.
        std::ofstream(full, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // The path whose mesh the kind holds; empty when none loaded.
    static std::string loaded_path(std::int32_t kind)
    {
        // Read afresh from the shared definitions on each call, so the answer reflects the latest
        // load or release.
        const c_skinned_mesh_instance& mesh = creature_definitions_get(kind).mesh;
        return mesh.is_loaded() ? std::string(mesh.bones().at(0).name.view()) : std::string();
    }

    vx_fair_mutex lock;

private:
    std::filesystem::path m_previous;
    std::string m_root;
};

// One load with the given season bits and the file that the kind should then hold. In the rows
// below 0x1 selects Halloween files and 0x2 Christmas files.
struct season_case
{
    const char* name;
    std::int32_t kind;
    std::uint32_t flags;
    const char* expected;
};

TEST_F(CreatureMeshes, TheSeasonalFlagsChooseEachKindsFile)
{
    // A season without a file of its own falls back to the plain one: the red stag with 0x1 loads
    // animal_deer_red_m.anim. With both bits set the chicken takes its Halloween file. The value
    // 0xfffffffc sets every bit except those two and leaves the badger unchanged.
    const std::vector<season_case> cases{
        {"VizslaAtHalloween", 34, 0x1, "meshes/animal_dog_vizsla_halloween.anim"},
        {"RedStagAtChristmas", 15, 0x2, "meshes/animal_deer_red_m_xmas.anim"},
        {"SikaStagAtChristmas", 17, 0x2, "meshes/animal_deer_sika_m_xmas.anim"},
        {"RedStagAtHalloween", 15, 0x1, "meshes/animal_deer_red_m.anim"},
        {"SikaStagAtHalloween", 17, 0x1, "meshes/animal_deer_sika_m.anim"},
        {"ChickenWithBothBits", 4, 0x3, "meshes/animal_chicken_barnevelder_halloween.anim"},
        {"ChickenWithNoBits", 4, 0x0, "meshes/animal_chicken_barnevelder.anim"},
        {"BadgerWithNoBits", 0, 0x0, "meshes/animal_badger.anim"},
        {"BadgerWithBothBits", 0, 0x3, "meshes/animal_badger.anim"},
        {"BadgerWithOtherBits", 0, 0xfffffffc, "meshes/animal_badger.anim"},
    };
    // Plain and seasonal files are all written up front, so a plain result comes from the choice
    // of path and not from a seasonal file that is absent.
    for (const std::int32_t kind : {0, 4, 15, 17, 34})
    {
        const c_creature_definition& d = creature_definitions_get(kind);
        for (const vx_string* path : {&d.mesh_path, &d.mesh_path_halloween, &d.mesh_path_christmas})
            put_mesh(std::string(path->view()));
    }
    for (const season_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Five kinds have files, whatever the flags. Nothing is released between cases, so each
        // load also has to replace the meshes of the case before.
        EXPECT_EQ(load_creature_meshes(lock, nullptr, c.flags), 5);
        EXPECT_EQ(loaded_path(c.kind), c.expected);
    }
}

TEST_F(CreatureMeshes, TheCountLeavesOutMissingAndRefusedFiles)
{
    put_mesh("meshes/animal_badger.anim");
    put_mesh("meshes/animal_bear_grizly.anim");
    // Three bytes are too few for the header, so this file is found but refused, unlike the kinds
    // whose files are absent.
    put("meshes/animal_hare_arctic.anim", {1, 2, 3});
    recording_log log;
    EXPECT_EQ(load_creature_meshes(lock, nullptr, 0, &log), 2);
    EXPECT_EQ(loaded_path(0), "meshes/animal_badger.anim");
    EXPECT_EQ(loaded_path(42), "");
    // An assertion and not an expectation, because the next check indexes the first line.
    ASSERT_EQ(log.lines.size(), 1u) << "one line sums the load up; a missing file is no error";
    // Of 105 kinds, 2 load and 1 is refused; the other 102 have no file and go unmentioned.
    EXPECT_EQ(log.lines[0],
              "Creature meshes: 2 of 105 kinds loaded; 1 refused: "
              "\"meshes/animal_hare_arctic.anim\" of kind 42 (the file ends inside the header)\n");

    // A later load without the bear's file leaves the bear without a mesh.
    std::filesystem::remove("rom/data/meshes/animal_bear_grizly.anim");
    EXPECT_EQ(load_creature_meshes(lock, nullptr, 0), 1);
    EXPECT_EQ(loaded_path(1), "");
    release_creature_meshes();
    EXPECT_EQ(loaded_path(0), "");
}

TEST_F(CreatureMeshes, ManyRefusedFilesStillGiveOneLineNamingTheFirstFew)
{
    // Every kind's own file is there and broken: one line, three named, the rest counted.
    for (std::int32_t kind = 0; kind < creature_kind_count; ++kind)
        put(std::string(creature_definitions_get(kind).mesh_path.view()), {1, 2, 3});
    recording_log log;
    EXPECT_EQ(load_creature_meshes(lock, nullptr, 0, &log), 0);
    ASSERT_EQ(log.lines.size(), 1u);
    const std::string& line = log.lines[0];
    EXPECT_TRUE(line.starts_with("Creature meshes: 0 of 105 kinds loaded; ")) << line;
    EXPECT_NE(line.find("\"meshes/animal_badger.anim\" of kind 0 (the file ends inside the header)"),
              std::string::npos)
        << line;
    // Each named file brings its reason in brackets, so counting opening brackets counts the
    // names.
    EXPECT_EQ(std::count(line.begin(), line.end(), '('), std::ptrdiff_t{creature_meshes_refused_named})
        << line;
    EXPECT_TRUE(line.ends_with(" more\n")) << line;
}

TEST_F(CreatureMeshes, OurOwnMeshesLoadWithTheirClips)
{
    // Only the parent is made here; copying a directory creates the target folder itself and then
    // copies the files directly inside it.
    std::filesystem::create_directories("rom/data");
    std::filesystem::copy(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/meshes", "rom/data/meshes");
    // Both season bits are set, yet the count stays at the three kinds checked below.
    EXPECT_EQ(load_creature_meshes(lock, nullptr, 0x3), 3);
    for (const std::int32_t kind : {0, 1, 42})
    {
        const c_skinned_mesh_instance& mesh = creature_definitions_get(kind).mesh;
        SCOPED_TRACE(kind);
        ASSERT_TRUE(mesh.is_loaded());
        for (const char* clip : {"idle", "walk", "run", "sit"})
        {
            const std::int32_t found = mesh.find_clip(clip);
            // Has to stop the test on a negative index, which the unsigned cast below would turn
            // into a huge one.
            ASSERT_GE(found, 0) << clip;
            // A clip needs one track for each bone of its mesh.
            EXPECT_EQ(mesh.clips().at(static_cast<std::uint32_t>(found)).tracks.size(), mesh.bones().size());
        }
        for (const c_skinned_mesh_instance::bone& bone : mesh.bones())
            EXPECT_TRUE(bone.has_shape) << bone.name.c_str();
    }
}

} // namespace
