// The world's add-ons plugged into the world: the tick's step 22 tracks the forest fires through
// them, and the world's save keeps their lists; a world without them writes the same empty lists.

#include "net/messages/network_roles.h"
#include "scripting/scene_addon_holder.h"
#include "world/scene/c_scene.h"
#include "world/scene/scene_elements.h"
#include "world/scene/tests/archive_helpers.h"
#include "world/scene/tests/fake_scene_session.h"
#include "world/tiles/tile_cell.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace
{

// A world without workers, with its physics world and its add-ons; peers 0, 3 and 5.
class SceneTickTest : public testing::Test
{
protected:
    // Links the add-ons to the scene before any tick and brings up the physics world, which a tick
    // works with. The third peer has its update flag off, so the session also holds a peer in that
    // condition.
    SceneTickTest()
    {
        scene.addons = &addons;
        scene.physics.init_world();
        scene.physics.execute_events();
        session.add(0, "host");
        session.add(3, "guest");
        session.add(5, "between_updates").update = false;
        arguments.session = &session;
    }
    // The roles are global to the process. Without the reset, the next test would start with those
    // of this one.
    ~SceneTickTest() override { network_roles_reset_for_tests(); }

    static void roles(bool authority, bool dedicated)
    {
        // Cleared first, so a test can change its roles halfway through.
        network_roles_reset_for_tests();
        set_network_roles(authority, dedicated);
    }

    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            // The network tick moves on before the scene runs, and the reference tick follows
            // after it. From the second tick on, the scene therefore sees a reference exactly one
            // behind: 1 while the network tick is 2.
            ++arguments.network_tick;
            scene.tick(arguments);
            arguments.reference_tick = arguments.network_tick;
        }
    }

    // Declared before the scene, which keeps a pointer to it, so the scene is destroyed first.
    scene_addon_holder addons;
    c_scene scene{c_scene::without_workers};
    fake_session session;
    c_scene_tick_arguments arguments;
};

TEST_F(SceneTickTest, ForestFiresAreTrackedOnTheAuthorityOnly)
{
    const std::uint64_t key = tree_cell_key(2, 4);
    for (int i = 0; i < 6; ++i)
    {
        scene.trees.add_tree({1000.0 + i, 0.0, 2000.0}, 1.0f);
        // Succeeds only if the tree just added lies in the cell of this key, so the assertion also
        // ties the positions to cell (2, 4).
        ASSERT_TRUE(scene.trees.ignite_tree(key, static_cast<std::uint32_t>(i)));
    }
    // The trees already burn at this point. The list stays empty because of the missing authority
    // and not for want of a fire.
    roles(false, false);
    tick();
    EXPECT_TRUE(addons.playlists.tracked_fires.empty());
    roles(true, true);
    tick();
    ASSERT_EQ(addons.playlists.tracked_fires.size(), 1u);
    // Six burning trees make one tracked fire, placed at their mean: x runs from 1000 to 1005,
    // which gives 1002.5.
    EXPECT_EQ(addons.playlists.tracked_fires.at(0)->world_position, (vx_vec3d{1002.5, 5.0, 2000.0}));
}

const vx_serialise_context full_context(nullptr, nullptr, serialise_flags_full);

// One body serves for writing and for reading, so both sides use the same element name and flags.
// It holds the scene by reference, and the scene must outlive it.
archive_body scene_body(c_scene& scene)
{
    return [&scene](vx_archive& a, vx_xml_node* root)
    { serialise_child_scene(a, full_context, root, "scene", scene); };
}

