#pragma once
// Cameras: the view and projection matrices of a perspective or orthographic view, in single and
// double precision, and the screen-to-world rays for picking. Plain values embedded in their owners;
// the owner sets the transform and the lens values and calls update before drawing.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"

class vx_camera
{
public:
    vx_camera() = default;
    virtual ~vx_camera() = default;
    vx_camera(const vx_camera&) = default;
    vx_camera& operator=(const vx_camera&) = default;

    // Rebuilds axes and matrices (perspective: for the aspect ratio, width over height; orthographic:
    // the argument is ignored). Base: nothing.
    virtual void update(float aspect) { (void)aspect; }
    // Ray through a screen point in normalised device coordinates. Base: nothing.
    virtual void screen_ray(const vx_vec2& point, vx_ray& ray, float aspect) const
    {
        (void)point;
        (void)ray;
        (void)aspect;
    }

    // Projects a world point through view_projection_d. A point at or behind the eye plane (w <= 0)
    // gives (-2, -2), off the screen.
    [[nodiscard]] vx_vec2 world_to_screen(const vx_vec3d& point) const;
    // Copies every field of the camera part; the lens fields of the derived kinds stay.
    void assign(const vx_camera& other);

    vx_mat4d transform;
    vx_mat4 view;
    vx_mat4 projection;
    vx_mat4 view_projection;
    vx_mat4d view_d;
    vx_mat4d view_projection_d;
    // Copies of the transform's columns 2, 1 and 0 at the last update: viewing direction, up, right.
    vx_vec3 axis_z;
    vx_vec3 axis_y;
    vx_vec3 axis_x;
    float near_plane = 0.1f;
    float far_plane = 1024.0f;

protected:
    // Axes, view and view_d from the transform.
    void update_view();
    // view_projection_d and view_projection from the projection and the views.
    void update_view_projection();
    [[nodiscard]] vx_vec3d eye() const { return transform.translation(); }
};

class vx_camera_perspective final : public vx_camera
{
public:
    void update(float aspect) override;
    // From the eye through the point; the point's y grows downwards (-1 is the top of the screen).
    void screen_ray(const vx_vec2& point, vx_ray& ray, float aspect) const override;

    // Vertical, radians.
    float field_of_view = 1.0f;
};

class vx_camera_orthographic final : public vx_camera
{
public:
    void update(float aspect) override;
    // Along axis_z from the point on the view plane; the point's y grows upwards (1 is the top).
    void screen_ray(const vx_vec2& point, vx_ray& ray, float aspect) const override;
    void set_extents(float left_, float right_, float bottom_, float top_);

    float left = -1.0f;
    float right = 1.0f;
    float bottom = -1.0f;
    float top = 1.0f;
};
