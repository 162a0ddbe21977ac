// The fluid component's step for the sub-types that move fluid without processing it: ports and
// the whistle, the two sensors, tanks, pass-through valves and filters, the phase filter, and the
// torque and hand pumps. The processing sub-types step in c_scene_vehicle_component_water_process.cpp.
#include "engine/core/math/vx_vec.h"
#include "vehicle/components/c_scene_vehicle_component_water.h"

#include "definitions/c_component_definition.h"
#include "engine/physics/vx_physics_scene.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/vehicle_bubble_sink.h"
#include "vehicle/components/vehicle_ocean.h"
#include "vehicle/components/vehicle_particle_sink.h"
#include "vehicle/components/vehicle_peers.h"
#include "vehicle/components/vehicle_world_layers.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"

#include <algorithm>
#include <cmath>

namespace
{

using step_kind = e_water_component_type;

// Particle kinds of the sink: exhaust, hot exhaust, their strips and steam.
constexpr std::int32_t water_exhaust_effect = 20;
constexpr std::int32_t water_exhaust_hot_effect = 21;
constexpr std::int32_t water_exhaust_strip_effect = 22;
constexpr std::int32_t water_exhaust_hot_strip_effect = 23;
constexpr std::int32_t water_steam_effect = 24;

// Stands for the open world as a tank. Outside a compartment a port sees this volume of sea water
// or air, and it is also the limit handed to the exchange.
constexpr float water_environment_volume = 20.0f;

// Tests the total, temperature, radiation and each volume. One bad number is enough for step_port
// to drop the whole record of an exchange.
bool step_finite(const c_fluid_contents& contents)
{
    if (!std::isfinite(contents.vol_total) || !std::isfinite(contents.temp) || !std::isfinite(contents.rad))
        return false;
    return std::all_of(contents.volumes.begin(), contents.volumes.end(),
                       [](float v) { return std::isfinite(v); });
}

// The component's local axis (0 x, 1 y, 2 z) in world axes, negated when the definition mirrors it.
vx_vec3 step_axis(const c_scene_vehicle_component_water& component, const c_vehicle_tick_context& context,
                  std::int32_t axis)
{
    vx_vec3i unit;
    (axis == 0 ? unit.x : axis == 1 ? unit.y : unit.z) = 1;
    const vx_vec3i turned = component.orientation * unit;
    vx_vec3d local(turned.x, turned.y, turned.z);
    // Bit 0 of the flags mirrors x, bit 1 y and bit 2 z, so axis 1 tests the value 2. The whole
    // vector is negated, which gives the same result before or after the orientation is applied.
    const std::uint8_t mirror = component.definition != nullptr ? component.definition->mirror_flags : 0;
    if ((mirror & (1u << axis)) != 0)
        local = local * -1.0;
    // Without a body the axis stays in the vehicle's own frame.
    if (context.body_object != nullptr)
        local = context.body_object->get_transform().transform_direction(local);
    return {static_cast<float>(local.x), static_cast<float>(local.y), static_cast<float>(local.z)};
}

// With no peers there is nobody else to decide, so the local simulation counts as the authority.
bool step_is_authority(const c_vehicle_tick_context& context)
{
    return context.peers == nullptr || context.peers->is_authority();
}

// The blend aimed at a value (a move of more than 0.1 restarts its steps), then one step.
void step_blend_toward(c_math_blend_value<float>& blend, float value)
{
    blend.set_target(value);
    blend.update();
}

} // namespace

