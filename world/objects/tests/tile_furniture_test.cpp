// Island furniture of tile files: interactables and zones with the purchase rule and the heater,
// ladders with their carrier box and segment, train track links, dynamic markers, mineral rocks
// and the manager's saved form, fires and perches.

#include "engine/core/random.h"
#include "engine/physics/vx_physics_registry.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_binary_stream.h"
#include "engine/serialise/vx_xml_document.h"
#include "world/objects/c_mineral_manager.h"
#include "world/objects/tile/c_scene_object_dynamic_marker.h"
#include "world/objects/tile/c_scene_object_fire.h"
#include "world/objects/tile/c_scene_object_interactable.h"
#include "world/objects/tile/c_scene_object_ladder.h"
#include "world/objects/tile/c_scene_object_mineral_rock.h"
#include "world/objects/tile/c_scene_object_perch.h"
#include "world/objects/tile/c_scene_object_tile_zone.h"
#include "world/objects/tile/c_scene_object_train_track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Reads one object from tile XML, where the text's first element must be "item". A parse failure
// ends this helper but not the test that called it, which would go on with the object unread.
template <typename T>
void furniture_read(T& object, const std::string& text)
{
    vx_xml_document document(false);
    ASSERT_TRUE(document.parse_text(text)) << text;
    object.sync_tile_xml(document, vx_xml_document::first_child(document.root(), "item"));
}

// The same sync_tile_xml serves both directions; the document's `true` makes it write here, where
// furniture_read passes `false`.
std::string furniture_written(c_scene_object& object)
{
    vx_xml_document document(true);
    object.sync_tile_xml(document, document.append_element(document.root(), "item"));
    return document.print();
}

// Runs `write` on a fresh binary archive and returns what it produced. The callback decides what
// goes in, so one helper serves scene objects as well as the mineral manager.
template <typename Record>
vx_array<std::uint8_t> furniture_bytes(Record&& write)
{
    vx_archive out(e_archive_mode::binary, true);
    write(out);
    vx_array<std::uint8_t> bytes;
    EXPECT_TRUE(out.copy_output(bytes));
    return bytes;
}

// Reads back at most `keep` bytes, which lets a test cut a record at a chosen point. A larger
// value is capped at the real size, so 0xffffffff means all of it.
template <typename Record>
void furniture_read_archive(const vx_array<std::uint8_t>& bytes, std::uint32_t keep, Record&& read)
{
    vx_array<std::uint8_t> cut(std::min(keep, bytes.size()));
    std::copy(bytes.data(), bytes.data() + cut.size(), cut.data());
    vx_archive in(e_archive_mode::binary, false);
    // With nothing to load the archive stays empty, but `read` still runs, so the object's
    // handling of an empty stream is exercised too.
    if (cut.size() != 0)
        ASSERT_TRUE(in.load_input(cut));
    read(in);
}

// Writes the object's state record and returns its bytes. The object is not const because
// sync_state may correct its fields while writing: a fire with an infinite magnitude comes out of
// this call with 0.
std::vector<std::uint8_t> furniture_state(c_scene_object& object)
{
    std::vector<std::uint8_t> bytes;
    // The inner block closes the stream, which writes into `bytes`, before the vector is returned.
    vx_physics_scene physics;
    {
        vx_binary_stream stream(vx_binary_output{bytes});
        object.sync_state(physics, stream);
    }
    return bytes;
}

// Objects by id, in the order given, as a tile names them.
struct furniture_tile final : c_scene_object_container
{
    c_scene_object* find_object(std::string_view id) override
    {
        // The first match in list order wins. An empty id is not turned away here: it finds the
        // first object that has no id of its own.
        for (c_scene_object* object : objects)
        {
            if (object->id.view() == id)
                return object;
        }
        return nullptr;
    }
    // Lookup by number plays no part in these tests, so it finds nothing.
    c_scene_object* find_object_by_id(std::int32_t) override { return nullptr; }
    // Borrowed pointers; the objects live in the test and must outlast the calls made through this
    // tile.
    std::vector<c_scene_object*> objects;
};

// Stands in for the object at the far end of a trigger. It counts the two kinds separately and
// does not call the base class, so a mixed-up call shows in the numbers.
struct furniture_target final : c_scene_object
{
    void trigger() override { ++triggers; }
    void trigger_alt() override { ++alt_triggers; }
    int triggers = 0;
    int alt_triggers = 0;
};

} // namespace

// ---- interactables and zones

struct purchase_case
{
    const char* name;
    // The object under test, read from its element.
    const char* element;
    // Set opposite to enabled_after where the rule must act, and equal to it where the rule must
    // leave the object alone. A rule that did nothing would thus fail the first kind, and one that
    // acted too often the second.
    bool enabled_before;
    bool enabled_after;
};

class InteractablePurchaseRule : public ::testing::TestWithParam<purchase_case>
{
};

// The tile holds a bought desk ("sold"), an unbought one ("open") and a zone ("area").
TEST_P(InteractablePurchaseRule, EnabledFromTheDeskItNamesOrItsOwnPurchase)
{
    const purchase_case& c = GetParam();
    c_scene_object_interactable sold;
    furniture_read(sold, "<item id=\"sold\" interact_type=\"3\" is_purchased=\"true\"/>");
    c_scene_object_interactable open;
    furniture_read(open, "<item id=\"open\" interact_type=\"3\"/>");
    c_scene_object_tile_zone area;
    furniture_read(area, "<item id=\"area\"/>");
    c_scene_object_interactable object;
    furniture_read(object, c.element);
    // Has to sit between reading and create_runtime: the reading may set the flag, and
    // create_runtime is what applies the purchase rule to it.
    object.is_enabled = c.enabled_before;
    furniture_tile tile;
    tile.objects = {&sold, &open, &area, &object};

    // A named desk decides first: the object is enabled if that desk is purchased and disabled if
    // not. With no name, an object of interact_type 3 is enabled while it is itself unpurchased.
    // In the remaining cases is_enabled is left as it was.
    object.create_runtime(nullptr, nullptr, tile);
    EXPECT_EQ(object.is_enabled, c.enabled_after);
    // The state record: is_purchased, then is_enabled.
    EXPECT_EQ(furniture_state(object),
              (std::vector<std::uint8_t>{static_cast<std::uint8_t>(object.is_purchased),
                                         static_cast<std::uint8_t>(c.enabled_after)}));
}

