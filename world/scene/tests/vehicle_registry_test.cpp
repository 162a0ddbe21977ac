/*
 * Exercises the vehicle registry from saved form to per-tick refresh: ids, XML and binary
 * archives, working files, debug boxes and the update from live vehicles. A registry hands out ids
 * from vehicle_counter, which is saved along with the records, so the serialise tests follow both
 * through a write and a read. The file tests run inside a temporary tree with the working
 * directory moved into it, and judge a spawn by its record, its working file and the log lines it
 * adds. The refresh tests pair records with container entries by id and check what one update
 * copies across. Tables of cases drive most tests, and in some of them the cases share one
 * registry, so ids and counts carry over from case to case.
 */
#include "world/scene/vehicle_registry.h"

#include "engine/core/bin_file.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/tests/temp_user_folder.h"
#include "engine/physics/vx_physics_scene.h"
#include "net/messages/byte_array_compression.h"
#include "world/scene/c_vehicle_local_container.h"
#include "world/scene/scene_elements.h"
#include "world/scene/tests/archive_helpers.h"
#include "world/scene/tests/vehicle_fixtures.h"
#include "world/scene/vehicle_registry_index.h"
#include "world/scene/vehicle_source_path.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

namespace
{

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Puts the record in a "vehicle" element below the root, the place where the reading tests look
// for it with first_child. The record is taken by non-const reference because the same serialise
// method both reads and writes.
std::string record_xml(vehicle_registry_record& record)
{
    return write_xml(
        [&](vx_archive& a, vx_xml_node* root)
        { a.serialise_child(root, "vehicle", [&](vx_xml_node* node) { record.serialise(a, node); }); });
}

// Keeps the text of one write call as one element, so the tests can count log lines by the size of
// the list. The text is copied, so the pointer need not outlive the call.
class lines_log final : public vx_log_output
{
public:
    void write(const char* text) override { lines.emplace_back(text); }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::vector<std::string> lines;
};

} // namespace

// ---- saved form -----------------------------------------------------------------------------

// The index made for a pass over many vehicles answers as find() does, for every id asked, on
// lists in any order, with an id given twice (the first in the list) and ids that are not there.
TEST(VehicleRegistryIndex, AnswersAsFindDoes)
{
    struct index_case
    {
        const char* name;
        std::vector<std::uint32_t> ids;
    };
    const index_case cases[] = {
        {"empty", {}},
        {"one", {7}},
        {"in_order", {1, 2, 3, 4, 5}},
        {"out_of_order", {9, 3, 12, 1, 40000, 5}},
        {"an_id_twice", {4, 2, 4, 9, 2}},
    };
    for (const index_case& c : cases)
    {
        vehicle_registry registry;
        // The ids are set by hand because add_record takes them from the counter, which could give
        // neither a repeated id nor an unordered list.
        for (const std::uint32_t id : c.ids)
            registry.records.push_back(vx_make_owned<vehicle_registry_record>())->id = id;
        const vehicle_registry_index index(registry);
        // The comparison is of pointers, so the index must return the very same record as find().
        // For the list 4, 2, 4, 9, 2 an index that kept the third record for id 4 would fail,
        // though its id matches. The range 0 to 13 covers the small ids in the lists and leaves
        // gaps that must give null in both.
        for (std::uint32_t id = 0; id <= 13; ++id)
            EXPECT_EQ(index.find(id), registry.find(id)) << c.name << " id " << id;
        EXPECT_EQ(index.find(40000), registry.find(40000)) << c.name;
        // None of the lists holds the largest 32-bit id, so null is known to be right without
        // asking find().
        EXPECT_EQ(index.find(0xffffffffu), nullptr) << c.name;
    }
}

// A value is written only when it differs from what a missing attribute is read as. For some
// fields that absent value is not what a new record holds, so both sets of values are pinned down
// here.
TEST(VehicleRegistrySerialise, NewRecordDiffersFromAbsentValues)
{
    vehicle_registry registry;
    vehicle_registry_record& record = registry.add_record(vx_mat4d{});
    EXPECT_EQ(record.id, 1u);
    const std::string text = record_xml(record);
    // These fields read as 0 when absent but are not 0 on a new record, so they must be in the
    // text. The parent id of -1 is written in its unsigned 32-bit form, 4294967295.
    for (const char* part : {"on_map=\"true\"", "player_created=\"true\"", "is_editable=\"true\"",
                             "parent_mission_component_id=\"4294967295\""})
        EXPECT_TRUE(contains(text, part)) << part << "\n" << text;
    // Values equal to their absent value are left out.
    for (const char* part : {"is_render_vehicle", "is_first_spawn", "is_discard", "tile_offset", "bounds"})
        EXPECT_FALSE(contains(text, part)) << part << "\n" << text;

    vehicle_registry_record back;
    // Starts away from the expected result, so the -1 checked below can only have come from the
    // text.
    back.parent_mission_component_id = 7;
    read_xml(text, [&](vx_archive& a, vx_xml_node* root)
             { back.serialise(a, vx_xml_document::first_child(root, "vehicle")); });
    EXPECT_EQ(back.parent_mission_component_id, -1);
    EXPECT_EQ(back.on_map, 1);
    EXPECT_EQ(back.id, 1u);

    struct absent_case
    {
        const char* field;
        int value;
    };
    // A vehicle element with no attributes shows what the reader puts in when nothing was saved.
    vehicle_registry_record bare;
    read_xml("<vehicle/>", [&](vx_archive& a, vx_xml_node* root)
             { bare.serialise(a, vx_xml_document::first_child(root, "vehicle")); });
    // The absent value is 0 except for is_render_vehicle and is_first_spawn, where it is 1. Taking
    // 1 off those two lets one comparison with 0 serve the whole table.
    for (const absent_case& c : {absent_case{"on_map", bare.on_map},
                                 {"player_created", bare.player_created},
                                 {"is_editable", bare.is_editable},
                                 {"parent_mission_component_id", bare.parent_mission_component_id},
                                 {"is_render_vehicle", bare.is_render_vehicle - 1},
                                 {"is_first_spawn", bare.is_first_spawn - 1}})
        EXPECT_EQ(c.value, 0) << c.field;
}