void c_scene_vehicle_component_water::simulate_tick(c_vehicle_tick_context& context)
{
    // Has to be set before the dispatch, because snapshot_compartment reads this pointer in the
    // port and level sensor steps. Refreshing it each tick keeps it from outliving the compartment
    // set it points into, and it is null when the vehicle has no compartments.
    compartment_snapshot = context.compartments != nullptr ? &context.compartments->water_snapshot : nullptr;
    switch (static_cast<step_kind>(sub_type()))
    {
    case step_kind::port:
    case step_kind::port_unseeded:
    case step_kind::ram_intake:
    case step_kind::whistle:
        step_port(context);
        return;
    case step_kind::level_sensor:
        step_level_sensor(context);
        return;
    case step_kind::pressure_sensor:
        step_pressure_sensor(context);
        return;
    case step_kind::tank:
    case step_kind::gas_tank:
        step_tank(context);
        return;
    case step_kind::check_valve:
    case step_kind::valve_electric:
    case step_kind::valve_variable:
    case step_kind::filter:
    case step_kind::valve_manual:
        step_valve(context);
        return;
    case step_kind::phase_filter:
    {
        const vx_vec3 point = component_local_point();
        // Bit 3 of the filter lets gases through and bit 0 lets liquids through. A filter of 8
        // gives gases alone, 9 gives both, and with neither bit the mask is empty.
        const std::uint32_t mask =
            ((fluid_filter & (1u << 3)) != 0 ? gas_mask : 0u) | ((fluid_filter & 1u) != 0 ? liquid_mask : 0u);
        c_fluid_contents record;
        // No pump pressure is added and the opening is full, so the mask alone decides what may
        // pass between the two networks. The record is not used afterwards.
        fluid_1.exchange_between(fluid_2, point, point, 0.0f, 1.0f, false, mask, record);
        return;
    }
    case step_kind::pump_torque:
        step_torque_pump(context);
        return;
    case step_kind::pump_hand:
        step_hand_pump(context);
        return;
    case step_kind::water_cannon:
        step_water_cannon(context);
        return;
    case step_kind::radiator:
        step_radiator(context);
        return;
    case step_kind::water_jet:
        step_water_jet(context);
        return;
    case step_kind::exhaust_scrubber:
        step_scrubber(context);
        return;
    case step_kind::heat_exchanger_liquid:
    case step_kind::heat_exchanger_air:
    case step_kind::heat_exchanger_air_liquid:
        step_heat_exchanger(context);
        return;
    case step_kind::desalinator:
        step_desalinator(context);
        return;
    case step_kind::slurry_washer:
        step_slurry_washer(context);
        return;
    case step_kind::distillation_tap:
        step_distillation_tap(context);
        return;
    case step_kind::centrifuge:
        step_centrifuge(context);
        return;
    default:
        // Compartment fillers and markers have no step.
        return;
    }
}

vx_vec3 c_scene_vehicle_component_water::component_local_point() const
{
    // A voxel is a quarter of a unit wide, so voxel 6 lies at 1.5. The exchanges in this step take
    // their points in this vehicle-local frame.
    return vx_vec3{static_cast<float>(voxel_position.x) * 0.25f, static_cast<float>(voxel_position.y) * 0.25f,
                   static_cast<float>(voxel_position.z) * 0.25f};
}

const compartment_level_snapshot* c_scene_vehicle_component_water::snapshot_compartment() const
{
    // A negative index means the component lies in no compartment, and an index past the end of
    // the snapshot is treated the same way. Callers take null to mean the open environment.
    if (compartment_index < 0 || compartment_snapshot == nullptr ||
        static_cast<std::uint32_t>(compartment_index) >= compartment_snapshot->compartments.size())
        return nullptr;
    return &compartment_snapshot->compartments.at(static_cast<std::uint32_t>(compartment_index));
}

