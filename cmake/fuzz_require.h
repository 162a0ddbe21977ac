#pragma once
// Checks of the fuzz targets: a broken invariant ends the run at once, so the fuzzer keeps the
// input that broke it.

#include <cstdlib>

inline void fuzz_require(bool condition)
{
    if (!condition)
    {
        std::abort();
    }
}
