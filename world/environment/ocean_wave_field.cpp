// Optimised under the sanitizers: a running server computes the field every tick.
#include "world/environment/ocean_wave_field.h"

#include "engine/core/math/repeatable_maths.h"
#include "engine/core/math/scalar.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/random.h"
#include "world/environment/c_scene_ocean.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace
{

constexpr float wave_two_pi = 6.283185307179586f;
// The frequencies are whole multiples of 2 pi / 200 s, so the field repeats every 200 s.
constexpr float base_frequency = 0.03141593f;
// Below this a wave number or a wind speed counts as zero.
constexpr float tiny_length = 0.000001f;
// Index 32 is wave number zero; lower indices are negative wave numbers, higher ones positive. The
// rest positions are centred on the same index.
constexpr std::uint32_t centre_index = 32;
// Wraps a row or column by a bitwise AND, which is a modulo only while ocean_fft_side is a power
// of two.
constexpr std::uint32_t fft_mask = ocean_fft_side - 1;
// The polar method rejects about a fifth of the pairs; a generator that never leaves the
// rejected region gives (0, 0) after this many tries.
constexpr std::uint32_t gaussian_tries = 10000;
// Foam grows where the surface folds (Jacobian below this) and fades elsewhere.
constexpr float fold_threshold = 0.3f;
// Both foam rates apply once per computed field, not per second. A Jacobian of 0.1 adds (0.3 -
// 0.1) * 0.2 = 0.04 foam; an unfolded vertex keeps 98% of its foam.
constexpr float foam_growth = 0.2f;
constexpr float foam_decay = 0.98f;
// Lookup cells a triangle may be put in, and how far beyond the patch the cell walk may start.
constexpr std::uint32_t cells_per_triangle = 16;
// fill_cell and prepare_cells must clamp with the same bound, or the spans could leave out a quad
// whose triangles the fill would accept.
constexpr std::int32_t cell_walk_bound = 64;
// Turns the movement between two fields into a speed, which holds while the fields are one tick
// apart.
constexpr float ticks_per_second = 60.0f;
// The grid's width in metres: a wrapped triangle moves by whole multiples of it.
constexpr double patch_span = ocean_grid_side * ocean_grid_cell_size;

// Rows are ocean_vertex_side long, one more than the transform's side, so a vertex index and a
// spectrum index for the same row and column differ from row 1 on.
std::uint32_t vertex_index(std::uint32_t row, std::uint32_t column)
{
    return row * ocean_vertex_side + column;
}

// Maps a draw of 0 to -1 and a draw of 32767 to 1, advancing the seed by one step.
float draw_unit(std::uint32_t& seed)
{
    return static_cast<float>(random_lcg_next(seed)) / 32767.0f * 2.0f - 1.0f;
}

// Two independent standard normal numbers by the polar method.
ocean_complex gaussian_pair(std::uint32_t& seed)
{
    // Each try takes two draws, rejected or not, so how far the seed moves depends on the values
    // drawn.
    for (std::uint32_t attempt = 0; attempt < gaussian_tries; ++attempt)
    {
        const float u = draw_unit(seed);
        const float v = draw_unit(seed);
        const float s = u * u + v * v;
        // s is never 0 for these draws; the test keeps the logarithm finite all the same.
        if (s >= 1.0f || s <= 0.0f)
            continue;
        // Both numbers share one factor. With u = v = 0.5, s is 0.5, f is sqrt(1.386 / 0.5) =
        // 1.665, and the pair is about (0.83, 0.83).
        const float f = std::sqrt(-2.0f * repeatable_log(s) / s);
        return {u * f, v * f};
    }
    return {};
}

// Takes the lowest byte first by shifting, so the hash does not depend on the machine's byte
// order.
void fnv1a_bytes(std::uint32_t& hash, std::uint64_t bits, std::uint32_t byte_count)
{
    for (std::uint32_t i = 0; i < byte_count; ++i)
    {
        hash ^= static_cast<std::uint32_t>((bits >> (8 * i)) & 0xFFu);
        hash *= 16777619u;
    }
}

// The cell before wrapping: it may be negative or lie past the grid's last cell, and callers wrap
// it themselves.
std::int32_t cell_coordinate(double value)
{
    const double cell = (value + ocean_half_patch) / ocean_grid_cell_size;
    // The floor without a library call where it fits (the walk asks six times a triangle).
    if (cell > -2147483648.0 && cell < 2147483647.0)
    {
        // The cast cuts towards zero, so -0.5 becomes 0; 0 is above -0.5, and the correction gives
        // -1 as a floor would.
        const auto whole = static_cast<std::int32_t>(cell);
        return static_cast<double>(whole) > cell ? whole - 1 : whole;
    }
    // Values outside the 32-bit range, and NaN, which fails both comparisons above, come here.
    return checked_int32(std::floor(cell));
}

// The standard index list, built once.
const ocean_lookup_index_list& standard_lookup_indices()
{
    // A local static is initialised once even when several threads fill cells at the same time,
    // and is only read afterwards.
    static const ocean_lookup_index_list list = []
    {
        ocean_lookup_index_list built{};
        ocean_build_lookup_indices(built);
        return built;
    }();
    return list;
}

} // namespace

// ---- records

ocean_grid_cell::ocean_grid_cell(ocean_lookup_grid& grid, std::uint32_t column, std::uint32_t row)
    : m_grid(&grid), m_column(column), m_row(row)
{
}