// A name switches the object's own rule off even when it leads nowhere. In UnknownIdBeforeOwnRule
// the object is an unpurchased type 3, which by its own rule would become enabled, yet it stays
// disabled because it names "gone". A name that finds a zone instead of a desk is treated in the
// same way.
INSTANTIATE_TEST_SUITE_P(
    Cases, InteractablePurchaseRule,
    ::testing::Values(
        purchase_case{"UnboughtDeskEnabled", "<item interact_type=\"3\"/>", false, true},
        purchase_case{"BoughtDeskDisabled", "<item interact_type=\"3\" is_purchased=\"true\"/>", true, false},
        purchase_case{"WorkbenchKeepsItsState", "<item interact_type=\"2\" is_purchased=\"true\"/>", true,
                      true},
        purchase_case{"NamesTheBoughtDesk", "<item purchase_interactable_id=\"sold\"/>", false, true},
        purchase_case{"NamesTheOpenDesk", "<item purchase_interactable_id=\"open\"/>", true, false},
        // A name wins over the object's own purchase point rule.
        purchase_case{"NamedDeskBeforeOwnRule",
                      "<item interact_type=\"3\" purchase_interactable_id=\"sold\"/>", false, true},
        purchase_case{"NamesAZone", "<item purchase_interactable_id=\"area\"/>", false, false},
        purchase_case{"NamesNothing", "<item purchase_interactable_id=\"gone\"/>", true, true},
        purchase_case{"UnknownIdBeforeOwnRule",
                      "<item interact_type=\"3\" purchase_interactable_id=\"gone\"/>", false, false}),
    [](const ::testing::TestParamInfo<purchase_case>& info) { return info.param.name; });

// A zone follows a named desk as an interactable does, but has no purchase of its own: without a
// name its flag is not touched. Both zones start disabled, so the one that changes shows the link
// at work.
TEST(TileZone, PurchaseLinkTakesTheNamedDeskOnly)
{
    c_scene_object_interactable sold;
    furniture_read(sold, "<item id=\"sold\" interact_type=\"3\" is_purchased=\"true\"/>");
    c_scene_object_tile_zone named;
    furniture_read(named, "<item purchase_interactable_id=\"sold\"/>");
    named.is_enabled = false;
    c_scene_object_tile_zone own;
    furniture_read(own, "<item/>");
    own.is_enabled = false;
    furniture_tile tile;
    tile.objects = {&sold, &named, &own};
    named.create_runtime(nullptr, nullptr, tile);
    own.create_runtime(nullptr, nullptr, tile);
    EXPECT_TRUE(named.is_enabled);
    EXPECT_FALSE(own.is_enabled);
}

TEST(Interactable, TriggersReachTheTargetOnly)
{
    furniture_target lever;
    lever.id = "lever";
    c_scene_object_interactable linked;
    furniture_read(linked, "<item target_object_id=\"lever\"/>");
    c_scene_object_interactable missing;
    furniture_read(missing, "<item target_object_id=\"nothing\"/>");
    c_scene_object_interactable none;
    furniture_read(none, "<item/>");
    furniture_tile tile;
    tile.objects = {&lever, &linked, &missing, &none};
    // create_runtime has to come first, as it turns target_object_id into the target_object
    // pointer that the triggers use. Two of the three desks end up without a target, and
    // triggering them must simply do nothing.
    for (c_scene_object_interactable* desk : {&linked, &missing, &none})
    {
        desk->create_runtime(nullptr, nullptr, tile);
        desk->trigger();
        desk->trigger_alt();
    }
    EXPECT_EQ(linked.target_object, &lever);
    EXPECT_EQ(missing.target_object, nullptr);
    // One trigger of each kind from the single linked desk. A higher count would mean that one of
    // the other two had reached the lever as well.
    EXPECT_EQ(lever.triggers, 1);
    EXPECT_EQ(lever.alt_triggers, 1);
}

TEST(Interactable, KeysBoundsAndLabel)
{
    c_scene_object_interactable fresh;
    // "use" is the label of a newly built object only. Reading an element without a label replaces
    // it with an empty one.
    EXPECT_EQ(fresh.label, "use");
    c_scene_object_interactable desk;
    furniture_read(desk, "<item><size x=\"2\" y=\"4\" z=\"nan\"/></item>");
    // An absent label reads empty; a size that is not finite reads 0.
    EXPECT_EQ(desk.label, "");
    EXPECT_EQ(desk.size, (vx_vec3{2.0f, 4.0f, 0.0f}));
    // The bounds are half the size to each side of the centre: 2 gives -1 to 1, 4 gives -2 to 2,
    // and the rejected z gives a box with no depth.
    EXPECT_EQ(desk.bounds, vx_aabbd({-1.0, -2.0, 0.0}, {1.0, 2.0, 0.0}));
    vx_physics_scene physics;
    // The bounds are in the object's own space, so moving the object leaves them alone. Only a
    // change of size alters them, as set_size does next.
    desk.set_position(physics, {10.0, 0.0, 0.0});
    EXPECT_EQ(desk.bounds, vx_aabbd({-1.0, -2.0, 0.0}, {1.0, 2.0, 0.0}));
    desk.set_size(6.0f, 2.0f, 2.0f);
    EXPECT_EQ(desk.bounds, vx_aabbd({-3.0, -1.0, -1.0}, {3.0, 1.0, 1.0}));
    desk.label = "Buy";
    desk.interact_type = 3;
    desk.is_purchased = true;
    c_scene_object_interactable back;
    furniture_read_archive(furniture_bytes([&](vx_archive& a) { desk.serialise_xml(a, a.root()); }),
                           0xffffffffu, [&](vx_archive& a) { back.serialise_xml(a, a.root()); });
    EXPECT_EQ(back.label, "Buy");
    EXPECT_EQ(back.interact_type, 3u);
    EXPECT_TRUE(back.is_purchased);
    EXPECT_EQ(back.bounds, desk.bounds);
}

