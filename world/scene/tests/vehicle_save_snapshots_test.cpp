/*
 * Exercises saving vehicle definitions in two steps: take_vehicle_save_snapshots fills one list
 * with definition records and one with state records, then write_vehicle_definition_file turns a
 * single definition record into a file in the user folder. The fixture gives the tests a temporary
 * user folder, a vehicle container, and the lock that both the writing and the reading of user
 * files take. Results are judged by the returned status, the reason text, and the bytes or text
 * found on disk afterwards.
 */
#include "world/scene/vehicle_save_snapshots.h"

#include "engine/core/bin_file.h"
#include "engine/core/tests/temp_user_folder.h"
#include "engine/core/vx_fair_mutex.h"
#include "world/scene/c_game_save_thread_task.h"
#include "world/scene/tests/vehicle_fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{

// Binary mode keeps newline translation from hiding a changed byte. A file that cannot be opened
// gives an empty string, so comparing it with non-empty old text fails instead of passing.
std::string read_all(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

class VehicleSaveSnapshots : public temp_user_folder
{
protected:
    c_vehicle_local_container vehicles{false};
    vx_fair_mutex lock;
    vx_ring_array<vx_owned_ptr<vehicle_snapshot_record>> snapshots;
    vx_ring_array<vx_owned_ptr<vehicle_snapshot_record>> states;
};

// Vehicle 1 loaded and ready, vehicle 2 whose load failed (its old file stays byte for byte),
// vehicle 3 added and never loaded.
TEST_F(VehicleSaveSnapshots, WritesTheLoadedDefinitionTextAndKeepsTheFilesOfTheOthers)
{
    vehicle_local_entry* ready = add_ready_vehicle(vehicles, 1, {10.0, 0.0, 0.0}, vehicle_two_bodies);
    ASSERT_NE(ready, nullptr);
    ASSERT_EQ(ready->vehicle->body_count(), 2u);
    // The text is not XML, so the entry and its vehicle exist but load_failed is set. The snapshot
    // step has to leave such a vehicle out, although there is an object it could ask for a text.
    vehicle_local_entry* failed = add_ready_vehicle(vehicles, 2, {}, vehicle_not_xml);
    ASSERT_NE(failed, nullptr);
    ASSERT_TRUE(failed->vehicle->load_failed);
    vehicle_add_arguments waiting;
    waiting.vehicle_id = 3;
    ASSERT_NE(vehicles.add_vehicle(waiting), nullptr);

    // This is plain text, not the output of a save, so any rewrite of file 2 or 3 would show up in
    // the byte comparison at the end.
    const std::string old_file = "not a vehicle at all, kept as it is";
    put(user("working_server/vehicles/2.xml.bin"), old_file);
    put(user("working_server/vehicles/3.xml.bin"), old_file);

    vx_string reason;
    ASSERT_TRUE(
        take_vehicle_save_snapshots(vehicles, &fixture_vehicles::definitions(), snapshots, states, reason))
        << reason.view();
    // Three vehicles are in the container, so a size of 1 in both lists shows that vehicles 2 and
    // 3 were skipped, not recorded as empty.
    ASSERT_EQ(snapshots.size(), 1u);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(snapshots.at(0)->vehicle_id, 1u);
    const std::string state(reinterpret_cast<const char*>(states.at(0)->bytes.data()),
                            states.at(0)->bytes.size());
    EXPECT_NE(state.find("<vehicle_state"), std::string::npos);

    for (const vx_owned_ptr<vehicle_snapshot_record>& snapshot : snapshots)
    {
        ASSERT_EQ(write_vehicle_definition_file(lock, &fixture_vehicles::definitions(), *snapshot, reason),
                  e_vehicle_definition_write::written)
            << reason.view();
    }
    vx_string written;
    // The path is given without the .bin ending that the file carries on disk; the raw reads in
    // these tests use 1.xml.bin for the same file.
    ASSERT_TRUE(read_user_file_compressed(lock, vx_string("working_server/vehicles/1.xml"), written));
    vx_array<std::uint8_t> expected;
    // The expected text comes straight from the live vehicle, so the record must carry enough to
    // rebuild exactly that text without the vehicle.
    ASSERT_TRUE(ready->vehicle->write_definition_text(&fixture_vehicles::definitions(), expected));
    EXPECT_EQ(std::string(written.view()),
              std::string(reinterpret_cast<const char*>(expected.data()), expected.size()));

    EXPECT_EQ(read_all(user("working_server/vehicles/2.xml.bin")), old_file);
    EXPECT_EQ(read_all(user("working_server/vehicles/3.xml.bin")), old_file);
}

TEST_F(VehicleSaveSnapshots, ASnapshotThatDoesNotReadBackWritesNothing)
{
    // Three 0xFF bytes stand where a real record's bytes would be. Decoding has to fail before
    // anything is written, and the reason has to name the vehicle by its id.
    vehicle_snapshot_record cut;
    cut.vehicle_id = 5;
    cut.bytes.set_count(3);
    cut.bytes.data()[0] = 0xFF;
    cut.bytes.data()[1] = 0xFF;
    cut.bytes.data()[2] = 0xFF;
    vx_string reason;
    EXPECT_EQ(write_vehicle_definition_file(lock, &fixture_vehicles::definitions(), cut, reason),
              e_vehicle_definition_write::failed);
    EXPECT_NE(std::string(reason.view()).find("vehicle 5"), std::string::npos) << reason.view();
    EXPECT_FALSE(std::filesystem::exists(user("working_server/vehicles/5.xml.bin")));
}

// Near the limit a load reads: a text that fits only without its indentation is written so and
// reads back; one that does not fit at all leaves the last saved file byte for byte, with the line.
TEST_F(VehicleSaveSnapshots, ATextOverTheLoadLimitIsWrittenCompactOrKept)
{
    vehicle_local_entry* ready = add_ready_vehicle(vehicles, 1, {10.0, 0.0, 0.0}, vehicle_two_bodies);
    ASSERT_NE(ready, nullptr);
    vx_string reason;
    ASSERT_TRUE(
        take_vehicle_save_snapshots(vehicles, &fixture_vehicles::definitions(), snapshots, states, reason));
    vx_array<std::uint8_t> indented;
    ASSERT_TRUE(ready->vehicle->write_definition_text(&fixture_vehicles::definitions(), indented));
    vx_array<std::uint8_t> compact;
    // With an indented text of S bytes the limit here is S - 1, one byte too few, which forces the
    // form without tabs.
    ASSERT_TRUE(ready->vehicle->write_definition_text_within(&fixture_vehicles::definitions(), compact,
                                                             indented.size() - 1));
    ASSERT_LT(compact.size(), indented.size());
    const std::string compact_text(reinterpret_cast<const char*>(compact.data()), compact.size());
    EXPECT_EQ(compact_text.find('\t'), std::string::npos);

    ASSERT_EQ(write_vehicle_definition_file(lock, &fixture_vehicles::definitions(), *snapshots.at(0), reason,
                                            indented.size() - 1),
              e_vehicle_definition_write::written)
        << reason.view();
    vx_string written;
    ASSERT_TRUE(read_user_file_compressed(lock, vx_string("working_server/vehicles/1.xml"), written));
    EXPECT_EQ(std::string(written.view()), compact_text);
    // Loading the compact text as a second vehicle shows that dropping the indentation loses no
    // body.
    vehicle_local_entry* again = add_ready_vehicle(vehicles, 2, {30.0, 0.0, 0.0}, compact_text);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->vehicle->load_failed);
    EXPECT_EQ(again->vehicle->body_count(), 2u);

    // Read after the compact write, so this is the file that the next, refused write must leave
    // alone.
    const std::string old_file = read_all(user("working_server/vehicles/1.xml.bin"));
    // One byte less than the compact form needs: neither form fits, and the result is kept, which
    // is distinct from failed.
    EXPECT_EQ(write_vehicle_definition_file(lock, &fixture_vehicles::definitions(), *snapshots.at(0), reason,
                                            compact.size() - 1),
              e_vehicle_definition_write::kept);
    EXPECT_EQ(std::string(reason.view()),
              "[WARNING] Vehicle 1 keeps its last saved form: its file would be over the " +
                  std::to_string(compact.size() - 1) + " bytes a load reads back\n");
    EXPECT_EQ(read_all(user("working_server/vehicles/1.xml.bin")), old_file);
}

} // namespace
