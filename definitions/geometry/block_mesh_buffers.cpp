/*
 * Builds the coloured triangles of one block surface and tests rays against them. Both public
 * build functions go through build, which empties the buffers, reserves the size front_size gives,
 * then writes either a polygon from the shape table or one of the special shapes. Vertices pass
 * through mesh_writer, which applies the build transform as it stores them; back faces are added
 * last by mirroring what is there. Indices are fixed numbers counted from vertex 0, so each build
 * must start with empty arrays, and front_size must be kept in step with the shape writers.
 */
#include "definitions/geometry/block_mesh_buffers.h"

#include "definitions/geometry/surface_shape_polygon.h"

#include <array>
#include <cmath>
#include <initializer_list>

namespace
{

// Half the edge of a block that is 0.25 wide and centred on the origin; flat shapes lie at y = h.
constexpr float h = 0.125f;
// Inset corner coordinates of the whole face and of the corner triangles.
constexpr float face_inset = 0.1204819f;
// Used for the two sharp corners of the half face, which are pulled in further than its
// right-angled corner so that the slanted side gets a border as well.
constexpr float half_face_inset = 0.1162791f;
constexpr float corner_inset = 0.1162791f;
constexpr float window_half = 0.03125f;
constexpr float diamond_half = 0.0416667f;
constexpr float marker_disc = 0.0576495f;
// The ring is 0.01 wide, from marker_disc out to this radius.
constexpr float marker_ring = 0.0676495f;

constexpr vx_vec3 up(0.0f, 1.0f, 0.0f);
constexpr vx_vec3 slope_normal(0.0f, 0.7071f, 0.7071f);
// Shared by both corner triangles, which lie in parallel planes on opposite sides of the block
// centre: -x + y + z is -0.125 for corner7 and 0.125 for corner8.
constexpr vx_vec3 corner_normal(-0.57735f, 0.57735f, 0.57735f);

// Corners run clockwise when seen from the side the normal points to, and the other shapes here
// keep the same winding. Changing the order of a list would turn its triangles round while the
// normals stayed as they are.
constexpr std::array<vx_vec3, 4> face_corners = {{{-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}}};
constexpr std::array<vx_vec3, 4> face_insets = {{{-face_inset, h, -face_inset},
                                                 {face_inset, h, -face_inset},
                                                 {face_inset, h, face_inset},
                                                 {-face_inset, h, face_inset}}};
constexpr std::array<vx_vec3, 3> half_corners = {{{-h, h, -h}, {h, h, -h}, {-h, h, h}}};
constexpr std::array<vx_vec3, 3> half_insets = {
    {{-face_inset, h, -face_inset}, {half_face_inset, h, -face_inset}, {-face_inset, h, half_face_inset}}};
constexpr std::array<vx_vec3, 4> square_window = {{{-window_half, h, -window_half},
                                                   {window_half, h, -window_half},
                                                   {window_half, h, window_half},
                                                   {-window_half, h, window_half}}};
// Starts at the left tip so that window corner i pairs with face corner i when frame_indices joins
// the two loops.
constexpr std::array<vx_vec3, 4> diamond_window = {
    {{-diamond_half, h, 0.0f}, {0.0f, h, -diamond_half}, {diamond_half, h, 0.0f}, {0.0f, h, diamond_half}}};
// Stored row by row, upper pair then lower pair, not round the edge like face_corners. Code that
// uses this list needs its own index order.
constexpr std::array<vx_vec3, 4> slope_corners = {{{-h, h, -h}, {h, h, -h}, {-h, -h, h}, {h, -h, h}}};
constexpr std::array<vx_vec3, 3> corner7 = {{{-h, -h, -h}, {h, h, -h}, {h, -h, h}}};
constexpr std::array<vx_vec3, 3> corner8 = {{{-h, -h, h}, {-h, h, -h}, {h, h, h}}};

// Zero counts as positive.
float sign_of(float v)
{
    return v < 0.0f ? -1.0f : 1.0f;
}

// Keeps the side each coordinate is on and replaces its distance, so the point moves towards the
// block centre, not the middle of the face. The slope passes through that centre and its insets
// stay in its plane; insets of a corner triangle end up slightly off the plane of the outer
// corners.
vx_vec3 sized(const vx_vec3& corner, float size)
{
    return {sign_of(corner.x) * size, sign_of(corner.y) * size, sign_of(corner.z) * size};
}

// Appends vertices and indices of one build at its transform.
class mesh_writer
{
public:
    // Holds references only, so the buffers and the matrix must outlive the writer.
    mesh_writer(block_mesh_buffers& buffers, const vx_mat4& transform)
        : m_buffers(buffers), m_transform(transform)
    {
    }

