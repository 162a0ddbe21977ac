#pragma once

#include <cstdint>

// Heap allocations (every operator new) of the whole program since it started. A benchmark that
// calls this links the counting replacements of the global operators.
[[nodiscard]] std::uint64_t bench_allocation_count();
// Bytes asked for by those allocations.
[[nodiscard]] std::uint64_t bench_allocation_bytes();
