/*
 * Builds the table of 58 surface pieces of a voxel cell: full sides, quarter triangles, slopes and
 * corners, each a base polygon turned by its entry's matrix. The build fills the matrices, then
 * the edges, then the pointers by id and the centres, and last the links between edges that meet;
 * each pass needs the ones before it. Links are found by comparing corners exactly, which works
 * because coordinates are whole numbers of half cells. The table is built on first use and
 * read-only after that, while the entry lookups answer from formulas and constants.
 */
#include "vehicle/geometry/voxel_orientation_table.h"

#include "definitions/geometry/block_orientation.h"

#include <bit>
#include <cmath>
#include <span>

namespace
{

constexpr vx_vec3i px{1, 0, 0}, nx{-1, 0, 0}, py{0, 1, 0}, ny{0, -1, 0}, pz{0, 0, 1}, nz{0, 0, -1};

// Images of +x, +y, +z for entries 30 to 49 (50 to 57 repeat 42 to 49).
constexpr vx_vec3i slope_and_corner_images[20][3] = {
    {px, py, pz}, {nz, py, px}, {nx, py, nz}, {pz, py, nx}, // 30-33
    {py, nz, nx}, {py, nx, pz}, {px, ny, nz}, {nz, ny, nx}, // 34-37
    {px, nz, py}, {nz, nx, py}, {ny, nx, nz}, {py, px, nz}, // 38-41
    {pz, py, nx}, {px, py, pz}, {nz, py, px}, {nx, py, nz}, // 42-45
    {py, pz, px}, {py, px, nz}, {nx, ny, pz}, {py, nx, pz}, // 46-49
};

// Corners are in half cells about the cell centre, so face centres such as (0, 1, 0) are whole
// numbers too. All the polygons wind the same way: where successive edges bend, their cross
// product points against the piece's direction. The edge matching and the sign in link_turn both
// rely on this.
constexpr vx_vec3i side_polygon[] = {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}};
constexpr vx_vec3i quarter_polygon[] = {{-1, 1, -1}, {1, 1, -1}, {0, 1, 0}};
// (1, 0, 0) and (-1, 0, 0) lie midway on the diagonal sides and split them in two. Quarter
// triangles end at face centres, so without the split these edges would not match theirs end to
// end.
constexpr vx_vec3i slope_polygon[] = {{-1, -1, -1}, {1, -1, -1}, {1, 0, 0},
                                      {1, 1, 1},    {-1, 1, 1},  {-1, 0, 0}};
constexpr vx_vec3i corner_polygon[] = {{1, -1, -1}, {1, 0, 0}, {1, 1, 1}, {0, 0, 1}, {-1, -1, 1}, {0, -1, 0}};
// The same triangle walked backwards, for the piece that faces the other way.
constexpr vx_vec3i corner_back_polygon[] = {{-1, -1, 1}, {0, 0, 1},   {1, 1, 1},
                                            {1, 0, 0},   {1, -1, -1}, {0, -1, 0}};

// s * s and sqrt(2 * s * s) * s * 0.5 with s = sqrt(0.125), all in single precision; the
// first is just below 0.125.
constexpr float slope_area = std::bit_cast<float>(0x3DFFFFFFu);
constexpr float corner_area = std::bit_cast<float>(0x3DB504F2u);

bool valid_entry(std::int32_t entry)
{
    return entry >= 0 && entry < voxel_orientation_entry_count;
}

// Normalised in single precision; a zero vector gives (1, 0, 0).
vx_vec3 unit(const vx_vec3i& v)
{
    const float x = static_cast<float>(v.x), y = static_cast<float>(v.y), z = static_cast<float>(v.z);
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length == 0.0f)
    {
        return {1.0f, 0.0f, 0.0f};
    }
    return {x / length, y / length, z / length};
}

