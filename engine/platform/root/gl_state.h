#pragma once
// The small numeric kinds the platform's render-state wrappers take and their GL values; the calls
// themselves go through the GL table of gl.h. A kind outside its list gives 0, which GL rejects.

#include "engine/platform/gpu/gl.h"

#include <cstdint>

// Enables or disables the capability.
void gl_set_capability(gl_enum capability, bool on);

// Comparison kinds of depth and stencil tests: 0 never, 1 less, 2 equal, 3 less-or-equal, 4 greater,
// 5 not-equal, 6 greater-or-equal, 7 always.
[[nodiscard]] gl_enum compare_func_to_gl(std::int32_t kind);
// Stencil operations: 0 keep, 1 increment with wrap, 2 decrement with wrap, 3 replace.
[[nodiscard]] gl_enum stencil_op_to_gl(std::int32_t kind);
// Blend factors: 0 zero, 1 one, 2 source colour, 3 destination colour, 4 one minus source colour,
// 5 one minus destination colour, 6 source alpha, 7 destination alpha, 8 one minus source alpha,
// 9 one minus destination alpha; any other kind: zero.
[[nodiscard]] gl_enum blend_factor_to_gl(std::int32_t kind);
