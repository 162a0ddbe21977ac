// The hopper intake of the server tick: every hopper zone against the loose ore lumps, taking
// those of its filter inside its box (in the body's frame) while the store has room, at most a
// named number per zone and tick (the rest wait, logged); each taken lump leaves the world at once
// and its new amount goes to the remote peers. Also the machines' ore budget.
#include "definitions/c_component_definition.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "net/messages/client_to_server_requests_53_104.h"
#include "vehicle/bodies/c_vehicle_machine_islands.h"
#include "vehicle/components/c_scene_vehicle_component_steam.h"
#include "vehicle/components/vehicle_peers.h"
#include "world/environment/c_world_layers.h"
#include "world/objects/c_object_record.h"
#include "world/scene/hopper_ore_intake.h"
#include "world/scene/machine_ore_budget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

class intake_log final : public vx_log_output
{
public:
    void write(const char* text) override { lines += text; }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::string lines;
};

struct heard_level
{
    std::uint32_t vehicle_id;
    std::uint32_t body_index;
    vx_vec3i voxel;
    std::int32_t amount;
    std::uint32_t type;
};

class heard_peers final : public vehicle_peers
{
public:
    [[nodiscard]] bool is_authority() const override { return true; }
    [[nodiscard]] std::uint32_t peer_count() const override { return 2; }
    void push_hopper_level(std::uint32_t vehicle_id, std::uint32_t body_index, const vx_vec3i& voxel,
                           std::int32_t amount, std::uint32_t type) override
    {
        levels.push_back({vehicle_id, body_index, voxel, amount, type});
    }
    std::vector<heard_level> levels;
};

// A hopper whose box is the unit cube above the origin of a body turned a quarter about y and
// moved to (100, 0, 0), with lumps placed in the world.
struct intake_world
{
    intake_world()
    {
        definition.steam_component_type = static_cast<std::int32_t>(e_steam_component_type::hopper);
        hopper.set_definition(&definition);
        hopper.voxel_position = {2, 3, 4};
        hopper.ore_island = &store;
        store.capacity = 27;
        zone = layers.add_hopper_zone();
        zone->component = &hopper;
        zone->vehicle_id = 7;
        zone->body_index = 1;
        zone->box_min = {0.0, 0.0, 0.0};
        zone->box_max = {1.0, 1.0, 1.0};
        zone->body_transform.set_rotation_y(1.5707963267948966);
        zone->body_transform.set_translation({100.0, 0.0, 0.0});
    }

    // A lump of the type at the body-frame point.
    c_object_record& lump(const vx_vec3d& local, std::int32_t type = 1)
    {
        auto& record = records.emplace_back(std::make_unique<c_object_record>());
        const vx_vec3d world = zone->body_transform.transform_point(local);
        record->transform.set_translation(world);
        record->item_tracker = layers.add_item_tracker(world, type);
        record->item_tracker->record = record.get();
        return *record;
    }

    void run() { intake.run(layers, &peers, &log); }

    c_component_definition definition;
    c_scene_vehicle_component_steam hopper;
    c_vehicle_ore_island store;
    c_world_layers layers;
    vx_shared_ptr<hopper_zone> zone;
    std::vector<std::unique_ptr<c_object_record>> records;
    heard_peers peers;
    intake_log log_output;
    rate_limited_log log{log_output};
    hopper_ore_intake intake;
};

TEST(HopperOreIntake, TakesLumpsInsideItsBoxInTheBodysFrameAndTellsTheRemotePeers)
{
    struct placed
    {
        const char* what;
        vx_vec3d local;
        bool taken;
    };
    const placed cases[] = {
        {"inside", {0.5, 0.5, 0.5}, true},
        {"on the top face", {0.5, 1.0, 0.5}, true},
        {"just above the box", {0.5, 1.001, 0.5}, false},
        {"just past the far side", {1.001, 0.5, 0.5}, false},
        {"just below the box", {0.5, -0.001, 0.5}, false},
    };
    for (const placed& c : cases)
    {
        SCOPED_TRACE(c.what);
        intake_world w;
        c_object_record& record = w.lump(c.local);
        w.run();
        EXPECT_EQ(record.is_removed, c.taken);
        EXPECT_EQ(w.store.amounts[1], c.taken ? 1 : 0);
        EXPECT_EQ(record.item_tracker != nullptr, !c.taken) << "a taken lump lets its tracker go";
        ASSERT_EQ(w.peers.levels.size(), c.taken ? 1u : 0u);
        if (c.taken)
        {
            const heard_level& heard = w.peers.levels[0];
            EXPECT_EQ(heard.vehicle_id, 7u);
            EXPECT_EQ(heard.body_index, 1u);
            EXPECT_EQ(heard.voxel, (vx_vec3i{2, 3, 4}));
            EXPECT_EQ(heard.amount, 1);
            EXPECT_EQ(heard.type, 1u);
        }
    }
}

