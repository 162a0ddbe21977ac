/*
 * Builds test geometry on the CPU, uploads it, and supplies the matrix, camera and read-back steps
 * needed to check what was drawn. The mesh builders append to the same vertex and index lists, so
 * several shapes can share one mesh before a single upload sends it to the GPU resource manager.
 * Matrices are column-major, with the translation in elements 12 to 14. A typical test places a
 * camera, draws, reads a target back and then looks up the pixel under a known world point.
 */
#include "render/materials/solid_gl_tests/solid_light_scene.h"

#include "engine/platform/gpu/gl.h"
#include "engine/platform/gpu/vx_geometry_data.h"

#include <cmath>
#include <cstring>

namespace
{

vx_vec3 cross(const vx_vec3& a, const vx_vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// V is the vertex stride in bytes and has to equal sizeof(T), because the copy takes V bytes per
// element straight from the vector. The size assertions beside the two vertex structs keep the 28
// and 52 used below true. The geometry is created by the manager and handed back as a plain
// pointer.
template <std::uint32_t V, typename T>
vx_resource_geometry* upload_bytes(const std::vector<T>& vertices, const std::vector<std::uint16_t>& indices)
{
    vx_geometry_data<V> data(static_cast<std::uint32_t>(vertices.size()),
                             static_cast<std::uint32_t>(indices.size()));
    std::memcpy(data.vertex_bytes.data(), vertices.data(), vertices.size() * V);
    std::memcpy(data.indices(), indices.data(), indices.size() * 2);
    vx_resource_manager& manager = materials_gl::manager();
    vx_resource_geometry* geometry = manager.create_geometry();
    geometry->set_data(data);
    manager.load_pending(materials_gl::file_lock());
    manager.mark_dirty(e_resource_store::geometries, geometry);
    manager.release_all(materials_gl::file_lock());
    return geometry;
}

} // namespace

void scene_mesh_28::add_box(const vx_vec3& c, const vx_vec3& h,
                            const std::array<std::array<std::uint8_t, 4>, 6>& colours)
{
    struct face
    {
        vx_vec3 normal;
        vx_vec3 u;
        vx_vec3 v;
    };
    // In each row u x v equals the normal, which is what makes the corner order below wind
    // counter-clockwise from outside. Swapping u and v in a row would turn that face inwards.
    const face faces[6] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                           {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                           {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
    for (int f = 0; f < 6; ++f)
    {
        const face& fc = faces[f];
        // Taken before the face's corners are pushed, so its indices start at its own first
        // vertex. Corners are not shared between faces, as each needs its own normal and colour: a
        // box adds 24 vertices and 36 indices. Indices are 16-bit, so a mesh must stay within
        // 65536 vertices.
        const auto base = static_cast<std::uint16_t>(vertices.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& corner : corners)
        {
            // The normal moves the corner onto the face and u and v move it to the edges. With
            // centre (0.3, 1, 0) and half size (0.3, 1, 1), the first +x corner is (0.6, 0, -1).
            const vx_vec3 p{c.x + h.x * (fc.normal.x + fc.u.x * corner[0] + fc.v.x * corner[1]),
                            c.y + h.y * (fc.normal.y + fc.u.y * corner[0] + fc.v.y * corner[1]),
                            c.z + h.z * (fc.normal.z + fc.u.z * corner[0] + fc.v.z * corner[1])};
            vertices.push_back({{p.x, p.y, p.z}, colours[f], {fc.normal.x, fc.normal.y, fc.normal.z}});
        }
        for (const int i : {0, 1, 2, 0, 2, 3})
            indices.push_back(static_cast<std::uint16_t>(base + i));
    }
}

// The winding agrees with the upward normal only when x0 < x1 and z0 < z1; reversing one pair
// flips the triangles but not the normal.
void scene_mesh_28::add_floor(float x0, float z0, float x1, float z1, float y,
                              const std::array<std::uint8_t, 4>& colour)
{
    const auto base = static_cast<std::uint16_t>(vertices.size());
    // Counter-clockwise seen from above.
    vertices.push_back({{x0, y, z1}, colour, {0, 1, 0}});
    vertices.push_back({{x1, y, z1}, colour, {0, 1, 0}});
    vertices.push_back({{x1, y, z0}, colour, {0, 1, 0}});
    vertices.push_back({{x0, y, z0}, colour, {0, 1, 0}});
    for (const int i : {0, 1, 2, 0, 2, 3})
        indices.push_back(static_cast<std::uint16_t>(base + i));
}

// Rows run from the +y pole to the -y pole. Both counts must be at least 1, since they are
// divisors.
void scene_mesh_28::add_sphere(float radius, int rings, int segments)
{
    const auto base = static_cast<std::uint16_t>(vertices.size());
    const float pi = 3.14159265f;
    for (int r = 0; r <= rings; ++r)
    {
        const float theta = pi * static_cast<float>(r) / static_cast<float>(rings);
        // The inclusive bound repeats the first column at the end of each row, so the last segment
        // closes without wrapping its indices.
        for (int s = 0; s <= segments; ++s)
        {
            const float phi = 2.0f * pi * static_cast<float>(s) / static_cast<float>(segments);
            const vx_vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta),
                            std::sin(theta) * std::sin(phi)};
            vertices.push_back(
                {{n.x * radius, n.y * radius, n.z * radius}, {255, 255, 255, 255}, {n.x, n.y, n.z}});
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
        {
            // Rows are segments + 1 vertices apart. With base 0 and 4 segments, r = 1 and s = 2
            // give a = 7 and b = 12, hence triangles 7, 8, 12 and 12, 8, 13. At each pole one of
            // the two triangles collapses, because a whole row shares that point.
            const auto a = static_cast<std::uint16_t>(base + r * (segments + 1) + s);
            const auto b = static_cast<std::uint16_t>(a + segments + 1);
            for (const std::uint16_t i :
                 {a, static_cast<std::uint16_t>(a + 1), b, b, static_cast<std::uint16_t>(a + 1),
                  static_cast<std::uint16_t>(b + 1)})
                indices.push_back(i);
        }
}

vx_resource_geometry* scene_mesh_28::upload() const
{
    return upload_bytes<28>(vertices, indices);
}

vx_resource_geometry* scene_upload_52(const std::vector<scene_vertex_52>& vertices,
                                      const std::vector<std::uint16_t>& indices)
{
    return upload_bytes<52>(vertices, indices);
}

namespace scene_math
{

// The product applies b first and a second, so a world matrix is written translation, then
// rotation, then scale from left to right.
vx_mat4 multiply(const vx_mat4& a, const vx_mat4& b)
{
    vx_mat4 out;
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[k * 4 + row] * b.m[col * 4 + k];
            out.m[col * 4 + row] = sum;
        }
    return out;
}

vx_mat4 translation(float x, float y, float z)
{
    // Only the offset is written here; like the scale and rotation helpers, this relies on a
    // default-constructed matrix being the identity.
    vx_mat4 m;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

vx_mat4 scale(float s)
{
    vx_mat4 m;
    m.m[0] = s;
    m.m[5] = s;
    m.m[10] = s;
    return m;
}

// A positive angle turns +y towards +z, so -pi/2 turns +z to +y, which lays a quad facing +z flat
// and facing up.
vx_mat4 rotation_x(float a)
{
    vx_mat4 m;
    m.m[5] = std::cos(a);
    m.m[6] = std::sin(a);
    m.m[9] = -std::sin(a);
    m.m[10] = std::cos(a);
    return m;
}

// A positive angle turns +z towards +x; the sine signs therefore sit the other way round from the
// x and z rotations.
vx_mat4 rotation_y(float a)
{
    vx_mat4 m;
    m.m[0] = std::cos(a);
    m.m[2] = -std::sin(a);
    m.m[8] = std::sin(a);
    m.m[10] = std::cos(a);
    return m;
}

vx_mat4 rotation_z(float a)
{
    vx_mat4 m;
    m.m[0] = std::cos(a);
    m.m[1] = std::sin(a);
    m.m[4] = -std::sin(a);
    m.m[5] = std::cos(a);
    return m;
}

// Takes w as 1 and ignores the bottom row, so it suits affine matrices, not projections.
vx_vec3 transform_point(const vx_mat4& m, const vx_vec3& p)
{
    return {m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12],
            m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13],
            m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14]};
}

// The vector must not be zero, as its length is the divisor.
vx_vec3 normalise(const vx_vec3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

} // namespace scene_math

void scene_place_camera(vx_camera& camera, const vx_vec3& eye, const vx_vec3& forward, float aspect)
{
    const vx_vec3 f = scene_math::normalise(forward);
    // Near the vertical, +y is almost parallel to the view axis and the cross product would shrink
    // towards zero, so -z stands in. Looking straight down then gives right = +x and up = -z.
    const vx_vec3 hint = std::abs(f.y) > 0.99f ? vx_vec3{0.0f, 0.0f, -1.0f} : vx_vec3{0.0f, 1.0f, 0.0f};
    const vx_vec3 right = scene_math::normalise(cross(f, hint));
    // Already unit length, because right and f are perpendicular unit vectors.
    const vx_vec3 up = cross(right, f);
    vx_mat4d& t = camera.transform;
    // The third column is the forward axis itself, not its negative, so right x up points
    // backwards.
    const vx_vec3 columns[4] = {right, up, f, eye};
    for (int c = 0; c < 4; ++c)
    {
        t.m[c * 4 + 0] = columns[c].x;
        t.m[c * 4 + 1] = columns[c].y;
        t.m[c * 4 + 2] = columns[c].z;
        t.m[c * 4 + 3] = c == 3 ? 1.0 : 0.0;
    }
    // Has to follow the writes above, so that the matrices are derived from the new transform.
    camera.update(aspect);
}

std::array<int, 2> scene_pixel(const vx_camera& camera, const vx_vec3& point, int side)
{
    const vx_vec2 ndc = camera.world_to_screen({point.x, point.y, point.z});
    // Maps -1..1 to 0..side: in a 16 m wide view centred on 0 with side 64, x = 3 gives 0.375 and
    // then pixel 44. Floor keeps points just off the left or bottom edge negative instead of
    // rounding them to 0. Nothing is clamped, so a point on the far edge yields side, one past the
    // last pixel.
    return {static_cast<int>(std::floor((ndc.x * 0.5f + 0.5f) * static_cast<float>(side))),
            static_cast<int>(std::floor((ndc.y * 0.5f + 0.5f) * static_cast<float>(side)))};
}

material_picture scene_read_colour(const vx_resource_target_base& target, std::uint32_t index, int side)
{
    material_picture picture{side, std::vector<rgba_pixel>(static_cast<std::size_t>(side * side))};
    const vx_gl_table& g = gl();
    // Bound before the read buffer is chosen, because that choice belongs to the bound
    // framebuffer. The binding, read buffer and pack alignment stay changed on return.
    g.bind_framebuffer(gl_const::framebuffer, target.framebuffer());
    g.read_buffer(gl_const::color_attachment0 + index);
    g.pixel_storei(gl_const::pack_alignment, 1);
    // Rows arrive bottom first, which matches the upward y of scene_pixel.
    g.read_pixels(0, 0, side, side, gl_const::rgba, gl_const::unsigned_byte, picture.pixels.data());
    return picture;
}

std::vector<float> scene_read_depth(const vx_resource_target_base& target, int side)
{
    std::vector<float> values(static_cast<std::size_t>(side * side));
    const vx_gl_table& g = gl();
    g.bind_framebuffer(gl_const::framebuffer, target.framebuffer());
    g.pixel_storei(gl_const::pack_alignment, 1);
    // Depth does not go through the colour read buffer, so none is selected; one float is written
    // per pixel.
    g.read_pixels(0, 0, side, side, gl_const::depth_component, gl_const::float_type, values.data());
    return values;
}

double scene_luminance(const rgba_pixel& p)
{
    // The weights add up to 1, so a grey pixel of 30 gives 30. They are applied to the stored
    // bytes without gamma decoding, and alpha is ignored.
    return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
}
