/*
 * Runs a combustion engine around one shaft speed, rps, which the starter raises, combustion
 * feeds, drag lowers and the torque network can change. In simulate_tick the throttle starts as
 * the logic input and is then only cut: by the limiter, by interference and by the fuel, air and
 * exhaust that really moved, so what is left is the share of full power burned that tick. The same
 * speed heats temp, which is shared with the coolant jacket and eased toward the ambient
 * temperature before overheating is judged. Damage feeds back into the limiter, the exhaust heat
 * and the combustion gain. Events are only flagged during simulation and damage changes, and are
 * raised from post_tick.
 */
#include "vehicle/components/c_scene_vehicle_component_engine.h"
#include "vehicle/components/component_read_bounds.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/finite_or.h"
#include "engine/core/random.h"
#include "vehicle/components/c_audio_setup.h"
#include "vehicle/components/c_named_part_context.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_error_icon.h"
#include "vehicle/components/vehicle_noise_sink.h"
#include "vehicle/components/vehicle_particle_sink.h"
#include "vehicle/components/vehicle_world_layers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace
{

constexpr std::int32_t engine_explosion_effect = 14;
// Counted in ticks spent above the overheat temperature, not in ticks of the game; see
// step_overheating.
constexpr std::uint32_t engine_overheat_period = 300;
constexpr std::uint32_t engine_fire_damage = 2;
// From this damage on combustion adds nothing, though the starter, the drag and the torque network
// still act on the shaft.
constexpr std::uint32_t engine_dead_damage = 20;

// A share moved over what was asked; only a positive request divides.
float engine_share(float moved, float asked)
{
    // Written as a negated comparison so that a NaN request also gives 0.
    if (!(asked > 0.0f))
        return 0.0f;
    const float share = moved / asked;
    return std::isfinite(share) ? share : 0.0f;
}

// The ports pass any fluid, so a wrong one in the fuel or air line does move; it just does not
// count toward the share that caps the throttle.
constexpr std::uint32_t engine_mask = fluid_type_mask_all;

} // namespace

// Gases are left out, so the result can be lower than vol_total. Both the jacket's heat exchange
// and the coolant alarm build on this sum.
float fluid_liquid_volume(const c_fluid_contents& contents)
{
    float liquid = 0.0f;
    for (std::uint32_t t = 0; t < fluid_type_count; ++t)
    {
        if (fluid_type_is_liquid(static_cast<e_fluid_type>(t)))
            liquid += contents.volumes[t];
    }
    return liquid;
}

float fluid_liquid_share(const c_fluid_contents& contents)
{
    // An empty body, or a NaN total, reads 0 and never reaches the division.
    if (!(contents.vol_total > 0.0f))
        return 0.0f;
    return fluid_liquid_volume(contents) / contents.vol_total;
}

// Fuel and air use are scaled by this curve, which for speeds from 0 up is lowest near 7.5 rps: 14
// at 0 rps, about 0.86 at 10 and about 3.5 at 20. It stays positive over that range. A negative
// speed near -1.67 brings the divisor to 0, which is why exchange_fluids turns non-finite amounts
// into 0.
float engine_consumption_factor(float rps)
{
    return 1.0f / (0.03f * rps + 0.05f) + 0.4f * rps - 6.0f;
}

bool engine_emp_cuts(std::uint32_t emp)
{
    // Above 300 the throttle is cut on each tick. Up to 300 the cut flickers as the counter
    // changes: 101 gives the divisor 6 and remainder 5, a cut, while 100 gives remainder 4, no
    // cut. Below 100 the divisor is at most 5, so the remainder cannot reach 5 and nothing is cut.
    return emp > 0 && (emp > 300 || emp % (emp / 20 + 1) >= 5);
}

c_scene_vehicle_component_engine::c_scene_vehicle_component_engine()
{
    keeps_record_keys = false;
}

e_vehicle_component_type c_scene_vehicle_component_engine::get_type() const
{
    return e_vehicle_component_type::engine;
}

bool c_scene_vehicle_component_engine::query_definition_flag() const
{
    return true;
}

bool c_scene_vehicle_component_engine::shows_interaction_hint() const
{
    return true;
}

bool c_scene_vehicle_component_engine::has_animated_parts() const
{
    return true;
}

float c_scene_vehicle_component_engine::max_force() const
{
    return definition != nullptr ? finite_or(definition->engine_max_force, 0.0f) : 0.0f;
}