TEST(HopperOreIntake, LeavesWhatItsFilterExcludesAndStopsWhenFull)
{
    intake_world w;
    // Everything but coal.
    w.zone->ore_filter = -2;
    c_object_record& coal = w.lump({0.5, 0.5, 0.5}, 0);
    c_object_record& ore = w.lump({0.4, 0.5, 0.5}, 2);
    w.run();
    EXPECT_FALSE(coal.is_removed) << "coal lies on a hopper that excludes it";
    EXPECT_TRUE(ore.is_removed);
    EXPECT_EQ(w.store.amounts[0], 0);
    EXPECT_EQ(w.store.amounts[2], 1);

    // Full: 26 iron ore and the aluminium ore make 27; nothing more comes in.
    w.store.amounts[1] = 26;
    c_object_record& spare = w.lump({0.5, 0.5, 0.6}, 1);
    w.run();
    EXPECT_FALSE(spare.is_removed);
    EXPECT_EQ(w.store.amounts[1], 26);

    // A zone whose hopper went takes nothing.
    w.store.amounts[1] = 0;
    w.zone->component = nullptr;
    w.run();
    EXPECT_FALSE(spare.is_removed);
}

TEST(HopperOreIntake, AZoneTakesAtMostItsShareInATickAndTheRestWaits)
{
    intake_world w;
    const std::uint32_t share = hopper_ore_intake::lumps_per_zone_per_tick;
    for (std::uint32_t i = 0; i < share + 2; ++i)
        (void)w.lump({0.1 + 0.05 * i, 0.5, 0.5});
    w.run();
    EXPECT_EQ(w.intake.caught(), share);
    EXPECT_EQ(w.store.amounts[1], static_cast<std::int32_t>(share));
    EXPECT_EQ(w.intake.cap_hits(), 1u);
    EXPECT_NE(w.log_output.lines.find("took " + std::to_string(share) + " ore lumps in one tick"),
              std::string::npos)
        << w.log_output.lines;
    // Each change counted on from the last: 1, 2, ... share.
    ASSERT_EQ(w.peers.levels.size(), share);
    for (std::uint32_t i = 0; i < share; ++i)
        EXPECT_EQ(w.peers.levels[i].amount, static_cast<std::int32_t>(i + 1));
    w.run();
    EXPECT_EQ(w.intake.caught(), 2u);
    EXPECT_EQ(w.store.amounts[1], static_cast<std::int32_t>(share + 2));
    EXPECT_EQ(w.intake.cap_hits(), 1u);
}

TEST(MachineOreBudget, GrantsItsShareInEachTickAndLogsTheFirstRefusal)
{
    intake_log output;
    machine_ore_budget budget(output);
    for (std::uint32_t i = 0; i < machine_ore_requests_per_tick; ++i)
        EXPECT_TRUE(budget.take(5));
    EXPECT_FALSE(budget.take(5));
    EXPECT_FALSE(budget.take(5));
    EXPECT_EQ(budget.refused(), 2u);
    EXPECT_NE(output.lines.find("more than " + std::to_string(machine_ore_requests_per_tick) + " ore pieces"),
              std::string::npos);
    const std::size_t logged = output.lines.size();
    EXPECT_FALSE(budget.take(5));
    EXPECT_EQ(output.lines.size(), logged) << "one line a tick";
    EXPECT_TRUE(budget.take(6)) << "a new tick, a new share";
}

} // namespace
