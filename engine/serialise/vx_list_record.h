#pragma once
// Entries of the list forms. A list holds its records by value or as owned objects
// (vx_owned_ptr); the list forms hand the record itself to the entry's serialise routine either
// way, and make new entries with the record's own defaults.

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"

#include <type_traits>

template <typename T>
struct vx_list_record
{
    using type = T;
};
template <typename T>
struct vx_list_record<vx_owned_ptr<T>>
{
    using type = T;
};
// The record an entry of type T holds.
template <typename T>
using vx_list_record_t = typename vx_list_record<T>::type;

// Appends an entry with the record's defaults and gives the record.
template <typename T>
vx_list_record_t<T>& vx_list_append(vx_ring_array<T>& list)
{
    if constexpr (is_vx_owned_ptr<T>)
    {
        return *list.emplace_back(vx_make_owned<vx_list_record_t<T>>());
    }
    else
    {
        return list.emplace_back();
    }
}

// Runs body(record) on the entry's record. An owned entry that holds nothing is visited as a
// record with its defaults, so a list never writes fewer entries than its count says.
template <typename T, typename Body>
void vx_list_visit(T& entry, Body&& body)
{
    if constexpr (is_vx_owned_ptr<T>)
    {
        if (entry)
        {
            body(*entry);
        }
        else
        {
            vx_list_record_t<T> blank{};
            body(blank);
        }
    }
    else
    {
        body(entry);
    }
}