void c_scene_vehicle_component_water::step_port(c_vehicle_tick_context& context)
{
    // Cleared before the link test, so a port without a network does not keep the amounts of an
    // earlier tick.
    moved.init();
    if (!fluid_1.is_linked())
        return;
    const std::int32_t kind = sub_type();
    const vx_vec3 point = component_local_point();
    const vx_vec3d world = tick_context_world_position(context, voxel_position);
    // Being non-null also guarantees that context.compartments is non-null, which the
    // change_contents calls further down rely on.
    const compartment_level_snapshot* held =
        context.compartments != nullptr ? snapshot_compartment() : nullptr;

    // 1. The environment and the water level.
    c_fluid_contents environment;
    double level = 0.0;
    float limit = water_environment_volume;
    float valve = 1.0f;
    if (held != nullptr)
    {
        environment = held->contents;
        // Interpolates the water height between floor and ceiling by the fill fraction. A
        // compartment from 1 to 3 that is a quarter full has its level at 1.5.
        level = static_cast<double>(held->bottom_height) +
                static_cast<double>(held->top_height - held->bottom_height) * static_cast<double>(held->fill);
        // Inside a compartment only the free space can be filled: a capacity of 10 holding 7
        // leaves 3. An overfull compartment, or one whose capacity is zero or not finite, leaves
        // 0.
        limit = held->capacity > 0.0f && std::isfinite(held->capacity)
                    ? std::max(held->capacity - held->contents.vol_total, 0.0f)
                    : 0.0f;
    }
    else
    {
        level = ocean_get_surface(context.ocean, world).wave_height;
        environment.vol_total = water_environment_volume;
        if (world.y < level)
        {
            environment.vol(e_fluid_type::sea_water) = water_environment_volume;
            if (context.oil_map != nullptr)
            {
                const float oil = context.oil_map->get_at(world);
                // A negative or non-finite reading of the oil map counts as no oil.
                environment.vol(e_fluid_type::crude_oil) = std::isfinite(oil) ? std::max(oil, 0.0f) : 0.0f;
            }
            if (context.world_layers != nullptr)
                environment.temp = context.world_layers->water_temperature_at(world);
        }
        else
        {
            environment.vol(e_fluid_type::air) = water_environment_volume;
            if (context.world_layers != nullptr)
            {
                environment.temp = context.world_layers->air_temperature_at(world);
                const float ash = context.world_layers->ash_strength_at(world);
                // Ash chokes a port that opens into the air: a strength of 0.7 leaves the opening
                // at 0.3. The floor of 0.01 keeps it from closing fully in the thickest ash.
                valve = std::max(1.0f - (std::isfinite(ash) ? ash : 0.0f), 0.01f);
            }
        }
        // Covers both the water and the air reading, so a bad temperature from the world layers
        // cannot spread into the fluid network.
        if (!std::isfinite(environment.temp))
            environment.temp = 20.0f;
    }

    // 2-4. Depth, the ram term and the pressure.
    float depth = world.y < level ? static_cast<float>(level - world.y) : 0.0f;
    if (kind == static_cast<std::int32_t>(step_kind::ram_intake) && held == nullptr && definition != nullptr)
    {
        // The ram intake uses its speed relative to the wind along its own x axis. With 4 voxels
        // and a relative speed of 5 it adds 2 * 4 * 5 = 40 to the depth. Moving the other way
        // makes the term negative and lowers the pressure. It is left out inside a compartment,
        // where the outside wind does not apply.
        const vx_vec3 relative = tick_context_world_velocity(context, voxel_position) - context.wind_velocity;
        depth +=
            2.0f * static_cast<float>(definition->voxels.size()) * relative.dot(step_axis(*this, context, 0));
    }
    // The ram term can be large or negative, so the outside pressure is held within 1000 either
    // way, and a non-finite value becomes zero.
    const float pressure = std::clamp(std::isfinite(depth) ? depth : 0.0f, -1000.0f, 1000.0f);
    // Inside a compartment the port trades liquids alone. In the open it trades every fluid type.
    const std::uint32_t mask = held != nullptr ? liquid_mask : fluid_type_mask_all;

    // 5-6. The whistle vents only while on, and never takes in.
    bool no_inflow = false;
    if (kind == static_cast<std::int32_t>(step_kind::whistle))
    {
        // Stored in the member because step_steam_sound reads it later in the same tick to decide
        // whether the whistle is heard. The opening of 0.2 replaces the value set by the ash.
        input_activate = input_on_off.value;
        valve = 0.2f;
        no_inflow = true;
    }
    const bool exchanges = kind != static_cast<std::int32_t>(step_kind::whistle) || input_activate;
    if (exchanges)
    {
        // Positive volumes in the record left the network through the port and negative ones were
        // drawn in. The code below relies on that sign. A record with a non-finite number is
        // cleared before it can reach the compartment, the oil map or the effects.
        fluid_1.exchange_with_tank(point, environment, limit, pressure, valve, no_inflow, false, mask, moved);
        if (!step_finite(moved))
            moved.init();
    }

    // 7. What moved reaches the compartment after its water step, or the oil map.
    if (held != nullptr)
    {
        const auto index = static_cast<std::uint32_t>(compartment_index);
        for (std::uint32_t t = 0; t < fluid_type_count; ++t)
        {
            // Negative volumes are passed on too, which takes out of the compartment what the port
            // drew in.
            if (moved.volumes[t] != 0.0f)
                context.compartments->change_contents({index, e_compartment_change::add_fluid,
                                                       static_cast<e_fluid_type>(t), moved.volumes[t],
                                                       moved.temp});
        }
        for (const e_fluid_type gas : {e_fluid_type::air, e_fluid_type::exhaust})
        {
            // Removes the air and exhaust the snapshot holds, plus any the loop above has just
            // added. With 2 in the snapshot and 0.5 let out, 2.5 is taken away. This happens even
            // when the port exchanged nothing this tick.
            const float present = held->contents.vol(gas) + std::max(moved.vol(gas), 0.0f);
            if (present > 0.0f)
                context.compartments->change_contents(
                    {index, e_compartment_change::add_fluid, gas, -present});
        }
    }
    else if (context.oil_map != nullptr)
    {
        // The three oil types are summed with their signs, so oil drawn in through the port lowers
        // the map and oil let out raises it.
        const float oil = moved.vol(e_fluid_type::diesel) + moved.vol(e_fluid_type::crude_oil) +
                          moved.vol(e_fluid_type::jet_fuel);
        if (oil != 0.0f)
            context.oil_map->add_at(world, oil, static_cast<std::int32_t>(context.vehicle_id));
    }

    // 8-9. Effects, radiation and the steam sound.
    step_port_effects(context, world, held != nullptr);
    // This and the effects read the moved record, so both must come after the exchange has filled
    // it.
    step_steam_sound(context, world);
}

