// The vehicle operations on a world of our own: spawns from files and add-on components, moves,
// the safe move, despawns, queries, transponders, damage, ropes and the spawn cap.

#include "engine/core/file_lock.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/tests/temp_user_folder.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_log_output.h"
#include "game/application/c_addon_notifications.h"
#include "scripting/c_playlist.h"
#include "scripting/operations/c_script_operators.h"
#include "scripting/scene_addon_holder.h"
#include "vehicle/bodies/c_vehicle_voxel.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "world/events/script_event.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The add-ons' vehicle events, in order, as text.
class vehops_recorder final : public c_addon_notifications
{
public:
    // Empty overrides satisfy the interface; these calls leave no text in events, so a test that
    // compares the whole list does not see them.
    void playlists_on_player_join(const c_addon_player&) override {}
    void playlists_on_player_leave(const c_addon_player&) override {}
    void playlists_on_chat_message(std::uint16_t, const vx_string&, const vx_string&) override {}
    void playlists_on_custom_command(const vx_string&, std::span<const std::string_view>, std::uint16_t, bool,
                                     bool) override
    {
    }
    // The direct spawn call is dropped on purpose: spawns are recorded from the queue below, so a
    // spawn that took this way instead would show up as a missing line in events.
    void playlists_on_vehicle_spawn(std::uint32_t, std::int32_t, const vx_vec3d&, std::int32_t) override {}
    // Spawns and moves are held back for the script phase: recorded as they are queued.
    void queue_script_event(const script_event& event) override
    {
        // Only spawns and teleports are turned into text, and other kinds fall through without a
        // trace. The text is kind, vehicle id, peer id, place and, for a spawn, the cost: "spawn 1
        // 9 (1,2,3) 0" is vehicle 1 by peer 9 at (1,2,3), cost 0.
        if (event.kind == script_event_vehicle_spawn)
            events.push_back("spawn " + std::to_string(event.vehicle_id) + " " +
                             std::to_string(event.peer_id) + " " + where(event.position) + " " +
                             std::to_string(event.cost));
        else if (event.kind == script_event_vehicle_teleport)
            events.push_back("teleport " + std::to_string(event.vehicle_id) + " " +
                             std::to_string(event.peer_id) + " " + where(event.position));
    }
    // Despawns arrive by a direct call rather than through the queue. Both paths append to the
    // same vector, so events shows the order in which the operations made their calls.
    void playlists_on_vehicle_despawn(std::uint32_t id, std::int32_t peer) override
    {
        events.push_back("despawn " + std::to_string(id) + " " + std::to_string(peer));
    }

    // Rounds to whole numbers so that texts can be compared exactly: an x of 11.9999999 after a
    // rotation still reads 12. It is meant for finite positions, as lround has no defined result
    // for NaN.
    static std::string where(const vx_vec3d& at)
    {
        return "(" + std::to_string(std::lround(at.x)) + "," + std::to_string(std::lround(at.y)) + "," +
               std::to_string(std::lround(at.z)) + ")";
    }

    // Grows through the whole test and is not cleared between steps, so later checks look at
    // back(), at the size, or at the full list so far.
    std::vector<std::string> events;
};

// Builds a pure translation. A default vx_mat4d is the identity, so only the position has to be
// set.
vx_mat4d vehops_at(double x, double y, double z)
{
    vx_mat4d transform;
    transform.set_translation({x, y, z});
    return transform;
}

// Lets a unique_ptr own a Lua state, so the state is closed even when a failed ASSERT leaves the
// test early.
struct vehops_lua_closer
{
    void operator()(lua_State* state) const { lua_close(state); }
};

// Gives each test its own user folder, a scene that runs no workers, and operations wired to a
// recorder and a list of ejected vehicles. With no workers, what an operation changes can be
// checked right after the call, and loaded vehicles have to be built by hand through add_vehicle.
class ScriptVehicleOperations : public temp_user_folder
{
protected:
    void SetUp() override
    {
        // The base class goes first, because the vehicle file written below needs the temporary
        // folder.
        temp_user_folder::SetUp();
        scene = std::make_unique<c_scene>(c_scene::without_workers);
        // The scene gets only pointers to the holder and to the lock. Both are members declared
        // ahead of the scene, so they are destroyed after it.
        scene->addons = &addons;
        scene->tile_file_lock = &file_lock;
        ops.world = scene.get();
        // Both links capture this fixture. The first hands out the recorder, through which events
        // are told; the second notes whose characters were to be put out of their seats.
        ops.links.addons = [this] { return &recorder; };
        ops.links.eject_characters = [this](std::uint32_t id) { ejected.push_back(id); };
        // The smallest vehicle file, the one that the spawn tests name as data/vehicles/skiff.xml.
        put(user("data/vehicles/skiff.xml"), "<vehicle/>");
    }
    void TearDown() override
    {
        // The seats belong to the test; the vehicles only list them.
        for (const vx_owned_ptr<vehicle_local_entry>& entry : scene->vehicles.entries)
            entry->vehicle->seats.destroy();
        // Comes after the seat lists are emptied: the seats lived in the body of a test and are
        // gone by now, so a vehicle must not meet them while it is destroyed. It also comes before
        // the base class clears up the folder.
        scene.reset();
        temp_user_folder::TearDown();
    }