void c_scene_vehicle_component_engine::bind_ports()
{
    // The ranges the component reads its number inputs in.
    input_1_axis.set_range(0.0f, 1.0f);
    // Without a definition each lookup gives null, so the ports are left without a node. The index
    // counts within one mode and type, which is why 0 can name the throttle, the starter switch
    // and the fuel port alike.
    const auto find = [this](std::uint32_t n, e_logic_node_mode mode, e_logic_node_type type)
    { return definition != nullptr ? definition->find_logic_node_by_index(n, mode, type) : nullptr; };
    using mode = e_logic_node_mode;
    using type = e_logic_node_type;
    input_1_axis.node = find(0, mode::input, type::number);
    input_on_off.node = find(0, mode::input, type::on_off);
    output_rps.node = find(0, mode::output, type::number);
    output_temperature.node = find(1, mode::output, type::number);
    torque.node = find(0, mode::input, type::power);
    fuel_port.node = find(0, mode::input, type::fluid);
    air_port.node = find(1, mode::input, type::fluid);
    // The exhaust and coolant-out ports are looked up as inputs too; the direction of flow comes
    // from the arguments of exchange_with_tank. The exhausts are fluid nodes 4 and 5, after the
    // coolant pair at 2 and 3, so the order here is not the index order.
    exhaust_port_1.node = find(4, mode::input, type::fluid);
    exhaust_port_2.node = find(5, mode::input, type::fluid);
    coolant_in_port.node = find(2, mode::input, type::fluid);
    coolant_out_port.node = find(3, mode::input, type::fluid);
    electric.node = find(0, mode::input, type::electric);

    // Each call refills the jacket with fresh water at 20 degrees and discards what it held.
    // vol_total and the volume of the one fluid are set together because the liquid share divides
    // one by the other.
    coolant.init();
    coolant.vol_total = coolant_capacity;
    coolant.vol(e_fluid_type::fresh_water) = coolant_capacity;
    coolant.temp = 20.0f;
}

void c_scene_vehicle_component_engine::register_ports()
{
    // Cleared first, so that registering again does not list a port twice.
    slot_lists.clear();
    for (c_vehicle_logic_slot* port : std::initializer_list<c_vehicle_logic_slot*>{
             &input_1_axis, &input_on_off, &output_rps, &output_temperature})
        slot_lists.logic.push_back(port);
    for (c_vehicle_fluid_slot* port :
         {&fuel_port, &air_port, &exhaust_port_1, &exhaust_port_2, &coolant_in_port, &coolant_out_port})
        slot_lists.add_fluid_slot(port, this);
    slot_lists.add_torque_slot(&torque, this);
    electric.owner = this;
    // The engine only draws from the electric network, for its starter.
    electric.is_source = false;
    slot_lists.electric.push_back(&electric);
}

std::uint32_t c_scene_vehicle_component_engine::set_damage(std::uint32_t value)
{
    // Compares with the damage held before the base call, so only the step from undamaged to
    // damaged raises the event; going from 1 to 2 does not. The event waits in the flag until
    // post_tick.
    if (damage == 0 && value != 0)
        damage_event_pending = true;
    // A full repair also drops an event not yet raised and puts the fire out, which lets
    // step_overheating start a new fire later.
    if (value == 0)
    {
        damage_event_pending = false;
        fire = false;
    }
    return c_scene_vehicle_component_extended_base::set_damage(value);
}

void c_scene_vehicle_component_engine::on_connection_changed(const vx_vec3i& node_position,
                                                             std::int32_t node_type, std::int32_t flags)
{
    component_count_electric_link(*this, electric, node_position, node_type, flags);
    component_mark_logic_links(*this, {&input_on_off, &input_1_axis}, node_position, node_type, flags);
}

bool c_scene_vehicle_component_engine::has_error() const
{
    // Built from the same lines as the tooltip, so the error state and its text cannot disagree.
    return !error_lines().is_empty();
}

vx_string c_scene_vehicle_component_engine::error_lines() const
{
    // Only the electric port and the two logic inputs are checked. An unconnected fuel, air,
    // exhaust or coolant port gives no line here.
    return component_error_lines()
        .add(component_port_unwired(electric), "Electric not connected")
        .add(component_port_unwired(input_on_off), "Missing On/Off")
        .add(component_port_unwired(input_1_axis), "Missing Number")
        .text();
}

