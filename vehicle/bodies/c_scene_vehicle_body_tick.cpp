// The body's per-tick work: linked wheels, component steps, effect points, door seals against
// other vehicles, water and oil through breaches, door spray, train wheels, fire and the
// consequences of fire damage; and the compartment climate after the components simulated.

#include "definitions/c_component_definition.h"
#include "engine/core/math/polygon3d.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/server_to_client_events_130_173.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_scene_vehicle_component_train.h"
#include "vehicle/components/c_scene_vehicle_component_water.h"
#include "vehicle/components/c_scene_vehicle_component_wheel_advanced.h"
#include "vehicle/components/vehicle_ocean.h"
#include "vehicle/components/vehicle_particle_sink.h"
#include "vehicle/components/vehicle_world_layers.h"
#include "vehicle/geometry/c_fluid_contents.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace
{

// Squared distance below which two door reference points line up (0.005 in single precision).
constexpr double seal_distance_squared = static_cast<double>(0.005f);
// Compared with the squared length of the difference of two axes. For unit axes that is about the
// square of the angle between them, so 0.001 allows roughly 0.032 radians, or 1.8 degrees.
constexpr double seal_axis_squared = static_cast<double>(0.001f);
// Flow of one hole entry per tick.
constexpr float breach_flow_per_hole = 0.0003f;
// Stands for "no water on this side". A side has to lie strictly above it to be chosen as the
// source of a breach.
constexpr float breach_level_none = -1000.0f;

vx_vec3d widen(const vx_vec3& v)
{
    return {v.x, v.y, v.z};
}

vx_vec3d widen(const vx_vec3i& v)
{
    return {static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z)};
}

// A voxel position of the body as a world point.
vx_vec3d door_world_point(const c_scene_vehicle_body& body, const vx_vec3d& voxel)
{
    // The physics transform is centred on the centre of mass while voxels count from the body's
    // grid origin, so the centre has to be subtracted after scaling and before transforming.
    const vx_vec3d local = voxel * c_scene_vehicle_body::voxel_size - widen(body.centre_of_mass);
    return body.physics_object->get_transform().transform_point(local);
}

// Directions are only turned: neither the voxel size nor the centre of mass plays a part, unlike
// in door_world_point.
vx_vec3d world_axis(const c_scene_vehicle_body& body, const vx_vec3i& axis)
{
    return body.physics_object->get_transform().transform_direction(widen(axis));
}

// The water height, interpolated between floor and ceiling by fill. With a bottom of 2, a top of 6
// and a fill of 0.25 the level is 3. It relies on fill being current, so each change of the
// contents has to be followed by refresh_fill.
float compartment_level(const c_vehicle_compartment& compartment)
{
    return compartment.bottom_height +
           (compartment.top_height - compartment.bottom_height) * compartment.fill;
}

// fill = volume / capacity; a compartment of volume 0 has fill 0.
void refresh_fill(c_vehicle_compartment& compartment)
{
    const float capacity = compartment.volume;
    const float volume = compartment.contents.vol_total;
    // A volume that is NaN or infinite gives 0 as well, which keeps it from spreading into the
    // levels computed from fill.
    compartment.fill = capacity > 0.0f && std::isfinite(volume) ? volume / capacity : 0.0f;
}

// The compartment of a side's key, or null for the outside (and for a key past the list: -1 is
// compared unsigned).
c_vehicle_compartment* side_compartment(c_vehicle_compartment_set& set, std::int32_t key)
{
    const auto index = static_cast<std::uint32_t>(key);
    return index < set.compartments.size() ? set.compartments.at(index).get() : nullptr;
}

// Used only inside assert, which expands to nothing in builds with NDEBUG; the attribute keeps
// those builds free of an unused function warning. A body without a tick task counts as idle.
[[maybe_unused]] bool body_task_idle(const c_scene_vehicle_body& body)
{
    return !body.tick_task || !body.tick_task->in_flight();
}

void broadcast_seal(const c_scene_vehicle_body& body, vehicle_body_network_host* host, std::uint32_t index,
                    const vehicle_door_seal& seal)
{
    if (host == nullptr)
    {
        return;
    }
    // The door is named by its index in sealing_doors, flag_a carries sealed and flag_b carries
    // misaligned. Callers change the seal first and broadcast afterwards, so the event holds the
    // new state.
    c_server_to_client_event_update_door_seal_state event;
    event.door_index = index;
    event.vehicle_id = seal.seal_value;
    event.body_id = static_cast<std::uint32_t>(body.unique_id);
    event.flag_a = seal.sealed;
    event.flag_b = seal.misaligned;
    host->push_to_joined_peers(event);
}

// The constraint frame at the middle of the door opening, relative to the given centre of mass.
// Only the translation is set. Axes (1,0,0) and (0,1,0) with sizes 2 and 4 put the middle (1,2,0)
// voxels from the door position.
vx_mat4d seal_frame(const vx_vec3i& door, const vehicle_door_seal& seal, const vx_vec3& centre_of_mass)
{
    const vx_vec3d half = (widen(seal.axis_a) * static_cast<double>(seal.size_a) +
                           widen(seal.axis_b) * static_cast<double>(seal.size_b)) *
                          0.5;
    vx_mat4d frame;
    frame.set_translation((widen(door) + half) * c_scene_vehicle_body::voxel_size - widen(centre_of_mass));
    return frame;
}

} // namespace