void c_scene_vehicle_component_water::step_port_effects(c_vehicle_tick_context& context,
                                                        const vx_vec3d& world, bool in_compartment)
{
    // Written as a negated comparison so that a NaN total is turned away along with small amounts
    // and net intake.
    if (!(moved.vol_total > 0.001f))
        return;
    const vx_vec3 up = step_axis(*this, context, 1);
    if (context.bubbles != nullptr)
    {
        // Gases are left out, so exhaust or steam alone adds no box to the bubble sink.
        const float liquid = moved.vol(e_fluid_type::fresh_water) + moved.vol(e_fluid_type::sea_water) +
                             moved.vol(e_fluid_type::diesel) + moved.vol(e_fluid_type::jet_fuel) +
                             moved.vol(e_fluid_type::crude_oil);
        if (liquid > 0.0f)
            context.bubbles->add_box(world, up * 0.02f, vx_vec3{0.2f, 0.2f, 0.2f}, liquid);
    }

    // One radiation source per component, held while the fluid let out is radioactive.
    if (moved.rad <= 0.001f)
        radiation_source.reset();
    else if (context.world_layers != nullptr)
    {
        // The source is created the first time it is needed and then moved along with the port.
        // The second null test covers the case where the layers hand none back.
        if (radiation_source == nullptr)
            radiation_source = context.world_layers->add_radiation_source();
        // Scales with both how radioactive the fluid is and how much came out: 0.5 at a volume of
        // 0.2 gives 0.1.
        const float strength = moved.rad * moved.vol_total;
        if (radiation_source != nullptr)
            radiation_source->set(world, strength);
        // Fluid let out into a compartment is still on board, so the world around it is not
        // contaminated.
        if (!in_compartment)
            context.world_layers->add_contamination(world, strength);
    }

    // Placed after the radiation code, so turning effects down changes what is drawn and leaves
    // the radiation as it was.
    if (context.particles == nullptr || context.particles->reduced_effects())
        return;
    // Half a voxel along the component's up axis, which moves the particles from the voxel's
    // centre to its face.
    const vx_vec3d emit_at = world + vx_vec3d(up.x, up.y, up.z) * 0.125;
    const vx_vec3 velocity = tick_context_world_velocity(context, voxel_position);
    // The clamp caps the size of the puff: at 0.02 or more the two sizes passed on are 0.01 and
    // 0.015.
    const float exhaust = std::clamp(moved.vol(e_fluid_type::exhaust), 0.0f, 0.02f);
    const bool hot = moved.temp > 115.0f;
    if (exhaust > 0.001f)
    {
        context.particles->emit_once(hot ? water_exhaust_hot_effect : water_exhaust_effect, emit_at, velocity,
                                     exhaust * 0.5f, exhaust * 0.75f);
        // The test uses the squared speed, so the strip gets a size of zero below a speed of about
        // 4.5. It is still emitted each time with that size.
        const float strip = velocity.dot(velocity) < 20.0f ? 0.0f : exhaust * 0.75f;
        context.particles->emit_once(hot ? water_exhaust_hot_strip_effect : water_exhaust_strip_effect,
                                     emit_at, velocity, strip, strip);
        // Exhaust takes precedence, so a port letting out both shows no steam.
        return;
    }
    const float steam = std::clamp(moved.vol(e_fluid_type::steam), 0.0f, 0.1f);
    if (steam > 0.001f)
        context.particles->emit_once(water_steam_effect, emit_at, velocity, steam * 0.1f, steam * 0.1f);
}

