/*
 * Runs the nuclear parts of a vehicle: an assembly, a fuel rod or a control rod, chosen by the
 * definition. An assembly joined to a rod works out that rod's reaction from its fuel, the rods in
 * linked assemblies and the linked control rods, then exchanges heat with the water of its
 * compartment. The rod itself turns reaction into heat, burns fuel, takes damage and feeds the
 * world's heat and radiation sources. Assemblies read `react` and write `react_next`; `post_tick`
 * copies one to the other, so a neighbour's new value is not mixed into the same simulate step.
 */
#include "vehicle/components/c_scene_vehicle_component_nuclear.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/finite_or.h"
#include "engine/core/random.h"
#include "vehicle/components/c_audio_setup.h"
#include "vehicle/components/c_named_part_context.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_error_icon.h"
#include "vehicle/components/component_info_text.h"
#include "vehicle/components/component_slot_forms.h"
#include "vehicle/components/vehicle_particle_sink.h"
#include "vehicle/components/vehicle_world_layers.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"

#include <algorithm>
#include <cmath>

namespace
{

// The particle kind of the explosion effect.
constexpr std::int32_t nuclear_explosion_effect = 14;
// AI characters hear a burning rod this far.
constexpr float nuclear_fire_noise_reach = 200.0f;

constexpr const char* neighbour_names[c_scene_vehicle_component_nuclear::neighbour_count] = {"x+", "x-", "z+",
                                                                                             "z-"};

// The finite test comes first because std::clamp hands a NaN straight back.
float nuclear_unit(float value)
{
    return std::clamp(finite_or_zero(value), 0.0f, 1.0f);
}

// Both settings must be on; the fire step in `step_rod_harm` is what asks.
bool nuclear_harmful(const c_vehicle_tick_context& context)
{
    return context.settings.engine_overheating && context.settings.vehicle_damage;
}

} // namespace

c_scene_vehicle_component_nuclear::c_scene_vehicle_component_nuclear()
{
    keeps_record_keys = false;
    ambient_temperature.overshoot = 1.7f;
    ambient_temperature.mode = e_blend_mode_out;
}

// Members go in reverse order: sources, sounds, ports, then the extended base.
c_scene_vehicle_component_nuclear::~c_scene_vehicle_component_nuclear() = default;

e_vehicle_component_type c_scene_vehicle_component_nuclear::get_type() const
{
    return e_vehicle_component_type::nuclear;
}

std::int32_t c_scene_vehicle_component_nuclear::kind() const
{
    return definition != nullptr ? definition->nuclear_component_type : -1;
}

// Symmetric, so callers may pass the pair in either order. Two parts of one kind, or a pair with a
// control rod, do not join.
bool c_scene_vehicle_component_nuclear::joins(const c_scene_vehicle_component_nuclear& a,
                                              const c_scene_vehicle_component_nuclear& b)
{
    using enum e_nuclear_kind;
    return (a.is_kind(assembly) && b.is_kind(fuel_rod)) || (a.is_kind(fuel_rod) && b.is_kind(assembly));
}

void c_scene_vehicle_component_nuclear::bind_ports()
{
    // Links are cleared before the definition is tested, so a part without one keeps no stale
    // neighbour.
    for (vehicle_component_coupling& link : links)
        link = {};
    if (definition == nullptr)
        return;
    using mode = e_logic_node_mode;
    using type = e_logic_node_type;
    c_component_definition& d = *definition;
    output_measure.node = d.find_logic_node_by_index(0, mode::output, type::number);
    output_measure_2.node = d.find_logic_node_by_index(1, mode::output, type::number);
    on_off_input.node = d.find_logic_node_by_index(0, mode::input, type::on_off);
    number_input.node = d.find_logic_node_by_index(0, mode::input, type::number);
    if (!is_kind(e_nuclear_kind::fuel_rod))
    {
        // A link's index follows `neighbour_names`. Fuel rods have no links; they act on
        // neighbours through the assembly that holds them.
        for (std::uint32_t i = 0; i < neighbour_count; ++i)
            links[i].definition = d.find_coupling(vx_string("control_rod"), vx_string(neighbour_names[i]), 0);
    }
    // The loader reads the record (which builds the list) before the ports are bound.
    build_parts();
}

void c_scene_vehicle_component_nuclear::build_parts()
{
    // The list holds pointers into this part's own `links`. It is emptied first because the build
    // runs more than once, and a second pass would otherwise list each link twice.
    couplings.destroy();
    coupling_entries.clear();
    if (definition == nullptr || is_kind(e_nuclear_kind::fuel_rod))
        return;
    couplings.set_capacity(neighbour_count);
    for (vehicle_component_coupling& link : links)
        couplings.push_back(&link);
}

