/*
 * Checks that a world written to an archive or to files comes back the same, and that unusable
 * files are refused. The first tests push a c_scene through XML and binary archives with
 * serialise_child_scene, which both writes and reads. The later ones put files into a temporary
 * user folder and let a new scene load them: the scene itself, the tree states and the oil spill.
 * Two of these play a restart, where a first scene is saved and destroyed and a second one loads
 * what it left. The scenes are built without workers, and file loads take the fixture's lock.
 */
#include "engine/core/bin_file.h"
#include "engine/core/tests/temp_user_folder.h"
#include "engine/core/text_util.h"
#include "net/messages/network_roles.h"
#include "settings/c_game_settings.h"
#include "world/scene/c_scene.h"
#include "world/scene/tests/archive_helpers.h"
#include "world/scene/tests/fake_scene_session.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

const vx_serialise_context full_context(nullptr, nullptr, serialise_flags_full);

// Takes the scene by non-const reference because the same serialise function also fills a scene
// when the archive is reading.
std::string scene_xml(c_scene& scene)
{
    return write_xml([&](vx_archive& a, vx_xml_node* root)
                     { serialise_child_scene(a, full_context, root, "scene", scene); });
}

// Names of the child elements of "scene", in order.
std::vector<std::string> child_names(const std::string& text)
{
    std::vector<std::string> names;
    read_xml(text,
             [&](vx_archive&, vx_xml_node* root)
             {
                 // A text without a scene element gives an empty list, so a comparison fails with
                 // a readable difference instead of a crash.
                 vx_xml_node* scene = vx_xml_document::first_child(root, "scene");
                 for (vx_xml_node* child = scene ? scene->first_node() : nullptr; child != nullptr;
                      child = child->next_sibling())
                     names.emplace_back(child->name(), child->name_size());
             });
    return names;
}

TEST(SceneSerialise, FreshSceneWritesVersion4ItsPartsInOrderAndNoZeroCounter)
{
    auto scene = std::make_unique<c_scene>(c_scene::without_workers);
    const std::string text = scene_xml(*scene);
    EXPECT_NE(text.find("<scene version=\"4\">"), std::string::npos) << text;
    EXPECT_EQ(text.find("script_ui_id_counter"), std::string::npos);
    // Parts with nothing to store are left out; the others keep their order.
    const std::vector<std::string> expected{
        "game_data",       "tiles",    "vehicles",      "weather",  "missions_global",
        "tech_tree",       "cargo",    "ropes",         "env_data", "volcano_manager",
        "mineral_manager", "wildlife", "test_location", "scripts"};
    std::vector<std::string> names = child_names(text);
    // Comparing whole lists catches a missing part, an extra one and a changed order alike.
    EXPECT_EQ(names, expected);
}

