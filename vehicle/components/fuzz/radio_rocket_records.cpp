// Fuzz target: binary records of the radio antenna and the solid rocket (motor, booster, finned
// booster). The first byte picks the part (its value modulo 4) and its layout version (bits 2-3),
// the second the record flags. Any input must read without crashing; the rocket's factors must
// read within 0.01..1; what was read must write out and read back whole, and after one more round
// the written bytes must stay the same.

#include "cmake/fuzz_require.h"
#include "vehicle/components/c_scene_vehicle_component_rx.h"
#include "vehicle/components/c_scene_vehicle_component_solid_rocket.h"
#include "vehicle/components/fuzz/component_record_round_trip.h"
#include "vehicle/components/testing/component_definition_builder.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

namespace
{

using m = e_logic_node_mode;
using t = e_logic_node_type;

c_component_definition& radio_rocket_part_definition(std::uint32_t index)
{
    static std::array<c_component_definition, 4> definitions = []
    {
        std::array<c_component_definition, 4> made;
        component_definition_builder rx(45, 1);
        rx.logic_node({0, 0, 0}, m::input, t::electric)
            .logic_node({0, 0, 0}, m::input, t::composite)
            .logic_node({0, 0, 0}, m::output, t::composite)
            .logic_node({0, 0, 0}, m::input, t::video)
            .logic_node({0, 0, 0}, m::output, t::video)
            .logic_node({0, 0, 0}, m::input, t::audio)
            .logic_node({0, 0, 0}, m::output, t::audio)
            .logic_node({0, 0, 0}, m::input, t::number)
            .logic_node({0, 0, 0}, m::output, t::number)
            .logic_node({0, 0, 0}, m::input, t::on_off);
        made[0] = rx.take();
        for (std::int32_t kind = 0; kind < 3; ++kind)
        {
            component_definition_builder rocket(47);
            if (kind == 0)
                rocket.logic_node({0, 0, 0}, m::input, t::on_off).logic_node({0, 0, 0}, m::output, t::number);
            if (kind == 2)
                rocket.logic_node({0, 0, 0}, m::input, t::composite)
                    .logic_node({0, 0, 0}, m::input, t::electric);
            rocket.coupling({0, 0, 0}, 3, "solid_rocket", "").coupling({0, 0, 0}, 2, "solid_rocket", "");
            made[1 + kind] = rocket.take();
            made[1 + kind].rocket_type = kind == 0 ? 0 : 1;
        }
        return made;
    }();
    return definitions[index];
}

std::unique_ptr<c_scene_vehicle_component_base> make_radio_rocket(std::uint32_t kind)
{
    std::unique_ptr<c_scene_vehicle_component_base> component;
    if (kind == 0)
        component = std::make_unique<c_scene_vehicle_component_rx>();
    else
        component = std::make_unique<c_scene_vehicle_component_solid_rocket>();
    component->set_definition(&radio_rocket_part_definition(kind));
    component->bind_ports();
    return component;
}

using component_record_fuzz::read;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
    {
        return 0;
    }
    const std::uint32_t kind = data[0] % 4;
    const std::uint32_t flags = data[1] & 5u;
    std::unique_ptr<c_scene_vehicle_component_base> first = make_radio_rocket(kind);
    first->data_version = (data[0] >> 2) & 3u;
    read(*first, std::span<const std::uint8_t>(data + 2, size - 2), flags, e_binary_format::wire);
    if (auto* rocket = first->as_solid_rocket())
    {
        for (float factor : {rocket->burn_rate, rocket->fuel_factor, rocket->fin_factor})
            fuzz_require(factor >= 0.01f && factor <= 1.0f);
        fuzz_require(rocket->get_logic_slot_count() <= 3);
    }
    if (auto* rx = first->as_rx())
        fuzz_require(rx->get_logic_slot_count() <= 10);

    component_record_fuzz::check_round_trip(*first, flags, [&] { return make_radio_rocket(kind); });
    return 0;
}
