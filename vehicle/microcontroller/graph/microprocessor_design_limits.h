#pragma once
// Limits of one microcontroller design, kept by the design reader: designs come from vehicle files
// and uploads, and evaluation recurses through nested groups.

#include <cstdint>

// Blocks and bridges of one design, all groups together.
inline constexpr std::uint32_t microprocessor_design_component_limit = 16384;
// Nesting of groups below the root group.
inline constexpr std::uint32_t microprocessor_design_group_depth_limit = 8;
