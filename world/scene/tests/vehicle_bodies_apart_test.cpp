#include "world/scene/c_vehicle_local_container.h"

#include "engine/core/random.h"
#include "engine/physics/vx_physics_scene.h"
#include "vehicle/components/vehicle_particle_sink.h"
#include "world/scene/tests/vehicle_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

// Hands the world one particle of its id from its bodies' tick, placed at the sum of the random
// numbers it draws first.
class emitting_vehicle final : public c_scene_vehicle
{
public:
    explicit emitting_vehicle(std::uint32_t draws) : c_scene_vehicle(vx_mat4d()), m_draws(draws)
    {
        fixture_vehicles::load_text(*this, vehicle_one_block);
    }

    void tick_bodies(const vehicle_body_tick_args& args) override
    {
        double drawn = 0.0;
        for (std::uint32_t i = 0; i < m_draws; ++i)
            drawn += random_next();
        if (args.particles != nullptr)
            args.particles->emit_once(static_cast<std::int32_t>(vehicle_id), {drawn, 0.0, 0.0}, {}, 0.0f,
                                      0.0f);
    }

private:
    std::uint32_t m_draws;
};

class particle_list final : public vehicle_particle_sink
{
public:
    void emit_once(std::int32_t kind, const vx_vec3d& position, const vx_vec3&, float, float) override
    {
        particles.emplace_back(kind, position.x);
    }
    [[nodiscard]] bool reduced_effects() const override { return false; }

    std::vector<std::pair<std::int32_t, double>> particles;
};

constexpr std::uint32_t fleet = 40;

struct bodies_outcome
{
    std::vector<std::pair<std::int32_t, double>> particles;
    std::uint64_t side_by_side = 0;
    std::uint32_t one_by_one_ticks = 0;
};

// Two updates of `fleet` vehicles, vehicle i drawing draws[i] numbers (none past the table).
bodies_outcome run_bodies(bool with_workers, const std::vector<std::uint32_t>& draws)
{
    c_vehicle_local_container vehicles(with_workers);
    vx_physics_scene physics;
    for (std::uint32_t id = 1; id <= fleet; ++id)
    {
        vehicle_add_arguments arguments;
        arguments.vehicle_id = id;
        const std::uint32_t own = id - 1 < draws.size() ? draws[id - 1] : 0;
        vehicles.add_vehicle(arguments, vx_make_owned<emitting_vehicle>(own))->state = vehicle_state_ready;
    }
    particle_list world;
    vehicle_update_context context{&physics, true, {}};
    context.body_args.particles = &world;
    random_seed(7);
    vehicles.update(context);
    vehicles.update(context);
    return {world.particles, vehicles.tick_bodies_passes_side_by_side, vehicles.bodies_one_by_one_ticks};
}

struct bodies_case
{
    const char* name;
    std::vector<std::uint32_t> draws;
    // The side-by-side pass gives the serial pass's particles.
    bool same_as_serial;
    // Updates ticked side by side of the two, and the ticks then left one by one.
    std::uint64_t side_by_side;
    std::uint32_t one_by_one_ticks;
};

} // namespace

// The bodies ticked side by side hand the world what they made at each vehicle's turn: the
// particles arrive in vehicle order. A single vehicle drawing random numbers draws those of the
// serial pass; a second drawer makes the pass order-dependent, and the next ones run in order.
TEST(VehicleBodiesApart, RecordsReachTheWorldInVehicleOrder)
{
    const bodies_case cases[] = {
        {"nothing drawn", {}, true, 2, 0},
        {"one vehicle draws", {0, 0, 0, 0, 3}, true, 2, 0},
        {"two vehicles draw",
         {0, 2, 0, 0, 3},
         false,
         1,
         c_vehicle_local_container::simulate_one_by_one_after - 1},
    };
    for (const bodies_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const bodies_outcome serial = run_bodies(false, c.draws);
        const bodies_outcome apart = run_bodies(true, c.draws);
        ASSERT_EQ(apart.particles.size(), 2 * fleet);
        for (std::uint32_t i = 0; i < apart.particles.size(); ++i)
        {
            EXPECT_EQ(apart.particles[i].first, static_cast<std::int32_t>(i % fleet + 1)) << "particle " << i;
        }
        if (c.same_as_serial)
        {
            EXPECT_EQ(apart.particles, serial.particles);
        }
        EXPECT_EQ(serial.side_by_side, 0u);
        EXPECT_EQ(apart.side_by_side, c.side_by_side);
        EXPECT_EQ(apart.one_by_one_ticks, c.one_by_one_ticks);
    }
}
