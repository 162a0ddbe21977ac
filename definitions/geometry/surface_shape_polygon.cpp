/*
 * Builds a table, indexed by shape code, of the outlines of partial and sloped faces, each with a
 * second set of corners moved by a fixed offset. Every row of outline_rows becomes a triangle or
 * quad entry, whose construct call works out the moved corners one at a time from a corner and its
 * two neighbours. That sum is done in two dimensions, in a frame turned so that the face lies
 * level. The table is built on the first call to surface_shape_table and handed out read-only.
 */
#include "definitions/geometry/surface_shape_polygon.h"

#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"

#include <cfloat>

namespace
{

struct vec2
{
    float x;
    float y;
};

// Zero when the two directions are parallel, which polygon_inset_corner tests before it divides.
float cross2(const vec2& a, const vec2& b)
{
    return a.x * b.y - a.y * b.x;
}

// The start of the line a -> b moved by offset along its left-hand perpendicular.
vec2 moved_start(const vec2& a, const vec2& b, float offset)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Used for a line of no length, where the division below would have no meaning.
    vec2 perpendicular{0.0f, 1.0f};
    if (length != 0.0f)
    {
        // For a line from (0, 0) to (0, 4) this is (-1, 0), so an offset of -1 moves the start to
        // (1, 0).
        perpendicular = {-dy / length, dx / length};
    }
    return {a.x + perpendicular.x * offset, a.y + perpendicular.y * offset};
}

// Transpose of r times v.
vx_vec3 transpose_times(const vx_mat3& r, const vx_vec3& v)
{
    // The elements are stored column by column, so m[0] to m[2] are the first column. The
    // transpose of a rotation is its inverse, so this undoes r.
    return {r.m[0] * v.x + r.m[1] * v.y + r.m[2] * v.z, r.m[3] * v.x + r.m[4] * v.y + r.m[5] * v.z,
            r.m[6] * v.x + r.m[7] * v.y + r.m[8] * v.z};
}

// Sixteenths of a metre.
constexpr vx_vec3 c(float x, float y, float z)
{
    // A 2 becomes 0.125, half of a 0.25 m voxel, so corners at -2 or 2 lie on the sides of the
    // voxel.
    return {x * 0.0625f, y * 0.0625f, z * 0.0625f};
}

struct outline_row
{
    // Also the index into the finished table, so the rows may stand in any order, but a repeated
    // code would overwrite the earlier row.
    std::int32_t shape;
    vx_vec3 normal;
    // 3 or 4; build_table makes a quad of anything but 3.
    std::uint32_t count;
    // Listed in order around the outline, because neighbours in the list are taken to share an
    // edge. Row 21 lies in the plane y + 2z = 2, from y 2, z 0 down to y -2, z 2, and runs
    // clockwise seen from the side its normal points to.
    std::array<vx_vec3, 4> corners;
};

constexpr vx_vec3 n_up(0.0f, 1.0f, 0.0f);
// Sloped shapes cut at the same angle share a normal; this one is (0, 1, 2) over the root of 5.
// The values repeat those of slope_directions in c_definition_surface.cpp and have to agree with
// them, or the table and unit_normal would give different directions for one shape.
constexpr vx_vec3 n_21(0.0f, 0.4472136f, 0.8944272f);
constexpr vx_vec3 n_23(0.0f, 0.24253564f, 0.97014254f);
constexpr vx_vec3 n_27(-0.6666667f, 0.33333334f, 0.6666667f);
constexpr vx_vec3 n_29(-0.6963106f, 0.17407764f, 0.6963106f);
constexpr vx_vec3 n_33(-0.40824828f, 0.81649655f, -0.40824828f);
constexpr vx_vec3 n_35(-0.43643576f, 0.8728715f, -0.21821788f);
constexpr vx_vec3 n_39(0.43643576f, 0.8728715f, -0.21821788f);
constexpr vx_vec3 n_43(-0.23570228f, 0.9428091f, -0.23570228f);