TEST(SceneSerialise, PartsAndCountersSurviveXmlAndSnapshotRoundTrips)
{
    auto scene = std::make_unique<c_scene>(c_scene::without_workers);
    // A fresh scene's counter is 0 and is not written, so 17 can only come back if it was really
    // stored.
    scene->script_ui_id_counter = 17;
    scene->tiles.seed = 0xBEEF;
    scene->vehicle_registry.vehicle_counter = 3;
    scene->vehicle_registry.records.push_back(vx_make_owned<vehicle_registry_record>());
    scene->vehicle_registry.records.at(0)->id = 3;
    scene->test_location.zone_ids.push_back(9);
    scene->game_data.currency = 1234;
    vx_mat4d rock_at;
    rock_at.set_translation({120.5, -3.0, 47.25});
    scene->minerals.add_rock(rock_at, 2).count = 37;
    scene->minerals.add_rock({}, 1);
    // A rope simulating between vehicles 3 and 5, and one waiting for vehicle 3 alone.
    for (rope_list* list : {&scene->ropes.active, &scene->ropes.inactive})
    {
        rope_record& rope = *list->push_back(vx_make_owned<rope_record>());
        rope.anchor_a.vehicle_id = 3;
        // The waiting rope names vehicle 3 at both ends, and the lengths 22.5 and 4.0 tell the two
        // ropes apart after loading.
        rope.anchor_b.vehicle_id = list == &scene->ropes.active ? 5 : 3;
        rope.rope_length = list == &scene->ropes.active ? 22.5f : 4.0f;
    }
    const std::string text = scene_xml(*scene);
    // The order decides the indexes after loading: both groups end up in the inactive list, so the
    // 4.0 rope written first takes index 0 and the 22.5 rope index 1.
    EXPECT_LT(text.find("<inactive_ropes>"), text.find("<active_ropes>")) << text;
    EXPECT_NE(text.find("<missions_global>"), std::string::npos) << text;

    // The returned callback saves in write(*scene) and loads in write(*back) with the same code;
    // the archive decides the direction.
    const auto write = [&](c_scene& s)
    {
        return [&s](vx_archive& a, vx_xml_node* root)
        { serialise_child_scene(a, full_context, root, "scene", s); };
    };
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        const auto bytes = write_archive(mode, write(*scene), e_binary_format::snapshot);
        auto back = std::make_unique<c_scene>(c_scene::without_workers);
        read_archive(mode, bytes, write(*back), e_binary_format::snapshot);
        EXPECT_EQ(back->script_ui_id_counter, 17u);
        EXPECT_EQ(back->tiles.seed, 0xBEEFu);
        EXPECT_EQ(back->vehicle_registry.vehicle_counter, 3u);
        ASSERT_EQ(back->vehicle_registry.records.size(), 1u);
        EXPECT_EQ(back->test_location.zone_ids.size(), 1u);
        EXPECT_EQ(back->game_data.currency, 1234);
        // Mineral rocks keep their place, ore and what is left of them.
        ASSERT_EQ(back->minerals.rocks.size(), 2u);
        // An exact comparison works even through XML text, since 120.5, -3 and 47.25 all have
        // exact binary values.
        EXPECT_EQ(back->minerals.rocks.at(0).transform, rock_at);
        EXPECT_EQ(back->minerals.rocks.at(0).type, 2);
        EXPECT_EQ(back->minerals.rocks.at(0).count, 37);
        EXPECT_EQ(back->minerals.rocks.at(1).count, 100);
        // Every rope reads back waiting for its vehicles, the saved active one last.
        EXPECT_TRUE(back->ropes.active.empty());
        ASSERT_EQ(back->ropes.inactive.size(), 2u);
        EXPECT_EQ(back->ropes.inactive.at(0)->rope_length, 4.0f);
        EXPECT_EQ(back->ropes.inactive.at(1)->rope_length, 22.5f);
        EXPECT_EQ(back->ropes.inactive.at(1)->anchor_b.vehicle_id, 5u);
    }
}

// Base for the tests that read files: it adds the lock the load calls take to the temporary folder
// and its put and user helpers.
class SceneLoad : public temp_user_folder
{
protected:
    vx_fair_mutex lock;
};

// One unusable scene file. The name becomes part of the test's name, so it has to be unique and
// made of letters, digits or underscores.
struct bad_scene_case
{
    const char* name;
    const char* text; // null: no file
};

class SceneLoadRefused : public SceneLoad, public testing::WithParamInterface<bad_scene_case>
{
};

