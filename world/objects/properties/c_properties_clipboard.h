#pragma once
// c_properties_clipboard: what the copy buttons of one property panel's rows keep for their paste
// buttons: a text, a float vector and a double vector.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_string.h"

struct c_properties_clipboard
{
    vx_string text;
    vx_vec3 vec3{};
    vx_vec3d vec3d{};
};
