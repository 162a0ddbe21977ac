// The cheap variant: the same program with its costly parts left out.
#define CHEAP_VARIANT 1
#include ocean_waves.glsl
#include depth_ocean_surface.glsl