    // Stored positions already include the build transform, which is why the ray test applies only
    // the placement on top.
    void vertex(const vx_vec3& point, std::uint32_t colour, const vx_vec3& normal)
    {
        vx_vf_pos_clr_normal& v = m_buffers.vertices.emplace_back();
        v.position = m_transform.transform_point(point);
        v.colour = colour;
        v.normal = m_transform.transform_direction(normal);
    }

    template <std::size_t N>
    void vertices(const std::array<vx_vec3, N>& points, std::uint32_t colour, const vx_vec3& normal,
                  std::uint32_t count = N)
    {
        // count may be less than N, as for a triangle from the shape table, whose corner array has
        // room for more points. It must not exceed N.
        for (std::uint32_t i = 0; i < count; ++i)
        {
            vertex(points[i], colour, normal);
        }
    }

    void indices(std::initializer_list<std::uint32_t> list)
    {
        for (const std::uint32_t index : list)
        {
            // The narrowing loses nothing for these shapes: the largest has 25 vertices a side, so
            // 49 is the highest index even when double-sided.
            m_buffers.indices.emplace_back(static_cast<std::uint16_t>(index));
        }
    }

private:
    block_mesh_buffers& m_buffers;
    const vx_mat4& m_transform;
};

void plain_polygon(mesh_writer& out, const surface_shape_polygon& entry)
{
    out.vertices(entry.corners, surface_colour_white, entry.normal, entry.count);
    out.indices({0, 1, 2});
    if (entry.count == 4)
    {
        // The second half of a quad, sharing the diagonal between corners 2 and 0.
        out.indices({2, 3, 0});
    }
}

// Edge strips between corners and inset corners, then the white inner face.
template <std::size_t N>
void outlined_polygon(mesh_writer& out, const vx_vec3& normal, const std::array<vx_vec3, N>& corners,
                      const std::array<vx_vec3, N>& insets, std::uint32_t n)
{
    // Writes three runs of n vertices: outer corners from 0, outline insets from n, white insets
    // from 2n. The insets appear twice because colour belongs to the vertex; shared ones would
    // blend outline into white across the strip.
    out.vertices(corners, surface_colour_outline, normal, n);
    out.vertices(insets, surface_colour_outline, normal, n);
    out.vertices(insets, surface_colour_white, normal, n);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const std::uint32_t j = (i + 1) % n;
        // Two triangles for each edge. The modulo closes the loop: with n = 4 and i = 3, j is 0
        // and the strip is 3, 0, 4 and 4, 7, 3.
        out.indices({i, j, n + j, n + j, n + i, i});
    }
    out.indices({2 * n, 2 * n + 1, 2 * n + 2});
    if (n == 4)
    {
        out.indices({2 * n + 2, 2 * n + 3, 2 * n});
    }
}

vx_vec3 ring_point(float radius, std::uint32_t k)
{
    // The half step turns the octagon by 22.5 degrees, so flat sides, not points, face the x and z
    // axes.
    const float t = (static_cast<float>(k) + 0.5f) * 6.2831855f / 8.0f;
    return {radius * std::cos(t), h, -radius * std::sin(t)};
}