// clang-format off
constexpr std::array<outline_row, 58> outline_rows = {{
    {9, n_up, 4, {c(-2, 2, -2), c(2, 2, -2), c(2, 2, 0), c(-2, 2, 2)}},
    {10, n_up, 3, {c(-2, 2, -2), c(2, 2, -2), c(-2, 2, 0)}},
    {11, n_up, 4, {c(-2, 2, -2), c(2, 2, -2), c(2, 2, 2), c(-2, 2, 0)}},
    {12, n_up, 3, {c(-2, 2, -2), c(2, 2, -2), c(2, 2, 0)}},
    {13, n_up, 4, {c(-2, 2, -2), c(2, 2, -2), c(2, 2, 1), c(-2, 2, 2)}},
    {14, n_up, 4, {c(-2, 2, -2), c(2, 2, -2), c(2, 2, 0), c(-2, 2, 1)}},
    {15, n_up, 4, {c(-2, 2, -2), c(2, 2, -2), c(2, 2, -1), c(-2, 2, 0)}},
    {16, n_up, 3, {c(-2, 2, -2), c(2, 2, -2), c(-2, 2, -1)}},
    {17, n_up, 4, {c(-2, 2, -2), c(2, 2, -2), c(2, 2, 2), c(-2, 2, 1)}},
    {18, n_up, 4, {c(-2, 2, -2), c(2, 2, -2), c(2, 2, 1), c(-2, 2, 0)}},
    {19, n_up, 4, {c(-2, 2, -2), c(2, 2, -2), c(2, 2, 0), c(-2, 2, -1)}},
    {20, n_up, 3, {c(-2, 2, -2), c(2, 2, -2), c(2, 2, -1)}},
    {21, n_21, 4, {c(-2, 2, 0), c(2, 2, 0), c(2, -2, 2), c(-2, -2, 2)}},
    {22, n_21, 4, {c(-2, 2, -2), c(2, 2, -2), c(2, -2, 0), c(-2, -2, 0)}},
    {23, n_23, 4, {c(-2, 2, 1), c(2, 2, 1), c(2, -2, 2), c(-2, -2, 2)}},
    {24, n_23, 4, {c(-2, 2, 0), c(2, 2, 0), c(2, -2, 1), c(-2, -2, 1)}},
    {25, n_23, 4, {c(-2, 2, -1), c(2, 2, -1), c(2, -2, 0), c(-2, -2, 0)}},
    {26, n_23, 4, {c(-2, 2, -2), c(2, 2, -2), c(2, -2, -1), c(-2, -2, -1)}},
    {27, n_27, 4, {c(-2, -2, -2), c(0, 2, -2), c(2, 2, 0), c(2, -2, 2)}},
    {28, n_27, 3, {c(0, -2, -2), c(2, 2, -2), c(2, -2, 0)}},
    {29, n_29, 4, {c(-2, -2, -2), c(-1, 2, -2), c(2, 2, 1), c(2, -2, 2)}},
    {30, n_29, 4, {c(-1, -2, -2), c(0, 2, -2), c(2, 2, 0), c(2, -2, 1)}},
    {31, n_29, 4, {c(0, -2, -2), c(1, 2, -2), c(2, 2, -1), c(2, -2, 0)}},
    {32, n_29, 3, {c(1, -2, -2), c(2, 2, -2), c(2, -2, -1)}},
    {33, n_33, 4, {c(2, 0, -2), c(2, 2, 2), c(-2, 0, 2), c(-2, -2, -2)}},
    {34, n_33, 3, {c(2, 0, 2), c(-2, -2, 2), c(2, -2, -2)}},
    {35, n_35, 4, {c(-2, 0, 2), c(-2, -1, -2), c(2, 1, -2), c(2, 2, 2)}},
    {36, n_35, 4, {c(-2, -1, 2), c(-2, -2, -2), c(2, 0, -2), c(2, 1, 2)}},
    {37, n_35, 4, {c(-2, -2, 2), c(0, -2, -2), c(2, -1, -2), c(2, 0, 2)}},
    {38, n_35, 3, {c(0, -2, 2), c(2, -2, -2), c(2, -1, 2)}},
    {39, n_39, 4, {c(-2, 2, 2), c(-2, 1, -2), c(2, -1, -2), c(2, 0, 2)}},
    {40, n_39, 4, {c(-2, 1, 2), c(-2, 0, -2), c(2, -2, -2), c(2, -1, 2)}},
    {41, n_39, 4, {c(-2, 0, 2), c(-2, -1, -2), c(0, -2, -2), c(2, -2, 2)}},
    {42, n_39, 3, {c(-2, -1, 2), c(-2, -2, -2), c(0, -2, 2)}},
    {43, n_43, 4, {c(2, 1, -2), c(2, 2, 2), c(-2, 1, 2), c(-2, 0, -2)}},
    {44, n_43, 4, {c(2, 0, -2), c(2, 1, 2), c(-2, 0, 2), c(-2, -1, -2)}},
    {45, n_43, 4, {c(2, -1, -2), c(2, 0, 2), c(-2, -1, 2), c(-2, -2, -2)}},
    {46, n_43, 3, {c(2, -1, 2), c(-2, -2, 2), c(2, -2, -2)}},
    {47, n_27, 3, {c(0, 2, 2), c(-2, -2, 2), c(-2, 2, 0)}},
    {48, n_27, 4, {c(2, 2, 2), c(0, -2, 2), c(-2, -2, 0), c(-2, 2, -2)}},
    {49, n_29, 3, {c(-1, 2, 2), c(-2, -2, 2), c(-2, 2, 1)}},
    {50, n_29, 4, {c(0, 2, 2), c(-1, -2, 2), c(-2, -2, 1), c(-2, 2, 0)}},
    {51, n_29, 4, {c(1, 2, 2), c(0, -2, 2), c(-2, -2, 0), c(-2, 2, -1)}},
    {52, n_29, 4, {c(2, 2, 2), c(1, -2, 2), c(-2, -2, -1), c(-2, 2, -2)}},
    {53, n_33, 4, {c(-2, 0, 2), c(-2, -2, -2), c(2, 0, -2), c(2, 2, 2)}},
    {54, n_33, 3, {c(2, 2, -2), c(-2, 2, 2), c(-2, 0, -2)}},
    {55, n_35, 4, {c(2, 0, -2), c(2, 1, 2), c(-2, -1, 2), c(-2, -2, -2)}},
    {56, n_35, 4, {c(2, 1, -2), c(2, 2, 2), c(-2, 0, 2), c(-2, -1, -2)}},
    {57, n_35, 4, {c(2, 2, -2), c(0, 2, 2), c(-2, 1, 2), c(-2, 0, -2)}},
    {58, n_35, 3, {c(0, 2, -2), c(-2, 2, 2), c(-2, 1, -2)}},
    {59, n_39, 4, {c(2, -2, -2), c(2, -1, 2), c(-2, 1, 2), c(-2, 0, -2)}},
    {60, n_39, 4, {c(2, -1, -2), c(2, 0, 2), c(-2, 2, 2), c(-2, 1, -2)}},
    {61, n_39, 4, {c(2, 0, -2), c(2, 1, 2), c(0, 2, 2), c(-2, 2, -2)}},
    {62, n_39, 3, {c(2, 1, -2), c(2, 2, 2), c(0, 2, -2)}},
    {63, n_43, 4, {c(-2, -1, 2), c(-2, -2, -2), c(2, -1, -2), c(2, 0, 2)}},
    {64, n_43, 4, {c(-2, 0, 2), c(-2, -1, -2), c(2, 0, -2), c(2, 1, 2)}},
    {65, n_43, 4, {c(-2, 1, 2), c(-2, 0, -2), c(2, 1, -2), c(2, 2, 2)}},
    {66, n_43, 3, {c(-2, 2, 2), c(-2, 1, -2), c(2, 2, -2)}},
}};
// clang-format on

