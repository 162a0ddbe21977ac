#pragma once
// name_count_list: counts by name (the body counts components it refused because they overlap an
// occupied voxel, by display name).

#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

#include <cstdint>

struct name_count_entry
{
    vx_string name;
    std::int32_t count = 0;
};

class name_count_list
{
public:
    // Adds `amount` to the entry whose name has exactly the same bytes, or appends
    // {name, amount}.
    void add(const vx_string& name, std::int32_t amount);

    vx_ring_array<name_count_entry> entries;
};
