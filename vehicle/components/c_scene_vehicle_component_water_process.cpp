// The fluid component's step for the sub-types that change what they hold or act on the world:
// the water cannon, the radiator, the water jet, the exhaust scrubber, the three heat exchangers,
// the desalinator, the slurry washer, the distillation tap and the centrifuge.
#include "vehicle/components/c_scene_vehicle_component_water.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/finite_or.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/random.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_vehicle_link_network.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/vehicle_bubble_sink.h"
#include "vehicle/components/vehicle_ocean.h"
#include "vehicle/components/vehicle_particle_emitter.h"
#include "vehicle/components/vehicle_particle_sink.h"
#include "vehicle/components/vehicle_peers.h"
#include "vehicle/components/vehicle_world_layers.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

using process_kind = e_water_component_type;

// The particle kind of the water jet's nozzle spray.
constexpr std::int32_t water_jet_strip_effect = 17;
// Negative because the boat is pushed against the spray: a nozzle direction of +y yields an
// impulse along -y. With thrust 6 and a weight of 1 the impulse reaches 1080000.
constexpr float water_jet_impulse_scale = -180000.0f;
constexpr float water_jet_impulse_limit = 100.0f;
// Reached at a shaft speed of 60 with a full share of sea water, since thrust is speed x 0.1 x
// share.
constexpr float water_jet_thrust_limit = 6.0f;

// A voxel is 0.25 m wide, so voxel {4, 0, -2} becomes {1, 0, -0.5}.
vx_vec3 process_metres(const vx_vec3i& voxel)
{
    return vx_vec3{static_cast<float>(voxel.x), static_cast<float>(voxel.y), static_cast<float>(voxel.z)} *
           0.25f;
}

bool process_finite(const vx_vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A context without peers counts as the authority, so impulses are still applied when nobody else
// takes part.
bool process_authority(const c_vehicle_tick_context& context)
{
    return context.peers == nullptr || context.peers->is_authority();
}

// A body-space point in world coordinates.
vx_vec3d process_world(const c_vehicle_tick_context& context, const vx_vec3& body_point)
{
    const vx_vec3d local = vx_vec3d_from_vec3(body_point);
    return context.body_object != nullptr ? context.body_object->get_transform().transform_point(local)
                                          : local;
}

// Turns without translating, so it suits directions and not points. Without a body object the
// vector stays in body space, matching what process_world does for points.
vx_vec3 process_turn(const c_vehicle_tick_context& context, const vx_vec3& body_direction)
{
    if (context.body_object == nullptr)
        return body_direction;
    const vx_vec3d d =
        context.body_object->get_transform().transform_direction(vx_vec3d_from_vec3(body_direction));
    return {static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.z)};
}

// Depth in metres below the ocean surface, 0 at or above it. The subtraction is done in double and
// narrowed afterwards, so large world coordinates don't cost precision. A surface that is not
// finite reads as depth 0.
float process_depth(const c_vehicle_tick_context& context, const vx_vec3d& point)
{
    const double surface = ocean_get_surface(context.ocean, point).wave_height;
    const double depth = point.y < surface ? surface - point.y : 0.0;
    return std::isfinite(depth) ? static_cast<float>(depth) : 0.0f;
}

// A component-local direction with its axes negated by the mirror flags.
vx_vec3 process_mirrored(const c_scene_vehicle_component_water& component, vx_vec3 v)
{
    // Bits 0, 1 and 2 negate x, y and z: flags of 5 turn {1, 2, 3} into {-1, 2, -3}. The flip is
    // in component space, so callers apply it before the orientation matrix.
    const std::uint8_t bits = component.definition != nullptr ? component.definition->mirror_flags : 0;
    if ((bits & 1u) != 0)
        v.x = -v.x;
    if ((bits & 2u) != 0)
        v.y = -v.y;
    if ((bits & 4u) != 0)
        v.z = -v.z;
    return v;
}

// A pressure that is not finite reads 0, which keeps the comparisons that pick the high side, and
// the clamps, meaningful.
float process_pressure(const c_vehicle_fluid_slot& port, const vx_vec3& point)
{
    return finite_or_zero(port.pressure_at(point));
}

constexpr std::uint32_t process_bit(e_fluid_type type)
{
    return 1u << static_cast<std::uint32_t>(type);
}

// Fresh and sea water together; slurries are not counted, so they neither feed the cannon's jet
// nor carry heat in the exchangers.
float process_water(const c_fluid_contents& contents)
{
    return contents.vol(e_fluid_type::fresh_water) + contents.vol(e_fluid_type::sea_water);
}

// The two ports of a circuit exchange with its record: the higher pressure first (the second
// port on a tie) with valve 1, the other with `valve_second`.
struct circuit
{
    c_vehicle_fluid_slot& first;
    c_vehicle_fluid_slot& second;
    float p_first;
    float p_second;
};

} // namespace