void c_scene_vehicle_component_water::step_steam_sound(c_vehicle_tick_context& context, const vx_vec3d& world)
{
    if (!sound_steam.is_bound())
        return;
    const float steam = moved.vol(e_fluid_type::steam);
    // Maps steam from 0.001 to 0.02 onto 0 to 1, so 0.0105 gives 0.5.
    const float level = std::clamp((steam - 0.001f) / 0.019f, 0.0f, 1.0f);
    const bool whistle = sub_type() == static_cast<std::int32_t>(step_kind::whistle);
    const bool playing = steam > 0.001f && (!whistle || input_activate);
    if (playing)
    {
        // The whistle reaches full volume at 0.01 of steam, about half of what other ports need,
        // while its pitch still follows the slower level. At 0.01 its volume is 1 and its pitch
        // about 1.05. Both members are written only while playing, so the last values stay in
        // force once the sound stops.
        steam_sound_volume = whistle ? std::clamp((steam - 0.001f) / 0.009f, 0.0f, 1.0f) : level;
        steam_sound_pitch = 1.0f + (whistle ? 0.1f : 0.2f) * level;
    }
    sound_steam.set_playing(playing, world);
    sound_steam.set_levels(steam_sound_volume, steam_sound_pitch * audio_base_pitch, 1.0f);
    if (playing)
        add_sound_source_point(context, sound_steam, false);
}

void c_scene_vehicle_component_water::step_level_sensor(c_vehicle_tick_context& context)
{
    // A damaged sensor reads zero on both outputs wherever it is mounted.
    if (damage != 0)
    {
        output_measure.value = 0.0f;
        output_measure_2.value = 0.0f;
        return;
    }
    if (const compartment_level_snapshot* held = snapshot_compartment())
    {
        // In a compartment the outputs are the volume held and the capacity, both times ten, so a
        // volume of 2.5 reads 25.
        output_measure.value = held->contents.vol_total * 10.0f;
        output_measure_2.value = held->capacity * 10.0f;
        return;
    }
    const vx_vec3d world = tick_context_world_position(context, voxel_position);
    // In the open the first output changes meaning to the depth below the ocean surface, and it is
    // negative while the sensor is above the water.
    const double depth = ocean_get_surface(context.ocean, world).wave_height - world.y;
    output_measure.value = std::isfinite(depth) ? static_cast<float>(depth) : 0.0f;
    output_measure_2.value = 0.0f;
}

void c_scene_vehicle_component_water::step_pressure_sensor(c_vehicle_tick_context& /*context*/)
{
    if (damage != 0)
    {
        output_measure.value = 0.0f;
        return;
    }
    // Without a network the last reading stays on the output.
    if (fluid_1.is_linked())
        output_measure.value = fluid_1.pressure_at(component_local_point());
}

