// Fuzz target: engine piece and tool records in binary. The first byte's low five bits pick the
// class (0-29: an engine piece of that kind, 30 and 31: a repair or an interact tool), its next two
// bits the layout version; the second byte the record flags. Any input must read without crashing
// into a clutch engagement within 0..1; what was read must write out and read back whole, and
// after one more round the written bytes must stay the same.

#include "cmake/fuzz_require.h"
#include "vehicle/components/c_scene_vehicle_component_modular_engine.h"
#include "vehicle/components/c_scene_vehicle_component_tool.h"
#include "vehicle/components/fuzz/component_record_round_trip.h"
#include "vehicle/components/fuzz/engine_tool_fuzz_definitions.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <span>

namespace
{

std::unique_ptr<c_scene_vehicle_component_dynamic_base> make_part(std::uint32_t index)
{
    std::unique_ptr<c_scene_vehicle_component_dynamic_base> part;
    if (index < engine_tool_fuzz::first_tool)
        part = std::make_unique<c_scene_vehicle_component_modular_engine>();
    else
        part = std::make_unique<c_scene_vehicle_component_tool>();
    part->set_definition(&engine_tool_fuzz::definition(index));
    part->bind_ports();
    part->register_ports();
    return part;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint32_t index = data[0] & 31u;
    const std::uint32_t flags = data[1] & 5u;
    std::unique_ptr<c_scene_vehicle_component_dynamic_base> first = make_part(index);
    first->data_version = (data[0] >> 5) & 3u;
    component_record_fuzz::read(*first, std::span<const std::uint8_t>(data + 2, size - 2), flags,
                                e_binary_format::wire);
    if (c_scene_vehicle_component_modular_engine* piece = first->as_modular_engine())
        fuzz_require(std::isfinite(piece->input_state) && piece->input_state >= 0.0f &&
                     piece->input_state <= 1.0f);
    component_record_fuzz::check_round_trip(*first, flags, [&] { return make_part(index); });
    return 0;
}