// ---- the tick --------------------------------------------------------------------------

c_vehicle_tick_context c_scene_vehicle_body::tick_context(const vehicle_body_tick_args& args) const
{
    // Starts from the caller's context and overwrites the fields that belong to this body. The
    // result points into the body, at its bubble sink among others, so it must not outlive the
    // body.
    c_vehicle_tick_context context = args.component_context;
    context.physics_scene = args.physics_scene;
    context.bubbles = &bubble_sink;
    context.body_object = physics_object;
    context.centre_of_mass = centre_of_mass;
    context.impulse_scale = args.body_factor;
    context.owner_id = static_cast<std::uint32_t>(unique_id);
    context.vehicle_id = args.vehicle_id;
    context.body_index = static_cast<std::uint32_t>(args.body_index);
    context.ocean = args.ocean;
    context.particles = args.particles;
    context.peers = args.host;
    context.vehicle_is_static = args.vehicle_is_static;
    return context;
}

// The order of the steps matters: wheel groups are evened out before the components read their
// speeds, late ticks follow once every post_tick has run, and seals, breaches, spray, trains and
// fire come after the components. A body without a physics object does nothing at all.
void c_scene_vehicle_body::tick(const vehicle_body_tick_args& args)
{
    if (physics_object == nullptr)
    {
        return;
    }
    sync_wheel_groups();

    c_vehicle_tick_context context = tick_context(args);
    for (c_scene_vehicle_component_dynamic_base* component : tick_lists.post_tick)
    {
        component->post_tick(context);
    }
    for (c_scene_vehicle_component_dynamic_base* winch : tick_lists.late)
    {
        winch->late_tick(tick_lists);
    }
    if (ports_disturbed)
    {
        bool still_disturbed = false;
        for (c_scene_vehicle_component_dynamic_base* component : dynamic_components)
        {
            // The call stands left of the || on purpose. The other way round, the first component
            // still counting would short-circuit the rest and their counters would stop going
            // down.
            still_disturbed = component->decrement_port_counters() || still_disturbed;
        }
        ports_disturbed = still_disturbed;
    }

    // 5. Bubbles; 6. the jets, whose hits on vehicle bodies put out fires there.
    bubble_list_tick(bubbles);
    if (args.strip_hits != nullptr)
    {
        particle_strip_set_update(particle_strips, args.physics_scene, *args.strip_hits);
    }
    else
    {
        // The jets still have to advance when the caller does not want their hits, so these go
        // into a list that is thrown away.
        vx_ring_array<particle_strip_hit> unused;
        particle_strip_set_update(particle_strips, args.physics_scene, unused);
    }

    // Only the authority decides about seals; the breach flow below runs on every side of the
    // connection.
    if (args.host != nullptr && args.host->is_authority())
    {
        update_door_seals(args.physics_scene, args.host);
    }
    update_breach_flow(args.ocean, args.oil_map, args.vehicle_id);
    if (args.draws_effects)
    {
        update_door_spray(args.ocean, args.particles);
    }
    update_train_groups();

    // With fires_within_budget set, the fire step is left out here and has to be driven through
    // step_fires with a budget. The null budget used here means the whole fire step runs at once.
    if (!args.fires_within_budget)
    {
        (void)step_fires(args, nullptr);
    }
}

// Asks whether tick has nothing to do here beyond wheel groups, port counters, bubbles and
// component post ticks that may themselves run apart. Each term stands for one step of tick, so a
// new step there may need a term here. Openings count only when effects are drawn, because only
// the spray looks at them.
bool c_scene_vehicle_body::ticks_apart(bool draws_effects)
{
    if (physics_object == nullptr)
        return true;
    return tick_lists.post_ticks_apart() && tick_lists.late.empty() && particle_strips.strips.empty() &&
           sealing_doors.empty() && breaches.empty() && train_groups.empty() && fires.cold() &&
           (!draws_effects || compartments.openings.empty());
}

