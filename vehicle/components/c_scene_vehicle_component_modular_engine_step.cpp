// The modular engine pieces' steps: cylinders burn, clutches hand the crank's speed to a shaft,
// belt accessories trade speed with the crank, intakes, exhausts and coolant manifolds move fluid.
#include "definitions/c_component_definition.h"
#include "engine/core/math/finite_or.h"
#include "vehicle/bodies/c_vehicle_machine_islands.h"
#include "vehicle/components/c_scene_vehicle_component_modular_engine.h"
#include "vehicle/components/c_vehicle_link_network.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/vehicle_particle_sink.h"

#include <algorithm>
#include <cmath>

namespace
{

// The particle kind of the explosion effect.
constexpr std::int32_t modular_explosion_effect = 14;

using mk = e_engine_module_type;

// Overheating damage, fire and the coolant event all depend on this, so switching off either
// setting stops all three.
bool harmful(const c_vehicle_tick_context& context)
{
    return context.settings.engine_overheating && context.settings.vehicle_damage;
}

float clamp01(float value)
{
    // The finite test has to come first, because std::clamp hands a NaN back unchanged.
    return std::clamp(finite_or_zero(value), 0.0f, 1.0f);
}

// Every volume finite and not below 0, the total their sum.
void keep_finite(c_fluid_contents& contents)
{
    for (float& v : contents.volumes)
        v = std::isfinite(v) && v > 0.0f ? v : 0.0f;
    contents.temp = finite_or(contents.temp, 20.0f);
    contents.recompute_total();
}

float liquid_volume(const c_fluid_contents& c)
{
    using t = e_fluid_type;
    // Air and exhaust are left out, so gas in the circuit does not thin the share that
    // engine_coolant_alarm works out.
    return c.vol(t::fresh_water) + c.vol(t::diesel) + c.vol(t::jet_fuel) + c.vol(t::crude_oil) +
           c.vol(t::sea_water) + c.vol(t::slurry) + c.vol(t::saturated_slurry);
}

} // namespace

bool engine_coolant_alarm(const c_fluid_contents& coolant)
{
    const float liquid = liquid_volume(coolant);
    const float water = coolant.vol(e_fluid_type::fresh_water) + coolant.vol(e_fluid_type::sea_water);
    // True when over a fifth of the liquid is not water: 7 of water in 10 gives 0.3 and alarms, 9
    // in 10 gives 0.1 and does not. The first test also avoids dividing by zero when there is no
    // liquid.
    return liquid > 0.0f && (liquid - water) / liquid > 0.2f;
}

// Sends the piece to the step for its kind. Kinds without a case do nothing here, though some of
// them, such as the crankshaft, still publish a value in post_tick.
void c_scene_vehicle_component_modular_engine::simulate_tick(c_vehicle_tick_context& context)
{
    switch (static_cast<mk>(kind()))
    {
    case mk::cylinder:
    case mk::cylinder_medium:
    case mk::cylinder_large:
        step_cylinder(context);
        break;
    case mk::clutch:
    case mk::clutch_medium:
    case mk::clutch_large:
        step_clutch();
        break;
    case mk::alternator:
        step_alternator(context);
        break;
    case mk::fluid_pump:
        step_fluid_pump();
        break;
    case mk::starter:
        step_starter(context);
        break;
    case mk::coolant_manifold:
        step_coolant_manifold();
        break;
    case mk::fuel_intake:
        step_intake(false);
        break;
    case mk::air_intake:
        step_intake(true);
        break;
    case mk::exhaust_straight:
    case mk::exhaust_corner:
    case mk::exhaust_two_port:
        step_exhaust();
        break;
    case mk::temperature_sensor:
        // Without an engine island the sensor's output keeps its previous value.
        if (engine_island != nullptr)
            output_f32.value = engine_island->temp;
        break;
    default:
        break;
    }
}

