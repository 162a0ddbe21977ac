/*
 * Translates small engine numbers into GL enums, by table or by offset, and switches capabilities
 * through the GL table. The translations keep no state and make no GL call.
 */
#include "engine/platform/root/gl_state.h"

#include <array>

namespace
{

// N follows from the table passed in, so the table's length alone sets the range of accepted
// kinds.
template <std::size_t N>
gl_enum lookup(const std::array<gl_enum, N>& values, std::int32_t kind)
{
    if (kind < 0 || static_cast<std::size_t>(kind) >= N)
    {
        return 0;
    }
    return values[static_cast<std::size_t>(kind)];
}

} // namespace

void gl_set_capability(gl_enum capability, bool on)
{
    if (on)
    {
        gl().enable(capability);
    }
    else
    {
        gl().disable(capability);
    }
}

gl_enum compare_func_to_gl(std::int32_t kind)
{
    // GL numbers the eight comparisons consecutively in this order.
    if (kind < 0 || kind > 7)
    {
        return 0;
    }
    // Kind 3 gives `never` + 3, which is GL_LEQUAL.
    return gl_const::never + static_cast<gl_enum>(kind);
}

gl_enum stencil_op_to_gl(std::int32_t kind)
{
    static constexpr std::array<gl_enum, 4> values = {gl_const::keep, gl_const::incr_wrap,
                                                      gl_const::decr_wrap, gl_const::replace};
    return lookup(values, kind);
}

gl_enum blend_factor_to_gl(std::int32_t kind)
{
    static constexpr std::array<gl_enum, 10> values = {
        gl_const::zero,
        gl_const::one,
        gl_const::src_color,
        gl_const::dst_color,
        gl_const::one_minus_src_color,
        gl_const::one_minus_dst_color,
        gl_const::src_alpha,
        gl_const::dst_alpha,
        gl_const::one_minus_src_alpha,
        gl_const::one_minus_dst_alpha,
    };
    // GL_ZERO is itself 0, so an unknown kind yields a valid factor here instead of a rejected
    // one.
    return lookup(values, kind);
}