// The inner box is half the size each way. For the outer box that half size is multiplied by
// outer_scale and then shifted by outer_offset: in x, 4 / 2 * 2 = 4 gives -4 to 4, and the offset
// of 1 makes it -3 to 5.
TEST(TileZone, InnerAndOuterBoxes)
{
    c_scene_object_tile_zone zone;
    furniture_read(zone, "<item><size x=\"4\" y=\"2\" z=\"6\"/><outer_scale x=\"2\" y=\"2\" z=\"2\"/>"
                         "<outer_offset x=\"1\" y=\"0\" z=\"0\"/><transform 30=\"100\"/></item>");
    EXPECT_EQ(zone.inner_bounds, vx_aabbd({-2.0, -1.0, -3.0}, {2.0, 1.0, 3.0}));
    EXPECT_EQ(zone.outer_bounds, vx_aabbd({-3.0, -2.0, -6.0}, {5.0, 2.0, 6.0}));
    // The attribute "30" is column 3, row 0, the x of the translation. Reading must also refresh
    // the inverse, which moves the other way.
    EXPECT_DOUBLE_EQ(zone.inverse_transform.translation().x, -100.0);
    // A zone from a file with values that are not numbers.
    c_scene_object_tile_zone bad;
    // Each component is judged by itself: NaN and both infinities read as 0, while the finite
    // values beside them are kept.
    furniture_read(bad, "<item><size x=\"inf\" y=\"2\" z=\"2\"/><outer_scale x=\"nan\" y=\"1\" z=\"1\"/>"
                        "<outer_offset x=\"-inf\" y=\"0\" z=\"0\"/></item>");
    EXPECT_EQ(bad.size, (vx_vec3{0.0f, 2.0f, 2.0f}));
    EXPECT_EQ(bad.outer_scale, (vx_vec3{0.0f, 1.0f, 1.0f}));
    EXPECT_EQ(bad.outer_offset, (vx_vec3{0.0f, 0.0f, 0.0f}));
}

// One zone element and whether it should end up with a heat source. gets_source covers both the
// return value of register_heater and the presence of heat_source.
struct heater_case
{
    const char* name;
    const char* element;
    bool gets_source;
};

class TileZoneHeater : public ::testing::TestWithParam<heater_case>
{
};

TEST_P(TileZoneHeater, RegisteredOnceAsABoxOfStrengthOne)
{
    const heater_case& c = GetParam();
    c_scene_object_tile_zone zone;
    furniture_read(zone, c.element);
    int calls = 0;
    // Hands out an empty source and counts the requests. The zone should ask for one only when it
    // can use it, so a refused zone must leave the count at 0.
    const auto add = [&]
    {
        ++calls;
        return vx_make_shared<world_heat_source>();
    };
    EXPECT_EQ(zone.register_heater(add), c.gets_source);
    EXPECT_EQ(static_cast<bool>(zone.heat_source), c.gets_source);
    if (!c.gets_source)
    {
        EXPECT_EQ(calls, 0);
        return;
    }
    // Kept aside so that the second call can be checked for identity: it must return false, ask
    // for nothing and leave the same source in place.
    const vx_shared_ptr<world_heat_source> first = zone.heat_source;
    EXPECT_FALSE(zone.register_heater(add));
    EXPECT_EQ(zone.heat_source.get(), first.get());
    EXPECT_EQ(calls, 1);
    // The source arrived empty, so these values were filled in by the zone. The extents are the
    // zone's full size, 8 by 4 by 8 in the Heater case, not the half sizes used for the bounds.
    EXPECT_EQ(first->kind, e_world_heat_source_kind::box);
    EXPECT_FLOAT_EQ(first->intensity, 1.0f);
    EXPECT_EQ(first->extents, zone.size);
    EXPECT_EQ(first->transform, zone.transform);
    EXPECT_EQ(first->inverse_transform, zone.inverse_transform);
}

// Two conditions are covered: the zone type, and a usable transform. Setting "11" to 0 flattens
// the y axis, which leaves a matrix with no inverse, and a source needs the inverse as well as the
// transform.
INSTANTIATE_TEST_SUITE_P(
    Cases, TileZoneHeater,
    ::testing::Values(
        heater_case{"Heater",
                    "<item zone_type=\"4\"><size x=\"8\" y=\"4\" z=\"8\"/><transform 30=\"100\"/></item>",
                    true},
        heater_case{"AudioZone", "<item zone_type=\"0\"><size x=\"8\" y=\"4\" z=\"8\"/></item>", false},
        // A transform that cannot be inverted, or is not finite, makes no source.
        heater_case{"FlatTransform",
                    "<item zone_type=\"4\"><size x=\"8\" y=\"4\" z=\"8\"/><transform 11=\"0\"/></item>",
                    false},
        heater_case{"NanTransform",
                    "<item zone_type=\"4\"><size x=\"8\" y=\"4\" z=\"8\"/><transform 30=\"nan\"/></item>",
                    false}),
    [](const ::testing::TestParamInfo<heater_case>& info) { return info.param.name; });

// The zone shares ownership of its source and gives up its share when destroyed. The count is 2
// while both the test and the zone hold it, and 1 once the block ends.
TEST(TileZoneHeater, ReleasedWithTheZone)
{
    const vx_shared_ptr<world_heat_source> held = vx_make_shared<world_heat_source>();
    {
        c_scene_object_tile_zone zone;
        furniture_read(zone, "<item zone_type=\"4\"><size x=\"2\" y=\"2\" z=\"2\"/></item>");
        ASSERT_TRUE(zone.register_heater([&] { return held; }));
        EXPECT_EQ(held.count(), 2);
    }
    EXPECT_EQ(held.count(), 1);
}

