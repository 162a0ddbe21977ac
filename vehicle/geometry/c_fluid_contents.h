#pragma once
// c_fluid_contents: a body of fluid: the total, temperature and radiation, and one volume per fluid
// type. The head of a fluid network, a compartment and a component tank.
//
// Record (run-time state): "vol_total", "temp", "rad", "vol_0".."vol_9", each f32 omitted when 0.
// Read values are made safe: a negative or non-finite volume or radiation reads 0, a non-finite
// temperature 20.

#include "engine/serialise/vx_archive.h"

#include <array>
#include <cstdint>

enum class e_fluid_type : std::int32_t
{
    fresh_water = 0,
    diesel = 1,
    jet_fuel = 2,
    air = 3,
    exhaust = 4,
    crude_oil = 5,
    sea_water = 6,
    steam = 7,
    slurry = 8,
    saturated_slurry = 9,
};

inline constexpr std::uint32_t fluid_type_count = 10;
// Every fluid type's bit.
inline constexpr std::uint32_t fluid_type_mask_all = (1u << fluid_type_count) - 1;

// Text table id of a fluid type's name; 0 for a value outside 0..9.
[[nodiscard]] std::uint32_t fluid_type_name_text(e_fluid_type type);
// True for the types that count as liquid in the pressure term.
[[nodiscard]] bool fluid_type_is_liquid(e_fluid_type type);

class c_fluid_contents
{
public:
    // Every volume and `rad` 0, `temp` 20.
    void init() { *this = {}; }
    // `vol_total` = the sum of the ten volumes.
    void recompute_total();
    // `vol_total` and the volumes 0; `temp` and `rad` kept.
    void clear_volumes();
    // Steam: at 100 degrees and above fresh and sea water boil into steam (one unit of water gives
    // 100 of steam), below it steam condenses into fresh water. `vol_total` is not recomputed; the
    // temperature changes only while it is above 0.
    void boil_condense(float rate, float capacity, float limit);

    [[nodiscard]] float& vol(e_fluid_type type) { return volumes[static_cast<std::uint32_t>(type)]; }
    [[nodiscard]] float vol(e_fluid_type type) const { return volumes[static_cast<std::uint32_t>(type)]; }

    void serialise(vx_archive& archive, vx_xml_node* element);

    float vol_total = 0.0f;
    float temp = 20.0f;
    float rad = 0.0f;
    std::array<float, fluid_type_count> volumes{};
};

inline void fluid_contents_init(c_fluid_contents& contents)
{
    contents.init();
}