namespace
{

// Eight by eight parts give 64 bits, exactly one std::uint64_t for a cell. A larger side would
// overflow the masks built from it.
constexpr std::uint32_t parts_a_side = 8;
constexpr double part_size = ocean_grid_cell_size / parts_a_side;
constexpr double parts_a_metre = 1.0 / part_size;
// Far wider than any rounding of the ray test or of the part's bounds.
constexpr double reach_margin = 0.001;

// The parts [low, high] reaches along one side of a cell starting at `origin`, a bit each.
std::uint64_t parts_reached(double low, double high, double origin)
{
    // Sets the bit of each part whose widened interval overlaps the widened range. A range from
    // 1.5 to 3.2 parts sets bits 1, 2 and 3, which is 14; a point on the border of two parts sets
    // both.
    std::uint64_t bits = 0;
    for (std::uint32_t q = 0; q < parts_a_side; ++q)
    {
        const double from = origin + static_cast<double>(q) * part_size - reach_margin;
        const double to = origin + static_cast<double>(q + 1) * part_size + reach_margin;
        if (low - reach_margin <= to && high + reach_margin >= from)
            bits |= std::uint64_t{1} << q;
    }
    return bits;
}

// The lower edge of a cell, the inverse of cell_coordinate: index 0 starts at -ocean_half_patch.
double cell_origin(std::uint32_t index)
{
    return static_cast<double>(index) * ocean_grid_cell_size - ocean_half_patch;
}

} // namespace

// Records which of the cell's 64 parts the triangle's bounding box in x and z touches. The box may
// cover parts the triangle itself misses, but not the other way round, so a clear bit is enough to
// skip the triangle. The entry's corners and patch shifts must be set before the call.
void ocean_grid_cell::measure_reach(ocean_cell_entry& entry) const
{
    const double shift_x = static_cast<double>(entry.patch_x) * patch_span;
    const double shift_z = static_cast<double>(entry.patch_z) * patch_span;
    double low_x = 0.0;
    double high_x = 0.0;
    double low_z = 0.0;
    double high_z = 0.0;
    for (std::uint32_t corner = 0; corner < 3; ++corner)
    {
        const vx_vec3d& p = m_grid->vertices[entry.corners[corner]].position;
        const double x = p.x + shift_x;
        const double z = p.z + shift_z;
        if (!std::isfinite(x) || !std::isfinite(z))
        {
            // No box can be made from such a corner, so every bit is set and the mask rules
            // nothing out.
            entry.reach = ~std::uint64_t{0};
            return;
        }
        // The first corner sets the bounds outright; starting from the zeros above would stretch
        // the box to the world origin.
        low_x = corner == 0 ? x : std::min(low_x, x);
        high_x = corner == 0 ? x : std::max(high_x, x);
        low_z = corner == 0 ? z : std::min(low_z, z);
        high_z = corner == 0 ? z : std::max(high_z, z);
    }
    const std::uint64_t columns = parts_reached(low_x, high_x, cell_origin(m_column));
    const std::uint64_t rows = parts_reached(low_z, high_z, cell_origin(m_row));
    std::uint64_t reach = 0;
    for (std::uint32_t c = 0; c < parts_a_side; ++c)
    {
        // Each column owns one byte of the mask, with the rows as bits inside it. Columns 0 and 1
        // with row 2 give bits 2 and 10, or 0x0404.
        if ((columns & (std::uint64_t{1} << c)) != 0)
            reach |= rows << (c * parts_a_side);
    }
    entry.reach = reach;
}

// The single bit for a point, laid out as in measure_reach, so an AND with an entry's reach tells
// whether its triangle may cover the point.
std::uint64_t ocean_grid_cell::part_of(double x, double z) const
{
    const double fx = (x - cell_origin(m_column)) * parts_a_metre;
    const double fz = (z - cell_origin(m_row)) * parts_a_metre;
    constexpr auto side = static_cast<double>(parts_a_side);
    // Written as a negated range test so that NaN also fails it and gives 0, a mask that matches
    // no entry. It also keeps the casts below within range.
    if (!(fx >= 0.0 && fx <= side && fz >= 0.0 && fz <= side))
        return 0;
    // A point exactly on the far edge has fx equal to 8 and is taken into part 7. For example, fx
    // 2.5 and fz 7.9 give column 2 and row 7, bit 23.
    const auto column = std::min<std::uint32_t>(static_cast<std::uint32_t>(fx), parts_a_side - 1);
    const auto row = std::min<std::uint32_t>(static_cast<std::uint32_t>(fz), parts_a_side - 1);
    return std::uint64_t{1} << (column * parts_a_side + row);
}

// Adds a triangle with three vertices of its own at the end of the grid's list, sharing none with
// its neighbours. Returns false when the cell or the vertex list has no room.
bool ocean_grid_cell::append(const ocean_triangle& triangle)
{
    std::vector<ocean_triangle_vertex>& vertices = m_grid->vertices;
    // Both limits are tested before anything changes, so a refused triangle leaves the grid and
    // its generation as they were. That also means append_slot below cannot return null.
    if (used >= capacity || vertices.size() + 3 > ocean_lookup_grid::max_vertices)
        return false;
    m_grid->mark_changed();
    ocean_cell_entry* slot = append_slot();
    for (std::uint32_t corner = 0; corner < 3; ++corner)
    {
        // Corners are kept as 16-bit indices, so an index above 65535 could not be stored.
        slot->corners[corner] = static_cast<std::uint16_t>(vertices.size());
        vertices.push_back(triangle.vertices[corner]);
    }
    slot->patch_x = 0;
    slot->patch_z = 0;
    // Comes last because it reads the corners, their vertices and the patch shifts set above.
    measure_reach(*slot);
    return true;
}