TEST_P(SceneLoadRefused, LoadsNothingAndSaysWhy)
{
    // A null text leaves the folder without a scene file, while an empty string creates one of
    // zero bytes.
    if (GetParam().text != nullptr)
        put(user("working_server/scene.xml"), GetParam().text);
    auto scene = std::make_unique<c_scene>(c_scene::without_workers);
    // The bad files that carry a counter say 9, so staying at 5 proves that nothing was taken over
    // before the version was turned down.
    scene->script_ui_id_counter = 5;
    vx_string error;
    EXPECT_FALSE(scene->load_working_scene(lock, true, &error));
    EXPECT_FALSE(error.is_empty());
    EXPECT_EQ(scene->script_ui_id_counter, 5u);
    EXPECT_EQ(scene->version, 4u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneLoadRefused,
    testing::Values(bad_scene_case{"Missing", nullptr}, bad_scene_case{"Empty", ""},
                    bad_scene_case{"Garbage", "<scene version=\"4\"><unclosed"},
                    bad_scene_case{"NoVersion", "<scene script_ui_id_counter=\"9\"/>"},
                    bad_scene_case{"Version5", "<scene version=\"5\" script_ui_id_counter=\"9\"/>"},
                    bad_scene_case{"Version3", "<scene version=\"3\" script_ui_id_counter=\"9\"/>"}),
    [](const testing::TestParamInfo<bad_scene_case>& info) { return std::string(info.param.name); });

TEST_F(SceneLoad, GoodSceneLoadsAndRebuildsClockAndTransponders)
{
    // The transponder hangs under vehicle 2's saved data, so the load has to bring it into the
    // world layers and give it that vehicle's id.
    put(user("working_server/scene.xml"),
        "<scene version=\"4\" script_ui_id_counter=\"9\">"
        "<game_data minute=\"30\" hour=\"14\" day=\"3\" month=\"1\" year=\"2040\" weather=\"777\"/>"
        "<vehicles vehicle_counter=\"2\"><vehicle_data><vehicle id=\"2\"><active_transponders>"
        "<transponder is_transmitting=\"true\"><position x=\"10\"/></transponder>"
        "</active_transponders></vehicle></vehicle_data></vehicles></scene>");
    auto scene = std::make_unique<c_scene>(c_scene::without_workers);
    ASSERT_TRUE(scene->load_working_scene(lock, true));
    EXPECT_EQ(scene->script_ui_id_counter, 9u);
    EXPECT_EQ(scene->vehicle_registry.vehicle_counter, 2u);
    ASSERT_EQ(scene->layers.transponders.size(), 1u);
    EXPECT_EQ(scene->layers.transponders.at(0)->position.x, 10.0);
    EXPECT_EQ(scene->layers.transponders.at(0)->vehicle_global_id, 2u);
    const c_world_clock& clock = scene->clock;
    EXPECT_EQ(clock.day_length, 3600 * static_cast<std::int32_t>(game_settings_get().day_night_length));
    // 14:30 becomes 14 hour lengths plus 30 minute lengths; day, month and year do not enter the
    // tick.
    EXPECT_EQ(clock.tick, 30 * clock.minute_length() + 14 * clock.hour_length());
    EXPECT_EQ(clock.get_time(), (c_world_clock_time{30, 14, 3, 1, 2040}));
    EXPECT_EQ(clock.total_ticks, 777);
}

TEST_F(SceneLoad, TreeGroupWithAnotherCountIsSkippedAndLaterGroupsRead)
{
    auto scene = std::make_unique<c_scene>(c_scene::without_workers);
    // Cell (0, 0) holds two trees, cell (1, 0) three.
    for (std::uint32_t i = 0; i < 2; ++i)
        scene->trees.add_tree({10.0 + i, 0.0, 0.0}, 1.0f);
    // x = 510 to 512 falls into the next cell, while 10 and 11 stay in cell (0, 0); the trees of a
    // cell form one group.
    for (std::uint32_t i = 0; i < 3; ++i)
        scene->trees.add_tree({510.0 + i, 0.0, 0.0}, 1.0f);
    // Has to follow the last add_tree, so that each group's states fit its trees when the file is
    // compared with them.
    scene->trees.fit_tree_states();
    // Group 0 says 3 trees (the world has 2), group 1 says 3 trees.
    std::vector<std::uint8_t> file{2, 0, 0, 0};
    // Appends one group as the file stores it: an 8-byte key, a 4-byte state count, then 2 bytes
    // per state. Key and count are copied as they lie in memory, which fits the low-byte-first
    // header above on a little-endian machine.
    const auto group = [&](std::uint64_t key, std::vector<std::uint16_t> states)
    {
        const auto n = static_cast<std::uint32_t>(states.size());
        file.insert(file.end(), reinterpret_cast<std::uint8_t*>(&key),
                    reinterpret_cast<std::uint8_t*>(&key) + 8);
        file.insert(file.end(), reinterpret_cast<const std::uint8_t*>(&n),
                    reinterpret_cast<const std::uint8_t*>(&n) + 4);
        for (std::uint16_t s : states)
            file.insert(file.end(), {static_cast<std::uint8_t>(s), 0});
    };
    // This group's 6 state bytes must be stepped over by the count in the file. Stepping by the
    // world's 2 trees would skip only 4 and take the last state for the start of the next key.
    group(tree_cell_key(0, 0), {5, 5, 5});
    group(tree_cell_key(1, 0), {1, 2, 3});
    put(user("working_server/tree_state.bin"), std::string(file.begin(), file.end()));
    // A group whose count does not match costs only that group; the load as a whole still
    // succeeds.
    ASSERT_TRUE(scene->load_tree_state(lock));
    EXPECT_EQ(scene->trees.groups().at(0)->states.at(0), 0);
    EXPECT_EQ(scene->trees.groups().at(1)->states.at(2), 3);

    vx_array<std::uint8_t> written;
    scene->write_tree_states(written);
    // 4 bytes for the number of groups, then 12 bytes of key and count per group and 2 bytes per
    // tree: 4 + 16 + 18 = 38.
    EXPECT_EQ(written.size(), 4u + (12 + 4) + (12 + 6));
    EXPECT_EQ(written.size(), scene->trees.stream_size());
}

// The dedicated server's roles for one test.
struct dedicated_roles
{
    dedicated_roles()
    {
        // Clears whatever an earlier test left, as the roles are shared by the whole process.
        network_roles_reset_for_tests();
        set_network_roles(true, true);
    }
    // Runs also when a failed ASSERT returns from the test early, so no roles leak into the next
    // test.
    ~dedicated_roles() { network_roles_reset_for_tests(); }
    dedicated_roles(const dedicated_roles&) = delete;
    dedicated_roles& operator=(const dedicated_roles&) = delete;
};

TEST_F(SceneLoad, CharacterKeptForAPlayerIsReclaimedByThatPlayerAfterARestart)
{
    const dedicated_roles roles;
    constexpr std::uint64_t player = 76561190000000777ull;
    // Carried out of the block, because the first scene and its session are gone by the time the
    // id is compared.
    std::uint32_t kept_id = 0;
    {
        auto scene = std::make_unique<c_scene>(c_scene::without_workers);
        fake_session session;
        session.add(4, "Ann", player);
        c_object_record* record = scene->attach_peer_character(session, 4, {1.0, 2.0, 3.0});
        ASSERT_NE(record, nullptr);
        record->inventory_data.slots[2].item = 15;
        record->pseudo_health = 40.0f;
        kept_id = record->id;
        // A second record that is no character; with it the saved object counter stands at 2.
        scene->objects.create_object_record(vx_mat4d{}, dynamic_object_type_crate);

        // The save: a binary snapshot of the scene, read into a copy, printed as XML.
        const auto body = [](c_scene& s)
        {
            return [&s](vx_archive& a, vx_xml_node* root)
            { serialise_child_scene(a, full_context, root, "scene", s); };
        };
        // The binary copy in between means that a field lost by either form would be missing after
        // the load.
        const auto bytes = write_archive(e_archive_mode::binary, body(*scene), e_binary_format::snapshot);
        auto copy = std::make_unique<c_scene>(c_scene::without_workers);
        read_archive(e_archive_mode::binary, bytes, body(*copy), e_binary_format::snapshot);
        put(user("working_server/scene.xml"), scene_xml(*copy));
    }

    auto scene = std::make_unique<c_scene>(c_scene::without_workers);
    ASSERT_TRUE(scene->load_working_scene(lock, true));
    ASSERT_EQ(scene->objects.records().size(), 2u);
    EXPECT_EQ(scene->objects.indexed_records().size(), 2u) << "the loader indexes what it loaded";
    EXPECT_EQ(scene->objects.find_record(kept_id)->without_player, 1u);

    // Neither a player without a verified id nor another player takes the kept character.
    fake_session session;
    // The two others attach first, while the kept character is still free, so handing it to
    // whoever comes next would show up here.
    session.add(2, "Stranger", std::nullopt);
    session.add(3, "Other", player + 1);
    // Peer 7 instead of the former 4: the link to the character has to survive a changed peer
    // number.
    session.add(7, "Ann", player);
    EXPECT_NE(scene->attach_peer_character(session, 2, {})->id, kept_id);
    EXPECT_NE(scene->attach_peer_character(session, 3, {})->id, kept_id);
    c_object_record* back = scene->attach_peer_character(session, 7, {});
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->id, kept_id);
    EXPECT_EQ(back->inventory_data.slots[2].item, 15);
    EXPECT_EQ(back->pseudo_health, 40.0f);
    EXPECT_EQ(back->char_network_peer_id, 7u);
    EXPECT_EQ(back->without_player, 0u);
    // Character and crate brought the counter to 2 and the two newcomers make it 4; the reclaimed
    // character takes no new id.
    EXPECT_EQ(scene->objects.object_counter(), 4u) << "the two new characters continue the saved counter";
}

