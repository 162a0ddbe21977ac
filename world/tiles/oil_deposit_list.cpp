/*
 * Collects oil deposits in a flat list, folding a new amount into a close enough deposit instead
 * of adding a second one beside it.
 */
#include "world/tiles/oil_deposit_list.h"

#include <cmath>

void oil_deposit_list::add_deposit(const vx_vec3d& position, float amount, float radius)
{
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) ||
        !std::isfinite(amount) || !std::isfinite(radius))
        return;
    generated_oil_deposit* nearest = nullptr;
    // A squared distance, so 10000 means 100 m. With a radius of 80, an offset of (70, 70, 70) is
    // inside the cube but gives 14700 and does not merge.
    double nearest_distance = 10000.0;
    for (generated_oil_deposit& deposit : deposits)
    {
        const double dx = position.x - deposit.position.x;
        const double dy = position.y - deposit.position.y;
        const double dz = position.z - deposit.position.z;
        const double r = deposit.radius;
        if (std::abs(dx) > r || std::abs(dy) > r || std::abs(dz) > r)
            continue;
        const double distance = dx * dx + dy * dy + dz * dz;
        if (distance < nearest_distance)
        {
            nearest_distance = distance;
            nearest = &deposit;
        }
    }
    if (nearest != nullptr)
    {
        // Raising both by the same amount keeps what was already drawn, capacity minus amount,
        // unchanged.
        nearest->amount += amount;
        nearest->capacity += amount;
        return;
    }
    deposits.push_back({position, amount, radius, amount});
}
