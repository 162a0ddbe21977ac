// What a vehicle simulating beside others hands the world: its writes kept in the order made and
// handed on at once, its reads answered by the world, and the calls whose outcome could follow
// the threads' timing marked.

#include "vehicle/scene/vehicle_simulate_record.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Every call the world gets, by name, in order.
class logged_world final : public vehicle_particle_sink,
                           public vehicle_noise_sink,
                           public vehicle_world_layers,
                           public vehicle_oil_map,
                           public vehicle_component_event_sink
{
public:
    // Filled through note() alone, so it stays empty for as long as the record holds its writes
    // back.
    std::vector<std::string> calls;
    // Chooses what obtain_headset_source() gives: an object when true, null when false. Tests set
    // it before the call, as the record's mark is expected to differ between the two.
    bool keeps_headsets = false;

    void emit_once(std::int32_t kind, const vx_vec3d& at, const vx_vec3&, float, float) override
    {
        // std::to_string prints six decimals, so kind 7 at x = 1 becomes "particle 7 1.000000".
        // Only x is logged, which is why the tests give their writes different x values.
        note("particle " + std::to_string(kind) + " " + std::to_string(at.x));
    }
    bool reduced_effects() const override { return false; }
    void add_noise(const vx_vec3d& at, float loudness) override
    {
        note("noise " + std::to_string(at.x) + " " + std::to_string(loudness));
    }
    bool accepts_noise_sources() const override { return true; }
    void add_noise_source(const vx_vec3d& at, float reach) override
    {
        note("noise source " + std::to_string(at.x) + " " + std::to_string(reach));
    }
    void add_noise_point(const vx_vec3d& at, float reach) override
    {
        note("noise point " + std::to_string(at.x) + " " + std::to_string(reach));
    }
    float temperature_at(const vx_vec3d&) const override
    {
        reads.push_back("temperature");
        return 21.0f;
    }
    float source_strength_at(const vx_vec3d&) const override { return 0.0f; }
    std::shared_ptr<vehicle_radiation_source> add_radiation_source() override
    {
        note("radiation source");
        // The record is expected to be marked for this call even though no source comes back.
        return nullptr;
    }
    std::shared_ptr<vehicle_headset_source> obtain_headset_source() override
    {
        // Makes no note, so a headset request leaves no trace in the call list.
        return keeps_headsets ? std::make_shared<vehicle_headset_source>() : nullptr;
    }
    void add_laser_point(const vx_vec3d& at, std::int32_t channel, bool infrared) override
    {
        note("laser " + std::to_string(at.x) + " " + std::to_string(channel) + (infrared ? " infrared" : ""));
    }
    void add_contamination(const vx_vec3d& at, float amount) override
    {
        note("contamination " + std::to_string(at.x) + " " + std::to_string(amount));
    }
    float radiation_at(const vx_vec3d&, const void*) override { return 0.0f; }
    float get_at(const vx_vec3d&) override
    {
        reads.push_back("oil");
        return 0.5f;
    }
    void add_at(const vx_vec3d& at, float amount, std::int32_t vehicle_id) override
    {
        note("oil " + std::to_string(at.x) + " " + std::to_string(amount) + " by " +
             std::to_string(vehicle_id));
    }
    void add(c_scene_vehicle_component_base* component, c_scene_vehicle_body*) override
    {
        // Logs whether a component was given, not its address, which would differ from run to run.
        note(std::string("component event ") + (component != nullptr ? "set" : "null"));
    }

    // Kept apart from the writes, so a read answered while writes are pending does not disturb
    // their expected order. It is mutable because temperature_at() is const and still has to log.
    mutable std::vector<std::string> reads;

private:
    void note(std::string call) { calls.push_back(std::move(call)); }
};

class VehicleSimulateRecord : public ::testing::Test
{
protected:
    // One object plays all five sinks, so writes of different kinds land in a single list and
    // their order across sinks can be compared.
    void SetUp() override { record.begin({&world, &world, &world, &world, &world}); }

    // Declared before the record, which is given pointers to it: members are destroyed in reverse
    // order, so the world outlives the record.
    logged_world world;
    vehicle_simulate_record record;
};

} // namespace

