// The add-on lists the world's save holds: the tracked forest fires ("missions_global") and the
// running scripts' records ("scripts").

#include "scripting/playlist_list.h"
#include "scripting/playlist_script.h"
#include "world/scene/tests/archive_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{

// Checks what the add-on list serialisers write, read back and refuse, by passing small lists
// through XML and binary archives. The checks are plain functions that build their own lists, so
// they share no state and can run in any order. The list_cases table gives each a name, and one
// parameterised test calls them through it.
bool text_contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

void fire_list_is_always_written_and_a_cut_fire_keeps_zero_objective()
{
    vx_ring_array<vx_owned_ptr<tracked_fire>> fires;
    EXPECT_TRUE(text_contains(write_xml(
                                  [&](vx_archive& a, vx_xml_node* root)
                                  {
                                      // The list is still empty here, so the expected text shows
                                      // that the tracked_fires element is written without any
                                      // fire.
                                      a.serialise_child(root, "missions_global",
                                                        [&](vx_xml_node* node)
                                                        { serialise_tracked_fire_list(a, node, fires); });
                                  }),
                              "<missions_global>\n\t<tracked_fires/>"));
    // Count 1, then only the 8 bytes of the position.
    read_archive(e_archive_mode::binary, {1, 0, 5, 0, 0, 0, 6, 0, 0, 0},
                 [&](vx_archive& a, vx_xml_node* node) { serialise_tracked_fire_list(a, node, fires); });
    // The ten bytes are a two-byte count of 1 and the four-byte values 5 and 6, low byte first.
    // The fire survives although the data ends before its other fields. The assertion leaves the
    // function on failure, so at(0) is not reached on an empty list.
    ASSERT_EQ(fires.size(), 1u);
    EXPECT_EQ(fires.at(0)->tile, (vx_vec2i{5, 6}));
    EXPECT_EQ(fires.at(0)->objective_id, 0u);
}

void fire_keys_and_one_fire_per_tile_with_a_finite_position()
{
    vx_ring_array<vx_owned_ptr<tracked_fire>> fires;
    const auto add = [&](vx_vec2i tile, vx_vec3d position, std::uint32_t objective)
    {
        tracked_fire& fire = *fires.push_back(vx_make_owned<tracked_fire>());
        fire.tile = tile;
        fire.world_position = position;
        fire.objective_id = objective;
    };
    // These coordinates have exact binary forms, so the round trip below can be compared for
    // equality.
    add({3, -4}, {1.5, 2.0, -3.25}, 7);
    add({0, 0}, {}, 0);
    const std::string text =
        write_xml([&](vx_archive& a, vx_xml_node* root) { serialise_tracked_fire_list(a, root, fires); });
    EXPECT_TRUE(text_contains(text, "<pos x=\"3\" y=\"-4\"/>")) << text;
    EXPECT_TRUE(text_contains(text, "objective_id=\"7\"")) << text;
    // A fire at its defaults is an empty item.
    EXPECT_TRUE(text_contains(text, "<f/>")) << text;

    // A later fire of the same tile and a fire at a non-finite place are not read.
    add({3, -4}, {9.0, 9.0, 9.0}, 8);
    add({5, 5}, {std::nan(""), 0.0, 0.0}, 9);
    add({6, 6}, {0.0, std::numeric_limits<double>::infinity(), 0.0}, 10);
    // A valid fire after the refused ones shows that reading goes on past them.
    add({7, 7}, {1.0, 1.0, 1.0}, 11);
    const auto bytes = write_archive(e_archive_mode::binary, [&](vx_archive& a, vx_xml_node* node)
                                     { serialise_tracked_fire_list(a, node, fires); });
    vx_ring_array<vx_owned_ptr<tracked_fire>> back;
    read_archive(e_archive_mode::binary, bytes,
                 [&](vx_archive& a, vx_xml_node* node) { serialise_tracked_fire_list(a, node, back); });
    // Six fires go in. The second one at {3, -4}, the NaN one and the infinite one are dropped,
    // which leaves objectives 7, 0 and 11 in their written order.
    ASSERT_EQ(back.size(), 3u);
    // Objective 7 rather than 8: of two fires on one tile the first is kept.
    EXPECT_EQ(back.at(0)->objective_id, 7u);
    EXPECT_EQ(back.at(0)->world_position, (vx_vec3d{1.5, 2.0, -3.25}));
    EXPECT_EQ(back.at(1)->objective_id, 0u);
    EXPECT_EQ(back.at(2)->objective_id, 11u);
}

void script_record_defaults()
{
    vx_ring_array<vx_owned_ptr<playlist_script>> scripts;
    // Only script_id is given, so the store and path checked below are the defaults of a record.
    read_xml("<x><scripts><s script_id=\"2\"/></scripts></x>", [&](vx_archive& a, vx_xml_node* root)
             { serialise_addon_script_list(a, vx_xml_document::first_child(root, "x"), scripts); });
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts.at(0)->script_id, 2u);
    EXPECT_EQ(scripts.at(0)->store, 0);
    EXPECT_EQ(scripts.at(0)->path.view(), "data/missions/autosave");
}

struct list_case
{
    // Becomes part of the test's name, so it must be unique in the table and use only letters,
    // digits and underscores.
    const char* name;
    void (*check)();
};

const list_case list_cases[] = {
    {"FireListAlwaysWrittenCutFireKeepsZeroObjective",
     fire_list_is_always_written_and_a_cut_fire_keeps_zero_objective},
    {"FireKeysOneFirePerTileFinitePositions", fire_keys_and_one_fire_per_tile_with_a_finite_position},
    {"ScriptRecordDefaults", script_record_defaults},
};

// Empty because it only carries the parameter; the checks need no set-up.
class AddonSaveLists : public testing::TestWithParam<list_case>
{
};

TEST_P(AddonSaveLists, EdgeCase)
{
    GetParam().check();
}

// Without this name function the cases would be numbered instead of named.
INSTANTIATE_TEST_SUITE_P(Cases, AddonSaveLists, testing::ValuesIn(list_cases),
                         [](const testing::TestParamInfo<list_case>& info)
                         { return std::string(info.param.name); });

} // namespace