// Advances the fires, then turns the components they reported in fire_burnt into damaged ones. The
// result tells whether the fire step got to its end; without a budget or without fires it is true.
// The burnt list is handled on every call, even when the budget ran out.
bool c_scene_vehicle_body::step_fires(const vehicle_body_tick_args& args, vehicle_tick_budget* budget)
{
    bool ended = true;
    if (args.fires != nullptr)
    {
        if (budget != nullptr)
        {
            ended = args.fires->tick_within(*this, fire_burnt, *budget);
        }
        else
        {
            args.fires->tick(*this, fire_burnt);
        }
    }
    for (c_scene_vehicle_component_base* component : fire_burnt)
    {
        // Only undamaged components go on, so one that already carries damage is neither reported
        // to the scripts nor rebuilt again.
        if (component == nullptr || component->damage != 0)
        {
            continue;
        }
        component->set_damage(1);
        if (args.scripts != nullptr)
        {
            args.scripts->notify_vehicle_damaged(args.vehicle_id, component->voxel_position, 1,
                                                 args.body_index);
        }
        // The component's turned voxel box, one voxel wider on every side, by damage chunk.
        const vx_vec3i low = component->get_voxel_min();
        const vx_vec3i high = component->get_voxel_max();
        vx_vec3i box_min = component->voxel_position;
        vx_vec3i box_max = component->voxel_position;
        // All eight corners are turned, since a rotation can swap minimum and maximum. With a
        // local x range of 0 to 3 and an orientation that flips x, the placed range runs from -3
        // to 0 around the component's position.
        for (int corner = 0; corner < 8; ++corner)
        {
            const vx_vec3i local{(corner & 1) ? high.x : low.x, (corner & 2) ? high.y : low.y,
                                 (corner & 4) ? high.z : low.z};
            const vx_vec3i placed = component->orientation * local + component->voxel_position;
            box_min = {std::min(box_min.x, placed.x), std::min(box_min.y, placed.y),
                       std::min(box_min.z, placed.z)};
            box_max = {std::max(box_max.x, placed.x), std::max(box_max.y, placed.y),
                       std::max(box_max.z, placed.z)};
        }
        // Floor instead of integer division, which rounds toward zero: voxel -1 belongs to chunk
        // -1, but -1 / 16 would give 0.
        const auto chunk = [](std::int32_t v) { return static_cast<std::int32_t>(std::floor((v) / 16.0)); };
        // The extra voxel on each side reaches neighbouring chunks when the box touches a border.
        // A box at x 15 covers 14 to 16 and so chunks 0 and 1. The bounds are inclusive, and the
        // rebuild takes the chunk's first voxel, hence the factor 16.
        for (std::int32_t x = chunk(box_min.x - 1); x <= chunk(box_max.x + 1); ++x)
        {
            for (std::int32_t y = chunk(box_min.y - 1); y <= chunk(box_max.y + 1); ++y)
            {
                for (std::int32_t z = chunk(box_min.z - 1); z <= chunk(box_max.z + 1); ++z)
                {
                    rebuild_damage_chunk({x * 16, y * 16, z * 16});
                }
            }
        }
    }
    // Emptied after use, so the next call does not go through the same components again.
    fire_burnt.destroy();
    return ended;
}

// Gives all advanced wheels of a group one common speed and mass. Two passes are needed, because
// the mean must be known before any wheel is changed. The total mass of the group stays the same
// apart from rounding.
void c_scene_vehicle_body::sync_wheel_groups()
{
    for (vx_ring_array<c_scene_vehicle_component_base*>& group : wheel_groups)
    {
        double speed = 0.0;
        double mass_sum = 0.0;
        std::uint32_t wheels = 0;
        for (c_scene_vehicle_component_base* member : group)
        {
            c_scene_vehicle_component_wheel_advanced* wheel = member ? member->as_wheel_advanced() : nullptr;
            if (wheel != nullptr)
            {
                // Reversed wheels count with the opposite sign, so wheels that roll the same way
                // add up. A wheel at 10 and a reversed one at -14 give a mean of 12 and end at 12
                // and -12.
                speed += wheel->spin_reversed != 0 ? -wheel->rotation_speed : wheel->rotation_speed;
                mass_sum += wheel->mass;
                ++wheels;
            }
        }
        // A group may hold null members or other components only; skipping it avoids a division by
        // zero.
        if (wheels == 0)
        {
            continue;
        }
        const auto mean_speed = static_cast<float>(speed / wheels);
        const auto mean_mass = static_cast<float>(mass_sum / wheels);
        for (c_scene_vehicle_component_base* member : group)
        {
            c_scene_vehicle_component_wheel_advanced* wheel = member ? member->as_wheel_advanced() : nullptr;
            if (wheel != nullptr)
            {
                wheel->rotation_speed = wheel->spin_reversed != 0 ? -mean_speed : mean_speed;
                wheel->mass = mean_mass;
                wheel->linked = 1;
            }
        }
    }
}

// ---- door seals ------------------------------------------------------------------------

