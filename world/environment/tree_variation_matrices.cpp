/*
 * Fills one shared table of random rotations on first use and hands out the table itself or a
 * single matrix widened to double.
 */
#include "world/environment/tree_variation_matrices.h"

#include <cstdlib>
#include <mutex>

namespace
{

float draw_fraction()
{
    // The mask keeps 15 bits, so the result runs from 0 to 1, both included, whatever RAND_MAX is.
    return static_cast<float>(std::rand() & 0x7fff) / 32767.0f;
}

std::array<vx_mat4, tree_variation_count> draw_table()
{
    std::array<vx_mat4, tree_variation_count> table{};
    for (vx_mat4& matrix : table)
    {
        // Separate statements fix the order in which a, b and c take their draws.
        const float a = draw_fraction() * 0.1f - 0.05f;
        const float b = draw_fraction() * 6.2831855f - 3.1415927f;
        const float c = draw_fraction() * 0.1f - 0.05f;
        matrix = vx_mat4();
        matrix.set_rotation_euler(a, b, c);
    }
    return table;
}

} // namespace

const std::array<vx_mat4, tree_variation_count>& tree_variation_matrices()
{
    static std::once_flag drawn;
    static std::array<vx_mat4, tree_variation_count> table{};
    // A thread that arrives during the draw waits here until the table is full.
    std::call_once(drawn, [] { table = draw_table(); });
    return table;
}

vx_mat4d tree_variation_of(std::uint32_t tree_index)
{
    const vx_mat4& source = tree_variation_matrices()[tree_index % tree_variation_count];
    vx_mat4d result;
    for (int i = 0; i < 16; ++i)
        result[i] = static_cast<double>(source[i]);
    return result;
}
