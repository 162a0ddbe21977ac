/*
 * Implements the script functions that build, combine and take apart 4x4 matrices. A call checks
 * its argument count, copies its arguments off the Lua stack, computes on the copies and pushes
 * new values, so no state lasts between calls. Translation lives in entries 12 to 14, and the
 * builders write only the entries they need, relying on a default-constructed matrix being the
 * identity.
 */
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "scripting/api/lua_api_conventions.h"
#include "scripting/c_playlist_lua_script.h"

#include <lua.hpp>

#include <cmath>

namespace
{

// Takes radians, as std::cos does. rotationY and rotationToFaceXZ share it, so both turn the same
// way for the same angle. At a quarter turn c is 0 and s is 1, which gives m[2] = -1 and m[8] = 1.
vx_mat4d lua_api_rotation_y(double angle)
{
    vx_mat4d matrix;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    matrix.m[0] = c;
    matrix.m[2] = -s;
    matrix.m[8] = s;
    matrix.m[10] = c;
    return matrix;
}

int lua_api_matrix_multiply(lua_State* state)
{
    lua_api_check_count(state, 2);
    const vx_mat4d a = lua_api_matrix(state, 1);
    const vx_mat4d b = lua_api_matrix(state, 2);
    lua_push_matrix(state, vx_mat4d_multiply(a, b));
    return 1;
}

int lua_api_matrix_multiply_xyzw(lua_State* state)
{
    lua_api_check_count(state, 5);
    const vx_mat4d m = lua_api_matrix(state, 1);
    const double v[4] = {lua_api_float(state, 2), lua_api_float(state, 3), lua_api_float(state, 4),
                         lua_api_float(state, 5)};
    for (int row = 0; row < 4; ++row)
    {
        // One row times the column vector. With a fourth column of (10, 0, 0, 1) and the identity
        // elsewhere, (1, 2, 3, 1) gives (11, 2, 3, 1), while w = 0 leaves the translation out and
        // gives (1, 2, 3, 0).
        double sum = 0.0;
        for (int col = 0; col < 4; ++col)
            sum += m.at(row, col) * v[col];
        lua_pushnumber(state, static_cast<lua_Number>(sum));
    }
    return 4;
}

int lua_api_matrix_invert(lua_State* state)
{
    lua_api_check_count(state, 1);
    lua_push_matrix(state, lua_api_matrix(state, 1).inverse());
    return 1;
}

int lua_api_matrix_transpose(lua_State* state)
{
    lua_api_check_count(state, 1);
    const vx_mat4d m = lua_api_matrix(state, 1);
    // A separate result is needed: writing into m itself would overwrite entries before their
    // mirror entries had read them.
    vx_mat4d out;
    for (int row = 0; row < 4; ++row)
    {
        for (int col = 0; col < 4; ++col)
            out.at(row, col) = m.at(col, row);
    }
    lua_push_matrix(state, out);
    return 1;
}

int lua_api_matrix_identity(lua_State* state)
{
    lua_api_check_count(state, 0);
    lua_push_matrix(state, vx_mat4d());
    return 1;
}

int lua_api_matrix_rotation_x(lua_State* state)
{
    lua_api_check_count(state, 1);
    const double angle = lua_api_number(state, 1);
    vx_mat4d matrix;
    matrix.m[5] = std::cos(angle);
    matrix.m[6] = std::sin(angle);
    // The negated sine sits in m[9] here and in m[4] for Z, but in m[2] for Y; swapping the signs
    // would turn the axis the other way.
    matrix.m[9] = -std::sin(angle);
    matrix.m[10] = std::cos(angle);
    lua_push_matrix(state, matrix);
    return 1;
}

int lua_api_matrix_rotation_y(lua_State* state)
{
    lua_api_check_count(state, 1);
    lua_push_matrix(state, lua_api_rotation_y(lua_api_number(state, 1)));
    return 1;
}

int lua_api_matrix_rotation_z(lua_State* state)
{
    lua_api_check_count(state, 1);
    const double angle = lua_api_number(state, 1);
    vx_mat4d matrix;
    matrix.m[0] = std::cos(angle);
    matrix.m[1] = std::sin(angle);
    matrix.m[4] = -std::sin(angle);
    matrix.m[5] = std::cos(angle);
    lua_push_matrix(state, matrix);
    return 1;
}

int lua_api_matrix_translation(lua_State* state)
{
    lua_api_check_count(state, 3);
    vx_mat4d matrix;
    matrix.m[12] = lua_api_number(state, 1);
    matrix.m[13] = lua_api_number(state, 2);
    matrix.m[14] = lua_api_number(state, 3);
    lua_push_matrix(state, matrix);
    return 1;
}

int lua_api_matrix_position(lua_State* state)
{
    lua_api_check_count(state, 1);
    const vx_mat4d m = lua_api_matrix(state, 1);
    for (int k = 12; k < 15; ++k)
        lua_pushnumber(state, static_cast<lua_Number>(m.m[k]));
    return 3;
}

int lua_api_matrix_distance(lua_State* state)
{
    lua_api_check_count(state, 2);
    const vx_mat4d a = lua_api_matrix(state, 1);
    const vx_mat4d b = lua_api_matrix(state, 2);
    // Only the translations count, rotation is ignored: offsets of 3, 4 and 0 give the square root
    // of 25, which is 5.
    double sum = 0.0;
    for (int k = 12; k < 15; ++k)
        sum += (a.m[k] - b.m[k]) * (a.m[k] - b.m[k]);
    lua_pushnumber(state, static_cast<lua_Number>(std::sqrt(sum)));
    return 1;
}

int lua_api_matrix_rotation_to_face_xz(lua_State* state)
{
    lua_api_check_count(state, 2);
    vx_vec2 direction{lua_api_float(state, 1), lua_api_float(state, 2)};
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    // For (0, 0) the division would put NaN into the matrix. The substitute (1, 0) lies a quarter
    // turn from the reference (0, 1), so a zero direction does not yield the identity.
    if (length > 0.0f)
        direction = {direction.x / length, direction.y / length};
    else
        direction = {1.0f, 0.0f};
    const float angle = vx_vec2_signed_angle(direction, vx_vec2{0.0f, 1.0f});
    lua_push_matrix(state, lua_api_rotation_y(static_cast<double>(angle)));
    return 1;
}

} // namespace

// Lua reads such a list up to the null name, so new entries go before the last pair.
const luaL_Reg lua_api_matrix_functions[] = {{"multiply", lua_api_matrix_multiply},
                                             {"multiplyXYZW", lua_api_matrix_multiply_xyzw},
                                             {"invert", lua_api_matrix_invert},
                                             {"transpose", lua_api_matrix_transpose},
                                             {"identity", lua_api_matrix_identity},
                                             {"rotationX", lua_api_matrix_rotation_x},
                                             {"rotationY", lua_api_matrix_rotation_y},
                                             {"rotationZ", lua_api_matrix_rotation_z},
                                             {"translation", lua_api_matrix_translation},
                                             {"position", lua_api_matrix_position},
                                             {"distance", lua_api_matrix_distance},
                                             {"rotationToFaceXZ", lua_api_matrix_rotation_to_face_xz},
                                             {nullptr, nullptr}};