    // A record at the position; with `loaded`, a ready entry whose vehicle has `bodies` bodies,
    // body b holding the voxel (b, 0, 0).
    vehicle_registry_record& add_vehicle(const vx_vec3d& at, bool loaded = false, std::uint32_t bodies = 1)
    {
        // In a new scene the first record gets id 1 and the next id 2, which the expected event
        // texts rely on. Tests hold several of these references at once, so they count on records
        // staying in place while others are added.
        vehicle_registry_record& record = scene->vehicle_registry.add_record(vehops_at(at.x, at.y, at.z));
        // Without an entry the record stands for a vehicle that the world knows but that is not
        // loaded here.
        if (!loaded)
            return record;
        vehicle_add_arguments arguments;
        // The entry must carry the record's id, since the two describe the same vehicle.
        arguments.vehicle_id = record.id;
        auto vehicle = vx_make_owned<c_scene_vehicle>(record.transform);
        for (std::uint32_t b = 0; b < bodies; ++b)
        {
            c_scene_vehicle_body& body = *vehicle->bodies.push_back(vx_make_owned<c_scene_vehicle_body>(0));
            // Off zero on purpose, so that a result which forgot to subtract the centre of mass
            // would differ by half a metre. The damage and the voxel transform tests both depend
            // on this 0.5.
            body.centre_of_mass = {0.5f, 0.0f, 0.0f};
            auto voxel = vx_make_owned<c_vehicle_voxel>();
            // Each body gets a different voxel, so a voxel position also tells which body was
            // found: (1, 0, 0) can only be in body 1.
            voxel->x = static_cast<std::int32_t>(b);
            EXPECT_TRUE(body.insert_voxel(std::move(voxel)));
        }
        // Ties both sides together: the scene keeps the entry, and the record points at it.
        // Operations that ask whether a vehicle is local see one from here on.
        record.entry = scene->vehicles.add_vehicle(arguments, std::move(vehicle));
        // Set by hand, as no worker is there to carry the entry through its loading.
        record.entry->state = vehicle_state_ready;
        return record;
    }

    vx_fair_mutex file_lock;
    scene_addon_holder addons;
    std::unique_ptr<c_scene> scene;
    c_script_operators ops;
    vehops_recorder recorder;
    // Ids in the order of the calls; a vehicle would appear twice if it were ejected twice.
    std::vector<std::uint32_t> ejected;
};

TEST_F(ScriptVehicleOperations, DespawnTellsTheScriptsOnlyWhenInstant)
{
    // Neither 77 nor 78 has a record. The instant despawn is still told to the scripts, with peer
    // -1, while the other leaves no event, so the flag alone decides about the event.
    ops.despawn_vehicle(77, true);
    ops.despawn_vehicle(78, false);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"despawn 77 -1"}));

    // Now with real records and without the instant flag. The one with no entry has nothing to
    // unload and is marked for removal in the same call; the loaded one is only marked as
    // discarded until its entry is gone.
    vehicle_registry_record& away = add_vehicle({0, 0, 0});
    vehicle_registry_record& here = add_vehicle({50, 0, 0}, true);
    ops.despawn_vehicle(away.id, false);
    ops.despawn_vehicle(here.id, false);
    EXPECT_EQ(away.pending_removal, 1) << "without a local entry it goes at once";
    EXPECT_EQ(here.pending_removal, 0) << "a loaded one waits for its unload";
    EXPECT_EQ(here.is_discard, 1);
    // Still the single event of vehicle 77: neither of the two later calls told the scripts.
    EXPECT_EQ(recorder.events.size(), 1u);
}

TEST_F(ScriptVehicleOperations, CleanVehiclesTakesOnlyPlayerVehicles)
{
    // Left as add_record made it, and it is cleaned, so a new record counts as made by a player
    // until player_created is cleared.
    vehicle_registry_record& player = add_vehicle({0, 0, 0});
    vehicle_registry_record& mission = add_vehicle({10, 0, 0});
    mission.player_created = 0;
    ops.clean_vehicles();
    EXPECT_EQ(player.pending_removal, 1);
    EXPECT_EQ(mission.pending_removal, 0);
    // The whole list is compared, which also shows that the mission's vehicle caused no event. The
    // despawn is told at once, as an instant one is.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"despawn " + std::to_string(player.id) + " -1"}));
}

TEST_F(ScriptVehicleOperations, MovesWriteTheRecordAndFlagTheLoadedVehicle)
{
    vehicle_registry_record& parked = add_vehicle({5, 0, 5});
    // Starts at a place used by no vehicle here, so the check below proves that the call wrote it.
    vx_mat4d used = vehops_at(1, 1, 1);
    // The vehicle is not loaded and already stands at the target. The result is false, yet the
    // transform used is still reported, so a caller must not read false as "used was left alone".
    EXPECT_FALSE(ops.set_vehicle_transform(parked.id, vehops_at(5, 0, 5), 0xFFFF, used, false));
    EXPECT_EQ(used.translation(), (vx_vec3d{5, 0, 5}));
    // The peer 0xFFFF given above reads -1 in the event.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"teleport 1 -1 (5,0,5)"}))
        << "the teleport is queued even when nothing moves";

    vehicle_registry_record& loaded = add_vehicle({100, 0, 0}, true);
    // A loaded vehicle takes the move in three places: the record, the vehicle itself and the
    // moved flag of its entry. If one were left out, the world's record and the local vehicle
    // would disagree about where it is.
    EXPECT_TRUE(ops.set_vehicle_transform(loaded.id, vehops_at(300, 2, 0), 7, used, false));
    EXPECT_EQ(loaded.transform.translation(), (vx_vec3d{300, 2, 0}));
    EXPECT_EQ(loaded.entry->vehicle->transform.translation(), (vx_vec3d{300, 2, 0}));
    EXPECT_EQ(loaded.entry->moved, 1);
    // The list holds this id alone, so the parked vehicle's call before it ejected nobody.
    EXPECT_EQ(ejected, (std::vector<std::uint32_t>{loaded.id}));
    // The event carries the place the vehicle left, (100,0,0), not the one it went to, and the
    // peer 7 as given.
    EXPECT_EQ(recorder.events.back(), "teleport 2 7 (100,0,0)");

    // A transform that is not finite moves nothing and tells no script (the console hears of it).
    vx_mat4d broken = vehops_at(1, 2, 3);
    // Element 13 is the y of the translation; a single bad element is enough for the refusal.
    broken.m[13] = std::nan("");
    // Counted here because the list already holds the two teleports from above.
    const std::size_t told = recorder.events.size();
    EXPECT_FALSE(ops.set_vehicle_transform(loaded.id, broken, 0xFFFF, used, false));
    EXPECT_EQ(recorder.events.size(), told);
    EXPECT_EQ(loaded.transform.translation(), (vx_vec3d{300, 2, 0}));

    // For an id with no record the output is reset rather than left at the last target, so a
    // caller cannot take an old transform for a new one.
    EXPECT_FALSE(ops.set_vehicle_transform(999, vehops_at(1, 1, 1), 0xFFFF, used, false));
    EXPECT_EQ(used, vx_mat4d()) << "unknown: the identity";
}

