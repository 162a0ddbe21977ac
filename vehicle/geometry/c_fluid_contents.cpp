/*
 * Keeps the volumes of a fluid mix: sums and clears them, turns water into steam and back around a
 * temp of 100, and loads or saves them. vol_total is a stored sum that boil_condense reads but
 * does not update, so it lags behind the volumes until recompute_total runs.
 */
#include "vehicle/geometry/c_fluid_contents.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

std::uint32_t fluid_type_name_text(e_fluid_type type)
{
    // Indexed by enum value, so the order must follow e_fluid_type. The unsigned cast below turns
    // negative values into large ones, which also yield 0.
    static constexpr std::array<std::uint32_t, fluid_type_count> texts = {1677, 1021, 1022, 2224, 2225,
                                                                          1023, 1678, 2227, 2375, 2376};
    const auto index = static_cast<std::uint32_t>(type);
    return index < fluid_type_count ? texts[index] : 0;
}

bool fluid_type_is_liquid(e_fluid_type type)
{
    switch (type)
    {
    case e_fluid_type::fresh_water:
    case e_fluid_type::diesel:
    case e_fluid_type::jet_fuel:
    case e_fluid_type::crude_oil:
    case e_fluid_type::sea_water:
    case e_fluid_type::slurry:
    case e_fluid_type::saturated_slurry:
        return true;
    default:
        return false;
    }
}

void c_fluid_contents::recompute_total()
{
    vol_total = 0.0f;
    for (float volume : volumes)
    {
        vol_total += volume;
    }
}

void c_fluid_contents::clear_volumes()
{
    vol_total = 0.0f;
    volumes.fill(0.0f);
}

void c_fluid_contents::boil_condense(float rate, float capacity, float limit)
{
    float& fresh = vol(e_fluid_type::fresh_water);
    float& sea = vol(e_fluid_type::sea_water);
    float& steam = vol(e_fluid_type::steam);
    if (temp >= 100.0f)
    {
        const float water = fresh + sea;
        if (water <= 0.0f)
        {
            return;
        }
        // The tightest of steam room, water present and excess heat sets the amount; the outer max
        // keeps a negative room from reversing the flow.
        const float boiled = std::max(0.0f, std::min({limit - 0.1f * steam, water, (temp - 100.0f) * rate}));
        steam += boiled;
        // One unit of water makes 100 of steam, drawn from fresh and sea by share: with fresh 3,
        // sea 1 and boiled 2, used is 0.02, so fresh loses 0.015 and sea 0.005.
        const float used = boiled * 0.01f;
        fresh = std::max(0.0f, fresh - used * fresh / water);
        sea = std::max(0.0f, sea - used * sea / water);
        if (vol_total > 0.0f)
        {
            temp -= boiled / vol_total * 0.01f;
        }
        return;
    }
    if (steam <= 0.0f)
    {
        return;
    }
    const float condensed =
        std::max(0.0f, std::min({capacity - fresh - sea, 0.1f * steam, (100.0f - temp) * rate}));
    steam = std::max(0.0f, steam - condensed);
    // Steam returns as fresh water only, even if sea water was boiled.
    fresh += condensed * 0.01f;
    if (vol_total > 0.0f)
    {
        temp += condensed / vol_total * 0.01f;
    }
}

void c_fluid_contents::serialise(vx_archive& archive, vx_xml_node* element)
{
    const auto volume = [&](const char* name, float& value)
    {
        archive.serialise_float(element, name, value, 0.0f);
        if (!archive.is_writing() && !(std::isfinite(value) && value >= 0.0f))
        {
            value = 0.0f;
        }
    };
    volume("vol_total", vol_total);
    archive.serialise_float(element, "temp", temp, 0.0f);
    // Unlike a volume, a negative temp is kept; only a non-finite one is replaced.
    if (!archive.is_writing() && !std::isfinite(temp))
    {
        temp = 20.0f;
    }
    volume("rad", rad);
    for (std::uint32_t i = 0; i < fluid_type_count; ++i)
    {
        // Room for "vol_", up to three digits and the terminator.
        char name[8];
        std::snprintf(name, sizeof(name), "vol_%u", i);
        volume(name, volumes[i]);
    }
}
