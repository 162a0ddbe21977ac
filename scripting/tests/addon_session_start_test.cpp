// A new world places the environment-mod locations of its configured add-ons; the records they
// make survive the save and a load.

#include "engine/core/tests/temp_user_folder.h"
#include "scripting/scene_addon_holder.h"
#include "settings/c_application_data.h"
#include "world/events/c_event_logic_to_game.h"
#include "world/scene/c_game_session_start.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Starts whole sessions on a temporary user folder and checks that records placed by add-ons reach
// the save and come back from it. A test first puts a playlist file in the folder and adds its
// path to the application data, then calls start() with an empty name to get a new world. It then
// builds a second scene, add-on holder, context and supervisor and loads "autosave_server", so
// nothing left in the first scene can satisfy the checks. The lock, event queue and application
// data are shared by both sessions.
class SessionStart : public temp_user_folder
{
protected:
    void SetUp() override
    {
        temp_user_folder::SetUp();
        scene = std::make_unique<c_scene>(c_scene::without_workers);
        // The scene gets a plain pointer, so the holder must outlive it.
        scene->addons = &addons;
        context = std::make_unique<c_save_supervisor_context>(
            c_save_supervisor_context{*scene, lock, events, application, nullptr, nullptr, true});
    }

    e_session_start_result start(const char* name, vx_string* error = nullptr)
    {
        // SetUp has already built the context, so these values reach the session through its
        // reference to application.
        application.save_name = name;
        application.seed = 77;
        return start_session(*context, saves, {}, error);
    }

    // The order of these members matters: the context refers to the lock, events, application and
    // scene, and the scene points to addons. Each is declared before its user and so destroyed
    // after it.
    vx_fair_mutex lock;
    logic_to_game_queue events;
    c_application_data application;
    scene_addon_holder addons;
    std::unique_ptr<c_scene> scene;
    std::unique_ptr<c_save_supervisor_context> context;
    c_save_supervisor saves;
};

// An add-on whose one location places an object and a path node on two open-ocean tiles.
constexpr const char* env_mod_addon_xml =
    "<playlist name=\"env\"><locations><locations>"
    "<l id=\"1\" is_env_mod=\"true\" env_mod_spawn_num=\"2\"><components>"
    "<c component_type=\"1\" dynamic_object_type=\"2\"/><c component_type=\"11\" id=\"2\" name=\"harbour\"/>"
    "</components></l></locations></locations></playlist>";

std::uint32_t mission_records(const c_scene& scene)
{
    std::uint32_t count = 0;
    // The conditional applies to the whole && expression, so a record adds 1 only when it is both
    // a mission record and a crate.
    for (const vx_owned_ptr<c_object_record>& record : scene.objects.records())
        count += record->is_mission && record->type == dynamic_object_type_crate ? 1u : 0u;
    return count;
}

TEST_F(SessionStart, ANewWorldPlacesTheEnvironmentModsOfItsAddonsAndItsSaveKeepsThem)
{
    // The file must be in place before start(), which reads the playlist.
    put(user("data/missions/env/playlist.xml"), env_mod_addon_xml);
    application.playlists.emplace_back().path = vx_string("data/missions/env");
    ASSERT_EQ(start(""), e_session_start_result::new_world);
    ASSERT_EQ(addons.playlists.playlists.size(), 1u);
    EXPECT_EQ(addons.playlists.playlists.at(0)->name.view(), "env");
    // One object component in a location placed twice gives 2 records, and the one path node
    // likewise gives 2 nodes.
    EXPECT_EQ(mission_records(*scene), 2u);
    ASSERT_EQ(scene->tiles.addon_nodes.size(), 2u);
    // The ocean graph, built on its first use, takes the add-on nodes in.
    std::uint32_t addon_nodes = 0;
    // The lowest flag bit marks a node that came from an add-on, so the sum is their count.
    for (const ocean_path_node* node : scene->tiles.built_ocean_paths().nodes())
        addon_nodes += node->flags & 1u;
    EXPECT_EQ(addon_nodes, 2u);

    // A loaded world places nothing again.
    scene_addon_holder loaded_addons;
    auto loaded = std::make_unique<c_scene>(c_scene::without_workers);
    loaded->addons = &loaded_addons;
    c_save_supervisor_context loaded_context{*loaded, lock, events, application, nullptr, nullptr, true};
    c_save_supervisor loaded_saves;
    // The world started with an empty name was saved under this one.
    application.save_name = "autosave_server";
    ASSERT_EQ(start_session(loaded_context, loaded_saves, {}), e_session_start_result::loaded);
    // Placing the locations again on top of the loaded records would give 4.
    EXPECT_EQ(mission_records(*loaded), 2u);
    EXPECT_EQ(loaded->tiles.addon_nodes.size(), 2u);
    EXPECT_EQ(loaded_addons.playlists.playlists.size(), 1u);
}