void c_scene_vehicle_component_water::end_jets()
{
    cannon_strip.reset();
    for (particle_strip_handle& strip : jet_strips)
        strip.reset();
    for (std::shared_ptr<vehicle_particle_emitter>& emitter : jet_emitters)
    {
        // Emitters are shared, so dropping this reference alone would not stop one that is still
        // held elsewhere. The flag has to be set first, while the pointer is still there.
        if (emitter != nullptr)
            emitter->stopped = true;
        emitter.reset();
    }
}

// Without a network the speed just coasts down, 50 becoming 49.5 after one tick. With one, the
// decayed speed is handed over as the demand and then replaced by the port's flow, so the demand
// must be written before the speed is overwritten.
void c_scene_vehicle_component_water::spin_with_shaft(float mass)
{
    jet_speed = finite_or_zero(jet_speed * 0.99f);
    if (torque_value.network == nullptr)
        return;
    torque_value.mass = mass;
    torque_value.demand = jet_speed;
    jet_speed = finite_or_zero(torque_value.flow);
}

void c_scene_vehicle_component_water::follow_ambient(c_vehicle_tick_context& context)
{
    // Sampling the world happens on ticks 0, 16, 32 and so on. The blend is still advanced on the
    // ticks between, so the value glides towards the last target. A sample that is not finite
    // leaves the former target in place.
    if ((context.game_tick & 15u) == 0 && context.world_layers != nullptr)
    {
        const float ambient =
            context.world_layers->temperature_at(tick_context_world_position(context, voxel_position));
        if (std::isfinite(ambient))
            ambient_temperature_blend.set_target(ambient);
    }
    ambient_temperature_blend.update();
}

// ---- water cannon --------------------------------------------------------------------------

void c_scene_vehicle_component_water::step_water_cannon(c_vehicle_tick_context& context)
{
    // A damaged or unpowered cannon reads both inputs as 0, which brings the aim back to the
    // middle or the spray to its narrowest. It doesn't close the water: the exchange below runs
    // regardless.
    const bool working = damage == 0 && input_electric.supply_factor(context.settings, false) > 0.0f;
    float x = working ? finite_or_zero(input_pivot.value) : 0.0f;
    float y = working ? finite_or_zero(input_pitch.value) : 0.0f;
    // The pitch port's node decides what input_rotation means: yaw and pitch in radians when it
    // exists, otherwise the spray width in x. step_cannon_jet makes the same test, and the two
    // must stay in agreement.
    const bool aimable = input_pitch.node != nullptr;
    if (aimable)
    {
        x = std::clamp(x, -1.0f, 1.0f);
        y = std::clamp(y, -1.0f, 1.0f);
        // Yaw covers a quarter turn to either side, while pitch uses the input directly as
        // radians. An input of {0.5, 1} gives a yaw of 0.785 and a pitch of -1, before either sign
        // flag flips it.
        const float yaw = x * std::numbers::pi_v<float> * 0.5f * (yaw_sign ? -1.0f : 1.0f);
        const float pitch = pitch_sign ? y : -y;
        // The comparison is with the stored aim, which changes only when the threshold is passed.
        // A slow drift of the input therefore adds up until it moves the nozzle and draws power
        // once.
        if (std::fabs(yaw - input_rotation.x) > 0.001f || std::fabs(pitch - input_rotation.y) > 0.001f)
        {
            input_electric.draw_power(context.settings, 0.001f);
            input_rotation = {yaw, pitch};
        }
    }
    else
    {
        x = std::clamp(x, 0.0f, 1.0f);
        // Unlike the aim above, the width is stored on each tick, so power is drawn only when it
        // moves by more than 0.001 from one tick to the next.
        if (std::fabs(x - input_rotation.x) > 0.001f)
            input_electric.draw_power(context.settings, 0.001f);
        input_rotation = {x, 0.0f};
    }

    // Relative to the centre of mass, because that is the origin the body's transform works from.
    // The fluid ports measure in uncentred body space, which is why the centre of mass is added
    // back in the calls below.
    const vx_vec3 nozzle_local = process_metres(voxel_position) - context.centre_of_mass +
                                 orientation.to_mat3() * vx_vec3{0.0f, 0.5f, 0.0f};
    const vx_vec3d nozzle = process_world(context, nozzle_local);
    const float depth = process_depth(context, nozzle);
    // A throwaway tank stands in for the outside: what the port pushes into it has left the
    // vehicle, and only `moved` remembers how much. The depth acts as the back pressure, so a
    // submerged nozzle delivers less.
    c_fluid_contents empty;
    empty.temp = 20.0f;
    moved.init();
    fluid_1.exchange_with_tank(nozzle_local + context.centre_of_mass, empty, 0.01f, depth, 1.0f, true, false,
                               fluid_type_mask_all, moved);
    const float w = process_water(moved);
    // Written as a negated comparison so that NaN also ends the jet. It keeps the square root
    // below at a positive argument too. Dropping the handle makes the next shot start a new strip
    // and not continue the old one.
    if (!(w > 0.001f) || !std::isfinite(w))
    {
        cannon_strip.reset();
        return;
    }
    // The root flattens the response: 0.01 units of water give about 0.095, and a quarter of the
    // excess over 0.001 gives half the strength.
    const float strength = std::sqrt(w - 0.001f);
    // Pressure left over after the depth, per 50: 60 at a depth of 10 gives 1. A port weaker than
    // the surrounding water gives 0 and not a backwards jet.
    const float factor = std::clamp(
        (process_pressure(fluid_1, nozzle_local + context.centre_of_mass) - depth) / 50.0f, 0.0f, 2.0f);
    step_cannon_jet(context, nozzle, strength, factor);
}

