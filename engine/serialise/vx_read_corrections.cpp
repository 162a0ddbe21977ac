#include "engine/serialise/vx_read_corrections.h"
#include "engine/serialise/xml_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

std::string read_correction_text(double value)
{
    if (std::isnan(value))
    {
        return "nan";
    }
    if (std::isinf(value))
    {
        return value < 0 ? "-inf" : "inf";
    }
    std::array<char, xml_number_text_max> text{};
    const std::size_t length = xml_format_double(value, text.data());
    return {text.data(), length};
}

std::string read_correction_text(float value)
{
    if (!std::isfinite(value))
    {
        return read_correction_text(static_cast<double>(value));
    }
    // The shortest text that reads back as the same float.
    std::array<char, 32> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return {text.data(), result.ptr};
}

void report_read_correction(std::string_view key, std::string_view value, std::string_view used)
{
    if (vx_read_correction_sink* sink = current_read_correction_sink())
    {
        sink->corrected(key, value, used);
    }
}

namespace
{

template <typename T>
bool check_real(std::string_view key, T& value, T default_value, T low, T high)
{
    if (current_read_correction_sink() == nullptr)
    {
        return false;
    }
    T used = value;
    if (!std::isfinite(value))
    {
        used = default_value;
    }
    else if (value < low)
    {
        used = low;
    }
    else if (value > high)
    {
        used = high;
    }
    else
    {
        return false;
    }
    report_read_correction(key, read_correction_text(value), read_correction_text(used));
    value = used;
    return true;
}

} // namespace

bool check_read_real(std::string_view key, float& value, float default_value, float low, float high)
{
    return check_real(key, value, default_value, low, high);
}

bool check_read_real(std::string_view key, double& value, double default_value, double low, double high)
{
    return check_real(key, value, default_value, low, high);
}

float read_bounded(std::string_view key, float value, float default_value, float low, float high)
{
    float used = std::isfinite(value) ? std::clamp(value, low, high) : default_value;
    if (!(used == value))
    {
        report_read_correction(key, read_correction_text(value), read_correction_text(used));
    }
    return used;
}

std::int32_t read_bounded(std::string_view key, std::int32_t value, std::int32_t low, std::int32_t high)
{
    const std::int32_t used = std::clamp(value, low, high);
    if (used != value)
    {
        report_read_correction(key, std::to_string(value), std::to_string(used));
    }
    return used;
}

std::uint32_t read_bounded(std::string_view key, std::uint32_t value, std::uint32_t low, std::uint32_t high)
{
    const std::uint32_t used = std::clamp(value, low, high);
    if (used != value)
    {
        report_read_correction(key, std::to_string(value), std::to_string(used));
    }
    return used;
}
