// The body tasks on a "vehicle_tick" pool: the floating hull fixtures and a fleet of the game's
// own vehicles, loaded whole into a real physics scene and ticked through the vehicle pipeline,
// end in the same saved states whether one thread or four run the tasks (run under TSan); and the
// fixtures dropped from several heights, level or turned, come to rest level at one draught and
// fall asleep there.

#include "definitions/c_component_definition_library.h"
#include "definitions/text_table.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/vx_log_output.h"
#include "engine/core/vx_worker_pool.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/physics/vx_physics_world.h"
#include "vehicle/scene/c_scene_vehicle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

class pool_kept_log final : public vx_log_output
{
public:
    void write(const char* text) override { lines += text; }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::string lines;
};

std::string read_source_file(const std::filesystem::path& path)
{
    std::ifstream in(std::filesystem::path(MV_SOURCE_DIR) / path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fleet in its own physics scene, its body tasks on a pool of `threads`.
class pooled_fleet
{
public:
    pooled_fleet(c_component_definition_library& definitions, std::uint32_t threads)
        : m_definitions(definitions), m_pool("vehicle_tick", threads)
    {
        m_scene.init_world();
    }
    ~pooled_fleet()
    {
        for (loaded& vehicle : m_vehicles)
        {
            vehicle.vehicle->wait_body_tasks();
            vehicle.vehicle->detach_from_scene(links());
        }
    }
    pooled_fleet(const pooled_fleet&) = delete;
    pooled_fleet& operator=(const pooled_fleet&) = delete;

    // Loads the file whole and brings it into the scene at (x, y, z), turned `roll` radians about x.
    void spawn(const std::string& path, const vx_vec3d& at, double roll = 0.0)
    {
        vx_mat4d transform;
        transform.set_rotation_x(roll);
        transform.set_translation(at);
        loaded& made = m_vehicles.emplace_back();
        made.vehicle = std::make_unique<c_scene_vehicle>(transform);
        made.vehicle->vehicle_id = static_cast<std::uint32_t>(m_vehicles.size());
        const std::string text = read_source_file(path);
        ASSERT_FALSE(text.empty()) << path;
        vehicle_load_inputs inputs;
        inputs.definitions = &m_definitions;
        inputs.data =
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        inputs.body_builds = &made.builds;
        inputs.first_spawn = true;
        inputs.log = &log;
        made.vehicle->load_from_data(inputs);
        ASSERT_FALSE(made.vehicle->load_failed) << path;
        vehicle_scene_links entry = links();
        entry.body_builds = &made.builds;
        made.vehicle->attach_to_scene(entry);
    }

    // One tick in the order of the scene and the container: every task posted, then each vehicle
    // waits for its own bodies at its turn.
    void run_tick()
    {
        for (loaded& vehicle : m_vehicles)
            vehicle.vehicle->post_body_tick_tasks(m_pool, {});
        for (loaded& vehicle : m_vehicles)
        {
            ++vehicle.vehicle->tick_count;
            vehicle_body_tick_args args;
            args.physics_scene = &m_scene;
            vehicle.vehicle->tick_bodies(args);
        }
        for (loaded& vehicle : m_vehicles)
            vehicle.vehicle->apply_body_tick_results(m_scene, true);
        m_scene.tick_synchronous(nullptr, 60, true);
        for (loaded& vehicle : m_vehicles)
            vehicle.vehicle->update_from_physics();
    }

    // Each vehicle's saved state text, with its bodies' compartment fills to the bit.
    [[nodiscard]] std::vector<std::string> states()
    {
        std::vector<std::string> texts;
        for (loaded& vehicle : m_vehicles)
        {
            vx_array<std::uint8_t> bytes;
            EXPECT_TRUE(vehicle.vehicle->write_state_text(&m_definitions, bytes));
            std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.vehicle->bodies)
            {
                for (const auto& compartment : body->compartments.compartments)
                {
                    char exact[32];
                    std::snprintf(exact, sizeof exact, " %a", static_cast<double>(compartment->fill));
                    text += exact;
                }
            }
            texts.push_back(std::move(text));
        }
        return texts;
    }

    // Whether every vehicle's first body sleeps.
    [[nodiscard]] std::vector<bool> asleep() const
    {
        std::vector<bool> out;
        for (const loaded& vehicle : m_vehicles)
            out.push_back(vehicle.vehicle->bodies.at(0)->physics_object->body->getActivationState() ==
                          ISLAND_SLEEPING);
        return out;
    }

    // Angle in degrees between every vehicle's up axis and the vertical.
    [[nodiscard]] std::vector<double> tilts() const
    {
        std::vector<double> out;
        for (const loaded& vehicle : m_vehicles)
            out.push_back(std::acos(std::clamp(vehicle.vehicle->transform.column3(1).y, -1.0, 1.0)) * 180.0 /
                          std::numbers::pi);
        return out;
    }

    // Height of every vehicle's origin.
    [[nodiscard]] std::vector<double> heights() const
    {
        std::vector<double> out;
        for (const loaded& vehicle : m_vehicles)
            out.push_back(vehicle.vehicle->transform.translation().y);
        return out;
    }

    pool_kept_log log;

private:
    struct loaded
    {
        std::unique_ptr<c_scene_vehicle> vehicle;
        vx_ring_array<vx_owned_ptr<vehicle_body_load_data>> builds;
    };

    [[nodiscard]] vehicle_scene_links links()
    {
        vehicle_scene_links made;
        made.physics = &m_scene;
        made.log = &log;
        return made;
    }

    c_component_definition_library& m_definitions;
    vx_physics_scene m_scene;
    vx_worker_pool m_pool;
    std::vector<loaded> m_vehicles;
};

class VehicleTickPool : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        library = std::make_unique<c_component_definition_library>();
        const std::string rom = std::string(MV_SOURCE_DIR) + "/" + definition_folder_path;
        const std::string fixtures = std::string(MV_SOURCE_DIR) + "/vehicle/file/tests/fixtures/floating/";
        text_table_fill(file_lock, vx_string(rom.c_str()));
        for (const std::string& folder : {rom, fixtures + "definitions/"})
            library->load_all(file_lock, nullptr, {}, bank, &load_log, vx_string(folder.c_str()));
    }
    static void TearDownTestSuite() { library.reset(); }

    // The floating fixtures and a fleet of 20 of the game's vehicles, 20 m apart near the sea's
    // surface, after `ticks` ticks on a pool of `threads`; `spawned`, when given, gets the states
    // before the first tick.
    static std::vector<std::string> fleet_states(std::uint32_t threads, int ticks,
                                                 std::vector<std::string>* spawned = nullptr)
    {
        pooled_fleet fleet(*library, threads);
        const char* fixtures[] = {"box_hull.xml", "raft.xml", "open_hull.xml"};
        const char* own[] = {"skiff.xml", "raft.xml", "open_hull.xml", "buoy.xml"};
        double x = 0.0;
        for (const char* name : fixtures)
        {
            fleet.spawn(std::string("vehicle/file/tests/fixtures/floating/") + name, {x, 0.3, 0.0});
            x += 20.0;
        }
        for (int i = 0; i < 20; ++i)
        {
            // Dropped from a little above or below the surface, each a little differently.
            const double y = -0.3 + 0.05 * static_cast<double>(i % 7);
            fleet.spawn(std::string("rom/data/debris/") + own[i % 4],
                        {20.0 * (i % 5), y, 30.0 + 20.0 * (i / 5)});
        }
        if (spawned != nullptr)
            *spawned = fleet.states();
        for (int tick = 0; tick < ticks; ++tick)
            fleet.run_tick();
        for (const double height : fleet.heights())
            EXPECT_TRUE(std::isfinite(height));
        EXPECT_EQ(fleet.log.lines, "");
        return fleet.states();
    }

    static inline vx_fair_mutex file_lock;
    static inline c_sound_bank bank;
    static inline pool_kept_log load_log;
    static inline std::unique_ptr<c_component_definition_library> library;
};

