// The world layers' saved lists: oil deposits and their index, transponder lookup, "env_data" in
// both archive modes, the caps of the lists and what a save or a peer may not bring in.
#include "engine/serialise/vx_archive.h"
#include "world/environment/c_world_layers.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <limits>
#include <string>

namespace
{

// Checks the world lists that go into a save or over the wire, and the rules of the lists
// themselves. The helpers write and read "env_data" through the same sync call, with the archive's
// direction deciding which way the values go. Most sync tests fill a world, pass its bytes to a
// second one and compare, while hand-written XML brings in values that the writer itself would not
// produce. The oil, transponder and cap tests add records directly and look at merging, lookup and
// refusal.
std::string env_text_of(const vx_array<std::uint8_t>& bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// "env_data" written from `layers` in the mode.
vx_array<std::uint8_t> env_written(c_world_layers& layers, e_archive_mode mode)
{
    // True opens the archive for writing, false for reading, as in the helper below.
    vx_archive archive(mode, true);
    archive.serialise_child(archive.root(), "env_data",
                            [&](vx_xml_node* node) { layers.sync(archive, node); });
    vx_array<std::uint8_t> bytes;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(archive.copy_output(bytes, false));
    return bytes;
}

// A failed ASSERT leaves only this helper; the calling test goes on with the layers as they were.
void env_read_into(c_world_layers& layers, const vx_array<std::uint8_t>& bytes, e_archive_mode mode)
{
    vx_archive archive(mode, false);
    ASSERT_TRUE(archive.load_input(bytes));
    archive.serialise_child(archive.root(), "env_data",
                            [&](vx_xml_node* node) { layers.sync(archive, node); });
}

// The bytes carry no terminating zero; the length alone marks the end of the text.
void env_read_xml(c_world_layers& layers, const std::string& text)
{
    vx_array<std::uint8_t> bytes(static_cast<std::uint32_t>(text.size()));
    std::copy(text.begin(), text.end(), bytes.begin());
    env_read_into(layers, bytes, e_archive_mode::xml);
}

// One of each record, with values in every field.
void env_fill(c_world_layers& layers)
{
    meteor_record meteor;
    meteor.position = {1.0, 2.0, 3.0};
    meteor.velocity = {0.0, -20.0, 0.5};
    meteor.scale = 4.5f;
    meteor.tsunami_impact = true;
    ASSERT_TRUE(layers.add_meteor(meteor));
    // No radius is given here; the layers set 200 m, which the checks below expect back.
    layers.add_contamination({100.0, -5.0, 200.0}, 2.5f);
    // Without a capacity the deposit's oil_max becomes the amount itself.
    layers.add_oil_deposit({-3000.0, -220.0, 4000.0}, 45000.0f, 180.0f);
    // The handle is released at the end of this function and the list alone keeps the rod, so a
    // tick before the save would lose it.
    const vx_shared_ptr<c_drill_rod_state> rod = layers.add_drill_rod_data(77);
    ASSERT_TRUE(rod);
    rod->removed = true;
    rod->lower_end = {5.0, -10.0, 5.0};
    rod->upper_end = {5.0, 10.0, 5.0};
    rod->segments = 3;
    rod->vehicle_constraints.push_back({{1, 2, 3}, 9, 1, true, false});
}

// Compares exactly, also after a trip through text. This works because values such as 4.5, 2.5 and
// 0.5 have an exact binary form; a new value like 0.1 would need care.
void env_expect_filled(c_world_layers& layers)
{
    ASSERT_EQ(layers.meteors.size(), 1u);
    EXPECT_EQ(layers.meteors.at(0).velocity, (vx_vec3d{0.0, -20.0, 0.5}));
    EXPECT_EQ(layers.meteors.at(0).scale, 4.5f);
    EXPECT_TRUE(layers.meteors.at(0).tsunami_impact);
    ASSERT_EQ(layers.contamination_count(), 1u);
    EXPECT_EQ(layers.contamination_at(0).position, (vx_vec3d{100.0, -5.0, 200.0}));
    EXPECT_EQ(layers.contamination_at(0).radius, 200.0f);
    EXPECT_EQ(layers.contamination_at(0).rad, 2.5f);
    ASSERT_EQ(layers.oil_deposit_count(), 1u);
    EXPECT_EQ(layers.oil_deposit_at(0).oil, 45000.0f);
    EXPECT_EQ(layers.oil_deposit_at(0).oil_max, 45000.0f);
    EXPECT_EQ(layers.oil_deposit_at(0).radius, 180.0f);
    ASSERT_EQ(layers.drill_rods.size(), 1u);
    const c_drill_rod_state& rod = *layers.drill_rods.at(0);
    EXPECT_EQ(rod.pseudo_id, 77u);
    EXPECT_TRUE(rod.removed);
    // Left at its default by env_fill, so this shows that removed was not read into the wrong
    // flag.
    EXPECT_FALSE(rod.destroy);
    EXPECT_EQ(rod.upper_end, (vx_vec3d{5.0, 10.0, 5.0}));
    EXPECT_EQ(rod.segments, 3);
    ASSERT_EQ(rod.vehicle_constraints.size(), 1u);
    EXPECT_EQ(rod.vehicle_constraints.at(0).voxel_position, (vx_vec3i{1, 2, 3}));
    EXPECT_EQ(rod.vehicle_constraints.at(0).vehicle_id, 9u);
    EXPECT_TRUE(rod.vehicle_constraints.at(0).invert_alignment);
    // Read records are found again through the indices.
    EXPECT_NE(layers.find_oil_deposit({-3000.0, -220.0, 4000.0}), nullptr);
    // At its own centre the point gives its full 2.5.
    EXPECT_GT(layers.radiation_at({100.0, -5.0, 200.0}), 2.0f);
}

TEST(WorldLayerOil, DepositsMergeWithin100MetresOnly)
{
    struct merge_case
    {
        const char* name;
        double distance;
        std::uint32_t deposits;
        float first_oil;
    };
    // At 99 m the second 5 joins the first 100; at 101 m it stands alone and the first is
    // unchanged.
    for (const merge_case& c : {merge_case{"99m", 99.0, 1, 105.0f}, merge_case{"101m", 101.0, 2, 100.0f}})
    {
        c_world_layers layers;
        layers.add_oil_deposit({0.0, -200.0, 0.0}, 100.0f, 150.0f);
        layers.add_oil_deposit({c.distance, -200.0, 0.0}, 5.0f, 150.0f);
        ASSERT_EQ(layers.oil_deposit_count(), c.deposits) << c.name;
        EXPECT_EQ(layers.oil_deposit_at(0).oil, c.first_oil) << c.name;
        // The capacity grows along with the oil, so a merged deposit is still full.
        EXPECT_EQ(layers.oil_deposit_at(0).oil_max, c.first_oil) << c.name;
    }
}

TEST(WorldLayerOil, ADepositKeepsTheCapacityItWasMadeWith)
{
    c_world_layers layers;
    layers.add_oil_deposit({0.0, -200.0, 0.0}, 40.0f, 150.0f, 100.0f);
    // A capacity that is NaN falls back to the amount added, 5, so the merged capacity is 100 + 5
    // = 105 and the oil 40 + 5 = 45.
    layers.add_oil_deposit({10.0, -200.0, 0.0}, 5.0f, 150.0f, std::numeric_limits<float>::quiet_NaN());
    ASSERT_EQ(layers.oil_deposit_count(), 1u);
    EXPECT_EQ(layers.oil_deposit_at(0).oil, 45.0f);
    EXPECT_EQ(layers.oil_deposit_at(0).oil_max, 105.0f);
}

TEST(WorldLayerOil, TheRichestDepositIsFoundAndAnEmptiedOneNeverAgain)
{
    c_world_layers layers;
    layers.add_oil_deposit({0.0, -200.0, 0.0}, 10.0f, 300.0f);
    layers.add_oil_deposit({150.0, -200.0, 0.0}, 1.25f, 300.0f);
    // Both deposits reach this point, and the second is nearer at 30 m against 120 m. The larger
    // amount decides, not the distance.
    EXPECT_EQ(layers.find_oil_deposit({120.0, -200.0, 0.0}), &layers.oil_deposit_at(0));
    EXPECT_EQ(layers.find_oil_deposit({0.0, 500.0, 0.0}), nullptr);
    // The accessor gives a const reference; the cast stands in for a rig that pumps the deposit
    // dry.
    const_cast<oil_deposit&>(layers.oil_deposit_at(0)).oil = 0.0f;
    // This search meets the empty deposit and takes it out of the index, which is why refilling it
    // below no longer helps.
    EXPECT_EQ(layers.find_oil_deposit({120.0, -200.0, 0.0}), &layers.oil_deposit_at(1));
    // Emptied: gone from the index even once refilled, still listed and saved.
    const_cast<oil_deposit&>(layers.oil_deposit_at(0)).oil = 3.0f;
    // 200 m from the first deposit and 350 m from the second, with a radius of 300 each: only the
    // first could have answered.
    EXPECT_EQ(layers.find_oil_deposit({-200.0, -200.0, 0.0}), nullptr);
    EXPECT_EQ(layers.oil_deposit_count(), 2u);
    EXPECT_NE(env_text_of(env_written(layers, e_archive_mode::xml)).find("oil_max=\"10\""),
              std::string::npos);

    // Scripts see every deposit, oil x 10.
    lua_State* state = luaL_newstate();
    layers.push_oil_deposits_lua(state);
    ASSERT_TRUE(lua_istable(state, -1));
    // Lua counts from 1, so entry 2 is the deposit at place 1, with 1.25 x 10 = 12.5.
    EXPECT_EQ(luaL_len(state, -1), 2);
    lua_rawgeti(state, -1, 2);
    lua_getfield(state, -1, "oil");
    EXPECT_DOUBLE_EQ(lua_tonumber(state, -1), 12.5);
    // The value of "oil" is still on the stack, so the entry's table has moved down to -2.
    lua_getfield(state, -2, "r");
    EXPECT_DOUBLE_EQ(lua_tonumber(state, -1), 300.0);
    lua_close(state);
}

TEST(WorldLayerOil, AnEmptiedPlaceIsNeitherFoundNorSavedAndKeepsTheLaterKeys)
{
    c_world_layers layers;
    layers.add_oil_deposit({0.0, -200.0, 0.0}, 1.0f, 300.0f);
    layers.add_oil_deposit({5000.0, -200.0, 0.0}, 2.0f, 300.0f);
    layers.add_oil_deposit({9000.0, -200.0, 0.0}, 3.0f, 300.0f);
    // Other code holds deposits by their place, so removing one must not shift the third from 2 to
    // 1.
    layers.remove_oil_deposit(1);
    EXPECT_EQ(layers.oil_deposit_count(), 3u) << "the place stays";
    EXPECT_EQ(layers.find_oil_deposit({5000.0, -200.0, 0.0}), nullptr);
    EXPECT_EQ(layers.find_oil_deposit({9000.0, -200.0, 0.0}), &layers.oil_deposit_at(2));
    const std::string text = env_text_of(env_written(layers, e_archive_mode::xml));
    // The amounts differ so that the saved text shows which deposits were written.
    EXPECT_EQ(text.find("oil=\"2\""), std::string::npos) << text;
    EXPECT_NE(text.find("oil=\"3\""), std::string::npos) << text;
    // A deposit added near the emptied place starts a place of its own.
    layers.add_oil_deposit({5000.0, -200.0, 0.0}, 4.0f, 300.0f);
    // The new deposit goes to the end; the emptied place is neither merged into nor used again.
    EXPECT_EQ(layers.oil_deposit_count(), 4u);
}

TEST(WorldLayerTransponders, AnUnboundSavedTransponderIsCompletedNotDuplicated)
{
    c_world_layers layers;
    // As after a load: the vehicle is known but its body is not.
    auto saved = layers.find_or_add_transponder(5, c_world_layers::unbound_body, {});
    saved->position = {10.0, 0.0, 10.0};
    auto bound = layers.find_or_add_transponder(5, 2, {1, 0, 3});
    // Matched by vehicle alone because the body was unbound. The body id is then filled in on the
    // same record, so handles taken earlier stay good.
    EXPECT_EQ(bound.get(), saved.get());
    EXPECT_EQ(bound->body_id, 2u);
    EXPECT_EQ(layers.transponders.size(), 1u);
    // The same place again, then another vehicle.
    EXPECT_EQ(layers.find_or_add_transponder(5, 2, {1, 0, 3}).get(), saved.get());
    // Body and voxel are the same; the vehicle id alone sets them apart.
    EXPECT_NE(layers.find_or_add_transponder(6, 2, {1, 0, 3}).get(), saved.get());
    EXPECT_EQ(layers.transponders.size(), 2u);
    // A character's item finds its own by owner key.
    auto item = layers.add_transponder(40);
    EXPECT_EQ(layers.add_transponder(40).get(), item.get());
    EXPECT_EQ(layers.transponders.size(), 3u);
}

TEST(WorldLayerSync, TheFourListsRoundTripInBothModes)
{
    // The text form and the binary form go through the same sync, so a change to it has to hold
    // for both.
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        SCOPED_TRACE(mode == e_archive_mode::xml ? "xml" : "binary");
        c_world_layers source;
        env_fill(source);
        const vx_array<std::uint8_t> bytes = env_written(source, mode);
        c_world_layers copy;
        env_read_into(copy, bytes, mode);
        env_expect_filled(copy);
        // Read twice: the lists are emptied first, so nothing doubles.
        env_read_into(copy, bytes, mode);
        env_expect_filled(copy);
    }
}

TEST(WorldLayerSync, ZeroValuesAreLeftOutAndTheNamesAreTheSavedOnes)
{
    // Default records show what is dropped: the meteor shrinks to an empty tag and the rod's id of
    // 0 vanishes, while its segment count of 1 is written. Empty lists still keep their tags.
    c_world_layers layers;
    layers.add_meteor({});
    (void)layers.add_drill_rod_data(0);
    const std::string text = env_text_of(env_written(layers, e_archive_mode::xml));
    EXPECT_NE(text.find("<meteors><m/></meteors>"), std::string::npos) << text;
    EXPECT_NE(text.find("<fallout_data/>"), std::string::npos) << text;
    EXPECT_NE(text.find("<oil_data/>"), std::string::npos) << text;
    EXPECT_NE(text.find("<drill_rod_data><d segments=\"1\"><vehicle_constraints/></d></drill_rod_data>"),
              std::string::npos)
        << text;
}

TEST(WorldLayerSync, ValuesFromASaveAreMadeSafe)
{
    c_world_layers layers;
    env_read_xml(layers,
                 "<env_data>"
                 "<meteors><m scale=\"nan\"><pos x=\"inf\" y=\"1\" z=\"2\"/></m></meteors>"
                 "<fallout_data><f rad=\"-inf\" radius=\"nan\"/></fallout_data>"
                 "<oil_data><o oil=\"-5\" oil_max=\"nan\" radius=\"inf\"/></oil_data>"
                 "<drill_rod_data><d/><d segments=\"4000000000\" pseudo_id=\"4294967295\"/></drill_rod_data>"
                 "<transponders><t strength=\"1\"/></transponders>"
                 "</env_data>");
    ASSERT_EQ(layers.meteors.size(), 1u);
    // Each coordinate is judged alone: the infinite x becomes 0 while y and z are kept.
    EXPECT_EQ(layers.meteors.at(0).position, (vx_vec3d{0.0, 1.0, 2.0}));
    EXPECT_EQ(layers.meteors.at(0).scale, 0.0f);
    ASSERT_EQ(layers.contamination_count(), 1u);
    EXPECT_EQ(layers.contamination_at(0).rad, 0.0f);
    EXPECT_EQ(layers.contamination_at(0).radius, 0.0f);
    ASSERT_EQ(layers.oil_deposit_count(), 1u);
    // A negative amount is raised to 0, just as the NaN and infinite values below become 0.
    EXPECT_EQ(layers.oil_deposit_at(0).oil, 0.0f);
    EXPECT_EQ(layers.oil_deposit_at(0).oil_max, 0.0f);
    EXPECT_EQ(layers.oil_deposit_at(0).radius, 0.0f);
    ASSERT_EQ(layers.drill_rods.size(), 2u);
    // Absent segments read 0, which becomes 1; too many are cut to the limit.
    EXPECT_EQ(layers.drill_rods.at(0)->segments, 1);
    EXPECT_EQ(layers.drill_rods.at(0)->pseudo_id, 0u);
    // 4000000000 does not fit a signed 32-bit count, so it has to be limited before it is narrowed
    // or it would turn negative.
    EXPECT_EQ(layers.drill_rods.at(1)->segments, static_cast<std::int32_t>(c_drill_rod_state::segment_limit));
    // An id may use all 32 bits, so the largest value is kept as it is.
    EXPECT_EQ(layers.drill_rods.at(1)->pseudo_id, 0xffffffffu);
    // Old saves' transponders are passed over: vehicles relink theirs.
    EXPECT_TRUE(layers.transponders.empty());
    // Nothing non-finite is written back.
    const std::string text = env_text_of(env_written(layers, e_archive_mode::xml));
    // The search covers tag and attribute names as well, so a saved name that contains "nan" or
    // "inf" would fail here.
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
}

TEST(WorldLayerCaps, OneOverTheCapIsRefusedAndAFullListRoundTripsWhole)
{
    c_world_layers layers;
    // 150 m apart, beyond the merge distance of 100, so each call makes a new point. The oil
    // deposits below stand 300 m apart for the same reason.
    for (std::uint32_t i = 0; i < c_world_layers::fallout_limit; ++i)
        layers.add_contamination({static_cast<double>(i) * 150.0, 0.0, 0.0}, 1.0f);
    ASSERT_EQ(layers.contamination_count(), c_world_layers::fallout_limit);
    // Far from all the others, so it cannot merge and has to be refused.
    layers.add_contamination({-1e6, 0.0, 0.0}, 1.0f);
    EXPECT_EQ(layers.contamination_count(), c_world_layers::fallout_limit);
    // Merging into an existing point is no add.
    layers.add_contamination({0.0, 0.0, 0.0}, 1.0f);
    // 1 + 1 = 2: a full list still takes more dose at a place it already has.
    EXPECT_EQ(layers.contamination_at(0).rad, 2.0f);

    for (std::uint32_t i = 0; i < c_world_layers::oil_deposit_limit; ++i)
        layers.add_oil_deposit({static_cast<double>(i) * 300.0, -200.0, 0.0}, 1.0f, 100.0f);
    layers.add_oil_deposit({-1e6, -200.0, 0.0}, 1.0f, 100.0f);
    EXPECT_EQ(layers.oil_deposit_count(), c_world_layers::oil_deposit_limit);
    for (std::uint32_t i = 0; i < c_world_layers::meteor_limit; ++i)
        EXPECT_TRUE(layers.add_meteor({}));
    EXPECT_FALSE(layers.add_meteor({}));
    std::vector<vx_shared_ptr<c_drill_rod_state>> rods;
    for (std::uint32_t i = 0; i < c_world_layers::drill_rod_limit; ++i)
        rods.push_back(layers.add_drill_rod_data(i));
    // Id 1 is already listed, yet the call returns an empty handle and not the existing rod: it
    // always asks for a new record.
    EXPECT_FALSE(layers.add_drill_rod_data(1));

    // The wire form's 16-bit counts carry every full list.
    c_world_layers copy;
    env_read_into(copy, env_written(layers, e_archive_mode::binary), e_archive_mode::binary);
    EXPECT_EQ(copy.contamination_count(), c_world_layers::fallout_limit);
    EXPECT_EQ(copy.oil_deposit_count(), c_world_layers::oil_deposit_limit);
    EXPECT_EQ(copy.meteors.size(), c_world_layers::meteor_limit);
    EXPECT_EQ(copy.drill_rods.size(), c_world_layers::drill_rod_limit);
}

TEST(WorldLayerCaps, AReadStopsAtTheCap)
{
    std::string text = "<env_data><meteors>";
    // Five more than the list may hold; the surplus is passed over and the rest of the read
    // stands.
    for (std::uint32_t i = 0; i < c_world_layers::meteor_limit + 5; ++i)
        text += "<m scale=\"1\"/>";
    text += "</meteors></env_data>";
    c_world_layers layers;
    env_read_xml(layers, text);
    EXPECT_EQ(layers.meteors.size(), c_world_layers::meteor_limit);
}

TEST(WorldLayerSync, ABinaryReadStopsAtTheEndOfTheStream)
{
    c_world_layers source;
    env_fill(source);
    vx_array<std::uint8_t> bytes = env_written(source, e_archive_mode::binary);
    // Every cut of the stream reads without fault; the lists hold only whole records.
    for (std::uint32_t cut = 0; cut < bytes.size(); cut += 7)
    {
        vx_array<std::uint8_t> part(cut);
        std::copy(bytes.begin(), bytes.begin() + cut, part.begin());
        c_world_layers copy;
        // Filled beforehand, so that a read which added to the old records without emptying the
        // lists would show up as a count of 2.
        env_fill(copy);
        vx_archive archive(e_archive_mode::binary, false);
        // A piece the archive will not even open has nothing to sync.
        if (!archive.load_input(part))
            continue;
        archive.serialise_child(archive.root(), "env_data",
                                [&](vx_xml_node* node) { copy.sync(archive, node); });
        // At most one, because a cut may fall before, inside or after the single record of each
        // list.
        EXPECT_LE(copy.meteors.size(), 1u);
        EXPECT_LE(copy.oil_deposit_count(), 1u);
        EXPECT_LE(copy.drill_rods.size(), 1u);
    }
}

} // namespace
