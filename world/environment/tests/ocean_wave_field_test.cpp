// The wave field: pinned checksums, repeatability, periodicity, the patch seams, velocities,
// foam, the lookup grid and the calm sea.

#include "world/environment/c_scene_ocean.h"
#include "world/environment/ocean_wave_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{

// Runs the wave field on the test's own thread and checks what a computation leaves in the
// vertices and the lookup grid. Starting an ocean from a seed already computes the field at time
// 0; tests then call compute_field for later times, and those that alter wind or amplitude rebuild
// the spectrum first. A computation overwrites the vertices in place, and velocity and foam build
// on the one before, so the order of calls matters and old values must be copied out. The patch is
// 64 by 64 quads over 208 m, its triangles filed in 32 by 32 cells of 6.5 m.
constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
constexpr float inf_f = std::numeric_limits<float>::infinity();

ocean_vertex& at(c_scene_ocean& ocean, std::uint32_t row, std::uint32_t column)
{
    // Rows lie one after another, 65 vertices each. Row and column run from 0 to 64 and are not
    // checked here: column 65 would quietly name the first vertex of the next row.
    return ocean.vertices[row * ocean_vertex_side + column];
}

std::unique_ptr<c_scene_ocean> started_ocean(std::uint32_t seed)
{
    auto ocean = std::make_unique<c_scene_ocean>();
    ocean->start_without_thread(seed);
    return ocean;
}

