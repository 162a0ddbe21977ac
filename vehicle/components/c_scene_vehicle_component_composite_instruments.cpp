// The instrument tables of the composite component: channel reading, the seven-segment
// patterns, segment ring bits, type names, value texts and paint slots.
#include "engine/core/math/scalar.h"
#include "vehicle/components/c_scene_vehicle_component_composite.h"
#include "vehicle/components/component_info_text.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{

using e_instrument_type = c_scene_vehicle_component_composite::e_instrument_type;

// Segments a-g of the digits 0-9.
constexpr std::array<std::uint32_t, 10> digit_patterns = {63, 6, 91, 79, 102, 109, 125, 7, 127, 111};
// Bit 6 by itself, which is segment g, the middle bar.
constexpr std::uint32_t minus_bar = 64;
constexpr float bar_slot_width = 0.0125f;
constexpr float ring_centre = 0.001f;
constexpr float ring_full_turn = 6.2831853f;

// floor(x + 0.5) saturated into 64 bits; not finite counts as 0.
std::int64_t rounded_saturated(float x)
{
    if (!std::isfinite(x))
        return 0;
    // Widening to double first keeps the added half exact, which a large float could not hold.
    // Halves go upward: 2.5 gives 3 and -2.5 gives -2.
    const double r = std::floor(static_cast<double>(x) + 0.5);
    // Both limits sit just inside the 64-bit range of about 9.22e18, because converting a double
    // beyond that range is undefined behaviour.
    if (r >= 9.2e18)
        return INT64_MAX;
    if (r <= -9.2e18)
        return INT64_MIN;
    return static_cast<std::int64_t>(r);
}

std::string float_text(const char* format, float value)
{
    // The longest "%f" text of a float has 39 digits, a sign, a point and six decimals, 47
    // characters, so nothing is cut off.
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), format, static_cast<double>(value));
    return buffer;
}

} // namespace

float composite_number(const c_vehicle_logic_data_composite& value, std::uint32_t channel)
{
    // The mask wraps the channel into 0..31, so 32 reads channel 0 again.
    const float x = value.channels[channel & 31u];
    return std::isfinite(x) ? x : 0.0f;
}

std::uint32_t seven_segment_bits(float x)
{
    const double r = std::isfinite(x) ? std::floor(static_cast<double>(x) + 0.5) : 0.0;
    std::int32_t digit = checked_int32(r);
    // The clamp also keeps the table index within 0..9: 12 shows as 9, while -0.6 rounds to -1 and
    // shows the bar.
    digit = digit < -1 ? -1 : (digit > 9 ? 9 : digit);
    return digit < 0 ? minus_bar : digit_patterns[static_cast<std::size_t>(digit)];
}

std::uint32_t segment_ring_bits(float x)
{
    // Going through the unsigned form keeps the two's complement bits of a negative: -1 lights all
    // eight segments, 256 lights none.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(rounded_saturated(x)) & 0xFFu);
}

const char* instrument_type_name(e_instrument_type type)
{
    switch (type)
    {
    case e_instrument_type::none:
        return "None";
    case e_instrument_type::dial:
        return "Dial";
    case e_instrument_type::indicator:
        return "Indicator";
    case e_instrument_type::button:
        return "Button";
    case e_instrument_type::gauge:
        return "Gauge";
    case e_instrument_type::seven_segment:
        return "Seven Segment";
    case e_instrument_type::arrow_button:
        return "Arrow Button";
    case e_instrument_type::flip_switch:
        return "Flip Switch";
    case e_instrument_type::radial_segment:
        return "Radial Segment";
    case e_instrument_type::bar_segment:
        return "Bar Segment";
    }
    // Reached by values without a case, such as the older kinds 6, 7, 9 and 10.
    return "";
}

std::int32_t instrument_paint_slot(e_instrument_type type, float x, float y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return -1;
    if (type == e_instrument_type::bar_segment)
    {
        // The + 4 puts x = 0 at the start of slot 4: x = -0.03 gives floor(-2.4) + 4 = 1.
        const std::int32_t slot = checked_int32(std::floor(x / bar_slot_width)) + 4;
        return slot < 0 ? 0 : (slot > 7 ? 7 : slot);
    }
    if (type != e_instrument_type::radial_segment)
        return -1;
    if (x * x + y * y <= ring_centre * ring_centre)
        return 0;
    // The signed angle from the point's direction to +x.
    const float angle = -std::atan2(y, x);
    // The added half centres slot 0 on +x. The point (0, 1) has angle -pi/2, so floor(-2 + 0.5) =
    // -2, which the wrap below turns into 6.
    const std::int32_t slot = checked_int32(std::floor(angle / ring_full_turn * 8.0f + 0.5f));
    return ((slot % 8) + 8) % 8;
}

vx_string c_scene_vehicle_component_composite::instrument_data::shown_name() const
{
    if (name.length() > 0 || !is_button())
        return name;
    const bool toggles = type == e_instrument_type::flip_switch || mode == 1;
    return vx_string(toggles ? "Toggle Button" : "Push Button");
}

vx_string c_scene_vehicle_component_composite::instrument_data::value_text(std::int32_t detail,
                                                                           bool has_name) const
{
    // Stays empty for types that are neither dial, gauge nor button, and these then return no text
    // at all.
    std::string value;
    const bool reads_float = type == e_instrument_type::dial || type == e_instrument_type::gauge;
    if (reads_float)
        value = float_text(detail == 1 ? "%.2f" : "%f", val_float);
    else if (is_button())
        value = val_bool ? "<2>On" : "<3>Off";
    if (value.empty())
        return vx_string();
    if (detail == 1)
    {
        return vx_string(std::string_view((has_name ? "\n<1>" : "") + value));
    }
    return format_tooltip_line("Value", value, 0);
}
