// Immediate debug drawing of vx_platform_api (its line resources and line operations) and the free
// filled-triangle operations. One draw call per line; filled triangles through begin/end.

#include "engine/core/math/vx_vec.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "engine/core/vx_ring_array.h"
#include "engine/platform/gpu/gl.h"
#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/root/vx_platform_api.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

// 2 pi and pi in single precision, as the angle walks use them.
constexpr float two_pi_f = 6.2831855f;
constexpr float pi_f = 3.1415927f;
constexpr float half_pi_f = 1.5707964f;

// Every message of this file goes through the shared console log, since a bad shape is typically
// asked for again each frame.
rate_limited_log& drawing_log()
{
    rate_limited_log& log = console_rate_limited_log();
    return log;
}

bool finite_point(const vx_vec3d& p)
{
    return vx_vec3_is_finite(p);
}

// The float counterpart of finite_point, for radii and heights; one infinity or NaN in the list
// makes the whole answer false.
bool finite_values(std::initializer_list<float> values)
{
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// False (logged) for a non-finite input: the shape is skipped.
bool usable(bool finite, const char* what)
{
    if (!finite)
    {
        drawing_log().write(what, std::string("debug drawing: a ") + what +
                                      " with a non-finite coordinate, size or radius was skipped");
    }
    return finite;
}

// 0 for a count of 0; counts above the cap become the cap (logged).
std::uint32_t usable_count(std::uint32_t count, const char* what)
{
    // The cap also guarantees that the angle loops end. They add a step in single precision, and a
    // step far below the spacing of floats changes nothing: with 0xFFFFFFFF segments it would be
    // about 1.5e-9, while floats just under 2 pi lie about 4.8e-7 apart, so the angle would stall
    // before the end.
    if (count > vx_platform_api::max_debug_segments)
    {
        drawing_log().write(what, std::string("debug drawing: ") + what + " count " + std::to_string(count) +
                                      " clamped to " + std::to_string(vx_platform_api::max_debug_segments));
        return vx_platform_api::max_debug_segments;
    }
    return count;
}

// Maps 0..255 onto 0..1, the range GL takes for float colours: 51 gives 0.2 and 255 gives exactly
// 1.
float channel(std::uint8_t value)
{
    return static_cast<float>(value) / 255.0f;
}

// transform * (cos a * rx, sin a * ry, 0) for a = 0, step, 2 step, ... while a stays within 2 pi
// (<= when `inclusive`, else <), then the first point again. The angle accumulates in single precision.
void ellipse_points(const vx_mat4d& transform, float radius_x, float radius_y, std::uint32_t segments,
                    bool inclusive, vx_ring_array<vx_vec3d>& points)
{
    // `segments` must not be 0 here; both callers return before this on a zero count.
    const float step = two_pi_f / static_cast<float>(segments);
    // The count sets the step, not the exact number of points. With 4 segments the sum lands
    // exactly on 2 pi: inclusive gives five points and the closing one, exclusive four and the
    // closing one. For other counts the accumulated rounding can leave the last step on either
    // side of 2 pi, so one point more or fewer is normal. Angle 0 passes both tests, so there is
    // at least one point to close the loop with.
    for (float angle = 0.0f; inclusive ? angle <= two_pi_f : angle < two_pi_f; angle += step)
    {
        const vx_vec3d local(static_cast<double>(std::cos(angle) * radius_x),
                             static_cast<double>(std::sin(angle) * radius_y), 0.0);
        points.push_back(transform.transform_point(local));
    }
    points.push_back(points.at(0));
}

vx_mat4d rotation_y(float angle)
{
    vx_mat4d r;
    r.set_rotation_y(static_cast<double>(angle));
    return r;
}

// The quarter turn about z from the cosine and sine of the single-precision pi / 2.
vx_mat4d quarter_turn_z()
{
    // The single-precision cosine is about -4.4e-8, not 0, so the turn carries that small
    // remainder. The elements are stored by column: x goes to about +y and y to about -x.
    const double c = static_cast<double>(std::cos(half_pi_f));
    const double s = static_cast<double>(std::sin(half_pi_f));
    vx_mat4d r;
    r.m[0] = c;
    r.m[1] = s;
    r.m[4] = -s;
    r.m[5] = c;
    return r;
}

} // namespace