void c_scene_vehicle_component_nuclear::register_ports()
{
    // Cleared first so that registering again does not list a port twice. All four ports go in
    // whatever the kind.
    slot_lists.clear();
    for (c_vehicle_logic_slot* port : std::initializer_list<c_vehicle_logic_slot*>{
             &output_measure, &output_measure_2, &on_off_input, &number_input})
        slot_lists.logic.push_back(port);
}

// The event is raised only on the step from undamaged to damaged: 0 to 1 sets it, 1 to 2 does not.
// The test must run before the base call, while `damage` still holds the old level. A full repair
// withdraws an event not yet sent and puts the fire out, which lets the rod ignite again later.
void c_scene_vehicle_component_nuclear::set_clamped_level(std::uint32_t n)
{
    if (damage == 0 && n != 0)
        event_pending = true;
    if (n == 0)
    {
        event_pending = false;
        fire = false;
    }
    // The call names the base class because a plain `set_damage` would come back here through the
    // override and recurse.
    c_scene_vehicle_component_extended_base::set_damage(
        std::min<std::uint32_t>(n, vehicle_component_max_damage));
}

std::uint32_t c_scene_vehicle_component_nuclear::set_damage(std::uint32_t value)
{
    set_clamped_level(value);
    // Gives the level actually held, which can differ from the requested value after the clamp.
    return damage;
}

void c_scene_vehicle_component_nuclear::on_connection_changed(const vx_vec3i& node_position,
                                                              std::int32_t node_type, std::int32_t flags)
{
    component_mark_logic_links(*this, {&on_off_input, &number_input}, node_position, node_type, flags);
}

vx_string c_scene_vehicle_component_nuclear::error_lines() const
{
    return component_error_lines()
        .add(component_port_unwired(on_off_input), "Input not connected")
        .add(component_port_unwired(number_input), "Input not connected")
        .text();
}

// Tests the same two ports as `error_lines`; a port added to one must be added to the other, or
// the flag and the text disagree.
bool c_scene_vehicle_component_nuclear::has_error() const
{
    return component_port_unwired(on_off_input) || component_port_unwired(number_input);
}

void c_scene_vehicle_component_nuclear::serialise(std::uint32_t flags, vx_archive& archive,
                                                  vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    // Without bit 4 only the base's record is handled and the run-time state stays untouched.
    if ((flags & 4u) == 0)
        return;
    const vx_serialise_context context(nullptr, nullptr, flags);
    serialise_child_logic_slot(archive, context, element, "output_measure", output_measure);
    serialise_child_logic_slot(archive, context, element, "output_measure_2", output_measure_2);
    archive.serialise_float(element, "temp", temp, 20.0f);
    archive.serialise_float(element, "react", react, 0.0f);
    archive.serialise_float(element, "react_next", react_next, 0.0f);
    archive.serialise_float(element, "insert", insert, 0.0f);
    archive.serialise_float(element, "fuel_factor", fuel_factor, 0.0f);
    // Kept in the record so that a rod already burning does not explode again after loading.
    archive.serialise_bool(element, "fire", fire, false);
    if (archive.is_writing())
        return;
    // A loaded NaN must be stopped here: the tick falls back to the old `temp` when a result is
    // not finite, so a bad start value would never leave.
    temp = finite_or(temp, 20.0f);
    react = finite_or_zero(react);
    react_next = std::clamp(finite_or_zero(react_next), 0.0f, react_limit);
    insert = nuclear_unit(insert);
    fuel_factor = nuclear_unit(fuel_factor);
    output_measure.value = finite_or_zero(output_measure.value);
    output_measure_2.value = finite_or_zero(output_measure_2.value);
}

void c_scene_vehicle_component_nuclear::bind_sounds(c_audio_setup& audio)
{
    if (!is_kind(e_nuclear_kind::fuel_rod))
        return;
    const std::uint32_t r = random_next() & 0x7FFFu;
    explosion_sound_name = vx_string(audio.engine_explosion_sounds[r % 3]);
}

void c_scene_vehicle_component_nuclear::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate_post_tick(this);
}

// `fuel_factor` is left alone, so a reset does not refill a used rod.
void c_scene_vehicle_component_nuclear::reset_runtime()
{
    temp = 20.0f;
    react = 0.0f;
    react_next = 0.0f;
    insert = 0.0f;
    fire = false;
}

