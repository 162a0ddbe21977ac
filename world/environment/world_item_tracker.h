#pragma once
// c_world_item_tracker: a loose ore lump as the world layers list it. The lump's record holds the
// same entry while the lump is live on the authority and moves it with the lump each tick; the
// list drops the entry in the tick after the record lets go.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

class c_object_record;

struct c_world_item_tracker
{
    vx_vec3d position;
    // Not owned; cleared when the record lets go, so a listed entry never names a deleted record.
    c_object_record* record = nullptr;
    // The ore's kind, as the ore items' uses number it.
    std::int32_t ore_type = 0;
};