float dot(const vx_vec3& a, const vx_vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

vx_vec3 cross(const vx_vec3& a, const vx_vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The angle from X's piece to Y's piece around their shared edge, in 45 degree steps (1..8).
std::int32_t link_turn(const voxel_face_edge& x, const voxel_face_edge& y)
{
    constexpr float two_pi = 6.2831855f;
    const vx_vec3 nx_ = unit(voxel_entry_direction(x.entry));
    const vx_vec3 ny_ = unit(voxel_entry_direction(y.entry));
    const vx_vec3 e = unit(x.end - x.start);
    // Clamped so that rounding of the unit vectors cannot leave acos's domain.
    float theta = std::acos(std::fmax(-1.0f, std::fmin(1.0f, -dot(nx_, ny_))));
    // acos gives the same angle for a fold towards the normal and one away from it; the cross
    // product tells them apart. Take edge 14 of entry 2, with normal +y and e = (-1, 0, 0): the
    // cross is +z, entry 4 faces +z, so 90 degrees becomes 270, turn 6.
    if (dot(cross(nx_, e), ny_) > 0.0f)
    {
        theta = two_pi - theta;
    }
    // Rounds to the nearest step, because corners do not meet the sides at multiples of 45
    // degrees: from entry 6 to entry 42 it is 125.3 degrees, or 2.78 steps, hence 3. Pieces back
    // to back give 0, kept as 8 so that they sort last.
    const auto turn = static_cast<std::int32_t>(std::floor(theta / two_pi * 360.0f / 45.0f + 0.5f));
    return turn == 0 ? 8 : turn;
}

bool is_full_side(std::int32_t entry)
{
    return entry >= 0 && entry <= 5;
}

bool is_quarter(std::int32_t entry)
{
    return entry >= 6 && entry <= 29;
}

// Appends the link and moves it forward past larger turns, and past full sides of its own
// turn when it belongs to a quarter triangle.
void insert_link(vx_ring_array<voxel_face_edge_link>& links, const voxel_face_edge_link& link)
{
    links.push_back(link);
    // Links of equal turn otherwise keep the order in which they came. Full sides have the lowest
    // edge ids and so come first; a quarter triangle of the same turn then steps over them.
    for (std::uint32_t i = links.size() - 1; i > 0; --i)
    {
        const voxel_face_edge_link& before = links.at(i - 1);
        const bool larger = before.turn > link.turn;
        const bool side_after_quarter =
            before.turn == link.turn && is_full_side(before.entry) && is_quarter(link.entry);
        if (!larger && !side_after_quarter)
        {
            break;
        }
        std::swap(links.at(i - 1), links.at(i));
    }
}

void add_edges(voxel_orientation_table& table, std::int32_t entry, std::span<const vx_vec3i> polygon,
               std::int32_t first_id, std::int32_t id_step)
{
    voxel_orientation_entry& target = table.entries[static_cast<std::size_t>(entry)];
    const vx_mat3i& m = table.matrices[static_cast<std::size_t>(entry)];
    const auto count = static_cast<std::int32_t>(polygon.size());
    target.edges.set_capacity(static_cast<std::uint32_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
    {
        voxel_face_edge edge;
        // Edges of a group interleave, with the number of entries in the group as the step: the
        // second edge of entry 2 is 2 + 6 = 8, that of entry 3 is 9.
        edge.id = first_id + id_step * i;
        edge.entry = entry;
        edge.start = m * polygon[static_cast<std::size_t>(i)];
        // The remainder closes the polygon, leading the last edge back to corner 0.
        edge.end = m * polygon[static_cast<std::size_t>((i + 1) % count)];
        target.edges.push_back(std::move(edge));
    }
}

void link_edge(const voxel_orientation_table& table, voxel_face_edge& x);

void build(voxel_orientation_table& table)
{
    // add_edges turns the polygons by these matrices, so they must be in place first.
    for (std::int32_t k = 0; k < voxel_orientation_entry_count; ++k)
    {
        table.entries[static_cast<std::size_t>(k)].id = k;
        table.matrices[static_cast<std::size_t>(k)] = voxel_orientation_entry_matrix(k);
    }
    // The five groups take the ids 0-23, 24-95, 96-167, 168-215 and 216-263, without gap or
    // overlap. Another corner count in one polygon would move the start of the groups after it.
    for (std::int32_t k = 0; k <= 5; ++k)
    {
        add_edges(table, k, side_polygon, k, 6);
    }
    for (std::int32_t k = 6; k <= 29; ++k)
    {
        add_edges(table, k, quarter_polygon, 24 + (k - 6), 24);
    }
    for (std::int32_t k = 30; k <= 41; ++k)
    {
        add_edges(table, k, slope_polygon, 96 + (k - 30), 12);
    }
    for (std::int32_t k = 42; k <= 49; ++k)
    {
        add_edges(table, k, corner_polygon, 168 + (k - 42), 8);
    }
    for (std::int32_t k = 50; k <= 57; ++k)
    {
        add_edges(table, k, corner_back_polygon, 216 + (k - 50), 8);
    }

    // Pointers are taken after the last edge has been added, so no growth of an edge array can
    // leave one dangling.
    for (voxel_orientation_entry& entry : table.entries)
    {
        vx_vec3i sum;
        for (const voxel_face_edge& edge : entry.edges)
        {
            table.edge_by_id[static_cast<std::size_t>(edge.id)] = &edge;
            sum += edge.start + edge.end;
        }
        // Each corner is summed twice, as a start and as an end, so sum / n is twice the mean
        // corner, and 0.125 makes one half cell 0.25.
        const auto n = static_cast<float>(entry.edges.size());
        entry.centre_offset = {static_cast<float>(sum.x) / n * 0.125f, static_cast<float>(sum.y) / n * 0.125f,
                               static_cast<float>(sum.z) / n * 0.125f};
    }

    // Runs last because link_edge compares each edge with those of all entries through edge_by_id.
    for (voxel_orientation_entry& entry : table.entries)
    {
        for (voxel_face_edge& edge : entry.edges)
        {
            link_edge(table, edge);
        }
    }
}

// Every piece edge Y and cell offset d with X = Y reversed and moved by d, in id then offset order.
void link_edge(const voxel_orientation_table& table, voxel_face_edge& x)
{
    for (const voxel_face_edge* y : table.edge_by_id)
    {
        // One cell each way is enough: corner coordinates lie within -1 to 1, so two of them
        // differ by at most 2, the width of a cell.
        for (std::int32_t dx = -1; dx <= 1; ++dx)
        {
            for (std::int32_t dy = -1; dy <= 1; ++dy)
            {
                for (std::int32_t dz = -1; dz <= 1; ++dz)
                {
                    const vx_vec3i d{dx, dy, dz};
                    const vx_vec3i shift{2 * dx, 2 * dy, 2 * dz};
                    // Pieces that wind alike run along a shared edge in opposite directions, so
                    // start must meet end. The corners fix the shift, hence at most one offset
                    // fits for each y.
                    if (x.start == y->end + shift && x.end == y->start + shift)
                    {
                        insert_link(x.links, {link_turn(x, *y), d, y->id, y->entry});
                    }
                }
            }
        }
    }
}

} // namespace

// The table must come without edges, as they are appended, and must stay at its address
// afterwards, as edge_by_id points into it.
void voxel_orientation_table_build(voxel_orientation_table& table)
{
    build(table);
}

const voxel_orientation_table& voxel_orientation_table_get()
{
    // Function-local static: concurrent first calls wait for the one build.
    // Built in place: edge_by_id points into the entries.
    struct built_table
    {
        voxel_orientation_table table;
        built_table() { voxel_orientation_table_build(table); }
    };
    static const built_table holder;
    return holder.table;
}

vx_mat3i voxel_orientation_entry_matrix(const std::int32_t& entry)
{
    vx_mat3i m;
    if (entry >= 0 && entry <= 29)
    {
        // Entry 17, for example, is face 5 with 17 / 6 - 1 = 1 turn; below 12 that formula would
        // not give 0 for both groups.
        voxel_orientation_to_matrix(entry % 6, entry < 12 ? 0 : entry / 6 - 1, m);
    }
    else if (entry >= 30 && entry < voxel_orientation_entry_count)
    {
        // 42 - 30 and 50 - 38 both give row 12: a corner piece and its reverse share one matrix.
        const std::int32_t row = entry >= 50 ? entry - 38 : entry - 30;
        for (int c = 0; c < 3; ++c)
        {
            const vx_vec3i& image = slope_and_corner_images[row][c];
            m.at(0, c) = image.x;
            m.at(1, c) = image.y;
            m.at(2, c) = image.z;
        }
    }
    // Any entry outside 0 to 57 leaves m as it was constructed, the identity.
    return m;
}

namespace
{

// Turns the direction of the group's base polygon. For entry 35, the base (0, 1, -1) becomes the
// image of +y, which is -x, minus the image of +z, giving (-1, 0, -1).
vx_vec3i compute_entry_direction(std::int32_t entry)
{
    vx_vec3i base = py;
    if (entry >= 30 && entry <= 41)
    {
        base = {0, 1, -1};
    }
    else if (entry >= 42 && entry <= 49)
    {
        base = {-1, 1, -1};
    }
    else if (entry >= 50)
    {
        base = {1, -1, 1};
    }
    return voxel_orientation_entry_matrix(entry) * base;
}

} // namespace

vx_vec3i voxel_entry_direction(const std::int32_t& entry)
{
    // The walks ask for directions per piece: turn every entry once.
    static const std::array<vx_vec3i, voxel_orientation_entry_count> directions = []
    {
        std::array<vx_vec3i, voxel_orientation_entry_count> d;
        for (std::int32_t e = 0; e < voxel_orientation_entry_count; ++e)
        {
            d[static_cast<std::size_t>(e)] = compute_entry_direction(e);
        }
        return d;
    }();
    return valid_entry(entry) ? directions[static_cast<std::size_t>(entry)] : py;
}

vx_vec3 voxel_entry_unit_normal(const std::int32_t& entry)
{
    if (!valid_entry(entry))
    {
        return {0.0f, 1.0f, 0.0f};
    }
    // 1, 1/sqrt(2) or 1/sqrt(3), since directions in the three ranges have one, two or three
    // components other than zero.
    const float size = entry <= 29   ? 1.0f
                       : entry <= 41 ? std::bit_cast<float>(0x3F3504F3u)
                                     : std::bit_cast<float>(0x3F13CD3Au);
    const vx_vec3i d = voxel_entry_direction(entry);
    // Directions hold just -1, 0 and 1, so the sign is all that is needed and no square root is
    // taken.
    const auto component = [size](std::int32_t v) { return v > 0 ? size : v < 0 ? -size : 0.0f; };
    return {component(d.x), component(d.y), component(d.z)};
}

std::int32_t voxel_entry_opposite(const std::int32_t& entry)
{
    // Entries 0-29; 30-41 and 42-57 pair by +6 and +8 within their groups.
    static constexpr std::int32_t sides[30] = {1,  0,  3,  2,  5,  4,  7,  6,  9,  8,  23, 22, 25, 24, 27,
                                               26, 17, 16, 19, 18, 21, 20, 11, 10, 13, 12, 15, 14, 29, 28};
    // Quarter triangles do not simply pair with the same turn on the other side: 10 is face 4 at
    // turn 0, its partner 23 is face 5 at turn 2.
    if (entry >= 0 && entry <= 29)
    {
        return sides[entry];
    }
    if (entry >= 30 && entry <= 41)
    {
        return entry <= 35 ? entry + 6 : entry - 6;
    }
    if (entry >= 42 && entry <= 57)
    {
        // 42 and 50 are one triangle of the cell, facing opposite ways.
        return entry <= 49 ? entry + 8 : entry - 8;
    }
    return 1;
}

float voxel_entry_area(const std::int32_t& entry)
{
    if (entry >= 0 && entry <= 5)
    {
        return 0.0625f;
    }
    if (entry >= 6 && entry <= 29)
    {
        // A quarter of the full side's 0.0625, as the four turns of the triangle divide the side
        // evenly.
        return 0.015625f;
    }
    if (entry >= 30 && entry <= 41)
    {
        return slope_area;
    }
    if (entry >= 42 && entry <= 57)
    {
        return corner_area;
    }
    return 0.0f;
}
