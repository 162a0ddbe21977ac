/*
 * Keeps the bone arrays in a function-local static, built on the first call.
 */
#include "render/queue/render_scratch_bones.h"

render_scratch_bones& render_scratch_bones::get()
{
    static render_scratch_bones bones;
    return bones;
}