void c_scene_vehicle_body::update_door_seals(vx_physics_scene* scene, vehicle_body_network_host* host)
{
    // Tests the authority itself as well, so a direct call on a client changes nothing.
    if (host == nullptr || !host->is_authority() || physics_object == nullptr)
    {
        return;
    }
    for (std::uint32_t i = 0; i < sealing_doors.size(); ++i)
    {
        vehicle_door_seal& seal = sealing_doors.at(i);
        c_scene_vehicle_body* partner = seal.partner.body;
        // A partner that left the scene is never followed.
        if (partner == nullptr || partner->physics_object == nullptr)
        {
            continue;
        }
        // Alignment is judged only while the door is open. Once sealed, the small movement the
        // constraint lets through cannot undo the seal; here it ends only when seal_wanted is
        // cleared.
        if (!seal.sealed)
        {
            const vx_vec3d here = door_world_point(*this, widen(seal.position));
            const vx_vec3d there = door_world_point(*partner, widen(seal.partner.position));
            // The limit applies to the square, so the two points may be about 0.07 world units
            // apart.
            const bool close = (here - there).length_squared() < seal_distance_squared;
            const bool b_matches =
                (world_axis(*this, seal.axis_b) - world_axis(*partner, seal.partner.axis_b))
                    .length_squared() < seal_axis_squared;
            const bool a_matches =
                (world_axis(*this, seal.axis_a) - world_axis(*partner, seal.partner.axis_a))
                    .length_squared() < seal_axis_squared;
            const bool misaligned = !(close && b_matches && a_matches);
            // Peers hear of a change only, not of the state on every tick.
            if (misaligned != seal.misaligned)
            {
                seal.misaligned = misaligned;
                broadcast_seal(*this, host, i, seal);
            }
        }
        // A seal that is wanted but not lined up waits; the alignment is tested again on the next
        // tick.
        if (seal.misaligned && seal.seal_wanted)
        {
            continue;
        }
        if (seal.seal_wanted)
        {
            if (!seal.sealed)
            {
                // Setting the flag first makes this block run once per sealing, so the event and
                // the constraint are not repeated on later ticks.
                seal.sealed = true;
                broadcast_seal(*this, host, i, seal);
                if (seal.constraint == nullptr && scene != nullptr)
                {
                    seal.constraint = scene->create_constraint_fixed(
                        physics_object, partner->physics_object,
                        seal_frame(seal.position, seal, centre_of_mass),
                        seal_frame(seal.partner.position, seal, partner->centre_of_mass), 1);
                }
            }
        }
        else if (seal.sealed)
        {
            seal.sealed = false;
            broadcast_seal(*this, host, i, seal);
            if (seal.constraint != nullptr && scene != nullptr)
            {
                scene->destroy_constraint_fixed(seal.constraint);
            }
            // Cleared together with the seal, so the next sealing finds a null pointer and creates
            // a fresh constraint.
            seal.constraint = nullptr;
        }
    }
}

// Lets go of the seals with one partner, or of all of them when partner_body is null. Meant for
// use before the partner pointer goes stale, since update_door_seals follows that pointer on each
// tick.
void c_scene_vehicle_body::release_door_seals(vx_physics_scene* scene,
                                              const c_scene_vehicle_body* partner_body)
{
    for (vehicle_door_seal& seal : sealing_doors)
    {
        if (partner_body != nullptr && seal.partner.body != partner_body)
        {
            continue;
        }
        if (seal.constraint != nullptr && scene != nullptr)
        {
            scene->destroy_constraint_fixed(seal.constraint);
        }
        seal.constraint = nullptr;
        seal.sealed = false;
        // Back to the unaligned state, so a new partner has to pass the alignment test before the
        // door can seal again.
        seal.misaligned = true;
        seal.partner = {};
    }
}

// ---- breach flow -----------------------------------------------------------------------

