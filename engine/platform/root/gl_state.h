#pragma once
// The render-state half of the GL seam: enabling capabilities, face culling, depth, stencil, blending
// and polygon offset. It sits beside the resource table of gl.h and follows its rules: the default
// table does nothing, the client installs the table its GL loader filled, tests install a recorder.
// Colour and depth masks, the clear colour and the clear itself are entries of the resource table.
//
// Also here: the small numeric kinds the platform's render-state wrappers take and their GL values.
// A kind outside its list gives 0, which GL rejects.

#include "engine/platform/gpu/gl.h"

#include <cstdint>

namespace gl_const
{
inline constexpr gl_enum cull_face = 0x0B44;
inline constexpr gl_enum depth_test = 0x0B71;
inline constexpr gl_enum stencil_test = 0x0B90;
inline constexpr gl_enum blend = 0x0BE2;
inline constexpr gl_enum polygon_offset_fill = 0x8037;
inline constexpr gl_enum depth_clamp = 0x864F;

inline constexpr gl_enum front = 0x0404;
inline constexpr gl_enum back = 0x0405;

inline constexpr gl_enum never = 0x0200;
inline constexpr gl_enum always = 0x0207;

inline constexpr gl_enum keep = 0x1E00;
inline constexpr gl_enum replace = 0x1E01;
inline constexpr gl_enum incr_wrap = 0x8507;
inline constexpr gl_enum decr_wrap = 0x8508;

inline constexpr gl_enum zero = 0;
inline constexpr gl_enum one = 1;
inline constexpr gl_enum src_color = 0x0300;
inline constexpr gl_enum one_minus_src_color = 0x0301;
inline constexpr gl_enum src_alpha = 0x0302;
inline constexpr gl_enum one_minus_src_alpha = 0x0303;
inline constexpr gl_enum dst_alpha = 0x0304;
inline constexpr gl_enum one_minus_dst_alpha = 0x0305;
inline constexpr gl_enum dst_color = 0x0306;
inline constexpr gl_enum one_minus_dst_color = 0x0307;
} // namespace gl_const

struct vx_gl_state_table
{
    void (*enable)(gl_enum capability);
    void (*disable)(gl_enum capability);
    void (*cull_face)(gl_enum mode);
    void (*depth_func)(gl_enum func);
    void (*stencil_func)(gl_enum func, gl_int reference, gl_uint mask);
    void (*stencil_op_separate)(gl_enum face, gl_enum stencil_fail, gl_enum depth_fail, gl_enum pass);
    void (*blend_func)(gl_enum source, gl_enum destination);
    void (*polygon_offset)(gl_float factor, gl_float units);
};

// The installed render-state table (the no-op table until one is installed).
[[nodiscard]] const vx_gl_state_table& gl_state();
[[nodiscard]] const vx_gl_state_table& gl_state_no_op_table();
// Installs a table the caller keeps alive while it is installed; null installs the no-op table.
void gl_state_install(const vx_gl_state_table* table);

// Installs a table for its lifetime and puts the previous one back afterwards.
class gl_state_table_scope
{
public:
    explicit gl_state_table_scope(const vx_gl_state_table& table);
    ~gl_state_table_scope();
    gl_state_table_scope(const gl_state_table_scope&) = delete;
    gl_state_table_scope& operator=(const gl_state_table_scope&) = delete;

private:
    const vx_gl_state_table* m_previous;
};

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