TEST_F(ScriptVehicleOperations, ResetAsksForAReloadWhereTheVehicleStands)
{
    vehicle_registry_record& loaded = add_vehicle({40, 0, 0}, true);
    // Cleared first, so that the 1 expected below can only come from the reset.
    loaded.is_first_spawn = 0;
    ops.reset_vehicle_state(loaded.id);
    EXPECT_EQ(loaded.is_first_spawn, 1);
    // The reset works through an unload: the entry is asked to go, and the record, marked as a
    // first spawn again, is what the vehicle is loaded from afterwards. Clearing only one of the
    // two would not give a fresh state.
    EXPECT_EQ(loaded.entry->unload_request, 1);
    EXPECT_EQ(loaded.entry->moved, 1);
    // Counts as a teleport to its own place, so the scripts hear of it with the position
    // unchanged.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"teleport 1 -1 (40,0,0)"}));
}

// The safe move measures from the requested target and never counts the vehicle itself.
TEST_F(ScriptVehicleOperations, SafeMoveKeepsTheTargetClearOfOtherVehicles)
{
    // One situation: where other vehicles stand, where the mover is sent and where it should end
    // up.
    struct safe_case
    {
        const char* name;
        std::vector<vx_vec3d> others;
        vx_vec3d target;
        // A NaN in x means that no exact place is expected; such a case is checked for height and
        // clearance only.
        vx_vec3d expected;
    };
    // The push is horizontal and ends 100 m from the other vehicle. In the first case both share x
    // and z, so no direction exists and +x is taken: 500 + 100 = 600. In the third the line runs
    // along z, so 30 becomes 100 while y stays 5. In the last, a push from the first vehicle alone
    // would end at (100, 0, 0), only about 63 m from the second, so one push is not enough.
    const std::vector<safe_case> cases = {
        {"a vehicle at the target", {{500, 0, 500}}, {500, 7, 500}, {600, 7, 500}},
        {"none within 100 m", {{500, 0, 500}, {0, 0, 0}}, {500, 3, 650}, {500, 3, 650}},
        {"pushed along the line from the vehicle", {{0, 0, 0}}, {0, 5, 30}, {0, 5, 100}},
        {"two vehicles", {{0, 0, 0}, {120, 0, 60}}, {10, 0, 0}, {std::nan(""), 0, 0}},
    };
    for (const safe_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The scene is shared by the cases, and vehicles left from the one before would push the
        // mover as well.
        scene->vehicle_registry.records.delete_all();
        // Stands 1 m from its target, well inside the 100 m. If the search counted the mover
        // itself, the case with no vehicle near would be pushed away and fail.
        vehicle_registry_record& mover = add_vehicle({c.target.x + 1, c.target.y, c.target.z});
        for (const vx_vec3d& other : c.others)
            (void)add_vehicle(other);
        vx_mat4d used;
        ASSERT_TRUE(ops.set_vehicle_transform(mover.id, vehops_at(c.target.x, c.target.y, c.target.z), 0xFFFF,
                                              used, true));
        const vx_vec3d went = used.translation();
        // The record must hold the adjusted place and not the requested one; a caller learns of
        // the change only through used.
        EXPECT_EQ(mover.transform.translation(), went);
        EXPECT_EQ(went.y, c.target.y) << "the height stays";
        if (!std::isnan(c.expected.x))
        {
            EXPECT_NEAR(went.x, c.expected.x, 1e-9);
            EXPECT_NEAR(went.z, c.expected.z, 1e-9);
        }
        for (const vx_vec3d& other : c.others)
        {
            const double dx = went.x - other.x;
            const double dy = went.y - other.y;
            const double dz = went.z - other.z;
            // Measured in all three axes, which can only add to the horizontal distance. The small
            // slack allows for rounding where the push ends at exactly 100 m.
            EXPECT_GE(std::sqrt(dx * dx + dy * dy + dz * dz), 100.0 - 1e-6);
        }
    }
}