void c_scene_vehicle_component_water::step_cannon_jet(c_vehicle_tick_context& context, const vx_vec3d& nozzle,
                                                      float strength, float factor)
{
    const vx_mat3 own = orientation.to_mat3();
    vx_vec3 direction;
    vx_vec3d start;
    if (input_pitch.node != nullptr)
    {
        // The nozzle turns by the yaw about local y through the pivot, then by the pitch about
        // local x through the point 0.5 above it.
        const vx_mat3 aim = vx_mat3_from_axis_angle(input_rotation.x, {0.0f, 1.0f, 0.0f}) *
                            vx_mat3_from_axis_angle(input_rotation.y, {1.0f, 0.0f, 0.0f});
        // The definition stores the pivot in voxels, hence the scale to metres.
        const vx_vec3 pivot =
            definition != nullptr ? definition->dynamic_body_position.to_vec3() * 0.25f : vx_vec3{};
        // Mirroring follows the aim rotation, so a mirrored cannon sweeps as the mirror image of
        // the plain one. Applying it to the inputs of the rotation instead would change the sweep.
        const vx_vec3 local_dir = process_mirrored(*this, aim * vx_vec3{0.0f, 0.0f, 1.0f});
        const vx_vec3 local_start =
            pivot + process_mirrored(*this, vx_vec3{0.0f, 0.5f, 0.0f}) + local_dir * 0.2f;
        direction = process_turn(context, own * local_dir);
        start = process_world(context,
                              process_metres(voxel_position) - context.centre_of_mass + own * local_start);
    }
    else
    {
        direction = process_turn(context, own * process_mirrored(*this, {0.0f, 1.0f, 0.0f}));
        start = tick_context_world_position(context, voxel_position);
        // For a fixed nozzle this is the spray width, 0 to 1. Two random offsets tilt the
        // direction sideways and ahead: a width of 0.4 gives up to 0.2 either way and cuts the
        // strength to 0.8 of its value. The direction is not renormalised, so tilted samples are
        // slightly longer than 1.
        const float spray = input_rotation.x;
        if (spray > 0.01f)
        {
            const vx_vec3 side = process_turn(context, own * process_mirrored(*this, {1.0f, 0.0f, 0.0f}));
            const vx_vec3 ahead = process_turn(context, own * process_mirrored(*this, {0.0f, 0.0f, 1.0f}));
            const auto offset = [spray]
            { return (static_cast<float>(random_next() & 0x7FFFu) / 32767.0f - 0.5f) * spray; };
            direction = direction + side * offset() + ahead * offset();
            strength *= 1.0f - spray * 0.5f;
        }
    }
    // Checked before anything is handed out, so a broken transform can't put a bad position into
    // the bubble sink or the body's strips.
    if (!process_finite(direction) || !std::isfinite(start.x) || !std::isfinite(start.y) ||
        !std::isfinite(start.z))
        return;
    static_cast<void>(nozzle);
    if (context.bubbles != nullptr)
        context.bubbles->add_box(start, direction * (0.4f * strength * factor * 6.0f), {0.06f, 0.06f, 0.06f},
                                 strength * 6.0f);
    if (body == nullptr)
        return;
    // The strip is made on the first tick of a shot and extended on later ones, which joins the
    // samples into one jet. It belongs to the body's set, so without a body only the bubbles are
    // produced.
    if (!cannon_strip)
        cannon_strip = particle_strip_set_add_strip(body->particle_strips, 1);
    if (cannon_strip)
        particle_strip_extend(*cannon_strip, start, direction * (strength * factor * 20.0f), 1.0f, 0, 0);
}

// ---- radiator ------------------------------------------------------------------------------