// Hands out the next entry, or null when the cell is full. Entries left from an earlier field are
// reused without being reset, so the caller has to set the corners, both shifts and the reach. The
// pointer holds only until the entry list grows again.
ocean_cell_entry* ocean_grid_cell::append_slot()
{
    if (used >= capacity)
        return nullptr;
    if (used == m_entries.size())
        m_entries.emplace_back();
    return &m_entries[used++];
}

// Rebuilds the triangle in the place where it crosses this cell: x and z move by whole grid
// widths, while height, normal and velocity stay as stored. The index must be below used; it is
// not checked here.
ocean_triangle ocean_grid_cell::triangle(std::uint32_t index) const
{
    const ocean_cell_entry& entry = m_entries[index];
    const double shift_x = static_cast<double>(entry.patch_x) * patch_span;
    const double shift_z = static_cast<double>(entry.patch_z) * patch_span;
    ocean_triangle out;
    for (std::uint32_t corner = 0; corner < 3; ++corner)
    {
        const ocean_triangle_vertex& from = m_grid->vertices[entry.corners[corner]];
        ocean_triangle_vertex& to = out.vertices[corner];
        to.position = {from.position.x + shift_x, from.position.y, from.position.z + shift_z};
        to.normal = from.normal;
        to.velocity = from.velocity;
    }
    return out;
}

namespace
{

// One counter serves all grids, so no two grids share a generation. A grid created at the address
// of a destroyed one therefore does not pass for it. It starts at 1, leaving 0 for a sea without a
// grid.
std::atomic<std::uint64_t> next_grid_generation = 1;

} // namespace

void ocean_lookup_grid::mark_changed()
{
    // The atomic add alone makes the numbers distinct, so it needs no ordering of its own.
    m_generation.store(next_grid_generation.fetch_add(1, std::memory_order_relaxed),
                       std::memory_order_release);
}

ocean_lookup_grid::ocean_lookup_grid()
    : m_filled(std::make_unique<std::atomic<std::uint8_t>[]>(ocean_grid_cell_count))
{
    mark_changed();
    m_cells.reserve(ocean_grid_cell_count);
    for (std::uint32_t i = 0; i < ocean_grid_cell_count; ++i)
    {
        // Cells are stored column by column, index = column * ocean_grid_side + row, as cell() and
        // fill_cell expect. Each holds a pointer to this grid, so the grid has to stay at its
        // address.
        m_cells.emplace_back(*this, i / ocean_grid_side, i % ocean_grid_side);
        // An empty cell counts as filled; otherwise the first read would try to sort triangles
        // from a vertex list that has none.
        m_filled[i].store(1, std::memory_order_relaxed);
    }
}

// Empties the grid without giving back the cells' storage. The vertices and counts change without
// a lock, so no other thread may read the grid during this call or take_field.
void ocean_lookup_grid::clear()
{
    mark_changed();
    for (std::uint32_t i = 0; i < ocean_grid_cell_count; ++i)
    {
        m_cells[i].used = 0;
        m_filled[i].store(1, std::memory_order_relaxed);
    }
    vertices.clear();
}

ocean_grid_cell& ocean_lookup_grid::cell(std::uint32_t column, std::uint32_t row)
{
    const std::uint32_t index = column * ocean_grid_side + row;
    // The acquire pairs with the release at the end of fill_cell: a thread that sees 1 also sees
    // the entries written before it. Column and row must be below ocean_grid_side.
    if (m_filled[index].load(std::memory_order_acquire) == 0)
        fill_cell(index);
    return m_cells[index];
}

// Reading through a const grid may still fill the cell, as sorting is put off until a cell is
// first asked for.
const ocean_grid_cell& ocean_lookup_grid::cell(std::uint32_t column, std::uint32_t row) const
{
    const std::uint32_t index = column * ocean_grid_side + row;
    if (m_filled[index].load(std::memory_order_acquire) == 0)
        fill_cell(index);
    return m_cells[index];
}

// Fills each cell still waiting before handing out the list, which costs far more than reading a
// single cell.
const std::vector<ocean_grid_cell>& ocean_lookup_grid::filled_cells() const
{
    for (std::uint32_t i = 0; i < ocean_grid_cell_count; ++i)
    {
        if (m_filled[i].load(std::memory_order_acquire) == 0)
            fill_cell(i);
    }
    return m_cells;
}

// Copies the field's positions and marks each cell unfilled, leaving the sorting to the first
// reader. Normals are set straight up instead of being taken from the field, and velocities are
// zero unless moving is set.
void ocean_lookup_grid::take_field(std::span<const ocean_vertex, ocean_vertex_count> field, bool moving)
{
    mark_changed();
    // Written once each rather than made empty and overwritten (the list keeps its room).
    vertices.clear();
    vertices.reserve(ocean_vertex_count);
    for (std::uint32_t i = 0; i < ocean_vertex_count; ++i)
        vertices.push_back({field[i].position, {0.0f, 1.0f, 0.0f}, moving ? field[i].velocity : vx_vec3{}});
    // The quad spans were measured on the former positions, so they must be made anew before any
    // cell is filled.
    m_prepared.store(false, std::memory_order_relaxed);
    for (std::uint32_t i = 0; i < ocean_grid_cell_count; ++i)
    {
        m_cells[i].used = 0;
        m_filled[i].store(0, std::memory_order_relaxed);
    }
}