TEST_F(ScriptVehicleOperations, LocationClearCountsTouchingBoxes)
{
    EXPECT_TRUE(ops.is_location_clear(vehops_at(0, 0, 0), {10, 10, 10})) << "an empty world is clear";
    vehicle_registry_record& record = add_vehicle({20, 0, 0});
    // Bounds are relative to the vehicle: at x = 20 this box covers 15 to 25 in the world.
    record.bounds = vx_aabbd({-5, -5, -5}, {5, 5, 5});
    struct clear_case
    {
        const char* name;
        vx_mat4d transform;
        // Full edge lengths, not half ones: 30 reaches 15 to either side of the transform.
        vx_vec3 size;
        bool clear;
    };
    // A size of 30 at the origin ends at x = 15, where the vehicle's box begins, and touching
    // counts as taken; 29 ends at 14.5 and is clear. The sizes that are not finite are tried at x
    // = -100, far from the vehicle, and still give false, so a script cannot be told that such a
    // box fits.
    const std::vector<clear_case> cases = {
        {"touching faces", vehops_at(0, 0, 0), {30, 2, 2}, false},
        {"overlapping", vehops_at(18, 0, 0), {1, 1, 1}, false},
        {"apart", vehops_at(0, 0, 0), {29, 2, 2}, true},
        {"size not finite", vehops_at(-100, 0, 0), {std::nanf(""), 1, 1}, false},
        {"infinite size", vehops_at(-100, 0, 0), {INFINITY, 1, 1}, false},
    };
    for (const clear_case& c : cases)
        EXPECT_EQ(ops.is_location_clear(c.transform, c.size), c.clear) << c.name;
}

TEST_F(ScriptVehicleOperations, TransponderKeepsOneEntry)
{
    vehicle_registry_record& record = add_vehicle({3, 4, 5});
    // Switched on and then off: the second call must find the entry of the first and change its
    // flag. Off does not remove the entry, and a second one would give the vehicle two marks.
    ops.set_vehicle_transponder(record.id, true);
    ops.set_vehicle_transponder(record.id, false);
    ASSERT_EQ(record.transponders.size(), 1u);
    EXPECT_FALSE(record.transponders.at(0).is_transmitting);
    // The entry takes the vehicle's position from its record, so this works for a vehicle that is
    // not loaded.
    EXPECT_EQ(record.transponders.at(0).position, (vx_vec3d{3, 4, 5}));
    // The scene's layers keep their own list beside the record's, and it must stay at one entry
    // per vehicle too.
    ASSERT_EQ(scene->layers.transponders.size(), 1u);
    EXPECT_EQ(scene->layers.transponders.at(0)->vehicle_global_id, record.id);
    // An unknown id must add nothing to the layers, where the entry would belong to no vehicle.
    ops.set_vehicle_transponder(999, true);
    EXPECT_EQ(scene->layers.transponders.size(), 1u);
}

TEST(ScriptVehicleNames, BaseNameOfTheSourceFile)
{
    // The folder is cut at the last slash first, and then the ending at the last dot: "a.b.xml"
    // loses only ".xml", and the dot in "dir.v/file" is not taken for an ending. A path that ends
    // in a slash gives an empty name.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"data/vehicles/a.b.xml", "a.b"}, {"a.b.xml", "a.b"}, {"plain", "plain"},
        {"dir.v/file", "file"},           {"", ""},           {"data/x/", ""},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(c_script_operators::vehicle_file_base_name(path), vx_string(name)) << path;
}

TEST_F(ScriptVehicleOperations, SpawnFromFileQueuesItsEventAndTakesBackARefusal)
{
    // The last argument is the peer, 9 here, and it comes back in the event. The record exists as
    // soon as the call returns, though nothing has been loaded yet.
    const vehicle_registry_record* spawned =
        ops.spawn_vehicle_file(nullptr, vx_string("data/vehicles/skiff.xml"), vehops_at(1, 2, 3), 4, 9);
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"spawn 1 9 (1,2,3) 0"}));
    // Starts as true, so that the false below is shown to be written by the call. A vehicle with a
    // record but no local entry is not simulating.
    bool simulating = true;
    vx_string name;
    EXPECT_TRUE(ops.get_vehicle_name(spawned->id, name, simulating));
    EXPECT_EQ(name, vx_string("skiff"));
    EXPECT_FALSE(simulating);

    // A file that does not exist is refused.
    EXPECT_EQ(ops.spawn_vehicle_file(nullptr, vx_string("data/vehicles/missing.xml"), vx_mat4d(), 4, -1),
              nullptr);
    // A path that climbs out with ".." is refused as well. Both refusals give null, so callers
    // have to test the result before using it.
    EXPECT_EQ(ops.spawn_vehicle_file(nullptr, vx_string("data/../skiff.xml"), vx_mat4d(), 4, -1), nullptr);
    EXPECT_EQ(scene->vehicle_registry.records.size(), 1u) << "refused records are taken back";
    // Only the first spawn was told; a refused one must not announce an id that no longer has a
    // record.
    EXPECT_EQ(recorder.events.size(), 1u);
}

