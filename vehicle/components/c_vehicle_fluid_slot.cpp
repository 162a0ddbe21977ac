/*
 * Moves fluid between a network and a tank, or between two networks, as a request followed by a
 * grant. An exchange call first writes `demand` from the current pressures, then takes the `flow`
 * granted by the network step and sets it to 0, so that a grant is used once. What moves is one
 * fraction of each masked volume at the source, and temperature and radiation are mixed by amount
 * at the receiver. Both exchanges note the move in a `record` that has to arrive cleared, and
 * leave its signed total in `transferred`.
 */
#include "vehicle/components/c_vehicle_fluid_slot.h"

#include <algorithm>
#include <cmath>

namespace
{
// The types that give the height term in `pressure_at` its weight. A type left out still counts
// towards the fill through `vol_total`, but adds nothing for depth.
constexpr std::array<e_fluid_type, 7> liquids = {
    e_fluid_type::fresh_water, e_fluid_type::diesel, e_fluid_type::jet_fuel,        e_fluid_type::crude_oil,
    e_fluid_type::sea_water,   e_fluid_type::slurry, e_fluid_type::saturated_slurry};

// `type` must stay below 32, as a shift by the full width of the mask or more is undefined.
bool masked(std::uint32_t mask, std::uint32_t type)
{
    return ((mask >> type) & 1u) != 0;
}

// Temperature and radiation of `into` become the averages with `moved`, weighted by the two amounts.
void blend(c_fluid_contents& into, float into_weight, const c_fluid_contents& moved, float moved_weight)
{
    // Divides without a check, so each caller first tests that the two weights add up to more than
    // 0.001.
    const float sum = into_weight + moved_weight;
    into.temp = (into.temp * into_weight + moved.temp * moved_weight) / sum;
    into.rad = (into.rad * into_weight + moved.rad * moved_weight) / sum;
}

void read_finite(vx_archive& archive, vx_xml_node* element, const char* name, float& value,
                 float default_value)
{
    archive.serialise_float(element, name, value, default_value);
    // Checked on reading only, so that a stored NaN or infinity cannot spread from `demand` or
    // `flow` into the volumes.
    if (!archive.is_writing() && !std::isfinite(value))
    {
        value = default_value;
    }
}
} // namespace

// Squeezes any finite pressure between 0 and 1 so that differences stay bounded: 2 gives 1 - 1/4 =
// 0.75 and -2 gives -1/-4 = 0.25. Neither divisor can reach 0, since p + 2 is above 2 in the first
// branch and p - 2 is at most -2 in the second.
float fluid_soft_step(float p)
{
    return p > 0.0f ? 1.0f - 1.0f / (p + 2.0f) : -1.0f / (p - 2.0f);
}

float c_vehicle_fluid_slot::pressure_at(const vx_vec3& point) const
{
    if (network == nullptr)
    {
        return 0.0f;
    }
    const c_fluid_contents& contents = network->contents;
    // The fill term is 0 at half full and steepens towards both ends: 0.25 gives 2 - 4 = -2, 0.75
    // gives 4 - 2 = 2. The 0.001 floors stop a division by zero and hold it to -998 when empty and
    // 998 when full.
    const float f = contents.vol_total;
    const float fill =
        f <= 0.5f ? 2.0f - 1.0f / std::max(f, 0.001f) : 1.0f / std::max(1.0f - f, 0.001f) - 2.0f;
    float liquid = 0.0f;
    if (f > 0.0f)
    {
        for (e_fluid_type type : liquids)
        {
            liquid += contents.vol(type);
        }
        // Becomes the liquid share of the contents, so a half-liquid mix feels half the height
        // difference. An empty network skips this and keeps 0.
        liquid /= f;
    }
    return (network->level - point.y) * liquid + fill;
}

void c_vehicle_fluid_slot::exchange_with_tank(const vx_vec3& point, c_fluid_contents& tank, float limit,
                                              float tank_pressure, float valve, bool no_inflow,
                                              bool no_outflow, std::uint32_t mask, c_fluid_contents& record)
{
    if (network == nullptr)
    {
        return;
    }
    c_fluid_contents& net = network->contents;
    // Positive when the network presses harder than the tank. The halving keeps the request within
    // -0.5..0.5 before the valve scales it.
    const float l =
        std::clamp(fluid_soft_step(pressure_at(point)) - fluid_soft_step(tank_pressure), -1.0f, 1.0f) * 0.5f;
    const float v = std::clamp(valve, 0.0f, 1.0f);
    demand = ((no_inflow && l < 0.0f) || (no_outflow && l > 0.0f) ? 0.0f : l) * v;

    // The grant is cleared even if nothing can move below, so it never carries over to a later
    // call. The request above was worked out from the contents before this move.
    float m = flow;
    flow = 0.0f;
    const bool out_of_network = m > 0.0f && !(no_outflow && !no_inflow);
    const bool into_network = m < 0.0f && !(no_inflow && !no_outflow);
    if (out_of_network && net.vol_total > 0.0f)
    {
        const float e = net.vol_total;
        m = std::min(m, e);
        // `m` is already capped at the network's total, so the fraction cannot exceed 1. With 0.8
        // in the network, a grant of 0.2 and a limit of 0.1, each masked volume gives up 0.1 / 0.8
        // = 12.5%. Types outside the mask stay, so the total moved can be below the grant.
        const float q = std::min(limit, m) / e;
        record.temp = net.temp;
        record.rad = net.rad;
        for (std::uint32_t i = 0; i < fluid_type_count; ++i)
        {
            if (masked(mask, i))
            {
                const float moved = q * net.volumes[i];
                record.volumes[i] = moved;
                net.volumes[i] = std::max(0.0f, net.volumes[i] - moved);
                tank.volumes[i] = std::max(0.0f, tank.volumes[i] + moved);
            }
        }
        net.recompute_total();
        tank.recompute_total();
        record.recompute_total();
        if (tank.vol_total + record.vol_total > 0.001f)
        {
            blend(tank, tank.vol_total, record, record.vol_total);
        }
    }
    else if (into_network && tank.vol_total > 0.0f)
    {
        const float o = tank.vol_total;
        // All three values are negative, so the largest is the smallest move. A grant of -3
        // against a tank holding 2 becomes -1, and half of each masked volume moves.
        m = std::max({m, -o, -1.0f});
        const float q = -m / o;
        record.temp = tank.temp;
        record.rad = tank.rad;
        for (std::uint32_t i = 0; i < fluid_type_count; ++i)
        {
            if (masked(mask, i))
            {
                const float moved = q * tank.volumes[i];
                record.volumes[i] = -moved;
                net.volumes[i] = std::max(0.0f, net.volumes[i] + moved);
                tank.volumes[i] = std::max(0.0f, tank.volumes[i] - moved);
            }
        }
        net.recompute_total();
        tank.recompute_total();
        record.recompute_total();
        // `record.vol_total` is negative here, so subtracting it adds the moved amount, and its
        // negation below gives `blend` a positive weight.
        if (net.vol_total - record.vol_total > 0.001f)
        {
            blend(net, net.vol_total, record, -record.vol_total);
        }
    }
    transferred = record.vol_total;
}