// ---- ladders

namespace
{

// Notes which segment it was told to leave. The pointer serves just as an address to compare: the
// segment is on its way out when the call comes, so it must not be followed afterwards.
struct furniture_climber final : ladder_occupant
{
    void leave_gone_ladder(const ladder_segment& segment, vx_physics_scene*) override { left = &segment; }
    const ladder_segment* left = nullptr;
};

} // namespace

TEST(Ladder, FourMetreLadderGetsItsBoxAndSegment)
{
    vx_physics_scene physics;
    // create_ladder makes a physics box, so the physics world has to be there before it.
    physics.init_world();
    vx_ring_array<ladder_segment*> list;
    c_scene_object_ladder ladder;
    furniture_read(ladder, "<item height=\"4\"/>");
    ladder.create_ladder(physics, list);
    ASSERT_NE(ladder.physics_box, nullptr);
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(list.at(0), ladder.segment);
    const ladder_segment& segment = *ladder.segment;
    EXPECT_EQ(segment.owner, ladder.physics_box);
    // The box is centred on the ladder's height, 4 / 2 = 2 above its foot.
    EXPECT_EQ(ladder.physics_box->get_transform().translation(), (vx_vec3d{0.0, 2.0, 0.0}));
    // The ends are measured from the centre of the box, not from the ladder's foot, so a ladder of
    // 4 runs from -2 to 2.
    EXPECT_EQ(segment.bottom, (vx_vec3d{0.0, -2.0, 0.5}));
    EXPECT_EQ(segment.top, (vx_vec3d{0.0, 2.0, 0.5}));
    // The reach is the length of the segment plus 2: 4 + 2 = 6 here.
    EXPECT_FLOAT_EQ(segment.reach, 6.0f);
    // Together these two columns describe a quarter turn about x: the y axis comes to point along
    // z, and the z axis along -y.
    EXPECT_NEAR(segment.orientation.column(1).z, 1.0f, 1e-6f);
    EXPECT_NEAR(segment.orientation.column(2).y, -1.0f, 1e-6f);
    // Made once; moving the ladder moves the box.
    ladder.create_ladder(physics, list);
    EXPECT_EQ(list.size(), 1u);
    // The ladder's foot is now at height 1, so the box centre goes to 1 + 2 = 3. The offset of
    // half the height has to survive each move.
    ladder.set_position(physics, {10.0, 1.0, 0.0});
    EXPECT_EQ(ladder.physics_box->get_transform().translation(), (vx_vec3d{10.0, 3.0, 0.0}));
    // Released: the climber leaves first, the segment goes from the list.
    furniture_climber on_it;
    ladder.segment->occupants.push_back(&on_it);
    // Taken before the release, which sets ladder.segment to null. It is compared below, not
    // followed.
    const ladder_segment* gone = ladder.segment;
    ladder.release_ladder(physics, list);
    EXPECT_EQ(on_it.left, gone);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(ladder.segment, nullptr);
    EXPECT_EQ(ladder.physics_box, nullptr);
    // Releasing twice is allowed; the second call finds both pointers null and has nothing to do.
    ladder.release_ladder(physics, list);
    physics.execute_events();
}

// Covers the ladder list and the occupant list of a segment, both of which must cope with removing
// an entry that is not there.
TEST(LadderList, RemovalOrders)
{
    vx_ring_array<ladder_segment*> list;
    const vx_mat3 up;
    ladder_segment* a = ladder_list_add(list, nullptr, {}, {0.0, 1.0, 0.0}, up);
    ladder_segment* b = ladder_list_add(list, nullptr, {}, {0.0, 2.0, 0.0}, up);
    ladder_segment* c = ladder_list_add(list, nullptr, {}, {0.0, 3.0, 0.0}, up);
    // The same rule as for a whole ladder: this segment runs from 0 to 2, so its reach is 2 + 2 =
    // 4.
    EXPECT_FLOAT_EQ(b->reach, 4.0f);
    // A segment that is not in the list changes nothing.
    vx_ring_array<ladder_segment*> other;
    ladder_segment* foreign = ladder_list_add(other, nullptr, {}, {}, up);
    // Returns false and leaves the list alone for a segment held by another list, and for null.
    EXPECT_FALSE(ladder_list_remove(list, foreign));
    EXPECT_FALSE(ladder_list_remove(list, nullptr));
    EXPECT_EQ(list.size(), 3u);
    // The middle of three: the last takes its place.
    furniture_climber first;
    furniture_climber second;
    furniture_climber third;
    for (furniture_climber* on : {&first, &second, &third})
        c->occupants.push_back(on);
    c->remove_occupant(&second);
    ASSERT_EQ(c->occupants.size(), 2u);
    EXPECT_EQ(c->occupants.at(0), &first);
    EXPECT_EQ(c->occupants.at(1), &third);
    // `second` is already off the segment, so removing it again must not take somebody else with
    // it.
    c->remove_occupant(&second);
    EXPECT_EQ(c->occupants.size(), 2u);
    EXPECT_TRUE(ladder_list_remove(list, b));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.at(0), a);
    EXPECT_EQ(list.at(1), c);
    EXPECT_TRUE(ladder_list_remove(list, c));
    // Removing a segment sends off those still on it. `second` stepped off earlier, which is why
    // only the other two are checked.
    EXPECT_EQ(first.left, c);
    EXPECT_EQ(third.left, c);
    EXPECT_TRUE(ladder_list_remove(list, a));
    // Removing the last entry gives the list's storage back as well, so the capacity falls to 0
    // and not just the size.
    EXPECT_EQ(list.capacity(), 0u);
    EXPECT_TRUE(ladder_list_remove(other, foreign));
}

// One height as text, with the value a file should load, the value the panel should give, and
// whether loading had to change it.
struct height_case
{
    const char* text;
    // A file may hold 0 to 100, while the panel allows 1 to 100. So 0.5 loads unchanged but
    // becomes 1 in the panel. A value that is not finite goes to the bottom of each range: "inf"
    // gives 0 and 1, not 100.
    float file;
    float panel;
    bool clamped;
};