// Vertex 0 is the centre, 1 to 8 the disc edge, 9 to 16 the same points in the ring colour and 17
// to 24 the ring's outer edge. The repeated points keep a hard colour border between disc and
// ring.
void transfer_marker(mesh_writer& out, std::int32_t trans_type)
{
    const std::uint32_t ring = surface_marker_colour(trans_type);
    out.vertex({0.0f, h, 0.0f}, surface_colour_marker, up);
    for (std::uint32_t k = 0; k < 8; ++k)
    {
        out.vertex(ring_point(marker_disc, k), surface_colour_marker, up);
    }
    for (std::uint32_t k = 0; k < 8; ++k)
    {
        out.vertex(ring_point(marker_disc, k), ring, up);
    }
    for (std::uint32_t k = 0; k < 8; ++k)
    {
        out.vertex(ring_point(marker_ring, k), ring, up);
    }
    for (std::uint32_t k = 0; k < 8; ++k)
    {
        // Each step adds one disc triangle and two ring triangles. For k = 7 next is 0, giving 0,
        // 1, 8, then 9, 24, 16 and 9, 17, 24.
        const std::uint32_t next = (k + 1) % 8;
        out.indices({0, 1 + next, 1 + k});
        out.indices({9 + next, 17 + k, 9 + k});
        out.indices({9 + next, 17 + next, 17 + k});
    }
}

// outer and inner are the first vertices of two runs of four that go round in the same direction.
// With 12 and 16, the last side gives 15, 12, 16 and 16, 19, 15.
void frame_indices(mesh_writer& out, std::uint32_t outer, std::uint32_t inner)
{
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        const std::uint32_t j = (i + 1) % 4;
        out.indices({outer + i, outer + j, inner + j, inner + j, inner + i, outer + i});
    }
}

// In both forms vertices 0 to 3 are the white frame's outer edge, 4 to 7 its inner edge and 8 to
// 11 the window pane, so the same frame and pane indices serve both. The outlined form adds the
// border as 12 to 19. ring_last changes only when the border's triangles are written, not the
// vertices.
void window_frame(mesh_writer& out, const std::array<vx_vec3, 4>& window, bool outlined, bool ring_last)
{
    if (!outlined)
    {
        out.vertices(face_corners, surface_colour_white, up);
        out.vertices(window, surface_colour_white, up);
        out.vertices(window, surface_colour_window, up);
        frame_indices(out, 0, 4);
        out.indices({8, 9, 10, 10, 11, 8});
        return;
    }
    out.vertices(face_insets, surface_colour_white, up);
    out.vertices(window, surface_colour_white, up);
    out.vertices(window, surface_colour_window, up);
    out.vertices(face_corners, surface_colour_outline, up);
    out.vertices(face_insets, surface_colour_outline, up);
    if (!ring_last)
    {
        frame_indices(out, 12, 16);
    }
    frame_indices(out, 0, 4);
    out.indices({8, 9, 10, 10, 11, 8});
    if (ring_last)
    {
        frame_indices(out, 12, 16);
    }
}

void slope_outlined(mesh_writer& out)
{
    std::array<vx_vec3, 4> insets{};
    for (std::size_t i = 0; i < insets.size(); ++i)
    {
        insets[i] = sized(slope_corners[i], face_inset);
    }
    out.vertices(slope_corners, surface_colour_outline, slope_normal);
    out.vertices(insets, surface_colour_outline, slope_normal);
    out.vertices(insets, surface_colour_white, slope_normal);
    // Goes round the edge as 0, 1, 3, 2 because slope_corners is stored in rows; pairing i with i
    // + 1 would cut across the face.
    constexpr std::array<std::array<std::uint32_t, 2>, 4> edges = {{{0, 1}, {1, 3}, {3, 2}, {2, 0}}};
    for (const auto& [a, b] : edges)
    {
        out.indices({a, b, 4 + a, 4 + a, b, 4 + b});
    }
    // White insets start at 8. The two triangles share the diagonal from 9 to 10, again following
    // the row order.
    out.indices({8, 9, 10, 10, 9, 11});
}

void corner_outlined(mesh_writer& out, const std::array<vx_vec3, 3>& corners)
{
    std::array<vx_vec3, 3> insets{};
    for (std::size_t i = 0; i < insets.size(); ++i)
    {
        insets[i] = sized(corners[i], corner_inset);
    }
    out.vertices(corners, surface_colour_outline, corner_normal);
    out.vertices(insets, surface_colour_outline, corner_normal);
    out.vertices(insets, surface_colour_white, corner_normal);
    // Three edges over runs of three: outer corners at 0, outline insets at 3, white insets at 6.
    // Edge 2, 0 gives 2, 0, 5 and 5, 0, 3.
    constexpr std::array<std::array<std::uint32_t, 2>, 3> edges = {{{2, 0}, {0, 1}, {1, 2}}};
    for (const auto& [a, b] : edges)
    {
        out.indices({a, b, 3 + a, 3 + a, b, 3 + b});
    }
    out.indices({6, 7, 8});
}

