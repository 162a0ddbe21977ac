/*
 * Gives each explosion kind, by its row index, its extra effects: area effects and debris begin at
 * row 7, the vehicle fire chance at row 6.
 */
#include "world/projectiles/explosions/explosion_kind_table.h"

const std::array<explosion_kind_row, explosion_kind_count> explosion_kind_table{{
    {false, 0, 0, 0.0f},
    {false, 0, 0, 0.0f},
    {false, 0, 0, 0.0f},
    {false, 0, 0, 0.0f},
    {false, 0, 0, 0.0f},
    {false, 0, 0, 0.0f},
    {false, 0, 0, 0.05f},
    {true, 0, 2, 0.1f},
    {true, 0, 2, 0.1f},
    {true, 0, 12, 0.25f},
    {true, 0, 24, 0.25f},
    {true, 1, 35, 0.4f},
    {true, 1, 40, 0.5f},
    {true, 1, 60, 1.0f},
    {true, 2, 80, 1.0f},
}};
