// Fuzz target: binary records of the rope hook, the connector, the magnet and the parachute. The
// first byte picks the part (its value modulo 4) and its layout version (bits 2-3), the second the
// record flags. Any input must read without crashing; what is read from outside must be within
// its ranges (the hook's speed 0.1..10, the parachute's size 0.25..1 and progress 0..1, finite
// vectors and slider target); what was read must write out and read back whole, and after one
// more round the written bytes must stay the same.

#include "cmake/fuzz_require.h"
#include "vehicle/components/c_scene_vehicle_component_connector.h"
#include "vehicle/components/c_scene_vehicle_component_magall.h"
#include "vehicle/components/c_scene_vehicle_component_parachute.h"
#include "vehicle/components/c_scene_vehicle_component_rope_hook.h"
#include "vehicle/components/fuzz/component_record_round_trip.h"
#include "vehicle/components/testing/component_definition_builder.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>

namespace
{

using m = e_logic_node_mode;
using t = e_logic_node_type;

c_component_definition& holding_definition(std::uint32_t index)
{
    static std::array<c_component_definition, 4> definitions = []
    {
        std::array<c_component_definition, 4> made;
        component_definition_builder hook(48);
        hook.logic_node({0, 0, 0}, m::input, t::rope)
            .logic_node({0, 0, 0}, m::input, t::on_off)
            .logic_node({0, 0, 0}, m::input, t::on_off)
            .logic_node({0, 0, 0}, m::input, t::on_off)
            .logic_node({0, 0, 0}, m::output, t::on_off)
            .logic_node({0, 0, 0}, m::output, t::number)
            .logic_node({0, 0, 0}, m::input, t::electric);
        made[0] = hook.take();
        made[0].logic_gate_subtype = 3;
        component_definition_builder connector(17);
        connector.logic_node({0, 0, 0}, m::input, t::on_off)
            .logic_node({0, 0, 0}, m::input, t::number)
            .logic_node({0, 0, 0}, m::input, t::power)
            .logic_node({0, 0, 0}, m::input, t::electric);
        made[1] = connector.take();
        made[1].connector_type = 8;
        component_definition_builder magnet(27, 1);
        magnet.logic_node({0, 0, 0}, m::input, t::on_off)
            .logic_node({0, 0, 0}, m::output, t::on_off)
            .logic_node({0, 0, 0}, m::output, t::number)
            .logic_node({0, 0, 0}, m::input, t::electric);
        made[2] = magnet.take();
        component_definition_builder parachute(35);
        parachute.logic_node({0, 0, 0}, m::input, t::on_off);
        made[3] = parachute.take();
        return made;
    }();
    return definitions[index];
}

std::unique_ptr<c_scene_vehicle_component_base> make_holding(std::uint32_t kind)
{
    std::unique_ptr<c_scene_vehicle_component_base> component;
    if (kind == 0)
        component = std::make_unique<c_scene_vehicle_component_rope_hook>();
    else if (kind == 1)
        component = std::make_unique<c_scene_vehicle_component_connector>();
    else if (kind == 2)
        component = std::make_unique<c_scene_vehicle_component_magall>();
    else
        component = std::make_unique<c_scene_vehicle_component_parachute>();
    component->set_definition(&holding_definition(kind));
    component->bind_ports();
    return component;
}

bool holding_finite(const vx_vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint32_t kind = data[0] % 4;
    const std::uint32_t flags = data[1] & 5u;
    std::unique_ptr<c_scene_vehicle_component_base> first = make_holding(kind);
    first->data_version = (data[0] >> 2) & 3u;
    (void)component_record_fuzz::read(*first, std::span<const std::uint8_t>(data + 2, size - 2), flags,
                                      e_binary_format::wire);
    if (auto* hook = first->as_rope_hook())
    {
        fuzz_require(hook->input_velocity >= 0.1f && hook->input_velocity <= 10.0f);
    }
    else if (auto* connector = first->as_connector())
    {
        fuzz_require(std::isfinite(connector->slider_target_pos));
    }
    else if (auto* parachute = first->as_parachute())
    {
        fuzz_require(parachute->scale >= 0.25f && parachute->scale <= 1.0f);
        fuzz_require(parachute->parachute_factor >= 0.0f && parachute->parachute_factor <= 1.0f);
        fuzz_require(holding_finite(parachute->resistance_dir));
        fuzz_require(std::isfinite(parachute->trail_position.x) &&
                     std::isfinite(parachute->trail_position.y) &&
                     std::isfinite(parachute->trail_position.z));
    }
    component_record_fuzz::check_round_trip(*first, flags, [&] { return make_holding(kind); });
    return 0;
}