vx_string c_scene_vehicle_component_nuclear::format_value(float /*argument*/, std::int32_t detail,
                                                          const vehicle_game_settings& settings) const
{
    vx_string text = get_display_name_copy();
    // Detail 1 and below gives the name alone; the fuel line shows the raw 0..1 fraction, not a
    // percentage.
    if (detail <= 1)
        return text;
    if (is_kind(e_nuclear_kind::fuel_rod))
    {
        const vx_string value = vx_string::construct_float(fuel_factor, "%f");
        text.append(format_tooltip_line("Fuel", value.view(), 1));
    }
    text.append(get_info_lines(settings));
    return text;
}

void c_scene_vehicle_component_nuclear::bind_named_parts(c_named_part_context& context)
{
    named_parts = &context;
    reaction_sound.bind(context.audio_device,
                        definition != nullptr ? definition->find_sfx_data(vx_string("nuclear")) : nullptr);
    connector_sound.bind(context.audio_device,
                         definition != nullptr ? definition->find_sfx_data(vx_string("connector")) : nullptr);
}

void c_scene_vehicle_component_nuclear::unbind_named_parts()
{
    named_parts = nullptr;
    reaction_sound.unbind();
    connector_sound.unbind();
}

bool c_scene_vehicle_component_nuclear::has_animated_parts() const
{
    return is_kind(e_nuclear_kind::fuel_rod);
}

// ---- the tick ------------------------------------------------------------------------------

void c_scene_vehicle_component_nuclear::simulate_tick(c_vehicle_tick_context& context)
{
    switch (static_cast<e_nuclear_kind>(kind()))
    {
    case e_nuclear_kind::assembly:
        step_assembly(context);
        return;
    case e_nuclear_kind::fuel_rod:
        step_fuel_rod(context);
        return;
    case e_nuclear_kind::control_rod:
        step_control_rod(context);
        return;
    default:
        return;
    }
}

void c_scene_vehicle_component_nuclear::step_assembly(c_vehicle_tick_context& context)
{
    // Set before the early return, so an empty assembly also keeps it current. Damage or a true
    // on/off input closes the assembly to rods.
    accepts_rod = damage == 0 && !on_off_input.value;
    c_scene_vehicle_component_nuclear* rod =
        partner != nullptr && partner->is_kind(e_nuclear_kind::fuel_rod) ? partner : nullptr;
    if (rod == nullptr)
    {
        output_measure.value = 0.0f;
        return;
    }
    // `own` is the level a rod tends to by itself, 0.1 with full fuel. Each tick closes a
    // thousandth of the gap: `react` 1.0 gives 0.9 * 0.999 + 0.1 = 0.9991.
    const float own = rod->fuel_factor * 0.1f;
    float next = (rod->react - own) * 0.999f + own;
    float neighbour = 0.0f;
    float damping = 0.0f;
    for (const vehicle_component_coupling& link : links)
    {
        c_scene_vehicle_component_nuclear* other =
            link.linked_component != nullptr ? link.linked_component->as_nuclear() : nullptr;
        if (other == nullptr || other == this)
            continue;
        // Reads the neighbouring rod's `react`, not `react_next`, which that assembly may or may
        // not have written yet this tick. An assembly without a partner adds nothing.
        if (other->is_kind(e_nuclear_kind::assembly) && other->partner != nullptr)
            neighbour += other->partner->react;
        else if (other->is_kind(e_nuclear_kind::control_rod))
            damping += other->insert * 0.25f;
    }
    // Pulls the value 0.2% towards the sum of the neighbours' reactions. With no neighbours that
    // sum is 0, so a lone full rod settles near 0.033 instead of 0.1.
    next = (next - neighbour) * 0.998f + neighbour;
    // Control rods shrink only the distance to `own`, so they cannot push the reaction past that
    // level. One fully inserted rod gives damping 0.25 and removes 1% per tick; four remove 4%.
    next = (1.0f - damping * 0.04f) * (next - own) + own;
    rod->react_next = std::clamp(finite_or_zero(next), 0.0f, react_limit);
    // Must follow the write of `react_next`, which sets the radiation passed to the water, and
    // precede the output, which reports the cooled temperature.
    cool_rod(context, *rod);
    output_measure.value = finite_or_zero(rod->temp);
}

