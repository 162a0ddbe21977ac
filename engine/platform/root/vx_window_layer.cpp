/*
 * Returns one function-local headless layer, built on the first call.
 */
#include "engine/platform/root/vx_window_layer.h"

vx_window_layer& window_layer_headless()
{
    static vx_window_layer_headless layer;
    return layer;
}