// Pulls the crank and the accessory towards a common speed, k being the share of the gap closed.
// Each side moves by the other's weight, so inertia times speed summed over both stays the same.
// With i 3, a 1, r 10, w 2 and k 1, both end at 8; with k 0.5 they end at 9 and 5. Callers must
// have checked engine_island.
void c_scene_vehicle_component_modular_engine::belt_couple(float k)
{
    c_vehicle_engine_island& e = *engine_island;
    const float r = e.rps;
    const float w = own_speed;
    const float a = piece_force();
    const float i = e.inertia;
    const float sum = i + a;
    // Written as a negation so that a NaN sum is turned away as well as zero, before it becomes a
    // divisor.
    if (!(sum > 0.0f))
        return;
    e.rps = finite_or_zero(r + a / sum * k * (w - r));
    own_speed = finite_or_zero(w + i / sum * k * (r - w));
}

void c_scene_vehicle_component_modular_engine::take_fuel_and_air(const c_vehicle_tick_context& context,
                                                                 float demand, float f, float g, float& fuel,
                                                                 float& air) const
{
    const c_vehicle_coolant_island& m = *coolant_island;
    const float v = voxel_count();
    if (context.settings.infinite_fuel)
    {
        // No intake is touched in this mode. The fixed ratio of 14 lies inside the firing window
        // at every manifold temperature, so only speed and throttle decide whether the cylinder
        // runs.
        fuel = demand * f;
        air = fuel * 14.0f;
        return;
    }
    fuel = 0.0f;
    const std::uint32_t n = m.parts_9.size();
    if (demand > 0.0f && n > 0)
    {
        for (c_scene_vehicle_component_base* part : m.parts_9)
        {
            c_fluid_contents& intake = part->as_modular_engine()->tank;
            float& diesel = intake.vol(e_fluid_type::diesel);
            // Each intake is asked for an equal share, and a shortfall is not made up by the
            // others. A demand of 0.06 on two intakes asks 0.03 of each; if one holds 0.01, the
            // cylinder gets 0.04.
            const float t = std::max(0.0f, std::min(demand * f / static_cast<float>(n), diesel));
            diesel -= t;
            // The volume was changed through a reference, so the stored total is stale until it is
            // summed again.
            intake.recompute_total();
            fuel += t;
        }
    }
    air = 0.0f;
    // Air demand follows engine speed and not the fuel drawn, so the two throttles set the
    // mixture. With ample stock and no boost the ratio is 6.25 * g / f: full air with half fuel
    // gives 12.5.
    const float air_demand = engine_island->rps * 0.0000025f * v;
    const std::uint32_t count = m.parts_28.size();
    if (air_demand > 0.0f && count > 0)
    {
        for (c_scene_vehicle_component_base* part : m.parts_28)
        {
            c_scene_vehicle_component_modular_engine& intake = *part->as_modular_engine();
            // Boost can only add air: 50 multiplies the demand by 1.5, 100 or more doubles it, and
            // a negative boost counts as none.
            const float c = std::clamp(1.0f + finite_or_zero(intake.boost) * 0.01f, 1.0f, 2.0f);
            float& held = intake.tank.vol(e_fluid_type::air);
            const float t = std::max(0.0f, std::min(c * air_demand * g / static_cast<float>(count), held));
            held -= t;
            intake.tank.recompute_total();
            air += t;
        }
    }
    air *= 10.0f;
}