TEST(Ladder, HeightsFromFilesAndThePanelStayWithinTheirRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const height_case& c :
         {height_case{"0.5", 0.5f, 1.0f, false}, height_case{"250", 100.0f, 100.0f, true},
          height_case{"-3", 0.0f, 1.0f, true}, height_case{"nan", 0.0f, 1.0f, true},
          height_case{"inf", 0.0f, 1.0f, true}, height_case{"40", 40.0f, 40.0f, false}})
    {
        SCOPED_TRACE(c.text);
        c_scene_object_ladder ladder;
        furniture_read(ladder, std::string("<item height=\"") + c.text + "\"/>");
        EXPECT_FLOAT_EQ(ladder.height, c.file);
        EXPECT_EQ(ladder.height_clamped, c.clamped);
        // atof understands "nan" and "inf", so the same text feeds the panel check. Whatever NaN
        // it yields is swapped for the standard quiet one.
        const float typed = static_cast<float>(std::atof(c.text));
        EXPECT_FLOAT_EQ(c_scene_object_ladder::panel_height(std::isnan(typed) ? nan : typed), c.panel);
    }
    // A saved ladder's height goes through the same clamp.
    c_scene_object_ladder tall;
    tall.height = 250.0f;
    c_scene_object_ladder back;
    // Written and read whole, to show that a height of 250 cannot get in through the binary form
    // either.
    furniture_read_archive(furniture_bytes([&](vx_archive& a) { tall.serialise_xml(a, a.root()); }),
                           0xffffffffu, [&](vx_archive& a) { back.serialise_xml(a, a.root()); });
    EXPECT_FLOAT_EQ(back.height, 100.0f);
    // The panel writes its value to the reach too.
    vx_physics_scene physics;
    physics.init_world();
    vx_ring_array<ladder_segment*> list;
    back.create_ladder(physics, list);
    // Raised from 0.5 to the panel's minimum of 1. The reach then takes that value as it is,
    // without the 2 that create_ladder adds.
    back.set_panel_height(0.5f);
    EXPECT_FLOAT_EQ(back.height, 1.0f);
    EXPECT_FLOAT_EQ(back.segment->reach, 1.0f);
    back.release_ladder(physics, list);
    physics.execute_events();
}

// ---- train tracks

namespace
{

// Builds a list of pieces from ids and link names. The link pointers start as null, as they would
// after loading; resolve_links is what connects them by name.
train_track_list furniture_tracks(const std::vector<std::pair<const char*, std::vector<const char*>>>& pieces)
{
    train_track_list tracks;
    for (const auto& [id, links] : pieces)
    {
        auto track = vx_make_owned<c_scene_object_train_track>();
        track->id = id;
        for (const char* link : links)
            track->links.push_back(train_track_link{nullptr, vx_string(link)});
        tracks.push_back(std::move(track));
    }
    return tracks;
}

// Per piece: its id, then for each link the index of the piece it points at.
std::vector<std::string> furniture_shape(train_track_list& tracks)
{
    std::vector<std::string> shape;
    for (std::uint32_t i = 0; i < tracks.size(); ++i)
    {
        std::string line(tracks.at(i)->id.view());
        for (std::uint32_t l = 0; l < tracks.at(i)->links.size(); ++l)
        {
            const train_track_link& link = tracks.at(i)->links.at(l);
            std::uint32_t at = 0;
            // For a link that points at no piece in the list the search runs to the end, so it
            // prints the list's size: ">4" in a list of four.
            while (at < tracks.size() && tracks.at(at).get() != link.track)
                ++at;
            line += " " + std::string(link.id.view()) + ">" + std::to_string(at);
        }
        shape.push_back(line);
    }
    return shape;
}

} // namespace

// Links whose name finds nothing are dropped: "gone" twice and "nowhere" once. A piece may link to
// itself, as "west" does. Of two pieces with the same id the later one keeps it, so the link from
// "west" to "east" reaches piece 2.
TEST(TrainTrack, DuplicateAndMissingIds)
{
    random_seed(7);
    train_track_list tracks = furniture_tracks({{"east", {"west", "gone"}},
                                                {"west", {"east", "gone", "west"}},
                                                {"east", {"nowhere"}},
                                                {"lone", {}}});
    c_scene_object_train_track::resolve_links(tracks);
    // The first "east" is renamed; the links to "east" reach the second.
    EXPECT_EQ(tracks.at(0)->id.view().substr(0, 10), "duplicate_");
    // The new name is taken from the piece itself, since its number comes from the random
    // generator. Only the "duplicate_" prefix is checked.
    const std::vector<std::string> want = {std::string(tracks.at(0)->id.view()) + " west>1",
                                           "west east>2 west>1", "east", "lone"};
    EXPECT_EQ(furniture_shape(tracks), want);
    EXPECT_EQ(tracks.at(2)->links.size(), 0u);
}

TEST(TrainTrack, DuplicateNamesComeFromTheGenerator)
{
    // The suffix is the drawn number plus 1000, so 0 gives 1000 and 32767 gives 33767.
    EXPECT_EQ(c_scene_object_train_track::duplicate_id(0), "duplicate_1000");
    EXPECT_EQ(c_scene_object_train_track::duplicate_id(32767), "duplicate_33767");
    // The same seed gives the same renames.
    std::vector<std::string> runs[2];
    for (std::vector<std::string>& run : runs)
    {
        // Seeded anew for each run; otherwise the second run would go on from where the first left
        // off and give other names.
        random_seed(42);
        train_track_list tracks = furniture_tracks({{"a", {}}, {"a", {}}, {"a", {}}});
        c_scene_object_train_track::resolve_links(tracks);
        run = furniture_shape(tracks);
    }
    EXPECT_EQ(runs[0], runs[1]);
    // Of three pieces named "a", the first two are renamed and the last keeps its id.
    EXPECT_EQ(runs[0].at(2), "a");
}