void ocean_lookup_grid::prepare_cells() const
{
    // The extent of each row and each column of quads over their finite corners: the cells of
    // the extent's ends bound the cells of every corner (the cell of a coordinate never falls as
    // the coordinate grows), bounded as the walk bounds its start. A quad row's corners are those
    // of two vertex rows, so each vertex row's z and each vertex column's x are spanned once and
    // neighbours merged (the field is made every tick and read at least once).
    struct extent
    {
        double low = 0.0;
        double high = 0.0;
        bool any = false;
    };
    std::array<extent, ocean_vertex_side> vertex_rows{};
    std::array<extent, ocean_vertex_side> vertex_columns{};
    const ocean_triangle_vertex* const corners = vertices.data();
    for (std::uint32_t row = 0; row < ocean_vertex_side; ++row)
    {
        extent& along_row = vertex_rows[row];
        for (std::uint32_t column = 0; column < ocean_vertex_side; ++column)
        {
            const vx_vec3d& position = corners[vertex_index(row, column)].position;
            // fill_cell drops a triangle with a corner that is not finite, so leaving such a
            // corner out of the spans loses nothing.
            if (!vx_vec3_is_finite(position))
                continue;
            extent& along_column = vertex_columns[column];
            if (along_row.any)
            {
                along_row.low = std::min(along_row.low, position.z);
                along_row.high = std::max(along_row.high, position.z);
            }
            else
            {
                along_row = {position.z, position.z, true};
            }
            if (along_column.any)
            {
                along_column.low = std::min(along_column.low, position.x);
                along_column.high = std::max(along_column.high, position.x);
            }
            else
            {
                along_column = {position.x, position.x, true};
            }
        }
    }
    const auto to_cells = [](const extent& a, const extent& b)
    {
        if (!a.any && !b.any)
            return cell_span{};
        // One of the two vertex lines may have no finite corner; its zeros are placeholders and
        // must not enter the minimum or maximum.
        const double low = !a.any ? b.low : !b.any ? a.low : std::min(a.low, b.low);
        const double high = !a.any ? b.high : !b.any ? a.high : std::max(a.high, b.high);
        return cell_span{std::min<std::int64_t>(cell_coordinate(low), cell_walk_bound),
                         std::max<std::int64_t>(cell_coordinate(high), -cell_walk_bound)};
    };
    for (std::uint32_t i = 0; i < ocean_fft_side; ++i)
    {
        // Quad i lies between vertex lines i and i + 1, which is why there is one line more than
        // there are quads.
        m_quad_rows[i] = to_cells(vertex_rows[i], vertex_rows[i + 1]);
        m_quad_columns[i] = to_cells(vertex_columns[i], vertex_columns[i + 1]);
    }
}

// Measures the spans once per field, whichever cell is filled first. The first check avoids the
// mutex once they are ready; the second catches a thread that waited while another did the work.
void ocean_lookup_grid::ensure_prepared() const
{
    if (m_prepared.load(std::memory_order_acquire))
        return;
    const std::lock_guard lock(m_prepare_mutex);
    if (m_prepared.load(std::memory_order_relaxed))
        return;
    prepare_cells();
    // Set only after the spans are written, so a thread that reads true may use them without the
    // mutex.
    m_prepared.store(true, std::memory_order_release);
}