// Returns the share of this burn's exhaust that found room, which step_cylinder uses to scale the
// burn. Blocked pipes thus choke the engine.
float c_scene_vehicle_component_modular_engine::put_out_exhaust(const c_vehicle_tick_context& context,
                                                                bool fires, float fuel,
                                                                float temperature) const
{
    // Reports a clear exhaust even when the cylinder does not fire; the caller multiplies by the
    // firing test again, so no burn comes of it.
    if (context.settings.infinite_fuel)
        return 1.0f;
    const c_vehicle_coolant_island& m = *coolant_island;
    const std::uint32_t n = m.parts_10_to_12.size();
    if (!fires || n == 0)
        return 0.0f;
    // A damaged cylinder sends out gas at three times the manifold temperature.
    const float hot = damage > 0 ? 3.0f * temperature : temperature;
    float sum = 0.0f;
    // Fuel makes twenty times its volume in exhaust, split evenly, and each piece holds at most 1
    // in total. Fuel of 0.01 makes 0.2, so two pieces are offered 0.1 each; if one has room for
    // 0.05, the result is 0.15 / 0.2 = 0.75.
    for (c_scene_vehicle_component_base* part : m.parts_10_to_12)
    {
        c_fluid_contents& exhaust = part->as_modular_engine()->tank;
        float& held = exhaust.vol(e_fluid_type::exhaust);
        const float x =
            std::max(0.0f, std::min(fuel * 20.0f / static_cast<float>(n), 1.0f - exhaust.vol_total));
        held += x;
        exhaust.recompute_total();
        // The temperature moves towards the new gas by its share of the exhaust now held. Adding
        // 0.1 to reach 0.4 moves it a quarter of the way.
        if (x > 0.0f && held > 0.0f)
            exhaust.temp = finite_or(exhaust.temp + (hot - exhaust.temp) * (x / held), exhaust.temp);
        sum += x;
    }
    // A sum above zero means fuel was above zero too, so the division is defined.
    return sum > 0.0f ? clamp01(sum / (fuel * 20.0f)) : 0.0f;
}

void c_scene_vehicle_component_modular_engine::step_cylinder(c_vehicle_tick_context& context)
{
    if (engine_island == nullptr || coolant_island == nullptr)
        return;
    c_vehicle_engine_island& e = *engine_island;
    c_vehicle_coolant_island& m = *coolant_island;
    // The speed is read once, so demand, firing and efficiency all work from the speed at the
    // start of this step.
    const float r = e.rps;
    const float v = voxel_count();
    // 1-4. Throttles, demand, fuel and air.
    const float z = std::clamp(m.temp / 100.0f, 0.0f, 1.0f);
    // Above 60 the fuel is cut. The ratio then becomes huge, or 0 when there is no air either, and
    // both fall outside the firing window.
    const float f = r > 60.0f ? 0.0f : m.fuel_throttle;
    const float g = m.air_throttle;
    exhaust_fraction = 0.0f;
    const float demand = r * 0.000004f * v;
    float fuel = 0.0f;
    float air = 0.0f;
    take_fuel_and_air(context, demand, f, g, fuel, air);
    // 5-6. Mixture and firing window.
    air_fuel_ratio = finite_or_zero(air / std::max(fuel, 0.00000001f));
    // The window of burnable ratios widens with heat, from 12 to 16 at 0 degrees to 10 to 20 at
    // 100. In s the lean edge is 0 and the rich edge 1, so a ratio of 13 at 0 degrees gives 0.75.
    const float high = 16.0f + 4.0f * z;
    const float s = (high - air_fuel_ratio) / (high - (12.0f - 2.0f * z));
    // Below this speed nothing burns, so another source, such as the starter, must first turn the
    // crank past 2.
    const bool fires = s >= 0.0f && s <= 1.0f && r > 2.0f;
    stoichiometry = std::clamp(finite_or_zero(s), 0.0f, 1.0f);
    // Mixture quality peaks at 1 for 0.6 and falls off on both sides: 0.68 at the rich edge, 0.28
    // at the lean edge.
    const float q = 1.0f - 2.0f * (stoichiometry - 0.6f) * (stoichiometry - 0.6f);
    // 7-9. Exhaust, efficiency, burn and work.
    exhaust_fraction = put_out_exhaust(context, fires, fuel, m.temp);
    // Efficiency falls as speed rises: 1 at standstill, 0.5 at 50, about 0.11 at 100, and 0 from
    // roughly 121 on.
    const float x = 1.0f + 0.02f * r;
    power_factor = std::clamp(finite_or_zero(4.0f * (0.5f + 0.02f * r) / (x * x) - 1.0f), 0.0f, 1.0f) * q;
    // The fuel has already left the intakes, so with a blocked exhaust it is used up without
    // giving heat or work.
    const float burn = (fires ? 1.0f : 0.0f) * exhaust_fraction * fuel;
    // Heat comes from the burn and speed from the work, so poor efficiency costs speed without
    // cooling the engine.
    const float work = burn * power_factor;
    // 10-12. Heat, overheating, fire.
    m.temp = finite_or(m.temp + burn * 6000.0f / m.heat_capacity, m.temp);
    // Comes after the heat is added and before the speed changes, so damage taken now already
    // counts below: any damage halves the drive, and level 20 ends it.
    step_overheating(context);
    // 13. Speed.
    if (r > 2.0f && damage < 20 && e.inertia > 0.0f)
        e.rps = finite_or(r + work * (damage == 0 ? 80000.0f : 40000.0f) / e.inertia, r);
    // 14. Composite output.
    output_composite.value.bools = 0;
    output_composite.value.channels[0] = air * 10.0f;
    output_composite.value.channels[1] = fuel * 10.0f;
    output_composite.value.channels[2] = m.temp;
}

