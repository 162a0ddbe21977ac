#pragma once
// Looking entries up by address in the scene's lists of owned and plain pointers.

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>

template <typename T>
const T* physics_list_entry(const vx_owned_ptr<T>& entry)
{
    return entry.get();
}
template <typename T>
const T* physics_list_entry(T* entry)
{
    return entry;
}

// Position of the first entry that points to `target`, or the list's size when none does.
template <typename E, typename T>
std::uint32_t physics_list_find(const vx_ring_array<E>& list, const T* target)
{
    std::uint32_t i = 0;
    while (i < list.size() && physics_list_entry(list.at(i)) != target)
    {
        ++i;
    }
    return i;
}

// Erases the first entry that points to `target`, keeping the order of the rest; true when there
// was one.
template <typename E, typename T>
bool physics_list_erase_first(vx_ring_array<E>& list, const T* target)
{
    const std::uint32_t i = physics_list_find(list, target);
    if (i == list.size())
    {
        return false;
    }
    list.erase_at(i);
    return true;
}