// The hashed form renames and links as the rule's plain form does, draw for draw.
TEST(TrainTrack, HashedResolutionMatchesThePlainRule)
{
    // Small lists for the awkward cases: duplicates that link to each other and to themselves, ids
    // that look like generated ones, empty ids, and no pieces at all.
    std::vector<std::vector<std::pair<const char*, std::vector<const char*>>>> tiles = {
        {{"a", {"b", "a"}}, {"b", {"a"}}, {"a", {"x"}}, {"b", {"b", "c"}}, {"c", {}}},
        // A rename can land on an id that a later piece holds.
        {{"duplicate_1000", {}}, {"k", {"duplicate_1000"}}, {"k", {}}, {"duplicate_1000", {"k"}}},
        {{"", {""}}, {"", {}}},
        {}};
    // `large` keeps c_str() pointers into these strings. The vector must therefore be complete
    // before the second loop starts, because growing it would move the strings and leave those
    // pointers dangling.
    std::vector<std::string> ids;
    std::vector<std::pair<const char*, std::vector<const char*>>> large;
    for (int i = 0; i < 2000; ++i)
        ids.push_back("t" + std::to_string(i % 700));
    for (int i = 0; i < 2000; ++i)
        large.push_back({ids[static_cast<std::size_t>(i)].c_str(),
                         {ids[static_cast<std::size_t>((i + 1) % 2000)].c_str(), "missing"}});
    tiles.push_back(large);
    for (std::uint32_t seed : {0u, 1u, 0x5eedu})
    {
        for (std::size_t t = 0; t < tiles.size(); ++t)
        {
            SCOPED_TRACE(t);
            random_seed(seed);
            train_track_list plain = furniture_tracks(tiles[t]);
            c_scene_object_train_track::resolve_links_plain(plain);
            // Taken right after the plain form finishes. If the hashed form used a different
            // number of draws, its next number would come from another place in the sequence and
            // would not be expected to match.
            const std::uint32_t after_plain = random_next();
            random_seed(seed);
            train_track_list hashed = furniture_tracks(tiles[t]);
            c_scene_object_train_track::resolve_links(hashed);
            EXPECT_EQ(random_next(), after_plain);
            // Compares names, link order and targets at once. Both lists start from the same seed,
            // so even the generated names must agree.
            EXPECT_EQ(furniture_shape(hashed), furniture_shape(plain));
        }
    }
}

// Removing a piece must also remove each link that points at it; otherwise those links would hold
// a dangling pointer.
TEST(TrainTrack, RemovalTakesEveryLinkToThePiece)
{
    train_track_list tracks =
        furniture_tracks({{"a", {"b", "c", "d"}}, {"b", {"c", "a"}}, {"c", {"c", "a", "b"}}, {"d", {"c"}}});
    c_scene_object_train_track::resolve_links(tracks);
    const c_scene_object_train_track* c = tracks.at(2).get();
    c_scene_object_train_track stranger;
    // A piece that is not in the list is refused, and the list stays as it was.
    EXPECT_FALSE(c_scene_object_train_track::remove_track(tracks, &stranger));
    EXPECT_TRUE(c_scene_object_train_track::remove_track(tracks, c));
    // "d" took the removed piece's place; the other links keep their order.
    EXPECT_EQ(furniture_shape(tracks), (std::vector<std::string>{"a b>1 d>2", "b a>0", "d"}));
    // `c` is only an address by now, no longer a living piece. The call has to compare it with the
    // entries without following it.
    EXPECT_FALSE(c_scene_object_train_track::remove_track(tracks, c));
}

TEST(TrainTrack, XmlAndBinaryForms)
{
    c_scene_object_train_track track;
    furniture_read(track,
                   "<item id=\"p\"><links><link id=\"q\"/><link id=\"\"/><link id=\"r\"/></links></item>");
    // The link with an empty id counts. It is kept at its place among the others and written back
    // as a bare <link/>.
    ASSERT_EQ(track.links.size(), 3u);
    const std::string text = furniture_written(track);
    EXPECT_LT(text.find("<link id=\"q\"/>"), text.find("<link/>")) << text;
    EXPECT_LT(text.find("<link/>"), text.find("<link id=\"r\"/>")) << text;
    const vx_array<std::uint8_t> bytes =
        furniture_bytes([&](vx_archive& a) { track.serialise_xml(a, a.root()); });
    // Once whole, and once two bytes short. The last link "r" takes three bytes, a two-byte length
    // and one letter, so the cut leaves one byte, too little even for the length.
    for (std::uint32_t keep : {bytes.size(), bytes.size() - 2u})
    {
        SCOPED_TRACE(keep);
        c_scene_object_train_track back;
        // Reading has to replace what is there. If it appended instead, the whole record would
        // give four links and not three.
        back.links.push_back(train_track_link{nullptr, vx_string("old")});
        furniture_read_archive(bytes, keep, [&](vx_archive& a) { back.serialise_xml(a, a.root()); });
        // The last link is cut short: only the whole ones are read.
        ASSERT_EQ(back.links.size(), keep == bytes.size() ? 3u : 2u);
        EXPECT_EQ(back.links.at(0).id, "q");
        EXPECT_EQ(back.links.at(1).id, "");
        if (keep == bytes.size())
            EXPECT_EQ(back.links.at(2).id, "r");
    }
    // A count far beyond what the stream holds reads what is there.
    std::vector<std::uint8_t> tail;
    {
        vx_binary_stream out(vx_binary_output{tail});
        // The count comes first and claims 30000 links, but just two empty names follow. The
        // reader must stop when the stream runs out instead of making links it has no data for.
        std::uint16_t count = 30000;
        out.serialise_value(count);
        std::uint16_t empty = 0;
        out.serialise_value(empty);
        out.serialise_value(empty);
    }
    const vx_array<std::uint8_t> base = furniture_bytes(
        [&](vx_archive& a)
        {
            c_scene_object_train_track bare;
            // The qualified name calls the base version directly and not the train track's
            // override, so these bytes are the shared part without any link list.
            bare.c_scene_object::serialise_xml(a, a.root());
        });
    // A train track's record is the base part followed by the link count and the names, so joining
    // the two pieces gives a complete record with a false count.
    vx_array<std::uint8_t> forged(base.size() + static_cast<std::uint32_t>(tail.size()));
    std::copy(base.data(), base.data() + base.size(), forged.data());
    std::copy(tail.begin(), tail.end(), forged.data() + base.size());
    c_scene_object_train_track back;
    furniture_read_archive(forged, forged.size(), [&](vx_archive& a) { back.serialise_xml(a, a.root()); });
    EXPECT_EQ(back.links.size(), 2u);
}

