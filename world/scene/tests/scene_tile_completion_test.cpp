// A loaded tile's completion on the authority: the debris vehicle of each static edit area spawned
// once and found again, fuel trade points linked by vehicle id and trading in batches, and open
// sea wildlife drawn from the world seed.
#include "world/scene/c_scene_tile_completion.h"

#include "engine/core/data_file.h"
#include "engine/core/random.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/tests/temp_user_folder.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_log_output.h"
#include "world/objects/c_object_record.h"
#include "world/objects/c_object_registry.h"
#include "world/scene/vehicle_registry.h"
#include "world/tiles/c_world_tiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace
{

// A log that keeps a copy of each text written to it, so tests can count the lines and search
// them.
class lines_sink final : public vx_log_output
{
public:
    void write(const char* text) override { lines.emplace_back(text); }
    [[nodiscard]] const char* name() const override { return "lines"; }
    std::vector<std::string> lines;
};

// Runs a tile's completion against a real vehicle registry, inside a temporary folder whose only
// debris file is the fuel barge. A test makes a tile record, calls spawn_debris with the shared
// context, and then looks at the registry, the edit area and the log lines.
class TileCompletion : public temp_user_folder
{
protected:
    void SetUp() override
    {
        temp_user_folder::SetUp();
        // The working folder belongs to the whole process, so the old one is kept for TearDown. It
        // has to move because the debris files are found by the relative path rom/data/debris.
        m_old = std::filesystem::current_path();
        std::filesystem::current_path(m_root);
        std::filesystem::create_directories("rom/data/debris");
        std::filesystem::copy_file(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris/fuel_barge.xml",
                                   "rom/data/debris/fuel_barge.xml");
    }
    void TearDown() override
    {
        // Leaves the temporary folder before the base class cleans up, so the process is not left
        // standing in it.
        std::filesystem::current_path(m_old);
        temp_user_folder::TearDown();
    }

    // A tile record at the cell with one static edit area naming the debris file.
    c_pseudo_data_tile& tile(std::int32_t x, std::int32_t z, const char* vehicle = "fuel_barge")
    {
        // The vector holds pointers, so the record returned stays where it is when later calls add
        // more tiles.
        auto& record = m_tiles.emplace_back(std::make_unique<c_pseudo_data_tile>(x, z));
        record->data = vx_make_owned<c_simulating_tile>(x, z);
        record->file_name = vx_string("data/tiles/island12.xml");
        auto area = vx_make_owned<c_scene_object_edit_grid>();
        area->id = vx_string("fuel_dock");
        area->is_static = true;
        area->default_vehicle = vx_string(vehicle);
        area->size = {8.0f, 4.0f, 12.0f};
        // Tiles are 1000 m apart, and the area sits 100 m along x and 40 m back along z from the
        // tile's position. Tile (2, -3) therefore puts it at (2100, 0, -3040), the grid position
        // the tests look for.
        area->transform.set_translation({x * 1000.0 + 100.0, 0.0, z * 1000.0 - 40.0});
        record->data->definition.edit_areas.push_back(std::move(area));
        return *record;
    }

    // The one edit area that tile() gave the record; a record made in another way has none and
    // must not be passed.
    c_scene_object_edit_grid& area(c_pseudo_data_tile& record)
    {
        return *record.data->definition.edit_areas.at(0);
    }

    // A fresh load of the same tile: the area forgets its vehicle, as the tile file has none.
    void reload(c_pseudo_data_tile& record)
    {
        // With the id at zero, spawn_debris cannot rely on the area and has to find the vehicle in
        // the registry or make a new one.
        area(record).spawned_static_vehicle_id = 0;
        completion.spawn_debris(record, context);
    }

    // Deletes the records that carry the removal flag, as spawn_debris only flags them and leaves
    // them in the registry. The others keep their order and their addresses, since only the owning
    // pointers move; a reference to a deleted record is no longer valid.
    void remove_flagged()
    {
        vx_ring_array<vx_owned_ptr<vehicle_registry_record>> kept;
        for (vx_owned_ptr<vehicle_registry_record>& record : registry.records)
        {
            if (record->pending_removal == 0)
                kept.push_back(std::move(record));
        }
        registry.records = std::move(kept);
    }

    std::filesystem::path m_old;
    std::vector<std::unique_ptr<c_pseudo_data_tile>> m_tiles;
    vx_fair_mutex file_lock;
    lines_sink sink;
    rate_limited_log vehicle_log{sink, 100};
    vehicle_registry registry;
    c_object_registry objects;
    // Holds references to the registry, the objects and the lock, and pointers to the two logs, so
    // it is declared after all of them. Members are built in the order they are declared.
    tile_completion_context context{registry, objects, file_lock, &sink, &vehicle_log};
    c_scene_tile_completion completion;
};

TEST(TileCompletionNames, DebrisNamesArePlain)
{
    // A plain name has 1 to 64 characters, and the accepted ones use letters, digits, an
    // underscore and a hyphen. Dots, spaces and both kinds of slash are refused, which keeps a
    // name taken from a tile file from pointing outside the debris folder.
    const std::pair<std::string, bool> cases[] = {
        {"fuel_barge", true},
        {"Barge-2", true},
        {std::string(64, 'a'), true},
        {std::string(65, 'a'), false},
        {"", false},
        {"../x", false},
        {"a/b", false},
        {"a.b", false},
        {"a b", false},
        {"a\\b", false},
    };
    for (const auto& [name, plain] : cases)
        EXPECT_EQ(debris_name_is_plain(name), plain) << name;
}

TEST_F(TileCompletion, DebrisIsSpawnedOnceFoundAgainAndReplacedWhenRemoved)
{
    c_pseudo_data_tile& record = tile(2, -3);
    completion.spawn_debris(record, context);
    ASSERT_EQ(registry.records.size(), 1u);
    vehicle_registry_record& barge = *registry.records.at(0);
    // If the spawn failed, the last log line is printed as the reason.
    EXPECT_EQ(barge.pending_removal, 0) << (sink.lines.empty() ? "" : sink.lines.back());
    EXPECT_EQ(area(record).spawned_static_vehicle_id, barge.id);
    EXPECT_EQ(barge.edit_grid_id.view(), "fuel_dock");
    // The place of the edit area in the world, stored apart from the vehicle's own transform. It
    // stays the same when the vehicle is moved, so a later load can match the record by it.
    EXPECT_EQ(barge.edit_grid_position, (vx_vec3d{2100.0, 0.0, -3040.0}));
    EXPECT_EQ(barge.is_static, 1);
    EXPECT_EQ(barge.on_map, 0);
    EXPECT_EQ(barge.player_created, 0);
    EXPECT_EQ(barge.is_editable, 0);
    EXPECT_EQ(barge.is_invulnerable, 0);
    EXPECT_EQ(barge.is_render_vehicle, 1);
    // Copied because the last step below destroys the record that `barge` refers to.
    const std::uint32_t first_id = barge.id;

    // The steps run in order on the same registry, each starting from what the one before left.
    // `same_id` compares with the vehicle of the very first load.
    struct step
    {
        const char* what;
        std::function<void()> change;
        std::uint32_t records;
        bool same_id;
    };
    const step steps[] = {
        {"towed far away, found again by its grid position",
         [&] {
             // Moves only the transform, about 12 km away, and leaves the grid position alone. A
             // search by where the vehicle is now would miss it and spawn a second one.
             registry.records.at(0)->transform.set_translation({9000.0, 0.0, 9000.0});
         },
         1, true},
        {"a plain reload finds it", [] {}, 1, true},
        {"its record removed, a new one is spawned", [&] { registry.records.destroy(); }, 1, false},
    };
    for (const step& s : steps)
    {
        s.change();
        reload(record);
        EXPECT_EQ(registry.records.size(), s.records) << s.what;
        // Stops the test before the lookup of the first record below if the registry is empty.
        ASSERT_GE(registry.records.size(), 1u) << s.what;
        EXPECT_EQ(area(record).spawned_static_vehicle_id == first_id, s.same_id) << s.what;
        EXPECT_EQ(area(record).spawned_static_vehicle_id, registry.records.at(0)->id) << s.what;
    }
}

TEST_F(TileCompletion, DuplicatesBeyondTheFirstStaticOneAreRemoved)
{
    c_pseudo_data_tile& record = tile(0, 0);
    // Adds a record by hand with the edit area's id, as if it came from an earlier load. The id is
    // returned by value, so the caller keeps no reference into the registry.
    const auto add = [&](std::uint8_t is_static, const vx_vec3d& grid)
    {
        vehicle_registry_record& r = registry.add_record(vx_mat4d{});
        r.edit_grid_id = vx_string("fuel_dock");
        r.edit_grid_position = grid;
        r.is_static = is_static;
        return r.id;
    };
    const std::uint32_t first = add(1, {100.0, 0.0, -40.0});
    add(1, {100.0, 0.0, -40.0});
    add(0, {100.0, 0.0, -40.0});
    // Outside the tile's square: not a match.
    add(1, {700.0, 0.0, -40.0});
    // Of the four, the first static match is kept and the second flagged. The third is not static
    // and the fourth lies outside the square, so neither is touched.
    completion.spawn_debris(record, context);
    // No vehicle was spawned, because a match was found, and the duplicate is still there: it is
    // flagged, not erased.
    ASSERT_EQ(registry.records.size(), 4u);
    EXPECT_EQ(registry.records.at(0)->pending_removal, 0);
    EXPECT_EQ(registry.records.at(1)->pending_removal, 1);
    EXPECT_EQ(registry.records.at(2)->pending_removal, 0);
    EXPECT_EQ(registry.records.at(3)->pending_removal, 0);
    EXPECT_EQ(area(record).spawned_static_vehicle_id, first);
}

TEST_F(TileCompletion, BadOrMissingDebrisFiles)
{
    struct bad_case
    {
        const char* name;
        std::uint32_t records;
        bool flagged;
        std::size_t log_lines;
    };
    // A plain name without a file gets its record first, which is then flagged when loading fails.
    // A name that is not plain is refused before a record is made. Either way exactly one line is
    // logged.
    const bad_case cases[] = {
        {"missing_barge", 1, true, 1},
        {"../x", 0, false, 1},
        {"x/../../etc", 0, false, 1},
    };
    for (const bad_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty registry and log, so the counts below are its own.
        registry.records.destroy();
        sink.lines.clear();
        c_pseudo_data_tile& record = tile(0, 0, c.name);
        completion.spawn_debris(record, context);
        ASSERT_EQ(registry.records.size(), c.records);
        EXPECT_EQ(sink.lines.size(), c.log_lines);
        if (c.records == 0)
        {
            // The refused area keeps no vehicle, and the log line names the area so that the
            // tile's author can find it.
            EXPECT_EQ(area(record).spawned_static_vehicle_id, 0u);
            EXPECT_NE(sink.lines.back().find("edit area \"fuel_dock\""), std::string::npos)
                << sink.lines.back();
            continue;
        }
        EXPECT_EQ(registry.records.at(0)->pending_removal, c.flagged ? 1 : 0);
        // The area points at the record even though it is flagged.
        EXPECT_EQ(area(record).spawned_static_vehicle_id, registry.records.at(0)->id);
        // Once the flagged record is gone, a later load tries again.
        remove_flagged();
        // The file is still missing, so the new attempt ends with one record again.
        reload(record);
        EXPECT_EQ(registry.records.size(), 1u);
    }
}

TEST_F(TileCompletion, TradePointsLinkToTheNearestStaticVehicleWithin100Metres)
{
    // Built without tile data: linking needs only the trade points and the registry.
    c_pseudo_data_tile record(0, 0);
    tile_trade_point point;
    point.position = {0.0, 0.0, 0.0};
    record.trade_points.push_back(point);
    struct link_case
    {
        const char* what;
        vx_vec3d position;
        std::uint8_t is_static;
        bool linked;
    };
    // The distance is measured flat and must be below 100. The vehicle 500 m up counts as 99 m
    // away, while (60, 80) gives √(3600 + 6400) = 100 and is just too far.
    const link_case cases[] = {
        {"150 m away", {150.0, 0.0, 0.0}, 1, false},
        {"99 m away, 500 m up", {0.0, 500.0, 99.0}, 1, true},
        {"40 m away but not static", {40.0, 0.0, 0.0}, 0, false},
        {"100 m away exactly", {60.0, 0.0, 80.0}, 1, false},
    };
    for (const link_case& c : cases)
    {
        registry.records.destroy();
        // Only the id is cleared, not `linked`. The third case follows one that linked, so it also
        // shows that link_trade_points takes the mark back when it finds nothing.
        record.trade_points.at(0).vehicle_id = 0;
        vehicle_registry_record& r = registry.add_record(vx_mat4d{});
        r.transform.set_translation(c.position);
        r.is_static = c.is_static;
        completion.link_trade_points(record, registry);
        EXPECT_EQ(record.trade_points.at(0).linked, c.linked) << c.what;
        EXPECT_EQ(record.trade_points.at(0).vehicle_id, c.linked ? r.id : 0u) << c.what;
    }
}

// A fixture tank and a recorder of the batches, applied to the tank the way the server's own
// client applies them.
struct trade_world
{
    vehicle_registry registry;
    // Body index 0 and tank index 0, then the capacity and the amount held.
    tile_trade_tank tank{0, 0, 1000.0f, 0.0f};
    bool tank_present = true;
    std::int32_t balance = 20000;
    struct sent
    {
        float amount;
        std::int32_t cost;
    };
    std::vector<sent> events;
    c_pseudo_data_tile record{0, 0};

    // Builds what the trade code sees of this world. The balance is copied in, so a batch applied
    // during the tick changes only the world's own figure; callers therefore build a new context
    // every tick. The callbacks hold `this`, so the context must not outlive the world.
    tile_trade_context context(bool infinite_fuel)
    {
        tile_trade_context trade{registry};
        // Answers for any vehicle id and hands out a copy. The trade code cannot fill the tank
        // itself; the amount changes only in apply_due.
        trade.find_tank = [this](std::uint32_t) -> std::optional<tile_trade_tank>
        {
            if (!tank_present)
                return std::nullopt;
            return tank;
        };
        trade.balance = balance;
        trade.infinite_fuel = infinite_fuel;
        // Recorded before it is applied, so `events` lists all that was sent even if it never
        // arrives. With no delay, the batch is applied and reported back while the trade code that
        // sent it is still running.
        trade.send = [this](const tile_trade_point&, const tile_trade_batch& batch)
        {
            events.push_back({batch.amount, batch.cost});
            unapplied.push_back({batch, apply_delay});
            apply_due();
        };
        return trade;
    }

    // The server's own client applies each event after `apply_delay` ticks (0: as it is sent) and
    // tells the trade.
    void apply_due()
    {
        // Batches are applied strictly in the order sent. Within a test they share one delay, so
        // the first is also the first to fall due and the loop may stop at one that still waits.
        while (!unapplied.empty() && unapplied.front().second == 0)
        {
            // A copy, since the entry is erased before the batch is used.
            const tile_trade_batch batch = unapplied.front().first;
            unapplied.erase(unapplied.begin());
            // Selling gives a negative amount and a negative cost, so the same two lines drain the
            // tank and raise the balance.
            tank.amount += batch.amount;
            balance -= batch.cost;
            // Stays null in a test that does not set it; the batch is then applied without telling
            // the trade.
            if (completion != nullptr)
                completion->note_trade_applied(batch.vehicle_id, batch.body_index, batch.tank_index,
                                               batch.amount, batch.cost);
        }
    }
    // Ends a tick: counts each wait down and applies what is due. A batch sent with a delay of 1
    // is thus applied at the end of the tick that sent it, before the next update.
    void next_tick()
    {
        for (auto& waiting : unapplied)
            waiting.second = waiting.second > 0 ? waiting.second - 1 : 0;
        apply_due();
    }

    // Adds a static vehicle and a trade point already linked to it, so the trade tests need no
    // call to link_trade_points.
    tile_trade_point& point(bool selling, float rate)
    {
        vehicle_registry_record& r = registry.add_record(vx_mat4d{});
        r.is_static = 1;
        tile_trade_point p;
        p.selling = selling;
        p.rate = rate;
        p.vehicle_id = r.id;
        p.linked = true;
        record.trade_points.push_back(p);
        return record.trade_points.at(record.trade_points.size() - 1);
    }

    // Updates the points of the world's own record for the given ticks. The completion is
    // remembered first, so that batches applied along the way are reported to it. Stopped tiles
    // are not flushed here; tests that need that have their own loop.
    void run(c_scene_tile_completion& trade_completion, std::uint32_t ticks, bool infinite_fuel = false)
    {
        completion = &trade_completion;
        for (std::uint32_t t = 0; t < ticks; ++t)
        {
            tile_trade_context trade = context(infinite_fuel);
            trade_completion.update_trade_points(record, trade);
            next_tick();
        }
    }

    std::uint32_t apply_delay = 0;
    std::vector<std::pair<tile_trade_batch, std::uint32_t>> unapplied;
    c_scene_tile_completion* completion = nullptr;
};

TEST(TileTrade, BatchesCarryWhatThePerTickRuleMoves)
{
    struct trade_case
    {
        const char* what;
        bool selling;
        float capacity;
        float amount;
        std::int32_t balance;
        bool infinite_fuel;
        std::uint32_t ticks;
        std::size_t events;
        // Sums over every event.
        float moved;
        std::int32_t cost;
    };
    // The amount moved in one tick. At a rate of 1 each such tick costs 1, so a sum of costs is
    // also a number of ticks.
    const float q = 0.1f;
    // A batch closes after 60 ticks or when the trade stops. 600 ticks make ten batches of 6.0. A
    // room of 12.55 takes 125 ticks, sent as 60 + 60 + 5: at 12.5 only 0.05 is left, less than one
    // step. Selling from 5.05 ends the same way after 50 ticks, in a single batch.
    const trade_case cases[] = {
        {"600 ticks of filling", false, 1000.0f, 0.0f, 20000, false, 600, 10, 600 * q, 600},
        {"idle: a full tank", false, 1000.0f, 1000.0f, 20000, false, 600, 0, 0.0f, 0},
        {"buying stops once the room is not above q", false, 12.55f, 0.0f, 20000, false, 600, 3, 125 * q,
         125},
        {"selling stops once the amount is not above q", true, 1000.0f, 5.05f, 20000, false, 600, 1, -50 * q,
         -50},
        {"infinite fuel costs nothing", false, 1000.0f, 0.0f, 20000, true, 120, 2, 120 * q, 0},
        {"a zero balance buys nothing", false, 1000.0f, 0.0f, 0, false, 120, 0, 0.0f, 0},
        {"a balance of 30 buys 30 ticks", false, 1000.0f, 0.0f, 30, false, 120, 1, 30 * q, 30},
    };
    for (const trade_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        trade_world world;
        world.tank = {0, 0, c.capacity, c.amount};
        world.balance = c.balance;
        world.point(c.selling, 1.0f);
        c_scene_tile_completion completion;
        world.run(completion, c.ticks, c.infinite_fuel);
        EXPECT_EQ(world.events.size(), c.events);
        float moved = 0.0f;
        std::int32_t cost = 0;
        for (const trade_world::sent& e : world.events)
        {
            moved += e.amount;
            cost += e.cost;
            // No batch carries more than 60 ticks' worth, whichever way the fluid flows.
            EXPECT_LE(std::fabs(e.amount), 60.0f * q + 1e-4f);
            // With infinite fuel the cost is zero and cannot be divided by. When selling, both
            // values are negative and the ratio is still q.
            if (e.cost != 0)
            {
                EXPECT_NEAR(e.amount / static_cast<float>(e.cost), q, 1e-4f);
            }
        }
        // The sum of many floats is compared with some room; the cost is whole and must match
        // exactly.
        EXPECT_NEAR(moved, c.moved, 1e-3f);
        EXPECT_EQ(cost, c.cost);
        EXPECT_LE(world.tank.amount, c.capacity + 1e-4f);
        EXPECT_GE(world.tank.amount, -1e-4f);
    }
}

// The server's own client may apply its events many ticks late on a loaded machine: what was sent
// and not yet applied counts, so the tank is not overfilled and no money is spent twice; a batch
// never applied stops counting after its limit.
TEST(TileTrade, BatchesNotYetAppliedCountAsMoved)
{
    struct late_case
    {
        const char* what;
        bool selling;
        float amount;
        std::int32_t balance;
        std::uint32_t delay;
        std::uint32_t ticks;
        float moved;
        std::int32_t cost;
    };
    const float q = 0.1f;
    // With a delay of 200 all three batches are on their way before the first arrives. The tank
    // still reads 0 then, although 12.5 is already sent. In the same way the balance of 30 still
    // reads 30 after all of it is spent, so the trade has to subtract what is in flight.
    const late_case cases[] = {
        {"filling, applied a tick late", false, 0.0f, 20000, 1, 600, 125 * q, 125},
        {"filling, applied 30 ticks late", false, 0.0f, 20000, 30, 600, 125 * q, 125},
        {"filling, applied 200 ticks late", false, 0.0f, 20000, 200, 800, 125 * q, 125},
        {"draining, applied 90 ticks late", true, 5.05f, 20000, 90, 600, -50 * q, -50},
        {"a balance of 30, applied 90 ticks late", false, 0.0f, 30, 90, 600, 30 * q, 30},
    };
    for (const late_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A real set of tiles is used because flush_stopped_tiles walks them; the tile stays in
        // state 1 while it trades.
        c_world_tiles tiles;
        c_pseudo_data_tile* record = tiles.create_tile(1, 1);
        ASSERT_NE(record, nullptr);
        record->state = 1;
        trade_world world;
        world.tank = {0, 0, 12.55f, c.amount};
        world.balance = c.balance;
        world.apply_delay = c.delay;
        world.point(c.selling, 1.0f);
        // world.point filled the world's own record, so its points are copied to the tile that is
        // updated below. The copy there is the one that counts from now on.
        record->trade_points = world.record.trade_points;
        c_scene_tile_completion completion;
        // Set by hand, as world.run is not used. Without it no batch would be reported as applied
        // and the amounts in flight would not go down.
        world.completion = &completion;
        for (std::uint32_t t = 0; t < c.ticks; ++t)
        {
            tile_trade_context trade = world.context(false);
            completion.update_trade_points(*record, trade);
            // Called each tick after the update; while the tile is in state 1 it must not disturb
            // the open batch.
            completion.flush_stopped_tiles(tiles, trade);
            world.next_tick();
            // Checked in every tick, since a tank overfilled for a moment could look right again
            // at the end.
            ASSERT_LE(world.tank.amount, world.tank.capacity + 1e-4f) << "tick " << t;
            ASSERT_GE(world.tank.amount, -1e-4f) << "tick " << t;
            ASSERT_GE(world.balance, 0) << "tick " << t;
        }
        float moved = 0.0f;
        std::int32_t cost = 0;
        for (const trade_world::sent& e : world.events)
        {
            moved += e.amount;
            cost += e.cost;
        }
        EXPECT_NEAR(moved, c.moved, 1e-3f);
        EXPECT_EQ(cost, c.cost);
        // Every batch has been applied and reported by now, so what was sent and what was noted
        // cancel out. The two zeros are the body and tank index of the world's tank.
        EXPECT_NEAR(completion.in_flight_amount(record->trade_points.at(0).vehicle_id, 0, 0), 0.0f, 1e-6f);
        EXPECT_EQ(completion.in_flight_cost(), 0);
    }

    // Never applied: the point waits, then goes on once the batch is taken as lost.
    c_world_tiles tiles;
    c_pseudo_data_tile* record = tiles.create_tile(1, 1);
    ASSERT_NE(record, nullptr);
    record->state = 1;
    trade_world world;
    world.tank = {0, 0, 12.55f, 0.0f};
    // Far longer than the ticks run below, so no batch arrives.
    world.apply_delay = 1000000;
    world.point(false, 1.0f);
    record->trade_points = world.record.trade_points;
    c_scene_tile_completion completion;
    world.completion = &completion;
    const auto run = [&](std::uint64_t ticks)
    {
        for (std::uint64_t t = 0; t < ticks; ++t)
        {
            tile_trade_context trade = world.context(false);
            completion.update_trade_points(*record, trade);
            completion.flush_stopped_tiles(tiles, trade);
            world.next_tick();
        }
    };
    // Within the limit the point sends 60 + 60 + 5 ticks' worth, and then takes the tank as full
    // although it still reads 0.
    run(c_scene_tile_completion::trade_in_flight_ticks);
    const std::size_t waited = world.events.size();
    EXPECT_EQ(waited, 3u);
    // The first batch went out after about 60 ticks, so its limit ends within these 200. Its
    // amount no longer counts, the tank has room again and a new batch follows.
    run(200);
    EXPECT_GT(world.events.size(), waited);
}

TEST(TileTrade, ADespawnedVehicleUnlinksThePointAndSendsWhatMoved)
{
    trade_world world;
    world.point(false, 1.0f);
    c_scene_tile_completion completion;
    // Half of a batch's 60 ticks, so the amount is still being gathered and nothing has been sent.
    world.run(completion, 30);
    EXPECT_TRUE(world.events.empty());
    world.registry.records.destroy();
    // One update without the vehicle is enough: it sends the 30 ticks gathered so far and unlinks
    // the point.
    world.run(completion, 1);
    ASSERT_EQ(world.events.size(), 1u);
    EXPECT_EQ(world.events[0].cost, 30);
    EXPECT_FALSE(world.record.trade_points.at(0).linked);
    EXPECT_EQ(world.record.trade_points.at(0).vehicle_id, 0u);
    // As long as a whole batch, and still nothing is sent for a point without a vehicle.
    world.run(completion, 60);
    EXPECT_EQ(world.events.size(), 1u);
}

TEST(TileTrade, ATileThatStopsSimulatingSendsItsBatch)
{
    c_world_tiles tiles;
    c_pseudo_data_tile* record = tiles.create_tile(1, 1);
    ASSERT_NE(record, nullptr);
    record->state = 1;
    trade_world world;
    world.point(false, 1.0f);
    record->trade_points = world.record.trade_points;
    c_scene_tile_completion completion;
    // Twenty ticks leave the batch open, and the flush in each of them finds the tile still in
    // state 1.
    for (int t = 0; t < 20; ++t)
    {
        tile_trade_context trade = world.context(false);
        completion.update_trade_points(*record, trade);
        completion.flush_stopped_tiles(tiles, trade);
    }
    EXPECT_TRUE(world.events.empty());
    // Leaves the simulating state. The flush alone must send the batch, as the points of such a
    // tile get no further update.
    record->state = 3;
    tile_trade_context trade = world.context(false);
    completion.flush_stopped_tiles(tiles, trade);
    ASSERT_EQ(world.events.size(), 1u);
    EXPECT_EQ(world.events[0].cost, 20);
}

TEST(TileTrade, RatesFollowTheDistanceToTheRefinery)
{
    c_world_tiles tiles;
    c_pseudo_data_tile* refinery = tiles.create_tile(3, 4);
    // The file name marks this tile as the refinery, so it has to be set before the rates are
    // worked out.
    refinery->file_name = vx_string("data/tiles/island_36_oil_refinery.xml");
    // Ten tiles from the refinery along x, which is 10 km.
    c_pseudo_data_tile* far = tiles.create_tile(13, 4);
    const auto add = [](c_pseudo_data_tile& record, std::uint32_t kind, bool selling)
    {
        tile_trade_point point;
        point.position = {record.x * 1000.0, 0.0, record.z * 1000.0};
        point.fluid_kind = kind;
        point.selling = selling;
        record.trade_points.push_back(point);
    };
    add(*refinery, 2, true);
    add(*far, 2, true);
    add(*far, 1, false);
    add(*far, 5, true);
    tiles.update_trade_rates();
    // At the refinery the selling rate is the full 0.25. Ten tiles away the same kind brings a
    // third of it, so the factor there is 3.
    EXPECT_FLOAT_EQ(refinery->trade_points.at(0).rate, 0.25f);
    EXPECT_FLOAT_EQ(far->trade_points.at(0).rate, 0.25f / 3.0f);
    // Distance works the other way for buying: this rate is not divided but comes to 3.0, while
    // the selling rate below it is 2.0 divided by 3.
    EXPECT_FLOAT_EQ(far->trade_points.at(1).rate, 3.0f);
    EXPECT_FLOAT_EQ(far->trade_points.at(2).rate, 2.0f / 3.0f);
}

// Wildlife of a tile with no definition flags: the open sea at (x, z).
struct wildlife_world
{
    vehicle_registry registry;
    c_object_registry objects;
    vx_fair_mutex lock;
    c_scene_tile_completion completion;

    // Removed animals stay in the registry with a mark, so they are skipped here. The pointers are
    // borrowed from the registry, which keeps the records.
    std::vector<c_object_record*> animals() const
    {
        std::vector<c_object_record*> found;
        for (const vx_owned_ptr<c_object_record>& record : objects.records())
        {
            if (record->type == dynamic_object_type_animal && !record->is_removed)
                found.push_back(record.get());
        }
        return found;
    }

    // Does one load of a tile. The tile record is new each time and gone on return, while the
    // animals stay in `objects` and the completion is kept, so calling this again for the same
    // cell is a repeated load.
    void load(std::int32_t x, std::int32_t z, std::uint32_t seed, bool sharks, bool island = false,
              bool megalodon = false, double floor = -50.0)
    {
        c_pseudo_data_tile record(x, z);
        record.data = vx_make_owned<c_simulating_tile>(x, z);
        record.data->definition.is_island = island;
        // Every cell gets the same depth, so the result does not depend on which cell an animal
        // falls in.
        for (c_sea_floor_cell& cell : record.data->cells)
            cell.centre_offset = floor;
        tile_completion_context context{registry, objects, lock};
        context.sharks = sharks;
        context.megalodon = megalodon;
        context.world_seed = seed;
        completion.add_wildlife(record, context);
    }
};

TEST(TileWildlife, WhalesNeedZAbove64AndSharksTheOpenSea)
{
    struct wildlife_case
    {
        const char* what;
        std::int32_t z;
        bool sharks;
        bool island;
        std::int32_t kind;
        bool may_appear;
    };
    // Kind 0 is the shark and kind 1 the whale. z 64 and 65 lie on either side of the limit, and
    // each case that may appear has one that differs from it by a single condition.
    const wildlife_case cases[] = {
        {"z 64: never whales", 64, false, false, 1, false},
        {"z 65: whales come", 65, false, false, 1, true},
        {"sharks in the open sea", 0, true, false, 0, true},
        {"no sharks at an island", 0, true, true, 0, false},
        {"no whales at an island", 65, false, true, 1, false},
    };
    for (const wildlife_case& c : cases)
    {
        wildlife_world world;
        std::uint32_t seen = 0;
        // One tile may well bring nothing, so a thousand are loaded to make the animals show up.
        // The seed is fixed, which gives the same result on every run.
        for (std::int32_t x = -500; x < 500; ++x)
        {
            world.load(x, c.z, 7, c.sharks, c.island);
            for (c_object_record* animal : world.animals())
            {
                // The same tiles can bring other kinds, which belong to other cases.
                if (animal->animal_type != c.kind)
                    continue;
                // animals() covers the whole registry, so one from an earlier tile may be counted
                // again. Only whether the count is zero matters below.
                ++seen;
                const vx_vec3d at = animal->transform.translation();
                // Only z is compared: an animal found here may belong to a tile with another x.
                // Half a tile is 500 m.
                EXPECT_LT(std::fabs(at.z - c.z * 1000.0), 500.0 + 1e-6) << c.what;
                EXPECT_DOUBLE_EQ(at.y, c.kind == 0 ? -10.0 : -50.0) << c.what;
                EXPECT_GE(animal->animal_scale, 0.5f) << c.what;
                EXPECT_LE(animal->animal_scale, 2.0f) << c.what;
            }
        }
        EXPECT_EQ(seen > 0, c.may_appear) << c.what << ": " << seen;
    }
}

TEST(TileWildlife, AKrakenNeedsTheSeaFloorBelow150MetresAndAMegalodonTheOpenSea)
{
    struct deep_case
    {
        const char* what;
        double floor;
        bool island;
        std::int32_t kind;
        float scale;
        double y;
        bool may_appear;
    };
    // The floor must lie below -150, so -150 itself is not enough. The megalodon shares kind 0
    // with the sharks and is told apart by its scale of 11; sharks are switched off here, so each
    // animal of that kind must have it.
    const deep_case cases[] = {
        {"kraken at -151 m", -151.0, false, 4, 1.0f, -100.0, true},
        {"no kraken at -150 m", -150.0, false, 4, 1.0f, -100.0, false},
        {"megalodon in the open sea", -50.0, false, 0, 11.0f, -50.0, true},
        {"no megalodon at an island", -50.0, true, 0, 11.0f, -50.0, false},
    };
    for (const deep_case& c : cases)
    {
        wildlife_world world;
        // The megalodon is allowed in the kraken cases too, so the loop below has to sort by kind.
        // Three thousand tiles are loaded first and the animals counted once.
        for (std::int32_t x = -1500; x < 1500; ++x)
            world.load(x, 0, 5, false, c.island, true, c.floor);
        std::uint32_t seen = 0;
        for (const c_object_record* animal : world.animals())
        {
            if (animal->animal_type != c.kind)
                continue;
            ++seen;
            EXPECT_EQ(animal->animal_scale, c.scale) << c.what;
            EXPECT_DOUBLE_EQ(animal->transform.translation().y, c.y) << c.what;
        }
        EXPECT_EQ(seen > 0, c.may_appear) << c.what << ": " << seen;
    }
}

TEST(TileWildlife, TheSameSeedGivesTheSameAnimalsAndRepeatedLoadsStayBounded)
{
    // Each run has a world of its own, so nothing carries over from the one before. The positions
    // are listed in registry order and compared exactly, so the order of the draws matters as
    // well.
    const auto run = [](std::uint32_t seed)
    {
        wildlife_world world;
        std::vector<vx_vec3d> positions;
        for (std::int32_t x = -60; x < 60; ++x)
            world.load(x, 70, seed, true);
        for (const c_object_record* animal : world.animals())
            positions.push_back(animal->transform.translation());
        return positions;
    };
    const std::vector<vx_vec3d> a = run(11);
    // Two empty lists would be equal and prove nothing.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, run(11));
    EXPECT_NE(a, run(12));

    // A tile no player comes near, loaded again and again: the earlier load's animals go.
    wildlife_world world;
    for (int load = 0; load < 400; ++load)
    {
        world.load(5, 70, 3, true);
        // If each load left its animals behind, their number would pass the limit of a single load
        // before long.
        EXPECT_LE(world.animals().size(), c_scene_tile_completion::wildlife_per_load);
    }
}

TEST(TileWildlife, OnlyLeftoversOfEarlierLoadsGoWhenTheTileLoadsAgain)
{
    // A stored animal goes only if it came from the save, belongs to no mission, has state 0 and
    // lies in the tile's square. Each other case breaks at least one of these. The last one stands
    // half a metre inside the corner, so it is kept for being fresh and not for its place.
    struct stored_case
    {
        const char* what;
        bool from_save;
        bool is_mission;
        std::int32_t state;
        vx_vec3d position;
        bool goes;
    };
    // Tile (5, 70) spans x 4500..5500 and z 69500..70500.
    const stored_case cases[] = {
        {"a saved wild shark", true, false, 0, {5200.0, -10.0, 70100.0}, true},
        {"a saved mission shark", true, true, 0, {5200.0, -10.0, 70100.0}, false},
        {"a saved shark that is live", true, false, 4, {5200.0, -10.0, 70100.0}, false},
        {"a saved shark in the next tile", true, false, 0, {5600.0, -10.0, 70100.0}, false},
        {"a script's fresh shark", false, false, 0, {5200.0, -3.0, 70100.0}, false},
        {"a script's fresh shark at the tile's edge", false, false, 0, {4500.5, -3.0, 69500.5}, false},
    };
    wildlife_world world;
    // Makes a shark of scale 1 for the case. The record stays in the registry after it is marked
    // removed, so the pointer can be used through all the loads below.
    const auto add = [&](const stored_case& c)
    {
        vx_mat4d transform;
        transform.set_translation(c.position);
        c_object_record* record = world.objects.create_animal_record(transform, 0, 1.0f);
        record->is_mission = c.is_mission;
        record->state = c.state;
        return record;
    };
    std::vector<std::pair<const c_object_record*, const stored_case*>> stored;
    for (const stored_case& c : cases)
        if (c.from_save)
            stored.emplace_back(add(c), &c);
    // The order matters: the counter as it stands here divides the saved records, added above,
    // from the fresh ones added below. Adding a fresh one earlier would make it count as saved.
    world.completion.note_saved_records(world.objects.object_counter());
    for (const stored_case& c : cases)
        if (!c.from_save)
            stored.emplace_back(add(c), &c);
    // Gives the case a record was made for, or null for an animal that a load brought.
    const auto expected = [&](const c_object_record* record) -> const stored_case*
    {
        const auto found =
            std::find_if(stored.begin(), stored.end(), [&](const auto& s) { return s.first == record; });
        return found != stored.end() ? found->second : nullptr;
    };

    // Loaded again and again: what each load made goes at the next; the records above go or
    // stay at the first load and for good.
    std::vector<std::uint32_t> made_before;
    for (int load = 0; load < 200; ++load)
    {
        world.load(5, 70, 3, true);
        std::vector<std::uint32_t> made;
        for (const vx_owned_ptr<c_object_record>& record : world.objects.records())
        {
            if (const stored_case* c = expected(record.get()))
            {
                // Checked after every load, so a record that is to stay must outlast all 200 and
                // one that went must not come back.
                EXPECT_EQ(record->is_removed, c->goes) << c->what << ", load " << load;
                continue;
            }
            // An animal of an earlier load must be gone by now, while one that this load made must
            // still be there.
            const bool earlier =
                std::find(made_before.begin(), made_before.end(), record->id) != made_before.end();
            EXPECT_EQ(record->is_removed, earlier) << "animal " << record->id << ", load " << load;
            if (!record->is_removed)
                made.push_back(record->id);
        }
        // Added only after the loop, so that this load's own animals do not count as earlier ones
        // while they are checked.
        made_before.insert(made_before.end(), made.begin(), made.end());
    }
    // Without any wildlife, the checks on earlier animals would have passed without testing
    // anything.
    EXPECT_FALSE(made_before.empty()) << "the tile never brought wildlife";
}

} // namespace