void c_scene_vehicle_component_engine::serialise(std::uint32_t flags, vx_archive& archive,
                                                 vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    const bool reading = !archive.is_writing();
    // Bit 1 of the flags selects the configuration and bit 4 the run-time state; both can be set
    // in one call.
    if ((flags & 1u) != 0)
    {
        // Always written, so that a file read with the key's old default of 0 still reads 1.
        archive.serialise_float(element, "max_force_scale", max_force_scale,
                                std::numeric_limits<float>::quiet_NaN());
        archive.serialise_float(element, "rps_limit", rps_limit, 20.0f);
        if (reading)
        {
            // The NaN default marks an absent key: finite_or has to turn it into 1 before the
            // clamp, because clamping a NaN leaves it a NaN.
            max_force_scale = std::clamp(finite_or(max_force_scale, 1.0f), 0.0f, 1.0f);
            rps_limit = read_bounded("rps_limit", rps_limit, 20.0f, 5.0f, 100.0f);
        }
    }
    if ((flags & 4u) == 0)
        return;
    archive.serialise_bool(element, "is_on", is_on, false);
    archive.serialise_float(element, "throttle_value", throttle, 0.0f);
    archive.serialise_child(element, "input_1_axis",
                            [&](vx_xml_node* child) { input_1_axis.serialise(flags, archive, child); });
    archive.serialise_child(element, "input_on_off",
                            [&](vx_xml_node* child) { input_on_off.serialise(flags, archive, child); });
    archive.serialise_child(element, "torque", [&](vx_xml_node* child) { torque.serialise(archive, child); });
    archive.serialise_child(element, "electric",
                            [&](vx_xml_node* child) { electric.serialise(archive, child); });
    // Uses the same field as "throttle_value" above, so this key must stay the later of the two
    // for its value to be the one kept on reading.
    archive.serialise_float(element, "throttle", throttle, 0.0f);
    archive.serialise_u32(element, "startup", startup, 0);
    archive.serialise_bool(element, "is_starting", is_starting, false);
    archive.serialise_float(element, "rps", rps, 0.0f);
    archive.serialise_float(element, "temp", temp, 0.0f);
    archive.serialise_bool(element, "fire", fire, false);
    if (reading)
    {
        // Bounds are applied only on reading, after the last key, so writing never alters the live
        // state.
        throttle = read_bounded("throttle", throttle, 0.0f, 0.0f, 1.0f);
        rps = read_shaft_speed("rps", rps);
        temp = read_temperature("temp", temp, 0.0f);
    }
}

void c_scene_vehicle_component_engine::bind_sounds(c_audio_setup& audio)
{
    // The variant is drawn at random, so two engines of one definition can get different sound
    // banks. The list must not be empty, since its size is the divisor.
    sound_bank_name = audio.engine_sound_variants[random_next() % audio.engine_sound_variants.size()];
}

void c_scene_vehicle_component_engine::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_pre_tick_simulate_post_tick(this);
}

void c_scene_vehicle_component_engine::bind_named_parts(c_named_part_context& context)
{
    // A borrowed pointer, held until unbind_named_parts sets it back to null.
    audio_context = &context;
    running_sound.bind(context.audio_device,
                       definition != nullptr ? definition->find_sfx_data(vx_string("engine")) : nullptr);
    starter_sound.bind(context.audio_device,
                       definition != nullptr ? definition->find_sfx_data(vx_string("starter")) : nullptr);
}

void c_scene_vehicle_component_engine::unbind_named_parts()
{
    audio_context = nullptr;
    running_sound.unbind();
    starter_sound.unbind();
}

// Damage, the coolant, the crank angle and the alarm flag keep their values here; the jacket is
// refilled in bind_ports instead.
void c_scene_vehicle_component_engine::reset_runtime()
{
    is_on = false;
    throttle = 0.0f;
    rps = 0.0f;
    overheat_counter = 0;
    fire = false;
    temp = 20.0f;
}

void c_scene_vehicle_component_engine::emit_point(c_vehicle_tick_context& context)
{
    if (context.noise_sources == nullptr)
        return;
    // Uses the speed's size, so a shaft turning backwards is as loud. A force of 2000 at full
    // scale and 20 rps gives 4.
    const float loudness = std::abs(max_force() * max_force_scale * rps) / 10000.0f;
    if (std::isfinite(loudness))
        context.noise_sources->add_noise(tick_context_world_position(context, voxel_position), loudness);
}

