#pragma once
// The definitions the engine piece and tool record fuzz target and its seed writer share: one per
// engine piece kind 0-29 with every node a piece binds, then a repair and an interact tool.

#include "vehicle/components/testing/component_definition_builder.h"

#include <array>
#include <cstdint>

namespace engine_tool_fuzz
{

inline constexpr std::uint32_t first_tool = 30;

inline c_component_definition& definition(std::uint32_t index)
{
    static std::array<c_component_definition, 32> definitions = []
    {
        using m = e_logic_node_mode;
        using t = e_logic_node_type;
        std::array<c_component_definition, 32> made;
        for (std::uint32_t i = 0; i < made.size(); ++i)
        {
            component_definition_builder builder(i < first_tool ? 52 : 58);
            builder.logic_node({}, m::input, t::on_off).logic_node({}, m::input, t::number);
            builder.logic_node({}, m::output, t::number).logic_node({}, m::output, t::composite);
            builder.logic_node({}, m::input, t::electric).logic_node({}, m::input, t::power, 2);
            for (const std::int32_t face : {0, 2, 4, 5})
                builder.logic_node({}, m::input, t::fluid, face);
            made[i] = builder.take();
            made[i].engine_module_type = static_cast<std::int32_t>(i);
            made[i].tool_type = static_cast<std::int32_t>(i - first_tool);
        }
        return made;
    }();
    return definitions[index];
}

} // namespace engine_tool_fuzz
