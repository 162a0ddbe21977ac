// Hostile values in a saved state, read through the state reader: each is clamped to its field or
// its component's bounds, or read as its default, with one line naming the vehicle, the key, the
// value and what was used.

#include "fixture_vehicle.h"

#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "vehicle/components/c_scene_vehicle_component_engine.h"
#include "vehicle/components/c_scene_vehicle_component_multibody.h"
#include "vehicle/components/c_scene_vehicle_component_solid_rocket.h"
#include "vehicle/components/c_scene_vehicle_component_torque.h"
#include "vehicle/components/c_scene_vehicle_component_wheel.h"
#include "vehicle/components/c_scene_vehicle_component_wheel_advanced.h"
#include "vehicle/file/vehicle_read_corrections.h"
#include "vehicle/file/vehicle_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <span>
#include <string>

namespace
{

class value_log final : public vx_log_output
{
public:
    void write(const char* text) override { lines += text; }
    [[nodiscard]] const char* name() const override { return "values"; }
    std::string lines;
};

// Configuration and run-time values, as a world save holds them.
constexpr std::uint32_t value_flags =
    (1u << serialise_flag_configuration) | (1u << serialise_flag_runtime_state);

// One body holding one component of each kind that saves a bounded value, and a torque network,
// an engine, a coolant and a rocket fuel island.
struct hostile_vehicle
{
    hostile_vehicle()
    {
        engine = &f.place<c_scene_vehicle_component_engine>(0, f.define(e_vehicle_component_type::engine),
                                                            {0, 0, 0});
        wheel = &f.place<c_scene_vehicle_component_wheel>(0, f.define(e_vehicle_component_type::wheel),
                                                          {2, 0, 0});
        sprung = &f.place<c_scene_vehicle_component_wheel_advanced>(
            0, f.define(e_vehicle_component_type::wheel_advanced), {4, 0, 0});
        rocket = &f.place<c_scene_vehicle_component_solid_rocket>(
            0, f.define(e_vehicle_component_type::solid_rocket), {6, 0, 0});
        gearbox = &f.place<c_scene_vehicle_component_torque>(0, f.define(e_vehicle_component_type::torque),
                                                             {8, 0, 0});
        hinge = &f.place<c_scene_vehicle_component_multibody>(
            0, f.define(e_vehicle_component_type::multibody), {10, 0, 0});
        f.vehicle.vehicle_id = 41;
        f.vehicle.networks.torque_networks.push_back(vx_make_owned<c_vehicle_torque_network>());
        f.vehicle.engine_islands.push_back(vx_make_owned<c_vehicle_engine_island>());
        f.vehicle.coolant_islands.push_back(vx_make_owned<c_vehicle_coolant_island>());
        f.vehicle.rocket_fuel_islands.push_back(vx_make_owned<c_vehicle_rocket_fuel_island>());
        // The capacity the island was built with.
        f.vehicle.rocket_fuel_islands.at(0)->fuel_capacity = 5000;
    }

