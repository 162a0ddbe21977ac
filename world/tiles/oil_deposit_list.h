#pragma once
// oil_deposit_list: the oil deposits under the sea floor. Stands in for the world-layer store until
// the deposits are drilled; it keeps the store's merge rule.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"

struct generated_oil_deposit
{
    vx_vec3d position;
    float amount = 0.0f;
    float radius = 0.0f;
    // The amount it was made with (merged amounts included); a well drawing on it lowers only the
    // amount.
    float capacity = 0.0f;
};

class oil_deposit_list
{
public:
    // Merges the amount into the nearest deposit whose bounds (a cube of its radius) hold the
    // position and whose centre is within 100 m; otherwise appends a new deposit. Non-finite
    // values add nothing.
    void add_deposit(const vx_vec3d& position, float amount, float radius);

    vx_ring_array<generated_oil_deposit> deposits;
};