std::array<surface_shape_polygon, surface_shape_table_size> build_table()
{
    std::array<surface_shape_polygon, surface_shape_table_size> table{};
    // Codes without a row, 0 to 8 among them, keep this constructed state.
    for (surface_shape_polygon& entry : table)
    {
        entry.construct();
    }
    for (const outline_row& row : outline_rows)
    {
        // The table size has to exceed 66, the highest code in the rows.
        surface_shape_polygon& entry = table[static_cast<std::size_t>(row.shape)];
        const auto& k = row.corners;
        if (row.count == 3)
        {
            entry.construct_triangle(row.normal, k[0], k[1], k[2]);
        }
        else
        {
            entry.construct_quad(row.normal, k[0], k[1], k[2], k[3]);
        }
    }
    return table;
}

} // namespace

// Moves the two edges that meet at the corner sideways by `offset` and returns the point where
// they cross. A positive offset moves outward and a negative one inward, whichever way round the
// points run: n comes from the points themselves, so in the turned frame the path always bends
// clockwise at the corner.
vx_vec3 polygon_inset_corner(const vx_vec3& previous, const vx_vec3& corner, const vx_vec3& next,
                             float offset)
{
    vx_vec3 n = vx_vec3_cross(previous - corner, next - corner);
    n.normalise();
    // r turns +z onto n, so its transpose brings the plane of the three points level.
    const vx_mat3 r = vx_mat3_rotation_z_to(n);
    // Into the rotation's frame, where the three points share one z.
    const vx_vec3 p = transpose_times(r, previous);
    const vx_vec3 q = transpose_times(r, corner);
    const vx_vec3 s = transpose_times(r, next);

    const vec2 a{p.x, p.y};
    const vec2 b{q.x, q.y};
    const vec2 e{s.x, s.y};
    // With a (0, 0), b (0, 4), e (4, 4) and an offset of -1, the moved lines start at (1, 0) and
    // (0, 3).
    const vec2 start1 = moved_start(a, b, offset);
    const vec2 start2 = moved_start(b, e, offset);
    // Moving a line sideways keeps its direction, so the unmoved points serve here.
    const vec2 d1{b.x - a.x, b.y - a.y};
    const vec2 d2{e.x - b.x, e.y - b.y};
    const float denominator = cross2(d1, d2);
    // Parallel edges have no single crossing point; this value then stays and no division by zero
    // takes place.
    vec2 meet{FLT_MAX, FLT_MAX};
    if (denominator != 0.0f)
    {
        const vec2 between{start2.x - start1.x, start2.y - start1.y};
        // In the same example `between` is (-1, 3), so t is -12 / -16 = 0.75 and the lines meet at
        // (1, 3), one unit inside both edges.
        const float t = cross2(between, d2) / denominator;
        meet = {start1.x + d1.x * t, start1.y + d1.y * t};
    }
    // The corner's own z returns the point to the plane of the face before r turns it back.
    return r * vx_vec3(meet.x, meet.y, q.z);
}

