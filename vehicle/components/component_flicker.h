#pragma once
// The flicker of lightly damaged components (lamps, heaters, panels) and the tick phase that
// spreads neighbouring parts apart (logic blocks, indicators, gyros).

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

// (7x + 11y + 13z + 31744) mod 30 in unsigned 32-bit arithmetic: 0..29.
[[nodiscard]] std::uint32_t component_flicker_phase(const vx_vec3i& voxel);

// One tick of the damage flicker; true when the part is off this tick. Damage 1 advances the
// counter: off once it passes phase + 5, restarting after phase + 5 x (phase mod 5) + 10. Damage
// above 1 is always off; damage 0 never, and leaves the counter alone.
[[nodiscard]] bool component_flicker_step(std::uint32_t damage, std::uint32_t& counter, std::uint32_t phase);