TEST(VehicleRegistrySerialise, BinaryRoundTripKeepsEveryField)
{
    // The values lie away from those of a new record, so a field left out of serialise shows up as
    // a mismatch. Flags that are normally 1, such as on_map and is_editable, are therefore set to
    // 0.
    vehicle_registry_record record;
    record.is_discard = 1;
    record.id = 9;
    record.transform.set_translation({1.0, 2.0, 3.0});
    record.initial_transform.set_translation({4.0, 5.0, 6.0});
    record.tile_offset = {3, -2};
    record.edit_grid_id = "grid";
    record.edit_grid_position = {0.5, 0.0, -1.0};
    record.custom_tooltip = "tip";
    record.on_map = 0;
    record.is_static = 1;
    record.is_render_vehicle = 0;
    record.is_first_spawn = 0;
    record.is_no_sleep = 1;
    record.is_editable = 0;
    record.is_invulnerable = 1;
    record.is_mission = 1;
    record.bounds = {{-1.0, -2.0, -3.0}, {1.5, 2.5, 3.5}};
    record.addon_tags = "tags";
    record.parent_mission_path = "data/missions/a";
    record.parent_mission_component_id = 12;
    record.transponders.emplace_back().position = {7.0, 8.0, 9.0};

    // Both archive modes must carry the same fields. The target record is made anew inside the
    // loop, so the second mode cannot pass on values left by the first.
    for (e_archive_mode mode : {e_archive_mode::binary, e_archive_mode::xml})
    {
        const auto bytes = write_archive(
            mode, [&](vx_archive& a, vx_xml_node* root)
            { a.serialise_child(root, "vehicle", [&](vx_xml_node* n) { record.serialise(a, n); }); });
        vehicle_registry_record back;
        read_archive(mode, bytes,
                     [&](vx_archive& a, vx_xml_node* root)
                     { a.serialise_child(root, "vehicle", [&](vx_xml_node* n) { back.serialise(a, n); }); });
        EXPECT_EQ(back.is_discard, 1);
        EXPECT_EQ(back.id, 9u);
        // Column 3 of the matrix holds the translation, so y here is the 2.0 given to
        // set_translation.
        EXPECT_EQ(back.transform.column3(3).y, 2.0);
        EXPECT_EQ(back.initial_transform.column3(3).z, 6.0);
        EXPECT_EQ(back.tile_offset.x, 3);
        EXPECT_EQ(back.tile_offset.y, -2);
        EXPECT_EQ(back.edit_grid_id.view(), "grid");
        EXPECT_EQ(back.edit_grid_position.z, -1.0);
        EXPECT_EQ(back.custom_tooltip.view(), "tip");
        EXPECT_EQ(back.on_map, 0);
        EXPECT_EQ(back.is_static, 1);
        EXPECT_EQ(back.is_render_vehicle, 0);
        EXPECT_EQ(back.is_first_spawn, 0);
        EXPECT_EQ(back.is_no_sleep, 1);
        EXPECT_EQ(back.is_editable, 0);
        EXPECT_EQ(back.is_invulnerable, 1);
        EXPECT_EQ(back.is_mission, 1);
        EXPECT_EQ(back.bounds.max.z, 3.5);
        EXPECT_EQ(back.addon_tags.view(), "tags");
        EXPECT_EQ(back.parent_mission_path.view(), "data/missions/a");
        EXPECT_EQ(back.parent_mission_component_id, 12);
        // Stops the test on a wrong count, because the next line reads element 0.
        ASSERT_EQ(back.transponders.size(), 1u);
        EXPECT_EQ(back.transponders.at(0).position.y, 8.0);
    }
}

TEST(VehicleRegistrySerialise, XmlAppendsWithoutVehicleDataKeepsBinaryReplaces)
{
    vehicle_registry registry;
    registry.add_record(vx_mat4d{});
    // With no vehicle_data element the record already present stays, while the counter is still
    // read and goes from 1 to 5.
    read_xml("<vehicles vehicle_counter=\"5\"/>",
             [&](vx_archive& a, vx_xml_node* root) { serialise_child_vehicles(a, root, registry); });
    EXPECT_EQ(registry.records.size(), 1u);
    EXPECT_EQ(registry.vehicle_counter, 5u);

    // An XML read with vehicle_data adds to the list: the old record stays at index 0 and the
    // vehicle with id 8 follows at index 1.
    read_xml("<vehicles><vehicle_data><vehicle id=\"8\"/></vehicle_data></vehicles>",
             [&](vx_archive& a, vx_xml_node* root) { serialise_child_vehicles(a, root, registry); });
    ASSERT_EQ(registry.records.size(), 2u);
    EXPECT_EQ(registry.records.at(1)->id, 8u);

    vehicle_registry other;
    other.add_record(vx_mat4d{});
    const auto bytes = write_archive(e_archive_mode::binary, [&](vx_archive& a, vx_xml_node* root)
                                     { serialise_child_vehicles(a, root, other); });
    // A binary read starts the list afresh. The two records held so far give way to the single one
    // written from the other registry, and the counter becomes the 1 saved with it.
    read_archive(e_archive_mode::binary, bytes,
                 [&](vx_archive& a, vx_xml_node* root) { serialise_child_vehicles(a, root, registry); });
    ASSERT_EQ(registry.records.size(), 1u);
    EXPECT_EQ(registry.records.at(0)->id, 1u);
    EXPECT_EQ(registry.vehicle_counter, 1u);
}

