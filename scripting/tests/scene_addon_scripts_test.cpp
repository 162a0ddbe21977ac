// The world's add-ons over a session: the scripts a new world makes from its configuration, what a
// loaded world keeps, the "scripts" records in both archive modes, and the reload after a save.

#include "engine/core/tests/temp_user_folder.h"
#include "scripting/scene_addon_holder.h"
#include "settings/c_application_data.h"
#include "world/events/c_event_logic_to_game.h"
#include "world/scene/c_game_session_start.h"
#include "world/scene/c_scene.h"
#include "world/scene/scene_elements.h"
#include "world/script_operators/c_script_operators_silent.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Each script notes the flag of its onCreate and, on each tick, the version of its text.
std::string addon_script_text(int version)
{
    // The chunk sets `version` when it runs, while `seen` changes only in onTick. After an edit
    // from 1 to 2, `seen` therefore stays "1" until the new text has been run and then ticked,
    // which tells a changed file from a reloaded script.
    return "version = " + std::to_string(version) +
           " function onCreate(is_world_create) created = tostring(is_world_create) end"
           " function onTick() seen = version end";
}

// Keeps the log output as separate lines, so that a test can count how often a report was written.
class script_data_console final : public vx_log_output
{
public:
    void write(const char* text) override { lines.emplace_back(text); }
    [[nodiscard]] const char* name() const override { return "script_data_console"; }
    std::vector<std::string> lines;
};

// Joins sender and text into one string, so that a test can match a whole message, such as
// "data/missions/b: ..." with its report.
class script_data_chat final : public c_save_chat_sink
{
public:
    void send_server_chat(const char* sender, const char* text) override
    {
        messages.push_back(std::string(sender) + ": " + text);
    }
    std::vector<std::string> messages;
};

class SceneAddonScripts : public temp_user_folder
{
protected:
    // The base set-up has to come first, because the files below are put into its user folder.
    void SetUp() override
    {
        temp_user_folder::SetUp();
        for (const char* name : {"a", "b"})
        {
            put(user(std::string("data/missions/") + name + "/playlist.xml"),
                std::string("<playlist name=\"") + name + "\"/>");
            put(user(std::string("data/missions/") + name + "/script.lua"), addon_script_text(1));
        }
        // An add-on without a script.
        put(user("data/missions/c/playlist.xml"), "<playlist name=\"c\"/>");
        // Folder a is listed twice and c has no script, so these four paths give three scripts.
        // The tests rely on the resulting positions: 0 and 2 run a's text, 1 runs b's.
        for (const char* path : {"data/missions/a", "data/missions/b", "data/missions/a", "data/missions/c"})
            application.playlists.emplace_back().path = vx_string(path);
        application.seed = 77;
    }

    // Builds a scene and runs a session start on it. Since the save name is the same for each
    // call, the first start of a test gives a new world and a second one gives a loaded world,
    // without an explicit save between them.
    std::unique_ptr<c_scene> start_world(e_session_start_result expected)
    {
        auto scene = std::make_unique<c_scene>(c_scene::without_workers);
        // The scene gets a plain pointer and the fixture keeps the ownership. Both pointers must
        // be set before start_session, which makes the scripts and hands them their operations.
        scene->addons = holders.emplace_back(std::make_unique<scene_addon_holder>()).get();
        scene->script_operators = &operators.operations();
        // The context is built around this scene, so it may be used only while the caller still
        // holds the returned pointer. Being on the heap, it stays at its address when a later
        // start makes the vector grow.
        contexts.push_back(std::make_unique<c_save_supervisor_context>(
            c_save_supervisor_context{*scene, lock, events, application, nullptr, nullptr, true}));
        application.save_name = "autosave_server";
        // An ASSERT macro cannot stand here, because it returns without a value and this function
        // returns the scene. After a failed expectation the test goes on with whatever world the
        // start left.
        EXPECT_EQ(start_session(*contexts.back(), saves, {}), expected);
        return scene;
    }