// ---- dynamic markers, rocks, fires and perches

TEST(DynamicMarker, ItemKindsAndLabels)
{
    EXPECT_EQ(c_scene_object_dynamic_marker::item_kinds().size(), 51u);
    EXPECT_STREQ(c_scene_object_dynamic_marker::item_label(32), "Tool Trolley");
    EXPECT_STREQ(c_scene_object_dynamic_marker::item_label(71), "Glowstick");
    // A number without an entry gives null and not an empty string, and that includes 0 and
    // negative numbers. Callers have to test the result before printing it.
    EXPECT_EQ(c_scene_object_dynamic_marker::item_label(0), nullptr);
    EXPECT_EQ(c_scene_object_dynamic_marker::item_label(-7), nullptr);
    c_scene_object_dynamic_marker marker;
    furniture_read(marker, "<item item_type=\"99\"/>");
    EXPECT_EQ(marker.item_type, 99);
    c_scene_object_dynamic_marker none;
    // A missing item_type reads as 0, which has no label.
    furniture_read(none, "<item/>");
    EXPECT_EQ(none.item_type, 0);
}

struct key_case
{
    const char* name;
    // The element read, and the element the object writes back.
    const char* element;
    // Searched for as a piece of the output. A case that expects a bare <item/> thus proves that
    // no key was written at all.
    const char* written;
};

// Reads the element into a new T, writes it out again and looks for the expected text. The two
// extra searches make sure that no value which is not a number ends up in the file.
template <typename T>
void expect_furniture_keys(const key_case& c)
{
    SCOPED_TRACE(c.name);
    T object;
    furniture_read(object, c.element);
    const std::string text = furniture_written(object);
    EXPECT_NE(text.find(c.written), std::string::npos) << text;
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
}

TEST(TileObjectKeys, RocksFiresAndPerches)
{
    // Ore 3 has no label, as checked at the end of the test, yet it is kept and written back, so
    // loading and saving a tile does not lose it.
    for (const key_case& c :
         {key_case{"RockOre", "<item ore_type=\"5\"/>", "<item ore_type=\"5\"/>"},
          key_case{"RockUnknownOreKept", "<item ore_type=\"3\"/>", "<item ore_type=\"3\"/>"}})
        expect_furniture_keys<c_scene_object_mineral_rock>(c);
    // Zero is the value left out when writing a fire. Values that are not finite are read as 0 and
    // so disappear as well.
    for (const key_case& c : {key_case{"FireBoth", "<item magnitude=\"2\" size=\"1.5\"/>",
                                       "<item magnitude=\"2\" size=\"1.5\"/>"},
                              // Without "size" a fire reads 0, so it writes none back.
                              key_case{"FireNoSize", "<item magnitude=\"2\"/>", "<item magnitude=\"2\"/>"},
                              key_case{"FireZero", "<item/>", "<item/>"},
                              key_case{"FireNotFinite", "<item magnitude=\"nan\" size=\"inf\"/>", "<item/>"}})
        expect_furniture_keys<c_scene_object_fire>(c);
    // Perch type 0 is the default and is not written, although it is a real kind with the label
    // "bird". Type 3 has no label but is kept.
    for (const key_case& c : {key_case{"PerchBird", "<item type=\"0\"/>", "<item/>"},
                              key_case{"PerchOther", "<item type=\"3\"/>", "<item type=\"3\"/>"}})
        expect_furniture_keys<c_scene_object_perch>(c);
    EXPECT_STREQ(c_scene_object_mineral_rock::ore_label(5), "uranium");
    EXPECT_EQ(c_scene_object_mineral_rock::ore_label(3), nullptr);
    EXPECT_STREQ(c_scene_object_perch::perch_label(0), "bird");
    EXPECT_EQ(c_scene_object_perch::perch_label(3), nullptr);
}

// Fires and perches treat a record that ends early differently: a fire keeps the value it had,
// while a perch falls back to type 0.
TEST(TileObjectBinary, FiresAndPerchesReadWhatIsLeft)
{
    c_scene_object_fire fire;
    fire.magnitude = 2.0f;
    fire.size = 3.0f;
    const vx_array<std::uint8_t> fire_bytes =
        furniture_bytes([&](vx_archive& a) { fire.serialise_xml(a, a.root()); });
    struct fire_case
    {
        std::uint32_t cut;
        float magnitude;
        float size;
    };
    // Each field is skipped (keeps its value) when fewer than 4 bytes are left.
    for (const fire_case& c : {fire_case{0, 2.0f, 3.0f}, fire_case{2, 2.0f, 7.0f}, fire_case{4, 2.0f, 7.0f},
                               fire_case{6, 5.0f, 7.0f}})
    {
        SCOPED_TRACE(c.cut);
        c_scene_object_fire back;
        // 5 and 7 differ from the written 2 and 3, so each result shows whether it was read or
        // kept.
        back.magnitude = 5.0f;
        back.size = 7.0f;
        furniture_read_archive(fire_bytes, fire_bytes.size() - c.cut,
                               [&](vx_archive& a) { back.serialise_xml(a, a.root()); });
        EXPECT_FLOAT_EQ(back.magnitude, c.magnitude);
        EXPECT_FLOAT_EQ(back.size, c.size);
    }
    c_scene_object_perch perch;
    perch.perch_type = 3;
    const vx_array<std::uint8_t> perch_bytes =
        furniture_bytes([&](vx_archive& a) { perch.serialise_xml(a, a.root()); });
    for (const auto& [cut, type] : {std::pair{0u, 3}, std::pair{2u, 0}})
    {
        c_scene_object_perch back;
        // 9 is neither the written type nor the default, so the 0 expected after the cut must have
        // been set by the reading.
        back.perch_type = 9;
        furniture_read_archive(perch_bytes, perch_bytes.size() - cut,
                               [&](vx_archive& a) { back.serialise_xml(a, a.root()); });
        EXPECT_EQ(back.perch_type, type);
    }
}

