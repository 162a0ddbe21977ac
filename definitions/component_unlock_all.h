#pragma once
// Unlocking every component at once (the debug unlock of a game start, and the logic's own call).

#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

#include <cstdint>

class c_component_definition_library;

// Appends, in library order, the file name of every definition that is not hidden and carries
// neither flag bit 7 nor bit 11, unless the list holds it already in any ASCII letter case; then
// refresh_unlocks. Gives how many names were added.
std::uint32_t unlock_all_component_definitions(c_component_definition_library& library,
                                               vx_ring_array<vx_string>& unlocked_components,
                                               const vx_ring_array<std::uint32_t>& unlocked_research);