    // Runs onTick directly, outside any scene update. The other services are null, which suits
    // these scripts because their onTick touches nothing but their own globals.
    void tick(c_scene& scene)
    {
        const addon_script_context context{lock, nullptr, nullptr, nullptr, nullptr};
        held(scene).scripts.tick_scripts(context, 1);
    }

    // The add-ons plugged into the world.
    static scene_addon_holder& held(const c_scene& scene)
    {
        // Works for scenes from start_world, whose `addons` is a scene_addon_holder. With another
        // type the cast would give null, and the dereference would be undefined.
        return *dynamic_cast<scene_addon_holder*>(scene.addons);
    }

    // Gives a global as text, so that booleans, numbers and unset values compare in the same way:
    // true reads "true", an unset name reads "nil", and a script that has not been started reads
    // "no state".
    static std::string global(const playlist_script& script, const char* name)
    {
        lua_State* state = script.host.state();
        if (state == nullptr)
            return "no state";
        lua_getglobal(state, name);
        std::string text = lua_isnil(state, -1) ? "nil" : std::string(luaL_tolstring(state, -1, nullptr));
        // luaL_tolstring leaves a second value on the stack, so the whole stack is cleared instead
        // of popping one. The text has already been copied, as Lua may free its string once it is
        // off the stack.
        lua_settop(state, 0);
        return text;
    }

    static std::vector<std::string> script_paths(const c_scene& scene)
    {
        std::vector<std::string> paths;
        for (std::uint32_t i = 0; i < held(scene).scripts.scripts.size(); ++i)
        {
            const playlist_script& script = *held(scene).scripts.scripts.at(i);
            // Checks along the way that ids count up from 0 in list order, so each test that
            // compares paths also checks the ids, after a load or a reload too.
            EXPECT_EQ(script.script_id, i);
            paths.emplace_back(script.path.view());
        }
        return paths;
    }

    // The names come from the playlist files, where SetUp wrote the folder's own name, so they can
    // be compared with folder names.
    static std::vector<std::string> playlist_names(const c_scene& scene)
    {
        std::vector<std::string> names;
        for (const vx_owned_ptr<c_playlist>& playlist : held(scene).playlists.playlists)
            names.emplace_back(playlist->name.view());
        return names;
    }

    vx_fair_mutex lock;
    logic_to_game_queue events;
    c_application_data application;
    // One context per start, in the order of the starts; back() belongs to the latest world.
    std::vector<std::unique_ptr<c_save_supervisor_context>> contexts;
    c_save_supervisor saves;
    // What every started script's host record must point at.
    c_script_operators_silent operators;
    // One per started world; they outlive the worlds.
    std::vector<std::unique_ptr<scene_addon_holder>> holders;
};

TEST_F(SceneAddonScripts, ANewWorldMakesOneScriptPerConfiguredPathInConfigurationOrder)
{
    auto scene = start_world(e_session_start_result::new_world);
    // A path listed twice gives two scripts; the add-on without a script gives none.
    EXPECT_EQ(script_paths(*scene),
              (std::vector<std::string>{"data/missions/a", "data/missions/b", "data/missions/a"}));
    for (const vx_owned_ptr<playlist_script>& script : held(*scene).scripts.scripts)
    {
        // onCreate was called with true, as the world was being made and not loaded.
        EXPECT_EQ(global(*script, "created"), "true");
        EXPECT_EQ(script->host.host.operations, &operators.operations());
    }

    // The playlists come in the order of the folder listing.
    vx_ring_array<c_file_directory_entry> entries;
    // The listing order is not fixed by the test, so the expected names are read from the same
    // folder and not written out. Folder a counts once here, although the configuration lists it
    // twice.
    list_user_directory(lock, vx_string("data/missions"), entries, vx_string(), true);
    std::vector<std::string> listed;
    for (const c_file_directory_entry& entry : entries)
    {
        const std::string_view path = entry.path.view();
        // Keeps the part after the last slash: "data/missions/a" becomes "a".
        listed.emplace_back(path.substr(path.rfind('/') + 1));
    }
    EXPECT_EQ(playlist_names(*scene), listed);
}