// Must run on the thread that owns the GL context. Registration of the shader variables and
// creation of the GPU objects are separate steps, so the resources can be released and made again
// without registering anything twice.
bool vx_platform_api::create_line_resources(vx_fair_mutex& file_lock)
{
    // A null position handle means nothing is registered yet. The handles survive
    // release_line_resources, so this block is skipped on a second creation and pointers taken
    // earlier stay the same.
    if (m_line_handles.position == nullptr)
    {
        m_line_handles.position = m_line_program.add_attribute("line_position");
        m_line_handles.view_projection = m_line_program.add_uniform("line_view_projection");
        m_line_handles.world = m_line_program.add_uniform("line_world");
        m_line_handles.colour = m_line_program.add_uniform("line_colour");
    }
    if (line_resources_ready())
    {
        return true;
    }
    // Recorded before the objects are made, so release_line_resources can tell the owning thread
    // even when only one of the two creations succeeds.
    m_line_thread = std::this_thread::get_id();
    m_line_program.create_gpu_object(file_lock);
    m_line_vertex_buffer.create_gpu_object(file_lock);
    return line_resources_ready();
}

// Frees the program and the buffer but keeps the handles, after which draw_line draws nothing
// until the resources are created again. A call from another thread changes nothing.
void vx_platform_api::release_line_resources()
{
    // Tested before the thread, so a platform that holds no GPU objects can be released from any
    // thread without a log message.
    if (m_line_program.program() == 0 && m_line_vertex_buffer.name() == 0)
    {
        return;
    }
    if (std::this_thread::get_id() != m_line_thread)
    {
        drawing_log().write("line resources", "debug drawing: the line resources may only be freed on the "
                                              "thread of their context; kept");
        return;
    }
    m_line_program.release_gpu_object();
    m_line_vertex_buffer.release_gpu_object();
}

// The vertex buffer holds one fixed segment from (0, 0, 0) to (1, 1, 1), and the world matrix
// stretches it onto the wanted line. For (1, 2, 3) to (4, -2, 3.5) the diagonal is (3, -4, 0.5)
// and the translation (1, 2, 3), so the second vertex lands on `to`. No vertex data is uploaded
// per line.
void vx_platform_api::draw_line(const vx_camera& camera, const vx_vec3d& from, const vx_vec3d& to,
                                const vx_color& colour)
{
    // The readiness test also protects the handle pointers below, which are null until
    // create_line_resources has run. The coordinates are tested first, so bad input is logged even
    // without resources.
    if (!usable(finite_point(from) && finite_point(to), "line") || !line_resources_ready())
    {
        return;
    }
    // The difference is taken in double and narrowed afterwards; narrowing both ends first would
    // lose the length of a short line far from the origin.
    const vx_vec3 d = vx_vec3_from_vec3d(to - from);
    const vx_vec3 o = vx_vec3_from_vec3d(from);
    vx_mat4 world;
    world.m[0] = d.x;
    world.m[5] = d.y;
    world.m[10] = d.z;
    world.set_translation(o);

    const vx_gl_table& g = gl();
    const gl_int position = m_line_handles.position->location;
    g.use_program(m_line_program.program());
    // A negative location means the linked program has no such attribute; cast to unsigned it
    // would become a huge index.
    if (position >= 0)
    {
        g.enable_vertex_attrib_array(static_cast<gl_uint>(position));
    }
    g.uniform_matrix_4fv(m_line_handles.view_projection->location, 1, gl_const::false_value,
                         camera.view_projection.m);
    g.uniform_4f(m_line_handles.colour->location, channel(colour.r), channel(colour.g), channel(colour.b),
                 channel(colour.a));
    g.uniform_matrix_4fv(m_line_handles.world->location, 1, gl_const::false_value, world.m);
    // The buffer has to be bound before the attribute pointer is set, because the pointer refers
    // to the buffer bound at that moment and the null below is then offset 0 in it. The stride of
    // 12 is three 4-byte floats.
    g.bind_buffer(gl_const::array_buffer, m_line_vertex_buffer.name());
    if (position >= 0)
    {
        g.vertex_attrib_pointer(static_cast<gl_uint>(position), 3, gl_const::float_type,
                                gl_const::false_value, 12, nullptr);
    }
    g.draw_arrays(gl_const::lines, 0, 2);
    // The state is put back to no buffer, no attribute array and no program. The filled triangles
    // depend on the last of these: the fixed-function matrices and colour they set would not drive
    // a bound shader program.
    g.bind_buffer(gl_const::array_buffer, 0);
    if (position >= 0)
    {
        g.disable_vertex_attrib_array(static_cast<gl_uint>(position));
    }
    g.use_program(0);
}