bool same_bits(float a, float b)
{
    // Tells -0.0 from 0.0, which == does not, and lets a NaN equal itself if its bits agree.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The pinned fields: the start's field at 0, then (for t above 0) one more computation at t. A
// change here means machines running different builds no longer share a sea.
TEST(OceanWaveField, PinnedChecksums)
{
    struct pinned
    {
        std::uint32_t seed;
        float t;
        std::uint32_t checksum;
    };
    const pinned cases[] = {
        {1, 0.0f, 0xcd3ce825u},
        {1, 10.5f, 0x4d59d500u},
        {12345, 0.0f, 0x70bdf08au},
        {12345, 10.5f, 0xefa3add2u},
    };
    for (const pinned& test : cases)
    {
        // A fresh ocean for each case, because foam and velocity carry over from one computation
        // to the next and would make a result depend on the cases before it.
        const auto ocean = started_ocean(test.seed);
        if (test.t > 0.0f)
            ocean->wave_thread->compute_field(test.t);
        // On failure the computed checksum is printed in the table's own form, hexadecimal with
        // 0x, so a deliberate change of the field can be pinned from the message.
        EXPECT_EQ(ocean->field_checksum(), test.checksum)
            << std::hex << "seed " << std::dec << test.seed << ", t " << test.t << ": 0x" << std::hex
            << ocean->field_checksum();
    }
}

TEST(OceanWaveField, SameSeedSameBitsOtherSeedOtherField)
{
    const auto a = started_ocean(12345);
    const auto b = started_ocean(12345);
    a->wave_thread->compute_field(33.25f);
    b->wave_thread->compute_field(33.25f);
    for (std::uint32_t i = 0; i < ocean_vertex_count; ++i)
    {
        const ocean_vertex& va = a->vertices[i];
        const ocean_vertex& vb = b->vertices[i];
        ASSERT_EQ(std::memcmp(&va.position, &vb.position, sizeof va.position), 0) << i;
        ASSERT_TRUE(same_bits(va.normal.x, vb.normal.x) && same_bits(va.normal.z, vb.normal.z) &&
                    same_bits(va.foam, vb.foam) && same_bits(va.velocity.y, vb.velocity.y))
            << i;
    }
    EXPECT_NE(started_ocean(12346)->field_checksum(), started_ocean(12345)->field_checksum());
}

TEST(OceanWaveField, RepeatsEvery200Seconds)
{
    const auto ocean = started_ocean(12345);
    ocean->wave_thread->compute_field(10.5f);
    // Copied out because the next computation overwrites the vertices. Only heights are compared:
    // foam and velocity depend on earlier computations and need not return after 200 s.
    std::vector<double> heights;
    double largest = 0.0;
    for (const ocean_vertex& vertex : ocean->vertices)
    {
        heights.push_back(vertex.position.y);
        largest = std::max(largest, std::fabs(vertex.position.y));
    }
    // A field worth comparing: waves of some centimetres at least.
    EXPECT_GT(largest, 0.01);
    ocean->wave_thread->compute_field(210.5f);
    for (std::uint32_t i = 0; i < ocean_vertex_count; ++i)
        ASSERT_NEAR(ocean->vertices[i].position.y, heights[i], 1e-4) << i;
}

TEST(OceanWaveField, ZeroWaveNumberContributesNothing)
{
    const auto ocean = started_ocean(1);
    ocean->wave_thread->compute_field(4.0f);
    // Index 32 is the middle of 64, where the wave number is 0 on both axes. A zero vector has no
    // direction (0 / 0), and a NaN here would spread through the sum over all waves to every
    // vertex.
    const ocean_vertex& centre = at(*ocean, 32, 32);
    EXPECT_EQ(centre.h0.re, 0.0f);
    EXPECT_EQ(centre.h0.im, 0.0f);
    EXPECT_EQ(centre.h0_conj.re, 0.0f);
    EXPECT_EQ(centre.h0_conj.im, 0.0f);
    using work = c_scene_ocean_wave_update_thread_object;
    for (const auto which : {work::spectrum_displacement_x, work::spectrum_displacement_z})
    {
        EXPECT_EQ(ocean->wave_thread->spectrum(which, 32, 32).re, 0.0f);
        EXPECT_EQ(ocean->wave_thread->spectrum(which, 32, 32).im, 0.0f);
    }
    // Shorter waves along the wind do move sideways: the zero is the rule, not an empty spectrum.
    const ocean_complex along = ocean->wave_thread->spectrum(work::spectrum_displacement_z, 40, 32);
    // Row 40 is 8 steps past the zero at 32 along z, the direction of the wind the ocean starts
    // with, so this wave has an amplitude.
    EXPECT_TRUE(along.re != 0.0f || along.im != 0.0f);
}

TEST(OceanWaveField, LastColumnAndRowRepeatTheFirst)
{
    const auto ocean = started_ocean(12345);
    ocean->wave_thread->compute_field(7.0f);
    const auto check = [&](std::uint32_t r0, std::uint32_t c0, std::uint32_t r1, std::uint32_t c1)
    {
        const ocean_vertex& first = at(*ocean, r0, c0);
        const ocean_vertex& repeat = at(*ocean, r1, c1);
        // Height can be compared directly, but x and z only as offsets from each vertex's own
        // base, since the two bases lie 208 m apart.
        EXPECT_EQ(repeat.position.y, first.position.y);
        EXPECT_EQ(repeat.position.x - repeat.base.x, first.position.x - first.base.x);
        EXPECT_EQ(repeat.position.z - repeat.base.z, first.position.z - first.base.z);
        EXPECT_EQ(repeat.normal, first.normal);
        EXPECT_EQ(repeat.foam, first.foam);
        // A pair on opposite edges differs by 208 m along one axis. The corners (0, 0) and (64,
        // 64) differ along both, so their shifts add up to 416.
        EXPECT_EQ((repeat.base.x - first.base.x) + (repeat.base.z - first.base.z),
                  c1 != c0 && r1 != r0 ? 416.0 : 208.0);
    };
    for (std::uint32_t i = 0; i < 64; ++i)
    {
        SCOPED_TRACE(i);
        check(i, 0, i, 64);
        check(0, i, 64, i);
    }
    check(0, 0, 64, 64);
    EXPECT_EQ(at(*ocean, 0, 0).base.x, -104.0);
    EXPECT_EQ(at(*ocean, 64, 64).base.z, 104.0);
}

TEST(OceanWaveField, VelocitiesComeFromTheSecondComputation)
{
    const auto ocean = started_ocean(1);
    // The start's computation had nothing before it.
    for (const ocean_vertex& vertex : ocean->vertices)
        ASSERT_EQ(vertex.velocity, vx_vec3{});
    for (const ocean_grid_cell& cell : ocean->grid_1->filled_cells())
        for (const ocean_triangle& triangle : cell.triangles())
            for (const ocean_triangle_vertex& corner : triangle.vertices)
                ASSERT_EQ(corner.velocity, vx_vec3{});
    // The field at time 0 counts as the previous one, so the very next computation can give
    // velocities.
    ASSERT_TRUE(ocean->wave_thread->has_previous());

    const std::vector<ocean_vertex> before = ocean->vertices;
    ocean->wave_thread->compute_field(1.0f / 60.0f);
    bool moving = false;
    for (std::uint32_t i = 0; i < ocean_vertex_count; ++i)
    {
        const ocean_vertex& now = ocean->vertices[i];
        // Multiplying by 60 divides by the step of 1/60 s. The comparison is exact, so the order
        // of rounding matters: subtract in double, narrow to float, then multiply.
        const vx_vec3 expected{static_cast<float>(now.position.x - before[i].position.x) * 60.0f,
                               static_cast<float>(now.position.y - before[i].position.y) * 60.0f,
                               static_cast<float>(now.position.z - before[i].position.z) * 60.0f};
        ASSERT_EQ(now.velocity, expected) << i;
        moving = moving || expected.y != 0.0f;
    }
    // A field that stood still would satisfy the loop above with zeros everywhere.
    EXPECT_TRUE(moving);
    // The grid's triangles carry them.
    bool carried = false;
    for (const ocean_grid_cell& cell : ocean->grid_1->filled_cells())
        for (const ocean_triangle& triangle : cell.triangles())
            carried = carried || triangle.vertices[0].velocity.y != 0.0f;
    EXPECT_TRUE(carried);
}

// The Jacobian of the horizontal displacement at a grid point, from the signed buffers.
float jacobian(const c_scene_ocean& ocean, std::uint32_t row, std::uint32_t column)
{
    // false selects the displacement along x and true the one along z.
    const auto& dx = ocean.wave_thread->displacement(false).values;
    const auto& dz = ocean.wave_thread->displacement(true).values;
    // Indices wrap at 64, so callers write the neighbour before as + 63. Column 0 then reads (0 +
    // 63) % 64 = 63, and the unsigned index never drops below zero.
    const auto v = [](const auto& buffer, std::uint32_t r, std::uint32_t c)
    { return buffer[(r % 64) * 64 + c % 64].re; };
    // The half belongs to the central difference, which spans two grid steps.
    const float h = 0.5f * ocean.choppiness;
    const float cross = h * (v(dz, row, column + 1) - v(dz, row, column + 63));
    // With no displacement both factors are 1 and cross is 0, giving 1. The value falls as
    // neighbours crowd together and turns negative where the surface folds over itself. The cross
    // derivative is taken once and squared.
    return (1.0f + h * (v(dz, row + 1, column) - v(dz, row + 63, column))) *
               (1.0f + h * (v(dx, row, column + 1) - v(dx, row, column + 63))) -
           cross * cross;
}

TEST(OceanWaveField, FoamGrowsWhereTheSurfaceFoldsAndFadesElsewhere)
{
    // A storm sea: strong wind and steep, choppy waves fold in places.
    auto ocean = std::make_unique<c_scene_ocean>();
    ocean->start_without_thread(12345);
    ocean->wind_z = 30.0f;
    ocean->amplitude = 0.0005f;
    ocean->choppiness = 3.0f;
    // The start built its spectrum from the milder default sea. New wind and amplitude reach the
    // vertices only through this rebuild.
    ocean->build_spectrum(true);
    ocean->wave_thread->compute_field(3.0f);
    std::uint32_t folded = 0;
    std::uint32_t calm = 0;
    for (int step = 0; step < 2; ++step)
    {
        // The update reads a vertex's old foam and writes the new value over it, so the old one
        // has to be kept here.
        const std::vector<ocean_vertex> before = ocean->vertices;
        ocean->wave_thread->compute_field(3.0f + static_cast<float>(step + 1) / 60.0f);
        for (std::uint32_t row = 0; row < 64; ++row)
            for (std::uint32_t column = 0; column < 64; ++column)
            {
                const std::uint32_t i = row * ocean_vertex_side + column;
                const float j = jacobian(*ocean, row, column);
                const float old_foam = before[i].foam;
                // Below 0.3 foam grows by a fifth of the shortfall, up to 1; otherwise it loses 2
                // percent per computation. With old foam 0.5, j = -0.2 gives 0.5 + 0.5 * 0.2 =
                // 0.6, and j = 0.8 gives 0.49.
                const float expected =
                    j < 0.3f ? std::min(old_foam + (0.3f - j) * 0.2f, 1.0f) : old_foam * 0.98f;
                ASSERT_EQ(ocean->vertices[i].foam, expected) << row << ", " << column;
                // A calm point counts only if it had foam, since 0 * 0.98 is 0 and shows no
                // fading.
                if (j < 0.3f)
                    ++folded;
                else if (old_foam > 0.0f)
                    ++calm;
            }
    }
    // Both rules were exercised.
    EXPECT_GT(folded, 0u);
    EXPECT_GT(calm, 0u);
}

TEST(OceanWaveField, TriangleOverThePatchEdgeIsFoundInTheWrappedCell)
{
    const auto ocean = started_ocean(12345);
    // A quad of column 63 whose right edge reaches past x = 104, the far edge of the patch: its
    // triangle (a, b, d) has corners in column cells 31 and 32, and 32 wraps to cell 0 shifted by
    // -208 m.
    std::uint32_t quad_row = 64;
    for (std::uint32_t row = 0; row < 63 && quad_row == 64; ++row)
    {
        // Adding 104 measures from the patch's near edge, and dividing by 6.5 gives the cell: 207
        // falls in cell 31, 208 would be cell 32. The row 64 stands for "none found", and the
        // search stops at the first match.
        if (at(*ocean, row, 64).position.x + 104.0 >= 208.0 && at(*ocean, row, 63).position.x + 104.0 < 208.0)
            quad_row = row;
    }
    ASSERT_LT(quad_row, 64u);
    const ocean_vertex& a = at(*ocean, quad_row, 63);
    const ocean_vertex& b = at(*ocean, quad_row, 64);
    const ocean_vertex& d = at(*ocean, quad_row + 1, 64);
    // Looks for the triangle by its exact corner coordinates. The copy in a wrapped cell is stored
    // already shifted, so that it lies where that cell is: a corner at x = 105 appears in cell 0
    // as -103.
    const auto holds = [&](std::uint32_t column, double shift)
    {
        const std::uint32_t row = static_cast<std::uint32_t>(std::floor((a.position.z + 104.0) / 6.5));
        for (const ocean_triangle& triangle : ocean->grid_1->cell(column, row).triangles())
        {
            // Corners are compared in the order the index list gives them: a, b, d.
            if (triangle.vertices[0].position.x == a.position.x + shift &&
                triangle.vertices[1].position.x == b.position.x + shift &&
                triangle.vertices[2].position.x == d.position.x + shift &&
                triangle.vertices[1].position.z == b.position.z)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(holds(31, 0.0));
    EXPECT_TRUE(holds(0, -208.0));
}

TEST(OceanWaveField, TriangleBeforeThePatchStartIsFoundInTheWrappedCell)
{
    const auto ocean = started_ocean(12345);
    // A quad of column 0 moved to before x = -104: its triangle (a, d, c) has corners in column
    // cells -1 and 0, and -1 wraps to cell 31 shifted by +208 m.
    for (ocean_vertex& vertex : ocean->vertices)
        vertex.base.x -= 2.0;
    // Positions and grid take up the moved bases only when computed again. The 2 m are less than
    // the 3.25 m between vertices, so before displacement column 0 goes to -106, outside the
    // patch, while column 1 goes to -102.75 and stays inside.
    ocean->wave_thread->compute_field(0.0f);
    // A row away from the patch's near and far z edges.
    std::uint32_t quad_row = 64;
    for (std::uint32_t row = 8; row < 56 && quad_row == 64; ++row)
    {
        if (at(*ocean, row, 0).position.x + 104.0 < 0.0 && at(*ocean, row + 1, 1).position.x + 104.0 >= 0.0)
            quad_row = row;
    }
    ASSERT_LT(quad_row, 64u);
    const ocean_vertex& a = at(*ocean, quad_row, 0);
    const ocean_vertex& d = at(*ocean, quad_row + 1, 1);
    const ocean_vertex& c = at(*ocean, quad_row + 1, 0);
    // The other triangle of the quad, with its corners in the order a, d, c.
    const auto holds = [&](std::uint32_t column, std::uint32_t row, double shift)
    {
        for (const ocean_triangle& triangle : ocean->grid_1->cell(column, row).triangles())
        {
            if (triangle.vertices[0].position.x == a.position.x + shift &&
                triangle.vertices[1].position.x == d.position.x + shift &&
                triangle.vertices[2].position.x == c.position.x + shift &&
                triangle.vertices[1].position.z == d.position.z)
                return true;
        }
        return false;
    };
    const auto row = static_cast<std::uint32_t>(std::floor((a.position.z + 104.0) / 6.5));
    EXPECT_TRUE(holds(31, row, 208.0));
    EXPECT_TRUE(holds(0, row, 0.0));
}

TEST(OceanWaveField, CellsHoldAtMost256Triangles)
{
    const auto fresh = std::make_unique<ocean_lookup_grid>();
    ocean_grid_cell& cell = fresh->cell(16, 16);
    ocean_triangle triangle{};
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(cell.append(triangle));
    // A full cell refuses the triangle and keeps its count, so used never runs past the storage.
    EXPECT_FALSE(cell.append(triangle));
    EXPECT_EQ(cell.used, 256u);

    // Every vertex in one place: all 8192 triangles want the same cell.
    const auto ocean = started_ocean(1);
    // Amplitude 0 leaves every vertex at its base. For the base (1, 1) set below, (1 + 104) / 6.5
    // is about 16.15, which is cell 16 on both axes.
    ocean->amplitude = 0.0f;
    ocean->build_spectrum(true);
    for (ocean_vertex& vertex : ocean->vertices)
        vertex.base = {1.0, 0.0, 1.0};
    ocean->wave_thread->compute_field(0.0f);
    std::uint32_t total = 0;
    for (const ocean_grid_cell& each : ocean->grid_1->filled_cells())
        total += each.used;
    EXPECT_EQ(ocean->grid_1->cell(16, 16).used, 256u);
    // The other 8192 - 256 = 7936 triangles are dropped and do not spill into neighbouring cells.
    EXPECT_EQ(total, 256u);
}

TEST(OceanWaveField, TrianglesWithAVertexNotFiniteStayOut)
{
    const auto ocean = started_ocean(1);
    const auto count = [&]()
    {
        std::uint32_t total = 0;
        for (const ocean_grid_cell& cell : ocean->grid_1->filled_cells())
            total += cell.used;
        return total;
    };
    // Counted at the same time as the second computation below, so the spoilt vertex is the only
    // difference between the two counts.
    ocean->wave_thread->compute_field(1.0f);
    const std::uint32_t whole = count();
    // A vertex inside the grid belongs to six triangles.
    at(*ocean, 20, 20).base.x = std::numeric_limits<double>::quiet_NaN();
    ocean->wave_thread->compute_field(1.0f);
    // Not pinned to six fewer: a triangle that touches several cells is stored in each of them and
    // counted once per cell.
    EXPECT_LT(count(), whole);
    for (const ocean_grid_cell& cell : ocean->grid_1->filled_cells())
        for (const ocean_triangle& triangle : cell.triangles())
            for (const ocean_triangle_vertex& corner : triangle.vertices)
                ASSERT_FALSE(std::isnan(corner.position.x));
}

TEST(OceanWaveField, CalmOrUnusableWindGivesAFlatSea)
{
    struct spectrum_case
    {
        const char* what;
        float wind_x;
        float wind_z;
        float amplitude;
    };
    // The NaN cases need care in the code under test, because NaN fails every ordered comparison:
    // a guard such as "wind < limit" would let it through.
    const spectrum_case cases[] = {
        {"no wind", 0.0f, 0.0f, 0.00005f},
        {"a breath below 1e-6 m/s", 0.0f, 1e-7f, 0.00005f},
        {"wind not a number", nan_f, 5.0f, 0.00005f},
        {"infinite wind", 0.0f, inf_f, 0.00005f},
        {"amplitude not a number", 0.0f, 5.0f, nan_f},
        {"negative amplitude", 0.0f, 5.0f, -1.0f},
    };
    for (const spectrum_case& test : cases)
    {
        SCOPED_TRACE(test.what);
        // The start has already given this ocean waves, so the rebuild must overwrite every old
        // amplitude with 0 and not merely skip the vertex.
        const auto ocean = started_ocean(12345);
        ocean->wind_x = test.wind_x;
        ocean->wind_z = test.wind_z;
        ocean->amplitude = test.amplitude;
        ocean->build_spectrum(true);
        ocean->wave_thread->compute_field(5.0f);
        for (const ocean_vertex& vertex : ocean->vertices)
        {
            ASSERT_EQ(vertex.h0.re, 0.0f);
            ASSERT_EQ(vertex.h0.im, 0.0f);
            ASSERT_EQ(vertex.h0_conj.re, 0.0f);
            ASSERT_EQ(vertex.position.y, 0.0);
            ASSERT_EQ(vertex.position.x, vertex.base.x);
            ASSERT_EQ(vertex.normal, (vx_vec3{0.0f, 1.0f, 0.0f}));
            // No fixed value is expected for foam, since what earlier computations left only
            // fades. It just must not become NaN.
            ASSERT_FALSE(std::isnan(vertex.foam));
        }
    }
}

TEST(OceanWaveField, SpectrumFollowsTheWind)
{
    const auto ocean = started_ocean(1);
    // Index 40 lies above the zero at 32, so k is positive, and -k is the same wave running the
    // other way.
    const float k = ocean_wave_number(40, 208.0f);
    // Along the wind (z), across it, against it, and the zero wave number.
    EXPECT_GT(ocean_phillips_amplitude(*ocean, 0.0f, k), 0.0f);
    EXPECT_EQ(ocean_phillips_amplitude(*ocean, k, 0.0f), 0.0f);
    EXPECT_EQ(ocean_phillips_amplitude(*ocean, 0.0f, -k), 0.0f);
    EXPECT_EQ(ocean_phillips_amplitude(*ocean, 0.0f, 0.0f), 0.0f);
    EXPECT_TRUE(std::isfinite(ocean_phillips_amplitude(*ocean, 0.0f, ocean_wave_number(64, 208.0f))));
}

// Each vertex holds the amplitude at its wave number and at minus it, bit for bit, whatever the
// wind's quadrant and strength.
TEST(OceanWaveField, SpectrumHoldsTheAmplitudesAtKAndMinusK)
{
    struct wind_case
    {
        float wind_x;
        float wind_z;
        float amplitude;
    };
    // Winds along one axis and into different quadrants, with amplitudes from tiny to 3.0e20, so
    // that a shortcut valid for one sign or size does not pass.
    const wind_case cases[] = {
        {0.0f, 5.0f, 0.00005f},
        {3.7f, -2.2f, 0.8f},
        {-9.5f, 0.25f, 0.02f},
        {-4.0f, -4.0f, 3.0e20f},
    };
    for (const wind_case& test : cases)
    {
        SCOPED_TRACE(test.wind_x);
        const auto ocean = started_ocean(12345);
        ocean->wind_x = test.wind_x;
        ocean->wind_z = test.wind_z;
        ocean->amplitude = test.amplitude;
        ocean->build_spectrum(false);
        // Runs over all 65 rows and columns, so the repeated last ones are held to the same rule.
        for (std::uint32_t row = 0; row < ocean_vertex_side; ++row)
        {
            for (std::uint32_t column = 0; column < ocean_vertex_side; ++column)
            {
                // Columns carry the wave number along x, rows the one along z.
                const float kx = ocean_wave_number(column, 208.0f);
                const float kz = ocean_wave_number(row, 208.0f);
                const float a = ocean_phillips_amplitude(*ocean, kx, kz);
                const float b = ocean_phillips_amplitude(*ocean, -kx, -kz);
                const ocean_vertex& vertex = at(*ocean, row, column);
                ASSERT_TRUE(same_bits(vertex.h0.re, vertex.gaussian1.re * a)) << row << " " << column;
                ASSERT_TRUE(same_bits(vertex.h0.im, vertex.gaussian1.im * a)) << row << " " << column;
                ASSERT_TRUE(same_bits(vertex.h0_conj.re, vertex.gaussian2.re * b)) << row << " " << column;
                // h0_conj is the complex conjugate of gaussian2 times the amplitude at -k, hence
                // the minus on the imaginary part only.
                ASSERT_TRUE(same_bits(vertex.h0_conj.im, -(vertex.gaussian2.im * b))) << row << " " << column;
            }
        }
    }
}

// Against the wind the amplitude is a zero of the amplitude's sign, also where the spectrum's
// first factors overflow (there the product is not a number, which gives 0 as well).
TEST(OceanWaveField, AgainstTheWindTheAmplitudeIsZero)
{
    const auto ocean = started_ocean(1);
    const float k = ocean_wave_number(60, 208.0f);
    for (const float amplitude : {0.00005f, 2.0f, 3.0e38f, -0.0f})
    {
        SCOPED_TRACE(amplitude);
        ocean->amplitude = amplitude;
        // Only -0.0f has its sign bit set among these amplitudes, so it alone expects -0.0f. The
        // others, including 3.0e38 where the first factors overflow, must give +0.0, which ==
        // could not tell apart.
        const float expected = std::signbit(amplitude) && amplitude < 1.0e30f ? -0.0f : 0.0f;
        EXPECT_TRUE(same_bits(ocean_phillips_amplitude(*ocean, 0.0f, -k), expected));
        EXPECT_TRUE(same_bits(ocean_phillips_amplitude(*ocean, k, 0.0f), expected));
    }
}

TEST(OceanWaveField, GridsAreAllocatedByTheStartOnly)
{
    c_scene_ocean ocean;
    EXPECT_FALSE(ocean.started());
    EXPECT_EQ(ocean.grid_0, nullptr);
    EXPECT_EQ(ocean.grid_1, nullptr);
    EXPECT_TRUE(ocean.vertices.empty());
    // The checksum may be asked for before the start: with no vertices it is 0.
    EXPECT_EQ(ocean.field_checksum(), 0u);
}

TEST(OceanWaveField, LookupIndicesSplitEachQuadInTwo)
{
    const auto indices = std::make_unique<ocean_lookup_index_list>();
    ocean_build_lookup_indices(*indices);
    // Quad (0, 0): a 0, b 1, c 65, d 66; quad (63, 63) last.
    const std::uint16_t first[6] = {0, 66, 65, 0, 1, 66};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ((*indices)[i], first[i]);
    // From a, + 1 is the next column, + 65 the next row and + 66 both, so the two triangles share
    // the diagonal from a to d. The largest index, 63 * 65 + 63 + 66 = 4224, is the last of the 65
    // * 65 vertices and fits in 16 bits.
    const std::uint16_t a = 63 * 65 + 63;
    const std::uint16_t last[6] = {a, static_cast<std::uint16_t>(a + 66), static_cast<std::uint16_t>(a + 65),
                                   a, static_cast<std::uint16_t>(a + 1),  static_cast<std::uint16_t>(a + 66)};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ((*indices)[indices->size() - 6 + i], last[i]);
}

} // namespace