float c_vehicle_fluid_slot::exchange_between(c_vehicle_fluid_slot& other, const vx_vec3& point,
                                             const vx_vec3& other_point, float pump_pressure, float valve,
                                             bool one_way, std::uint32_t mask, c_fluid_contents& record)
{
    // Two ports on one network have nothing to exchange. This return leaves `demand`, `flow` and
    // `transferred` of both ports as they were.
    if (network == nullptr || other.network == nullptr || network == other.network)
    {
        return 0.0f;
    }
    c_fluid_contents& na = network->contents;
    c_fluid_contents& nb = other.network->contents;
    const float ka = na.vol_total;
    const float kb = nb.vol_total;
    const float half = pump_pressure / 2.0f;
    // Half of the pump pressure is added on this side and half taken off the other, so a positive
    // pump pressure drives fluid out of this port's network.
    const float g = std::clamp(fluid_soft_step(half + pressure_at(point)) -
                                   fluid_soft_step(other.pressure_at(other_point) - half),
                               -1.0f, 1.0f) *
                    0.5f;
    const float v = std::clamp(valve, 0.0f, 1.0f);
    demand = (one_way && g < 0.0f ? 0.0f : g) * v;
    // The other port asks for the exact opposite, so one call per pair serves both ports.
    other.demand = -demand;

    const float h = flow;
    const float k = other.flow;
    flow = 0.0f;
    other.flow = 0.0f;
    float e = 0.0f;
    // Fluid moves only when the two grants have opposite signs, and then by the smaller size: 0.3
    // and -0.2 give 0.2, -0.3 and 0.2 give -0.2. Otherwise `e` stays 0 and both grants are lost.
    if (h > 0.0f && k < 0.0f)
    {
        e = std::min(h, -k);
    }
    else if (h < 0.0f && k > 0.0f)
    {
        e = std::max(h, -k);
    }

    // Moves the fraction of each masked volume of `from` into `to`; `sign` is that of the record.
    const auto walk = [&](c_fluid_contents& from, c_fluid_contents& to, float fraction, float sign)
    {
        record.temp = from.temp;
        record.rad = from.rad;
        // Both totals are rebuilt in the loop over all types, the unmasked ones included. The
        // fraction was computed by the caller beforehand, so resetting them here does not disturb
        // it.
        from.vol_total = 0.0f;
        to.vol_total = 0.0f;
        for (std::uint32_t i = 0; i < fluid_type_count; ++i)
        {
            if (masked(mask, i))
            {
                const float moved = fraction * from.volumes[i];
                record.volumes[i] = sign * moved;
                record.vol_total += sign * moved;
                from.volumes[i] = std::max(0.0f, from.volumes[i] - moved);
                to.volumes[i] = std::max(0.0f, to.volumes[i] + moved);
            }
            from.vol_total += from.volumes[i];
            to.vol_total += to.volumes[i];
        }
        const float moved_total = sign * record.vol_total;
        if (to.vol_total + moved_total > 0.001f)
        {
            blend(to, to.vol_total, record, moved_total);
        }
        else
        {
            // Too little fluid to weigh, so the receiver takes the source's values instead of
            // dividing by a sum near zero.
            to.temp = record.temp;
            to.rad = record.rad;
        }
    };
    if (e > 0.0f && ka > 0.0f)
    {
        walk(na, nb, std::min(ka, e) / ka, 1.0f);
    }
    else if (e < 0.0f && !one_way && kb > 0.0f)
    {
        // With `one_way` a backward grant moves nothing, although it was already consumed above.
        walk(nb, na, std::min(-e, kb) / kb, -1.0f);
    }
    transferred = record.vol_total;
    other.transferred = -record.vol_total;
    return -record.vol_total;
}

void c_vehicle_fluid_slot::serialise(vx_archive& archive, vx_xml_node* element)
{
    archive.serialise_u32(element, "editor_connected", editor_connected, 0);
    read_finite(archive, element, "demand", demand, 0.0f);
    read_finite(archive, element, "flow", flow, 0.0f);
}

// A port that is already a member is left untouched, its `network` pointer included.
void c_vehicle_fluid_network::add_slot(c_vehicle_fluid_slot* port)
{
    if (port == nullptr || slots.contains(port))
    {
        return;
    }
    slots.push_back(port);
    port->network = this;
}