void c_scene_vehicle_component_engine::simulate_tick(c_vehicle_tick_context& context)
{
    const vehicle_game_settings& settings = context.settings;
    const vx_vec3d world = tick_context_world_position(context, voxel_position);
    // Voxels are a quarter unit wide, so voxel 4 lies at 1.0 in the vehicle's own space. The fluid
    // ports take this point, while sounds, particles and temperature use the world position.
    const vx_vec3 point{static_cast<float>(voxel_position.x) * 0.25f,
                        static_cast<float>(voxel_position.y) * 0.25f,
                        static_cast<float>(voxel_position.z) * 0.25f};
    // Cleaned before anything reads it, because one non-finite speed would spread into the crank
    // angle, the temperature and the fluid amounts.
    rps = finite_or(rps, 0.0f);

    // 1-2: starter input and the crank.
    is_on = input_on_off.value;
    is_starting = is_on;
    startup = 0;
    crank_angle += rps;
    constexpr float turn = 2.0f * std::numbers::pi_v<float>;
    if (crank_angle > turn)
        crank_angle -= turn;
    else if (crank_angle < -turn)
        crank_angle += turn;
    if (!std::isfinite(crank_angle))
        crank_angle = 0.0f;

    // 3: throttle and limiter.
    throttle = finite_or(input_1_axis.value, 0.0f);
    // A damaged engine may overrun: a limit of 20 becomes 25. The limiter cuts the throttle fully
    // rather than easing it, so the speed hovers around the limit.
    const float limit = damage > 0 ? 1.25f * rps_limit : rps_limit;
    if (rps > limit)
        throttle = 0.0f;
    throttle = std::clamp(throttle, 0.0f, 1.0f);

    // 4-5: consumption and interference.
    const float consumption = engine_consumption_factor(rps);
    // Cut before the fluid step, so an interrupted tick asks for no fuel or air.
    if (engine_emp_cuts(electric.emp))
        throttle = 0.0f;

    // 6-11.
    if (!settings.infinite_fuel)
        exchange_fluids(context, point, consumption);
    // At a steady 20 rps this adds 0.15 degrees a tick. With no liquid in the jacket only the
    // 0.001 easing toward ambient works against it, so the engine would settle about 150 degrees
    // above ambient, well past the overheating limit.
    temp += std::abs(rps) * 0.0075f;
    exchange_heat(context, world);

    // 12-13.
    step_overheating(context, world);

    // 14: outputs (the speed before this tick's drive).
    output_rps.value = rps;
    output_temperature.value = temp;

    // 15: starter.
    const float inertia = max_force_scale * max_force() / 2000.0f;
    float starter_level = 1.0f;
    if (is_starting)
    {
        // The starter fades out as the shaft nears 5 rps: the gap is 3 at 2 rps and 0 from 5 up.
        // It scales both the demand and the gain from the power drawn, so the pull weakens faster
        // than the gap closes.
        const float gap = std::max(0.0f, 5.0f - rps);
        const float demand =
            gap * inertia * (definition != nullptr ? definition->electric_magnitude : 0.0f) * 0.1f;
        if (demand > 0.0f && std::isfinite(demand))
            rps += electric.draw_power(settings, demand) * gap;
        starter_level = electric.supply_factor(settings, false);
    }

    // 16: combustion.
    if (rps > 2.0f && damage < engine_dead_damage)
        rps += throttle * (damage == 0 ? 0.1f : 0.06f) * (rps + 1.0f);
    // Drag comes after combustion and sets the speed a throttle can hold. At 10 rps, full throttle
    // on an undamaged engine gives 10 + 0.1 x 11 = 11.1 and then 10.989; with no throttle the
    // speed falls to 9.9. Holding 10 rps without load takes a throttle of about 0.09.
    rps *= 0.99f;
    rps = finite_or(rps, 0.0f);

    // 17: the torque network.
    torque.exchange(inertia, rps, rps);
    // Checked again after the network step, so the sounds and the next tick start from a finite
    // speed.
    rps = finite_or(rps, 0.0f);

    step_sounds(context, world, starter_level);
}