TEST_F(VehicleTickPool, OneThreadAndFourGiveTheSameSavedStates)
{
    std::vector<std::string> spawned;
    const std::vector<std::string> one = fleet_states(1, 600, &spawned);
    const std::vector<std::string> four = fleet_states(4, 600);
    ASSERT_EQ(one.size(), 23u);
    ASSERT_EQ(four.size(), one.size());
    for (std::size_t i = 0; i < one.size(); ++i)
        EXPECT_EQ(one[i], four[i]) << "vehicle " << i + 1;
    // The run moved them: the states are not those they were spawned with.
    ASSERT_EQ(spawned.size(), one.size());
    for (std::size_t i = 0; i < one.size(); ++i)
        EXPECT_NE(one[i], spawned[i]) << "vehicle " << i + 1;
}

// A floating fixture dropped from several heights above where it floats.
struct draught_case
{
    const char* name;
    const char* file;
    // About where its origin rests.
    double rest_height;
    // Where it is dropped from, above that height.
    std::array<double, 4> drops;
    // How far it is turned about x when dropped, in degrees: the water must right it.
    double roll = 0.0;
};

void PrintTo(const draught_case& test, std::ostream* out)
{
    *out << test.name;
}

class VehicleDraught : public VehicleTickPool, public testing::WithParamInterface<draught_case>
{
};

