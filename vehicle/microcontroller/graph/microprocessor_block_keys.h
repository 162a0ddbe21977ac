#pragma once
// Small binders shared by the block families: which pass a context asks for, and the 32-bit mode
// keys whose binary form reads 0 when the stream ends before their 4 bytes.

#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_serialise_context.h"

#include <cstdint>
#include <type_traits>

// The design pass: structure and settings.
[[nodiscard]] inline bool microprocessor_design_pass(const vx_serialise_context& context)
{
    return context.test_flag(serialise_flag_configuration);
}

// The state pass: runtime values.
[[nodiscard]] inline bool microprocessor_state_pass(const vx_serialise_context& context)
{
    return context.test_flag(serialise_flag_runtime_state);
}

// A mode enumeration stored as s32. Any stored number is kept and written back as read.
template <typename E>
requires(std::is_enum_v<E> &&
         sizeof(E) == 4) void microprocessor_serialise_mode(vx_archive& archive, vx_xml_node* node,
                                                            const char* name, E& value, E default_value)
{
    auto number = static_cast<std::int32_t>(value);
    archive.serialise_s32(node, name, number, static_cast<std::int32_t>(default_value));
    if (archive.is_binary() && !archive.is_writing() && archive.overrun())
    {
        number = 0;
    }
    if (!archive.is_writing())
    {
        value = static_cast<E>(number);
    }
}