void c_scene_vehicle_component_water::step_tank(c_vehicle_tick_context& context)
{
    const float tank_capacity = capacity();
    const vx_vec3 point = component_local_point();
    const bool gas = sub_type() == static_cast<std::int32_t>(step_kind::gas_tank);
    // Also protects the division by the capacity in the single-port case.
    if (tank_capacity > 0.0f)
    {
        c_fluid_contents record;
        if (fluid_1.is_linked() && fluid_2.is_linked())
        {
            // Adding the same 1 to both sides leaves the comparison and the differences below
            // unchanged.
            const float p1 = fluid_1.pressure_at(point) + 1.0f;
            const float p2 = fluid_2.pressure_at(point) + 1.0f;
            const bool first_high = p1 > p2;
            c_vehicle_fluid_slot& high = first_high ? fluid_1 : fluid_2;
            c_vehicle_fluid_slot& low = first_high ? fluid_2 : fluid_1;
            const float p_high = first_high ? p1 : p2;
            const float p_low = first_high ? p2 : p1;
            // With two networks, fluid runs from the higher pressure through the tank to the
            // lower. At pressures 3 and 1 the tank side is given -2 towards the first, which draws
            // fluid in, and +2 towards the second, which pushes it out. Equal pressures give a
            // difference of zero, so it does not matter which one counts as high.
            high.exchange_with_tank(point, contained_volume, tank_capacity - contained_volume.vol_total,
                                    p_low - p_high, 1.0f, false, false, fluid_type_mask_all, record);
            record.init();
            // The free space is worked out again because the first exchange may have changed the
            // contents. The opening of 0.5 makes the outlet narrower than the inlet.
            low.exchange_with_tank(point, contained_volume, tank_capacity - contained_volume.vol_total,
                                   p_high - p_low, 0.5f, false, false, fluid_type_mask_all, record);
        }
        else if (fluid_1.is_linked() || fluid_2.is_linked())
        {
            c_vehicle_fluid_slot& port = fluid_1.is_linked() ? fluid_1 : fluid_2;
            // With one network the fill fraction acts as the tank's pressure, so 3 held out of 4
            // pushes back with 0.75 and a fuller tank resists filling more.
            port.exchange_with_tank(point, contained_volume, tank_capacity - contained_volume.vol_total,
                                    contained_volume.vol_total / tank_capacity, 1.0f, false, false,
                                    gas ? gas_mask : fluid_type_mask_all, record);
        }
    }
    output_measure.value = contained_volume.vol_total * 10.0f;

    // The weight of the contents, on the authority only.
    const float total = contained_volume.vol_total;
    if (total > 0.01f && context.physics_scene != nullptr && context.body_object != nullptr &&
        step_is_authority(context))
    {
        // Ten units of force for each unit of volume, so 2.5 pulls down with 25 whatever the fluid
        // is.
        const vx_vec3 force{0.0f, -10.0f * total, 0.0f};
        const vx_vec3d offset = vx_vec3d_from_vec3(tick_context_body_offset(context, voxel_position));
        // The offset is in the body's frame while the force points down in the world, so the
        // offset is turned to world axes first. Otherwise the weight would act at the wrong spot
        // once the vehicle tilts.
        const vx_vec3d turned = context.body_object->get_transform().transform_direction(offset);
        const vx_vec3 at{static_cast<float>(turned.x), static_cast<float>(turned.y),
                         static_cast<float>(turned.z)};
        if (std::isfinite(force.y) && std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z))
            context.physics_scene->apply_impulse_clamped(context.body_object, force, at, false, 100.0f,
                                                         context.impulse_scale);
    }

    // The contents drift toward the ambient temperature.
    if ((context.game_tick & 15u) == 0 && context.world_layers != nullptr)
    {
        const float ambient =
            context.world_layers->temperature_at(tick_context_world_position(context, voxel_position));
        if (std::isfinite(ambient))
            ambient_temperature_blend.set_target(ambient);
    }
    ambient_temperature_blend.update();
    // A thousandth of the difference each tick: contents at 120 in surroundings of 20 cool by 0.1.
    const float drift = (ambient_temperature_blend.get() - contained_volume.temp) * 0.001f;
    if (std::isfinite(drift))
        contained_volume.temp += drift;
}