// The placement rule on the scripts' spawns and moves: a place that is not finite or outside the
// map gives the failure result and changes nothing, with one line naming the API function and the
// calling add-on.
TEST_F(ScriptVehicleOperations, PlacementsTheRuleRefusesChangeNothingWithALine)
{
    // Keeps each written line apart, so that the number and the order of the lines are compared
    // along with their text.
    class kept_lines final : public vx_log_output
    {
    public:
        void write(const char* text) override { lines.emplace_back(text); }
        [[nodiscard]] const char* name() const override { return "test"; }
        std::vector<std::string> lines;
    };
    kept_lines sink;
    rate_limited_log log(sink, 100);
    // Only borrowed: the log and its sink are locals, while ops belongs to the fixture and
    // outlives them. The link is therefore cleared at the end of the test.
    ops.links.log = &log;
    vehicle_registry_record& loaded = add_vehicle({100, 0, 0}, true);
    // Both counts are taken after the vehicle is added, so the checks below compare against the
    // state just before the refused calls.
    const std::size_t records = scene->vehicle_registry.records.size();
    const std::size_t told = recorder.events.size();
    vx_mat4d used = vehops_at(1, 1, 1);

    // The log line names its caller from these two fields, which the test fills in itself as no
    // script is running.
    ops.api.calling_addon = "data/missions/ours";
    ops.api.calling_function = "server.spawnVehicle";
    // 1e300 is finite, so this is refused for lying outside the map and not for being broken. The
    // check must hold for numbers far beyond the range of an integer too.
    EXPECT_EQ(ops.spawn_vehicle_file(nullptr, vx_string("data/vehicles/skiff.xml"),
                                     vehops_at(1e300, 0, 1e300), 4, -1),
              nullptr);
    ops.api.calling_function = "server.setVehiclePos";
    EXPECT_FALSE(ops.set_vehicle_transform(loaded.id, vehops_at(130000, 0, 0), 0xFFFF, used, false));
    vx_mat4d broken = vehops_at(1, 2, 3);
    // The position (1, 2, 3) would be inside the map; only the NaN makes it fail, and the line
    // gives that other reason.
    broken.m[13] = std::nan("");
    EXPECT_FALSE(ops.set_vehicle_transform(loaded.id, broken, 0xFFFF, used, false));
    ops.api.calling_addon = {};
    ops.api.calling_function = {};
    // Called from within the system: a generic caller.
    EXPECT_FALSE(ops.set_vehicle_transform(loaded.id, vehops_at(0, 20000, 0), 0xFFFF, used, true));

    EXPECT_EQ(scene->vehicle_registry.records.size(), records);
    EXPECT_EQ(recorder.events.size(), told) << "no event for a refused place";
    EXPECT_EQ(loaded.transform.translation(), (vx_vec3d{100, 0, 0}));
    // The loaded vehicle is not even flagged, so the refusal comes before the first write and not
    // after a partial move.
    EXPECT_EQ(loaded.entry->moved, 0);
    // One line per refusal, in the order of the calls. The spawn's line names no vehicle, while
    // the moves name the one they were for. With both caller fields empty the line falls back to
    // the name of the operation and to "an add-on script".
    const std::vector<std::string> expected = {
        "[WARNING] Vehicle placement refused (server.spawnVehicle, add-on data/missions/ours): the position "
        "is "
        "outside the map\n",
        "[WARNING] Vehicle placement refused (server.setVehiclePos, add-on data/missions/ours) for vehicle " +
            std::to_string(loaded.id) + ": the position is outside the map\n",
        "[WARNING] Vehicle placement refused (server.setVehiclePos, add-on data/missions/ours) for vehicle " +
            std::to_string(loaded.id) + ": the transform is not finite\n",
        "[WARNING] Vehicle placement refused (vehicle safe move, an add-on script) for vehicle " +
            std::to_string(loaded.id) + ": the position is outside the map\n",
    };
    EXPECT_EQ(sink.lines, expected);
    // Has to happen before the locals go out of scope, as TearDown still runs with ops alive.
    ops.links.log = nullptr;
}

TEST_F(ScriptVehicleOperations, SpawnsPerTickAreCapped)
{
    // ops is new, so its count starts at zero without begin_script_tick. The limit comes from the
    // constant, 64 by the message below, and the spawns up to it must all succeed.
    for (std::uint32_t i = 0; i < c_script_operators::vehicle_spawns_per_tick; ++i)
        ASSERT_NE(ops.spawn_vehicle_file(nullptr, vx_string("data/vehicles/skiff.xml"), vx_mat4d(), 4, -1),
                  nullptr);
    EXPECT_EQ(ops.spawn_vehicle_file(nullptr, vx_string("data/vehicles/skiff.xml"), vx_mat4d(), 4, -1),
              nullptr)
        << "the 65th spawn of a tick";
    // Clears the count of the tick and not the vehicles: the 64 records are still in the world
    // when the next spawn succeeds.
    ops.begin_script_tick();
    EXPECT_NE(ops.spawn_vehicle_file(nullptr, vx_string("data/vehicles/skiff.xml"), vx_mat4d(), 4, -1),
              nullptr);
}