void c_scene_vehicle_component_modular_engine::step_overheating(c_vehicle_tick_context& context)
{
    if (coolant_island->temp > overheat_temperature && harmful(context))
    {
        // Damage goes up on the first hot tick and then once every overheat_period hot ticks. The
        // counter is not reset on cooling, so the next hot spell carries on from where it stopped.
        if (overheat_counter == 0)
            set_clamped_level(damage + 1);
        overheat_counter = (overheat_counter + 1) % overheat_period;
    }
    // The fire test looks at damage and not at temperature, so a cylinder can catch fire while
    // cool. Setting the flag first makes the explosion effect happen once.
    if (!fire && harmful(context) && damage >= 2)
    {
        fire = true;
        if (context.particles != nullptr)
        {
            // A piece of 24 voxels gives size 1, and the exponent makes size grow more slowly than
            // the voxel count.
            const float size = std::pow(voxel_count() / 24.0f, 0.6f);
            context.particles->emit_once(modular_explosion_effect,
                                         tick_context_world_position(context, voxel_position),
                                         tick_context_world_velocity(context, voxel_position), 0.0f, size);
        }
    }
}

void c_scene_vehicle_component_modular_engine::step_clutch()
{
    if (engine_island == nullptr)
        return;
    const float target = clamp01(input_f32.value);
    // Cubing makes the first part of the lever's travel gentle: half input engages only 0.125.
    const float cubed = target * target * target;
    // Engagement changes by at most 0.1 per tick, so a full press takes about ten ticks to lock.
    // It keeps moving even when no shaft is connected.
    input_state = clamp01(input_state + std::clamp(cubed - input_state, -0.1f, 0.1f));
    c_vehicle_torque_slot& port = torque_ports[0];
    if (port.network == nullptr)
        return;
    c_vehicle_engine_island& e = *engine_island;
    // The shaft feels only the engaged share of the engine's inertia, and the engine moves towards
    // the network's speed by the same share. At 20 against a flow of 10, half engagement gives 15;
    // at zero the engine speed is untouched.
    port.mass = input_state * e.inertia;
    port.demand = e.rps;
    e.rps = finite_or_zero(e.rps + (finite_or_zero(port.flow) - e.rps) * input_state);
}

void c_scene_vehicle_component_modular_engine::step_alternator(const c_vehicle_tick_context&)
{
    if (engine_island == nullptr)
        return;
    belt_couple(clamp01(input_f32.value));
    const float speed = std::fabs(own_speed);
    // This share is both the power factor and the braking. It grows with speed and stops at a
    // quarter once speed reaches 140; at 56 it is 0.1, so the rotor loses a tenth of its speed
    // each tick.
    const float m = std::min(speed / 560.0f, 0.25f);
    const float p = damage > 0 ? 0.0f
                               : finite_or_zero(definition->electric_magnitude *
                                                definition->force_emitter_max_force * 0.01f * speed * m);
    // Braking applies even when damage, a missing network or a full store means no charge is
    // delivered. The signed speed is used here, so the direction of rotation is kept.
    own_speed = (1.0f - m) * own_speed;
    if (p > 0.0f && electric.network != nullptr && electric.network->store != nullptr)
    {
        // Never past the store's capacity.
        c_vehicle_charge_store& store = *electric.network->store;
        const float room = store.capacity - store.charge;
        if (room > 0.0f)
            store.charge += std::min(p, room);
    }
}