void c_scene_vehicle_component_water::step_valve(c_vehicle_tick_context& context)
{
    const std::int32_t kind = sub_type();
    bool open = true;
    float valve = 1.0f;
    // Starts at 1 so that the types that draw no electricity count as powered in the damage test
    // below.
    float power = 1.0f;
    if (kind == static_cast<std::int32_t>(step_kind::valve_electric))
    {
        power = input_electric.draw_power(context.settings, 0.001f);
        // Without power the valve ignores its input and stays as it was last set.
        if (power > 0.0f)
            input_activate = input_on_off.value;
        open = input_activate;
    }
    else if (kind == static_cast<std::int32_t>(step_kind::valve_variable))
    {
        power = input_electric.draw_power(context.settings, 0.001f);
        if (power > 0.0f)
            input_rotation.x = std::isfinite(input_pivot.value) ? input_pivot.value : 0.0f;
        // The cube gives fine control near the closed end: an input of 0.5 opens the valve by
        // 0.125. Negative inputs give a closed valve.
        valve = std::clamp(input_rotation.x * input_rotation.x * input_rotation.x, 0.0f, 1.0f);
    }
    else if (kind == static_cast<std::int32_t>(step_kind::valve_manual))
    {
        // The blend does not affect the flow, since the valve opens or closes at once with
        // input_interactive.
        step_blend_toward(interactive_blend, input_interactive ? 1.0f : 0.0f);
        if (toggle_sound_pending)
        {
            // Cleared even when no sound is bound, so an old toggle is not heard later.
            toggle_sound_pending = false;
            if (sound_water.is_bound())
                sound_water.play_at(tick_context_world_position(context, voxel_position), 1.0f, 1.0f, false);
        }
        sound_water.set_levels(1.0f, 1.0f, 1.0f);
        open = input_interactive;
    }
    // Damage forces a powered valve fully open whatever its input says. An electric or variable
    // valve without power keeps its last setting.
    if (damage != 0 && power > 0.0f)
    {
        open = true;
        valve = 1.0f;
    }
    const vx_vec3 point = component_local_point();
    c_fluid_contents record;
    // A closed valve still makes the call, with an opening of zero. The check valve is the one
    // type here that sets the flag before the filter, which the hand pump sets as well.
    fluid_1.exchange_between(fluid_2, point, point, 0.0f, open ? valve : 0.0f,
                             kind == static_cast<std::int32_t>(step_kind::check_valve), fluid_filter, record);
}

void c_scene_vehicle_component_water::step_torque_pump(c_vehicle_tick_context& /*context*/)
{
    const float pump_pressure = definition != nullptr ? definition->pump_pressure : 0.0f;
    float speed = 0.0f;
    if (torque_value.network != nullptr)
    {
        // Mass and demand are what the pump reports to the torque network, and flow is what it
        // reads back as its speed. A pump without a network has speed zero and adds no pressure.
        torque_value.mass = pump_pressure * 0.1f;
        torque_value.demand = 0.0f;
        speed = torque_value.flow;
    }
    // The sign of the speed is dropped, so the shaft drives fluid the same way whichever way it
    // turns. A speed of 0.5 with a pump pressure of 10 gives 20. At a standstill the opening stays
    // full and fluid can still pass.
    const float boost = std::abs(speed) * 4.0f * pump_pressure;
    const vx_vec3 point = component_local_point();
    c_fluid_contents record;
    fluid_1.exchange_between(fluid_2, point, point, std::isfinite(boost) ? boost : 0.0f, 1.0f, false,
                             fluid_type_mask_all, record);
}

void c_scene_vehicle_component_water::step_hand_pump(c_vehicle_tick_context& /*context*/)
{
    // Damage releases the handle, and the blend then eases the pump to a stop.
    if (damage != 0)
        input_interactive = false;
    step_blend_toward(interactive_blend, input_interactive ? 1.0f : 0.0f);
    const float blend = interactive_blend.get();
    // At full blend a stroke takes about 67 ticks, and it slows as the blend falls.
    stroke_phase += blend * 0.015f;
    if (!std::isfinite(stroke_phase))
        stroke_phase = 0.5f;
    const vx_vec3 point = component_local_point();
    c_fluid_contents record;
    if (blend > 0.01f)
    {
        // Subtracting rather than resetting keeps the remainder, so 1.01 continues at 0.01 and the
        // motion does not jump.
        if (stroke_phase > 1.0f)
            stroke_phase -= 1.0f;
        const float pump_pressure = definition != nullptr ? definition->pump_pressure : 0.0f;
        // The blend serves as the opening, so the flow grows and fades with the handle while the
        // pressure stays at the defined value.
        fluid_1.exchange_between(fluid_2, point, point, pump_pressure, blend, true, fluid_type_mask_all,
                                 record);
    }
    else
        fluid_1.exchange_between(fluid_2, point, point, 0.0f, 0.0f, true, fluid_type_mask_all, record);
}
