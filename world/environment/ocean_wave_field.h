#pragma once
// ocean_wave_field: the sea's statistical wave field. One square patch of 208 m repeats in both
// directions; a wind-wave spectrum sampled once with Gaussian numbers from the world seed is
// advanced to any time t and transformed to space on a 64 x 64 grid, giving 65 x 65 displaced
// vertices with normals, foam and velocities and a 32 x 32 grid of triangle cells through which
// point queries find the surface. Everything depends only on the seed, the spectrum values and
// t, and is computed with repeatable arithmetic, so every machine gets the same bits.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_worker_thread.h"
#include "world/environment/ocean_fft_64.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

class c_scene_ocean;

// What a spectrum is built from besides the Gaussians, the patch and the gravity.
struct ocean_spectrum_values
{
    float amplitude = 0.0f;
    float wind_x = 0.0f;
    float wind_z = 0.0f;
    bool operator==(const ocean_spectrum_values&) const = default;
};

inline constexpr std::uint32_t ocean_vertex_side = 65;
inline constexpr std::uint32_t ocean_vertex_count = ocean_vertex_side * ocean_vertex_side;
inline constexpr float ocean_patch_size = 208.0f;
inline constexpr double ocean_half_patch = 104.0;
// Rest spacing of the vertices: the patch over 64 quads.
inline constexpr double ocean_vertex_spacing = 3.25;
inline constexpr std::uint32_t ocean_grid_side = 32;
inline constexpr std::uint32_t ocean_grid_cell_count = ocean_grid_side * ocean_grid_side;
inline constexpr double ocean_grid_cell_size = 6.5;
inline constexpr std::uint32_t ocean_lookup_triangle_count = 2 * 64 * 64;
inline constexpr float ocean_gravity = 9.8f;

// One vertex of the 65 x 65 grid, row-major (rows along z, columns along x). Column 64 and
// row 64 repeat column 0 and row 0 with bases one patch further on.
struct ocean_vertex
{
    // Base plus horizontal displacement in x and z; the height in y.
    vx_vec3d position;
    vx_vec3 normal;
    // m/s.
    vx_vec3 velocity;
    ocean_complex h0;
    // conj(h0(-k)).
    ocean_complex h0_conj;
    ocean_complex gaussian1;
    ocean_complex gaussian2;
    // Rest position: ((column - 32) * 3.25, 0, (row - 32) * 3.25).
    vx_vec3d base;
    // 0..1.
    float foam = 0.0f;
};

struct ocean_triangle_vertex
{
    vx_vec3d position;
    // Always (0, 1, 0).
    vx_vec3 normal;
    vx_vec3 velocity;
};

struct alignas(16) ocean_triangle
{
    std::array<ocean_triangle_vertex, 3> vertices;
};

// The lookup triangles as vertex indices: quads in row-major order, each split into
// (a, d, c) and (a, b, d) with a = (row, column), b = (row, column + 1), c = (row + 1, column) and
// d = (row + 1, column + 1).
using ocean_lookup_index_list = std::array<std::uint16_t, ocean_lookup_triangle_count * 3>;
void ocean_build_lookup_indices(ocean_lookup_index_list& indices);

class ocean_lookup_grid;

// One triangle of a cell as the grid keeps it: its corners in the grid's vertex list and the
// move of its copy in whole patches (a triangle over the patch's edge sits in the wrapped cell,
// its x and z shifted by patch_x and patch_z times the patch).
struct ocean_cell_entry
{
    std::array<std::uint16_t, 3> corners{};
    std::int32_t patch_x = 0;
    std::int32_t patch_z = 0;
    // The parts of the cell (8 x 8, bit column * 8 + row) the triangle's extent reaches, widened
    // a millimetre; all of them for a triangle that is not finite.
    std::uint64_t reach = ~std::uint64_t{0};
};

// One cell of a lookup grid: up to 256 triangles, kept as entries in a block of its own and read
// back as whole triangles (positions shifted, normals up, velocities) from the grid's vertices.
class ocean_grid_cell
{
public:
    static constexpr std::uint32_t capacity = 256;

    // The triangles of a cell in the order they were put in, each made when it is read.
    class triangle_range
    {
    public:
        class iterator
        {
        public:
            using value_type = ocean_triangle;
            using difference_type = std::ptrdiff_t;

            iterator() = default;
            iterator(const ocean_grid_cell* cell, std::uint32_t index) : m_cell(cell), m_index(index) {}
            [[nodiscard]] ocean_triangle operator*() const { return m_cell->triangle(m_index); }
            iterator& operator++()
            {
                ++m_index;
                return *this;
            }
            iterator operator++(int)
            {
                iterator before = *this;
                ++m_index;
                return before;
            }
            [[nodiscard]] bool operator==(const iterator& other) const { return m_index == other.m_index; }

        private:
            const ocean_grid_cell* m_cell = nullptr;
            std::uint32_t m_index = 0;
        };

        explicit triangle_range(const ocean_grid_cell& cell) : m_cell(&cell) {}
        [[nodiscard]] iterator begin() const { return {m_cell, 0}; }
        [[nodiscard]] iterator end() const { return {m_cell, m_cell->used}; }
        [[nodiscard]] std::uint32_t size() const { return m_cell->used; }

