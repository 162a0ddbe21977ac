// The steam kinds that hold ore: hoppers and bins show and weigh what the store holds, smelters
// turn ore into ingots on a counter.
#include "definitions/c_component_definition.h"
#include "engine/core/math/finite_or.h"
#include "engine/core/random.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/client_to_server_requests_53_104.h"
#include "vehicle/bodies/c_vehicle_machine_islands.h"
#include "vehicle/components/c_scene_vehicle_component_steam.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/vehicle_particle_emitter.h"
#include "vehicle/components/vehicle_particle_sink.h"
#include "vehicle/components/vehicle_peers.h"
#include "vehicle/components/vehicle_request_queue.h"
#include "vehicle/components/vehicle_world_layers.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace
{

// One smelting batch: up to two inputs (type, amount; amount 0 unused), one output, and the
// counter it waits for.
struct ore_recipe
{
    // Types index the store's amounts array directly, so each type in a recipe must lie below
    // ore_type_count.
    std::int32_t input_type;
    std::int32_t input_amount;
    // An unused second input still has its type read when a batch is tested, so it must stay a
    // valid index; 0 serves, because an amount is never below the 0 it is compared with.
    std::int32_t second_type;
    std::int32_t second_amount;
    std::int32_t output_type;
    // Compared with smelting_counter, which stops at smelting_counter_limit; a larger value here
    // would keep the recipe from ever running.
    std::uint32_t ticks;
};

// By convert_type: iron, aluminium, gold dirt, impure gold, gold, uranium, steel.
constexpr ore_recipe ore_recipes[] = {
    {1, 10, 0, 0, 6, 301},  {2, 10, 0, 0, 8, 301},   {4, 10, 0, 0, 3, 301}, {3, 10, 0, 0, 9, 301},
    {9, 10, 0, 0, 10, 601}, {5, 25, 0, 0, 11, 1801}, {0, 10, 6, 1, 7, 301},
};

constexpr std::int32_t ore_dust_effect = 27;

// With no peers attached the local game decides for itself, so ore still moves when there is
// nobody to share it with.
bool ore_authority(const c_vehicle_tick_context& context)
{
    return context.peers == nullptr || context.peers->is_authority();
}

} // namespace

// Gives a pseudo-random number from 0 to 1, both ends included, and advances dispense_random. A
// state of 0 means not yet seeded, so the seed is made on the first draw.
float c_scene_vehicle_component_steam::dispense_draw()
{
    if (dispense_random == 0)
    {
        // Parts of one vehicle draw apart: the seed mixes the voxel.
        const auto mix = [](std::int32_t v) { return static_cast<std::uint32_t>(v) & 0x3FFu; };
        // Packs the low ten bits of each coordinate into one word, then spreads them by the
        // multiplication. Voxel (1, 2, 0) packs to 1 + 2 * 1024 = 2049. The final 1 bit keeps the
        // seed from being 0, which voxel (0, 0, 0) would otherwise give.
        dispense_random =
            (mix(voxel_position.x) | mix(voxel_position.y) << 10 | mix(voxel_position.z) << 20) *
                2654435761u |
            1u;
    }
    // The low 15 bits run from 0 to 32767, so the division reaches exactly 1 at the top.
    return static_cast<float>(random_lcg_next(dispense_random) & 0x7FFFu) / 32767.0f;
}

// Sums the amounts over all ore types; a part without a store counts as empty.
std::int64_t c_scene_vehicle_component_steam::store_total() const
{
    // Summed in 64 bits because several large 32-bit amounts together could overflow.
    std::int64_t total = 0;
    if (ore_island != nullptr)
        for (const std::int32_t amount : ore_island->amounts)
            total += amount;
    return total;
}

void c_scene_vehicle_component_steam::apply_store_change(c_vehicle_tick_context& context, std::int32_t type,
                                                         std::int32_t amount)
{
    apply_store_change(context.peers, context.vehicle_id, context.body_index, type, amount);
}

