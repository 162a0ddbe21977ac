// 100 AI pilots (ships, helicopters, planes) in vehicles older than 300 ticks, so that every one
// probes for obstacles, over a physics scene with 400 static boxes: one tick of seat driving.
// Reports the share of the 16.7 ms tick budget.

#include "engine/physics/vx_physics_scene.h"
#include "game/logic/ai_character_drive_seat.h"
#include "world/objects/c_object_record.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace
{

// A seat that passes the driving's occupant and vehicle checks: always occupied, with a vehicle
// that is never null. inputs() refers to the seat's own member, so what one tick writes is still
// there in the next, and commit_inputs() can stay the empty default.
class bench_seat final : public c_ai_seat_view
{
public:
    ai_seat_inputs& inputs() override { return seat_inputs; }
    bool has_occupant() const override { return true; }
    std::optional<ai_aim_part> aim_part() const override { return std::nullopt; }
    const ai_vehicle_state* vehicle() const override { return &vehicle_state; }

    ai_seat_inputs seat_inputs;
    ai_vehicle_state vehicle_state;
};

class bench_world final : public c_ai_world
{
public:
    c_ai_seat_view* find_seat(const c_vehicle_attachment& attachment) override
    {
        // The attachment's vehicle_id serves as an index into seats here; at() throws when it is
        // out of range.
        return seats.at(attachment.vehicle_id).get();
    }
    bool find_character(std::int32_t, vx_vec3d&, vx_vec3&) override { return false; }
    bool find_vehicle_position(std::int32_t, vx_vec3d&) override { return false; }

    std::vector<std::unique_ptr<bench_seat>> seats;
};

void ai_pilots_with_probes(benchmark::State& state)
{
    vx_physics_scene physics;
    physics.init_world();
    for (int i = 0; i < 400; ++i)
    {
        // A 20 by 20 grid with 150 m spacing. The extra 60 m in z puts a box ahead of every
        // vehicle: the first vehicle stands at (-1500, -1500), box 0 at (-1500, -1440).
        const double x = (i % 20) * 150.0 - 1500.0;
        const double z = (i / 20) * 150.0 - 1500.0 + 60.0;
        (void)physics.create_box({x, 5.0, z}, {10.0f, 10.0f, 10.0f}, 0.0f, 0, 0, false, false);
    }
    physics.execute_events();

    bench_world world;
    std::vector<std::unique_ptr<c_object_record>> pilots;
    for (std::uint32_t i = 0; i < 100; ++i)
    {
        auto seat = std::make_unique<bench_seat>();
        const std::int32_t kinds[3] = {ai_type_ship_pilot, ai_type_helicopter_pilot, ai_type_plane_pilot};
        // 100 pilots over three kinds give 34 ships, 33 helicopters and 33 planes.
        seat->seat_inputs.ai_type = kinds[i % 3];
        seat->vehicle_state.vehicle_id = i + 1;
        seat->vehicle_state.ticks_alive = 1000;
        const vx_vec3d at{(i % 10) * 300.0 - 1500.0, 8.0, (i / 10) * 300.0 - 1500.0};
        seat->vehicle_state.transform.set_translation(at);
        seat->vehicle_state.body_transform.set_translation(at);
        seat->vehicle_state.linear_velocity = {0.0f, 0.0f, 20.0f};
        world.seats.push_back(std::move(seat));

        auto pilot = std::make_unique<c_object_record>(i + 1, vx_mat4d{}, dynamic_object_type_character);
        pilot->is_ai = true;
        pilot->attach_state.vehicle_seat.is_attached = true;
        // The seat index, not the vehicle's own id, which is i + 1: pilot 0 finds seat 0, whose
        // vehicle has id 1.
        pilot->attach_state.vehicle_seat.vehicle_id = i;
        pilot->ai.ai_state = 1;
        // 2000 m ahead and 400 m to the side, so the heading starts about 11 degrees off the z
        // axis.
        pilot->ai.ai_target_position = at + vx_vec3d{400.0, 50.0, 2000.0};
        pilots.push_back(std::move(pilot));
    }

    // With a null session no button events are sent, so their cost is not in the result.
    const ai_drive_context context{world, nullptr, &physics, 0};
    std::uint64_t ticks = 0;
    // Nothing here moves the vehicles, so they never reach their targets and each tick starts from
    // the same positions.
    for (auto _ : state)
    {
        for (const std::unique_ptr<c_object_record>& pilot : pilots)
            ai_character_drive_seat(context, *pilot);
        ++ticks;
    }
    // kIsRate divides by the run time and kInvert flips the result, which leaves time used over
    // budget, in percent. For example, 1000 ticks in 0.167 s: 1000 × 0.0167 / 100 = 0.167, over
    // 0.167 s is 1, so 1 %.
    state.counters["budget_pct"] =
        benchmark::Counter(static_cast<double>(ticks) * 16.7e-3 / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(ai_pilots_with_probes)->Unit(benchmark::kMicrosecond);

} // namespace