TEST(SceneAddonSaves, TrackedFiresSurviveXmlAndSnapshotRoundTrips)
{
    scene_addon_holder addons;
    auto scene = std::make_unique<c_scene>(c_scene::without_workers);
    scene->addons = &addons;
    // Two forest fires the scripts were told of.
    for (const std::int32_t x : {4, -2})
    {
        tracked_fire& fire = *addons.playlists.tracked_fires.push_back(vx_make_owned<tracked_fire>());
        fire.tile = {x, 7};
        fire.world_position = {x * 1000.0 + 0.25, 12.5, 7000.75};
        fire.objective_id = static_cast<std::uint32_t>(x + 10);
    }
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        const auto bytes = write_archive(mode, scene_body(*scene), e_binary_format::snapshot);
        // A new holder and world for each mode, so fires read from the XML cannot stand in for
        // those of the snapshot.
        scene_addon_holder back_addons;
        auto back = std::make_unique<c_scene>(c_scene::without_workers);
        back->addons = &back_addons;
        read_archive(mode, bytes, scene_body(*back), e_binary_format::snapshot);
        // The tracked fires come back in order with every field.
        ASSERT_EQ(back_addons.playlists.tracked_fires.size(), 2u);
        for (std::uint32_t i = 0; i < 2; ++i)
        {
            const tracked_fire& saved = *addons.playlists.tracked_fires.at(i);
            const tracked_fire& read = *back_addons.playlists.tracked_fires.at(i);
            EXPECT_EQ(read.tile, saved.tile);
            EXPECT_EQ(read.world_position, saved.world_position);
            EXPECT_EQ(read.objective_id, saved.objective_id);
        }
    }
}

TEST(SceneAddonSaves, AWorldWithoutAddonsWritesTheBytesOfOneWithNone)
{
    scene_addon_holder addons;
    auto with = std::make_unique<c_scene>(c_scene::without_workers);
    with->addons = &addons;
    auto without = std::make_unique<c_scene>(c_scene::without_workers);
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
        EXPECT_EQ(write_archive(mode, scene_body(*with), e_binary_format::snapshot),
                  write_archive(mode, scene_body(*without), e_binary_format::snapshot));
    // Equal bytes alone would also pass if both worlds left the lists out. The text shows that the
    // empty elements are written.
    const std::vector<std::uint8_t> xml = write_archive(e_archive_mode::xml, scene_body(*without));
    const std::string text(xml.begin(), xml.end());
    EXPECT_NE(text.find("<tracked_fires/>"), std::string::npos) << text;
    EXPECT_NE(text.find("<scripts/>"), std::string::npos) << text;
}

TEST(SceneAddonSaves, AWorldWithoutAddonsPassesTheirXmlOverAndStopsAtTheirSnapshotEntries)
{
    scene_addon_holder addons;
    auto scene = std::make_unique<c_scene>(c_scene::without_workers);
    scene->addons = &addons;
    // Written after the add-ons' lists, so reading 17 back shows that the reader found its place
    // again behind them.
    scene->script_ui_id_counter = 17;
    tracked_fire& fire = *addons.playlists.tracked_fires.push_back(vx_make_owned<tracked_fire>());
    fire.tile = {1, 2};
    // Both lists hold an entry, so neither can be passed over as an empty element.
    playlist_script& script = *addons.scripts.scripts.push_back(vx_make_owned<playlist_script>());
    script.script_id = 5;

    // XML: the lists are passed over, what follows them read.
    auto from_text = std::make_unique<c_scene>(c_scene::without_workers);
    read_archive(e_archive_mode::xml, write_archive(e_archive_mode::xml, scene_body(*scene)),
                 scene_body(*from_text));
    EXPECT_EQ(from_text->script_ui_id_counter, 17u);

    // Binary: an entry whose form only the add-ons know cannot be placed; the read says so.
    const std::vector<std::uint8_t> bytes =
        write_archive(e_archive_mode::binary, scene_body(*scene), e_binary_format::snapshot);
    auto from_bytes = std::make_unique<c_scene>(c_scene::without_workers);
    // The archive is opened by hand here because its overrun flag has to be asked for after the
    // read.
    vx_archive reader(e_archive_mode::binary, false, e_binary_format::snapshot);
    ASSERT_TRUE(reader.load_input(std::span<const std::uint8_t>(bytes.data(), bytes.size())));
    serialise_child_scene(reader, full_context, reader.root(), "scene", *from_bytes);
    EXPECT_TRUE(reader.overrun());
}

} // namespace