// Collects the triangles that touch one cell of the repeating grid. Quads are first ruled out by
// their row and column spans, then each remaining triangle's own box is wrapped onto the cell. It
// relies on take_field having set used to 0.
void ocean_lookup_grid::fill_cell(std::uint32_t index) const
{
    // Cells share a fixed number of locks. The prepare mutex is taken while one of these is held
    // and prepare_cells takes no fill lock, so the two kinds are locked in one order only.
    const std::lock_guard lock(m_fill_locks[index % fill_lock_count]);
    // Another thread may have filled the cell while this one waited; filling it again would enter
    // each triangle twice.
    if (m_filled[index].load(std::memory_order_relaxed) != 0)
        return;
    ensure_prepared();
    ocean_grid_cell& cell = m_cells[index];
    const std::int64_t side = ocean_grid_side;
    const std::int64_t cell_column = index / ocean_grid_side;
    const std::int64_t cell_row = index % ocean_grid_side;
    // The first value at or above `low` that wraps to `target`.
    const auto first_at = [](std::int64_t low, std::int64_t target)
    { return low + (((target - low) % side) + side) % side; };
    // Taking a side of 64 as an example, a span of -3 to 2 and target 62 give -3 + 65 % 64 = -2,
    // inside the span, so the quad may touch the cell. Target 5 gives 5, which is past 2, and the
    // quad is skipped.
    const auto reaches = [&](const cell_span& span, std::int64_t target)
    { return span.low <= span.high && first_at(span.low, target) <= span.high; };
    const std::uint16_t* const indices = standard_lookup_indices().data();
    const ocean_triangle_vertex* const corners = vertices.data();
    // Quads in row-major order are triangles in index order, as a walk over all of them puts
    // them in.
    bool full = false;
    for (std::uint32_t quad_row = 0; quad_row < ocean_fft_side && !full; ++quad_row)
    {
        if (!reaches(m_quad_rows[quad_row], cell_row))
            continue;
        for (std::uint32_t quad_column = 0; quad_column < ocean_fft_side && !full; ++quad_column)
        {
            if (!reaches(m_quad_columns[quad_column], cell_column))
                continue;
            for (std::uint32_t half = 0; half < 2 && !full; ++half)
            {
                // Must match the order of ocean_build_lookup_indices: two triangles a quad, three
                // indices a triangle. With 64 quads a row, row 1, column 2, first half starts at
                // (66 * 2 + 0) * 3 = 396.
                const std::uint16_t* const triangle =
                    indices + ((quad_row * ocean_fft_side + quad_column) * 2 + half) * 3;
                const vx_vec3d& pa = corners[triangle[0]].position;
                const vx_vec3d& pb = corners[triangle[1]].position;
                const vx_vec3d& pc = corners[triangle[2]].position;
                if (!vx_vec3_is_finite(pa) || !vx_vec3_is_finite(pb) || !vx_vec3_is_finite(pc))
                    continue;
                const vertex_cell a{cell_coordinate(pa.x), cell_coordinate(pa.z)};
                const vertex_cell b{cell_coordinate(pb.x), cell_coordinate(pb.z)};
                const vertex_cell c{cell_coordinate(pc.x), cell_coordinate(pc.z)};
                // Clamping the low end to at most 64 and the high end to at least -64 widens the
                // box of a triangle far outside the grid, so the walk starts no farther out than
                // the bound.
                const std::int64_t min_column = std::min({a.column, b.column, c.column, cell_walk_bound});
                const std::int64_t max_column = std::max({a.column, b.column, c.column, -cell_walk_bound});
                const std::int64_t min_row = std::min({a.row, b.row, c.row, cell_walk_bound});
                const std::int64_t max_row = std::max({a.row, b.row, c.row, -cell_walk_bound});
                if (min_column > max_column || min_row > max_row)
                    continue;
                // The walk visits columns, then rows within each, and stops after a number of
                // cells; only the first value wrapping to this cell can come that early.
                const std::int64_t column = first_at(min_column, cell_column);
                const std::int64_t row = first_at(min_row, cell_row);
                if (column > max_column || row > max_row)
                    continue;
                // The cell's place in that walk. With three rows to a column, a cell two columns
                // and one row on is number 2 * 3 + 1 = 7 and takes the triangle; five columns and
                // one row on is number 16 and is left out.
                const std::int64_t visited =
                    (column - min_column) * (max_row - min_row + 1) + (row - min_row);
                if (visited >= static_cast<std::int64_t>(cells_per_triangle))
                    continue;
                ocean_cell_entry* slot = cell.append_slot();
                if (slot == nullptr)
                {
                    // A full cell keeps the triangles with the lowest indices; the flag then ends
                    // all three loops.
                    full = true;
                    continue;
                }
                slot->corners = {triangle[0], triangle[1], triangle[2]};
                // The wrap moves by whole grids.
                slot->patch_x = static_cast<std::int32_t>((cell_column - column) / side);
                // The difference is a whole multiple of the side, so the division is exact. With a
                // side of 64, a triangle found at row -2 belongs to cell row 62 and gets a shift
                // of one grid.
                slot->patch_z = static_cast<std::int32_t>((cell_row - row) / side);
                cell.measure_reach(*slot);
            }
        }
    }
    // Published last, so a reader that skips the lock finds the cell's entries complete.
    m_filled[index].store(1, std::memory_order_release);
}

// Splits each quad along the diagonal from a to d. With 65 vertices a row, the first quad has a =
// 0, b = 1, c = 65 and d = 66, giving 0, 66, 65 and 0, 1, 66.
void ocean_build_lookup_indices(ocean_lookup_index_list& indices)
{
    std::size_t next = 0;
    for (std::uint32_t row = 0; row < ocean_fft_side; ++row)
    {
        for (std::uint32_t column = 0; column < ocean_fft_side; ++column)
        {
            const auto a = static_cast<std::uint16_t>(vertex_index(row, column));
            const auto b = static_cast<std::uint16_t>(a + 1);
            const auto c = static_cast<std::uint16_t>(a + ocean_vertex_side);
            const auto d = static_cast<std::uint16_t>(c + 1);
            for (const std::uint16_t index : {a, d, c, a, b, d})
                indices[next++] = index;
        }
    }
}

// Hashes height, normal and foam in vertex order; sideways movement and velocity do not count. Raw
// bits are hashed, so 0 and -0 give different sums.
std::uint32_t ocean_field_checksum(std::span<const ocean_vertex> vertices)
{
    std::uint32_t hash = 2166136261u;
    for (const ocean_vertex& vertex : vertices)
    {
        fnv1a_bytes(hash, std::bit_cast<std::uint64_t>(vertex.position.y), 8);
        fnv1a_bytes(hash, std::bit_cast<std::uint32_t>(vertex.normal.x), 4);
        fnv1a_bytes(hash, std::bit_cast<std::uint32_t>(vertex.normal.y), 4);
        fnv1a_bytes(hash, std::bit_cast<std::uint32_t>(vertex.normal.z), 4);
        fnv1a_bytes(hash, std::bit_cast<std::uint32_t>(vertex.foam), 4);
    }
    return hash;
}

// ---- spectrum

float ocean_wave_number(std::uint32_t index, float patch_size)
{
    // The index is made signed before the subtraction, as indices under 32 give negative numbers.
    // With a patch size of 200, index 33 gives 2 pi / 200, about 0.0314.
    return static_cast<float>(static_cast<std::int32_t>(index) - static_cast<std::int32_t>(centre_index)) *
           wave_two_pi / patch_size;
}