// Sets one type to a new level: amount is the level wanted, not a difference. A missing store or
// an unknown type is ignored, and nothing is sent.
void c_scene_vehicle_component_steam::apply_store_change(vehicle_peers* peers, std::uint32_t vehicle_id,
                                                         std::uint32_t body_index, std::int32_t type,
                                                         std::int32_t amount)
{
    if (ore_island == nullptr || type < 0 || type >= ore_type_count)
        return;
    // Capacity is unsigned; cut to the largest signed value first, since a negative upper bound
    // would make the clamp below invalid.
    const auto capacity = static_cast<std::int32_t>(std::min<std::uint32_t>(
        ore_island->capacity, static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())));
    // Each type is held to the whole capacity on its own: with capacity 100, a request for 130
    // keeps 100 and one for -5 keeps 0. Room across all types is checked by take_into_store.
    const std::int32_t kept = std::clamp(amount, 0, capacity);
    ore_island->amounts[static_cast<std::size_t>(type)] = kept;
    // Sends the level after clamping, so the peers are told what the store really holds.
    if (peers != nullptr)
        peers->push_hopper_level(vehicle_id, body_index, voxel_position, kept,
                                 static_cast<std::uint32_t>(type));
}

// Adds a single piece of ore if the total over all types leaves room, and reports whether it did.
// With capacity 100, a total of 99 accepts the piece and a total of 100 refuses it; a refusal
// changes nothing.
bool c_scene_vehicle_component_steam::take_into_store(vehicle_peers* peers, std::uint32_t vehicle_id,
                                                      std::uint32_t body_index, std::int32_t type)
{
    if (ore_island == nullptr || type < 0 || type >= ore_type_count ||
        store_total() >= static_cast<std::int64_t>(ore_island->capacity))
        return false;
    apply_store_change(peers, vehicle_id, body_index, type,
                       ore_island->amounts[static_cast<std::size_t>(type)] + 1);
    return true;
}

// Pushes the body down at this part in proportion to how full the store is. Only the authority
// does so, and a capacity of 0 is turned away early because the weight divides by it.
void c_scene_vehicle_component_steam::apply_store_weight(c_vehicle_tick_context& context)
{
    if (ore_island == nullptr || ore_island->capacity == 0 || !ore_authority(context) ||
        context.physics_scene == nullptr || context.body_object == nullptr)
        return;
    const std::int64_t total = store_total();
    if (total <= 0)
        return;
    // The fill fraction times ten times voxel_count(): 50 of 200 with a count of 8 gives 10 * 50 *
    // 8 / 200 = 20.
    const float weight =
        10.0f * static_cast<float>(total) * voxel_count() / static_cast<float>(ore_island->capacity);
    // The arm is the part's offset from the body, turned into world axes but not moved, since the
    // push itself is given in world axes.
    const vx_vec3 arm = vx_vec3_from_vec3d(context.body_object->get_transform().transform_direction(
        vx_vec3d_from_vec3(tick_context_body_offset(context, voxel_position))));
    // A value that is not finite must not reach the physics scene, where it would spread into the
    // body's motion.
    if (!std::isfinite(weight) || !vx_vec3_is_finite(arm))
        return;
    context.physics_scene->apply_impulse_clamped(context.body_object, {0.0f, -weight, 0.0f}, arm, false,
                                                 100.0f, context.impulse_scale);
}

void c_scene_vehicle_component_steam::step_hopper(c_vehicle_tick_context& context)
{
    const float total = static_cast<float>(store_total());
    const float capacity = ore_island != nullptr ? static_cast<float>(ore_island->capacity) : 0.0f;
    // No store or zero capacity shows as empty instead of dividing by zero; the clamp covers a
    // total above capacity, which the limit per type allows.
    coal_render_level = capacity > 0.0f ? std::clamp(total / capacity, 0.0f, 1.0f) : 0.0f;
    output_measure.value = total;
    keep_catch_zone(context);
    apply_store_weight(context);
}

