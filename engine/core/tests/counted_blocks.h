#pragma once
// Counts the aligned heap blocks of the calling thread (the engine's block_alloc uses the
// aligned operator new), so tests can tell when a container allocates or frees without
// comparing addresses that the heap may hand out again.

#include <cstdint>

struct counted_blocks
{
    std::int64_t allocated = 0; // blocks taken since the snapshot
    std::int64_t live = 0;      // blocks taken minus blocks given back since the snapshot

    // The counts of this thread from now on.
    static counted_blocks since_now();
    [[nodiscard]] counted_blocks delta() const;
};
