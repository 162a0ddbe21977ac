#include "engine/core/clock_text.h"

#include <cmath>

namespace
{

// "%d" text padded with leading zeros to at least `width` characters.
vx_string padded(std::int32_t value, std::uint32_t width)
{
    vx_string digits = vx_string::construct_int(value, "%d");
    vx_string text;
    for (std::uint32_t n = digits.length(); n < width; ++n)
        text = vx_string_concat_text(text, "0");
    return vx_string_concat(text, digits);
}

vx_string join(const vx_string& a, const char* separator, const vx_string& b)
{
    return vx_string_concat(vx_string_concat_text(a, separator), b);
}

} // namespace

vx_string clock_time_to_text(clock_time time)
{
    const std::int32_t minute = time.minute / 5 * 5;
    return join(padded(time.hour, 2), ":", padded(minute, 2));
}

vx_string date_to_text(std::int32_t day, std::int32_t month, std::int32_t year)
{
    return join(join(padded(day + 1, 2), "/", padded(month + 1, 2)), "/", padded(year, 4));
}

vx_string duration_ticks_to_text(std::int32_t ticks)
{
    const std::int32_t n = ticks;
    const std::int32_t seconds = n / 60 - n / 3600 * 60;
    const std::int32_t h = n / 216000;
    const std::int32_t minutes = n / 3600 - h * 60;
    const auto unit = [](std::int32_t value, const char* suffix)
    { return vx_string_concat_text(vx_string::construct_int(value, "%d"), suffix); };
    if (h / 24 > 0)
        return join(unit(h / 24, "d"), " ", unit(h % 24, "h"));
    if (h > 0)
        return join(unit(h % 24, "h"), " ", unit(minutes, "m"));
    return join(unit(minutes, "m"), " ", unit(seconds, "s"));
}

vx_string time_of_day_to_text(float fraction)
{
    // NaN fails the first test and becomes 0.
    if (!(fraction > 0.0f))
        fraction = 0.0f;
    if (!(fraction < 0.99999f))
        fraction = 0.99999f;
    const float x = fraction * 24.0f;
    const float hours = std::floor(x);
    const float minutes = std::floor((x - hours) * 60.0f);
    const auto hh = static_cast<std::int32_t>(static_cast<std::uint32_t>(hours));
    const auto mm = static_cast<std::int32_t>(static_cast<std::uint32_t>(minutes));
    return join(vx_string::construct_int(hh, "%02u"), ":", vx_string::construct_int(mm, "%02u"));
}