    private:
        const ocean_grid_cell* m_cell;
    };

    // Used count 0, no entries yet, reading the grid's vertices; the cell's place in the grid.
    ocean_grid_cell(ocean_lookup_grid& grid, std::uint32_t column, std::uint32_t row);

    // Appends the triangle (its corners added to the grid's vertices) while the cell and the
    // vertex list have room; false (dropped) otherwise.
    bool append(const ocean_triangle& triangle);
    // The next entry's place, counted as used; null (dropped) when the cell is full.
    [[nodiscard]] ocean_cell_entry* append_slot();
    // Triangle `index` (below `used`) as it was put in.
    [[nodiscard]] ocean_triangle triangle(std::uint32_t index) const;
    [[nodiscard]] triangle_range triangles() const { return triangle_range(*this); }
    // Triangle `index`'s parts (ocean_cell_entry::reach).
    [[nodiscard]] std::uint64_t reach(std::uint32_t index) const { return m_entries[index].reach; }
    // The bit of the part holding the patch point (x, z); 0 for a point not inside the cell,
    // which any triangle may reach. A vertical ray there meets no triangle without that bit.
    [[nodiscard]] std::uint64_t part_of(double x, double z) const;
    // Sets the entry's parts from its corners and wrap.
    void measure_reach(ocean_cell_entry& entry) const;

    std::uint32_t used = 0;

private:
    ocean_lookup_grid* m_grid;
    std::uint32_t m_column;
    std::uint32_t m_row;
    // Grown as the cell first needs them (most cells hold a few dozen), then kept: the used
    // entries of all cells lie close together, which the walk that fills them needs far more
    // than the room.
    std::vector<ocean_cell_entry> m_entries;
};

// 32 x 32 cells of 6.5 m over the patch; cell index = column * 32 + row, the column from x and
// the row from z. The cells name their corners in the grid's vertex list: a field computation
// writes its 65 x 65 vertices there once, and each triangle costs a cell 16 bytes rather than
// a copy of its corners. About 0.5 MB for a field.
//
// A computed field puts its triangles into a cell when the cell is first read (`cell`,
// `filled_cells`), from any thread: most cells of a field are never asked for. A cell holds the
// same triangles in the same order as if every triangle had been put in at once.
class ocean_lookup_grid
{
public:
    // The vertex list's room: corners are named by 16-bit indices.
    static constexpr std::size_t max_vertices = 65536;

    ocean_lookup_grid();
    ocean_lookup_grid(const ocean_lookup_grid&) = delete;
    ocean_lookup_grid& operator=(const ocean_lookup_grid&) = delete;

    // Every cell's used count to 0, the vertex list emptied and no field to fill from.
    void clear();
    // The cell, its triangles put in first when a field waits for it.
    [[nodiscard]] ocean_grid_cell& cell(std::uint32_t column, std::uint32_t row);
    [[nodiscard]] const ocean_grid_cell& cell(std::uint32_t column, std::uint32_t row) const;
    // Every cell, all filled.
    [[nodiscard]] const std::vector<ocean_grid_cell>& filled_cells() const;

    // The grid's vertices become this field's corners (positions, normals up, the velocities when
    // `moving`), and each cell takes its triangles of the standard index list when first read.
    // Nothing may read the grid meanwhile.
    void take_field(std::span<const ocean_vertex, ocean_vertex_count> field, bool moving);

    // The corners the cells name, unshifted.
    std::vector<ocean_triangle_vertex> vertices;

    // Changes with every change of the triangles (a new field, a clear, an appended triangle);
    // no two grids of the process share a value.
    [[nodiscard]] std::uint64_t generation() const { return m_generation.load(std::memory_order_acquire); }
    void mark_changed();

private:
    // A corner's cell, unwrapped.
    struct vertex_cell
    {
        std::int32_t column = 0;
        std::int32_t row = 0;
    };
    // The cells a row or column of quads reaches (unwrapped, walk bounds applied); low > high: none.
    struct cell_span
    {
        std::int64_t low = 1;
        std::int64_t high = 0;
    };

    // The quads' spans, from the vertices (the first fill of a field).
    void prepare_cells() const;
    void ensure_prepared() const;
    void fill_cell(std::uint32_t index) const;

    mutable std::vector<ocean_grid_cell> m_cells;
    // Per cell: 1 once its triangles are in (or no field waits).
    std::unique_ptr<std::atomic<std::uint8_t>[]> m_filled;
    // Made by the first fill after a field came, under the prepare mutex.
    mutable std::atomic<bool> m_prepared = false;
    mutable std::array<cell_span, ocean_fft_side> m_quad_rows{};
    mutable std::array<cell_span, ocean_fft_side> m_quad_columns{};
    mutable std::mutex m_prepare_mutex;
    // A cell is filled under the lock of its stripe; cells of other stripes fill side by side.
    static constexpr std::uint32_t fill_lock_count = 64;
    mutable std::array<std::mutex, fill_lock_count> m_fill_locks;
    std::atomic<std::uint64_t> m_generation = 0;
};