TEST_F(VehicleSimulateRecord, WritesReachTheWorldWhenHandedOnInTheOrderMade)
{
    // The kinds are interleaved, with a particle first and last. A record that kept order only
    // within each sink would put "particle 9" next to "particle 7" and fail the comparison below.
    record.particles()->emit_once(7, {1, 0, 0}, {}, 0.1f, 0.2f);
    record.noise()->add_noise({2, 0, 0}, 3.0f);
    record.layers()->add_noise_source({3, 0, 0}, 4.0f);
    record.layers()->add_contamination({4, 0, 0}, 0.5f);
    record.oil()->add_at({5, 0, 0}, -0.25f, 12);
    record.layers()->add_noise_point({6, 0, 0}, 7.0f);
    record.events()->add(nullptr, nullptr);
    record.layers()->add_laser_point({8, 0, 0}, 3, true);
    record.particles()->emit_once(9, {10, 0, 0}, {}, 0.0f, 0.0f);
    EXPECT_TRUE(world.calls.empty()) << "nothing reaches the world's lists while the record is made";
    // Reads are answered at once by the world.
    EXPECT_EQ(record.layers()->temperature_at({0, 0, 0}), 21.0f);
    // Comparing the whole list also shows that the one read reached the world exactly once.
    EXPECT_EQ(world.reads, std::vector<std::string>{"temperature"});

    record.hand_on();
    const std::vector<std::string> expected{"particle 7 1.000000",
                                            "noise 2.000000 3.000000",
                                            "noise source 3.000000 4.000000",
                                            "contamination 4.000000 0.500000",
                                            "oil 5.000000 -0.250000 by 12",
                                            "noise point 6.000000 7.000000",
                                            "component event null",
                                            "laser 8.000000 3 infrared",
                                            "particle 9 10.000000"};
    EXPECT_EQ(world.calls, expected);
    EXPECT_FALSE(record.order_dependent()) << "every write here waits its turn";
    // Handed on again with no begin() between: the count must stay at nine, not grow to eighteen.
    record.hand_on();
    EXPECT_EQ(world.calls.size(), expected.size()) << "a record hands each write on once";
}

TEST_F(VehicleSimulateRecord, MarksCallsWhoseOutcomeCouldFollowTheThreadsTiming)
{
    struct case_type
    {
        const char* name;
        bool headsets;
        // Run on a freshly begun record; the three flags below are what it must then report.
        std::function<void(vehicle_simulate_record&)> calls;
        bool order_dependent;
        bool read_oil;
        bool wrote_oil;
    };
    const std::vector<case_type> cases{
        {"reads only", false, [](vehicle_simulate_record& r) { (void)r.layers()->temperature_at({}); }, false,
         false, false},
        {"a new radiation source", false,
         [](vehicle_simulate_record& r) { (void)r.layers()->add_radiation_source(); }, true, false, false},
        {"no headset kept by the world", false,
         [](vehicle_simulate_record& r) { (void)r.layers()->obtain_headset_source(); }, false, false, false},
        {"a headset listed by the world", true,
         [](vehicle_simulate_record& r) { (void)r.layers()->obtain_headset_source(); }, true, false, false},
        {"a radiation read", false,
         [](vehicle_simulate_record& r) { (void)r.layers()->radiation_at({}, nullptr); }, true, false, false},
        {"oil read, then added", false,
         [](vehicle_simulate_record& r)
         {
             (void)r.oil()->get_at({});
             // Both oil cases set read_oil and wrote_oil, so those two flags cannot tell them
             // apart. Only the order can: a read before the vehicle's own add leaves the record
             // unmarked, a read after it marks it.
             r.oil()->add_at({}, 1.0f, 1);
         },
         false, true, true},
        {"oil added, then read again", false,
         [](vehicle_simulate_record& r)
         {
             r.oil()->add_at({}, 1.0f, 1);
             (void)r.oil()->get_at({});
         },
         true, true, true},
    };
    for (const case_type& c : cases)
    {
        world.keeps_headsets = c.headsets;
        // The record is shared by the cases, so begin() must clear the flags. "No headset kept by
        // the world" follows a case that left the mark set, and would fail if it lingered.
        record.begin({&world, &world, &world, &world, &world});
        c.calls(record);
        // Checked without hand_on(), so the flags must already be set by the calls themselves.
        EXPECT_EQ(record.order_dependent(), c.order_dependent) << c.name;
        EXPECT_EQ(record.read_oil(), c.read_oil) << c.name;
        EXPECT_EQ(record.wrote_oil(), c.wrote_oil) << c.name;
    }
    // The last case left the record marked, so this begin() has something to clear.
    record.begin({&world, &world, &world, &world, &world});
    EXPECT_FALSE(record.order_dependent()) << "a new record starts unmarked";
}

TEST_F(VehicleSimulateRecord, OffersNoStandInWhereTheWorldHasNoSink)
{
    record.begin({nullptr, &world, nullptr, nullptr, nullptr});
    EXPECT_EQ(record.particles(), nullptr);
    EXPECT_NE(record.noise(), nullptr);
    EXPECT_EQ(record.layers(), nullptr);
    EXPECT_EQ(record.oil(), nullptr);
    EXPECT_EQ(record.events(), nullptr);
}
