#pragma once
// c_platform_debug_drawer: the world's debug drawing (animals, static physics objects, cell trees,
// arm chains) onto the screen through the platform's immediate operations with one camera. The
// dedicated server keeps vx_debug_drawer_none.

#include "engine/core/vx_debug_drawer.h"

class vx_camera;
class vx_platform_api;

class c_platform_debug_drawer final : public vx_debug_drawer
{
public:
    // Both are kept by reference: they outlive the drawer.
    c_platform_debug_drawer(vx_platform_api& platform, const vx_camera& camera);

    void draw_quad(const vx_mat4d& transform, const vx_vec3d& a, const vx_vec3d& b, const vx_vec3d& c,
                   const vx_vec3d& d, const vx_color& colour) override;
    void draw_box_min_max(const vx_mat4d& transform, const vx_vec3d& min, const vx_vec3d& max,
                          const vx_color& colour) override;
    void draw_line(const vx_mat4d& transform, const vx_vec3d& a, const vx_vec3d& b,
                   const vx_color& colour) override;
    void draw_box_min_max_filled(const vx_mat4d& transform, const vx_vec3d& min, const vx_vec3d& max,
                                 const vx_color& colour) override;
    void draw_triangle_filled(const vx_mat4d& transform, const vx_vec3d& a, const vx_vec3d& b,
                              const vx_vec3d& c, const vx_color& colour) override;
    void draw_cylinder(const vx_mat4d& transform, float radius, float height, std::uint32_t segments,
                       const vx_color& colour) override;
    void draw_sphere(const vx_mat4d& transform, float radius, std::uint32_t rings, std::uint32_t segments,
                     const vx_color& colour) override;
    void clear_depth() override;
    void set_depth_state(bool test, bool write) override;
    void set_polygon_offset(bool on, float factor, float units) override;
    void set_face_culling(bool on) override;

private:
    vx_platform_api& m_platform;
    const vx_camera& m_camera;
};