void c_scene_vehicle_component_water::step_radiator(c_vehicle_tick_context& context)
{
    // Recomputed from scratch each tick: the switch counts only while there is supply or batteries
    // are infinite, so a fan left on stops by itself when the power goes.
    input_activate = false;
    if (input_electric.supply_factor(context.settings, false) > 0.0f || context.settings.infinite_batteries)
        input_activate = input_on_off.value;
    float fan = 0.0f;
    if (input_activate)
    {
        input_electric.draw_power(context.settings, 0.001f);
        fan = 2.0f * input_electric.supply_factor(context.settings, false);
        fan_angle = std::fmod(fan_angle + 0.1f, 2.0f * std::numbers::pi_v<float>);
    }
    // Outside a compartment, motion through the air cools as well: 40 m/s relative to the wind
    // counts as 1. The larger of airflow and fan is taken, not the sum, so a fan at 2 gains
    // nothing from airflow below 80 m/s.
    if (compartment == nullptr)
    {
        const vx_vec3 relative = tick_context_world_velocity(context, voxel_position) - context.wind_velocity;
        fan = std::max(fan, finite_or_zero(relative.length()) / 40.0f);
    }
    const vx_vec3 point = component_local_point();
    // With one port unlinked the contents stay put but still drift towards the ambient temperature
    // below.
    if (fluid_1.is_linked() && fluid_2.is_linked() && definition != nullptr)
    {
        const float room = static_cast<float>(definition->voxels.size());
        const float p1 = process_pressure(fluid_1, point) + 1.0f;
        const float p2 = process_pressure(fluid_2, point) + 1.0f;
        // The port with the higher pressure goes first with a fully open valve, fluid_2 on a tie.
        // Pressures of 30 and 10 pass -20 to the high port and +20 to the low one, whose valve is
        // half open. The +1 on both cancels out in these differences.
        const bool first_high = p1 > p2;
        c_vehicle_fluid_slot& high = first_high ? fluid_1 : fluid_2;
        c_vehicle_fluid_slot& low = first_high ? fluid_2 : fluid_1;
        const float p_high = std::max(p1, p2);
        const float p_low = std::min(p1, p2);
        c_fluid_contents record;
        high.exchange_with_tank(point, contained_volume, room - contained_volume.vol_total, p_low - p_high,
                                1.0f, false, false, fluid_type_mask_all, record);
        record.init();
        // The free room is worked out again because the first exchange has changed the contents.
        low.exchange_with_tank(point, contained_volume, room - contained_volume.vol_total, p_high - p_low,
                               0.5f, false, false, fluid_type_mask_all, record);
    }
    follow_ambient(context);
    // The share of the temperature gap closed per tick is 0.002 without airflow and 0.006 at the
    // fan's limit of 2. Contents at 100 in an ambient of 20 lose 0.16 or 0.48. The clamp keeps
    // strong wind from raising it further.
    const float drift = (ambient_temperature_blend.get() - contained_volume.temp) *
                        (std::clamp(fan, 0.0f, 2.0f) + 1.0f) * 0.002f;
    if (std::isfinite(drift))
        contained_volume.temp += drift;
    output_measure.value = finite_or_zero(contained_volume.temp);
}

// ---- water jet -----------------------------------------------------------------------------

void c_scene_vehicle_component_water::step_water_jet(c_vehicle_tick_context& context)
{
    // Runs before the early exits so that the shaft keeps turning with its network even when the
    // jet can't work. Clearing `moved` here likewise keeps the last tick's amount from being taken
    // for this tick's.
    spin_with_shaft(50.0f);
    moved.init();
    if (!fluid_1.is_linked() || definition == nullptr)
    {
        end_jets();
        return;
    }
    const vx_vec3 nozzle_local =
        (orientation.to_mat3() * definition->dynamic_body_position.to_vec3() + voxel_position.to_vec3()) *
            0.25f -
        context.centre_of_mass;
    const vx_vec3d nozzle = process_world(context, nozzle_local);
    // A nozzle inside a compartment has no open water to push against, so the jet stays off and
    // its effects end.
    if (compartment != nullptr)
    {
        end_jets();
        return;
    }
    const float depth = process_depth(context, nozzle);
    // The outside is rebuilt each tick with 20 units, sea water when the nozzle is below the
    // surface and air otherwise, so it can't run dry. The total must be recomputed because the
    // volume is written directly.
    c_fluid_contents environment;
    environment.temp = 20.0f;
    environment.vol(depth > 0.0f ? e_fluid_type::sea_water : e_fluid_type::air) = 20.0f;
    environment.recompute_total();
    const float v = std::fabs(jet_speed);
    // The spin lowers the pressure the port sees outside, drawing fluid out of the network, and
    // opens the valve as well. A speed of 4 at a depth of 3 gives a pressure of -17 and a valve of
    // 0.2. The absolute speed is used, so the turning direction doesn't matter.
    fluid_1.exchange_with_tank(nozzle_local + context.centre_of_mass, environment, 20.0f, depth - 5.0f * v,
                               std::clamp(v / 20.0f, 0.0f, 1.0f), false, false, fluid_type_mask_all, moved);
    if (!std::isfinite(moved.vol_total))
        moved.init();
    // Only expelled sea water produces thrust: 0.1 units or more count as a full share, while air
    // or an inflow gives 0. At speed 40, 0.05 units give a share of 0.5 and a thrust of 2.
    const float share = std::clamp(moved.vol(e_fluid_type::sea_water) / 0.1f, 0.0f, 1.0f);
    const float thrust = std::clamp(v * 0.1f * share, 0.0f, water_jet_thrust_limit);
    // Water loads the shaft: a full share takes 20 % of the speed, a dry jet loses nothing here.
    // The lowered speed reaches the torque network as the next tick's demand in spin_with_shaft,
    // so this has to follow the thrust calculation.
    jet_speed = finite_or_zero(jet_speed * (1.0f - 0.2f * share));
    step_jet_nozzles(context, nozzle, thrust, share);
}