// The vehicles an add-on spawned are its own: at its cap (2 here) the next is refused with a line
// naming it; another add-on still spawns; a despawn makes room again.
TEST_F(ScriptVehicleOperations, AnAddOnsVehiclesStopAtItsCap)
{
    // Joins all output into one string, because this test searches for a sentence and does not
    // mind what stands around it.
    class kept_lines final : public vx_log_output
    {
    public:
        void write(const char* text) override { lines += text; }
        [[nodiscard]] const char* name() const override { return "test"; }
        std::string lines;
    };
    kept_lines sink;
    rate_limited_log log(sink, 100);
    ops.links.log = &log;
    // The last value is the cap for vehicles. The others are 1, so if a wrong one were read, the
    // second spawn below would already fail.
    ops.spawn_caps.per_addon = {1, 1, 1, 1, 2};
    const auto spawn = [&]
    { return ops.spawn_vehicle_file(nullptr, vx_string("data/vehicles/skiff.xml"), vx_mat4d(), 4, -1); };
    // A spawn is charged to the add-on named here at the time of the call, so changing the field
    // is enough to act as another one.
    ops.api.calling_addon = "data/missions/ours";
    vehicle_registry_record* first = spawn();
    ASSERT_NE(first, nullptr);
    // The owner is written into the record, which is how a vehicle can still be counted for its
    // add-on later.
    EXPECT_EQ(first->parent_mission_path, vx_string("data/missions/ours"));
    ASSERT_NE(spawn(), nullptr);
    // Two are kept, so the third is refused. Far fewer than 64 spawns were made, so the limit of
    // the tick is not what stops it.
    EXPECT_EQ(spawn(), nullptr);
    EXPECT_NE(
        sink.lines.find(
            "[ERROR] Add-on \"data/missions/ours\" keeps 2 vehicles in the world, its cap: not spawned"),
        std::string::npos)
        << sink.lines;
    // The world holds two vehicles at this point, but none of them belong to this add-on, so its
    // own count starts at zero.
    ops.api.calling_addon = "data/missions/theirs";
    EXPECT_NE(spawn(), nullptr);
    ops.api.calling_addon = "data/missions/ours";
    // The instant despawn brings the first add-on from two vehicles down to one, and the next
    // spawn takes the free place. No new tick is begun in between, so the cap follows the vehicles
    // that exist and not the spawns made.
    ops.despawn_vehicle(first->id, true);
    EXPECT_NE(spawn(), nullptr);
    ops.api.calling_addon = {};
    ops.links.log = nullptr;
}

TEST_F(ScriptVehicleOperations, AddonVehicleTakesTheComponentsSettings)
{
    // The name is "vehicle_" and the id of the component, inside the add-on's folder; it must
    // match the id 3 and the folder path set below.
    put(user("data/missions/ours/vehicle_3.xml"), "<vehicle/>");
    auto playlist = vx_make_owned<c_playlist>();
    playlist->folder_path = vx_string("data/missions/ours");
    playlist->file_store = 4;
    c_mission_location_descriptor& location =
        *playlist->locations.emplace_back(vx_make_owned<c_mission_location_descriptor>());
    // A zone with the same id comes first in the list. The lookup must compare the type as well as
    // the id, or it would find this one.
    addon_component_record& zone = *location.components.emplace_back(vx_make_owned<addon_component_record>());
    zone.component_type = addon_component_zone;
    zone.id = 3;
    addon_component_record& component =
        *location.components.emplace_back(vx_make_owned<addon_component_record>());
    component.component_type = addon_component_vehicle;
    component.id = 3;
    component.name = vx_string("boat,,blue");
    // Two metres along the local z axis. It is in the component's own space, so the rotation of
    // the spawn transform decides where it points.
    component.spawn_local_offset = {0.0f, 0.0f, 2.0f};
    component.spawn_bounds = vx_aabbd({-1, -1, -1}, {1, 1, 1});
    component.vehicle_is_invulnerable = true;
    component.vehicle_is_static = true;
    component.vehicle_is_transponder_active = true;
    // The holder takes ownership, and as the only add-on this one gets index 0, the first number
    // passed to the spawn below.
    addons.playlists.playlists.push_back(std::move(playlist));

    vx_mat4d transform = vehops_at(10, 0, 20);
    // acos(-1) is pi, so this is a quarter turn about y. It carries local z to world x: the offset
    // (0, 0, 2) becomes (2, 0, 0), and x goes from 10 to 12 while z stays 20.
    transform.set_rotation_y(std::acos(-1.0) / 2.0);
    const vehicle_registry_record* record = ops.spawn_addon_vehicle(nullptr, 0, 3, transform, -1);
    ASSERT_NE(record, nullptr);
    const vx_vec3d at = record->transform.translation();
    EXPECT_NEAR(at.x, 12.0, 1e-6) << "the offset turned with the transform";
    EXPECT_NEAR(at.z, 20.0, 1e-6);
    // Not made by a player, so clean_vehicles leaves such a vehicle in the world.
    EXPECT_EQ(record->player_created, 0);
    EXPECT_EQ(record->is_invulnerable, 1);
    EXPECT_EQ(record->is_static, 1);
    EXPECT_EQ(record->is_editable, 0);
    EXPECT_EQ(record->on_map, 0);
    EXPECT_EQ(record->edit_grid_id, vx_string("any_workbench"));
    EXPECT_EQ(record->addon_tags, vx_string("boat,,blue"));
    EXPECT_EQ(record->source_path, vx_string("data/missions/ours/vehicle_3.xml"));
    // Made by the spawn itself because the component asks for it. It takes the position before the
    // offset, so it is 2 m away from the vehicle's own place.
    ASSERT_EQ(record->transponders.size(), 1u);
    EXPECT_EQ(record->transponders.at(0).position, (vx_vec3d{10, 0, 20})) << "the transform as given";
    // The event gives the final place with the offset applied, as the record does.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"spawn 1 -1 (12,0,20) 0"}));

    // The index is checked before the list of add-ons is read; 1 is just past the single one
    // loaded.
    EXPECT_EQ(ops.spawn_addon_vehicle(nullptr, 1, 3, transform, -1), nullptr) << "no such add-on";
    EXPECT_EQ(ops.spawn_addon_vehicle(nullptr, 0, 4, transform, -1), nullptr) << "no such component";
}