    fixture_vehicle f;
    c_scene_vehicle_component_engine* engine;
    c_scene_vehicle_component_wheel* wheel;
    c_scene_vehicle_component_wheel_advanced* sprung;
    c_scene_vehicle_component_solid_rocket* rocket;
    c_scene_vehicle_component_torque* gearbox;
    c_scene_vehicle_component_multibody* hinge;
};

struct hostile_case
{
    const char* name;
    // The element of "vehicle_state" and the key in it.
    const char* element;
    const char* key;
    const char* text;
    std::function<double(const hostile_vehicle&)> value;
    double expected;
    // What the line names as used.
    const char* used;
    // What the line names as read, when not the text itself (a real printed back).
    const char* shown = nullptr;
};

std::ostream& operator<<(std::ostream& out, const hostile_case& c)
{
    return out << c.name;
}

// Component elements: "b_0" holds "c_<index in the body>".
std::string state_text(const hostile_case& c)
{
    const std::string element = std::string("<") + c.element + " " + c.key + "=\"" + c.text + "\"/>";
    if (std::string(c.element).starts_with("c_"))
    {
        return "<vehicle_state><b_0>" + element + "</b_0></vehicle_state>";
    }
    return "<vehicle_state>" + element + "</vehicle_state>";
}

class HostileStateValues : public testing::TestWithParam<hostile_case>
{
};

TEST_P(HostileStateValues, AreCorrectedWithOneLine)
{
    const hostile_case& c = GetParam();
    hostile_vehicle v;
    const std::string text = state_text(c);
    vx_archive archive(e_archive_mode::xml, false);
    ASSERT_TRUE(archive.load_input({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
    value_log lines;
    rate_limited_log log(lines);
    ASSERT_TRUE(
        serialise_vehicle_state(v.f.vehicle, {nullptr, nullptr, value_flags}, archive, archive.root(), &log));

    EXPECT_DOUBLE_EQ(c.value(v), c.expected);
    const std::string line = std::string("vehicle 41: \"") + c.key + "\" read as " +
                             (c.shown != nullptr ? c.shown : c.text) + "; " + c.used + " used\n";
    EXPECT_EQ(lines.lines, line);
}

double as_double(float value)
{
    return static_cast<double>(value);
}

INSTANTIATE_TEST_SUITE_P(
    Components, HostileStateValues,
    testing::Values(
        // Engine: shaft speed and temperature within their bounds, a throttle within 0..1.
        hostile_case{"EngineShaftSpeedHuge", "c_0", "rps", "1e30",
                     [](const hostile_vehicle& v) { return as_double(v.engine->rps); }, 200.0, "200",
                     "1e+30"},
        hostile_case{"EngineShaftSpeedNegativeInf", "c_0", "rps", "-inf",
                     [](const hostile_vehicle& v) { return as_double(v.engine->rps); }, 0.0, "0"},
        hostile_case{"EngineTemperatureNan", "c_0", "temp", "nan",
                     [](const hostile_vehicle& v) { return as_double(v.engine->temp); }, 0.0, "0"},
        hostile_case{"EngineTemperatureHuge", "c_0", "temp", "1e30",
                     [](const hostile_vehicle& v) { return as_double(v.engine->temp); }, 2000.0, "2000",
                     "1e+30"},
        hostile_case{"EngineThrottleNegative", "c_0", "throttle", "-3",
                     [](const hostile_vehicle& v) { return as_double(v.engine->throttle); }, 0.0, "0"},
        hostile_case{"EngineRpsLimitHuge", "c_0", "rps_limit", "1e9",
                     [](const hostile_vehicle& v) { return as_double(v.engine->rps_limit); }, 100.0, "100",
                     "1e+09"},
        // Road wheel: grip within 0.01..1, spin within the shaft bounds.
        hostile_case{"WheelGripHuge", "c_1", "grip_factor", "50",
                     [](const hostile_vehicle& v) { return as_double(v.wheel->grip_factor); }, 1.0, "1"},
        hostile_case{"WheelSpinHuge", "c_1", "rotation_speed", "1e30",
                     [](const hostile_vehicle& v) { return as_double(v.wheel->rotation_speed); }, 200.0,
                     "200", "1e+30"},
        // Sprung wheel: size, pressure, tread.
        hostile_case{"SprungWheelSizeHuge", "c_2", "wheel_size", "1e30",
                     [](const hostile_vehicle& v) { return as_double(v.sprung->wheel_size); }, 8.0, "8",
                     "1e+30"},
        hostile_case{"SprungWheelPressureNegative", "c_2", "tyre_pressure", "-5",
                     [](const hostile_vehicle& v) { return as_double(v.sprung->tyre_pressure); }, 0.0, "0"},
        hostile_case{"SprungWheelGripInf", "c_2", "grip_factor", "inf",
                     [](const hostile_vehicle& v) { return as_double(v.sprung->grip_factor); }, 1.0, "1"},
        hostile_case{"SprungWheelTreadOutside", "c_2", "tire_type", "99",
                     [](const hostile_vehicle& v) { return static_cast<double>(v.sprung->tire_type); }, 1.0,
                     "1"},
        hostile_case{"SprungWheelSpinNegativeHuge", "c_2", "rotation_speed", "-1e30",
                     [](const hostile_vehicle& v) { return as_double(v.sprung->rotation_speed); }, -200.0,
                     "-200", "-1e+30"},
        // Solid rocket: the factors within 0.01..1.
        hostile_case{"RocketBurnRateHuge", "c_3", "burn_rate", "1e30",
                     [](const hostile_vehicle& v) { return as_double(v.rocket->burn_rate); }, 1.0, "1",
                     "1e+30"},
        hostile_case{"RocketFuelFactorNegative", "c_3", "fuel_factor", "-5",
                     [](const hostile_vehicle& v) { return as_double(v.rocket->fuel_factor); },
                     as_double(0.01f), "0.01"},
        // Gearbox: a gear past the table is kept and turns 1:1; "inf" is not a gear, so the key's
        // default.
        hostile_case{"GearboxGearPastTheTable", "c_4", "gear_ratio_1", "4000000000",
                     [](const hostile_vehicle& v) { return static_cast<double>(v.gearbox->gear_ratio_1); },
                     4000000000.0, "1"},
        hostile_case{"GearboxGearInf", "c_4", "gear_ratio_1", "inf",
                     [](const hostile_vehicle& v) { return static_cast<double>(v.gearbox->gear_ratio_1); },
                     1.0, "1"},
        hostile_case{"GearboxGearNegative", "c_4", "gear_ratio_2", "-1",
                     [](const hostile_vehicle& v) { return static_cast<double>(v.gearbox->gear_ratio_2); },
                     0.0, "0"},
        // Hinge: speed within its setting's range; a gear past the table is kept and turns 1:32.
        hostile_case{"HingeSpeedHuge", "c_5", "input_velocity", "1e30",
                     [](const hostile_vehicle& v) { return as_double(v.hinge->input_velocity); }, 5.0, "5",
                     "1e+30"},
        hostile_case{"HingeGearNan", "c_5", "gear_ratio", "nan",
                     [](const hostile_vehicle& v) { return static_cast<double>(v.hinge->gear_ratio); }, 3.0,
                     "3"},
        hostile_case{"HingeGearPastTheTable", "c_5", "gear_ratio", "70",
                     [](const hostile_vehicle& v) { return static_cast<double>(v.hinge->gear_ratio); }, 70.0,
                     "5"}),
    [](const testing::TestParamInfo<hostile_case>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Islands, HostileStateValues,
    testing::Values(
        // A negative or oversized fuel count is clamped, never wrapped into a full charge.
        hostile_case{"RocketFuelBurnedNegative", "r_island_0", "fuel_burned", "-5",
                     [](const hostile_vehicle& v)
                     { return static_cast<double>(v.f.vehicle.rocket_fuel_islands.at(0)->fuel_burned); },
                     0.0, "0"},
        hostile_case{"RocketFuelCapacityNegative", "r_island_0", "fuel_capacity", "-1000000",
                     [](const hostile_vehicle& v)
                     { return static_cast<double>(v.f.vehicle.rocket_fuel_islands.at(0)->fuel_capacity); },
                     0.0, "0"},
        hostile_case{"RocketFuelCapacityPastTheBuiltOne", "r_island_0", "fuel_capacity", "4000000000",
                     [](const hostile_vehicle& v)
                     { return static_cast<double>(v.f.vehicle.rocket_fuel_islands.at(0)->fuel_capacity); },
                     5000.0, "5000"},
        hostile_case{"ShaftSpeedHuge", "t_island_0", "rps", "1e30",
                     [](const hostile_vehicle& v)
                     { return as_double(v.f.vehicle.networks.torque_networks.at(0)->speed); },
                     200.0, "200", "1e+30"},
        hostile_case{"EngineIslandTemperatureInf", "e_island_0", "temp", "inf",
                     [](const hostile_vehicle& v)
                     { return as_double(v.f.vehicle.engine_islands.at(0)->temp); },
                     0.0, "0"},
        hostile_case{"CoolantTemperatureHugeNegative", "m_island_0", "temp", "-1e30",
                     [](const hostile_vehicle& v)
                     { return as_double(v.f.vehicle.coolant_islands.at(0)->temp); },
                     -100.0, "-100", "-1e+30"}),
    [](const testing::TestParamInfo<hostile_case>& info) { return std::string(info.param.name); });

// A value within its bounds reads as it is and gives no line; a read with many corrections
// writes one line per key.
TEST(HostileStateValues, ValuesWithinBoundsGiveNoLineAndARepeatedKeyOneLine)
{
    hostile_vehicle v;
    const std::string text = "<vehicle_state><t_island_0 rps=\"12.5\"/><e_island_0 rps=\"1e30\"/>"
                             "<b_0><c_0 rps=\"1e30\"/></b_0></vehicle_state>";
    vx_archive archive(e_archive_mode::xml, false);
    ASSERT_TRUE(archive.load_input({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
    value_log lines;
    rate_limited_log log(lines);
    ASSERT_TRUE(
        serialise_vehicle_state(v.f.vehicle, {nullptr, nullptr, value_flags}, archive, archive.root(), &log));
    EXPECT_FLOAT_EQ(v.f.vehicle.networks.torque_networks.at(0)->speed, 12.5f);
    EXPECT_FLOAT_EQ(v.f.vehicle.engine_islands.at(0)->rps, 200.0f);
    EXPECT_FLOAT_EQ(v.engine->rps, 200.0f);
    EXPECT_EQ(lines.lines, "vehicle 41: \"rps\" read as 1e+30; 200 used\n");
}

// The binary form carries raw reals: one not finite reads as the key's default there too, and the
// state written afterwards holds no "nan" or "inf".
TEST(HostileStateValues, BinaryRealsNotFiniteReadAsDefaultsAndNeverReachTheSave)
{
    hostile_vehicle v;
    v.engine->temp = std::numeric_limits<float>::quiet_NaN();
    v.engine->rps = std::numeric_limits<float>::infinity();
    vx_archive out(e_archive_mode::binary, true);
    ASSERT_TRUE(serialise_vehicle_state(v.f.vehicle, {nullptr, nullptr, value_flags}, out, out.root()));
    vx_array<std::uint8_t> bytes;
    ASSERT_TRUE(out.copy_output(bytes));

    hostile_vehicle read;
    vx_archive in(e_archive_mode::binary, false);
    ASSERT_TRUE(in.load_input(bytes));
    value_log lines;
    rate_limited_log log(lines);
    ASSERT_TRUE(
        serialise_vehicle_state(read.f.vehicle, {nullptr, nullptr, value_flags}, in, in.root(), &log));
    EXPECT_FLOAT_EQ(read.engine->temp, 0.0f);
    EXPECT_FLOAT_EQ(read.engine->rps, 0.0f);
    EXPECT_NE(lines.lines.find("\"temp\" read as nan; 0 used"), std::string::npos) << lines.lines;
    EXPECT_NE(lines.lines.find("\"rps\" read as inf; 0 used"), std::string::npos) << lines.lines;

    vx_archive text(e_archive_mode::xml, true);
    ASSERT_TRUE(serialise_vehicle_state(read.f.vehicle, {nullptr, nullptr, value_flags}, text, text.root()));
    vx_array<std::uint8_t> saved;
    ASSERT_TRUE(text.copy_output(saved));
    const std::string saved_text(reinterpret_cast<const char*>(saved.data()), saved.size());
    EXPECT_EQ(saved_text.find("nan"), std::string::npos);
    EXPECT_EQ(saved_text.find("inf"), std::string::npos);
}

// A read that corrects many keys writes one line per key up to its cap and then one line of how
// many more; a repeated key writes nothing more.
TEST(HostileStateValues, ManyCorrectionsInOneReadEndInOneCountLine)
{
    value_log lines;
    {
        vehicle_read_corrections corrections(7, nullptr, &lines);
        for (std::uint32_t i = 0; i < vehicle_read_corrections::max_lines + 4; ++i)
        {
            report_read_correction("key_" + std::to_string(i), "nan", "0");
            report_read_correction("key_" + std::to_string(i), "inf", "0");
        }
        EXPECT_EQ(corrections.count(), 2 * (vehicle_read_corrections::max_lines + 4));
    }
    std::size_t count = 0;
    for (std::size_t at = lines.lines.find('\n'); at != std::string::npos;
         at = lines.lines.find('\n', at + 1))
        ++count;
    EXPECT_EQ(count, vehicle_read_corrections::max_lines + 1) << lines.lines;
    EXPECT_NE(lines.lines.find("vehicle 7: \"key_0\" read as nan; 0 used\n"), std::string::npos);
    EXPECT_NE(lines.lines.find("vehicle 7: 4 more values corrected on reading\n"), std::string::npos)
        << lines.lines;
    // A value's control characters cannot start a line of their own.
    value_log hostile;
    {
        vehicle_read_corrections corrections(8, nullptr, &hostile);
        report_read_correction("name", "1\n[ERROR] forged", "0");
    }
    EXPECT_EQ(hostile.lines, "vehicle 8: \"name\" read as 1?[ERROR] forged; 0 used\n");
}

} // namespace