void c_scene_vehicle_component_water::step_jet_nozzles(c_vehicle_tick_context& context,
                                                       const vx_vec3d& nozzle, float thrust, float share)
{
    const float steer = std::clamp(finite_or_zero(input_pivot.value), -1.0f, 1.0f);
    bool powered = context.settings.infinite_batteries;
    // Infinite batteries skip the withdrawal altogether.
    if (!powered && input_electric.network != nullptr && input_electric.network->store != nullptr)
    {
        // The request is taken from the network's charge directly, at most what it holds.
        c_vehicle_charge_store& store = *input_electric.network->store;
        const float wanted = finite_or_zero(input_electric.supply_factor(context.settings, false) * 0.001f);
        // The inner maximum keeps the clamp's bounds in order if the charge is ever negative, and
        // the clamp keeps this withdrawal from taking the charge below 0.
        const float taken = std::clamp(wanted, 0.0f, std::max(store.charge, 0.0f));
        store.charge -= taken;
        powered = taken >= 0.0001f;
    }
    // Without power the two deflector settings keep their last values, so the jet stays in the
    // mode it was in. The steering input is read either way.
    if (powered)
        input_rotation = {std::clamp(finite_or_zero(input_pitch.value), 0.0f, 1.0f),
                          std::clamp(finite_or_zero(input_pitch_2.value), 0.0f, 1.0f)};
    const float w1 = input_rotation.x;
    const float w2 = input_rotation.y;
    // The main nozzle sprays along +y and swings in z with the steering; the two side nozzles
    // spray sideways and partly along -y, which gives reverse thrust.
    const vx_vec3 directions[3] = {{0.0f, 1.0f, steer * 0.5f}, {-0.8f, -0.4f, 0.0f}, {0.8f, -0.4f, 0.0f}};
    // The weights add up to 1 for any pair of settings, so deflecting redistributes thrust without
    // creating more. Settings {0, 0} give {1, 0, 0}, {1, 0} give {0.5, 0.5, 0} and {1, 1} give {0,
    // 0.5, 0.5}, where the sideways parts cancel and 0.4 of the thrust remains in reverse.
    const float weights[3] = {((1.0f - w2) + (1.0f - w1)) * 0.5f, w1 * 0.5f, w2 * 0.5f};
    const vx_mat3 own = orientation.to_mat3();
    const vx_vec3d centre =
        context.body_object != nullptr ? context.body_object->get_transform().translation() : vx_vec3d{};
    // The offset from the body's origin to the nozzle in world axes, which lets an off-centre push
    // turn the body. It is subtracted in double before narrowing.
    const vx_vec3 lever{static_cast<float>(nozzle.x - centre.x), static_cast<float>(nozzle.y - centre.y),
                        static_cast<float>(nozzle.z - centre.z)};
    const bool spraying = moved.vol(e_fluid_type::sea_water) > 0.01f;
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        const vx_vec3 direction = process_turn(context, own * process_mirrored(*this, directions[i]));
        const vx_vec3 impulse = direction * (water_jet_impulse_scale * thrust * weights[i]);
        // Only the authority pushes the body; other peers go on to draw the spray. The finite
        // checks keep a bad value from reaching the physics scene.
        if (process_authority(context) && context.physics_scene != nullptr &&
            context.body_object != nullptr && std::isfinite(thrust) && process_finite(impulse) &&
            process_finite(lever))
        {
            if (!last_impulse)
                last_impulse = vx_make_shared<vx_vec3>();
            context.physics_scene->apply_impulse_threshold(context.body_object, impulse, last_impulse, lever,
                                                           water_jet_impulse_limit, context.impulse_scale);
            ++impulses_applied;
        }
        // This ends the visible strip only. The impulse above doesn't depend on the `spraying`
        // threshold.
        if (!spraying || !(weights[i] > 0.01f))
        {
            jet_strips[i].reset();
            continue;
        }
        if (!jet_strips[i] && body != nullptr)
            jet_strips[i] = particle_strip_set_add_strip(body->particle_strips, 1);
        if (jet_strips[i])
            particle_strip_extend(*jet_strips[i], nozzle, {}, 1.0f, 0, 0);
        if (context.particles == nullptr)
            continue;
        // An emitter can end by itself, so a dead one is replaced and not fed.
        if (jet_emitters[i] == nullptr || !jet_emitters[i]->alive())
            jet_emitters[i] = context.particles->create_emitter(water_jet_strip_effect);
        if (jet_emitters[i] != nullptr)
        {
            // A share of 0.2 means 0.02 units of sea water. Between 0.01 and 0.02 the strip is
            // already drawn while the particles are still emitted at size 0.
            const float size = share > 0.2f ? share : 0.0f;
            jet_emitters[i]->emit(nozzle + vx_vec3d_from_vec3(direction * 0.125f),
                                  direction * (thrust * weights[i] * 0.05f), {}, {}, size, size, 0.0f, 0.0f,
                                  0.0f);
        }
    }
}