float ocean_phillips_amplitude(const c_scene_ocean& ocean, float kx, float kz)
{
    return ocean_phillips_amplitude({ocean.amplitude, ocean.wind_x, ocean.wind_z}, ocean.gravity, kx, kz);
}

// The square root of half the Phillips spectrum for one wave vector. Input it can't use gives 0,
// meaning no wave, so bad settings flatten the sea instead of spreading NaN through the
// transforms.
float ocean_phillips_amplitude(const ocean_spectrum_values& values, float g, float kx, float kz)
{
    const float k2 = kx * kx + kz * kz;
    const float k = std::sqrt(k2);
    // The centre of the spectrum has no direction and would divide by zero below. The negated test
    // also catches NaN.
    if (!(k >= tiny_length))
        return 0.0f;
    const float a = values.amplitude;
    const float wx = values.wind_x;
    const float wz = values.wind_z;
    if (!std::isfinite(a) || a < 0.0f || !std::isfinite(wx) || !std::isfinite(wz) || !std::isfinite(g) ||
        !(g > 0.0f))
        return 0.0f;
    const float w2 = wx * wx + wz * wz;
    const float w = std::sqrt(w2);
    if (!(w >= tiny_length) || !std::isfinite(w))
        return 0.0f;
    // The length scale of the largest waves this wind raises: a wind of 10 with gravity 9.8 gives
    // about 10.2.
    const float l = w2 / g;
    float d = (kx / k) * (wx / w) + (kz / k) * (wz / w);
    // The cosine between wave and wind enters as an even power below, so without this clamp waves
    // running against the wind would be as high as those running with it.
    if (d < 0.0f)
        d = 0.0f;
    // Against the wind (half the spectrum) the product below is a zero of the amplitude's sign
    // whenever its first factors stay finite, which a / k^4 bounds: that zero without the two
    // exponentials.
    if (d == 0.0f && a / (k2 * k2) < 1.0e30f)
        return std::sqrt(a * 0.0f * 0.5f);
    const float kl2 = k2 * (l * l);
    const float d2 = d * d;
    // The first exponential cuts waves much longer than l, the second very short ones. The sixth
    // power gathers the waves around the wind: a cosine of 0.5 leaves 1/64 of the full value.
    const float p =
        a * repeatable_exp(-1.0f / kl2) / (k2 * k2) * (d2 * d2 * d2) * repeatable_exp(-kl2 * 0.000001f);
    if (!(p >= 0.0f) || !std::isfinite(p))
        return 0.0f;
    return std::sqrt(p * 0.5f);
}

// Draws two pairs per vertex in array order, so the same seed gives the same sea. The new numbers
// reach the waves only when build_spectrum next runs.
void c_scene_ocean::generate_gaussians(std::uint32_t& seed)
{
    for (ocean_vertex& vertex : vertex_array())
    {
        vertex.gaussian1 = gaussian_pair(seed);
        vertex.gaussian2 = gaussian_pair(seed);
    }
}

void c_scene_ocean::build_spectrum(bool reset)
{
    build_spectrum(ocean_spectrum_values{amplitude, wind_x, wind_z}, reset);
}

// Scales each vertex's random numbers by the amplitudes for the given wind into h0 and h0_conj,
// which evolve_spectra reads. Without reset, positions, normals and foam stay, so the spectrum can
// change while the sea runs.
void c_scene_ocean::build_spectrum(const ocean_spectrum_values& values, bool reset)
{
    m_vertex_spectrum = values;
    const std::span<ocean_vertex, ocean_vertex_count> field = vertex_array();
    // The wave number of index 64 - i is exactly minus that of i, so the amplitude at -k of a
    // vertex is the one at k of the vertex mirrored through the centre: each is computed once.
    std::vector<float> amplitudes(ocean_vertex_count);
    for (std::uint32_t row = 0; row < ocean_vertex_side; ++row)
    {
        const float kz = ocean_wave_number(row, patch_size);
        for (std::uint32_t column = 0; column < ocean_vertex_side; ++column)
            amplitudes[vertex_index(row, column)] =
                ocean_phillips_amplitude(values, gravity, ocean_wave_number(column, patch_size), kz);
    }
    constexpr std::uint32_t last = ocean_vertex_side - 1;
    for (std::uint32_t row = 0; row < ocean_vertex_side; ++row)
    {
        for (std::uint32_t column = 0; column < ocean_vertex_side; ++column)
        {
            ocean_vertex& vertex = field[vertex_index(row, column)];
            const float a = amplitudes[vertex_index(row, column)];
            const float b = amplitudes[vertex_index(last - row, last - column)];
            vertex.h0 = {vertex.gaussian1.re * a, vertex.gaussian1.im * a};
            // The amplitude comes from the mirrored vertex, row 10 and column 20 taking that of
            // row 54 and column 44, while the random pair is this vertex's own. The minus sign
            // stores the conjugate.
            vertex.h0_conj = {vertex.gaussian2.re * b, -(vertex.gaussian2.im * b)};
            if (reset)
            {
                const vx_vec3d rest{(static_cast<double>(column) - centre_index) * ocean_vertex_spacing, 0.0,
                                    (static_cast<double>(row) - centre_index) * ocean_vertex_spacing};
                // write_vertices adds each displacement to base, so a field needs one build with
                // reset before it is computed.
                vertex.base = rest;
                vertex.position = rest;
                vertex.normal = {0.0f, 1.0f, 0.0f};
                vertex.foam = 0.0f;
            }
        }
    }
}

// ---- the computation

