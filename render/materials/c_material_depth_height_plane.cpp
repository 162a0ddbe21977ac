/*
 * Passes another program name to the inherited registration, keeping the slot order.
 */
#include "render/materials/c_material_depth_height_plane.h"

void c_material_depth_height_plane::init(vx_resource_manager& manager)
{
    init_program(manager, "depth_height_plane");
}