// ---- converters ----------------------------------------------------------------------------

void c_scene_vehicle_component_water::step_scrubber(c_vehicle_tick_context& /*context*/)
{
    // Exhaust goes in through fluid_1, is partly cleaned in a chamber of 1 unit and leaves through
    // fluid_2. Each port works against the opposite port's pressure, reduced by 10 %, so the
    // scrubber passes a pressure difference along and doesn't create one.
    const vx_vec3 point = component_local_point();
    const float p1 = process_pressure(fluid_1, point) * 0.9f;
    const float p2 = process_pressure(fluid_2, point) * 0.9f;
    c_fluid_contents record;
    fluid_1.exchange_with_tank(point, contained_volume, 1.0f - contained_volume.vol_total, p2, 1.0f, true,
                               false, fluid_type_mask_all, record);
    // 3 % of the held exhaust becomes air each tick: of 0.5 units, 0.015 are converted. The same
    // amount is taken and added, so the total stays right without recomputing it. Fluid that
    // lingers in the chamber is cleaned more than fluid rushing through.
    const float cleaned = contained_volume.vol(e_fluid_type::exhaust) * 0.03f;
    contained_volume.vol(e_fluid_type::exhaust) -= cleaned;
    contained_volume.vol(e_fluid_type::air) += cleaned;
    record.init();
    fluid_2.exchange_with_tank(point, contained_volume, 1.0f - contained_volume.vol_total, p1, 1.0f, false,
                               true, fluid_type_mask_all, record);
}

// Moves fluid through two separate circuits, fluid_1 to fluid_2 and fluid_3 to fluid_4, and lets
// only heat pass between their contents. Each circuit gets half the voxel count as room.
void c_scene_vehicle_component_water::step_heat_exchanger(c_vehicle_tick_context& context)
{
    const vx_vec3 point = component_local_point();
    const float room = definition != nullptr ? static_cast<float>(definition->voxels.size()) * 0.5f : 0.0f;
    const auto run =
        [&](c_vehicle_fluid_slot& a, c_vehicle_fluid_slot& b, float scale, c_fluid_contents& held)
    {
        if (!a.is_linked() || !b.is_linked())
            return;
        const float pa = process_pressure(a, point) * scale;
        const float pb = process_pressure(b, point) * scale;
        const bool first_a = pa > pb;
        const circuit c{first_a ? a : b, first_a ? b : a, first_a ? pa : pb, first_a ? pb : pa};
        c_fluid_contents record;
        c.first.exchange_with_tank(point, held, room - held.vol_total, c.p_second, 1.0f, false, false,
                                   fluid_type_mask_all, record);
        record.init();
        // The second port's valve opens with the held volume: 1 unit gives 0.5. A nearly empty
        // circuit therefore fills before it passes much on.
        c.second.exchange_with_tank(point, held, room - held.vol_total, c.p_first, held.vol_total * 0.5f,
                                    false, false, fluid_type_mask_all, record);
    };
    // The scale lowers the pressures of the first circuit to 90 %; the second passes them
    // unchanged.
    run(fluid_1, fluid_2, 0.9f, contained_volume);
    run(fluid_3, fluid_4, 1.0f, contained_volume_secondary);

    c_fluid_contents& primary = contained_volume;
    c_fluid_contents& secondary = contained_volume_secondary;
    const std::int32_t kind = sub_type();
    // Only the medium the sub-type is built for carries heat: water against water, air against
    // air, or air in the first circuit against water in the second. Other fluids still flow
    // through but don't count here.
    const float a = kind == static_cast<std::int32_t>(process_kind::heat_exchanger_liquid)
                        ? process_water(primary)
                        : primary.vol(e_fluid_type::air);
    const float b = kind == static_cast<std::int32_t>(process_kind::heat_exchanger_air)
                        ? secondary.vol(e_fluid_type::air)
                        : process_water(secondary);
    // Also guards the division: with both circuits practically empty no heat is exchanged.
    if (a + b > 0.001f)
    {
        // The old first temperature is kept so both sides use the same gap. Each side is weighted
        // by the other's volume, which balances the heat: with 1 unit at 100 against 3 units at
        // 20, the first drops by 1.2 and the second rises by 0.4.
        const float before = primary.temp;
        primary.temp =
            finite_or(primary.temp + b * 0.02f / (a + b) * (secondary.temp - primary.temp), primary.temp);
        secondary.temp =
            finite_or(secondary.temp + a * 0.02f / (a + b) * (before - secondary.temp), secondary.temp);
    }
    follow_ambient(context);
    const float ambient = ambient_temperature_blend.get();
    // Both circuits also lose 0.1 % of their gap to the surroundings per tick, whether or not
    // anything flows.
    primary.temp = finite_or(primary.temp + (ambient - primary.temp) * 0.001f, primary.temp);
    secondary.temp = finite_or(secondary.temp + (ambient - secondary.temp) * 0.001f, secondary.temp);
    output_measure.value = finite_or_zero(primary.temp);
    output_measure_2.value = finite_or_zero(secondary.temp);
}

