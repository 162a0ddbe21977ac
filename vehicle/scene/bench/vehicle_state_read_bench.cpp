// Reading a vehicle's state text, as the streaming reads a state file on the tick thread.
//
// BM_StateReadRooms/<rooms>: a one-block vehicle whose body is given <rooms> compartments (each
// with a fill and water), its state text written once; each iteration parses the text and reads
// it back into the vehicle.

#include "engine/serialise/vx_archive.h"
#include "vehicle/file/vehicle_state.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "vehicle/scene/testing/fixture_definitions.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

void give_rooms(c_scene_vehicle& vehicle, std::uint32_t rooms)
{
    c_scene_vehicle_body& body = *vehicle.bodies.at(0);
    for (std::uint32_t i = 0; i < rooms; ++i)
    {
        c_vehicle_compartment& room =
            *body.compartments.compartments.push_back(vx_make_owned<c_vehicle_compartment>());
        room.volume = 1.0f;
        room.fill = 0.5f;
        room.contents.vol(e_fluid_type::sea_water) = 0.5f;
    }
}

void BM_StateReadRooms(benchmark::State& state)
{
    const auto rooms = static_cast<std::uint32_t>(state.range(0));
    c_scene_vehicle vehicle{vx_mat4d()};
    fixture_vehicles::load_text(vehicle,
                                R"(<vehicle data_version="3"><bodies><body unique_id="1"><components>)"
                                R"(<c d="01_block"><o><vp/></o></c></components></body></bodies></vehicle>)");
    give_rooms(vehicle, rooms);
    vx_array<std::uint8_t> text;
    if (!vehicle.write_state_text(&fixture_vehicles::definitions(), text))
    {
        state.SkipWithError("the state text cannot be written");
        return;
    }
    for (auto _ : state)
    {
        vx_archive archive(e_archive_mode::xml, false);
        if (!archive.load_input(text))
        {
            state.SkipWithError("the state text does not parse");
            return;
        }
        benchmark::DoNotOptimize(serialise_vehicle_state(
            vehicle, {&fixture_vehicles::definitions(), nullptr, 6}, archive, archive.root()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_StateReadRooms)->Arg(1000)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
