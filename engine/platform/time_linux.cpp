/*
 * Reads the monotonic clock and sleeps for the full time even when signals interrupt.
 */
#include "engine/platform/time.h"

#include <cerrno>
#include <ctime>

namespace platform
{

std::uint64_t monotonic_ns()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000ull + static_cast<std::uint64_t>(ts.tv_nsec);
}

void sleep_ms(std::uint32_t ms)
{
    // 1500 ms becomes 1 s and 500,000,000 ns. An interrupted nanosleep writes the remaining time
    // back into left, so the loop sleeps only the rest.
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR)
    {
    }
}

} // namespace platform
