// The steam kinds that make and move heat: boilers boil their feed water with heat from a hot
// loop, condensers cool steam back into water, and fireboxes, oil burners and electric heaters
// warm their water jackets.
#include "definitions/c_component_definition.h"
#include "engine/core/math/finite_or.h"
#include "engine/core/math/noise.h"
#include "vehicle/bodies/c_vehicle_machine_islands.h"
#include "vehicle/components/c_scene_vehicle_component_steam.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/vehicle_particle_emitter.h"
#include "vehicle/components/vehicle_particle_sink.h"
#include "vehicle/components/vehicle_world_layers.h"

#include <algorithm>
#include <cmath>

namespace
{

using sk = e_steam_component_type;

constexpr std::int32_t steam_explosion_effect = 14;
constexpr std::int32_t steam_leak_effect = 26;
constexpr float steam_burst_hearing = 200.0f;
constexpr std::uint32_t steam_fresh_mask = 1u << static_cast<std::uint32_t>(e_fluid_type::fresh_water);
constexpr std::uint32_t steam_diesel_mask = 1u << static_cast<std::uint32_t>(e_fluid_type::diesel);
constexpr std::uint32_t steam_only_mask = 1u << static_cast<std::uint32_t>(e_fluid_type::steam);

// Both settings have to be on: with either off, boilers take no over-pressure harm and burners
// don't catch fire from damage.
bool steam_harmful(const c_vehicle_tick_context& context)
{
    return context.settings.engine_overheating && context.settings.vehicle_damage;
}

// Fresh water, diesel, jet fuel, oil and sea water while the total is above 0.
float steam_liquids(const c_fluid_contents& c)
{
    // Written as a negated comparison so that a total that is not a number also reads 0. The test
    // uses the stored total, so that has to be recomputed after volumes change.
    if (!(c.vol_total > 0.0f))
        return 0.0f;
    using t = e_fluid_type;
    return c.vol(t::fresh_water) + c.vol(t::diesel) + c.vol(t::jet_fuel) + c.vol(t::crude_oil) +
           c.vol(t::sea_water);
}

// The two temperatures move toward each other, each by the other side's share of the volume.
void steam_trade_heat(float& a, float& b, float volume_a, float volume_b, float k)
{
    // Steam is left out of this sum when callers pass only the liquids. The shares keep heat
    // balanced: 100 and 20 degrees with volumes 1 and 3 and k 0.1 become 94 and 22, so the small
    // side loses 1 x 6 and the large side gains 3 x 2.
    const float sum = volume_a + volume_b;
    if (!(sum > 0.001f))
        return;
    // Both old values are kept because the second line would otherwise work from the already
    // changed first temperature and the heat would no longer balance.
    const float old_a = a;
    const float old_b = b;
    a = finite_or(old_a + (old_b - old_a) * k * volume_b / sum, old_a);
    b = finite_or(old_b + (old_a - old_b) * k * volume_a / sum, old_b);
}

// Full heating up to 200 degrees, falling evenly to none at 600: 400 degrees gives 0.5. This is
// what stops a burner from heating itself without end.
float steam_heat_gain(float temperature)
{
    return std::clamp((600.0f - temperature) / 400.0f, 0.0f, 1.0f);
}

} // namespace

void steam_tank_exchange(c_vehicle_fluid_slot& port, const vx_vec3& point, c_fluid_contents& contents,
                         float limit, float tank_pressure, float valve, bool in_only, bool out_only,
                         std::uint32_t mask)
{
    if (!port.is_linked())
        return;
    // The exchange needs a record to write to; this one is dropped, so callers learn the result
    // only from the changed contents.
    c_fluid_contents record;
    record.init();
    port.exchange_with_tank(point, contents, std::max(0.0f, finite_or_zero(limit)),
                            finite_or_zero(tank_pressure), valve, in_only, out_only, mask, record);
}