void vx_platform_api::draw_line_simple(const vx_camera& camera, const vx_vec3d& from, const vx_vec3d& to,
                                       const vx_color& colour)
{
    draw_line(camera, from, to, colour);
}

// The ends are transformed on the CPU in double precision. A non-finite transform needs no test of
// its own, as it shows up in the transformed ends that draw_line checks.
void vx_platform_api::draw_line_transformed(const vx_camera& camera, const vx_mat4d& transform,
                                            const vx_vec3d& from, const vx_vec3d& to, const vx_color& colour)
{
    draw_line(camera, transform.transform_point(from), transform.transform_point(to), colour);
}

// The corners must come in order around the outline, since each is joined to the next and the last
// to the first; a diagonal order would draw a crossed shape.
void vx_platform_api::draw_quad(const vx_camera& camera, const vx_mat4d& transform, const vx_vec3d& c0,
                                const vx_vec3d& c1, const vx_vec3d& c2, const vx_vec3d& c3,
                                const vx_color& colour)
{
    draw_line_transformed(camera, transform, c0, c1, colour);
    draw_line_transformed(camera, transform, c1, c2, colour);
    draw_line_transformed(camera, transform, c2, c3, colour);
    draw_line_transformed(camera, transform, c3, c0, colour);
}

// Centres the box on the transform's origin: sizes 2, 4 and 6 give corners at (±1, ±2, ±3). An
// infinite size stays infinite when halved and is caught by draw_box_min_max.
void vx_platform_api::draw_box(const vx_camera& camera, const vx_mat4d& transform, float width, float height,
                               float depth, const vx_color& colour)
{
    const vx_vec3d half(static_cast<double>(width) / 2.0, static_cast<double>(height) / 2.0,
                        static_cast<double>(depth) / 2.0);
    draw_box_min_max(camera, transform, -half, half, colour);
}

void vx_platform_api::draw_box_min_max(const vx_camera& camera, const vx_mat4d& transform,
                                       const vx_vec3d& min, const vx_vec3d& max, const vx_color& colour)
{
    // Checked once for the whole box, so a bad corner drops the entire shape instead of leaving
    // the edges that happen to be finite.
    if (!usable(finite_point(min) && finite_point(max) && transform_is_finite(transform), "box"))
    {
        return;
    }
    const auto corner = [&](bool x, bool y, bool z)
    { return vx_vec3d(x ? max.x : min.x, y ? max.y : min.y, z ? max.z : min.z); };
    // The two faces of constant z supply eight edges, and the loop after this one adds the four
    // that join them, so none of the twelve is drawn twice.
    for (const bool z : {true, false})
    {
        draw_quad(camera, transform, corner(false, false, z), corner(true, false, z), corner(true, true, z),
                  corner(false, true, z), colour);
    }
    for (const auto& [x, y] : {std::pair{false, false}, {true, false}, {true, true}, {false, true}})
    {
        draw_line_transformed(camera, transform, corner(x, y, true), corner(x, y, false), colour);
    }
}

