/*
 * Turns a shape kind into a cut plane and solid corners in body axes, and sorts cubes and shapes
 * against other planes. It all starts from one constant table of integer planes: the corner table
 * is derived from it once, construct places plane and corners on a voxel, and classify_plane
 * compares the placed shape with a piece plane. Side tests use integers on the corner lattice and
 * are exact; floats hold corner positions, which need a tolerance. A shape has to be constructed
 * before it is classified, because the test relies on its plane, corners and kind agreeing.
 */
#include "vehicle/geometry/c_vehicle_block_shape.h"

#include <cmath>

namespace
{
constexpr voxel_physics_shape_kind kind(std::int32_t nx, std::int32_t ny, std::int32_t nz, std::int32_t kx,
                                        std::int32_t ky, std::int32_t kz, std::int32_t corners,
                                        std::int32_t face)
{
    return {{nx, ny, nz}, {kx, ky, kz}, corners, face};
}

// normal; plane corner; corners; face corners.
constexpr std::array<voxel_physics_shape_kind, voxel_physics_shape_count> shape_kinds = {{
    {},
    kind(0, 1, -1, 0, 0, 0, 6, 4),    // 1
    kind(-1, 1, -1, 1, 0, 0, 4, 3),   // 2
    kind(-1, 1, -1, 0, 0, 0, 7, 3),   // 3
    kind(0, 2, -1, 0, 0, -1, 8, 4),   // 4
    kind(0, 2, -1, 0, 0, 0, 6, 4),    // 5
    kind(0, 4, -1, 0, 0, -3, 8, 4),   // 6
    kind(0, 4, -1, 0, 0, -2, 8, 4),   // 7
    kind(0, 4, -1, 0, 0, -1, 8, 4),   // 8
    kind(0, 4, -1, 0, 0, 0, 6, 4),    // 9
    kind(-2, 2, -1, 1, 0, -1, 6, 4),  // 10
    kind(-2, 2, -1, 1, 0, 0, 4, 3),   // 11
    kind(-4, 4, -1, 1, 0, -3, 6, 4),  // 12
    kind(-4, 4, -1, 1, 0, -2, 6, 4),  // 13
    kind(-4, 4, -1, 1, 0, -1, 6, 4),  // 14
    kind(-4, 4, -1, 1, 0, 0, 4, 3),   // 15
    kind(-1, 2, -1, 1, 0, -1, 7, 4),  // 16
    kind(-1, 2, -1, 1, 0, 0, 4, 3),   // 17
    kind(-2, 4, -1, 1, 0, -3, 8, 4),  // 18
    kind(-2, 4, -1, 1, 0, -2, 7, 4),  // 19
    kind(-2, 4, -1, 1, 0, -1, 6, 4),  // 20
    kind(-2, 4, -1, 1, 0, 0, 4, 3),   // 21
    kind(-1, 4, -1, 1, 0, -3, 8, 4),  // 22
    kind(-1, 4, -1, 1, 0, -2, 8, 4),  // 23
    kind(-1, 4, -1, 1, 0, -1, 7, 4),  // 24
    kind(-1, 4, -1, 1, 0, 0, 4, 3),   // 25
    kind(-2, 2, -1, 0, 0, -1, 9, 3),  // 26
    kind(-2, 2, -1, 0, 0, 0, 8, 4),   // 27
    kind(-4, 4, -1, 0, 0, -3, 9, 3),  // 28
    kind(-4, 4, -1, 0, 0, -2, 10, 4), // 29
    kind(-4, 4, -1, 0, 0, -1, 10, 4), // 30
    kind(-4, 4, -1, 0, 0, 0, 8, 4),   // 31
    kind(-1, 2, -1, 0, 0, -1, 8, 3),  // 32
    kind(-1, 2, -1, 0, 0, 0, 7, 4),   // 33
    kind(-2, 4, -1, 0, 0, -3, 9, 3),  // 34
    kind(-2, 4, -1, 0, 0, -2, 9, 4),  // 35
    kind(-2, 4, -1, 0, 0, -1, 8, 4),  // 36
    kind(-2, 4, -1, 0, 0, 0, 7, 4),   // 37
    kind(-1, 4, -1, 0, 0, -3, 8, 3),  // 38
    kind(-1, 4, -1, 0, 0, -2, 8, 4),  // 39
    kind(-1, 4, -1, 0, 0, -1, 8, 4),  // 40
    kind(-1, 4, -1, 0, 0, 0, 7, 4),   // 41
}};

std::int32_t axis_of(const vx_vec3i& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// n . (c - k): negative on the solid side, 0 on the plane, positive where the normal points. It
// scales with the normal's length, so it is a side test and not a distance.
std::int64_t plane_value(const vx_vec3i& n, const vx_vec3i& k, const vx_vec3i& c)
{
    return static_cast<std::int64_t>(n.x) * (c.x - k.x) + static_cast<std::int64_t>(n.y) * (c.y - k.y) +
           static_cast<std::int64_t>(n.z) * (c.z - k.z);
}

// The solid's vertices from its plane, over the unit lattice cube: corners with a value <= 0,
// then for each edge whose ends lie strictly on both sides, the crossing. Kept only while they
// fit the record; the table test checks every count.
voxel_physics_shape_corners corners_of(const voxel_physics_shape_kind& k)
{
    // Kind 5, normal (0, 2, -1) through the origin, gives a corner the value 2y - z. The four
    // corners with y = 0 give 0 or -1 and are kept; those with y = 1 give 2 or 1 and are dropped.
    // The two y edges at z = 1 run from -1 to 1 and add a crossing each: 6 corners, 4 of them on
    // the plane.
    voxel_physics_shape_corners out;
    const auto push = [&out](const vx_vec3& p)
    {
        if (out.count < block_shape_max_corners)
        {
            out.points[static_cast<std::size_t>(out.count++)] = p;
        }
    };
    for (std::int32_t i = 0; i < 8; ++i)
    {
        const vx_vec3i c(i & 1, (i >> 1) & 1, (i >> 2) & 1);
        if (plane_value(k.normal, k.plane_corner, c) <= 0)
        {
            push(vx_vec3(static_cast<float>(c.x) - 0.5f, static_cast<float>(c.y) - 0.5f,
                         static_cast<float>(c.z) - 0.5f));
        }
    }
    for (std::int32_t i = 0; i < 8; ++i)
    {
        const vx_vec3i a(i & 1, (i >> 1) & 1, (i >> 2) & 1);
        for (std::int32_t axis = 0; axis < 3; ++axis)
        {
            // A set bit makes a the far end of this edge; skipping it visits each of the 12 edges
            // once, from its low end.
            if (((i >> axis) & 1) != 0)
            {
                continue;
            }
            vx_vec3i b = a;
            (axis == 0 ? b.x : axis == 1 ? b.y : b.z) = 1;
            const std::int64_t fa = plane_value(k.normal, k.plane_corner, a);
            const std::int64_t fb = plane_value(k.normal, k.plane_corner, b);
            // Both tests are strict because an end on the plane was already added as a cube corner
            // and would appear twice.
            if ((fa < 0 && fb > 0) || (fa > 0 && fb < 0))
            {
                // The value is linear along the edge and reaches 0 at this fraction, for kind 5 at
                // -1 / (-1 - 1) = 0.5. The opposite signs keep the divisor away from 0.
                const float t = static_cast<float>(fa) / static_cast<float>(fa - fb);
                vx_vec3 p(static_cast<float>(a.x) - 0.5f, static_cast<float>(a.y) - 0.5f,
                          static_cast<float>(a.z) - 0.5f);
                p[axis] += t;
                push(p);
            }
        }
    }
    return out;
}

std::array<voxel_physics_shape_corners, voxel_physics_shape_count> build_corner_table()
{
    std::array<voxel_physics_shape_corners, voxel_physics_shape_count> table{};
    // Starts at 1 because the zero normal of entry 0 would put all eight cube corners on the plane
    // and keep them.
    for (std::size_t i = 1; i < table.size(); ++i)
    {
        table[i] = corners_of(shape_kinds[i]);
    }
    return table;
}

vx_vec3i scaled(const vx_vec3i& v, const vx_vec3i& s)
{
    return {v.x * s.x, v.y * s.y, v.z * s.z};
}

vx_vec3 transform(const vx_mat3i& m, const vx_vec3& v)
{
    vx_vec3 out;
    for (int row = 0; row < 3; ++row)
    {
        out[row] = static_cast<float>(m.at(row, 0)) * v.x + static_cast<float>(m.at(row, 1)) * v.y +
                   static_cast<float>(m.at(row, 2)) * v.z;
    }
    return out;
}

// Smallest and largest value of n . (c - p) over the voxel's corner lattice points.
void lattice_range(const vx_vec3i& v, const c_vehicle_shape_plane& plane, std::int64_t& lo, std::int64_t& hi)
{
    lo = 0;
    hi = 0;
    for (int a = 0; a < 3; ++a)
    {
        // Each axis adds to the sum independently, so its best and worst end can be picked alone:
        // with a negative n the far point (base + 1) gives the smaller product, otherwise the
        // larger. The exact range comes out without visiting the eight corners.
        const std::int64_t n = axis_of(plane.normal, a);
        const std::int64_t base = static_cast<std::int64_t>(axis_of(v, a)) - axis_of(plane.point, a);
        lo += n * (base + (n < 0 ? 1 : 0));
        hi += n * (base + (n >= 0 ? 1 : 0));
    }
}
} // namespace

const std::array<voxel_physics_shape_kind, voxel_physics_shape_count>& voxel_physics_shape_kinds()
{
    return shape_kinds;
}

const voxel_physics_shape_corners& voxel_physics_shape_kind_corners(std::int32_t kind)
{
    // Built on the first call and shared from then on, so returned references stay valid. The
    // source table is constexpr, so a call during static initialisation works too.
    static const std::array<voxel_physics_shape_corners, voxel_physics_shape_count> table =
        build_corner_table();
    if (kind < 0 || kind >= voxel_physics_shape_count)
    {
        return table[0];
    }
    return table[static_cast<std::size_t>(kind)];
}

vx_vec3i block_shape_mirror_scale(std::uint8_t mirror_flags)
{
    return {(mirror_flags & 1u) != 0 ? -1 : 1, (mirror_flags & 2u) != 0 ? -1 : 1,
            (mirror_flags & 4u) != 0 ? -1 : 1};
}

// With normal (0, 1, -1) through (0, 0, 0), voxel (0, 0, 0) has the range -1..1 and is cut, (0, 1,
// 0) has 0..2 and is in front, and (0, 0, 1) has -2..0 and is behind. Touching the plane does not
// count as being cut.
std::int32_t voxel_classify_plane(const vx_vec3i& voxel, const c_vehicle_shape_plane& plane)
{
    std::int64_t lo = 0;
    std::int64_t hi = 0;
    lattice_range(voxel, plane, lo, hi);
    if (lo >= 0)
    {
        return 1;
    }
    return hi <= 0 ? -1 : 0;
}

bool shape_planes_coincide(const c_vehicle_shape_plane& a, const c_vehicle_shape_plane& b)
{
    if (a.normal != b.normal)
    {
        return false;
    }
    // The points may differ as long as one plane holds both: with normal (0, 1, -1), (0, 0, 0) and
    // (5, 1, 1) match. Normals are compared exactly, so opposite planes do not coincide.
    return plane_value(a.normal, b.point, a.point) == 0;
}

void c_vehicle_block_shape::construct(std::int32_t kind_, const vx_vec3i& position_,
                                      std::uint8_t mirror_flags, const vx_mat3i& orientation,
                                      const vx_mat3i& shape_rotation)
{
    // Every field is reset first, so an existing record can be rebuilt in place; this also drops
    // its claim.
    position = position_;
    cut = false;
    plane = {};
    kind = kind_;
    corners = {};
    corner_count = 0;
    claimed = false;
    if (kind == 0)
    {
        return;
    }
    // Set before the range check, so an unknown kind ends up cut, with a zero plane and no
    // corners.
    cut = true;
    if (kind < 0 || kind >= voxel_physics_shape_count)
    {
        return;
    }

    const voxel_physics_shape_kind& k = shape_kinds[static_cast<std::size_t>(kind)];
    const vx_vec3i s = block_shape_mirror_scale(mirror_flags);
    // Normal and points go through the same matrices, which is right only while these just permute
    // and flip axes.
    plane.normal = orientation * scaled(shape_rotation * k.normal, s);

    // Doubling and subtracting 1 measures the point from the voxel centre in half voxels, so
    // turning and mirroring keep it on the lattice. Offset -3 becomes -7 and comes back as (-7 +
    // 1) / 2 = -3; the values stay odd, so the division is exact.
    const vx_vec3i h(2 * k.plane_corner.x - 1, 2 * k.plane_corner.y - 1, 2 * k.plane_corner.z - 1);
    const vx_vec3i ht = orientation * scaled(shape_rotation * h, s);
    plane.point =
        vx_vec3i(position.x + (ht.x + 1) / 2, position.y + (ht.y + 1) / 2, position.z + (ht.z + 1) / 2);

    const voxel_physics_shape_corners& own = voxel_physics_shape_kind_corners(kind);
    const vx_vec3 sf = s.to_vec3();
    for (std::int32_t i = 0; i < own.count; ++i)
    {
        vx_vec3 q = transform(shape_rotation, own.points[static_cast<std::size_t>(i)]);
        q = vx_vec3(q.x * sf.x, q.y * sf.y, q.z * sf.z);
        corners[static_cast<std::size_t>(i)] = transform(orientation, q);
    }
    corner_count = k.corner_count;
}

std::int32_t c_vehicle_block_shape::classify_plane(const c_vehicle_shape_plane& other) const
{
    std::int64_t lo = 0;
    std::int64_t hi = 0;
    lattice_range(position, other, lo, hi);
    if (lo >= 0)
    {
        return 1;
    }
    if (hi < 0)
    {
        return -1;
    }
    if (hi == 0)
    {
        // The cube touches the plane from behind. A full block reports a contact even if only an
        // edge touches; a cut shape may have lost the touching part, so it just does not object.
        return cut ? -1 : 0;
    }
    if (!cut)
    {
        return 1;
    }
    if (plane.normal == other.normal)
    {
        const std::int64_t t = plane_value(other.normal, other.point, plane.point);
        return t < 0 ? 1 : (t == 0 ? 0 : -1);
    }

    // Unit length makes the 0.01 below a distance in voxels, whatever the length of the integer
    // normal.
    vx_vec3 u = other.normal.to_vec3();
    u.normalise();
    // Voxel centre relative to the plane's point; the 0.5 is there because lattice point c lies at
    // c - 0.5.
    const vx_vec3 origin(static_cast<float>(position.x) - (static_cast<float>(other.point.x) - 0.5f),
                         static_cast<float>(position.y) - (static_cast<float>(other.point.y) - 0.5f),
                         static_cast<float>(position.z) - (static_cast<float>(other.point.z) - 0.5f));
    std::int32_t in_front = 0;
    std::int32_t behind = 0;
    std::int32_t on = 0;
    for (std::int32_t i = 0; i < corner_count && i < block_shape_max_corners; ++i)
    {
        const vx_vec3& q = corners[static_cast<std::size_t>(i)];
        const float d = u.dot(vx_vec3(origin.x + q.x, origin.y + q.y, origin.z + q.z));
        if (d > 0.01f)
        {
            ++in_front;
        }
        else if (d < -0.01f)
        {
            ++behind;
        }
        else
        {
            ++on;
        }
    }
    // An unknown kind has no corners to count and no table row to read.
    if (kind < 1 || kind >= voxel_physics_shape_count)
    {
        return -1;
    }
    const std::int32_t face = shape_kinds[static_cast<std::size_t>(kind)].face_corner_count;
    if (in_front > 0)
    {
        return 1;
    }
    // With nothing in front, behind and on add up to corner_count, so this means fewer corners on
    // the plane than the cut face has. For kind 1 (6 corners, 4 on the face), 3 behind is more
    // than 2 and gives -1, while 2 behind and 4 on go on to give 0.
    if (behind > corner_count - face)
    {
        return -1;
    }
    return on == face ? 0 : 1;
}