namespace
{

// Repaired (or removed) blocks close their holes; empty sides and breaches of fewer than two
// sides go.
void prune_breaches(c_scene_vehicle_body& body)
{
    // Works from the inside out, so one repaired block can remove its hole, then the side and then
    // the whole breach in a single call. The indices advance only when nothing was erased, because
    // erasing moves the next element into the current place.
    vx_ring_array<vehicle_body_breach>& breaches = body.breaches;
    for (std::uint32_t b = 0; b < breaches.size();)
    {
        vx_ring_array<vehicle_body_breach_side>& sides = breaches.at(b).sides;
        for (std::uint32_t s = 0; s < sides.size();)
        {
            vx_ring_array<vehicle_body_hole>& holes = sides.at(s).holes;
            for (std::uint32_t h = 0; h < holes.size();)
            {
                const c_scene_vehicle_component_base* block = body.get_component_at_voxel(holes.at(h).cell);
                if (block == nullptr || block->damage == 0)
                {
                    holes.erase_at(h);
                }
                else
                {
                    ++h;
                }
            }
            if (holes.empty())
            {
                sides.erase_at(s);
            }
            else
            {
                ++s;
            }
        }
        if (sides.size() < 2)
        {
            breaches.erase_at(b);
        }
        else
        {
            ++b;
        }
    }
}

// The sea's level at the breach: the surface at its outside point, or none when its voxel box
// lies wholly above the surface.
float breach_outside_level(const c_scene_vehicle_body& body, const vehicle_body_breach& breach,
                           const vx_mat4d& transform, vehicle_ocean& ocean)
{
    // The outside point goes through the transform as it is, whereas the voxel corners below first
    // need scaling and the centre of mass taken off.
    const vx_vec3d reference = transform.transform_point(widen(breach.outside_point));
    const float surface = ocean_get_surface(&ocean, reference).wave_height;
    // The voxel box as a world box: wholly above the surface means no water there.
    double lowest = 1e300;
    // The body may be rolled or pitched, so any of the eight corners can be the lowest one in the
    // world.
    for (int corner = 0; corner < 8; ++corner)
    {
        const vx_vec3i cell{(corner & 1) ? breach.voxel_max.x : breach.voxel_min.x,
                            (corner & 2) ? breach.voxel_max.y : breach.voxel_min.y,
                            (corner & 4) ? breach.voxel_max.z : breach.voxel_min.z};
        const vx_vec3d local = widen(cell) * c_scene_vehicle_body::voxel_size - widen(body.centre_of_mass);
        lowest = std::min(lowest, transform.transform_point(local).y);
    }
    // A box that just touches the surface counts as wet. The one wave height taken at the outside
    // point serves for the whole box.
    return lowest > surface ? breach_level_none : surface;
}

// The side the water leaves from: the highest level above -1000, the first on a tie; -1 when no
// side has a level.
std::int32_t breach_source(c_scene_vehicle_body& body, const vehicle_body_breach& breach,
                           const vx_mat4d& transform, vehicle_ocean* ocean)
{
    std::int32_t source = -1;
    float source_level = breach_level_none;
    float outside_level = breach_level_none;
    bool outside_known = false;
    for (std::uint32_t s = 0; s < breach.sides.size(); ++s)
    {
        const vehicle_body_breach_side& side = breach.sides.at(s);
        float level = breach_level_none;
        if (const c_vehicle_compartment* compartment =
                side_compartment(body.compartments, side.compartment_key))
        {
            level = compartment_level(*compartment);
        }
        else
        {
            // The sea is looked up at most once per breach, however many outside sides it has.
            // Without an ocean the level stays at none, so the outside can receive water but not
            // give it.
            if (!outside_known && ocean != nullptr)
            {
                outside_level = breach_outside_level(body, breach, transform, *ocean);
            }
            outside_known = true;
            level = outside_level;
        }
        // The finite test keeps a broken level from becoming the source. The source < 0 term
        // accepts the first valid side, and the strict comparison keeps the earlier side on a tie.
        if (std::isfinite(level) && level > breach_level_none && (source < 0 || level > source_level))
        {
            source = static_cast<std::int32_t>(s);
            source_level = level;
        }
    }
    return source;
}

// Where the oil and pollutants of a breach are taken from or left: the body's position.
struct breach_oil_place
{
    vehicle_oil_map* oil_map = nullptr;
    vx_vec3d position;
    std::uint32_t vehicle_id = 0;
};

// Moves up to `share` of the source compartment's mixture into another compartment, as much as
// it has room for.
void flow_between_compartments(c_vehicle_compartment& from, c_vehicle_compartment& into, float share)
{
    // Limited by the room left: a compartment of volume 10 that holds 9.9999 takes 0.0001 of a
    // share of 0.0003. Both early returns are written as negated comparisons, so a NaN leaves the
    // contents alone too.
    const float f = std::min(share, std::max(into.volume - into.contents.vol_total, 0.0f));
    if (!(f > 0.0f))
    {
        return;
    }
    const float source_volume = from.contents.vol_total;
    if (!(source_volume > 0.0f))
    {
        return;
    }
    for (std::uint32_t k = 0; k < fluid_type_count; ++k)
    {
        // Each fluid moves in proportion to its part of the mixture, so the source keeps its
        // composition. The parts add up to f, which is why both totals can be changed by f
        // directly.
        const float moved = f * from.contents.volumes[k] / source_volume;
        from.contents.volumes[k] -= moved;
        into.contents.volumes[k] += moved;
    }
    from.contents.vol_total -= f;
    into.contents.vol_total += f;
    refresh_fill(from);
    refresh_fill(into);
}

// Sea water (and oil from the oil map at the body) flows into a compartment, as much as it has
// room for of `share`.
void flow_from_sea(c_vehicle_compartment& into, float share, const breach_oil_place& place)
{
    const float f = std::min(share, std::max(into.volume - into.contents.vol_total, 0.0f));
    if (!(f > 0.0f))
    {
        return;
    }
    into.contents.vol(e_fluid_type::sea_water) += f;
    into.contents.vol_total += f;
    if (place.oil_map != nullptr)
    {
        const float oil = place.oil_map->get_at(place.position);
        // The oil grows with the amount on the map and reaches f at 20. A map value of 5 with f at
        // 0.0003 gives 0.000075. A value that is not finite brings no oil.
        const float taken = std::isfinite(oil) ? std::min(f, oil * f / 20.0f) : 0.0f;
        if (taken != 0.0f)
        {
            into.contents.vol(e_fluid_type::crude_oil) += taken;
            into.contents.vol_total += taken;
            // What enters the compartment is taken off the map, so oil is moved and not created.
            place.oil_map->add_at(place.position, -taken, static_cast<std::int32_t>(place.vehicle_id));
        }
    }
    refresh_fill(into);
}

// `share` of the compartment's mixture leaves into the sea; its fuels and crude oil go to the oil
// map.
void flow_to_sea(c_vehicle_compartment& from, float share, const breach_oil_place& place)
{
    const float source_volume = from.contents.vol_total;
    if (!(source_volume > 0.0f))
    {
        return;
    }
    // Capped at 1 so that no fluid goes below zero. A share of 0.0006 out of a total of 2 takes
    // 0.0003 of each fluid.
    const float fraction = std::min(share / source_volume, 1.0f);
    const float pollutants_before = from.contents.vol(e_fluid_type::diesel) +
                                    from.contents.vol(e_fluid_type::jet_fuel) +
                                    from.contents.vol(e_fluid_type::crude_oil);
    for (float& volume : from.contents.volumes)
    {
        volume -= volume * fraction;
    }
    from.contents.vol_total -= source_volume * fraction;
    refresh_fill(from);
    const float pollutants_after = from.contents.vol(e_fluid_type::diesel) +
                                   from.contents.vol(e_fluid_type::jet_fuel) +
                                   from.contents.vol(e_fluid_type::crude_oil);
    // Measured as the difference before and after, so the map receives what really left the
    // compartment. The other fluids simply disappear into the sea.
    const float released = pollutants_before - pollutants_after;
    if (place.oil_map != nullptr && released != 0.0f)
    {
        place.oil_map->add_at(place.position, released, static_cast<std::int32_t>(place.vehicle_id));
    }
}

// One tick of one breach: the source side's flow (its holes' worth, at most what it holds) is
// shared among the other sides.
void flow_through_breach(c_scene_vehicle_body& body, vehicle_body_breach& breach, const vx_mat4d& transform,
                         vehicle_ocean* ocean, const breach_oil_place& place)
{
    const std::uint32_t side_count = breach.sides.size();
    const std::int32_t source = breach_source(body, breach, transform, ocean);
    if (source < 0 || side_count < 2)
    {
        return;
    }
    const vehicle_body_breach_side& source_side = breach.sides.at(static_cast<std::uint32_t>(source));
    c_vehicle_compartment* from = side_compartment(body.compartments, source_side.compartment_key);
    // Three holes on the source side give 0.0009 per tick; with three sides in the breach, each of
    // the other two is offered 0.00045.
    float flow = static_cast<float>(source_side.holes.size()) * breach_flow_per_hole;
    if (from != nullptr)
    {
        // Capping the flow here means all shares together cannot exceed what the source holds,
        // which the transfer functions rely on. The sea has no such limit.
        flow = std::min(flow, std::max(from->contents.vol_total, 0.0f));
    }
    const float share = flow / static_cast<float>(side_count - 1);
    // Tiny shares are dropped, which ends the trickle from a nearly empty compartment. The
    // division above is sound because fewer than two sides returned earlier.
    if (!(share > 1e-5f))
    {
        return;
    }
    for (std::uint32_t s = 0; s < side_count; ++s)
    {
        if (s == static_cast<std::uint32_t>(source))
        {
            continue;
        }
        // A share that a full compartment cannot take is not passed to the others. When both this
        // side and the source are outside, no branch applies and nothing moves.
        c_vehicle_compartment* into = side_compartment(body.compartments, breach.sides.at(s).compartment_key);
        if (into != nullptr && from != nullptr)
        {
            flow_between_compartments(*from, *into, share);
        }
        else if (into != nullptr)
        {
            flow_from_sea(*into, share, place);
        }
        else if (from != nullptr)
        {
            flow_to_sea(*from, share, place);
        }
    }
}

} // namespace

