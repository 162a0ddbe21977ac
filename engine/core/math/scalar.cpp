#include "engine/core/math/scalar.h"

#include <cmath>

vx_quat vx_quat_from_bt_basis(const vx_bt_basis& basis)
{
    // b(i, j): row i, column j of the physics basis. The rows are read as the columns of the
    // engine rotation (engine element (i, j) = b(j, i)).
    auto b = [&basis](int i, int j) -> double { return basis.row[i][j]; };
    const float t[4] = {
        static_cast<float>(b(0, 0) + b(1, 1) + b(2, 2)),
        static_cast<float>(b(0, 0) - b(1, 1) - b(2, 2)),
        static_cast<float>(b(1, 1) - b(0, 0) - b(2, 2)),
        static_cast<float>(b(2, 2) - b(0, 0) - b(1, 1)),
    };
    int pick = 0;
    for (int i = 1; i < 4; ++i)
    {
        if (t[i] > t[pick])
        {
            pick = i;
        }
    }
    const float g = std::sqrt(t[pick] + 1.0f) * 0.5f;
    const float h = 0.25f / g;
    auto f = [h](double v) { return static_cast<float>(v) * h; };
    switch (pick)
    {
    case 0:
        return {f(b(1, 2) - b(2, 1)), f(b(2, 0) - b(0, 2)), f(b(0, 1) - b(1, 0)), g};
    case 1:
        return {g, f(b(1, 0) + b(0, 1)), f(b(2, 0) + b(0, 2)), f(b(1, 2) - b(2, 1))};
    case 2:
        return {f(b(1, 0) + b(0, 1)), g, f(b(2, 1) + b(1, 2)), f(b(2, 0) - b(0, 2))};
    default:
        return {f(b(2, 0) + b(0, 2)), f(b(2, 1) + b(1, 2)), g, f(b(0, 1) - b(1, 0))};
    }
}