c_scene_ocean_wave_update_thread_object::c_scene_ocean_wave_update_thread_object(
    const float& choppiness, std::span<ocean_vertex, ocean_vertex_count> vertices, ocean_lookup_grid& grid)
    : m_choppiness(&choppiness), m_vertices(vertices), m_target_grid(&grid)
{
    // Only a pointer to the choppiness, a view of the vertices and a pointer to the grid are kept:
    // all three must outlive this object, and a changed choppiness takes effect at the next
    // computation.
    m_name = vx_string("ocean_wave");
    clear_grid();
}

void c_scene_ocean_wave_update_thread_object::clear_grid()
{
    m_target_grid->clear();
}

// Has to run before compute_field overwrites the positions, as update_velocities measures movement
// against this copy. The buffer is allocated once and reused.
void c_scene_ocean_wave_update_thread_object::keep_previous_vertices()
{
    if (!m_previous)
        m_previous = std::make_unique<ocean_vertex[]>(ocean_vertex_count);
    std::copy(m_vertices.begin(), m_vertices.end(), m_previous.get());
    m_has_previous = 1;
}

// Computes the sea at time t in a fixed order: spectra, inverse transforms, vertices, foam,
// velocities, grid. Foam needs the displacements as write_vertices leaves them, velocities need
// the new positions, and the grid copies both, so it comes last.
void c_scene_ocean_wave_update_thread_object::compute_field(float t)
{
    if (!m_transforms)
        make_transforms();
    evolve_spectra(t);
    for (std::uint32_t i = 0; i < spectrum_count; ++i)
        m_transforms->plans[i].transform(m_transforms->buffers[i]);
    write_vertices();
    update_foam();
    clear_grid();
    update_velocities();
    fill_grid();
}

void c_scene_ocean_wave_update_thread_object::evolve_spectra(float t)
{
    // Members read once into locals (see fill_grid).
    const float patch = patch_size;
    const float g = gravity;
    const ocean_vertex* const field = m_vertices.data();
    auto& spectra = m_spectra;
    // Only the transform's own rows and columns are evolved; the extra vertex row and column
    // repeat the first ones and are filled by write_vertices.
    for (std::uint32_t row = 0; row < ocean_fft_side; ++row)
    {
        const float kz = ocean_wave_number(row, patch);
        for (std::uint32_t column = 0; column < ocean_fft_side; ++column)
        {
            const float kx = ocean_wave_number(column, patch);
            const float k = std::sqrt(kx * kx + kz * kz);
            // Rounds the frequency down to a multiple of the base. With gravity 9.81 and k =
            // 0.0314, 0.555 becomes 17 * 0.0314 = 0.534, a wave that runs 17 times in 200 s.
            const float omega = std::floor(std::sqrt(g * k) / base_frequency) * base_frequency;
            const float phase = omega * t;
            float s = 0.0f;
            float c = 0.0f;
            repeatable_sin_cos(phase, s, c);
            const ocean_vertex& vertex = field[vertex_index(row, column)];
            const ocean_complex h0 = vertex.h0;
            const ocean_complex hc = vertex.h0_conj;
            // h0 (c + i s) + conj(h0(-k)) (c - i s)
            const ocean_complex h{(h0.re * c - h0.im * s) + (hc.re * c + hc.im * s),
                                  (h0.re * s + h0.im * c) + (hc.im * c - hc.re * s)};
            ocean_complex displacement_x{};
            ocean_complex displacement_z{};
            // At wave number zero there is no direction to push in, and dividing by k would give
            // NaN that the transform spreads over the whole field.
            if (k >= tiny_length)
            {
                const float ux = kx / k;
                const float uz = kz / k;
                // This is h times -i times the unit direction, a quarter cycle away from the
                // height, which sharpens crests once choppiness scales it.
                displacement_x = {ux * h.im, -(ux * h.re)};
                displacement_z = {uz * h.im, -(uz * h.re)};
            }
            const std::uint32_t at = row * ocean_fft_side + column;
            spectra[spectrum_height][at] = h;
            // The slope is the height's derivative, which in the spectrum is a product with i *
            // kx: (re, im) becomes (-kx * im, kx * re).
            spectra[spectrum_slope_x][at] = {-(kx * h.im), kx * h.re};
            spectra[spectrum_slope_z][at] = {-(kz * h.im), kz * h.re};
            spectra[spectrum_displacement_x][at] = displacement_x;
            spectra[spectrum_displacement_z][at] = displacement_z;
        }
    }
    for (std::uint32_t i = 0; i < spectrum_count; ++i)
        m_transforms->buffers[i].values = spectra[i];
}