// Registers the box above the hopper once and works out its corners only then, in body space.
// Later calls refresh just the filter and the body's transform, which is enough to carry the box
// along with the vehicle. If no zone is handed out, the next tick tries again.
void c_scene_vehicle_component_steam::keep_catch_zone(c_vehicle_tick_context& context)
{
    if (catch_zone == nullptr && context.world_layers != nullptr && definition != nullptr)
    {
        catch_zone = context.world_layers->add_hopper_zone();
        if (catch_zone == nullptr)
            return;
        // The hopper's full width and the one-voxel layer above its top, in voxel units.
        const vx_vec3i low = definition->voxel_min;
        const vx_vec3i high = definition->voxel_max;
        // Turns a corner given in voxels into a body-space point. Doubling makes 1.5 voxels the
        // whole number 3, which the integer matrix can turn, and 0.125 then brings it to 3 * 0.125
        // = 0.375, as a voxel is 0.25 wide.
        const auto corner = [this, &context](double x, double y, double z)
        {
            // Half-voxel corners turn exactly when doubled first.
            const vx_vec3i doubled = vx_mat3i_transform(orientation, {static_cast<std::int32_t>(x * 2.0),
                                                                      static_cast<std::int32_t>(y * 2.0),
                                                                      static_cast<std::int32_t>(z * 2.0)});
            const vx_vec3 offset = tick_context_body_offset(context, voxel_position);
            return vx_vec3d{doubled.x * 0.125 + offset.x, doubled.y * 0.125 + offset.y,
                            doubled.z * 0.125 + offset.z};
        };
        const vx_vec3d a = corner(low.x - 0.5, high.y + 0.5, low.z - 0.5);
        const vx_vec3d b = corner(high.x + 0.5, high.y + 1.5, high.z + 0.5);
        // Turning the part can swap which corner is lower on an axis, so the bounds are sorted
        // again.
        catch_zone->box_min = {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
        catch_zone->box_max = {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
        // The zone refers back to this component by plain pointer, so it must not be used once the
        // component is gone.
        catch_zone->component = this;
        catch_zone->vehicle_id = context.vehicle_id;
        catch_zone->body_index = context.body_index;
    }
    if (catch_zone == nullptr)
        return;
    // The panel may change the filter at any time.
    catch_zone->ore_filter = ore_filter;
    if (context.body_object != nullptr)
        catch_zone->body_transform = context.body_object->get_transform();
}

void c_scene_vehicle_component_steam::step_storage_bin(c_vehicle_tick_context& context)
{
    output_measure.value = static_cast<float>(store_total());
    apply_store_weight(context);
}

// Advances the counter while the store holds any ore, and swaps a batch of inputs for one output
// when both time and amounts suffice. The authority alone does this; others learn the levels from
// the pushes in apply_store_change.
void c_scene_vehicle_component_steam::step_smelter(c_vehicle_tick_context& context)
{
    if (ore_island != nullptr && ore_authority(context) && store_total() > 0)
    {
        // The counter rises even when the ore at hand does not fit the recipe, and stops at the
        // limit so it cannot wrap. Ore that completes a batch late is therefore smelted at once.
        if (smelting_counter < smelting_counter_limit)
            ++smelting_counter;
        // A convert_type outside the table smelts nothing, though the counter still runs.
        if (convert_type >= 0 && convert_type < static_cast<std::int32_t>(std::size(ore_recipes)))
        {
            // Type 0, for example, takes 10 of ore 1 after 301 counted ticks and gives 1 of ore 6;
            // type 6 takes 10 of ore 0 and 1 of ore 6 and gives 1 of ore 7.
            const ore_recipe& recipe = ore_recipes[convert_type];
            const auto amount = [this](std::int32_t type)
            { return ore_island->amounts[static_cast<std::size_t>(type)]; };
            if (smelting_counter >= recipe.ticks && amount(recipe.input_type) >= recipe.input_amount &&
                amount(recipe.second_type) >= recipe.second_amount)
            {
                // Time beyond the recipe's ticks is not carried over, so a step makes at most one
                // ingot and the next batch waits its full time.
                smelting_counter = 0;
                apply_store_change(context, recipe.input_type,
                                   amount(recipe.input_type) - recipe.input_amount);
                if (recipe.second_amount > 0)
                    apply_store_change(context, recipe.second_type,
                                       amount(recipe.second_type) - recipe.second_amount);
                // No check for room is needed: each recipe removes at least ten pieces for the one
                // it adds.
                apply_store_change(context, recipe.output_type, amount(recipe.output_type) + 1);
            }
        }
    }
    apply_store_weight(context);
}

// The second column of the orientation is where the part's own y axis points within the body; a
// part mirrored in y has it reversed.
vx_vec3 c_scene_vehicle_component_steam::local_up_axis() const
{
    const bool mirrored = definition != nullptr && definition->get_mirror_scale().y < 0;
    const vx_vec3i column = orientation.column(1);
    return mirrored ? -column.to_vec3() : column.to_vec3();
}

vx_vec3 c_scene_vehicle_component_steam::world_up_axis(const c_vehicle_tick_context& context) const
{
    const vx_vec3 local = local_up_axis();
    if (context.body_object == nullptr)
        return local;
    const vx_vec3 turned = context.body_object->get_transform().to_mat3() * local;
    // Falls back to the body-space axis so that callers get a usable direction even from a broken
    // transform.
    return vx_vec3_is_finite(turned) ? turned : local;
}

// Drops one piece once the timer has run out. The caller must have checked that the store exists
// and that type is a valid index, and calls this on the authority only.
void c_scene_vehicle_component_steam::dispense_piece(c_vehicle_tick_context& context, std::int32_t type,
                                                     const vx_vec3& axis, const vx_vec3& point_velocity)
{
    const bool endless = context.settings.infinite_fuel;
    const std::int32_t amount = ore_island->amounts[static_cast<std::size_t>(type)];
    if (amount < 1 && !endless)
        return;
    if (dispense_timer > 0.0f)
    {
        // The rate is the timer's step, so a timer of 20 takes 20 calls to run out at full rate
        // and 40 at half rate.
        dispense_timer -= dispense_rate;
        return;
    }
    const vx_vec3d centre = tick_context_world_position(context, voxel_position);
    // Starts the piece a little out along the axis, less the distance the part covers in a
    // sixtieth of a second.
    const vx_vec3 out = axis * 0.1875f - point_velocity * (1.0f / 60.0f);
    const vx_vec3d at{centre.x + out.x, centre.y + out.y, centre.z + out.z};
    // A piece the queue refuses (no queue, the machines' ore budget spent) waits for the next
    // tick with the timer still run out; the store keeps it.
    if (context.requests == nullptr || !vx_vec3_is_finite(at) || !vx_vec3_is_finite(point_velocity) ||
        !context.requests->take_ore_budget())
        return;
    // Rewound only after the budget was granted, to between 10 and 30, so pieces fall at uneven
    // intervals.
    dispense_timer = 10.0f + 20.0f * dispense_draw();
    // Adds between a quarter and three quarters of the rate along the axis to the part's own
    // velocity, so pieces leave faster as the dispenser speeds up.
    const vx_vec3 velocity = point_velocity + axis * (dispense_rate * (0.25f + 0.5f * dispense_draw()));
    auto request = std::make_unique<c_client_to_server_request_spawn_coal>();
    request->position = at;
    request->velocity = velocity;
    // The request's amount field carries the ore type here, not a count; each request stands for
    // one piece.
    request->amount = static_cast<std::uint32_t>(type);
    context.requests->push(std::move(request));
    if (!endless)
        apply_store_change(context, type, amount - 1);
}

void c_scene_vehicle_component_steam::step_dispenser(c_vehicle_tick_context& context)
{
    if (coupling_entries.empty() || coupling_entries[0].linked_component == nullptr || ore_island == nullptr)
        return;
    // Filter bits that match no ore type are masked off before the choice. A negative result means
    // there is nothing to choose, and must not go on to index the amounts.
    const std::int32_t type = pick_ore_type(static_cast<std::uint32_t>(ore_filter) & all_ore_types);
    if (type < 0)
    {
        dispense_rate = 0.0f;
        return;
    }
    const bool feeding = damage == 0 && on_off_input.value &&
                         coupling_entries[0].linked_component->as_steam() != nullptr &&
                         ore_island->amounts[static_cast<std::size_t>(type)] > 0;
    // The rate climbs or falls by 0.01 a tick, so going from rest to full takes 100 ticks. It is
    // made finite first because a clamp lets NaN through.
    dispense_rate = std::clamp(finite_or_zero(dispense_rate) + (feeding ? 0.01f : -0.01f), 0.0f, 1.0f);
    const vx_vec3d centre = tick_context_world_position(context, voxel_position);
    // Also runs while the rate winds down, so dust and pieces go on for a while after the input is
    // switched off.
    if (dispense_rate > 0.0f)
    {
        const vx_vec3 axis = world_up_axis(context);
        const vx_vec3 velocity = tick_context_world_velocity(context, voxel_position);
        // The emitter is replaced when it has ended or was made for another effect.
        if (context.particles != nullptr &&
            (leak_emitter == nullptr || !leak_emitter->alive() || leak_emitter->kind() != ore_dust_effect))
            leak_emitter = context.particles->create_emitter(ore_dust_effect);
        if (leak_emitter != nullptr)
        {
            const vx_vec3 out = axis * 0.0625f - velocity * (1.0f / 60.0f);
            const float size = dispense_rate * 0.5f;
            leak_emitter->emit({centre.x + out.x, centre.y + out.y, centre.z + out.z}, velocity, {}, {}, size,
                               size, 0.25f, 0.0f, 0.0f);
        }
        // Dust is drawn for everyone, but a piece changes the store and so is left to the
        // authority.
        if (ore_authority(context))
            dispense_piece(context, type, axis, velocity);
    }
    if (steam_sound.is_bound())
    {
        // The threshold keeps the first 0.01 step silent; the sound begins at 0.02.
        steam_sound.set_playing(dispense_rate > 0.015f, centre);
        steam_sound.set_levels(dispense_rate, 1.0f, dispense_rate);
    }
}

// Sets the drill's segment, one unit long and starting 0.25 from the voxel centre along the up
// axis. With the centre at height 10 and the axis upright it runs from 10.25 to 11.25.
void c_scene_vehicle_component_steam::place_drill_segment(c_vehicle_tick_context& context)
{
    vx_vec3 axis = world_up_axis(context);
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // Scales the axis to length 1 so the segment keeps its length; a zero or non-finite axis is
    // replaced by x to avoid a bad division.
    axis = length > 0.0f && std::isfinite(length) ? axis * (1.0f / length) : vx_vec3{1.0f, 0.0f, 0.0f};
    const vx_vec3d centre = tick_context_world_position(context, voxel_position);
    drill_start = {centre.x + 0.25 * axis.x, centre.y + 0.25 * axis.y, centre.z + 0.25 * axis.z};
    drill_end = {drill_start.x + axis.x, drill_start.y + axis.y, drill_start.z + axis.z};
    if (mining_record == nullptr)
        return;
    mining_record->base = drill_start;
    mining_record->tip = drill_end;
}

// Takes torque, slows the drill by drag, then publishes its place, speed and store to the mining
// record. Registration happens once and is tried again each tick until a record is given.
void c_scene_vehicle_component_steam::step_drill(c_vehicle_tick_context& context)
{
    if (mining_record == nullptr && context.world_layers != nullptr)
    {
        mining_record = context.world_layers->add_drill_registration();
        if (mining_record != nullptr)
        {
            mining_record->vehicle_id = context.vehicle_id;
            mining_record->body_id = context.body_index;
            mining_record->voxel = voxel_position;
            mining_record->component = this;
        }
    }
    speed = finite_or_zero(speed);
    if (torque_value_1.network != nullptr && definition != nullptr)
        torque_value_1.exchange(finite_or_zero(definition->force_emitter_max_force), speed, speed);
    // Cleaned again after the torque exchange, so the drag and sound below start from a finite
    // speed.
    speed = finite_or_zero(speed);
    // Drag grows with speed and reaches its cap of 0.025 at speed 14; at 5.6 it is 0.01. It is
    // taken before the flat one percent loss that follows.
    float drag = std::min(0.025f, std::abs(speed) / 560.0f);
    speed *= 0.99f;
    const vx_vec3d centre = tick_context_world_position(context, voxel_position);
    const float loud = std::clamp(speed / 10.0f, 0.0f, 1.0f);
    // Copied before the flag is cleared further down, because both the sound and the extra drag
    // depend on it.
    const bool in_rock = mining_record != nullptr && mining_record->in_rock;
    if (steam_sound.is_bound())
    {
        steam_sound.set_playing(speed > 0.0f, centre);
        steam_sound.set_levels(loud, loud, loud);
        add_sound_source_point(context, steam_sound, false);
    }
    if (sfx2_sound.is_bound())
    {
        sfx2_sound.set_playing(in_rock, centre);
        sfx2_sound.set_levels(loud, 1.0f, loud);
        add_sound_source_point(context, sfx2_sound, false);
    }
    if (in_rock)
    {
        // The flag is used up each step, so it must be set again for the drill to count as in rock
        // on the next one.
        mining_record->in_rock = false;
        drag = std::clamp(drag + 0.01f, 0.0f, 0.035f);
    }
    // In rock at speed 14 the drag is 0.035: 14 * 0.99 * 0.965 leaves about 13.37.
    speed = finite_or_zero(speed * (1.0f - drag));
    const float turned = drill_rotation + speed / 60.0f;
    // Keeps only the fraction of a turn, from 0 up to 1; taking the floor also brings a backward
    // turn into range, as -0.2 becomes 0.8.
    drill_rotation = finite_or_zero(turned - std::floor(turned));
    apply_store_weight(context);
    // Runs before the check for a record, since the drill's own start and end are kept up to date
    // without one.
    place_drill_segment(context);
    if (mining_record == nullptr)
        return;
    mining_record->drill_speed = speed;
    mining_record->hopper_capacity =
        ore_island != nullptr ? static_cast<std::int32_t>(std::min<std::uint32_t>(
                                    ore_island->capacity, std::numeric_limits<std::int32_t>::max()))
                              : 0;
    if (ore_island != nullptr)
        mining_record->hopper_counts = ore_island->amounts;
}

// Places the ghost box half a unit along the up axis from the voxel's centre. Voxel (4, 0, 0) with
// the body centre at the origin and y up gives (1, 0.5, 0) in the body, which the body's transform
// then carries into the world.
vx_mat4d c_scene_vehicle_component_steam::drill_ghost_transform(const vx_mat4d& body_transform,
                                                                const vx_vec3& body_centre) const
{
    const vx_vec3 up = local_up_axis();
    const vx_vec3 at =
        vx_vec3{static_cast<float>(voxel_position.x) * 0.25f, static_cast<float>(voxel_position.y) * 0.25f,
                static_cast<float>(voxel_position.z) * 0.25f} -
        body_centre + up * 0.5f;
    vx_mat4d local;
    local.set_rotation(orientation.to_mat3());
    local.set_translation(vx_vec3d_from_vec3(at));
    return vx_mat4d::product(body_transform, local);
}

// Builds the ghost for drills only. An earlier ghost is destroyed first, so calling this again
// does not leave two.
void c_scene_vehicle_component_steam::create_physics(vx_physics_scene& scene,
                                                     vx_physics_scene_object* body_object,
                                                     const vx_vec3& body_centre)
{
    if (steam_kind() != static_cast<std::int32_t>(e_steam_component_type::drill) || body_object == nullptr)
        return;
    release_physics(scene);
    // The body's owner record begins with its kind, vehicle id and body index.
    struct body_record_prefix
    {
        // These fields are read through an untyped pointer, so their order and types must match
        // the start of the body's real record.
        std::int32_t kind = 0;
        std::uint32_t vehicle_id = 0;
        std::uint32_t body_index = 0;
    };
    // Cleared first, so a body without an owner record does not leave ids from an earlier one.
    drill_ghost_record = {};
    if (const void* owner = body_object->user_data.load(); owner != nullptr)
    {
        const auto* body_record = static_cast<const body_record_prefix*>(owner);
        drill_ghost_record.vehicle_id = body_record->vehicle_id;
        drill_ghost_record.body_index = body_record->body_index;
    }
    drill_ghost_record.kind = 5;
    drill_ghost_record.owner = this;
    // A box shape takes half sizes, so this is a cube one unit wide.
    vx_owned_ptr<btConvexShape> shape = vx_make_owned<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
    drill_ghost = scene.create_ghost(std::move(shape), 1, 256);
    // The ghost keeps the address of a member, so the component must stay where it is until
    // release_physics has run.
    drill_ghost->user_data.store(&drill_ghost_record);
    scene.set_transform_ghost(drill_ghost, drill_ghost_transform(body_object->get_transform(), body_centre));
}

void c_scene_vehicle_component_steam::release_physics(vx_physics_scene& scene)
{
    if (drill_ghost != nullptr)
    {
        scene.destroy_ghost(drill_ghost);
        // Nulled so that a second release, or an effects step after it, finds no ghost.
        drill_ghost = nullptr;
    }
    drill_contacts.clear_keeping_storage();
}

// Collects the contacts found at the ghost's present place, then moves it to the new one for the
// next query.
void c_scene_vehicle_component_steam::step_physics_effects(vx_physics_scene& scene,
                                                           const vx_mat4d& body_transform,
                                                           const vx_vec3& body_centre)
{
    // Cleared before the early return, so a drill that slows down leaves no old contacts behind.
    drill_contacts.clear_keeping_storage();
    // Written as a negated test so that a NaN speed also stops here.
    if (drill_ghost == nullptr || !(speed > 1.0f))
        return;
    drill_ghost_contacts.clear_keeping_storage();
    drill_ghost->get_contacts(drill_ghost_contacts);
    const vx_mat4d place = drill_ghost_transform(body_transform, body_centre);
    const vx_vec3d centre = place.translation();
    for (const vx_physics_contact& contact : drill_ghost_contacts)
    {
        if (drill_contacts.size() >= drill_contact_limit)
        {
            // Contacts past the limit are counted instead of stored, which bounds the list however
            // many the ghost touches.
            ++dropped_drill_contacts;
            continue;
        }
        const vx_vec3d away = contact.point - centre;
        const double distance = std::sqrt(away.x * away.x + away.y * away.y + away.z * away.z);
        drill_contacts.push_back({contact.point, contact.other,
                                  std::isfinite(distance) ? static_cast<float>(distance) : 0.0f, 120});
    }
    // A transform that is not finite is not passed on; the ghost then stays at its last place.
    if (transform_is_finite(place))
        scene.set_transform_ghost(drill_ghost, place);
}