TEST(TileObjectState, FireMagnitude)
{
    c_scene_object_fire fire;
    // Writing the state also cleans the object itself: the infinite magnitude is 0 in the fire
    // afterwards, not merely in the bytes.
    fire.magnitude = std::numeric_limits<float>::infinity();
    const std::vector<std::uint8_t> bytes = furniture_state(fire);
    ASSERT_EQ(bytes.size(), 4u);
    EXPECT_FLOAT_EQ(fire.magnitude, 0.0f);
    fire.magnitude = 2.0f;
    const std::vector<std::uint8_t> two = furniture_state(fire);
    vx_physics_scene physics;
    // The state is a single float of four bytes. With three of them the field is skipped and the
    // fire keeps its 9.
    for (const auto& [keep, want] : {std::pair{4u, 2.0f}, std::pair{3u, 9.0f}})
    {
        c_scene_object_fire back;
        back.magnitude = 9.0f;
        vx_binary_stream in(std::span<const std::uint8_t>(two.data(), keep));
        back.sync_state(physics, in);
        EXPECT_FLOAT_EQ(back.magnitude, want);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<std::uint8_t> bad(4);
    // Puts the bits of a NaN straight into the record, as the writing side would have turned it
    // into 0. The reading side has to do the same check for itself.
    std::memcpy(bad.data(), &nan, 4);
    c_scene_object_fire back;
    vx_binary_stream in(std::span<const std::uint8_t>(bad.data(), bad.size()));
    back.sync_state(physics, in);
    EXPECT_FLOAT_EQ(back.magnitude, 0.0f);
}

// ---- the mineral manager

TEST(MineralManager, SavedFormRoundTrips)
{
    // With no rocks the XML still has its <minerals/> element, and the binary form is just the
    // two-byte count.
    c_mineral_manager empty;
    vx_archive xml_out(e_archive_mode::xml, true);
    empty.serialise(xml_out, xml_out.root());
    vx_array<std::uint8_t> text;
    ASSERT_TRUE(xml_out.copy_output(text, false));
    EXPECT_NE(std::string(reinterpret_cast<const char*>(text.data()), text.size()).find("<minerals/>"),
              std::string::npos);
    EXPECT_EQ(furniture_bytes([&](vx_archive& a) { empty.serialise(a, a.root()); }).size(), 2u);

    c_mineral_manager minerals;
    vx_mat4d at;
    // The fractions .5 and .25 are exact in binary, so the transform can be compared for equality
    // after a trip through text.
    at.set_translation({12000.5, -3.0, 250.25});
    minerals.add_rock(at, 5);
    minerals.add_rock({}, 1).count = 250;
    minerals.rocks.at(1).cooldown = 60.0f;
    // The reference goes into the manager's own list, so it is used at once and no rock is added
    // after it.
    c_mineral_rock& odd = minerals.append_rock();
    odd.cooldown = std::numeric_limits<float>::quiet_NaN();
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        vx_archive out(mode, true);
        minerals.serialise(out, out.root());
        vx_array<std::uint8_t> bytes;
        ASSERT_TRUE(out.copy_output(bytes));
        const std::string shown(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (mode == e_archive_mode::xml)
        {
            // Full rocks write neither count nor cooldown; nothing that is not a number.
            EXPECT_EQ(shown.find("count=\"100\""), std::string::npos) << shown;
            EXPECT_EQ(shown.find("cooldown=\"120\""), std::string::npos) << shown;
            EXPECT_EQ(shown.find("nan"), std::string::npos) << shown;
        }
        else
            EXPECT_EQ(bytes.size(), 2u + 3u * 140u);
        c_mineral_manager back;
        if (mode == e_archive_mode::binary)
            back.append_rock();
        vx_archive in(mode, false);
        ASSERT_TRUE(in.load_input(bytes));
        back.serialise(in, in.root());
        ASSERT_EQ(back.rocks.size(), 3u);
        EXPECT_EQ(back.rocks.at(0).type, 5);
        EXPECT_EQ(back.rocks.at(0).transform, at);
        // In the XML pass this value was not in the text, so 100 is what a missing count reads as.
        // In binary it was stored.
        EXPECT_EQ(back.rocks.at(0).count, 100u);
        EXPECT_FLOAT_EQ(back.rocks.at(0).cooldown, 120.0f);
        // 250 is above the 100 of a full rock and is kept as it is, not cut down.
        EXPECT_EQ(back.rocks.at(1).count, 250u);
        EXPECT_FLOAT_EQ(back.rocks.at(1).cooldown, 60.0f);
        // The third rock was saved with a NaN cooldown and comes back with the 120 of a full rock
        // in both forms.
        EXPECT_FLOAT_EQ(back.rocks.at(2).cooldown, 120.0f);
    }
    // A binary count beyond the stream reads the rocks it holds and stops.
    vx_array<std::uint8_t> bytes = furniture_bytes([&](vx_archive& a) { minerals.serialise(a, a.root()); });
    // Overwrites the two count bytes. Whichever byte comes first, the count is now 32767 or 65407,
    // far more than the three rocks that follow.
    bytes.data()[0] = 0xff;
    bytes.data()[1] = 0x7f;
    c_mineral_manager back;
    furniture_read_archive(bytes, bytes.size(), [&](vx_archive& a) { back.serialise(a, a.root()); });
    EXPECT_EQ(back.rocks.size(), 3u);
}
