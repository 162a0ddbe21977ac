// Vehicle files built to hurt the server: past a cap or a budget they are refused with one line
// and keep nothing; up to the cap they load.

#include "engine/core/vx_log_output.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "vehicle/scene/testing/fixture_definitions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace
{

// Joins what the load writes into one string, so that the test can count its lines as well as
// search it.
class hostile_load_log final : public vx_log_output
{
public:
    void write(const char* line) override { text += line; }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::string text;
};

std::string hostile_block_text(int x, int y, int z)
{
    return "<c d=\"01_block\"><o><vp x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" z=\"" +
           std::to_string(z) + "\"/></o></c>";
}

// `bodies` one-block bodies side by side, the first with `extra` blocks more, and `wires` wires
// between their blocks.
std::string hostile_vehicle_text(int bodies, int wires, int extra = 0)
{
    // Bodies stand in rows of 200: x runs from -100 to 99 and y counts the rows, so body 1023 sits
    // at x -77, y 5. No two bodies share a voxel.
    std::string text = R"(<vehicle data_version="3"><bodies>)";
    for (int b = 0; b < bodies; ++b)
    {
        text += "<body><components>" + hostile_block_text(b % 200 - 100, b / 200, 0);
        // The test on b sits in the loop condition, so only the first body gets the extra blocks.
        // They lie at z 1, clear of the bodies' own blocks at z 0.
        for (int e = 0; b == 0 && e < extra; ++e)
            text += hostile_block_text(e % 200 - 100, e / 200, 1);
        text += "</components></body>";
    }
    text += "</bodies><logic_node_links>";
    for (int w = 0; w < wires; ++w)
    {
        // Both ends are taken modulo the body count, so wires need at least one body. With 8
        // bodies the pairs run 0-1, 1-0, 2-7 and so on, never a block to itself, and repeat after
        // 8 wires: the wire rows count repeated wires too.
        const int a = w % bodies;
        const int b = (w * 7 + 1) % bodies;
        text += "<logic_node_link><voxel_pos_0 x=\"" + std::to_string(a % 200 - 100) + "\" y=\"" +
                std::to_string(a / 200) + "\"/><voxel_pos_1 x=\"" + std::to_string(b % 200 - 100) +
                "\" y=\"" + std::to_string(b / 200) + "\"/></logic_node_link>";
    }
    return text + "</logic_node_links></vehicle>";
}

std::size_t count_lines(const std::string& text, const std::string& part)
{
    // The search moves on by one character, so overlapping matches count as well; with "\n" as the
    // part the result is the number of finished lines.
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

struct hostile_load_case
{
    const char* name;
    std::string text;
    // The line's reason when refused; empty when the vehicle loads.
    std::string refusal;
    // The fields with defaults come last and are filled by position: a row that sets part_caps has
    // to spell out both budgets before it. A time budget of 0 does not end a load at once, as the
    // rows that load use it.
    std::uint64_t memory_budget = vehicle_load_default_memory_budget;
    std::chrono::milliseconds time_budget{0};
    vehicle_part_caps part_caps = {};
};

// One body of `count` parts of the definition in a row.
std::string parts_vehicle_text(const char* definition, int count)
{
    // The parts lie in rows of 100 along x, with z counting the rows, so 5,000 parts fill 50 rows.
    // They share one body, which keeps the body cap out of play.
    std::string text = R"(<vehicle data_version="3"><bodies><body><components>)";
    for (int i = 0; i < count; ++i)
        text += std::string("<c d=\"") + definition + "\"><o><vp x=\"" + std::to_string(i % 100) + "\" z=\"" +
                std::to_string(i / 100) + "\"/></o></c>";
    return text + "</components></body></bodies></vehicle>";
}

TEST(SceneVehicleHostileLoad, PastACapOrBudgetIsRefusedWithOneLineAndKeepsNothing)
{
    // Most limits are tried on both sides of the edge. For memory, 9 extra blocks and the body's
    // own make 10, exactly the budget, and load; 10 extra make 11 and are refused. The time row
    // uses the text of the first row, so only the budget differs between loading and refusal.
    const std::vector<hostile_load_case> cases = {
        {"1,024 one-block bodies load", hostile_vehicle_text(1024, 0), ""},
        {"1,025 bodies are refused", hostile_vehicle_text(1025, 0), "more than 1024 bodies"},
        {"32,000 bodies are refused", hostile_vehicle_text(32000, 0), "more than 1024 bodies"},
        {"32,768 wires load", hostile_vehicle_text(8, 32768), ""},
        {"32,769 wires are refused", hostile_vehicle_text(8, 32769), "more than 32768 wires"},
        {"blocks within the memory budget load", hostile_vehicle_text(1, 0, 9), "",
         10 * vehicle_load_bytes_per_block},
        {"blocks past the memory budget are refused", hostile_vehicle_text(1, 0, 10),
         "11 blocks pass the memory budget", 10 * vehicle_load_bytes_per_block},
        {"a load past its time budget is abandoned", hostile_vehicle_text(1024, 0), "passed its time budget",
         vehicle_load_default_memory_budget, std::chrono::milliseconds(1)},
        {"wheels up to the cap load", parts_vehicle_text("fixture_wheel", 1024), ""},
        {"5,000 wheels are refused", parts_vehicle_text("fixture_wheel", 5000),
         "5000 wheels, more than the cap of 1024"},
        {"wheels past a lowered cap are refused", parts_vehicle_text("fixture_wheel", 5),
         "5 wheels, more than the cap of 4", vehicle_load_default_memory_budget, std::chrono::milliseconds(0),
         vehicle_part_caps{4, 256, 256}},
        {"connectors past the cap are refused", parts_vehicle_text("fixture_connector", 257),
         "257 connectors, more than the cap of 256"},
        {"rope hooks past the cap are refused", parts_vehicle_text("fixture_rope_hook", 257),
         "257 rope hooks and winches, more than the cap of 256"},
    };
    for (const hostile_load_case& c : cases)
    {
        // The checks below do not name the row themselves; this adds the name to their failure
        // messages.
        SCOPED_TRACE(c.name);
        hostile_load_log log;
        c_scene_vehicle vehicle{vx_mat4d()};
        vehicle.vehicle_id = 9;
        vehicle_load_inputs inputs;
        inputs.definitions = &fixture_vehicles::definitions();
        // The span only points into the row's text, which lives in the cases until the test ends.
        inputs.data = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(c.text.data()),
                                                    c.text.size());
        inputs.log = &log;
        inputs.memory_budget = c.memory_budget;
        inputs.time_budget = c.time_budget;
        inputs.part_caps = c.part_caps;
        vehicle.load_from_data(inputs);
        // An empty refusal marks a row that must load, and load without a word in the log.
        if (c.refusal.empty())
        {
            EXPECT_FALSE(vehicle.load_failed);
            EXPECT_FALSE(vehicle.bodies.empty());
            EXPECT_EQ(log.text, "");
            continue;
        }
        EXPECT_TRUE(vehicle.load_failed);
        EXPECT_TRUE(vehicle.bodies.empty());
        EXPECT_TRUE(vehicle.logic_node_links.empty());
        // The two counts work together: one line break in the whole log and one error prefix mean
        // that nothing was written besides the refusal.
        EXPECT_EQ(count_lines(log.text, "\n"), 1u) << log.text;
        EXPECT_EQ(count_lines(log.text, "[ERROR] Vehicle 9 cannot be loaded: "), 1u) << log.text;
        EXPECT_NE(log.text.find(c.refusal), std::string::npos) << log.text;
    }
}

} // namespace
