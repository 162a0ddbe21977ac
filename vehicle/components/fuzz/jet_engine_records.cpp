// Fuzz target: jet part records in binary. The first byte picks the stage (its low three bits,
// 0-5; 6 and 7 a rotating exhaust) and the layout version, the second the record flags. Any input
// must read without crashing into finite air, temperature and shaft values within the shaft's
// ceiling; what was read must write out and read back whole, and after one more round the written
// bytes must stay the same.

#include "cmake/fuzz_require.h"
#include "vehicle/components/c_scene_vehicle_component_jet_engine.h"
#include "vehicle/components/component_record.h"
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

using jet = c_scene_vehicle_component_jet_engine;

// One definition per stage and the rotating exhaust, with every node the part binds.
c_component_definition& fuzz_jet_definition(std::uint32_t index)
{
    static std::array<c_component_definition, 7> definitions = []
    {
        using m = e_logic_node_mode;
        using t = e_logic_node_type;
        std::array<c_component_definition, 7> made;
        for (std::uint32_t i = 0; i < made.size(); ++i)
        {
            component_definition_builder builder(34, i == 6 ? jet::rotating_exhaust_flag : 0u);
            builder.logic_node({0, 0, 0}, m::input, t::electric).logic_node({0, 0, 0}, m::input, t::on_off);
            builder.logic_node({0, 0, 0}, m::input, t::number).logic_node({0, 0, 1}, m::input, t::number);
            for (int o = 0; o < 3; ++o)
                builder.logic_node({0, o, 0}, m::output, t::number);
            builder.logic_node({0, 0, 0}, m::input, t::fluid).logic_node({0, 0, 0}, m::input, t::power);
            made[i] = builder.take();
            made[i].jet_engine_component_type = static_cast<std::int32_t>(i == 6 ? 4 : i);
        }
        return made;
    }();
    return definitions[index];
}

std::unique_ptr<jet> make_jet_engine(std::uint32_t index)
{
    auto part = std::make_unique<jet>();
    part->set_definition(&fuzz_jet_definition(index));
    part->bind_ports();
    part->register_ports();
    return part;
}

using component_record_fuzz::read;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint32_t index = std::min<std::uint32_t>(data[0] & 7u, 6u);
    const std::uint32_t flags = data[1] & 5u;
    std::unique_ptr<jet> first = make_jet_engine(index);
    first->data_version = (data[0] >> 3) & 3u;
    read(*first, std::span<const std::uint8_t>(data + 2, size - 2), flags, e_binary_format::wire);
    fuzz_require(first->surface_colors.size() <= component_record_surface_colour_limit);
    fuzz_require(first->get_logic_slot_count() == 6);
    for (const float value : {first->air_in, first->air_out, first->temp_in, first->temp_out, first->rps_prev,
                              first->prop_rotation})
        fuzz_require(std::isfinite(value));
    fuzz_require(std::isfinite(first->rps) && std::fabs(first->rps) <= jet::rps_ceiling);

    component_record_fuzz::check_round_trip(*first, flags, [&] { return make_jet_engine(index); });
    return 0;
}