// Draws shapes 1 to 8, which build sends here when their table entry has neither 3 nor 4 corners.
// Other numbers write nothing, and shape 3 looks the same whether outlined or not.
void special_shape(mesh_writer& out, std::uint32_t shape, std::int32_t trans_type, bool outlined)
{
    switch (shape)
    {
    case 1:
        if (outlined)
        {
            outlined_polygon(out, up, face_corners, face_insets, 4);
        }
        else
        {
            out.vertices(face_corners, surface_colour_white, up);
            out.indices({0, 1, 2, 2, 3, 0});
        }
        break;
    case 2:
        if (outlined)
        {
            outlined_polygon(out, up, half_corners, half_insets, 3);
        }
        else
        {
            out.vertices(half_corners, surface_colour_white, up);
            out.indices({0, 1, 2});
        }
        break;
    case 3:
        transfer_marker(out, trans_type);
        break;
    case 4:
        window_frame(out, square_window, outlined, false);
        break;
    case 5:
        window_frame(out, diamond_window, outlined, true);
        break;
    case 6:
        if (outlined)
        {
            slope_outlined(out);
        }
        else
        {
            out.vertices(slope_corners, surface_colour_white, slope_normal);
            out.indices({0, 1, 2, 2, 1, 3});
        }
        break;
    case 7:
    case 8:
    {
        const std::array<vx_vec3, 3>& corners = shape == 7 ? corner7 : corner8;
        if (outlined)
        {
            corner_outlined(out, corners);
        }
        else
        {
            out.vertices(corners, surface_colour_white, corner_normal);
            out.indices({0, 1, 2});
        }
        break;
    }
    default:
        break;
    }
}

// Every triangle again, reversed, over copies of the vertices with the normals turned round.
void add_back_faces(block_mesh_buffers& buffers)
{
    // Both counts are taken before anything is added; reading them inside the loops would make the
    // loops chase their own output.
    const std::uint32_t nv = buffers.vertices.size();
    const std::uint32_t ni = buffers.indices.size();
    for (std::uint32_t t = 0; t + 2 < ni; t += 3)
    {
        const std::uint32_t a = buffers.indices.at(t);
        const std::uint32_t b = buffers.indices.at(t + 1);
        const std::uint32_t c = buffers.indices.at(t + 2);
        // Adding nv points the triangle at the copies appended below, and the reversed order makes
        // it face the other way. With 25 vertices, triangle 0, 2, 1 becomes 26, 27, 25.
        buffers.indices.emplace_back(static_cast<std::uint16_t>(c + nv));
        buffers.indices.emplace_back(static_cast<std::uint16_t>(b + nv));
        buffers.indices.emplace_back(static_cast<std::uint16_t>(a + nv));
    }
    for (std::uint32_t v = 0; v < nv; ++v)
    {
        // Copied by value first, since emplace_back then grows the array it was read from.
        vx_vf_pos_clr_normal copy = buffers.vertices.at(v);
        copy.normal = -copy.normal;
        buffers.vertices.emplace_back(copy);
    }
}

struct mesh_size
{
    std::uint32_t vertices = 0;
    std::uint32_t indices = 0;
};

// The vertex and index counts of one side of a build, so the arrays are made once at their size.
mesh_size front_size(std::uint32_t shape, bool outlined)
{
    // Must come before the table lookup, which has no bound of its own here.
    if (shape >= static_cast<std::uint32_t>(surface_shape_table_size))
    {
        return {};
    }
    const std::uint32_t n = surface_shape_table()[shape].count;
    if (n == 3 || n == 4)
    {
        const std::uint32_t face = n == 4 ? 6 : 3;
        // Outlined, a quad needs 12 vertices and 24 + 6 indices, a triangle 9 and 18 + 3.
        return outlined ? mesh_size{3 * n, 6 * n + face} : mesh_size{n, face};
    }
    switch (shape)
    {
    case 1:
    case 6:
        return outlined ? mesh_size{12, 30} : mesh_size{4, 6};
    case 2:
    case 7:
    case 8:
        return outlined ? mesh_size{9, 21} : mesh_size{3, 3};
    case 3:
        // 1 + 3 * 8 vertices and 8 * 9 indices.
        return {25, 72};
    case 4:
    case 5:
        // Outlined is five runs of four vertices, with two frames of 24 indices and a pane of 6;
        // plain is three runs with one frame and the pane.
        return outlined ? mesh_size{20, 54} : mesh_size{12, 30};
    default:
        return {};
    }
}