TEST_F(ScriptVehicleOperations, VehicleDataWithAndWithoutALocalVehicle)
{
    std::unique_ptr<lua_State, vehops_lua_closer> lua(luaL_newstate());
    lua_State* state = lua.get();
    vehicle_registry_record& away = add_vehicle({0, 0, 0});
    away.source_path = vx_string("data/vehicles/skiff.xml");
    away.addon_tags = vx_string("a,,b");
    // Leaves one table on the stack for a known vehicle, and the reads below expect it on top.
    ASSERT_TRUE(ops.push_vehicle_data(state, away.id));
    // Reads a field of the table on top as text and puts the stack back as it was, so calls can
    // follow one another without a pop.
    const auto field = [state](const char* key)
    {
        lua_getfield(state, -1, key);
        std::string text = lua_isnil(state, -1) ? "nil" : luaL_tolstring(state, -1, nullptr);
        // luaL_tolstring pushes its text above the value, so two slots go; a nil was not converted
        // and takes one. The test for nil still works here because the top is either that nil or
        // the new string.
        lua_settop(state, lua_gettop(state) - (lua_isnil(state, -1) ? 1 : 2));
        return text;
    };
    EXPECT_EQ(field("filename"), "skiff");
    // What only a loaded vehicle can answer is missing rather than empty, so a script can tell
    // "not known here" from "none".
    EXPECT_EQ(field("voxels"), "nil");
    EXPECT_EQ(field("components"), "nil");
    EXPECT_EQ(field("mass"), "0.0");
    EXPECT_EQ(field("simulating"), "false");
    // Unlike the voxels, this is a table even without a local vehicle, so scripts can loop over it
    // without a test for nil.
    lua_getfield(state, -1, "characters");
    EXPECT_EQ(luaL_len(state, -1), 0);
    lua_pop(state, 1);
    lua_getfield(state, -1, "tags");
    EXPECT_EQ(luaL_len(state, -1), 3) << "empty pieces are kept";
    // Takes away the tags and the data table as well, so the next table is pushed onto an empty
    // stack.
    lua_pop(state, 2);

    // Two bodies with one voxel each, which gives the "2" below: the count runs over all bodies
    // and not just the first.
    vehicle_registry_record& here = add_vehicle({50, 0, 0}, true, 2);
    c_scene_vehicle& vehicle = *here.entry->vehicle;
    vehicle.total_mass = 250.0f;
    // Seats in order: occupied with id -1, empty, occupied with 42.
    std::vector<std::unique_ptr<c_scene_vehicle_component_seat>> seats;
    // Its address only serves as an occupant that is not null. The cast pointer must not be
    // followed, so this works as long as the seat's own id is what gets read.
    int someone = 0;
    // The id 5 is given to a seat without an occupant: an old id in an empty seat must not count
    // as somebody sitting there.
    for (const std::uint32_t id : {c_scene_vehicle_component_seat::no_occupant, 5u, 42u})
    {
        auto& seat = seats.emplace_back(std::make_unique<c_scene_vehicle_component_seat>());
        seat->seated_id = id;
        seat->occupant = id == 5u ? nullptr : reinterpret_cast<c_scene_object_character*>(&someone);
        // The vehicle gets a bare pointer while the unique_ptr above keeps the seat, which is why
        // the teardown empties these lists.
        vehicle.seats.push_back({0, seat.get()});
    }
    ASSERT_TRUE(ops.push_vehicle_data(state, here.id));
    EXPECT_EQ(field("voxels"), "2");
    EXPECT_EQ(field("mass"), "250.0");
    EXPECT_EQ(field("simulating"), "true");
    lua_getfield(state, -1, "characters");
    lua_rawgeti(state, -1, 1);
    EXPECT_TRUE(lua_isnil(state, -1)) << "the -1 occupant leaves a gap";
    // 42 sits third but lands at index 2: the occupant with id -1 uses up index 1, and the empty
    // seat uses none. A script that stops at the first nil would miss it.
    lua_rawgeti(state, -2, 2);
    EXPECT_EQ(lua_tointeger(state, -1), 42);
    // Both values read and the characters table go, which leaves the data table on top for the
    // next field.
    lua_pop(state, 3);
    lua_getfield(state, -1, "components");
    // The table for a kind must exist even when the vehicle has no such component, so scripts can
    // index it without a test for nil.
    for (const char* key :
         {"signs", "buttons", "seats", "dials", "tanks", "batteries", "hoppers", "guns", "rope_hooks"})
    {
        lua_getfield(state, -1, key);
        EXPECT_TRUE(lua_istable(state, -1)) << key;
        lua_pop(state, 1);
    }
    // All three seats are listed, the empty one too: components describe what is built in,
    // characters who sits in it.
    lua_getfield(state, -1, "seats");
    EXPECT_EQ(luaL_len(state, -1), 3);
    // Emptied so that the check for zero after the unknown id measures that call alone.
    lua_settop(state, 0);

    EXPECT_FALSE(ops.push_vehicle_data(state, 999));
    EXPECT_EQ(lua_gettop(state), 0) << "nothing pushed for an unknown id";
}