void vx_platform_api::draw_box_min_max_filled(const vx_camera& camera, const vx_mat4d& transform,
                                              const vx_vec3d& min, const vx_vec3d& max,
                                              const vx_color& colour)
{
    if (!usable(finite_point(min) && finite_point(max) && transform_is_finite(transform), "box"))
    {
        return;
    }
    // The outline needs the line resources and is skipped without them; the triangles below do not
    // use them and are drawn either way.
    draw_box_min_max(camera, transform, min, max, colour);
    // Transforms the corner here because draw_triangle_immediate takes points already in world
    // space.
    const auto corner = [&](int x, int y, int z)
    {
        return transform.transform_point(
            {x != 0 ? max.x : min.x, y != 0 ? max.y : min.y, z != 0 ? max.z : min.z});
    };
    // Each face as its four corners in order around it; two triangles per face.
    static constexpr int faces[6][4][3] = {
        {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}},
        {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}, {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},
    };
    // With min below max and a transform that does not mirror, the corners run counterclockwise
    // seen from outside on all six faces. Keep that order when editing the table, or faces would
    // turn inside out under back-face culling. The split along the diagonal from a to c preserves
    // it in both triangles.
    for (const auto& face : faces)
    {
        const vx_vec3d a = corner(face[0][0], face[0][1], face[0][2]);
        const vx_vec3d b = corner(face[1][0], face[1][1], face[1][2]);
        const vx_vec3d c = corner(face[2][0], face[2][1], face[2][2]);
        const vx_vec3d d = corner(face[3][0], face[3][1], face[3][2]);
        draw_triangle_immediate(a, b, c, camera, colour);
        draw_triangle_immediate(a, c, d, camera, colour);
    }
}

void vx_platform_api::draw_box_filled(const vx_camera& camera, const vx_mat4d& transform, float width,
                                      float height, float depth, const vx_color& colour)
{
    const vx_vec3d half(static_cast<double>(width) / 2.0, static_cast<double>(height) / 2.0,
                        static_cast<double>(depth) / 2.0);
    draw_box_min_max_filled(camera, transform, -half, half, colour);
}

void vx_platform_api::draw_circle(const vx_camera& camera, const vx_mat4d& transform, float radius_x,
                                  float radius_y, std::uint32_t segments, const vx_color& colour)
{
    segments = usable_count(segments, "circle segment");
    // A count of 0 is a silent way to draw nothing: it ends the test before `usable` can log.
    if (segments == 0 ||
        !usable(finite_values({radius_x, radius_y}) && transform_is_finite(transform), "circle"))
    {
        return;
    }
    vx_ring_array<vx_vec3d> points;
    ellipse_points(transform, radius_x, radius_y, segments, true, points);
    // Joins each point to its neighbour. The inclusive walk may already end at 2 pi, in which case
    // the closing line has almost no length: 4 segments draw five lines.
    for (std::uint32_t i = 0; i + 1 < points.size(); ++i)
    {
        draw_line(camera, points.at(i), points.at(i + 1), colour);
    }
}

// Draws the side only, as upright quads around the z axis, centred on the transform's origin and
// without caps. Neighbouring quads share an upright edge, so that edge is drawn by both.
void vx_platform_api::draw_cylinder(const vx_camera& camera, const vx_mat4d& transform, float radius,
                                    float height, std::uint32_t segments, const vx_color& colour)
{
    segments = usable_count(segments, "cylinder segment");
    if (segments == 0 ||
        !usable(finite_values({radius, height}) && transform_is_finite(transform), "cylinder"))
    {
        return;
    }
    const float step = two_pi_f / static_cast<float>(segments);
    const double half = static_cast<double>(height) / 2.0;
    float angle = 0.0f;
    // The test comes after the step and includes 2 pi, so a last quad may start there and cover
    // the first again: 4 segments give quads at 0, a quarter, a half, three quarters and a full
    // turn.
    do
    {
        const float next = angle + step;
        const double x0 = static_cast<double>(std::cos(angle) * radius);
        const double y0 = static_cast<double>(std::sin(angle) * radius);
        const double x1 = static_cast<double>(std::cos(next) * radius);
        const double y1 = static_cast<double>(std::sin(next) * radius);
        draw_quad(camera, transform, {x0, y0, -half}, {x1, y1, -half}, {x1, y1, half}, {x0, y0, half},
                  colour);
        angle += step;
    } while (angle <= two_pi_f);
}

