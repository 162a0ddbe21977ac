/*
 * Runs whole session starts against files in a temporary user folder and checks the outcome: a new
 * world, a loaded save or a refusal. The base fixture owns one scene and a save supervisor; its
 * helpers write a save from a separate world and start the fixture's scene on a given name.
 * Further worlds in a test share the fixture's lock, event queue and application data, so
 * save_name and seed carry over from one start to the next unless they are set again. The layout
 * fixture adds tile files and changes the working directory to compare generated worlds.
 */
#include "engine/core/tests/temp_user_folder.h"
#include "settings/c_application_data.h"
#include "world/events/c_event_logic_to_game.h"
#include "world/scene/c_game_session_start.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

class SessionStart : public temp_user_folder
{
protected:
    void SetUp() override
    {
        temp_user_folder::SetUp();
        // The context refers to this scene, so a test that needs a second world builds a second
        // context as well.
        scene = std::make_unique<c_scene>(c_scene::without_workers);
        context = std::make_unique<c_save_supervisor_context>(
            c_save_supervisor_context{*scene, lock, events, application, nullptr, nullptr, true});
    }

    // Sets the configured name and seed first, since start_session works from the application
    // data. The 77 counts only for a new world: loading a save replaces application.seed with the
    // saved one.
    e_session_start_result start(const char* name, vx_string* error = nullptr)
    {
        application.save_name = name;
        application.seed = 77;
        return start_session(*context, saves, {}, error);
    }

    // A save of a world with seed 4242, currency 555 and vehicle counter 12, made by another
    // world than the one the test starts.
    void write_save(const char* name)
    {
        // A world of its own keeps the fixture's scene at its initial values, so what a later load
        // puts there must come from the file.
        auto world = std::make_unique<c_scene>(c_scene::without_workers);
        c_save_supervisor_context save_context{*world, lock, events, application, nullptr, nullptr, true};
        world->tiles.seed = 4242;
        world->game_data.currency = 555;
        world->vehicle_registry.vehicle_counter = 12;
        c_save_supervisor writer;
        ASSERT_TRUE(writer.start_save(save_context, vx_string(name)));
        ASSERT_EQ(writer.wait_for_save(), e_save_task_result::succeeded);
        // Removed so that the start under test begins without a working_server folder.
        delete_user_directory(lock, "working_server");
    }

    // The order of these members matters on destruction: the supervisor at the end goes first,
    // then the context, and after them the scene and the shared objects the context was built
    // from.
    vx_fair_mutex lock;
    logic_to_game_queue events;
    c_application_data application;
    std::unique_ptr<c_scene> scene;
    std::unique_ptr<c_save_supervisor_context> context;
    c_save_supervisor saves;
};

TEST_F(SessionStart, EmptyNameMakesANewWorldSavedAtOnce)
{
    put(user("working_server/stale.txt"), "from before");
    EXPECT_EQ(start(""), e_session_start_result::new_world);
    EXPECT_EQ(scene->tiles.seed, 77u);
    EXPECT_EQ(scene->clock.world_seed, 77u);
    EXPECT_TRUE(exists(user("saves/autosave_server/scene.xml")));
    EXPECT_FALSE(exists(user("working_server/stale.txt")));
    // The first save has finished by the time the start returns; no task is left behind.
    EXPECT_FALSE(saves.has_task());
}

TEST_F(SessionStart, MissingSaveFolderMakesANewWorldSavedUnderItsNameNotOverAnother)
{
    // Placed here so that a new world written to autosave_server instead of its own name would be
    // noticed: this text must read the same afterwards.
    put(user("saves/autosave_server/scene.xml"), "another world");
    EXPECT_EQ(start("nowhere"), e_session_start_result::new_world);
    EXPECT_TRUE(exists(user("saves/nowhere/scene.xml")));
    EXPECT_EQ(contents(user("saves/autosave_server/scene.xml")), "another world");
}

struct refused_case
{
    // Becomes part of the generated test name, so it must be unique among the cases and hold only
    // letters and digits.
    const char* name;
    const char* save_name;
    const char* scene_text; // null: no save folder is made
    const char* reason;
};