TEST_F(ScriptVehicleOperations, DamageGoesToTheFirstBodyHoldingTheVoxel)
{
    vehicle_registry_record& here = add_vehicle({0, 0, 0}, true, 2);
    vehicle_registry_record& away = add_vehicle({50, 0, 0});
    // Three calls that must queue nothing: a vehicle that is not loaded here, a voxel that no body
    // holds, and an amount that is NaN although its voxel exists.
    ops.add_vehicle_damage(away.id, 800.0f, 0.4f, 0, 0, 0);
    ops.add_vehicle_damage(here.id, 800.0f, 0.4f, 9, 9, 9);
    ops.add_vehicle_damage(here.id, std::nanf(""), 0.4f, 1, 0, 0);
    EXPECT_TRUE(scene->damage_queues.vehicle_damage.empty());

    // Body 0 holds (0, 0, 0) only, so the search passes it and stops at body 1.
    ops.add_vehicle_damage(here.id, 800.0f, 0.4f, 1, 0, 0);
    ASSERT_EQ(scene->damage_queues.vehicle_damage.size(), 1u);
    const scene_vehicle_damage_entry& entry = scene->damage_queues.vehicle_damage.at(0);
    EXPECT_EQ(entry.vehicle_id, here.id);
    EXPECT_EQ(entry.body_index, 1u);
    EXPECT_FLOAT_EQ(entry.amount, 800.0f);
    EXPECT_FLOAT_EQ(entry.radius, 0.4f);
    // The point is relative to the body's centre of mass: voxel 1 lies at 0.25, less 0.5, which
    // gives -0.25.
    EXPECT_FLOAT_EQ(entry.local_point.x, 0.25f - 0.5f) << "a quarter metre a voxel less the centre";
}

TEST_F(ScriptVehicleOperations, RopeBetweenUnloadedVehiclesWaitsForThem)
{
    vehicle_registry_record& a = add_vehicle({0, 0, 0});
    vehicle_registry_record& b = add_vehicle({5, 0, 0});
    // One unknown end is enough to refuse the rope, and so is a length that is NaN. Neither may
    // leave a waiting record behind, as its ends could not be resolved later.
    EXPECT_FALSE(ops.spawn_vehicle_rope(nullptr, a.id, {1, 2, 3}, 999, {0, 0, 0}, 5.0f, 1));
    EXPECT_FALSE(ops.spawn_vehicle_rope(nullptr, a.id, {1, 2, 3}, b.id, {0, 0, 0}, std::nanf(""), 1));
    EXPECT_TRUE(scene->ropes.inactive.empty());

    // Also false, although a rope is kept this time: the result says whether the rope exists now,
    // and here both ends are still unloaded. Callers cannot tell a waiting rope from a refused one
    // by it.
    EXPECT_FALSE(ops.spawn_vehicle_rope(nullptr, a.id, {1, 2, 3}, b.id, {4, 5, 6}, 5000.0f, 2));
    ASSERT_EQ(scene->ropes.inactive.size(), 1u);
    const rope_record& rope = *scene->ropes.inactive.at(0);
    EXPECT_TRUE(rope.is_deferred_spawn);
    // Ends are kept as a vehicle id and a voxel, not as a place in the world, so they still hold
    // when the vehicles have moved before they load.
    EXPECT_EQ(rope.anchor_a.vehicle_id, a.id);
    EXPECT_EQ(rope.anchor_a.voxel_pos, (vx_vec3i{1, 2, 3}));
    EXPECT_EQ(rope.anchor_b.vehicle_id, b.id);
    EXPECT_EQ(rope.anchor_b.voxel_pos, (vx_vec3i{4, 5, 6}));
    EXPECT_EQ(rope.rope_type, 2u);
    EXPECT_FLOAT_EQ(rope.rope_length, rope_length_limit) << "a script's length is kept within the limit";
    // The bounds of a waiting rope are very wide, since the real position of its ends is not
    // worked out yet.
    EXPECT_EQ(rope.bounds.max.x, 50000.0);
    EXPECT_TRUE(scene->ropes.active.empty());
}

TEST_F(ScriptVehicleOperations, QueriesOfLocalEntriesAndTooltips)
{
    vehicle_registry_record& away = add_vehicle({0, 0, 0});
    vehicle_registry_record& here = add_vehicle({9, 0, 0}, true);
    // Set to the opposite of the expected answer before the first call. The return value says
    // whether the vehicle is known, and the output whether it is loaded here; the two must not be
    // mixed up.
    bool is_local = true;
    EXPECT_TRUE(ops.get_vehicle_local(away.id, is_local));
    EXPECT_FALSE(is_local);
    EXPECT_TRUE(ops.get_vehicle_local(here.id, is_local));
    EXPECT_TRUE(is_local);
    EXPECT_FALSE(ops.get_vehicle_local(999, is_local));

    // Written to the record and to the local entry. A change to only one would show a different
    // text depending on which is read.
    ops.set_vehicle_tooltip(here.id, vx_string("tip"));
    EXPECT_EQ(here.custom_tooltip, vx_string("tip"));
    EXPECT_EQ(here.entry->custom_tooltip, vx_string("tip"));
    EXPECT_EQ(ops.get_vehicle_fire_count(here.id), 0u);
    EXPECT_TRUE(ops.vehicle_exists(away.id));
    EXPECT_FALSE(ops.vehicle_exists(999));

    vx_mat4d transform;
    // Voxel (0, 0, 0) lies at 0 in the body, and taking off the centre of mass of 0.5 gives 9 -
    // 0.5 = 8.5.
    EXPECT_TRUE(ops.get_vehicle_transform(here.id, transform, {0, 0, 0}, true));
    EXPECT_NEAR(transform.translation().x, 9.0 - 0.5, 1e-6) << "the voxel's centre in the body";
    // An unheld voxel is no failure: the call still returns true and gives the vehicle's own
    // transform, so a script gets a usable place.
    EXPECT_TRUE(ops.get_vehicle_transform(here.id, transform, {7, 7, 7}, true));
    EXPECT_EQ(transform.translation(), (vx_vec3d{9, 0, 0})) << "no body holds it";
}

} // namespace
