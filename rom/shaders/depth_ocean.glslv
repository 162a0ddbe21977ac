// The sea seen from above (the body is shared with the cheap variant).
#include ocean_waves.glsl
#include depth_ocean_surface.glsl