TEST_F(SceneLoad, ASavedWildAnimalGoesWhenItsTileLoadsButAScriptsFreshOneStays)
{
    const dedicated_roles roles;
    vx_mat4d at;
    at.set_translation({230.0, -3.0, 40.0});
    std::uint32_t saved_id = 0;
    {
        c_scene scene(c_scene::without_workers);
        // Created with the same arguments as the later animal, so only the way a record came into
        // the scene can tell the two apart.
        saved_id = scene.objects.create_animal_record(at, 0, 1.0f)->id;
        put(user("working_server/scene.xml"), scene_xml(scene));
    }
    auto scene = std::make_unique<c_scene>(c_scene::without_workers);
    ASSERT_TRUE(scene->load_working_scene(lock, true));
    c_object_record* saved = scene->objects.find_record(saved_id);
    ASSERT_NE(saved, nullptr);
    // A script spawns a shark at the same place before the tile has loaded.
    c_object_record* fresh = scene->objects.create_animal_record(at, 0, 1.0f);
    ASSERT_NE(fresh, nullptr);

    c_pseudo_data_tile tile(0, 0);
    tile_completion_context completion{scene->vehicle_registry, scene->objects, lock};
    scene->tile_completion.add_wildlife(tile, completion);
    EXPECT_TRUE(saved->is_removed) << "a leftover of the saved world";
    EXPECT_FALSE(fresh->is_removed);
    scene->tile_completion.add_wildlife(tile, completion);
    EXPECT_FALSE(fresh->is_removed) << "nor at a later load of its tile";
}

