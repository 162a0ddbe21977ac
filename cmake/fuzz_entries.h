#pragma once
// The fuzz entry points linked into one executable of the test build, by name (generated per
// library by mv_fuzz), for cmake/fuzz_driver.cpp.

#include <cstddef>
#include <cstdint>
#include <iterator>

struct mv_fuzz_entry
{
    const char* name;
    int (*run)(const std::uint8_t* data, std::size_t size);
};

extern const mv_fuzz_entry mv_fuzz_entries[];
extern const std::size_t mv_fuzz_entry_count;
