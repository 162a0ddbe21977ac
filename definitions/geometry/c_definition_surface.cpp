/*
 * Holds one face of a component: reads its placement and shape code, then answers which way it
 * faces and which voxels may continue it, and has its meshes built. Reading derives a whole-number
 * matrix from the face code and turns. Slope directions, neighbour steps and the mesh transform
 * all go through that matrix, so it has to be current before they are asked for. The shape code
 * picks the slope direction and the neighbour steps, both given in the block's own axes.
 */
#include "definitions/geometry/c_definition_surface.h"

#include "definitions/geometry/block_orientation.h"
#include "engine/serialise/formats/definition_enum_binders.h"

namespace
{

constexpr std::int32_t last_shape = 66;

struct slope_direction
{
    // Both ends are inclusive, and no two rows cover the same code, so the order of the rows does
    // not matter.
    std::int32_t first;
    std::int32_t last;
    vx_vec3 normal;
    // The same direction as the normal before scaling: (0, 1, 2) divided by its length, the root
    // of 5, gives (0, 0.4472136, 0.8944272).
    vx_vec3i offset;
};

// Sloped shapes: the base normal and the whole-number direction before the surface's matrix.
constexpr slope_direction slope_directions[] = {
    {6, 6, {0.0f, 0.7071f, 0.7071f}, {0, 1, 1}},
    {7, 8, {-0.57735f, 0.57735f, 0.57735f}, {-1, 1, 1}},
    {21, 22, {0.0f, 0.4472136f, 0.8944272f}, {0, 1, 2}},
    {23, 26, {0.0f, 0.24253564f, 0.97014254f}, {0, 1, 4}},
    {27, 28, {-0.6666667f, 0.33333334f, 0.6666667f}, {-2, 1, 2}},
    {47, 48, {-0.6666667f, 0.33333334f, 0.6666667f}, {-2, 1, 2}},
    {29, 32, {-0.6963106f, 0.17407764f, 0.6963106f}, {-4, 1, 4}},
    {49, 52, {-0.6963106f, 0.17407764f, 0.6963106f}, {-4, 1, 4}},
    {33, 34, {-0.40824828f, 0.81649655f, -0.40824828f}, {-1, 2, -1}},
    {53, 54, {-0.40824828f, 0.81649655f, -0.40824828f}, {-1, 2, -1}},
    {35, 38, {-0.43643576f, 0.8728715f, -0.21821788f}, {-2, 4, -1}},
    {55, 58, {-0.43643576f, 0.8728715f, -0.21821788f}, {-2, 4, -1}},
    {39, 42, {0.43643576f, 0.8728715f, -0.21821788f}, {2, 4, -1}},
    {59, 62, {0.43643576f, 0.8728715f, -0.21821788f}, {2, 4, -1}},
    {43, 46, {-0.23570228f, 0.9428091f, -0.23570228f}, {-1, 4, -1}},
    {63, 66, {-0.23570228f, 0.9428091f, -0.23570228f}, {-1, 4, -1}},
};

// Within 0..66 a null result means a flat shape, because the rows cover exactly 6-8 and 21-66.
// Callers test the range first.
const slope_direction* slope_of(std::int32_t shape)
{
    for (const slope_direction& slope : slope_directions)
    {
        if (shape >= slope.first && shape <= slope.last)
        {
            return &slope;
        }
    }
    return nullptr;
}

vx_vec3 to_float(const vx_vec3i& v)
{
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

vx_mat3 to_float(const vx_mat3i& m)
{
    vx_mat3 out;
    for (int i = 0; i < 9; ++i)
    {
        out.m[i] = static_cast<float>(m.m[i]);
    }
    return out;
}

// A column is where the matrix sends one block axis: for face code 0, column 1 is (1, 0, 0), since
// that tilt turns +y onto +x.
vx_vec3i column(const vx_mat3i& m, int c)
{
    return {m.at(0, c), m.at(1, c), m.at(2, c)};
}

vx_vec3i negated(const vx_vec3i& v)
{
    return {-v.x, -v.y, -v.z};
}

// The neighbour offset patterns, in terms of the matrix columns X, Y, Z.
enum class step : std::uint8_t
{
    px,
    nx,
    py,
    ny,
    pz,
    nz,
    // A diagonal step that stays on a slope: one voxel down and one out, at right angles to the
    // (0, 1, 1) direction of shape 6.
    z_minus_y,
    y_minus_z,
};

struct neighbour_pattern
{
    // Steps past the count are px fillers that neighbour_offsets does not read.
    std::uint32_t count;
    std::array<step, 4> steps;
};

constexpr neighbour_pattern sides{4, {step::px, step::nx, step::nz, step::pz}};

// The steps follow the edges of the outline. Shape 21 falls from y 2, z 0 to y -2, z 2 in
// sixteenths of a metre, and a voxel is 4 wide. Its lower edge therefore meets the upper edge of a
// shape 22 one voxel down and out (z_minus_y), and its upper edge meets the lower edge of a shape
// 22 one voxel up (py).
neighbour_pattern pattern_of(std::int32_t shape)
{
    using enum step;
    switch (shape)
    {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 33:
    case 35:
    case 36:
    case 39:
    case 40:
    case 43:
    case 44:
    case 45:
    case 55:
    case 56:
    case 59:
    case 60:
    case 64:
    case 65:
        return sides;
    case 6:
        return {4, {px, nx, z_minus_y, y_minus_z}};
    case 7:
    case 28:
    case 32:
        return {3, {px, ny, nz, px}};
    case 8:
    case 47:
    case 49:
        return {3, {nx, py, pz, px}};
    case 9:
    case 11:
    case 13:
    case 14:
    case 15:
    case 17:
    case 18:
    case 19:
        // These flat faces have an edge on the -x, +x and -z sides but touch the +z side at one
        // corner at most, so +z is left out.
        return {3, {px, nx, nz, px}};
    case 10:
    case 16:
        // These triangles narrow to a point at +x, so that side drops out as well.
        return {2, {nx, nz, px, px}};
    case 12:
    case 20:
        return {2, {px, nz, px, px}};
    case 21:
    case 23:
        return {4, {px, nx, z_minus_y, py}};
    case 22:
    case 26:
        return {4, {px, nx, ny, y_minus_z}};
    case 24:
    case 25:
        return {4, {px, nx, ny, py}};
    case 27:
    case 29:
    case 30:
    case 31:
        return {4, {px, ny, py, nz}};
    case 34:
    case 38:
    case 46:
        return {3, {px, ny, pz, px}};
    case 37:
        return {4, {px, ny, nz, pz}};
    case 41:
        return {4, {nx, ny, nz, pz}};
    case 42:
        return {3, {nx, ny, pz, px}};
    case 48:
    case 50:
    case 51:
    case 52:
        return {4, {nx, ny, py, pz}};
    case 53:
    case 58:
    case 63:
        return {3, {nx, py, nz, px}};
    case 54:
    case 66:
        return {4, {nx, py, nz, pz}};
    case 57:
        return {4, {nx, py, pz, nz}};
    case 61:
        return {4, {px, py, pz, nz}};
    case 62:
        return {3, {px, py, nz, px}};
    default:
        // Reached by shape 0, shape 67 and codes outside the list: nothing continues them.
        return {0, {px, px, px, px}};
    }
}

} // namespace

void c_definition_surface::construct()
{
    position = {};
    orientation = 0;
    rotation = 0;
    matrix = vx_mat3i();
    shape = 0;
    trans_type = 0;
    for (block_mesh_buffers& mesh : meshes)
    {
        // Frees the old geometry so that a reused record does not keep the mesh of its former
        // shape.
        mesh.destroy();
        mesh.transform = vx_mat4();
        mesh.shape = 0;
    }
}

void c_definition_surface::construct_from_xml(vx_archive& archive, vx_xml_node* element)
{
    construct();
    serialise(archive, element);
}

void c_definition_surface::serialise(vx_archive& archive, vx_xml_node* element)
{
    archive.serialise_vec3i(element, "position", position, {});
    archive.serialise_s32(element, "orientation", orientation, 0);
    serialise_attr_rotation(archive, element, rotation);
    serialise_attr_shape(archive, element, shape);
    serialise_attr_trans_type(archive, element, trans_type);
    if (!archive.is_writing())
    {
        // Both inputs have been read by now. Code that sets orientation or rotation by hand has to
        // derive the matrix again, or slope directions, neighbours and meshes keep the old
        // placement.
        voxel_orientation_to_matrix(orientation, rotation, matrix);
    }
}

bool surface_shape_is_axis_face(const c_definition_surface& surface)
{
    // Within 0..66 these are exactly the codes for which slope_of finds no row, so the two lists
    // have to change together.
    const std::int32_t s = surface.shape;
    return (s >= 0 && s <= 5) || (s >= 9 && s <= 20) || s == 67;
}

vx_vec3 c_definition_surface::unit_normal() const
{
    if (shape < 0 || shape > last_shape)
    {
        return {0.0f, 1.0f, 0.0f};
    }
    if (const slope_direction* slope = slope_of(shape))
    {
        return to_float(matrix) * slope->normal;
    }
    // A flat face needs no matrix: quarter turns about its own normal leave the normal where it
    // is.
    return to_float(face_direction(orientation));
}

vx_vec3i surface_facing_offset(const c_definition_surface& surface)
{
    if (surface.shape < 0 || surface.shape > last_shape)
    {
        return {0, 1, 0};
    }
    if (const slope_direction* slope = slope_of(surface.shape))
    {
        // Shape 6 at face code 0 with no turns: (0, 1, 1) becomes (1, 0, 1), as the tilt takes y
        // onto +x and leaves z alone.
        return surface.matrix * slope->offset;
    }
    return face_direction(surface.orientation);
}

// Writes only the first `count` entries and leaves the rest as they were. Upright shape 6 without
// turns yields (1, 0, 0), (-1, 0, 0), (0, -1, 1) and (0, 1, -1).
void c_definition_surface::neighbour_offsets(std::array<vx_vec3i, 4>& offsets, std::uint32_t& count) const
{
    const vx_vec3i x = column(matrix, 0);
    const vx_vec3i y = column(matrix, 1);
    const vx_vec3i z = column(matrix, 2);
    const neighbour_pattern pattern = pattern_of(shape);
    count = pattern.count;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        switch (pattern.steps[i])
        {
        case step::px:
            offsets[i] = x;
            break;
        case step::nx:
            offsets[i] = negated(x);
            break;
        case step::py:
            offsets[i] = y;
            break;
        case step::ny:
            offsets[i] = negated(y);
            break;
        case step::pz:
            offsets[i] = z;
            break;
        case step::nz:
            offsets[i] = negated(z);
            break;
        case step::z_minus_y:
            offsets[i] = z - y;
            break;
        case step::y_minus_z:
            offsets[i] = y - z;
            break;
        }
    }
}

void c_definition_surface::build_meshes(bool double_sided)
{
    vx_mat4 transform;
    transform.set_rotation(to_float(matrix));
    // A voxel is 0.25 m wide, so voxel (3, 0, -1) places the mesh at (0.75, 0, -0.25).
    transform.set_translation({static_cast<float>(position.x) * 0.25f, static_cast<float>(position.y) * 0.25f,
                               static_cast<float>(position.z) * 0.25f});
    // A code outside 0..66 (negative ones included) builds no mesh and is kept as read.
    const auto code = static_cast<std::uint32_t>(shape);
    surface_mesh_build(meshes[0], code, trans_type, transform, double_sided);
    surface_mesh_build_outlined(meshes[1], code, trans_type, transform, double_sided);
}

vx_vec3i face_direction(std::int32_t face)
{
    switch (face)
    {
    case 1:
        return {-1, 0, 0};
    case 2:
        return {0, 1, 0};
    case 3:
        return {0, -1, 0};
    case 4:
        return {0, 0, 1};
    case 5:
        return {0, 0, -1};
    default:
        return {1, 0, 0};
    }
}