TEST(VehicleRegistrySerialise, IdsAreNeverReusedAfterDeletionSaveAndLoad)
{
    vehicle_registry registry;
    registry.add_record(vx_mat4d{});
    registry.add_record(vx_mat4d{});
    // Removes the record with id 2 but leaves the counter at 2. The counter is saved, so after the
    // load the next id is 3, and id 2 stays unused instead of pointing at a different vehicle.
    registry.records.pop_back();
    const std::string text =
        write_xml([&](vx_archive& a, vx_xml_node* root) { serialise_child_vehicles(a, root, registry); });
    vehicle_registry back;
    read_xml(text, [&](vx_archive& a, vx_xml_node* root) { serialise_child_vehicles(a, root, back); });
    EXPECT_EQ(back.add_record(vx_mat4d{}).id, 3u);
    EXPECT_NE(back.find(1), nullptr);
    EXPECT_EQ(back.find(2), nullptr);
    EXPECT_EQ(back.find(3), back.records.at(1).get());
}

TEST(VehicleRegistrySerialise, ACounterBelowTheLoadedIdsIsRaisedAndRepeatedIdsAreDropped)
{
    struct counter_case
    {
        const char* name;
        const char* vehicles;
        // The ids expected after loading, in the order of the file: loading does not sort them.
        std::vector<std::uint32_t> kept;
        // How many records the load must report as dropped because an earlier one already had
        // their id.
        std::uint32_t repeated;
    };
    // In the first case the saved counter is 1 while a record holds id 2; taken as saved, the
    // counter would give the next spawn id 2 again. In the last case the ids 2, 2, 3 become 2, 3,
    // with one repeat counted.
    const std::vector<counter_case> cases = {
        {"counter below an id",
         R"(<vehicles vehicle_counter="1"><vehicle_data><vehicle id="2"/>)"
         R"(<vehicle id="1"/></vehicle_data></vehicles>)",
         {2, 1},
         0},
        {"no counter", R"(<vehicles><vehicle_data><vehicle id="7"/></vehicle_data></vehicles>)", {7}, 0},
        {"repeated id",
         R"(<vehicles vehicle_counter="9"><vehicle_data><vehicle id="2"/><vehicle id="2"/>)"
         R"(<vehicle id="3"/></vehicle_data></vehicles>)",
         {2, 3},
         1},
    };
    for (const counter_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vehicle_registry registry;
        read_xml(c.vehicles,
                 [&](vx_archive& a, vx_xml_node* root) { serialise_child_vehicles(a, root, registry); });
        ASSERT_EQ(registry.records.size(), c.kept.size());
        for (std::uint32_t i = 0; i < c.kept.size(); ++i)
            EXPECT_EQ(registry.records.at(i)->id, c.kept[i]);
        EXPECT_EQ(registry.load_fixups.repeated_ids, c.repeated);
        // The next spawn gets an id no record holds.
        const std::uint32_t spawned = registry.add_record(vx_mat4d{}).id;
        // Counts holders instead of expecting a fixed number, so the rule tested is only that the
        // id is unique. The new record itself is the one holder.
        std::uint32_t holders = 0;
        for (const vx_owned_ptr<vehicle_registry_record>& record : registry.records)
            holders += record->id == spawned ? 1 : 0;
        EXPECT_EQ(holders, 1u) << spawned;
    }
}

TEST(VehicleRegistrySerialise, ASavedTransformThatIsNotUsableIsNeverWrittenBack)
{
    vehicle_registry registry;
    // The attribute names are matrix positions: 30, 31 and 32 are the x, y and z of the
    // translation, and 00, 11 and 22 the diagonal. Vehicle 1 has a bad transform with a usable
    // initial one, vehicle 2 has neither, and vehicle 3 has a good transform.
    read_xml(R"(<vehicles><vehicle_data>)"
             R"(<vehicle id="1"><transform 30="nan"/><initial_transform 30="4"/></vehicle>)"
             R"(<vehicle id="2"><transform 00="0" 11="0" 22="0"/><initial_transform 31="inf"/></vehicle>)"
             R"(<vehicle id="3"><transform 32="5"/></vehicle>)"
             R"(</vehicle_data></vehicles>)",
             [&](vx_archive& a, vx_xml_node* root) { serialise_child_vehicles(a, root, registry); });
    ASSERT_EQ(registry.records.size(), 3u);
    // Counts records whose transform was bad, not bad matrices. Three matrices are unusable here,
    // two of them in vehicle 2, and the count is still 2.
    EXPECT_EQ(registry.load_fixups.bad_transforms, 2u);
    // The initial transform stands in where it is usable; otherwise the record waits, unloaded.
    EXPECT_EQ(registry.records.at(0)->transform.translation().x, 4.0);
    EXPECT_FALSE(registry.records.at(0)->load_refused);
    // With a zero diagonal in one matrix and an infinite position in the other, nothing is left to
    // place the vehicle by. The record is kept but marked, so its entry in the save is not lost.
    EXPECT_TRUE(registry.records.at(1)->load_refused);
    EXPECT_FALSE(registry.records.at(2)->load_refused);
    EXPECT_EQ(registry.records.at(2)->transform.translation().z, 5.0);
    const std::string text =
        write_xml([&](vx_archive& a, vx_xml_node* root) { serialise_child_vehicles(a, root, registry); });
    // Searches the whole text, so it also covers the infinite initial transform of the refused
    // vehicle 2.
    EXPECT_FALSE(contains(text, "nan")) << text;
    EXPECT_FALSE(contains(text, "inf")) << text;
}