// An add-on whose one location of 165 crates is placed 200 times: 33,000 records, more than the
// 32,768 a network list carries.
std::string crate_field_addon_xml()
{
    std::string text = "<playlist name=\"crate_field\"><locations><locations>"
                       "<l id=\"1\" is_env_mod=\"true\" env_mod_spawn_num=\"200\"><components>";
    // Lays the crates on a grid 15 wide and 11 deep, 3 apart. Index 16 lands at 3 and 3, the last
    // index, 164, at 42 and 30. Ids run from 1 to 165.
    for (int i = 0; i < 165; ++i)
        text += "<c component_type=\"1\" dynamic_object_type=\"2\" id=\"" + std::to_string(i + 1) +
                "\"><spawn_transform 30=\"" + std::to_string((i % 15) * 3) + "\" 31=\"1\" 32=\"" +
                std::to_string((i / 15) * 3) + "\"/></c>";
    return text + "</components></l></locations></locations></playlist>";
}

// Every record's id and position, in id order.
std::vector<std::array<double, 4>> ids_and_positions(const c_scene& scene)
{
    std::vector<std::array<double, 4>> out;
    // The id shares an array with the coordinates; a double holds whole numbers of this size
    // exactly, so ids can still be compared for equality.
    for (const c_object_record* record : scene.objects.records_by_id())
        out.push_back({static_cast<double>(record->id), record->transform[12], record->transform[13],
                       record->transform[14]});
    return out;
}

TEST_F(SessionStart, TensOfThousandsOfRecordsSurviveTheSaveTaskAndALoad)
{
    put(user("data/missions/crate_field/playlist.xml"), crate_field_addon_xml());
    application.playlists.emplace_back().path = vx_string("data/missions/crate_field");
    ASSERT_EQ(start(""), e_session_start_result::new_world);
    // 165 crates times 200 placements.
    ASSERT_EQ(mission_records(*scene), 33000u);
    const auto saved = ids_and_positions(*scene);
    ASSERT_EQ(saved.front()[0], 1.0);
    // Read before the second session starts, since that one works with the same save folder; the
    // text is compared again at the end.
    const std::string text = contents(user("saves/autosave_server/scene.xml"));
    std::size_t objects = 0;
    // The trailing space keeps longer tag names that begin with "object" out of the count.
    for (std::size_t at = text.find("<object "); at != std::string::npos; at = text.find("<object ", at + 1))
        ++objects;
    EXPECT_EQ(objects, saved.size());

    scene_addon_holder loaded_addons;
    auto loaded = std::make_unique<c_scene>(c_scene::without_workers);
    loaded->addons = &loaded_addons;
    c_save_supervisor_context loaded_context{*loaded, lock, events, application, nullptr, nullptr, true};
    c_save_supervisor loaded_saves;
    application.save_name = "autosave_server";
    ASSERT_EQ(start_session(loaded_context, loaded_saves, {}), e_session_start_result::loaded);
    // Positions come back to the six decimals of the text; ids exactly.
    const auto back = ids_and_positions(*loaded);
    // Must hold before the loop, which indexes both lists with the same i.
    ASSERT_EQ(back.size(), saved.size());
    for (std::size_t i = 0; i < back.size(); ++i)
    {
        ASSERT_EQ(back[i][0], saved[i][0]);
        for (std::size_t axis = 1; axis < 4; ++axis)
            ASSERT_NEAR(back[i][axis], saved[i][axis], 1e-6) << i;
    }
    // A counter that fell back on load could hand out ids that loaded records already have.
    EXPECT_EQ(loaded->objects.object_counter(), scene->objects.object_counter());
    EXPECT_EQ(loaded->objects.indexed_records().size(), loaded->objects.records().size())
        << "the loader indexes every record";

    // The loaded world's own save writes the same registry, byte for byte.
    ASSERT_TRUE(loaded_saves.start_save(loaded_context, vx_string("again")));
    // The save runs as a task, so its file may be read only after this wait.
    ASSERT_EQ(loaded_saves.wait_for_save(), e_save_task_result::succeeded);
    const auto dynamics = [](const std::string& scene_text)
    {
        const std::size_t begin = scene_text.find("<dynamics");
        const std::size_t end = scene_text.find("</dynamics>");
        // A missing start or end tag gives an empty string.
        return begin == std::string::npos || end == std::string::npos ? std::string()
                                                                      : scene_text.substr(begin, end - begin);
    };
    const std::string first = dynamics(text);
    // Two empty strings would compare equal below and prove nothing.
    ASSERT_FALSE(first.empty());
    // Compared inside EXPECT_TRUE so that a mismatch prints the short message and not two texts of
    // tens of thousands of records.
    EXPECT_TRUE(first == dynamics(contents(user("saves/again/scene.xml")))) << "the two saves differ";
}

} // namespace
