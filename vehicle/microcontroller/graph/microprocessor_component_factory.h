#pragma once
// microprocessor_component_create: a new block of a block type id of the catalogue. The types
// whose classes exist give their block; every other id (60 and above included) gives null, which
// a reader treats as an unknown type. The caller owns the block and gives it an id.

#include "engine/core/vx_owned_ptr.h"
#include "vehicle/microcontroller/graph/c_microprocessor_component_base.h"

#include <cstdint>

[[nodiscard]] vx_owned_ptr<c_microprocessor_component_base>
microprocessor_component_create(std::uint32_t type);
