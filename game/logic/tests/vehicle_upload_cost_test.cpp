// The upload cost model: counts read from a vehicle (touching bodies by their voxel boxes) and the
// budgets that accept what loads cheaply and refuse what stalls the tick or takes the memory.

#include "game/logic/vehicle_upload_cost.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "vehicle/scene/testing/fixture_definitions.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// `bodies` one-block bodies, the block of body b at x = b * `spacing`.
std::string cost_bodies_text(int bodies, int spacing)
{
    // Body ids start at 1 while positions start at 0: with spacing 2, body 3 (b = 2) has its block
    // at x = 4.
    std::string text = "<vehicle data_version=\"3\"><bodies>";
    for (int b = 0; b < bodies; ++b)
        text += "<body unique_id=\"" + std::to_string(b + 1) +
                "\"><components><c d=\"01_block\"><o><vp x=\"" + std::to_string(b * spacing) +
                "\"/></o></c></components></body>";
    return text + "</bodies></vehicle>";
}

struct cost_count_case
{
    const char* name;
    int bodies;
    int spacing;
    std::uint64_t touching_pairs;
};

TEST(VehicleUploadCost, TouchingPairsFollowTheBodiesVoxelBoxes)
{
    // 40 bodies on one voxel give every pair, 40 * 39 / 2 = 780. At spacing 1 the boxes are
    // neighbours, which counts as touching, so each body but the last adds one pair: 39. At
    // spacing 2 an empty voxel parts them and no pair is left.
    const cost_count_case cases[] = {
        {"OnOneVoxel", 40, 0, 40 * 39 / 2},
        {"SideBySide", 40, 1, 39},
        {"AVoxelBetween", 40, 2, 0},
    };
    for (const cost_count_case& c : cases)
    {
        c_scene_vehicle vehicle{vx_mat4d()};
        fixture_vehicles::load_text(vehicle, cost_bodies_text(c.bodies, c.spacing));
        // The byte size is given by the caller and must come back unchanged in the counts.
        const vehicle_upload_counts counts = count_vehicle_upload(vehicle, 1000);
        EXPECT_EQ(counts.bodies, static_cast<std::uint64_t>(c.bodies)) << c.name;
        EXPECT_EQ(counts.components, static_cast<std::uint64_t>(c.bodies)) << c.name;
        EXPECT_EQ(counts.touching_pairs, c.touching_pairs) << c.name;
        EXPECT_EQ(counts.data_bytes, 1000u) << c.name;
    }
}

// Counts that a row does not name keep their default values.
struct cost_budget_case
{
    const char* name;
    vehicle_upload_counts counts;
    bool accepted;
};

TEST(VehicleUploadCost, TheBudgetsAcceptCheapLoadsAndRefuseCostlyOnes)
{
    constexpr std::uint64_t mib = 1024 * 1024;
    // The rows on one voxel close in on the limit: 64 bodies make 2016 pairs and pass, 70 make
    // 2415 and fail. 1024 bodies side by side pass with 1023 pairs, so it is the pairs that cost,
    // not the bodies. Likewise 65536 plain components pass at 15 MiB, while 4096 microcontrollers
    // with 8192 links fail at the same size.
    const cost_budget_case cases[] = {
        {"RaftOf288Blocks", {.bodies = 1, .components = 288, .data_bytes = 20'000}, true},
        {"AThousandBodiesSideBySide",
         {.bodies = 1024, .components = 1024, .touching_pairs = 1023, .data_bytes = 40'000},
         true},
        {"AThousandBodiesOnOneVoxel",
         {.bodies = 1024, .components = 1024, .touching_pairs = 1024 * 1023 / 2, .data_bytes = 3'000},
         false},
        {"SixtyFourBodiesOnOneVoxel",
         {.bodies = 64, .components = 64, .touching_pairs = 64 * 63 / 2, .data_bytes = 3'000},
         true},
        {"SeventyBodiesOnOneVoxel",
         {.bodies = 70, .components = 70, .touching_pairs = 70 * 69 / 2, .data_bytes = 3'000},
         false},
        {"TheComponentCapInOneBody", {.bodies = 1, .components = 65536, .data_bytes = 15 * mib}, true},
        {"ChipsOnEveryVoxel",
         {.bodies = 1,
          .components = 4096,
          .logic_links = 8192,
          .microcontrollers = 4096,
          .data_bytes = 15 * mib},
         false},
        {"AHundredChips",
         {.bodies = 4,
          .components = 2000,
          .logic_links = 3000,
          .microcontrollers = 100,
          .touching_pairs = 6,
          .data_bytes = 2 * mib},
         true},
    };
    for (const cost_budget_case& c : cases)
    {
        // The estimate only explains a failed row; the verdict comes from
        // check_vehicle_upload_cost, where an empty string means accepted.
        const vehicle_upload_load_cost cost = estimate_vehicle_upload_load(c.counts);
        const std::string refusal = check_vehicle_upload_cost(c.counts);
        EXPECT_EQ(refusal.empty(), c.accepted)
            << c.name << ": " << cost.tick_ms << " ms, " << cost.memory_mb << " MB";
        if (!c.accepted)
        {
            EXPECT_EQ(refusal, vehicle_upload_cost_refusal) << c.name;
        }
    }
}

} // namespace