// ---- vehicle files ----------------------------------------------------------------------------

class VehicleRegistryFiles : public temp_user_folder
{
protected:
    // Lays out a small install under the temporary folder and then makes it the working directory,
    // since source paths are looked up relative to that directory or to the user folder. The
    // directory belongs to the whole process, so the old one is stored before the change.
    void SetUp() override
    {
        temp_user_folder::SetUp();
        ASSERT_NE(getcwd(m_old_cwd, sizeof m_old_cwd), nullptr);
        m_work = m_root + "/work";
        put(m_work + "/rom/data/debris/boat.xml", std::string(vehicle_one_block));
        // One byte more than the limit, the smallest size that must be refused.
        put(m_work + "/rom/data/debris/huge.xml", std::string(byte_array_decompress_limit + 1, 'x'));
        put(m_work + "/system/data/boat.xml", std::string(vehicle_one_block));
        // A proper vehicle just outside the rom folder. Paths that lead to it must be refused for
        // where they point, not because the file is missing or unreadable.
        put(m_work + "/outside.xml", std::string(vehicle_one_block));
        put(user("data/vehicles/plain.xml"), "<vehicle name=\"plain\"/>");
        // User files may be stored plain or compressed. This one and the plain file above check
        // that both are read to the same kind of text.
        ASSERT_TRUE(write_user_file_compressed(file_lock_, vx_string("data/vehicles/packed.xml"),
                                               vx_string("<!-- packed -->\n<vehicle>packed</vehicle>")));
        // This file and the next two can be read but hold no vehicle: one has another root
        // element, one has a list of vehicles as its root, and one is only white space.
        put(m_work + "/rom/data/tiles/island.xml",
            "<?xml version=\"1.0\"?>\n<definition><vehicles/></definition>");
        put(m_work + "/rom/data/debris/vehicles.xml", "<vehicles/>");
        put(m_work + "/rom/data/debris/empty.xml", "  \n");
        put(user("saves/x"), "save text");
        ASSERT_EQ(chdir(m_work.c_str()), 0);
    }
    void TearDown() override
    {
        // Leaves the temporary tree before the base class tears down, the reverse of the order in
        // SetUp.
        ASSERT_EQ(chdir(m_old_cwd), 0);
        temp_user_folder::TearDown();
    }

    // Gives the unpacked text of a vehicle's working file, or the marker "(none)" when it cannot
    // be read. The tables use the same marker, so one comparison covers both content and absence.
    std::string working_text(std::uint32_t id)
    {
        vx_string text;
        if (!read_user_file_compressed(file_lock_, make_vehicle_file_path(id), text))
            return "(none)";
        return std::string(text.view());
    }

    vx_fair_mutex file_lock_;
    // If the current path does not fit, getcwd returns null and the assertion in SetUp stops the
    // test.
    char m_old_cwd[4096] = {};
    std::string m_work;
};

