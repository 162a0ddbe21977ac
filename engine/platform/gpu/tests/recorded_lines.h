#pragma once
// The debug lines and filled triangles a gl_recorder saw: each line draw (GL_LINES, 2 vertices)
// with the world matrix and colour set before it, turned back into its end points; each begin/end
// triangle with its three vertices.

#include "engine/platform/gpu/tests/gl_recorder.h"

#include <array>
#include <cstdint>
#include <vector>

struct recorded_line
{
    std::array<double, 3> from{};
    std::array<double, 3> to{};
    // Colour channels x 1000, as the recorder keeps uniforms.
    std::array<std::int64_t, 4> colour{};
};

struct recorded_triangle
{
    std::array<std::array<double, 3>, 3> corners{};
    std::array<std::int64_t, 4> colour{};
};

// `world` and `colour` are the line program's uniform locations.
inline std::vector<recorded_line> recorded_lines(const gl_recorder& recorder, gl_int world, gl_int colour)
{
    std::vector<recorded_line> lines;
    std::vector<double> matrix(16, 0.0);
    std::array<std::int64_t, 4> rgba{};
    for (const gl_call& call : recorder.calls)
    {
        if (call.name == "glUniformMatrix4fv" && call.args[0] == world)
        {
            matrix = call.values;
        }
        else if (call.name == "glUniform4f" && call.args[0] == colour)
        {
            rgba = {call.args[1], call.args[2], call.args[3], call.args[4]};
        }
        else if (call.name == "glDrawArrays" && call.args[0] == gl_const::lines && call.args[2] == 2)
        {
            recorded_line line;
            for (int axis = 0; axis < 3; ++axis)
            {
                line.from[axis] = matrix[12 + axis];
                line.to[axis] = matrix[12 + axis] + matrix[axis * 5];
            }
            line.colour = rgba;
            lines.push_back(line);
        }
    }
    return lines;
}

inline std::vector<recorded_triangle> recorded_triangles(const gl_recorder& recorder)
{
    std::vector<recorded_triangle> triangles;
    std::array<std::int64_t, 4> rgba{};
    std::size_t vertex = 0;
    for (const gl_call& call : recorder.calls)
    {
        if (call.name == "glColor4f")
        {
            rgba = {call.args[0], call.args[1], call.args[2], call.args[3]};
        }
        else if (call.name == "glBegin" && call.args[0] == gl_const::triangles)
        {
            triangles.push_back({{}, rgba});
            vertex = 0;
        }
        else if (call.name == "glVertex3d" && !triangles.empty() && vertex < 3)
        {
            triangles.back().corners[vertex++] = {call.values[0], call.values[1], call.values[2]};
        }
    }
    return triangles;
}