TEST_P(VehicleDraught, DroppedFromAnyHeightItRestsAtOneDraughtAndSleeps)
{
    const draught_case& test = GetParam();
    const std::array<double, 4>& drops = test.drops;
    pooled_fleet fleet(*library, 2);
    // Clear of the scene's static unit box at the origin: a body dropped onto it hangs there.
    for (std::size_t i = 0; i < drops.size(); ++i)
        fleet.spawn(std::string("vehicle/file/tests/fixtures/floating/") + test.file,
                    {30.0 * static_cast<double>(i + 1), test.rest_height + drops[i], 0.0},
                    test.roll * std::numbers::pi / 180.0);
    // Still sea until every body sleeps (thirty seconds at most), then ten seconds more in which
    // none wakes.
    const auto all_asleep = [&fleet]
    {
        const std::vector<bool> asleep = fleet.asleep();
        return std::all_of(asleep.begin(), asleep.end(), [](bool sleeps) { return sleeps; });
    };
    int tick = 0;
    do
    {
        fleet.run_tick();
        ++tick;
    } while (tick < 1800 && !all_asleep());
    for (int held = 0; held < 600; ++held)
    {
        fleet.run_tick();
        ASSERT_TRUE(all_asleep()) << "a body woke " << held + 1 << " ticks after all slept at tick " << tick;
    }
    const std::vector<double> heights = fleet.heights();
    const auto [low, high] = std::minmax_element(heights.begin(), heights.end());
    EXPECT_LT(*high - *low, 0.01) << "resting heights " << heights[0] << ", " << heights[1] << ", "
                                  << heights[2] << ", " << heights[3];
    const std::vector<bool> asleep = fleet.asleep();
    const std::vector<double> tilts = fleet.tilts();
    for (std::size_t i = 0; i < heights.size(); ++i)
    {
        SCOPED_TRACE(drops[i]);
        EXPECT_NEAR(heights[i], test.rest_height, 0.02);
        EXPECT_LT(tilts[i], 0.5) << "degrees off level";
        EXPECT_TRUE(asleep[i]) << "a body at rest in still water sleeps";
    }
    EXPECT_EQ(fleet.log.lines, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VehicleDraught,
    testing::Values(draught_case{"Raft", "raft.xml", -0.196, {-0.3, 0.0, 0.3, 1.0}},
                    draught_case{"ClosedHull", "box_hull.xml", -0.297, {-0.3, 0.0, 0.3, 1.0}},
                    draught_case{"RaftTurned", "raft.xml", -0.196, {-0.3, 0.0, 0.3, 1.0}, 11.0}),
    [](const testing::TestParamInfo<draught_case>& info) { return std::string(info.param.name); });

} // namespace