TEST_F(VehicleRegistryFiles, AddVehicleFileChecksPathAndWritesWorkingFile)
{
    struct file_case
    {
        const char* name;
        std::uint8_t kind;
        // A std::string and not a plain pointer, because one case has a zero byte inside the path.
        std::string path;
        // "(none)" when no working file may exist.
        std::string working;
    };
    const std::string boat(vehicle_one_block);
    // The kind decides where a path starts and where it may lead. Kind 1 starts in rom, so
    // data/debris/boat.xml is found there; kind 2 must name rom/data itself; kind 4 reads from the
    // user folder, but not from its saves. The zero-byte case passes a length of 22: 20
    // characters, the zero and one more. Without the length the string would end at the zero and
    // become the good path.
    const std::vector<file_case> cases = {
        {"kind 1 good", 1, "data/debris/boat.xml", boat},
        {"kind 4 compressed", 4, "data/vehicles/packed.xml", "<!-- packed -->\n<vehicle>packed</vehicle>"},
        {"kind 4 plain", 4, "data/vehicles/plain.xml", "<vehicle name=\"plain\"/>"},
        {"missing file", 1, "data/debris/none.xml", "(none)"},
        {"kind 0", 0, "data/boat.xml", "(none)"},
        {"kind 2 below rom/data", 2, "rom/data/debris/boat.xml", boat},
        {"kind 3 parent", 3, "../x", "(none)"},
        {"kind 2 outside rom", 2, "outside.xml", "(none)"},
        {"kind 1 outside data", 1, "../outside.xml", "(none)"},
        {"absolute", 1, m_work + "/rom/data/debris/boat.xml", "(none)"},
        {"user saves", 4, "saves/x", "(none)"},
        {"zero byte", 1, std::string("data/debris/boat.xml\0x", 22), "(none)"},
        {"over the inflate limit", 1, "data/debris/huge.xml", "(none)"},
    };
    vehicle_registry registry;
    lines_log sink;
    rate_limited_log log(sink, 100);
    for (const file_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::size_t lines_before = sink.lines.size();
        vx_string path;
        // Copies by length, so the bytes after a zero reach the registry and the path is not cut
        // short to a good one.
        path.assign_bytes(c.path.data(), static_cast<std::uint32_t>(c.path.size()));
        // The result is dereferenced without a check because a refused source path still makes a
        // record here. That record uses up an id and is marked for removal, unlike the refusals in
        // the next test, which return null.
        vehicle_registry_record& record =
            *registry.add_vehicle_file(file_lock_, path, vx_mat4d{}, c.kind, &log);
        EXPECT_EQ(record.id, registry.vehicle_counter);
        EXPECT_EQ(record.source_path.view(), std::string_view(c.path));
        EXPECT_EQ(working_text(record.id), c.working);
        const bool refused = c.working == "(none)";
        EXPECT_EQ(record.pending_removal, refused ? 1 : 0);
        // A refusal logs exactly one line and a good file logs none. The assertion also guards the
        // call to back() below.
        ASSERT_EQ(sink.lines.size(), lines_before + (refused ? 1 : 0));
        if (refused)
        {
            EXPECT_TRUE(contains(sink.lines.back(), "Vehicle " + std::to_string(record.id)))
                << sink.lines.back();
        }
    }
    EXPECT_EQ(registry.records.size(), cases.size());
}

// Refusals that make no record: the placement rule's (not finite, not invertible, outside the
// map) and a file that holds no vehicle (a tile file, say). No id is used, no file is written, and
// one line names the caller's path and the caller.
TEST_F(VehicleRegistryFiles, RefusedPlacementsAndFilesWithoutAVehicleMakeNoRecord)
{
    struct refusal_case
    {
        const char* name;
        vx_mat4d transform;
        const char* path;
        const char* line;
    };
    vx_mat4d nan_at;
    nan_at.set_translation({std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0});
    vx_mat4d flat;
    // One zero on the diagonal makes the determinant zero while all the numbers stay finite, so
    // this gets past the first check and fails the second.
    flat.at(1, 1) = 0.0;
    vx_mat4d far_out;
    // Very large but still finite, so it must be caught by the map limits and not by the check for
    // finite numbers.
    far_out.set_translation({1e300, 0.0, 1e300});
    vx_mat4d too_deep;
    too_deep.set_translation({0.0, -1000.0, 0.0});
    const std::vector<refusal_case> cases = {
        {"NaN position", nan_at, "data/debris/boat.xml",
         "Vehicle placement refused (request 33, peer 4): the transform is not finite"},
        {"flat rotation", flat, "data/debris/boat.xml",
         "Vehicle placement refused (request 33, peer 4): the rotation cannot be inverted"},
        {"10^300 across", far_out, "data/debris/boat.xml",
         "Vehicle placement refused (request 33, peer 4): the position is outside the map"},
        {"1 km down", too_deep, "data/debris/boat.xml",
         "Vehicle placement refused (request 33, peer 4): the position is outside the map"},
        {"tile file", vx_mat4d{}, "data/tiles/island.xml",
         "Vehicle not spawned (request 33, peer 4): data/tiles/island.xml holds no vehicle"},
        {"other root", vx_mat4d{}, "data/debris/vehicles.xml",
         "Vehicle not spawned (request 33, peer 4): data/debris/vehicles.xml holds no vehicle"},
        {"blank file", vx_mat4d{}, "data/debris/empty.xml",
         "Vehicle not spawned (request 33, peer 4): data/debris/empty.xml holds no vehicle"},
    };
    vehicle_registry registry;
    lines_log sink;
    rate_limited_log log(sink, 100);
    for (const refusal_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::size_t lines_before = sink.lines.size();
        // The two strings name the request and the caller, and appear in brackets in the log line.
        // Callers that leave them out get the line without brackets.
        EXPECT_EQ(registry.add_vehicle_file(file_lock_, vx_string(c.path), c.transform, 1, &log,
                                            {"request 33", "peer 4"}),
                  nullptr);
        // The registry is shared by all the cases, so these zeros also show that no earlier
        // refusal left a record or used an id. Id 1 is the one a wrongly accepted spawn would have
        // taken.
        EXPECT_EQ(registry.records.size(), 0u);
        EXPECT_EQ(registry.vehicle_counter, 0u);
        EXPECT_EQ(working_text(1), "(none)");
        ASSERT_EQ(sink.lines.size(), lines_before + 1);
        EXPECT_TRUE(contains(sink.lines.back(), c.line)) << sink.lines.back();
    }
    // The next good spawn takes the first id.
    const vehicle_registry_record* record =
        registry.add_vehicle_file(file_lock_, vx_string("data/debris/boat.xml"), vx_mat4d{}, 1, &log);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->id, 1u);
}