// Lowers the throttle to the worst of the three flows. It is skipped altogether with infinite
// fuel, so then no exhaust is expelled either. At a speed of 0 or below the amounts are not
// positive, the shares are 0 and the throttle ends at 0.
void c_scene_vehicle_component_engine::exchange_fluids(c_vehicle_tick_context&, const vx_vec3& point,
                                                       float consumption)
{
    const float size = max_force() * max_force_scale / 20000.0f;
    const auto finite_or_zero = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    const float fuel = finite_or_zero(size * (rps * 2e-5f * consumption));
    const float air = finite_or_zero(size * (rps * 2.5e-4f * consumption));
    const float exhaust = finite_or_zero(max_force() * max_force_scale * rps * 2e-8f);

    // Draws amount x throttle through a port; the share is what of it came as the wanted fluid.
    const auto draw_share = [&](auto& port, float amount, e_fluid_type wanted)
    {
        // An amount of 0 returns a share of 0, which stops combustion for the tick rather than
        // leaving the throttle uncapped.
        if (!(amount > 0.0f))
            return 0.0f;
        c_fluid_contents tank;
        c_fluid_contents record;
        port.exchange_with_tank(point, tank, amount * throttle, -10.0f, 1.0f, true, false, engine_mask,
                                record);
        // Divides by the full-throttle amount, not by the amount asked for, so the share compares
        // directly with the throttle. With an amount of 1 and a throttle of 0.5, half a unit is
        // asked for; if only 0.3 of diesel comes, the throttle drops to 0.3.
        return engine_share(record.vol(wanted), amount);
    };
    // Fuel: only the diesel taken counts.
    throttle = std::min(throttle, draw_share(fuel_port, fuel, e_fluid_type::diesel));
    // Runs after the fuel cap, so a fuel-starved engine also draws less air.
    throttle = std::min(throttle, draw_share(air_port, air, e_fluid_type::air));

    float expelled_share = 0.0f;
    if (exhaust > 0.0f)
    {
        const float amount = throttle * exhaust;
        float expelled = 0.0f;
        for (c_vehicle_fluid_slot* port : {&exhaust_port_1, &exhaust_port_2})
        {
            // Each port is offered the whole amount from a fresh tank, so one free port is enough
            // to keep the throttle when the other is blocked. What stays in the tank is dropped.
            c_fluid_contents tank;
            tank.vol_total = amount;
            tank.vol(e_fluid_type::exhaust) = amount;
            // Damage makes only the expelled gas hotter; the engine's own temperature is not
            // raised here.
            tank.temp = damage > 0 ? 3.0f * temp : temp;
            c_fluid_contents record;
            port->exchange_with_tank(point, tank, amount, 10.0f, 1.0f, false, true, engine_mask, record);
            const float moved = record.vol(e_fluid_type::exhaust);
            // Fluid leaving the tank is recorded as negative, the opposite sign to the draws
            // above, so only outflow is added up.
            if (moved < 0.0f)
                expelled -= moved;
        }
        expelled_share = engine_share(expelled, exhaust);
    }
    throttle = std::min(throttle, expelled_share);
}

void c_scene_vehicle_component_engine::exchange_heat(c_vehicle_tick_context& context, const vx_vec3d& world)
{
    const vx_vec3 point{static_cast<float>(voxel_position.x) * 0.25f,
                        static_cast<float>(voxel_position.y) * 0.25f,
                        static_cast<float>(voxel_position.z) * 0.25f};
    // 8: the speed pumps coolant out of one port and draws it in at the other.
    {
        c_fluid_contents record;
        coolant_out_port.exchange_with_tank(point, coolant, coolant_capacity - coolant.vol_total, 0.5f * rps,
                                            1.0f, false, true, engine_mask, record);
    }
    {
        // The free room is worked out anew, since the exchange above may have changed the jacket's
        // total.
        c_fluid_contents record;
        coolant_in_port.exchange_with_tank(point, coolant, coolant_capacity - coolant.vol_total, -0.5f * rps,
                                           1.0f, true, false, engine_mask, record);
    }
    // 9: the jacket.
    const float share = fluid_liquid_share(coolant);
    // Both old temperatures are kept so that the two updates use the same starting values. With a
    // full liquid jacket, 100 and 20 degrees both become 60; with a share of 0.5 they become 80
    // and 40, and with no liquid nothing passes.
    const float engine_temp = temp;
    const float jacket_temp = coolant.temp;
    temp = engine_temp + (jacket_temp - engine_temp) * share / 2.0f;
    coolant.temp = jacket_temp + (engine_temp - jacket_temp) * share / 2.0f;

    // 10-11: the eased ambient temperature.
    if (context.game_tick % 16 == 0 && context.world_layers != nullptr)
    {
        const float ambient = context.world_layers->temperature_at(world);
        // A non-finite sample keeps the previous target. Sampling happens every 16 ticks, while
        // the blend below advances on each tick to smooth the steps.
        if (std::isfinite(ambient))
            ambient_temperature.set_target(ambient);
    }
    ambient_temperature.update();
    temp += (ambient_temperature.get() - temp) * 0.001f;
    temp = finite_or(temp, 20.0f);
    coolant.temp = finite_or(coolant.temp, 20.0f);
}