void surface_shape_polygon::construct()
{
    *this = surface_shape_polygon();
}

void surface_shape_polygon::construct_triangle(const vx_vec3& face_normal, const vx_vec3& c0,
                                               const vx_vec3& c1, const vx_vec3& c2)
{
    // Clears the entry first, so that the fourth inset corner of an earlier quad is not left
    // behind.
    construct();
    // Stored as given. The inset corners take their plane from the corners alone, so the caller
    // has to pass a normal that fits them.
    normal = face_normal;
    // The fourth corner only fills the array; the count keeps the loop off it.
    corners = {c0, c1, c2, vx_vec3()};
    count = 3;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // Adding count before taking 1 avoids unsigned wrap: i = 0 gives 2, the last corner,
        // whereas a wrapped 0 - 1 is a multiple of 3 and would give 0.
        inset_corners[i] = polygon_inset_corner(corners[(i + count - 1) % count], corners[i],
                                                corners[(i + 1) % count], surface_inset_offset);
    }
}

void surface_shape_polygon::construct_quad(const vx_vec3& face_normal, const vx_vec3& c0, const vx_vec3& c1,
                                           const vx_vec3& c2, const vx_vec3& c3)
{
    construct();
    normal = face_normal;
    corners = {c0, c1, c2, c3};
    count = 4;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // For i = 0 the neighbours are corners 3 and 1, for i = 3 they are 2 and 0, so the corners
        // have to come in order around the outline.
        inset_corners[i] = polygon_inset_corner(corners[(i + count - 1) % count], corners[i],
                                                corners[(i + 1) % count], surface_inset_offset);
    }
}

const std::array<surface_shape_polygon, surface_shape_table_size>& surface_shape_table()
{
    // Initialised once, on the first call; the language makes other threads wait until it is done.
    // The reference stays valid until static objects are destroyed at exit.
    static const std::array<surface_shape_polygon, surface_shape_table_size> table = build_table();
    return table;
}