void c_scene_vehicle_component_steam::simulate_tick(c_vehicle_tick_context& context)
{
    // A part without a definition reads kind 0 and so runs as a boiler. Values outside the
    // enumeration fall to the default and do nothing.
    switch (static_cast<sk>(steam_kind()))
    {
    case sk::boiler:
        step_boiler(context);
        break;
    case sk::condenser:
        step_condenser(context);
        break;
    case sk::firebox:
    case sk::electric_heater:
    case sk::oil_burner:
        step_burner(context);
        break;
    case sk::turbine:
        step_turbine(context);
        break;
    case sk::piston:
        step_piston();
        break;
    case sk::locomotive_cylinders:
        step_cylinders();
        break;
    case sk::hopper:
        step_hopper(context);
        break;
    case sk::storage_bin:
        step_storage_bin(context);
        break;
    case sk::smelter:
        step_smelter(context);
        break;
    case sk::ore_dispenser:
        step_dispenser(context);
        break;
    case sk::drill:
        step_drill(context);
        break;
    default:
        break;
    }
}

float c_scene_vehicle_component_steam::follow_ambient(c_vehicle_tick_context& context)
{
    // The world is asked for its temperature only every 16th tick, but the blend advances on every
    // call, so callers should call this once per tick to keep its pace.
    if ((context.game_tick & 15u) == 0 && context.world_layers != nullptr)
    {
        const float ambient =
            context.world_layers->temperature_at(tick_context_world_position(context, voxel_position));
        if (std::isfinite(ambient))
            smoothed_temperature.set_target(ambient);
    }
    smoothed_temperature.update();
    return finite_or(smoothed_temperature.get(), 20.0f);
}

void c_scene_vehicle_component_steam::pass_through_loop(const vx_vec3& point, float valve)
{
    c_vehicle_fluid_slot& a = fluid_inputs[0];
    c_vehicle_fluid_slot& b = fluid_inputs[1];
    // With just one end linked there is no through flow, so the loop keeps its contents.
    if (!a.is_linked() || !b.is_linked())
        return;
    c_fluid_contents& pipe = contained_volume_secondary;
    const float v = voxel_count();
    const float p1 = a.pressure_at(point) * 0.9f;
    const float p2 = b.pressure_at(point) * 0.9f;
    // Equal pressures count as not forward, which makes the second port the high side.
    const bool forward = p1 > p2;
    c_vehicle_fluid_slot& high_side = forward ? a : b;
    c_vehicle_fluid_slot& low_side = forward ? b : a;
    // Each port is given the other port's pressure as the tank's. With networks at 10 and 5 the
    // scaled values are 9 and 4.5: the high side meets a tank at 4.5, then the low side meets it
    // at 9, which drives the loop from high to low.
    steam_tank_exchange(high_side, point, pipe, v - pipe.vol_total, forward ? p2 : p1, valve, false, false,
                        fluid_type_mask_all);
    // The room and the valve are read again here, after the first exchange has changed the pipe.
    // The valve grows with what the pipe holds, so an empty pipe gives 0.
    steam_tank_exchange(low_side, point, pipe, v - pipe.vol_total, forward ? p1 : p2,
                        pipe.vol_total * 0.5f * valve, false, false, fluid_type_mask_all);
}