// Takes in fluid through fluid_1, turns sea water into fresh water in a chamber of 1 unit and lets
// only fresh water out through fluid_2. Converting between the two exchanges lets fresh water
// leave in the tick it was made.
void c_scene_vehicle_component_water::step_desalinator(c_vehicle_tick_context& /*context*/)
{
    const vx_vec3 point = component_local_point();
    const float p1 = process_pressure(fluid_1, point);
    const float p2 = process_pressure(fluid_2, point);
    c_fluid_contents record;
    if (fluid_1.is_linked())
        fluid_1.exchange_with_tank(point, contained_volume, 1.0f - contained_volume.vol_total, p2, 1.0f, true,
                                   false, fluid_type_mask_all, record);
    // A step converts 0.0003 units or nothing, so a smaller remainder waits for more intake and
    // the volume never goes negative. This fixed step limits the output however high the pressure
    // is.
    if (contained_volume.vol(e_fluid_type::sea_water) >= 0.0003f)
    {
        contained_volume.vol(e_fluid_type::sea_water) -= 0.0003f;
        contained_volume.vol(e_fluid_type::fresh_water) += 0.0003f;
        contained_volume.recompute_total();
    }
    record.init();
    if (fluid_2.is_linked())
        fluid_2.exchange_with_tank(point, contained_volume, 1.0f - contained_volume.vol_total, p1, 1.0f,
                                   false, true, process_bit(e_fluid_type::fresh_water), record);
}

// Two flows share this step: wash water through fluid_1 and fluid_2 in the second record, and
// slurry from fluid_3 to fluid_4 in the first. They meet only in the conversion between the
// exchanges.
void c_scene_vehicle_component_water::step_slurry_washer(c_vehicle_tick_context& /*context*/)
{
    const vx_vec3 point = component_local_point();
    const float pa = process_pressure(fluid_1, point) + 1.0f;
    const float pb = process_pressure(fluid_2, point) + 1.0f;
    const float pc = process_pressure(fluid_3, point) + 1.0f;
    const float pd = process_pressure(fluid_4, point) + 1.0f;
    c_fluid_contents& washing = contained_volume_secondary;
    c_fluid_contents record;
    // The side with the higher pressure gets the open valve, fluid_2 on a tie. Raw pressures of 5
    // and 2 give fluid_1 a difference of -3 with valve 1 and fluid_2 +3 with valve 0.5.
    const bool a_high = pa > pb;
    if (fluid_1.is_linked())
        fluid_1.exchange_with_tank(point, washing, 1.0f - washing.vol_total, pb - pa, a_high ? 1.0f : 0.5f,
                                   false, false, fluid_type_mask_all, record);
    record.init();
    if (fluid_2.is_linked())
        fluid_2.exchange_with_tank(point, washing, 1.0f - washing.vol_total, pa - pb, a_high ? 0.5f : 1.0f,
                                   false, false, fluid_type_mask_all, record);
    record.init();
    fluid_3.exchange_with_tank(point, contained_volume, 1.0f - contained_volume.vol_total, pd, 1.0f, true,
                               false, fluid_type_mask_all, record);
    // Both ingredients must cover a whole step, so neither volume goes negative. Five parts of
    // saturated slurry use up one part of fresh water, and washing stops when the water runs out.
    if (contained_volume.vol(e_fluid_type::saturated_slurry) >= 0.005f &&
        washing.vol(e_fluid_type::fresh_water) >= 0.001f)
    {
        contained_volume.vol(e_fluid_type::saturated_slurry) -= 0.005f;
        contained_volume.vol(e_fluid_type::slurry) += 0.005f;
        washing.vol(e_fluid_type::fresh_water) -= 0.001f;
        contained_volume.recompute_total();
        washing.recompute_total();
    }
    record.init();
    if (fluid_4.is_linked())
        fluid_4.exchange_with_tank(
            point, contained_volume, 1.0f - contained_volume.vol_total, pc, 1.0f, false, true,
            fluid_type_mask_all & ~process_bit(e_fluid_type::saturated_slurry), record);
}