// The last id is handed out once; after it (counter saved there, or raised there by a loaded
// record) a spawn is refused with one line and no record, and every record keeps its id.
TEST_F(VehicleRegistryFiles, ASpawnAfterTheLastIdIsRefusedInsteadOfWrapping)
{
    struct last_id_case
    {
        const char* name;
        const char* vehicles;
        // Spawns given an id before the refusal.
        std::uint32_t spawned;
    };
    // Ids are 32 bits wide, so the last one is 4294967295. A counter one below it leaves a single
    // spawn. In the third case the saved counter is only 3, but loading raises it to the id of the
    // record, which leaves none.
    const std::vector<last_id_case> cases = {
        {"counter one below the last id",
         R"(<vehicles vehicle_counter="4294967294"><vehicle_data>)"
         R"(<vehicle id="1"/></vehicle_data></vehicles>)",
         1},
        {"counter at the last id",
         R"(<vehicles vehicle_counter="4294967295"><vehicle_data>)"
         R"(<vehicle id="1"/></vehicle_data></vehicles>)",
         0},
        {"record holding the last id",
         R"(<vehicles vehicle_counter="3"><vehicle_data>)"
         R"(<vehicle id="4294967295"/></vehicle_data></vehicles>)",
         0},
    };
    for (const last_id_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vehicle_registry registry;
        read_xml(c.vehicles,
                 [&](vx_archive& a, vx_xml_node* root) { serialise_child_vehicles(a, root, registry); });
        lines_log sink;
        rate_limited_log log(sink, 100);
        for (std::uint32_t i = 0; i < c.spawned; ++i)
        {
            const vehicle_registry_record* record =
                registry.add_vehicle_file(file_lock_, vx_string("data/debris/boat.xml"), vx_mat4d{}, 1, &log);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->id, vehicle_registry::last_vehicle_id);
        }
        const std::uint32_t records = registry.records.size();
        // Spawns twice because one refusal would not show that the counter stays put. Had the
        // first call let it wrap to 0, the second would hand out id 1, which a record already
        // holds in the first two cases.
        EXPECT_EQ(
            registry.add_vehicle_file(file_lock_, vx_string("data/debris/boat.xml"), vx_mat4d{}, 1, &log),
            nullptr);
        EXPECT_EQ(
            registry.add_vehicle_file(file_lock_, vx_string("data/debris/boat.xml"), vx_mat4d{}, 1, &log),
            nullptr);
        EXPECT_EQ(registry.records.size(), records);
        EXPECT_EQ(registry.vehicle_counter, vehicle_registry::last_vehicle_id);
        // Adding 1 to the last id wraps to 0, so a file for vehicle 0 would betray a wrapped
        // counter.
        EXPECT_EQ(working_text(0), "(none)");
        // One line per refused spawn.
        ASSERT_EQ(sink.lines.size(), 2u);
        for (const std::string& line : sink.lines)
            EXPECT_EQ(line,
                      "[ERROR] Vehicle not spawned: every vehicle id up to 4294967295 has been handed out\n");
        // insert reports false for an id already in the set, so a repeated id fails at the second
        // record that has it.
        std::unordered_set<std::uint32_t> ids;
        for (const vx_owned_ptr<vehicle_registry_record>& record : registry.records)
            EXPECT_TRUE(ids.insert(record->id).second) << record->id;
    }
}

TEST_F(VehicleRegistryFiles, DiscardDeletesWorkingFilesAndTheEntry)
{
    vehicle_registry registry;
    vehicle_registry_record& record =
        *registry.add_vehicle_file(file_lock_, vx_string("data/debris/boat.xml"), vx_mat4d{}, 1, nullptr);
    // Vehicle 1 now has a plain file and a state file beside the compressed one written by the
    // spawn. The file of vehicle 2 must survive, so deletion has to go by the exact id.
    put(user("working_server/vehicles/1.xml"), "plain");
    put(user("working_server/vehicles/1_state.xml"), "state");
    put(user("working_server/vehicles/2.xml.bin"), "another vehicle");
    ASSERT_TRUE(exists(user("working_server/vehicles/1.xml.bin")));

    vx_physics_scene physics;
    c_vehicle_local_container vehicles(false);
    // The record and the container both refer to the entry. Discarding must drop it from the
    // container and clear the record's pointer, which would otherwise dangle.
    record.entry = add_ready_vehicle(vehicles, record.id, {});
    ASSERT_NE(record.entry, nullptr);
    // The record is still used after this call, so discarding must leave it in the registry's
    // list.
    registry.discard_vehicle(file_lock_, record, vehicles, physics);
    for (const char* name : {"1.xml", "1.xml.bin", "1_state.xml"})
        EXPECT_FALSE(exists(user(std::string("working_server/vehicles/") + name))) << name;
    EXPECT_TRUE(exists(user("working_server/vehicles/2.xml.bin")));
    EXPECT_EQ(vehicles.get_entry(1), nullptr);
    EXPECT_EQ(record.entry, nullptr);
    // Discarding again finds nothing to delete.
    registry.discard_vehicle(file_lock_, record, vehicles, physics);
}

// ---- debug view -------------------------------------------------------------------------------