// Builds the sphere from full circles in two families. Turning the xy circle about y gives circles
// through the two poles on y; the extra quarter turn about z moves those poles onto x, and the two
// families cross to form the net.
void vx_platform_api::draw_sphere(const vx_camera& camera, const vx_mat4d& transform, float radius,
                                  std::uint32_t rings, std::uint32_t segments, const vx_color& colour)
{
    rings = usable_count(rings, "sphere ring");
    segments = usable_count(segments, "sphere segment");
    if (rings == 0 || segments == 0 ||
        !usable(std::isfinite(radius) && transform_is_finite(transform), "sphere"))
    {
        return;
    }
    const float step = pi_f / static_cast<float>(rings);
    const vx_mat4d quarter = vx_mat4d::product(transform, quarter_turn_z());
    // Both ends of the half turn are meant to be visited: 1 ring gives g = 0 and pi, thus four
    // circles. Rounding can drop the last step for other counts.
    for (float g = 0.0f; g <= pi_f; g += step)
    {
        const vx_mat4d turn = rotation_y(g);
        draw_circle(camera, vx_mat4d::product(transform, turn), radius, radius, segments, colour);
        draw_circle(camera, vx_mat4d::product(quarter, turn), radius, radius, segments, colour);
    }
}

void draw_circle_billboard(const vx_camera& camera, const vx_vec3d& centre, float radius,
                           const vx_color& colour)
{
    // The camera's rotation times the half turn about y: x and z change sign.
    vx_mat4d transform;
    for (int row = 0; row < 3; ++row)
    {
        transform.m[0 + row] = -camera.transform.m[0 + row];
        transform.m[4 + row] = camera.transform.m[4 + row];
        transform.m[8 + row] = -camera.transform.m[8 + row];
    }
    // The centre is not checked here; a non-finite one ends up in the transform, which
    // draw_disc_immediate rejects.
    transform.set_translation(centre);
    draw_disc_immediate(camera, transform, radius, radius, 8, colour);
}

void draw_triangle_immediate(const vx_vec3d& a, const vx_vec3d& b, const vx_vec3d& c, const vx_camera& camera,
                             const vx_color& colour)
{
    if (!usable(finite_point(a) && finite_point(b) && finite_point(c), "triangle"))
    {
        return;
    }
    const vx_gl_table& g = gl();
    // The camera's matrices replace whatever the two stacks held and are not restored, and
    // modelview stays the current mode. All state is set before `begin`, since GL accepts little
    // besides vertex data between `begin` and `end`.
    g.matrix_mode(gl_const::projection);
    g.load_matrixf(camera.projection.m);
    g.matrix_mode(gl_const::modelview);
    g.load_matrixf(camera.view.m);
    g.line_width(1.0f);
    g.color_4f(channel(colour.r), channel(colour.g), channel(colour.b), channel(colour.a));
    g.begin(gl_const::triangles);
    for (const vx_vec3d* p : {&a, &b, &c})
    {
        g.vertex_3d(p->x, p->y, p->z);
    }
    g.end();
}

void draw_disc_immediate(const vx_camera& camera, const vx_mat4d& transform, float radius_x, float radius_y,
                         std::uint32_t segments, const vx_color& colour)
{
    segments = usable_count(segments, "disc segment");
    if (segments == 0 ||
        !usable(finite_values({radius_x, radius_y}) && transform_is_finite(transform), "disc"))
    {
        return;
    }
    vx_ring_array<vx_vec3d> points;
    // The exclusive walk leaves out the point at 2 pi, which would otherwise add a triangle of no
    // area beside the closing one.
    ellipse_points(transform, radius_x, radius_y, segments, false, points);
    const vx_vec3d origin = transform.translation();
    for (std::uint32_t i = 0; i + 1 < points.size(); ++i)
    {
        // The points run counterclockwise about the transform's +z, and passing the later one
        // first reverses that, so the front of the disc faces -z. draw_circle_billboard negates
        // the camera's z axis, which turns this front towards the camera's own +z.
        draw_triangle_immediate(origin, points.at(i + 1), points.at(i), camera, colour);
    }
}