void c_scene_vehicle_component_steam::step_boiler(c_vehicle_tick_context& context)
{
    const vx_vec3 point = local_point();
    // The nominal tank size is a tenth of the voxel count: 24 voxels give 2.4.
    const float c = voxel_count() * 0.1f;
    // Damage 10 already counts as total: d is 1 and h is 0, which shuts the loop's valve and stops
    // the heat trade. Both are fixed here, so damage taken later in this tick counts from the next
    // one.
    const float d = std::clamp(static_cast<float>(damage) * 0.1f, 0.0f, 1.0f);
    const float h = 1.0f - d;
    c_fluid_contents& boiler = contained_volume;
    c_fluid_contents& loop = contained_volume_secondary;
    // The level and temperature outputs are written before the exchanges, so they show the state
    // the previous tick left.
    output_measure.value = steam_liquids(boiler) * 10.0f;
    output_measure_2.value = boiler.temp;
    pass_through_loop(point, h);
    const float steam = boiler.vol(e_fluid_type::steam);
    // Pressure passes the burst limit of 10 once steam exceeds four times c; for 24 voxels that is
    // above 9.6. A size of 0 reads as no pressure instead of dividing by zero.
    const float pressure = c > 0.0f ? finite_or_zero(steam * 2.5f / c) : 0.0f;
    output_measure_3.value = pressure;
    if (pressure > burst_pressure && steam_harmful(context))
    {
        // The first over-pressure tick does harm at once. An undamaged boiler bursts for 10
        // damage; a damaged one gains 1 each time the beat comes round.
        if (explosion_beat == 0)
        {
            if (damage > 0)
                set_clamped_level(damage + 1);
            else
                burst(context);
        }
        // The beat moves only while the pressure is too high, so a drop in pressure pauses the
        // count and does not restart it.
        explosion_beat = (explosion_beat + 1) % burst_period;
    }
    // Only the water already inside limits the feed; steam takes up none of this room.
    steam_tank_exchange(fluid_inputs[2], point, boiler, c - boiler.vol(e_fluid_type::fresh_water), 0.0f, 1.0f,
                        true, false, steam_fresh_mask);
    steam_trade_heat(boiler.temp, loop.temp, steam_liquids(boiler), steam_liquids(loop), h * 0.1f);
    // Boiling follows the heat trade so that it works with this tick's temperature, and the total
    // is recomputed before the leak and the outlet use the contents.
    boiler.boil_condense(0.001f, c, c);
    boiler.recompute_total();
    if (d > 0.0f)
        leak(context, d);
    // The outlet uses the pressure measured before boiling and leaking. It comes after the leak,
    // so lost steam can't also be delivered.
    steam_tank_exchange(fluid_inputs[3], point, boiler, c - boiler.vol(e_fluid_type::fresh_water), pressure,
                        1.0f, false, true, steam_only_mask);
    const float ambient = follow_ambient(context);
    boiler.temp = finite_or(boiler.temp + (ambient - boiler.temp) * 0.0001f, 20.0f);
    loop.temp = finite_or(loop.temp + (ambient - loop.temp) * 0.0001f, 20.0f);
}

void c_scene_vehicle_component_steam::burst(c_vehicle_tick_context& context)
{
    const vx_vec3d world = tick_context_world_position(context, voxel_position);
    if (context.particles != nullptr)
    {
        // The effect's size is 1 at 24 voxels and grows more slowly than the part does.
        const float size = std::pow(voxel_count() / 24.0f, 0.6f);
        context.particles->emit_once(steam_explosion_effect, world,
                                     tick_context_world_velocity(context, voxel_position), 0.5f, size);
    }
    if (context.world_layers != nullptr)
        context.world_layers->add_noise_point(world, steam_burst_hearing);
    // step_boiler calls this only at damage 0, so the result is 10, enough to close the loop and
    // make the leak run at its full rate.
    set_clamped_level(damage + 10);
}

void c_scene_vehicle_component_steam::leak(c_vehicle_tick_context& context, float fraction)
{
    float& steam = contained_volume.vol(e_fluid_type::steam);
    // At damage 5 the fraction is 0.5 and 5% of the steam goes each tick; at 10 or more it is 10%.
    const float lost = steam * fraction * 0.1f;
    steam -= lost;
    contained_volume.recompute_total();
    // The steam is taken before this return, so the loss is the same whether or not the effect is
    // drawn.
    if (context.particles == nullptr || context.particles->reduced_effects())
        return;
    // The emitter is kept between ticks and replaced only when it is gone, has ended or is of
    // another kind.
    if (leak_emitter == nullptr || !leak_emitter->alive() || leak_emitter->kind() != steam_leak_effect)
        leak_emitter = context.particles->create_emitter(steam_leak_effect);
    if (leak_emitter == nullptr)
        return;
    const vx_vec3 velocity = tick_context_world_velocity(context, voxel_position);
    // The point is set back by a sixtieth of the velocity, against the part's motion.
    const vx_vec3d at = tick_context_world_position(context, voxel_position) -
                        vx_vec3d{velocity.x / 60.0, velocity.y / 60.0, velocity.z / 60.0};
    const vx_vec3i mirror = definition != nullptr ? definition->get_mirror_scale() : vx_vec3i{1, 1, 1};
    const auto axis = [&](const vx_vec3i& unit)
    {
        // The mirrored unit axis is turned by the part's orientation and cut to a quarter length,
        // so the plume follows how the part is placed.
        const vx_vec3i turned = vx_mat3i_transform(orientation, unit);
        return vx_vec3{0.25f * static_cast<float>(turned.x), 0.25f * static_cast<float>(turned.y),
                       0.25f * static_cast<float>(turned.z)};
    };
    const vx_vec3 axis_a = axis({mirror.x, 0, 0});
    const vx_vec3 axis_b = axis({0, mirror.y, 0});
    leak_emitter->emit(at, velocity, axis_a, axis_b, lost * 0.1f, lost * 0.1f, 0.25f, 0.0f, 0.0f);
}