void c_scene_vehicle_component_water::step_distillation_tap(c_vehicle_tick_context& context)
{
    const compartment_level_snapshot* held =
        context.compartments != nullptr ? snapshot_compartment() : nullptr;
    // A non-null record also implies that context.compartments is set, which the queueing loop
    // below relies on.
    if (!fluid_1.is_linked() || held == nullptr)
        return;
    const vx_vec3 point = component_local_point();
    // Height above the compartment's floor picks the product: 8 m gives jet fuel, 5 m diesel and
    // 1.5 m crude oil. Exactly 7.9 m still gives diesel. It is measured along world y, so tilting
    // the vehicle can change the cut.
    const auto height =
        static_cast<float>(tick_context_world_position(context, voxel_position).y - held->bottom_height);
    e_fluid_type cut = e_fluid_type::crude_oil;
    if (height > 7.9f)
        cut = e_fluid_type::jet_fuel;
    else if (height > 1.9f)
        cut = e_fluid_type::diesel;
    tap_mask = process_bit(cut);
    // The compartment's contents as the snapshot shows them; what moves is queued as changes.
    c_fluid_contents room = held->contents;
    const float space = std::max(held->capacity - room.vol_total, 0.0f);
    moved.init();
    fluid_1.exchange_with_tank(point, room, std::isfinite(space) ? space : 0.0f, 1.0f, 0.2f, false, true,
                               tap_mask, moved);
    const auto index = static_cast<std::uint32_t>(compartment_index);
    // The exchange altered only the local copy, so the real compartment changes through these
    // queued entries. Amounts keep their sign: fluid that went into the network is negative and is
    // thereby taken out of the compartment.
    for (std::uint32_t t = 0; t < fluid_type_count; ++t)
    {
        if (moved.volumes[t] != 0.0f && std::isfinite(moved.volumes[t]))
            context.compartments->change_contents({index, e_compartment_change::add_fluid,
                                                   static_cast<e_fluid_type>(t), moved.volumes[t],
                                                   moved.temp});
    }
}

void c_scene_vehicle_component_water::step_centrifuge(c_vehicle_tick_context& /*context*/)
{
    // The shaft speed sets how much is separated below, so it is brought up to date first.
    spin_with_shaft(150.0f);
    const vx_vec3 point = component_local_point();
    const float room = definition != nullptr ? static_cast<float>(definition->voxels.size()) : 0.0f;
    const float pb = process_pressure(fluid_2, point);
    const float pc = process_pressure(fluid_3, point);
    c_fluid_contents record;
    // The intake works against the mean pressure of the two outlets.
    if (fluid_1.is_linked())
        fluid_1.exchange_with_tank(point, contained_volume, room - contained_volume.vol_total,
                                   (pb + pc) * 0.5f, 1.0f, true, false, fluid_type_mask_all, record);
    // Without fluid_2 the centrifuge only fills. With fluid_2 but no fluid_3 it passes the mixture
    // through unseparated.
    if (!fluid_2.is_linked())
        return;
    record.init();
    if (!fluid_3.is_linked())
    {
        fluid_2.exchange_with_tank(point, contained_volume, room - contained_volume.vol_total, pb, 1.0f,
                                   false, true, fluid_type_mask_all, record);
        return;
    }
    // Ranks by fluid index: the densest present fluid leaves first, the higher index on a tie.
    static constexpr std::int32_t rank[fluid_type_count] = {3, 2, 2, 0, 0, 2, 3, 0, 4, 5};
    std::int32_t densest = -1;
    std::uint32_t present = 0;
    for (std::uint32_t t = 0; t < fluid_type_count; ++t)
    {
        if (!(contained_volume.volumes[t] > 0.0f))
            continue;
        ++present;
        // The `>=` together with the rising index settles ties: among fluids 1, 2 and 5, which
        // share rank 2, fluid 5 is chosen.
        if (densest < 0 || rank[t] >= rank[densest])
            densest = static_cast<std::int32_t>(t);
    }
    // A single fluid has nothing to be separated from and leaves through fluid_2, even if it is a
    // dense one.
    if (present >= 2)
    {
        const auto t = static_cast<std::uint32_t>(densest);
        // The speed sets the share moved per tick: 10 moves 40 %, and 25 or more moves the whole
        // amount. Standing still or turning backwards separates nothing.
        const float amount = contained_volume.volumes[t] * std::clamp(jet_speed / 25.0f, 0.0f, 1.0f);
        if (amount > 0.0f && std::isfinite(amount))
        {
            contained_volume.volumes[t] -= amount;
            contained_volume_secondary.volumes[t] += amount;
            // Volumes were written directly, and the exchanges below take both the free room and
            // the driving pressure from these totals.
            contained_volume.recompute_total();
            contained_volume_secondary.recompute_total();
        }
    }
    // Each outlet is driven by its own record's fill, so a fuller chamber pushes harder. The
    // remaining mixture leaves through fluid_2, the separated dense fluid through fluid_3.
    fluid_2.exchange_with_tank(point, contained_volume, room - contained_volume.vol_total,
                               contained_volume.vol_total, 1.0f, false, true, fluid_type_mask_all, record);
    record.init();
    fluid_3.exchange_with_tank(point, contained_volume_secondary, room - contained_volume_secondary.vol_total,
                               contained_volume_secondary.vol_total, 1.0f, false, true, fluid_type_mask_all,
                               record);
}