TEST(VehicleRegistryDebug, BoundsSelectionByDistanceFlagAndEntry)
{
    vehicle_registry registry;
    // These entries live on the stack and the records only point at them, so they must outlast the
    // drawing calls below.
    vehicle_local_entry loading;
    loading.state = vehicle_state_loading;
    vehicle_local_entry ready;
    ready.state = vehicle_state_ready;
    struct box_case
    {
        double x;
        vehicle_local_entry* entry;
        bool drawn;
        vx_color colour;
    };
    const vx_color red(255, 0, 0, 255), green(0, 255, 0, 255), yellow(255, 255, 0, 255);
    // The colour follows the entry: red for none, green for ready, yellow for loading. The limit
    // of 1000 is exclusive and measured to the record's position, not to its box: at x = 1000 the
    // near face is at 999, yet nothing is drawn. A NaN position gives no box either.
    const std::vector<box_case> cases = {
        {10.0, nullptr, true, red},
        {20.0, &ready, true, green},
        {30.0, &loading, true, yellow},
        {999.9, nullptr, true, red},
        {1000.0, nullptr, false, red},
        {2000.0, &ready, false, red},
        {std::numeric_limits<double>::quiet_NaN(), nullptr, false, red},
    };
    for (const box_case& c : cases)
    {
        vx_mat4d transform;
        transform.set_translation({c.x, 0.0, 0.0});
        vehicle_registry_record& record = registry.add_record(transform);
        record.bounds = {{-1.0, -1.0, -1.0}, {1.0, 1.0, 1.0}};
        record.entry = c.entry;
    }
    // 0x0FFF sets the twelve bits below 0x1000 but not that bit itself, so no other low flag may
    // switch the boxes on.
    EXPECT_TRUE(registry.draw_debug_bounds({}, 0x0FFF).empty());
    const std::vector<vehicle_debug_box> boxes = registry.draw_debug_bounds({}, 0x1000);
    // Walks the boxes in step with the drawn cases, which relies on the boxes coming out in record
    // order.
    std::size_t next = 0;
    for (const box_case& c : cases)
    {
        if (!c.drawn)
            continue;
        ASSERT_LT(next, boxes.size());
        const vehicle_debug_box& box = boxes[next++];
        // The box is the record's own bounds moved to its position: for x = 20, bounds of -1 to 1
        // give 19 to 21.
        EXPECT_EQ(box.box.min.x, c.x - 1.0);
        EXPECT_EQ(box.box.max.x, c.x + 1.0);
        EXPECT_TRUE(box.colour.r == c.colour.r && box.colour.g == c.colour.g && box.colour.b == c.colour.b)
            << c.x;
    }
    // Fails if boxes are left over, such as one drawn for a case that should have been skipped.
    EXPECT_EQ(next, boxes.size());
}

// ---- per-tick refresh -------------------------------------------------------------------------

TEST(VehicleRegistryRefresh, ReadyVehiclesUpdateTheFirstRecordOfTheirId)
{
    vehicle_registry registry;
    c_vehicle_local_container vehicles(false);
    vehicle_registry_record& first = registry.add_record(vx_mat4d{});
    // Pushed by hand because add_record would give it a fresh id. It stands behind the first
    // record, so lookups by id must never reach it.
    vehicle_registry_record& twin = *registry.records.push_back(vx_make_owned<vehicle_registry_record>());
    twin.id = first.id;
    vehicle_registry_record& waiting = registry.add_record(vx_mat4d{});
    // The record says static while the vehicle below says it is not, which shows whether a refresh
    // can clear the flag.
    first.is_static = 1;
    first.is_no_sleep = 1;

    vehicle_local_entry* ready = add_ready_vehicle(vehicles, first.id, {10.0, 2.0, -4.0});
    ASSERT_NE(ready, nullptr);
    vehicle_local_entry* loading = add_ready_vehicle(vehicles, waiting.id, {50.0, 0.0, 0.0});
    ASSERT_NE(loading, nullptr);
    // The helper makes a ready entry, so the state is set back by hand. The vehicle at x = 50 then
    // exists but must not be read yet.
    loading->state = vehicle_state_loading;
    ready->vehicle->is_static = false;
    ready->vehicle->has_no_sleep_component = true;

    registry.update_from_vehicles(vehicles);
    EXPECT_EQ(first.transform.column3(3).x, 10.0);
    EXPECT_EQ(first.transform.column3(3).z, -4.0);
    // Own space: the one voxel at the origin.
    EXPECT_EQ(first.bounds.min.x, -0.125);
    EXPECT_EQ(first.bounds.max.y, 0.125);
    // Set by the vehicle, never cleared by it.
    EXPECT_EQ(first.is_static, 1);
    EXPECT_EQ(ready->no_sleep, 1);
    EXPECT_EQ(twin.transform.column3(3).x, 0.0);
    EXPECT_EQ(waiting.transform.column3(3).x, 0.0);

    // A static vehicle sets the flag of its record.
    vehicle_registry_record& other = registry.add_record(vx_mat4d{});
    ASSERT_NE(add_ready_vehicle(vehicles, other.id, {}), nullptr);
    vehicles.get_entry(other.id)->vehicle->is_static = true;
    registry.update_from_vehicles(vehicles);
    EXPECT_EQ(other.is_static, 1);
    EXPECT_EQ(vehicles.get_entry(other.id)->no_sleep, 0);
}