// Exchanges heat between the rod and the fluid of the assembly's compartment. It reads the water
// snapshot and sends its results through `change_contents`. Outside a compartment, or with a
// volume of 1 or less, nothing happens.
void c_scene_vehicle_component_nuclear::cool_rod(c_vehicle_tick_context& context,
                                                 c_scene_vehicle_component_nuclear& rod)
{
    if (context.compartments == nullptr || compartment_index < 0)
        return;
    const auto index = static_cast<std::uint32_t>(compartment_index);
    const compartment_water_snapshot& snapshot = context.compartments->water_snapshot;
    if (index >= snapshot.compartments.size())
        return;
    const compartment_level_snapshot& held = snapshot.compartments[index];
    const c_fluid_contents& water = held.contents;
    // Written as a negated comparison so that a NaN volume also leaves.
    if (!(water.vol_total > 1.0f) || !std::isfinite(water.vol_total))
        return;
    // The rod's span along the assembly's local y axis, as world heights.
    const vx_vec3i up = orientation.column(1);
    const auto height = [&](std::int32_t steps)
    {
        const vx_vec3i voxel = voxel_position + vx_vec3i{up.x * steps, up.y * steps, up.z * steps};
        return tick_context_world_position(context, voxel).y;
    };
    const double a = height(2);
    const double b = height(11);
    // Sorted because the vehicle may be upside down, which puts the far end of the span lower.
    const double low = std::min(a, b);
    const double high = std::max(a, b);
    const double surface = static_cast<double>(held.bottom_height) +
                           static_cast<double>(held.top_height - held.bottom_height) * held.fill;
    // The small term keeps the divisor above zero when the assembly lies flat and both heights are
    // equal. With low 10, high 12 and surface 11 the result is about 0.5.
    const float submerged =
        std::clamp(static_cast<float>((surface - low) / (high + 0.00015 - low)), 0.0f, 1.0f);
    using enum e_fluid_type;
    const float cool = water.vol(fresh_water) + water.vol(diesel) + water.vol(jet_fuel) +
                       water.vol(crude_oil) + water.vol(sea_water);
    // Both slurries count towards the liquid share but not towards `cool`, which scales the rod's
    // own change.
    const float liquid = (cool + water.vol(slurry) + water.vol(saturated_slurry)) / water.vol_total;
    const float k = finite_or_zero(liquid * 0.001f * submerged);
    if (!(k > 0.0f))
        return;
    // The old temperature is kept so that both sides use the same difference. Wholly liquid
    // contents and a submerged rod give k = 0.001; with `cool` 100, a rod at 520 in water at 20
    // drops to 519.5 and the water rises to 20.5.
    const float before = rod.temp;
    rod.temp = finite_or(rod.temp + cool / 100.0f * k * (water.temp - rod.temp), rod.temp);
    const float room = finite_or(water.temp + k * (before - water.temp), water.temp);
    context.compartments->change_contents(
        {index, e_compartment_change::set_temperature, e_fluid_type::fresh_water, room});
    // Divided by the volume, so the same reaction contaminates a large body of water less.
    const float rad = rod.react_next * 0.001f / water.vol_total;
    if (std::isfinite(rad) && rad > 0.0f)
        context.compartments->change_contents(
            {index, e_compartment_change::add_radiation, e_fluid_type::fresh_water, rad});
}

void c_scene_vehicle_component_nuclear::step_fuel_rod(c_vehicle_tick_context& context)
{
    const vx_vec3d position = tick_context_world_position(context, voxel_position);
    // While joined the assembly alone drives the reaction.
    if (partner == nullptr)
    {
        // A free rod advances `react` here, since `post_tick` does so only for a joined pair. It
        // fades towards `own` with an extra 0.1% loss per tick.
        float g = react_next;
        react = g;
        g *= 0.999f;
        const float own = fuel_factor * 0.1f;
        react_next = std::clamp(finite_or_zero((g - own) * 0.999f + own), 0.0f, react_limit);
    }
    temp = finite_or(temp + react_next * 0.1f, temp);
    fuel_factor = nuclear_unit(fuel_factor - react_next * 0.00000001f);
    // The air is sampled on one tick in 16, while the blend below advances every tick.
    if ((context.game_tick & 15u) == 0 && context.world_layers != nullptr)
    {
        const float ambient = context.world_layers->temperature_at(position);
        if (std::isfinite(ambient) && ambient != ambient_temperature.target)
            ambient_temperature.set_target(ambient);
    }
    ambient_temperature.update();
    // Closes a thousandth of the gap to the air. Against the heating of 0.1 per unit of reaction,
    // a rod without water settles about 100 * `react_next` above ambient.
    temp = finite_or(temp + (ambient_temperature.get() - temp) * 0.001f, temp);
    step_rod_harm(context, position);
    step_rod_sources(context, position);
    reaction_sound.set_playing(react_next > 0.0f, position);
    reaction_sound.set_levels(std::clamp(react_next, 0.0f, 1.0f), 1.0f, 0.0f);
}