void c_scene_ocean_wave_update_thread_object::write_vertices()
{
    const float choppiness = *m_choppiness;
    auto& height = m_transforms->buffers[spectrum_height].values;
    auto& slope_x = m_transforms->buffers[spectrum_slope_x].values;
    auto& slope_z = m_transforms->buffers[spectrum_slope_z].values;
    auto& displacement_x = m_transforms->buffers[spectrum_displacement_x].values;
    auto& displacement_z = m_transforms->buffers[spectrum_displacement_z].values;
    ocean_vertex* const field = m_vertices.data();
    for (std::uint32_t row = 0; row < ocean_fft_side; ++row)
    {
        for (std::uint32_t column = 0; column < ocean_fft_side; ++column)
        {
            const std::uint32_t at = row * ocean_fft_side + column;
            // The wave numbers start at index 0 with -32 instead of 0, which turns every second
            // sample by half a cycle; the alternating sign undoes that.
            const float sign = ((row + column) & 1u) != 0 ? -1.0f : 1.0f;
            // Written back into the buffers because update_foam reads the displacements from there
            // and expects the sign already applied.
            displacement_x[at] = {displacement_x[at].re * sign, displacement_x[at].im * sign};
            displacement_z[at] = {displacement_z[at].re * sign, displacement_z[at].im * sign};
            const float y = sign * height[at].re;
            const float dx = displacement_x[at].re * choppiness;
            const float dz = displacement_z[at].re * choppiness;
            const float nx = -(sign * slope_x[at].re);
            const float nz = -(sign * slope_z[at].re);
            // The 1 under the root keeps the length from falling below 1, so the divisions hold
            // for a flat sea too. A slope of 0.75 along x gives length 1.25 and normal (-0.6, 0.8,
            // 0).
            const float length = std::sqrt(nx * nx + 1.0f + nz * nz);
            const vx_vec3 normal{nx / length, 1.0f / length, nz / length};
            // Copies share the displacement, height and normal but start from their own base, so
            // opposite edges of the patch match and patches join without a gap.
            const auto place = [&](std::uint32_t r, std::uint32_t c)
            {
                ocean_vertex& vertex = field[vertex_index(r, c)];
                vertex.position = {vertex.base.x + static_cast<double>(dx), static_cast<double>(y),
                                   vertex.base.z + static_cast<double>(dz)};
                vertex.normal = normal;
            };
            place(row, column);
            if (column == 0)
                place(row, ocean_fft_side);
            if (row == 0)
                place(ocean_fft_side, column);
            // The far corner belongs to both the extra row and the extra column, and neither
            // branch above reaches it.
            if (row == 0 && column == 0)
                place(ocean_fft_side, ocean_fft_side);
        }
    }
}

// Estimates from neighbouring displacements how far the surface is squeezed at each vertex, then
// raises or fades the foam kept there. Foam builds on its former value, so it depends on how often
// the field was computed, not just on t.
void c_scene_ocean_wave_update_thread_object::update_foam()
{
    const float half_choppiness = 0.5f * *m_choppiness;
    const auto& dx = m_transforms->buffers[spectrum_displacement_x].values;
    const auto& dz = m_transforms->buffers[spectrum_displacement_z].values;
    ocean_vertex* const field = m_vertices.data();
    const auto at = [](std::uint32_t row, std::uint32_t column)
    { return (row & fft_mask) * ocean_fft_side + (column & fft_mask); };
    for (std::uint32_t row = 0; row < ocean_fft_side; ++row)
    {
        for (std::uint32_t column = 0; column < ocean_fft_side; ++column)
        {
            const std::uint32_t up = row + 1;
            // Adding 63 and masking is the same as subtracting 1 with wrap: row 0 gives 63 and row
            // 5 gives 4, with no unsigned value passing below zero.
            const std::uint32_t down = row + fft_mask;
            const std::uint32_t right = column + 1;
            const std::uint32_t left = column + fft_mask;
            const float cross = half_choppiness * (dz[at(row, right)].re - dz[at(row, left)].re);
            // An undisturbed surface gives 1 and fades. If both factors are 0.5 and cross is 0,
            // the result is 0.25, under the threshold, and foam grows by 0.05 * 0.2 = 0.01.
            const float jacobian =
                (1.0f + half_choppiness * (dz[at(up, column)].re - dz[at(down, column)].re)) *
                    (1.0f + half_choppiness * (dx[at(row, right)].re - dx[at(row, left)].re)) -
                cross * cross;
            ocean_vertex& vertex = field[vertex_index(row, column)];
            float foam = vertex.foam;
            if (jacobian < fold_threshold)
                foam += (fold_threshold - jacobian) * foam_growth;
            else
                foam *= foam_decay;
            foam = std::clamp(foam, 0.0f, 1.0f);
            vertex.foam = foam;
            // The repeated edge takes the foam of the vertex it copies, or a seam would show where
            // patches meet.
            if (column == 0)
                field[vertex_index(row, ocean_fft_side)].foam = foam;
            if (row == 0)
                field[vertex_index(ocean_fft_side, column)].foam = foam;
            if (row == 0 && column == 0)
                field[vertex_index(ocean_fft_side, ocean_fft_side)].foam = foam;
        }
    }
}

void c_scene_ocean_wave_update_thread_object::update_velocities()
{
    // Without an earlier field there is nothing to compare with; the vertices keep their
    // velocities, and fill_grid has the grid store zeros instead.
    if (m_has_previous == 0)
        return;
    ocean_vertex* const field = m_vertices.data();
    const ocean_vertex* const previous = m_previous.get();
    for (std::uint32_t i = 0; i < ocean_vertex_count; ++i)
    {
        ocean_vertex& vertex = field[i];
        const vx_vec3d& before = previous[i].position;
        // Subtracted in double before narrowing, so small movements at large coordinates are not
        // lost. A rise of 0.05 in one tick gives a speed of 3 a second.
        vertex.velocity = {static_cast<float>(vertex.position.x - before.x) * ticks_per_second,
                           static_cast<float>(vertex.position.y - before.y) * ticks_per_second,
                           static_cast<float>(vertex.position.z - before.z) * ticks_per_second};
    }
}

// Hands the finished field to the grid, which takes a new generation, so a sample remembered from
// the former field no longer matches.
void c_scene_ocean_wave_update_thread_object::fill_grid()
{
    m_target_grid->take_field(m_vertices, m_has_previous != 0);
}