void c_scene_vehicle_component_engine::step_overheating(c_vehicle_tick_context& context,
                                                        const vx_vec3d& world)
{
    // Both settings must be on; otherwise neither the damage nor the fire below can start.
    const bool harmful = context.settings.engine_overheating && context.settings.vehicle_damage;
    if (temp > overheat_temperature && harmful)
    {
        // The first hot tick damages at once, then one step follows per 300 hot ticks. The counter
        // stands still while the engine is cool, so dipping under the limit and back neither
        // restarts the wait nor adds an early step.
        if (overheat_counter == 0)
            set_damage(std::min(damage + 1, vehicle_component_max_damage));
        overheat_counter = (overheat_counter + 1) % engine_overheat_period;
    }
    // Depends on damage from any cause, not on the present temperature. The fire flag makes the
    // effect a single burst, until a full repair or a reset clears it.
    if (!fire && harmful && damage >= engine_fire_damage)
    {
        fire = true;
        if (context.particles != nullptr)
        {
            const std::uint32_t voxels = definition != nullptr ? definition->voxels.size() : 0;
            // Scaled so that a component of 24 voxels gets size 1; the power below 1 makes larger
            // ones grow more slowly than their voxel count.
            const float size = std::pow(static_cast<float>(voxels) / 24.0f, 0.6f);
            context.particles->emit_once(engine_explosion_effect, world,
                                         tick_context_world_velocity(context, voxel_position), 0.5f, size);
        }
    }
}

void c_scene_vehicle_component_engine::step_sounds(c_vehicle_tick_context& context, const vx_vec3d& world,
                                                   float starter_level)
{
    const float speed = std::abs(rps);
    const float running = std::clamp((0.8f * std::abs(throttle) + 0.2f) * (0.08f * speed + 0.6f), 0.0f, 1.0f);
    // Above 2 rps the pitch climbs by at most 0.05 a tick but drops to a lower target at once. At
    // 20 rps the target is 1.25, reached from silence in about 25 ticks. Below that speed it sinks
    // by 0.005 a tick, so the engine winds down audibly.
    if (speed > 2.0f)
        sound_pitch = std::min(std::clamp(speed * 0.0625f, 0.2f, 4.0f), sound_pitch + 0.05f);
    else
        sound_pitch = std::max(0.0f, sound_pitch - 0.005f);
    // Stays at full level until the pitch is under 0.1, then fades with it to 0, where the running
    // sound stops.
    sound_level = std::min(1.0f, 10.0f * sound_pitch);
    running_sound.set_playing(sound_level > 0.0f, world);
    running_sound.set_levels(sound_level * running, sound_pitch, speed / 40.0f);

    // The starter is heard only with supply, and starter_level, used as its pitch, lowers the tone
    // as the supply weakens.
    const bool powered =
        context.settings.infinite_batteries || electric.supply_factor(context.settings, false) > 0.0f;
    starter_sound.set_playing(is_starting && powered, world);
    starter_sound.set_levels(1.0f, starter_level, 0.0f);

    add_sound_source_point(context, running_sound, false);
    add_sound_source_point(context, starter_sound, false);
}

void c_scene_vehicle_component_engine::post_tick(c_vehicle_tick_context& context)
{
    if (damage_event_pending)
    {
        damage_event_pending = false;
        component_event_list_add(context, this);
    }
    // The alarm is raised once above 210 degrees and armed again only below 200, so a temperature
    // wavering between the two cannot repeat the event.
    if (!coolant_alarm && coolant.temp > 210.0f)
    {
        // Hot coolant that is mostly not water: judged on volumes, so an empty jacket or one of
        // gas only never divides.
        const float liquid = fluid_liquid_volume(coolant);
        const float water = coolant.vol(e_fluid_type::fresh_water) + coolant.vol(e_fluid_type::sea_water);
        // With 20 units of liquid, 15 of them water, the other share is 0.25 and the event is
        // raised; with 17 of water it is 0.15 and the test simply runs again next tick.
        if (liquid > 0.0f && (liquid - water) / liquid > 0.2f)
        {
            component_event_list_add(context, this);
            coolant_alarm = true;
        }
    }
    else if (coolant.temp < 200.0f)
    {
        coolant_alarm = false;
    }
}
