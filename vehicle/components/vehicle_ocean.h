#pragma once
// The ocean as components read it: the interface lives with the block geometry, whose sea grid
// samples it too.

#include "vehicle/geometry/vehicle_ocean.h"