void c_scene_vehicle_body::update_breach_flow(vehicle_ocean* ocean, vehicle_oil_map* oil_map,
                                              std::uint32_t vehicle_id)
{
    // The compartment contents belong to the tick task while it is in flight.
    assert(body_task_idle(*this));
    // Runs even without a physics object, so closed holes do not linger. It has to come before the
    // flow, or repaired blocks would let water through for one more tick.
    prune_breaches(*this);
    if (physics_object == nullptr)
    {
        return;
    }
    const vx_mat4d& transform = physics_object->get_transform();
    // All breaches of the body exchange oil with the map at the same place, the origin of the
    // body's transform.
    const breach_oil_place place{oil_map, transform.translation(), vehicle_id};
    for (vehicle_body_breach& breach : breaches)
    {
        flow_through_breach(*this, breach, transform, ocean, place);
    }
}

// ---- door spray ------------------------------------------------------------------------

namespace
{

// Where water sprays through an open door: the band of the opening between the two sides'
// levels (world), its centre and area, and the direction from the higher side.
struct door_spray_band
{
    polygon3d band;
    vx_vec3d centre;
    vx_vec3d direction;
    double area = 0.0;
};

// The spray band of an opening; false when no water passes: levels within 0.1, no band, an empty
// source or a full receiver.
bool find_door_spray_band(const c_scene_vehicle_body& body, const c_vehicle_compartment_opening& opening,
                          const c_vehicle_opening_rect& rect, const vx_mat4d& transform, vehicle_ocean* ocean,
                          door_spray_band& spray)
{
    polygon3d corners;
    vx_vec3d centre;
    for (const vx_vec3& corner : opening.corners)
    {
        // The corners are already in body units, so only the centre of mass is taken off; no voxel
        // size is applied. The running sum is divided by four afterwards, one part for each corner
        // of the opening.
        corners.push(transform.transform_point(widen(corner) - widen(body.centre_of_mass)));
        centre += corners[corners.count - 1];
    }
    centre = centre * 0.25;
    const auto side_level = [&](const c_vehicle_compartment* compartment, double& level, double& value)
    {
        if (compartment != nullptr)
        {
            level = compartment_level(*compartment);
            value = compartment->contents.vol_total;
        }
        else
        {
            level = ocean != nullptr ? ocean_get_surface(ocean, centre).wave_height : -1000.0;
            // The sea counts as a practically endless supply, so it passes the test for an empty
            // source at the end.
            value = 1000000.0;
        }
    };
    double first_level = 0.0;
    double first_value = 0.0;
    double second_level = 0.0;
    double second_value = 0.0;
    side_level(opening.near_compartment, first_level, first_value);
    side_level(opening.far_compartment, second_level, second_value);
    // Written as a negated comparison, so a level that is NaN also means no spray.
    if (!(std::fabs(first_level - second_level) > 0.1))
    {
        return false;
    }
    const bool first_higher = first_level > second_level;
    // The normal serves as it stands when the far side is higher and is turned round when the near
    // side is, so the spray leaves the higher side in both cases.
    vx_vec3d direction = transform.transform_direction(widen(rect.normal));
    if (first_higher)
    {
        direction = -direction;
    }
    const double high = std::max(first_level, second_level);
    const double low = std::min(first_level, second_level);
    const double source_value = first_higher ? first_value : second_value;
    const c_vehicle_compartment* receiver = first_higher ? opening.far_compartment : opening.near_compartment;
    // The two cuts leave the part of the opening between the levels. An opening from 0 to 2 in
    // height with levels 1.5 and 0.5 keeps the strip from 0.5 to 1.5; if both levels lie above or
    // below the opening, no area is left.
    const polygon3d below = polygon3d_clip_half_space(corners, {0.0, 1.0, 0.0}, high);
    spray.band = polygon3d_clip_half_space(below, {0.0, -1.0, 0.0}, -low);
    spray.area = polygon3d_area(spray.band);
    spray.centre = centre;
    spray.direction = direction;
    // The sea, a null receiver, is not subject to the test for a full compartment.
    return spray.area > 0.001 && source_value > 0.001 && (receiver == nullptr || receiver->fill < 1.0f);
}

} // namespace