TEST_F(SceneAddonScripts, ALoadedWorldKeepsItsScriptsAndListsAddonsInActivePathOrder)
{
    (void)start_world(e_session_start_result::new_world);
    // The first world is dropped at once; what this start finds is the save under the shared name.
    auto loaded = start_world(e_session_start_result::loaded);
    EXPECT_EQ(script_paths(*loaded),
              (std::vector<std::string>{"data/missions/a", "data/missions/b", "data/missions/a"}));
    // Unlike in a new world, a appears twice and c last, following the configured paths. c has a
    // playlist although it has no script.
    EXPECT_EQ(playlist_names(*loaded), (std::vector<std::string>{"a", "b", "a", "c"}));
    for (const vx_owned_ptr<playlist_script>& script : held(*loaded).scripts.scripts)
        EXPECT_EQ(global(*script, "created"), "false");
}

TEST_F(SceneAddonScripts, ScriptRecordsRoundTripInBothModes)
{
    // The ids 5 and 9 differ from the positions 0 and 1, so a reader that numbered the records
    // afresh would fail the comparison.
    vx_ring_array<vx_owned_ptr<playlist_script>> records;
    for (const auto& [id, store, path] :
         {std::tuple{5u, 1, "data/missions/a"}, std::tuple{9u, 4, "data/missions/b"}})
    {
        playlist_script& record = *records.push_back(vx_make_owned<playlist_script>());
        record.script_id = id;
        record.store = store;
        record.path = vx_string(path);
        // The text is filled in so that an empty text after reading proves that it is not part of
        // the record.
        record.text = vx_string("never saved");
    }
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        vx_archive writer(mode, true);
        serialise_addon_script_list(writer, writer.root(), records);
        vx_array<std::uint8_t> bytes;
        ASSERT_TRUE(writer.copy_output(bytes));
        vx_archive reader(mode, false);
        ASSERT_TRUE(reader.load_input(bytes));
        // A fresh list for each mode, so that what is compared can only have come from the bytes.
        vx_ring_array<vx_owned_ptr<playlist_script>> back;
        serialise_addon_script_list(reader, reader.root(), back);
        ASSERT_EQ(back.size(), 2u);
        for (std::uint32_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(back.at(i)->script_id, records.at(i)->script_id);
            EXPECT_EQ(back.at(i)->store, records.at(i)->store);
            EXPECT_EQ(back.at(i)->path.view(), records.at(i)->path.view());
            EXPECT_TRUE(back.at(i)->text.is_empty());
        }
    }
}

TEST_F(SceneAddonScripts, AnEditedScriptTakesEffectAtTheReloadAfterTheSaveWithItsIdKept)
{
    auto scene = start_world(e_session_start_result::new_world);
    tick(*scene);
    // Changes only the file. The running state still holds version 1, so the next tick writes "1"
    // again.
    put(user("data/missions/a/script.lua"), addon_script_text(2));
    tick(*scene);
    EXPECT_EQ(global(*held(*scene).scripts.scripts.at(0), "seen"), "1");

    c_save_supervisor_context& context = *contexts.back();
    // Must be set before the save runs, since the reload follows the save. start_save only begins
    // the work; the supervisor's tick carries it through to the reload.
    scene->reload_scripts_after_save = true;
    ASSERT_TRUE(saves.start_save(context, vx_string()));
    saves.tick(context);
    EXPECT_EQ(script_paths(*scene),
              (std::vector<std::string>{"data/missions/a", "data/missions/b", "data/missions/a"}));
    tick(*scene);
    // Positions 0 and 2 share a's folder and both pick up version 2, while b's file is unchanged
    // and still gives 1.
    EXPECT_EQ(global(*held(*scene).scripts.scripts.at(0), "seen"), "2");
    EXPECT_EQ(global(*held(*scene).scripts.scripts.at(1), "seen"), "1");
    EXPECT_EQ(global(*held(*scene).scripts.scripts.at(2), "seen"), "2");
    // onCreate ran again in the new state, this time with false: a reload does not count as making
    // the world.
    EXPECT_EQ(global(*held(*scene).scripts.scripts.at(0), "created"), "false");
    // The playlists were read again.
    EXPECT_EQ(playlist_names(*scene), (std::vector<std::string>{"a", "b", "a", "c"}));
    // The restarted scripts act through the world's operations again.
    for (const vx_owned_ptr<playlist_script>& script : held(*scene).scripts.scripts)
        EXPECT_EQ(script->host.host.operations, &operators.operations());
}