// Adds the parameter through the interface class, because SessionStart already brings the gtest
// fixture base and a second one would clash.
class SessionStartRefused : public SessionStart, public testing::WithParamInterface<refused_case>
{
};

TEST_P(SessionStartRefused, StopsWithTheSaveAndTheReasonAndKeepsTheFiles)
{
    const refused_case& c = GetParam();
    if (c.scene_text != nullptr)
    {
        put(user(std::string("saves/") + c.save_name + "/scene.xml"), c.scene_text);
        put(user(std::string("saves/") + c.save_name + "/tree_state.bin"), "trees");
    }
    vx_string error;
    EXPECT_EQ(start(c.save_name, &error), e_session_start_result::refused);
    EXPECT_TRUE(error.view().starts_with("[ERROR] Save \"")) << error.c_str();
    EXPECT_NE(error.view().find(c.reason), std::string_view::npos) << error.c_str();
    if (c.scene_text != nullptr)
    {
        EXPECT_EQ(contents(user(std::string("saves/") + c.save_name + "/scene.xml")), c.scene_text);
        EXPECT_EQ(contents(user(std::string("saves/") + c.save_name + "/tree_state.bin")), "trees");
    }
    // A refused start must not fall back to a new world, which would show up as one of these two
    // folders.
    EXPECT_FALSE(exists(user("saves/autosave_server")));
    EXPECT_FALSE(exists(user("working_server")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SessionStartRefused,
    testing::Values(refused_case{"Garbage", "g", "<scene version=\"4\"><oops", "does not parse"},
                    refused_case{"Version3", "v3", "<scene version=\"3\"/>", "version 3"},
                    refused_case{"EmptySceneFile", "e", "", "missing"},
                    refused_case{"UnsafeName", "../elsewhere", nullptr, "not a safe relative path"}),
    [](const testing::TestParamInfo<refused_case>& info) { return std::string(info.param.name); });

TEST_F(SessionStart, AGoodSaveComesBackWithSeedGameDataAndVehicleCounter)
{
    write_save("good");
    EXPECT_EQ(start("good"), e_session_start_result::loaded);
    // The saved seed 4242 differs from the 77 that start() configures, so finding 4242 here, in
    // seed_a and in the clock shows that the save wins.
    EXPECT_EQ(application.seed, 4242u);
    EXPECT_EQ(scene->seed_a, 4242u);
    EXPECT_EQ(scene->clock.world_seed, 4242u);
    EXPECT_EQ(scene->game_data.currency, 555);
    EXPECT_EQ(scene->vehicle_registry.vehicle_counter, 12u);
    EXPECT_FALSE(exists(user("saves/autosave_server")));
}

TEST_F(SessionStart, APeriodicSaveLandsInTheConfiguredSave)
{
    write_save("myworld");
    ASSERT_EQ(start("myworld"), e_session_start_result::loaded);
    // The save was written with 555, so reading 999 back later shows that the periodic save went
    // into myworld.
    scene->game_data.currency = 999;
    // The periodic save asks for no name of its own.
    ASSERT_TRUE(saves.start_save(*context, vx_string()));
    saves.tick(*context);
    EXPECT_FALSE(exists(user("saves/autosave_server")));

    auto again = std::make_unique<c_scene>(c_scene::without_workers);
    c_save_supervisor_context again_context{*again, lock, events, application, nullptr, nullptr, true};
    c_save_supervisor again_saves;
    // Loads myworld again, because application.save_name still holds the name given to start().
    ASSERT_EQ(start_session(again_context, again_saves, {}), e_session_start_result::loaded);
    EXPECT_EQ(again->game_data.currency, 999);
}

TEST_F(SessionStart, ASaveCutBetweenTheRenamesOfItsReplaceIsTakenBackNotMadeAnew)
{
    write_save("myworld");
    // The state a crash leaves where the system cannot swap folders in one step.
    std::filesystem::rename(user("saves/myworld"), user("saves/.myworld.replace-old"));
    // This text is no valid scene. If the unfinished copy were preferred over the old folder, the
    // start could not come back with a currency of 555.
    put(user("saves/.myworld.replace-new/scene.xml"), "a copy in progress");
    EXPECT_EQ(start("myworld"), e_session_start_result::loaded);
    EXPECT_EQ(scene->game_data.currency, 555);
    EXPECT_TRUE(exists(user("saves/myworld/scene.xml")));
    EXPECT_FALSE(exists(user("saves/.myworld.replace-old")));
}

class session_start_log final : public vx_log_output
{
public:
    void write(const char* text) override { text_ += text; }
    [[nodiscard]] const char* name() const override { return "test"; }
    [[nodiscard]] const std::string& text() const { return text_; }

private:
    std::string text_;
};

// A kill during the copy of a save leaves the copy beside the complete save; the next start removes
// it with a line, before anything else could trip over it, and loads the save.
TEST_F(SessionStart, ACopyLeftBesideACompleteSaveGoesAtTheStartWithALine)
{
    write_save("myworld");
    // This save is not the one started, yet its leftover copy is expected to go too: the cleanup
    // is not limited to the configured name.
    write_save("other");
    put(user("saves/.myworld.replace-new/scene.xml"), "a copy in progress");
    put(user("saves/.other.replace-new/scene.xml"), "a copy in progress");
    session_start_log log;
    context->log = &log;
    EXPECT_EQ(start("myworld"), e_session_start_result::loaded);
    EXPECT_EQ(scene->game_data.currency, 555);
    for (const char* name : {"myworld", "other"})
    {
        EXPECT_FALSE(exists(user("saves/." + std::string(name) + ".replace-new"))) << name;
        EXPECT_TRUE(exists(user("saves/" + std::string(name) + "/scene.xml"))) << name;
        EXPECT_NE(log.text().find("Removed \"saves/." + std::string(name) +
                                  ".replace-new\", left by an interrupted save\n"),
                  std::string::npos)
            << log.text();
    }
    EXPECT_EQ(log.text().find("[ERROR]"), std::string::npos) << log.text();
}

// The layout of a world: every tile record's cell and file.
std::vector<std::string> layout_of(const c_scene& scene)
{
    // Entries keep the order of the tile records, so comparing two layouts also compares that
    // order. An entry reads like "0,0 data/tiles/island12.xml".
    std::vector<std::string> cells;
    for (const c_pseudo_data_tile* tile : scene.tiles.tiles)
    {
        cells.push_back(std::to_string(tile->x) + "," + std::to_string(tile->z) + " " +
                        std::string(tile->file_name.view()));
    }
    return cells;
}

// Runs in the temporary folder, with a few tiles of our own below "rom/data/tiles/".
class SessionStartLayout : public SessionStart
{
protected:
    void SetUp() override
    {
        SessionStart::SetUp();
        // The working directory belongs to the whole process, so the old one is kept for TearDown
        // to restore. It moves because the tiles are read from a path relative to it.
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_root);
        // Two tracks 1000 apart, at -500 and 500 in attribute 32, with a link from s to n; they
        // give the railway its nodes.
        const std::string track =
            "<train_tracks><track id=\"s\"><transform 32=\"-500\"/><links><link id=\"n\"/>"
            "</links></track><track id=\"n\"><transform 32=\"500\"/></track></train_tracks>";
        // Attributes 30, 31 and 32 hold the marker's position: buying the start island is expected
        // to return x = 12 and z = 8 from it.
        put("rom/data/tiles/island12.xml",
            "<definition is_island=\"true\" tile_type=\"1\"><tile_markers><markers marker_type=\"5\">"
            "<transform 30=\"12\" 31=\"2\" 32=\"8\"/></markers></tile_markers></definition>");
        // The two T elements yield two tree states, although the second holds no point.
        put("rom/data/tiles/island12_instances.xml",
            "<Trees><T><p x=\"1\" y=\"2\" z=\"3\" w=\"1\"/></T><T/></Trees>");
        put("rom/data/tiles/island_2.xml", "<definition is_island=\"true\"/>");
        put("rom/data/tiles/track_straight.xml", "<definition>" + track + "</definition>");
    }
    void TearDown() override
    {
        // Leaves the temporary folder before the base fixture tears down; some systems refuse to
        // remove a directory that is current.
        std::filesystem::current_path(m_previous);
        SessionStart::TearDown();
    }

    std::filesystem::path m_previous;
};

TEST_F(SessionStartLayout, OneSeedOneLayoutInTwoStartsAndFromItsSave)
{
    ASSERT_EQ(start(""), e_session_start_result::new_world);
    const std::vector<std::string> first = layout_of(*scene);
    // The base island at the origin, fillers, the railway's straight pieces.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), "0,0 data/tiles/island12.xml");
    EXPECT_GT(scene->tiles.tiles.size(), 20u);
    EXPECT_GT(scene->paths.nodes.size(), 0u);
    // The ocean path graph waits for its first route.
    EXPECT_TRUE(scene->tiles.ocean_paths.nodes().empty());
    // This call builds the graph, so the check for an empty one has to come before it.
    EXPECT_GT(scene->tiles.built_ocean_paths().nodes().size(), 0u);
    const tree_group* trees = scene->trees.find_group(tree_cell_key(0, 0));
    ASSERT_NE(trees, nullptr);
    EXPECT_EQ(trees->states.size(), 2u);
    // The start island's fast-travel point, bought.
    const std::optional<vx_vec3d> spawn = scene->tiles.purchase_start_island(
        {0, 8, 0}, "data/tiles/island12.xml", scene->tiles.purchased_tiles);
    ASSERT_TRUE(spawn);
    EXPECT_EQ(spawn->x, 12.0);
    EXPECT_EQ(spawn->z, 8.0);
    EXPECT_EQ(scene->tiles.purchased_tiles.size(), 1u);
    ASSERT_TRUE(saves.start_save(*context, vx_string()));
    // The wait comes before save_name changes below, since a save without a name of its own goes
    // to the configured one.
    ASSERT_EQ(saves.wait_for_save(), e_save_task_result::succeeded);

    auto again = std::make_unique<c_scene>(c_scene::without_workers);
    c_save_supervisor_context again_context{*again, lock, events, application, nullptr, nullptr, true};
    c_save_supervisor again_saves;
    application.save_name = "second";
    application.seed = 77;
    ASSERT_EQ(start_session(again_context, again_saves, {}), e_session_start_result::new_world);
    EXPECT_EQ(layout_of(*again), first);

    auto loaded = std::make_unique<c_scene>(c_scene::without_workers);
    c_save_supervisor_context loaded_context{*loaded, lock, events, application, nullptr, nullptr, true};
    c_save_supervisor loaded_saves;
    application.save_name = "autosave_server";
    // Deliberately different from 77: the seed and the layout checked below have to come from the
    // save, not from this setting.
    application.seed = 1;
    ASSERT_EQ(start_session(loaded_context, loaded_saves, {}), e_session_start_result::loaded);
    EXPECT_EQ(application.seed, 77u);
    EXPECT_EQ(layout_of(*loaded), first);
    EXPECT_EQ(loaded->tiles.purchased_tiles.size(), 1u);
    // The tile's own flag is checked too, as the restored list alone would not show that the tile
    // was marked.
    EXPECT_TRUE(loaded->tiles.find_tile(make_tile_key(0, 0))->purchased);
}

} // namespace

TEST_F(SessionStart, TheGraphicsTreeDetailSetsTheTreeDistances)
{
    struct row
    {
        std::uint32_t detail;
        double near_distance;
        double far_distance;
    };
    // 1 never gives the nearest level; an unknown value reads as 2.
    const row rows[] = {{1, -1.0, 500.0}, {2, 500.0, 1000.0}, {3, 1000.0, 1500.0}, {7, 500.0, 1000.0}};
    for (const row& r : rows)
    {
        application.graphics.tree_quality = r.detail;
        // The session is started directly and not through start(), because these client settings
        // have to be passed along.
        c_session_start_settings client;
        client.authority = false;
        client.dedicated = false;
        ASSERT_NE(start_session(*context, saves, client), e_session_start_result::refused);
        EXPECT_EQ(scene->trees.near_distance, r.near_distance) << r.detail;
        EXPECT_EQ(scene->trees.far_distance, r.far_distance) << r.detail;
    }
}
