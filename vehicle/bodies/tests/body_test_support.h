#pragma once
// Shared by the body tests: logs that keep their text, component turns from their nine entries and
// the side a unit axis faces.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_log_output.h"
#include "vehicle/geometry/voxel_orientation_table.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace body_test
{

// Keeps the text as one string.
class text_log final : public vx_log_output
{
public:
    void write(const char* text) override { lines += text; }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::string lines;
};

// Keeps each write as a line of its own.
class line_log final : public vx_log_output
{
public:
    void write(const char* text) override { lines.emplace_back(text); }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::vector<std::string> lines;
};

// The identity turn.
inline const vx_mat3i k_identity;

// A turn of a component: its columns are the images of the local x, y and z axes.
inline vx_mat3i turn_of(std::initializer_list<std::int32_t> values)
{
    vx_mat3i turn;
    std::copy(values.begin(), values.end(), turn.m);
    return turn;
}

// The voxel side (0-5) whose entry direction is the axis; -1 for none.
inline std::int32_t side_facing(const vx_vec3i& axis)
{
    for (std::int32_t k = 0; k < 6; ++k)
    {
        if (voxel_entry_direction(k) == axis)
        {
            return k;
        }
    }
    return -1;
}

} // namespace body_test