void c_scene_vehicle_component_nuclear::step_rod_harm(c_vehicle_tick_context& context,
                                                      const vx_vec3d& position)
{
    if (temp > meltdown_temperature)
    {
        // Damage comes on the first overheated tick and then once per `meltdown_period` overheated
        // ticks. The counter pauses while the rod is cooler; it does not restart.
        if (meltdown_counter == 0)
            set_clamped_level(damage + 1);
        meltdown_counter = (meltdown_counter + 1) % meltdown_period;
    }
    // `fire` makes this happen once per ignition, from damage 2 upwards.
    if (!fire && nuclear_harmful(context) && damage > 1)
    {
        fire = true;
        if (context.particles != nullptr && definition != nullptr)
        {
            // A definition of 24 voxels gives size 1; 48 voxels give about 1.52.
            const float size = std::pow(static_cast<float>(definition->voxels.size()) / 24.0f, 0.6f);
            context.particles->emit_once(nuclear_explosion_effect, position,
                                         tick_context_world_velocity(context, voxel_position), 0.5f, size);
        }
        if (context.world_layers != nullptr)
            context.world_layers->add_noise_source(position, nuclear_fire_noise_reach);
    }
    // Damage 3 gives a leak of 0.3: 0.00003 fuel lost and 0.0003 contamination added per tick. The
    // fuel test ends the leak when too little is left to pay for it.
    const float leak = std::clamp(static_cast<float>(damage) * 0.1f, 0.0f, 1.0f);
    if (leak > 0.0f && fuel_factor > leak * 0.0001f)
    {
        fuel_factor = nuclear_unit(fuel_factor - leak * 0.0001f);
        if (context.world_layers != nullptr)
            context.world_layers->add_contamination(position, leak * 0.001f);
    }
}

void c_scene_vehicle_component_nuclear::step_rod_sources(c_vehicle_tick_context& context,
                                                         const vx_vec3d& position)
{
    if (context.world_layers == nullptr)
        return;
    // The source is requested on one tick and first set on a later one; if none was given, the
    // next tick asks again.
    if (heat_source == nullptr)
        heat_source = context.world_layers->add_heat_source();
    else if (temp > 50.0f)
    {
        heat_source->set(0, position, temp * 0.01f, std::clamp(temp * 0.001f, 0.0f, 1.0f));
        // Counts from 50 degrees and stops growing at 550: a rod at 450 gives 100, and 125 is the
        // most.
        heat_source->set_temperature(std::min(temp - 50.0f, 500.0f) * 0.25f);
    }
    if (!(react_next > 0.001f))
    {
        // Released when the reaction fades and requested again once it exceeds 0.001.
        radiation_source.reset();
        return;
    }
    if (radiation_source == nullptr)
        radiation_source = context.world_layers->add_radiation_source();
    if (radiation_source != nullptr)
        radiation_source->set(position, react_next * 0.1f);
}

void c_scene_vehicle_component_nuclear::step_control_rod(c_vehicle_tick_context& context)
{
    // A damaged control rod stays at its current insertion and goes on damping its neighbours by
    // that amount.
    if (damage != 0)
        return;
    const float target = nuclear_unit(number_input.value);
    // Moves at most 0.005 per tick, so a full stroke takes about 200 ticks. The output reports the
    // position reached, not the one requested.
    const float step = std::clamp(target - insert, -0.005f, 0.005f);
    insert = nuclear_unit(insert + step);
    output_measure.value = insert;
    const vx_vec3d position = tick_context_world_position(context, voxel_position);
    reaction_sound.set_playing(std::fabs(step) > 0.0001f, position);
    reaction_sound.set_levels(1.0f, 0.75f, 0.0f);
}

void c_scene_vehicle_component_nuclear::post_tick(c_vehicle_tick_context& context)
{
    // Sent from here because `set_clamped_level` has no tick context. The flag is cleared with the
    // sending, so one event goes out per raise.
    if (event_pending)
    {
        event_pending = false;
        component_event_list_add(context, this);
    }
    // Completes the two-step update: neighbours see the new reaction from the next simulate step
    // on.
    if (is_kind(e_nuclear_kind::assembly) && partner != nullptr && partner->is_kind(e_nuclear_kind::fuel_rod))
        partner->react = partner->react_next;
    // Points last one tick; one that should persist has to be added again after this.
    attract_points.clear_keeping_storage();
    align_points.clear_keeping_storage();
}