void c_scene_vehicle_component_steam::step_condenser(c_vehicle_tick_context& context)
{
    const vx_vec3 point = local_point();
    const float c = voxel_count() * 0.1f;
    const float h = 1.0f - std::clamp(static_cast<float>(damage) * 0.1f, 0.0f, 1.0f);
    c_fluid_contents& inner = contained_volume;
    c_fluid_contents& loop = contained_volume_secondary;
    output_measure.value = steam_liquids(inner) * 10.0f;
    output_measure_2.value = inner.temp;
    pass_through_loop(point, h);
    // Both pressures are read before either exchange, so drawing steam in can't change the
    // pressure the water outlet is given.
    const float q3 = fluid_inputs[2].pressure_at(point);
    const float q4 = fluid_inputs[3].pressure_at(point);
    // Here everything in the tank uses up room, unlike the boiler's feed, so a tank full of water
    // takes no more steam.
    steam_tank_exchange(fluid_inputs[2], point, inner, c - inner.vol_total, q4, 1.0f, true, false,
                        steam_only_mask);
    // The whole inner volume counts, steam included. With liquids alone, a tank holding just steam
    // would weigh 0: it would cool while the loop gained nothing.
    steam_trade_heat(inner.temp, loop.temp, inner.vol_total, steam_liquids(loop), h * 0.1f);
    inner.boil_condense(0.001f, c, c);
    inner.recompute_total();
    steam_tank_exchange(fluid_inputs[3], point, inner, c - inner.vol_total, q3, 1.0f, false, true,
                        steam_fresh_mask);
    const float ambient = follow_ambient(context);
    inner.temp = finite_or(inner.temp + (ambient - inner.temp) * 0.0001f, 20.0f);
    loop.temp = finite_or(loop.temp + (ambient - loop.temp) * 0.0001f, 20.0f);
}

void c_scene_vehicle_component_steam::burn_down()
{
    // The count stands still while the switch is on, so a burner lit and then switched off still
    // has its full 3600 ticks to run.
    if (!on_off_input.value && ignition_counter > 0)
        --ignition_counter;
}

float c_scene_vehicle_component_steam::breathe(float amount, float hot)
{
    // An amount of 0 returns early, which also keeps the divisions below from dividing by zero.
    if (!(amount > 0.0f) || !fluid_inputs[2].is_linked() || !fluid_inputs[3].is_linked())
        return 0.0f;
    const vx_vec3 point = local_point();
    c_fluid_contents air;
    air.init();
    // The low tank pressure favours drawing in, and the high one used for the smoke favours
    // pushing out. Both tanks are temporary, so whatever is left in them is dropped.
    steam_tank_exchange(fluid_inputs[2], point, air, amount, -10.0f, 1.0f, true, false, fluid_type_mask_all);
    const float taken = std::clamp(finite_or_zero(air.vol_total / amount), 0.0f, 1.0f);
    const float exhaust = amount * taken;
    if (!(exhaust > 0.0f))
        return 0.0f;
    c_fluid_contents smoke;
    smoke.init();
    smoke.vol(e_fluid_type::exhaust) = exhaust;
    smoke.vol_total = exhaust;
    smoke.temp = hot;
    steam_tank_exchange(fluid_inputs[3], point, smoke, exhaust, 10.0f, 1.0f, false, true,
                        fluid_type_mask_all);
    const float left = std::clamp(finite_or_zero((exhaust - smoke.vol_total) / exhaust), 0.0f, 1.0f);
    // If three quarters of the air came in and four fifths of the exhaust got out, the result is
    // 0.6. A blocked intake or chimney gives 0 and stops the burn.
    return taken * left;
}

