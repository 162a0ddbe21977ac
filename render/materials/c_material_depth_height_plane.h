#pragma once
// c_material_depth_height_plane: the height volume's cut plane ("depth_height_plane"), with the
// names, bind and draw of c_material_depth_height.

#include "render/materials/c_material_depth_height.h"

class c_material_depth_height_plane : public c_material_depth_height
{
public:
    void init(vx_resource_manager& manager);
    void draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
              const vx_mat4& world, float clip_height) const
    {
        c_material_depth_height::draw(&geometry, first, count, world, clip_height);
    }
};