// sqrt(P(k) / 2) for the directional wind-wave spectrum P of the ocean's amplitude, wind and
// gravity. 0 at k = 0, against the wind, and for a calm or unusable wind or amplitude (a wind
// below 1e-6 m/s, values that are not finite, a negative amplitude): the flat sea the formula
// tends to as the wind dies.
[[nodiscard]] float ocean_phillips_amplitude(const c_scene_ocean& ocean, float kx, float kz);
// The same from the values a spectrum is built from and the gravity.
[[nodiscard]] float ocean_phillips_amplitude(const ocean_spectrum_values& values, float g, float kx,
                                             float kz);

// The wave number of grid index i (0..64) for the patch size: (i - 32) * 2 pi / size.
[[nodiscard]] float ocean_wave_number(std::uint32_t index, float patch_size);

// FNV-1a 32 over the bits of every vertex's height (8 bytes), normal (3 x 4) and foam (4), in
// vertex order, each value's bytes lowest first: equal fields give equal checksums on every
// machine.
[[nodiscard]] std::uint32_t ocean_field_checksum(std::span<const ocean_vertex> vertices);

// The wave thread "ocean_wave" and its computation of the wave field for one time. The ocean
// requests a field for a time into a grid; the thread computes it holding the mutex, then marks
// itself idle and wakes the waiters. Before the thread runs (and in tests) the computation can be
// run on the calling thread.
class c_scene_ocean_wave_update_thread_object final : public vx_thread_object
{
public:
    enum e_spectrum : std::uint32_t
    {
        spectrum_height,
        spectrum_slope_x,
        spectrum_slope_z,
        spectrum_displacement_x,
        spectrum_displacement_z,
        spectrum_count,
    };

    // Links to the ocean's choppiness, its vertex array and the grid the first computation
    // fills; builds the triangle index list and clears that grid.
    c_scene_ocean_wave_update_thread_object(const float& choppiness,
                                            std::span<ocean_vertex, ocean_vertex_count> vertices,
                                            ocean_lookup_grid& grid);
    ~c_scene_ocean_wave_update_thread_object() override;

    // Under the mutex: the time and the target grid of the next computation, not idle, and the
    // thread woken.
    void request(float t, ocean_lookup_grid& grid);
    // Waits until no request is pending (the last computation is complete).
    void wait_until_idle();

    // The surface at t seconds into the vertex array and the target grid. The thread calls it
    // holding the mutex; without a thread the caller runs it (the transforms are made on first use).
    void compute_field(float t);
    // The target grid's used counts to 0.
    void clear_grid();
    // Keeps the vertices for the next computation's velocities (the block is made on the first
    // call, the only allocation of the computation).
    void keep_previous_vertices();
    void set_target_grid(ocean_lookup_grid& grid) { m_target_grid = &grid; }
    [[nodiscard]] ocean_lookup_grid& target_grid() const { return *m_target_grid; }
    [[nodiscard]] bool has_previous() const { return m_has_previous != 0; }
    [[nodiscard]] const ocean_complex& spectrum(e_spectrum which, std::uint32_t row,
                                                std::uint32_t column) const
    {
        return m_spectra[which][row * ocean_fft_side + column];
    }
    // The signed displacement buffers of the last computation (x, then z).
    [[nodiscard]] const ocean_fft_buffer& displacement(bool z) const
    {
        return m_transforms->buffers[z ? spectrum_displacement_z : spectrum_displacement_x];
    }
    // The five plans and buffers exist (from the thread's start to its stop).
    [[nodiscard]] bool has_transforms() const { return m_transforms != nullptr; }
    // Frees the previous-vertices copy; the thread must not be running.
    void free_previous_vertices();

    // Guards idle, time, the target grid and the computation.
    std::mutex mutex;
    std::condition_variable request_signal;
    std::condition_variable done_signal;
    // 1 while no request is pending.
    std::uint8_t idle = 1;
    // Seconds, of the requested field.
    float time = 0.0f;
    float patch_size = ocean_patch_size;
    float gravity = ocean_gravity;

protected:
    // Priority raised where the system allows, then the five plans and buffers.
    void on_thread_start() override;
    // Waits for a request and computes it.
    void on_thread_loop() override;
    // The plans and buffers go.
    void on_thread_stop() override;
    // A waiting loop gets one last request so that it returns.
    void on_stop_requested() override;

private:
    struct transforms
    {
        std::array<ocean_fft_64, spectrum_count> plans;
        std::array<ocean_fft_buffer, spectrum_count> buffers{};
    };

    void make_transforms();
    void evolve_spectra(float t);
    void write_vertices();
    void update_foam();
    void update_velocities();
    // The target grid takes the field; its cells fill when read.
    void fill_grid();

    const float* m_choppiness;
    std::array<std::array<ocean_complex, ocean_fft_size>, spectrum_count> m_spectra{};
    std::unique_ptr<transforms> m_transforms;
    std::span<ocean_vertex, ocean_vertex_count> m_vertices;
    std::unique_ptr<ocean_vertex[]> m_previous;
    std::uint8_t m_has_previous = 0;
    ocean_lookup_grid* m_target_grid;
};