void c_scene_vehicle_body::update_door_spray(vehicle_ocean* ocean, vehicle_particle_sink* particles)
{
    assert(body_task_idle(*this));
    if (physics_object == nullptr)
    {
        return;
    }
    const vx_mat4d& transform = physics_object->get_transform();
    for (const vx_owned_ptr<c_vehicle_compartment_opening>& opening : compartments.openings)
    {
        const c_vehicle_opening_rect* rect = opening->rect;
        // An opening made of two doors lets water through only while both are open; one without a
        // partner depends on its own door alone.
        if (rect == nullptr || !rect->open || (rect->partner != nullptr && !rect->partner->open))
        {
            continue;
        }
        door_spray_band spray;
        if (!find_door_spray_band(*this, *opening, *rect, transform, ocean, spray))
        {
            continue;
        }
        // Created on first need and then shared by all openings of the body, so its position is
        // that of the opening handled last.
        if (!spray_emitter)
        {
            spray_emitter = vx_make_shared<spray_particle_emitter>();
        }
        spray_emitter->position = spray.centre;
        if (particles == nullptr || particles->reduced_effects())
        {
            continue;
        }
        // One particle per step of 60 / (rate · 100) of area.
        const double rate = spray_emitter->rate > 0.0f ? spray_emitter->rate : 1.0;
        // At a rate of 1 the step is 0.6. A band of area 2 then goes through 2, 1.4, 0.8 and 0.2
        // and makes four attempts, so even a small band gets at least one.
        const double step = 60.0 / (rate * 100.0);
        const vx_vec3 velocity{static_cast<float>(spray.direction.x), static_cast<float>(spray.direction.y),
                               static_cast<float>(spray.direction.z)};
        double area = spray.area;
        // The upper bound keeps a high rate, and with it a tiny step, from holding up the tick.
        // The area shrinks even when no random point was found, so the loop ends either way.
        for (std::uint32_t emitted = 0; area > 0.0 && emitted < 4096; ++emitted)
        {
            if (const std::optional<vx_vec3d> point = polygon3d_random_point(spray.band))
            {
                particles->emit_once(15, *point, velocity, 0.0f, 1.0f);
                ++door_spray_particles;
            }
            area -= step;
        }
    }
}

// ---- train groups ----------------------------------------------------------------------