float c_scene_vehicle_component_steam::step_firebox(c_vehicle_tick_context& context)
{
    const bool endless = context.settings.infinite_fuel;
    std::int32_t* coal = ore_island != nullptr ? &ore_island->amounts[0] : nullptr;
    const float capacity = ore_island != nullptr ? static_cast<float>(ore_island->capacity) : 0.0f;
    coal_render_level = coal != nullptr && capacity > 0.0f ? static_cast<float>(*coal) / capacity : 0.0f;
    output_measure.value = coal != nullptr ? static_cast<float>(*coal) : 0.0f;
    output_measure_2.value = temperature;
    burn_down();
    // Lighting costs a piece of its own, apart from the one that refills coal_life below: a cold,
    // empty firebox with two pieces uses both in this tick.
    if (on_off_input.value && ignition_counter == 0 && (endless || (coal != nullptr && *coal > 0)))
    {
        if (!endless)
            --*coal;
        ignition_counter = ignition_ticks;
    }
    if (endless)
        coal_render_level = 1.0f;
    const bool lit = ignition_counter != 0 || temperature > 150.0f;
    if (coal_life <= 0.0f && lit && ore_island != nullptr && (endless || *coal > 0))
    {
        if (!endless)
            --*coal;
        coal_life += 1.0f;
    }
    if (coal_life > 0.0f && lit)
    {
        // At 24 voxels and up to 200 degrees the rate is 0.00048: a piece lasts about 2080 ticks
        // with full air and warms by 0.096 degrees a tick. Poor air slows fuel use and heating
        // alike.
        float rate = steam_heat_gain(temperature) * 0.00002f * voxel_count();
        if (!endless)
        {
            rate *= breathe(rate * 20.0f, temperature);
            coal_life = std::max(0.0f, coal_life - rate);
        }
        temperature += rate * 200.0f;
    }
    burning = lit;
    return std::clamp(static_cast<float>(damage) * 0.1f, 0.0f, 1.0f) * 0.7f;
}

float c_scene_vehicle_component_steam::step_oil_burner(c_vehicle_tick_context& context)
{
    const bool endless = context.settings.infinite_fuel;
    const float c = voxel_count() * 0.1f;
    const float d = std::clamp(static_cast<float>(damage) * 0.1f, 0.0f, 1.0f);
    c_fluid_contents& tank = contained_volume_secondary;
    float& diesel = tank.vol(e_fluid_type::diesel);
    burn_down();
    steam_tank_exchange(fluid_inputs[4], local_point(), tank, c - tank.vol_total, -10.0f, 1.0f, true, false,
                        steam_diesel_mask);
    tank.recompute_total();
    if (on_off_input.value && ignition_counter == 0 && (endless || diesel > 0.0005f))
    {
        if (!endless)
            diesel -= 0.0005f;
        ignition_counter = ignition_ticks;
    }
    float fuel = std::min(0.001f, diesel);
    const bool has_fuel = endless || fuel > 0.0f;
    // Without a flame the cooling factor is at least 0.3; a burning one uses the damage alone, so
    // an intact burner cools more slowly while lit.
    float a = std::clamp(std::max(d, 0.3f), 0.0f, 1.0f);
    const bool lit = ignition_counter != 0 || temperature > 210.0f;
    if (lit && has_fuel)
    {
        if (!endless)
        {
            fuel *= breathe(2.0f * fuel, temperature);
            diesel = std::max(0.0f, diesel - fuel);
        }
        // With full air and 0.001 of diesel this adds 0.6 degrees a tick up to 200 degrees.
        temperature += steam_heat_gain(temperature) * std::max(0.0f, fuel) * 2000.0f * 0.3f;
        a = d;
    }
    tank.recompute_total();
    output_measure.value = diesel * 10.0f;
    output_measure_2.value = temperature;
    burning = lit && has_fuel;
    return a;
}

