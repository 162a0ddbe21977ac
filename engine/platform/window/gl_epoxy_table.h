#pragma once
// The engine's GL table filled with libepoxy's entry points. Install it (gl_install) on the thread
// whose context is current, once the context exists; libepoxy resolves each entry at its first call.

#include "engine/platform/gpu/gl.h"

[[nodiscard]] const vx_gl_table& gl_epoxy_table();