void c_scene_vehicle_body::update_train_groups()
{
    for (vehicle_train_group_state& group : train_groups)
    {
        // Hands over the input gathered since the last call and starts a new sum. This stands
        // before the early exit so that a group without a usable train does not pile up input.
        group.previous_input = group.gathered_input;
        group.gathered_input = 0.0f;
        const c_scene_vehicle_component_train* train = group.train;
        if (train == nullptr || train->master == nullptr || physics_object == nullptr)
        {
            continue;
        }
        const c_scene_vehicle_component_train& lead = *train->master;
        const vx_vec3d direction =
            physics_object->get_transform().transform_direction(widen(lead.orientation.column(2)));
        const vx_vec3d velocity = widen(physics_object->linear_velocity);
        // The sign is turned, so v is positive when the body moves against the lead component's
        // third axis.
        const double v = -velocity.dot(direction);
        // Scales with the speed up to 5 and stays between 0.05 and 1: v of 2 gives 0.4, v of 10
        // gives 1, and standing still or moving backwards gives 0.05, so the input still has some
        // effect.
        const double drive = std::max(0.05, std::min(5.0, v) / 5.0);
        double speed = 0.0;
        if (train->definition != nullptr)
        {
            const double members = static_cast<double>(group.members.size());
            const double force = train->definition->force_emitter_max_force;
            const double drive_divisor = members * force * 1.4;
            // A group without members or a definition without force would divide by zero; the
            // input term is then left out and the rolling term can still apply.
            if (drive_divisor != 0.0 && std::isfinite(drive_divisor))
            {
                speed += group.previous_input * 100.0 * drive / drive_divisor;
            }
            const double wheel_divisor = train->definition->wheel_radius * 2.0 * std::numbers::pi;
            if (wheel_divisor != 0.0 && std::isfinite(wheel_divisor))
            {
                // Speed over circumference gives turns per second. A wheel radius of 0.5 and v of
                // 3.14 make one turn per second.
                speed += v / wheel_divisor;
            }
        }
        group.speed = std::isfinite(speed) ? static_cast<float>(speed) : 0.0f;
        // The angle is kept as a fraction of a turn and a tick is a sixtieth of a second.
        // Subtracting the floor wraps both ways: 1.1 becomes 0.1 and -0.1 becomes 0.9.
        double angle = static_cast<double>(group.angle) + speed / 60.0;
        angle -= std::floor(angle);
        group.angle = std::isfinite(angle) ? static_cast<float>(angle) : 0.0f;
        // A double just below 1 can round up to 1 when it becomes a float, which would break the
        // range from 0 up to but not including 1.
        if (group.angle >= 1.0f)
        {
            group.angle = 0.0f;
        }
    }
}

// ---- climate ---------------------------------------------------------------------------

void fluid_contents_convert_by_temperature(c_fluid_contents& contents)
{
    float& oil = contents.vol(e_fluid_type::crude_oil);
    float& diesel = contents.vol(e_fluid_type::diesel);
    float& jet_fuel = contents.vol(e_fluid_type::jet_fuel);
    // Above 300 crude oil splits into equal parts of diesel and jet fuel; at 300 or below they
    // join again. Both directions move 0.02 in total, so vol_total stays valid without an update.
    // Each step requires the full amount to be present, so no volume turns negative.
    if (contents.temp > 300.0f)
    {
        if (oil >= 0.02f)
        {
            oil -= 0.02f;
            diesel += 0.01f;
            jet_fuel += 0.01f;
        }
    }
    else if (diesel >= 0.01f && jet_fuel >= 0.01f)
    {
        diesel -= 0.01f;
        jet_fuel -= 0.01f;
        oil += 0.02f;
    }
}

// The whole climate step in one go, for all compartments and then the water components. Without a
// physics object the compartments get a default-constructed transform.
void c_scene_vehicle_body::update_compartment_climate(vehicle_world_layers* layers,
                                                      std::uint32_t tick_counter)
{
    assert(body_task_idle(*this));
    vx_mat4d transform;
    if (physics_object != nullptr)
    {
        transform = physics_object->get_transform();
    }
    for (std::uint32_t i = 0; i < compartments.compartments.size(); ++i)
    {
        // Every entry of the list is dereferenced untested, so the list must not contain null
        // compartments.
        vehicle_compartment_climate_step(*compartments.compartments.at(i), i, tick_counter, layers, transform,
                                         centre_of_mass);
    }
    // Water components are dynamic ones: the body's blocks are not walked every tick.
    for (c_scene_vehicle_component_dynamic_base* component : dynamic_components)
    {
        // This test also guards the as_water call below, whose result is used without a null
        // check.
        if (component != nullptr && vehicle_climate_converts(*component))
        {
            fluid_contents_convert_by_temperature(component->as_water()->contained_volume);
        }
    }
}

// The variant with a budget. The pass is a member and not a local, and its result goes back to the
// caller unchanged.
bool c_scene_vehicle_body::step_compartment_climate(vehicle_world_layers* layers, vehicle_tick_budget& budget)
{
    assert(body_task_idle(*this));
    return climate_pass.step(*this, layers, budget);
}

// ---- contacts --------------------------------------------------------------------------

void c_scene_vehicle_body::add_physics_contact(std::int32_t kind, float impulse, const vx_vec3& position,
                                               const vx_vec3& second, bool hot, float radius)
{
    // Contacts are only appended, neither merged nor limited, so two hits at the same place give
    // two entries.
    vehicle_body_physics_contact& contact = physics_contacts.emplace_back();
    contact.kind = kind;
    contact.impulse = impulse;
    contact.position = position;
    contact.second = second;
    contact.hot = hot;
    contact.radius = radius;
}