void c_scene_vehicle_component_modular_engine::step_fluid_pump()
{
    const vx_vec3 p = local_point();
    c_fluid_contents moved;
    if (engine_island == nullptr || damage > 0)
    {
        // The ports still exchange with a drive of zero, so a broken or unattached pump does not
        // leave this step without handling its fluid.
        fluid_ports[0].exchange_between(fluid_ports[1], p, p, 0.0f, 1.0f, true, fluid_type_mask_all, moved);
        return;
    }
    belt_couple(clamp01(input_f32.value));
    // The belt has to act first, so that this tick's input already shows in the speed that drives
    // the fluid.
    fluid_ports[0].exchange_between(fluid_ports[1], p, p, own_speed, 1.0f, true, fluid_type_mask_all, moved);
    own_speed *= 0.99f;
}

void c_scene_vehicle_component_modular_engine::step_starter(const c_vehicle_tick_context& context)
{
    if (engine_island == nullptr)
        return;
    c_vehicle_engine_island& e = *engine_island;
    bool engaged = false;
    if (damage == 0 && input_bool.value)
    {
        // Help fades as the engine nears 5 and is zero from there on, so no power is then drawn.
        // At 3 the gap is 2, and it scales both the power asked for and the speed gained from it.
        const float d = std::max(0.0f, 5.0f - e.rps);
        const float need = finite_or_zero(d * definition->electric_magnitude * piece_force() * 0.1f);
        if (need > 0.0f)
            own_speed += electric.draw_power(context.settings, need) * d;
        // Coupled only while pressed and undamaged, so an idle starter puts no drag on the crank.
        belt_couple(1.0f);
        engaged =
            context.settings.infinite_batteries || electric.supply_factor(context.settings, false) != 0.0f;
    }
    // Combined with the existing flag so that an idle starter does not cancel another one working
    // on the same island.
    e.starter_engaged = e.starter_engaged || engaged;
    add_sound_source_point(context, e.starter_sound, false);
    own_speed = finite_or_zero(own_speed * 0.99f);
}

void c_scene_vehicle_component_modular_engine::step_coolant_manifold()
{
    const vx_vec3 p = local_point();
    c_fluid_contents moved;
    if (coolant_island == nullptr)
    {
        // With no coolant circuit to fill, the piece acts as a plain pipe between its two ports.
        fluid_ports[0].exchange_between(fluid_ports[1], p, p, 0.0f, 1.0f, false, fluid_type_mask_all, moved);
        return;
    }
    c_vehicle_coolant_island& m = *coolant_island;
    const float capacity = m.coolant_capacity();
    // Port pressures are scaled by how full the circuit is. Pressures of 3 and 1 at half fill
    // become 2.5 and 1.5; an empty circuit makes both 1, so nothing drives the flow.
    const float fill = capacity > 0.0f ? m.coolant.vol_total / capacity : 0.0f;
    const float p0 = fluid_ports[0].pressure_at(p) * fill + 1.0f;
    const float p1 = fluid_ports[1].pressure_at(p) * fill + 1.0f;
    c_vehicle_fluid_slot& high = p0 > p1 ? fluid_ports[0] : fluid_ports[1];
    c_vehicle_fluid_slot& low = p0 > p1 ? fluid_ports[1] : fluid_ports[0];
    // Zero or negative in both cases. It goes to the high port as it is and to the low port with
    // its sign turned, so the two sides work in opposite directions.
    const float difference = p0 > p1 ? p1 - p0 : p0 - p1;
    high.exchange_with_tank(p, m.coolant, std::max(0.0f, capacity - m.coolant.vol_total), difference, 1.0f,
                            false, false, fluid_type_mask_all, moved);
    c_fluid_contents second;
    // The free room is worked out again because the first exchange has just changed the coolant.
    low.exchange_with_tank(p, m.coolant, std::max(0.0f, capacity - m.coolant.vol_total), -difference, 0.5f,
                           false, false, fluid_type_mask_all, second);
    keep_finite(m.coolant);
}

