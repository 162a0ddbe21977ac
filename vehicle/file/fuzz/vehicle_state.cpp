// Fuzz target: a vehicle state read into a small vehicle made in code (two bodies of a block and an
// engine part, one with a physics object and a compartment, one network or island of every kind).
// The first byte picks the form (even: binary, odd: XML), the rest is the state. No input may crash
// or leak. A refused state changes nothing: the vehicle writes the same state before and after. An
// accepted binary state writes back to as many bytes. After any accepted state the vehicle's state
// reads into a fresh vehicle that then writes the same island, compartment and component values
// (the reader turns non-finite island values into 0 and keeps fills within their volume, and
// transforms pass through a rotation, so the input's own bytes may differ).

#include "vehicle/file/vehicle_state.h"
#include "cmake/fuzz_require.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/file/tests/fixture_vehicle.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace
{

constexpr std::uint32_t state_flags =
    (1u << serialise_flag_physics_state) | (1u << serialise_flag_runtime_state);

struct state_fixture
{
    state_fixture()
    {
        c_component_definition& block = f.define(e_vehicle_component_type::block);
        c_component_definition& engine = f.define(e_vehicle_component_type::modular_engine);
        for (std::uint32_t b = 0; b < 2; ++b)
        {
            f.place(b, block, {0, 0, 0});
            f.place(b, engine, {1, 0, 0});
        }
        f.vehicle.vehicle_id = 9;
        f.body(0).physics_object = &object;
        c_vehicle_compartment& compartment =
            *f.body(0).compartments.compartments.push_back(vx_make_owned<c_vehicle_compartment>());
        compartment.volume = 4.0f;
        compartment.fill = 0.5f;
        f.vehicle.networks.fluid_networks.push_back(vx_make_owned<c_vehicle_fluid_network>());
        f.vehicle.networks.torque_networks.push_back(vx_make_owned<c_vehicle_torque_network>());
        f.vehicle.engine_islands.push_back(vx_make_owned<c_vehicle_engine_island>());
        f.vehicle.coolant_islands.push_back(vx_make_owned<c_vehicle_coolant_island>());
        f.vehicle.ore_islands.push_back(vx_make_owned<c_vehicle_ore_island>());
        f.vehicle.piston_islands.push_back(vx_make_owned<c_vehicle_piston_island>());
        f.vehicle.rocket_fuel_islands.push_back(vx_make_owned<c_vehicle_rocket_fuel_island>());
        f.vehicle.engine_islands.at(0)->rps = 3.5f;
        f.vehicle.networks.fluid_networks.at(0)->contents.volumes[2] = 7.0f;
    }
    ~state_fixture() { f.body(0).physics_object = nullptr; }
    state_fixture(const state_fixture&) = delete;
    state_fixture& operator=(const state_fixture&) = delete;

    vx_physics_scene_object object{{}, 1.0f, 0, 0};
    fixture_vehicle f;
};

// Flags of the islands, compartments and components without the transforms and physics.
constexpr std::uint32_t values_flags = 1u << serialise_flag_runtime_state;

std::vector<std::uint8_t> write_state(c_vehicle_record& vehicle, std::uint32_t flags = state_flags)
{
    vx_archive archive(e_archive_mode::binary, true);
    fuzz_require(serialise_vehicle_state(vehicle, {nullptr, nullptr, flags}, archive, archive.root()));
    vx_array<std::uint8_t> out;
    fuzz_require(archive.copy_output(out));
    return {out.data(), out.data() + out.size()};
}

bool read_state(c_vehicle_record& vehicle, e_archive_mode mode, std::span<const std::uint8_t> bytes)
{
    vx_archive archive(mode, false);
    if (!archive.load_input(bytes))
    {
        return false;
    }
    return serialise_vehicle_state(vehicle, {nullptr, nullptr, state_flags}, archive, archive.root());
}

// The state written after a read reads into a fresh vehicle, which then holds the same values.
// (Transforms pass through a rotation on each read, so their bytes may drift in the last bits.)
void require_round_trip(c_vehicle_record& vehicle)
{
    const std::vector<std::uint8_t> written = write_state(vehicle);
    state_fixture again;
    fuzz_require(read_state(again.f.vehicle, e_archive_mode::binary, written));
    fuzz_require(write_state(again.f.vehicle).size() == written.size());
    fuzz_require(write_state(again.f.vehicle, values_flags) == write_state(vehicle, values_flags));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const e_archive_mode mode = (data[0] & 1) == 0 ? e_archive_mode::binary : e_archive_mode::xml;
    const std::span<const std::uint8_t> state(data + 1, size - 1);
    state_fixture fixture;
    const std::vector<std::uint8_t> before = write_state(fixture.f.vehicle);
    if (!read_state(fixture.f.vehicle, mode, state))
    {
        fuzz_require(write_state(fixture.f.vehicle) == before);
        return 0;
    }
    if (mode == e_archive_mode::binary)
    {
        fuzz_require(write_state(fixture.f.vehicle).size() == state.size());
    }
    require_round_trip(fixture.f.vehicle);
    return 0;
}
