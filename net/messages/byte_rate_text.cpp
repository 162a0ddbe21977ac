/*
 * Scales by 1/1024, which a float holds exactly. The test is strict, so 1024 gives "1024.0B/s" and
 * 1536 gives "1.5KB/s".
 */
#include "net/messages/byte_rate_text.h"

#include <cstdio>

vx_string format_byte_rate(std::uint32_t bytes_per_second)
{
    static constexpr const char* units[] = {"B/s", "KB/s", "MB/s", "GB/s"};
    auto x = static_cast<float>(bytes_per_second);
    int unit = 0;
    while (x > 1024.0f && unit < 3)
    {
        x *= 0.0009765625f;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%s", static_cast<double>(x), units[unit]);
    return vx_string(text);
}