void build(block_mesh_buffers& buffers, std::uint32_t shape, std::int32_t trans_type,
           const vx_mat4& transform, bool double_sided, bool outlined)
{
    // Stored first because the writer below refers to this copy, not to the caller's matrix.
    buffers.transform = transform;
    buffers.shape = shape;
    buffers.destroy();
    const mesh_size size = front_size(shape, outlined);
    const std::uint32_t sides = double_sided ? 2 : 1;
    buffers.vertices.set_capacity(size.vertices * sides);
    buffers.indices.set_capacity(size.indices * sides);
    mesh_writer out(buffers, buffers.transform);
    // A shape number beyond the table leaves both arrays empty, and the back-face step then has
    // nothing to copy.
    if (shape < static_cast<std::uint32_t>(surface_shape_table_size))
    {
        const surface_shape_polygon& entry = surface_shape_table()[shape];
        if (entry.count == 3 || entry.count == 4)
        {
            if (outlined)
            {
                outlined_polygon(out, entry.normal, entry.corners, entry.inset_corners, entry.count);
            }
            else
            {
                plain_polygon(out, entry);
            }
        }
        else
        {
            special_shape(out, shape, trans_type, outlined);
        }
    }
    if (double_sided)
    {
        // Has to follow the front side, as it mirrors whatever the arrays hold at this point.
        add_back_faces(buffers);
    }
}

} // namespace

// Types other than 0 to 3, negative ones included, get the default colour.
std::uint32_t surface_marker_colour(std::int32_t trans_type)
{
    switch (trans_type)
    {
    case 0:
        return 0xFFFFFFFFu;
    case 1:
        return 0xFF00A3FFu;
    case 2:
        return 0xFF808000u;
    case 3:
        return 0xFFFF6000u;
    default:
        return 0xFF000000u;
    }
}

// Clears the geometry only; transform and shape keep their last values.
void block_mesh_buffers::destroy()
{
    indices.destroy();
    vertices.destroy();
}

// Stops at the first triangle hit in index order, which need not be the nearest one. On a miss,
// distance is left as it was.
bool block_mesh_buffers::raycast_first_hit(const vx_ray& ray, const vx_mat4d& placement,
                                           float& distance) const
{
    const std::uint32_t vertex_count = vertices.size();
    for (std::uint32_t k = 0; k + 2 < indices.size(); k += 3)
    {
        vx_triangle triangle;
        bool valid = true;
        for (std::uint32_t corner = 0; corner < 3; ++corner)
        {
            const std::uint32_t index = indices.at(k + corner);
            // A triangle with an index past the vertices is skipped, and the search goes on with
            // the next.
            if (index >= vertex_count)
            {
                valid = false;
                break;
            }
            const vx_vec3& p = vertices.at(index).position;
            triangle.v[corner].position = placement.transform_point({p.x, p.y, p.z});
        }
        vx_ray_hit hit;
        if (valid && vx_ray_intersect_triangle(ray, triangle, hit))
        {
            distance = hit.distance;
            return true;
        }
    }
    return false;
}

// Replaces whatever the buffers held. It differs from the outlined build only in the last argument
// passed on.
void surface_mesh_build(block_mesh_buffers& buffers, std::uint32_t shape, std::int32_t trans_type,
                        const vx_mat4& transform, bool double_sided)
{
    build(buffers, shape, trans_type, transform, double_sided, false);
}

void surface_mesh_build_outlined(block_mesh_buffers& buffers, std::uint32_t shape, std::int32_t trans_type,
                                 const vx_mat4& transform, bool double_sided)
{
    build(buffers, shape, trans_type, transform, double_sided, true);
}