void c_scene_vehicle_component_modular_engine::step_intake(bool air)
{
    if (coolant_island != nullptr)
    {
        float& accumulator =
            air ? coolant_island->air_throttle_accumulator : coolant_island->fuel_throttle_accumulator;
        // Keeping the maximum lets the most open intake set the throttle when several share an
        // island, whatever order they step in. The cylinders read the separate throttle fields,
        // not these accumulators.
        accumulator = std::max(accumulator, clamp01(input_f32.value));
    }
    const vx_vec3 p = local_point();
    const float limit = air ? 10.0f : 0.1f;
    c_fluid_contents moved;
    fluid_ports[0].exchange_with_tank(p, tank, std::max(0.0f, limit - tank.vol_total), -10.0f, 1.0f, true,
                                      false, fluid_type_mask_all, moved);
    // take_fuel_and_air reads this as a percentage of extra air: a port pressure of 40 gives a
    // boost of 50, hence 1.5 times the air.
    if (air)
        boost = finite_or_zero(fluid_ports[0].pressure_at(p) + 10.0f);
    const e_fluid_type own = air ? e_fluid_type::air : e_fluid_type::diesel;
    // Other fluids are thrown away, because cylinders take only the intake's own type and anything
    // else would use up the small tank's room.
    for (std::uint32_t i = 0; i < tank.volumes.size(); ++i)
    {
        if (i != static_cast<std::uint32_t>(own))
            tank.volumes[i] = 0.0f;
    }
    // The loop wrote volumes directly, so the total must be rebuilt before the next exchange
    // measures free room.
    keep_finite(tank);
}

void c_scene_vehicle_component_modular_engine::step_exhaust()
{
    const vx_vec3 p = local_point();
    c_fluid_contents moved;
    // Emptying this tank makes the room that put_out_exhaust looks for, so a blocked outlet here
    // ends up weakening the cylinders.
    fluid_ports[0].exchange_with_tank(p, tank, std::max(0.0f, 1.0f - tank.vol_total), 10.0f, 1.0f, false,
                                      true, fluid_type_mask_all, moved);
    keep_finite(tank);
}

void c_scene_vehicle_component_modular_engine::post_tick(c_vehicle_tick_context& context)
{
    const std::int32_t k = kind();
    if (engine_island != nullptr &&
        (k == static_cast<std::int32_t>(mk::crankshaft) || (k >= 18 && k <= 20) || k == 24 || k == 25))
    {
        // Published apart from simulate_tick, where cylinders, clutches and belt pieces each alter
        // the shared speed.
        output_f32.value = engine_island->rps;
        return;
    }
    if (k == 1 || k == 22 || k == 27)
    {
        if (damage_event_pending)
        {
            // Cleared as the event is added, so each raised flag gives one event.
            damage_event_pending = false;
            component_event_list_add(context, this);
        }
        return;
    }
    if (k == static_cast<std::int32_t>(mk::coolant_manifold) && coolant_island != nullptr)
        coolant_alarm(context);
}

void c_scene_vehicle_component_modular_engine::coolant_alarm(c_vehicle_tick_context& context)
{
    c_vehicle_coolant_island& m = *coolant_island;
    // The gap between the two limits stops repeats: the event is raised above 210 and can be
    // raised again only after falling below 200, so swinging around 205 does nothing. The flag
    // sits on the island, so several manifolds share one event.
    if (!m.overheat_raised && m.coolant.temp > 210.0f)
    {
        if (harmful(context) && engine_coolant_alarm(m.coolant))
        {
            component_event_list_add(context, this);
            m.overheat_raised = true;
        }
    }
    else if (m.coolant.temp < 200.0f)
    {
        m.overheat_raised = false;
    }
}