struct oil_case
{
    const char* name;
    // A raw file of this size, or (0) the compressed form of both buffers.
    std::uint32_t size;
    bool loaded;
};

class OilSpillFile : public SceneLoad, public testing::WithParamInterface<oil_case>
{
};

TEST_P(OilSpillFile, ReadsTheCompressedFormOrTheRawOneOfEarlierBuilds)
{
    // Byte 1 throughout gives a cell the bit pattern 0x01010101, a tiny positive number (about
    // 2.4e-38) that reads the same in either byte order and differs from the 0 of an empty cell.
    std::string bytes(GetParam().size == 0 ? 2 * c_world_oil_map::buffer_bytes : GetParam().size, '\x01');
    // One cell that is not a number, one below 0: both read 0.
    std::memset(bytes.data(), 0xff, 4);
    const float negative = -3.0f;
    std::memcpy(bytes.data() + 4, &negative, 4);
    if (GetParam().size == 0)
    {
        vx_string text;
        // The length is passed along because the bytes contain zeros: -3.0f is 0xC0400000, which
        // would cut a null-terminated string short.
        string_assign_bytes(text, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        ASSERT_TRUE(write_user_file_compressed(lock, vx_string("working_server/oil_spill_state"), text));
    }
    else
        put(user("working_server/oil_spill_state.bin"), bytes);
    auto scene = std::make_unique<c_scene>(c_scene::without_workers);
    // The buffers need their cells before the load, and the refused cases read them afterwards as
    // well.
    for (oil_map_buffer& buffer : scene->oil.buffers)
        buffer.construct();
    EXPECT_EQ(scene->load_oil_spill_state(lock), GetParam().loaded);
    const float cell = std::bit_cast<float>(0x01010101u);
    // Cell 65535 of the first buffer and cell 0 of the second are neighbours in the file, so these
    // lines test the seam at byte 262144. Comparing with loaded also covers the refused cases,
    // where neither cell may hold the fill value.
    EXPECT_EQ(scene->oil.buffers[0].values.at(65535) == cell, GetParam().loaded);
    EXPECT_EQ(scene->oil.buffers[1].values.at(0) == cell, GetParam().loaded);
    // Holds in each case: after a load because the bad values were replaced, after a refusal
    // because nothing was taken over.
    EXPECT_EQ(scene->oil.buffers[0].values.at(0), 0.0f);
    EXPECT_EQ(scene->oil.buffers[0].values.at(1), 0.0f);
    // A file that is neither form is left where it is for the next save to replace.
    EXPECT_TRUE(std::filesystem::exists(user("working_server/oil_spill_state.bin")));
}

// Two buffers of 65536 four-byte floats make 524288 bytes. One buffer alone (262144) is refused
// rather than half loaded, and so is a size one byte short of it.
INSTANTIATE_TEST_SUITE_P(
    Cases, OilSpillFile,
    testing::Values(oil_case{"Compressed", 0, true}, oil_case{"RawOfEarlierBuilds", 524288, true},
                    oil_case{"RawFirstOnly", 262144, false}, oil_case{"RawShort", 262143, false}),
    [](const testing::TestParamInfo<oil_case>& info) { return std::string(info.param.name); });

} // namespace
