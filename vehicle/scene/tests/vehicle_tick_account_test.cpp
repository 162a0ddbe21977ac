// The account of a vehicle's cost against its share of the tick, on vehicles loaded from text: a
// light vehicle steps every tick and is never named; one that holds too much steps less often; one
// whose contacts put it far over is put to sleep; each heavy one gets exactly one line.

#include "vehicle/scene/c_scene_vehicle.h"
#include "vehicle/scene/testing/fixture_definitions.h"
#include "vehicle/scene/vehicle_tick_account.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{

// One body of `count` parts of the definition in a row.
std::string account_parts_text(const char* definition, int count)
{
    std::string text = R"(<vehicle data_version="3"><bodies><body><components>)";
    for (int i = 0; i < count; ++i)
        text += std::string("<c d=\"") + definition + "\"><o><vp x=\"" + std::to_string(i % 100) + "\" z=\"" +
                std::to_string(i / 100) + "\"/></o></c>";
    return text + "</components></body></bodies></vehicle>";
}

vehicle_held_parts loaded_parts(const std::string& text)
{
    c_scene_vehicle vehicle{vx_mat4d()};
    vehicle.vehicle_id = 3;
    vehicle_load_inputs inputs;
    inputs.definitions = &fixture_vehicles::definitions();
    inputs.data =
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    vehicle.load_from_data(inputs);
    EXPECT_FALSE(vehicle.load_failed);
    return vehicle.held_parts();
}

struct account_case
{
    const char* name;
    const char* definition;
    int count;
    // Contact points of every tick.
    std::uint32_t contacts;
    vehicle_tick_account::e_state state;
    std::uint32_t interval;
    const char* line_end;
};

TEST(VehicleTickAccount, OnlyAVehicleOverItsShareStepsLessOftenOrSleepsWithOneLine)
{
    const account_case cases[] = {
        {"four wheels on the ground", "fixture_wheel", 4, 16, vehicle_tick_account::e_state::every_tick, 1,
         ""},
        {"the most wheels a vehicle may hold", "fixture_wheel", 1024, 0,
         vehicle_tick_account::e_state::less_often, 2, "it steps once every 2 ticks"},
        {"the same wheels packed against each other", "fixture_wheel", 1024, 4000,
         vehicle_tick_account::e_state::asleep, 1, "it is put to sleep"},
        {"connectors up to their cap", "fixture_connector", 256, 0, vehicle_tick_account::e_state::every_tick,
         1, ""},
    };
    for (const account_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vehicle_tick_account account;
        account.set_held(loaded_parts(account_parts_text(c.definition, c.count)), vehicle_tick_share_default);
        std::uint32_t steps = 0;
        std::uint32_t lines = 0;
        std::string line;
        constexpr std::uint32_t ticks = 120;
        for (std::uint64_t tick = 0; tick < ticks; ++tick)
        {
            steps += account.note_tick(tick, 3, c.contacts) ? 1 : 0;
            if (account.take_change())
            {
                ++lines;
                line = account.describe();
            }
        }
        EXPECT_EQ(account.state(), c.state);
        EXPECT_EQ(lines, c.state == vehicle_tick_account::e_state::every_tick ? 0u : 1u) << line;
        if (c.state == vehicle_tick_account::e_state::every_tick)
        {
            EXPECT_EQ(steps, ticks);
            continue;
        }
        EXPECT_NE(line.find("over its share of the tick (4096)"), std::string::npos) << line;
        EXPECT_NE(line.find(std::to_string(c.count) + " wheels"), std::string::npos) << line;
        EXPECT_TRUE(line.ends_with(c.line_end)) << line;
        if (c.state == vehicle_tick_account::e_state::less_often)
            EXPECT_EQ(steps, ticks / c.interval);
        else
            // It stepped until its contacts had been over for a few ticks in a row, then never.
            EXPECT_LE(steps, 2 * vehicle_tick_account::over_ticks_limit);
    }
}

TEST(VehicleTickAccount, ContactsThatRiseLateLeadToOneMoreLineAndFarOverToSleepAtOnce)
{
    vehicle_held_parts parts;
    parts.sprung_wheels = 600;
    vehicle_tick_account account;
    account.set_held(parts, vehicle_tick_share_default);
    std::uint32_t lines = 0;
    std::uint32_t late_steps = 0;
    for (std::uint64_t tick = 0; tick < 600; ++tick)
    {
        // Settled on its own at first; a pile-up from tick 300 on puts it past twice the sleep's
        // bound, which does not wait for a few ticks in a row.
        const bool stepped = account.note_tick(tick, 0, tick < 300 ? 0u : 20000u);
        late_steps += tick >= 300 && stepped ? 1 : 0;
        lines += account.take_change() ? 1 : 0;
    }
    EXPECT_EQ(account.state(), vehicle_tick_account::e_state::asleep);
    EXPECT_EQ(late_steps, 0u);
    EXPECT_EQ(lines, 2u);
    // A vehicle asleep does not step again, whatever its contacts.
    EXPECT_FALSE(account.note_tick(601, 0, 0));
    EXPECT_FALSE(account.take_change());
}

} // namespace