TEST_F(SceneAddonScripts, SavedDataReturnsAtTheNextStartAndASelfHoldingTableKeepsItsLastFile)
{
    // The file is replaced before the start, so that onCreate already counts when the world is
    // made: an empty table gives 0 + 1 = 1.
    put(user("data/missions/a/script.lua"),
        "function onCreate(is_world_create) g_savedata.count = (g_savedata.count or 0) + 1 end");
    auto scene = start_world(e_session_start_result::new_world);
    script_data_console console;
    script_data_chat chat;
    // The context from start_world has no chat or console, so this one supplies both to catch the
    // reports.
    c_save_supervisor_context context{*scene, lock, events, application, &chat, &console, true};
    ASSERT_TRUE(saves.start_save(context, vx_string()));
    saves.tick(context);
    // The data files are numbered like the scripts in the list: 0 is a, 1 is b.
    const std::string first_a = contents(user("saves/autosave_server/script_data/0.xml"));
    const std::string first_b = contents(user("saves/autosave_server/script_data/1.xml"));
    EXPECT_NE(first_a.find("<v name=\"count\" value=\"1\"/>"), std::string::npos) << first_a;
    EXPECT_NE(first_b.find("<g_savedata>"), std::string::npos) << first_b;

    // Script b's table now holds itself; script a counts on and is saved all the same.
    ASSERT_EQ(luaL_dostring(held(*scene).scripts.scripts.at(1)->host.state(), "g_savedata.me = g_savedata"),
              LUA_OK);
    ASSERT_EQ(luaL_dostring(held(*scene).scripts.scripts.at(0)->host.state(), "g_savedata.count = 5"),
              LUA_OK);
    ASSERT_TRUE(saves.start_save(context, vx_string()));
    saves.tick(context);
    EXPECT_NE(contents(user("saves/autosave_server/script_data/0.xml")).find("value=\"5\""),
              std::string::npos);
    // A table that cannot be saved leaves the earlier file as it was, byte for byte, instead of an
    // empty or partial one.
    EXPECT_EQ(contents(user("saves/autosave_server/script_data/1.xml")), first_b);
    const std::string report = "g_savedata not saved: table 'me' holds itself";
    int lines = 0;
    // The console line is searched for the report, since it may hold more text around it; the chat
    // message has to match in full.
    for (const std::string& line : console.lines)
        lines += line.find("\"data/missions/b\": " + report) != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(std::count(chat.messages.begin(), chat.messages.end(), "data/missions/b: " + report), 1);

    // The next start reads the data back (a number returns as a float) before onCreate.
    auto loaded = start_world(e_session_start_result::loaded);
    lua_State* state = held(*loaded).scripts.scripts.at(0)->host.state();
    ASSERT_EQ(luaL_dostring(state, "return tostring(g_savedata.count)"), LUA_OK);
    // The saved 5 comes back as 5.0 and onCreate adds 1, giving 6.0. Without the data it would
    // read 1, and with the data set after onCreate it would read 5.0.
    EXPECT_STREQ(lua_tostring(state, -1), "6.0");
    lua_settop(state, 0);
}

} // namespace