// From refreshed_side_by_side_from entries the vehicles are read on the tick pool: each still
// updates the first record of its id alone.
TEST(VehicleRegistryRefresh, ManyVehiclesReadSideBySideUpdateEachTheFirstRecordOfItsId)
{
    vehicle_registry registry;
    c_vehicle_local_container vehicles(false);
    vehicles.tick_worker.emplace("vehicle_tick", 3);
    // Eight more than the threshold, so the update is sure to take the side-by-side path.
    const int count = static_cast<int>(vehicle_registry::refreshed_side_by_side_from) + 8;
    std::vector<vehicle_registry_record*> records;
    for (int i = 0; i < count; ++i)
    {
        // The pointers stay good while the list grows, because the list holds owning pointers and
        // not the records themselves.
        records.push_back(&registry.add_record(vx_mat4d{}));
        vehicle_local_entry* entry =
            add_ready_vehicle(vehicles, records.back()->id, {i * 2.0, 1.0, -i * 1.0});
        ASSERT_NE(entry, nullptr);
        entry->vehicle->has_no_sleep_component = i % 3 == 0;
    }
    // Repeats the id of the sixth record from the end of the list. It must stay at the origin even
    // when vehicles are read in parallel.
    vehicle_registry_record& twin = *registry.records.push_back(vx_make_owned<vehicle_registry_record>());
    twin.id = records[5]->id;

    registry.update_from_vehicles(vehicles);
    for (int i = 0; i < count; ++i)
    {
        SCOPED_TRACE(i);
        // The positions differ from vehicle to vehicle, so results written to the wrong record
        // show up: vehicle 5 must give x = 10 and z = -5.
        EXPECT_EQ(records[i]->transform.column3(3).x, i * 2.0);
        EXPECT_EQ(records[i]->transform.column3(3).z, -i * 1.0);
        EXPECT_EQ(records[i]->bounds.max.y, 0.125);
        EXPECT_EQ(records[i]->is_no_sleep, i % 3 == 0 ? 1 : 0);
        EXPECT_EQ(vehicles.get_entry(records[i]->id)->no_sleep, i % 3 == 0 ? 1 : 0);
    }
    EXPECT_EQ(twin.transform.column3(3).x, 0.0);
}

// The record's is_no_sleep follows the vehicle's no-sleep part, or the add-on's wish for a vehicle
// an add-on spawned; the wish survives a save and a load.
TEST(VehicleRegistryRefresh, NoSleepFollowsThePartOrTheAddOnsWish)
{
    struct no_sleep_case
    {
        const char* name;
        bool part;
        std::uint8_t wish;
        std::uint8_t saved;
        std::uint8_t expected;
    };
    // The expected flag is the part or the wish, whatever was saved. In the second case the saved
    // 1 has neither behind it and goes back to 0.
    const no_sleep_case cases[] = {
        {"a vehicle with the part", true, 0, 0, 1},
        {"the part gone: cleared", false, 0, 1, 0},
        {"an add-on's vehicle without the part", false, 1, 1, 1},
        {"an add-on's vehicle that may sleep", false, 0, 0, 0},
    };
    for (const no_sleep_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vehicle_registry registry;
        c_vehicle_local_container vehicles(false);
        vehicle_registry_record& record = registry.add_record(vx_mat4d{});
        record.is_no_sleep = c.saved;
        record.addon_no_sleep = c.wish;
        vehicle_local_entry* entry = add_ready_vehicle(vehicles, record.id, {});
        ASSERT_NE(entry, nullptr);
        entry->vehicle->has_no_sleep_component = c.part;
        registry.update_from_vehicles(vehicles);
        EXPECT_EQ(record.is_no_sleep, c.expected);
        EXPECT_EQ(entry->no_sleep, c.expected);
        // Set, then cleared once the part goes.
        entry->vehicle->has_no_sleep_component = true;
        // The part alone is enough to set the flag, whatever the wish. Once it is gone the flag
        // falls back to the wish, so an add-on's vehicle stays awake and a player's may sleep
        // again.
        registry.update_from_vehicles(vehicles);
        EXPECT_EQ(record.is_no_sleep, 1);
        entry->vehicle->has_no_sleep_component = false;
        registry.update_from_vehicles(vehicles);
        EXPECT_EQ(record.is_no_sleep, c.wish);
        EXPECT_EQ(entry->no_sleep, c.wish);
    }

    // Read back from a save: a record with add-on tags or a parent mission path keeps its saved
    // flag as the wish; a player's record takes it only until its vehicle reports.
    struct saved_case
    {
        const char* name;
        const char* tags;
        const char* mission;
        std::uint8_t wish;
    };
    const saved_case saved[] = {
        {"add-on tags", "keeper", "", 1},
        {"a parent mission", "", "missions/a", 1},
        {"a player's vehicle", "", "", 0},
    };
    for (const saved_case& c : saved)
    {
        SCOPED_TRACE(c.name);
        vehicle_registry_record written;
        // The flag is saved as 1 in all three cases and addon_no_sleep is not touched, so the wish
        // seen after reading depends only on the tags and the mission path.
        written.is_no_sleep = 1;
        written.addon_tags = vx_string(c.tags);
        written.parent_mission_path = vx_string(c.mission);
        const std::string text = record_xml(written);
        vehicle_registry_record back;
        read_xml(text, [&](vx_archive& a, vx_xml_node* root)
                 { back.serialise(a, vx_xml_document::first_child(root, "vehicle")); });
        EXPECT_EQ(back.is_no_sleep, 1);
        EXPECT_EQ(back.addon_no_sleep, c.wish);
    }
}
