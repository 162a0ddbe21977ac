// Fuzz target: binary records of the train truck, the ski and the friction pad. The first byte
// picks the part (its value modulo 3) and its layout version (bits 2-3), the second the record
// flags. Any input must read without crashing; the truck's speed must read finite, the ski's
// spring within 0..1 and the pad's grip within 0.01..1; what was read must write out and read
// back whole, and after one more round the written bytes must stay the same.

#include "cmake/fuzz_require.h"
#include "vehicle/components/c_scene_vehicle_component_friction_block.h"
#include "vehicle/components/c_scene_vehicle_component_ski.h"
#include "vehicle/components/c_scene_vehicle_component_train.h"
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

c_component_definition& rail_ski_pad_part_definition(std::uint32_t index)
{
    static std::array<c_component_definition, 3> definitions = []
    {
        std::array<c_component_definition, 3> made;
        component_definition_builder truck(36, 1);
        truck.logic_node({0, 0, 0}, m::input, t::power)
            .logic_node({0, 0, 0}, m::input, t::number)
            .logic_node({0, 0, 0}, m::output, t::on_off)
            .coupling({0, 0, 0}, 0, "train", "")
            .coupling({0, 0, 0}, 1, "train", "");
        made[0] = truck.take();
        component_definition_builder ski(40, 1);
        ski.logic_node({0, 0, 0}, m::input, t::number);
        made[1] = ski.take();
        component_definition_builder pad(55);
        made[2] = pad.take();
        return made;
    }();
    return definitions[index];
}

std::unique_ptr<c_scene_vehicle_component_base> make_rail_ski_pad(std::uint32_t kind)
{
    std::unique_ptr<c_scene_vehicle_component_base> component;
    if (kind == 0)
        component = std::make_unique<c_scene_vehicle_component_train>();
    else if (kind == 1)
        component = std::make_unique<c_scene_vehicle_component_ski>();
    else
        component = std::make_unique<c_scene_vehicle_component_friction_block>();
    component->set_definition(&rail_ski_pad_part_definition(kind));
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
    const std::uint32_t kind = data[0] % 3;
    const std::uint32_t flags = data[1] & 5u;
    std::unique_ptr<c_scene_vehicle_component_base> first = make_rail_ski_pad(kind);
    first->data_version = (data[0] >> 2) & 3u;
    read(*first, std::span<const std::uint8_t>(data + 2, size - 2), flags, e_binary_format::wire);
    if (auto* truck = first->as_train())
    {
        fuzz_require(std::isfinite(truck->rotation_speed));
        fuzz_require(truck->get_logic_slot_count() <= 2);
    }
    else if (auto* ski = dynamic_cast<c_scene_vehicle_component_ski*>(first.get()))
    {
        fuzz_require(ski->spring_factor >= 0.0f && ski->spring_factor <= 1.0f);
        fuzz_require(ski->get_logic_slot_count() <= 1);
    }
    else if (auto* pad = dynamic_cast<c_scene_vehicle_component_friction_block*>(first.get()))
    {
        fuzz_require(pad->grip_factor >= 0.01f && pad->grip_factor <= 1.0f);
        fuzz_require(pad->get_logic_slot_count() == 0);
    }

    component_record_fuzz::check_round_trip(*first, flags, [&] { return make_rail_ski_pad(kind); });
    return 0;
}