float c_scene_vehicle_component_steam::step_electric_heater(c_vehicle_tick_context& context)
{
    burning = on_off_input.value;
    if (burning)
    {
        const float served = input_electric.draw_power(context.settings, 1.5f);
        if (served > 0.0f)
            temperature += steam_heat_gain(temperature) * 0.01f * voxel_count() * served;
    }
    output_measure.value = temperature;
    return std::clamp(static_cast<float>(damage) * 0.1f, 0.0f, 1.0f);
}

void c_scene_vehicle_component_steam::step_burner(c_vehicle_tick_context& context)
{
    if (!fire && steam_harmful(context) && damage > 1)
        fire = true;
    const vx_vec3 point = local_point();
    const float c = voxel_count() * 0.1f;
    c_fluid_contents& jacket = contained_volume;
    if (fluid_inputs[0].is_linked() && fluid_inputs[1].is_linked())
    {
        // Heat drives the water round without a pump. At 100 degrees the boost is 5, so two
        // networks at pressure 10 read 14 and 4 and the flow runs from the first port to the
        // second.
        const float boost = std::clamp((temperature - 50.0f) / 10.0f, 0.0f, 10.0f);
        const float r1 = fluid_inputs[0].pressure_at(point) * 0.9f + boost;
        const float r2 = fluid_inputs[1].pressure_at(point) * 0.9f - boost;
        const bool forward = r1 > r2;
        steam_tank_exchange(forward ? fluid_inputs[0] : fluid_inputs[1], point, jacket, c - jacket.vol_total,
                            forward ? r2 : r1, 1.0f, false, false, fluid_type_mask_all);
        steam_tank_exchange(forward ? fluid_inputs[1] : fluid_inputs[0], point, jacket, c - jacket.vol_total,
                            forward ? r1 : r2, 0.5f, false, false, fluid_type_mask_all);
    }
    float a = 0.0f;
    switch (static_cast<sk>(steam_kind()))
    {
    case sk::firebox:
        a = step_firebox(context);
        break;
    case sk::oil_burner:
        a = step_oil_burner(context);
        break;
    default:
        a = step_electric_heater(context);
        break;
    }
    temperature = finite_or(temperature, 20.0f);
    glow = std::clamp((temperature - 100.0f) / 150.0f, 0.0f, 1.0f);
    const vx_vec3d world = tick_context_world_position(context, voxel_position);
    if (heat_source == nullptr && context.world_layers != nullptr)
        heat_source = context.world_layers->add_heat_source();
    if (heat_source != nullptr && temperature > 100.0f)
    {
        heat_source->set(0, world, 5.0f, glow);
        heat_source->set_temperature(temperature * 0.25f);
        fire_flicker =
            0.75f + 0.0625f * gradient_noise_2d_seed0({4, 4}, static_cast<float>(context.game_tick), 1.0f);
    }
    if (steam_sound.is_bound())
    {
        steam_sound.set_playing(burning, world);
        steam_sound.set_levels(glow, 1.0f, glow);
    }
    const float ambient = follow_ambient(context);
    // The share lost each tick runs from 0.001 at factor 0 to 0.01 at factor 1.
    temperature = finite_or(temperature + (ambient - temperature) * (a * 0.009f + 0.001f), 20.0f);
    const float v = jacket.vol_total;
    if (v > 0.1f)
    {
        // The burner's body counts as a volume of 400. With 2.4 of water at 20 degrees and a body
        // at 200, the water gains about 1.79 degrees and the body loses about 0.011. Both old
        // values are saved so each side uses the same difference.
        const float t = temperature;
        const float w = jacket.temp;
        temperature = finite_or(t + v / (v + 400.0f) * 0.01f * (w - t), t);
        jacket.temp = finite_or(w + 400.0f / (v + 400.0f) * 0.01f * (t - w), w);
    }
}
