// The cheap variant: the same program with its costly parts left out.
#define CHEAP_VARIANT 1
#include depth_instanced.glslv
