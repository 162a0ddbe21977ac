// The vehicle tick: the per-body water tasks on "vehicle_tick", their results, each body's own
// tick with the fire water check, the after-physics update and the clients' interpolation.
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/random.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"
#include "vehicle/geometry/vehicle_ocean.h"
#include "vehicle/scene/c_scene_vehicle.h"

#include <cmath>
#include <string>

namespace
{

bool finite3(double x, double y, double z)
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

bool finite_transform(const vx_mat4d& m)
{
    for (const double v : m.m)
    {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

// The sea outside a body for the fire water check: the ocean's surface, or the host
// compartment's flat water.
class ocean_fire_sea final : public vehicle_fire_sea_sampler
{
public:
    // Keeps a reference to the body, so a sampler must not outlive it. The fire check builds a
    // fresh one for each body it visits.
    ocean_fire_sea(const vehicle_ocean* ocean, const c_scene_vehicle_body& body)
        : m_ocean(ocean), m_body(body)
    {
        // The range within which height_at is expected to lie. In a host compartment the water is
        // flat, so both ends are the same level and the range has no width.
        lowest = m_body.host_compartment != nullptr ? m_body.host_water_level : -1000.0f;
        highest = m_body.host_compartment != nullptr ? m_body.host_water_level : 1000.0f;
    }
    [[nodiscard]] float height_at(const vx_vec3d& point) const override
    {
        if (m_body.host_compartment != nullptr)
            return m_body.host_water_level;
        return ocean_get_surface(m_ocean, point).wave_height;
    }

private:
    const vehicle_ocean* m_ocean;
    const c_scene_vehicle_body& m_body;
};

} // namespace

// Starts one water task for each body that has a physics object. It also stores the world inputs
// in m_tick_world, which applying the results, the body tick and the component simulation read
// later, so it has to come first in a tick.
void c_scene_vehicle::post_body_tick_tasks(vx_task_poster& worker, const vehicle_tick_world& world)
{
    m_tick_world = world;
    for (std::uint32_t b = 0; b < bodies.size(); ++b)
    {
        c_scene_vehicle_body& body = *bodies.at(b);
        vx_physics_scene_object* object = body.physics_object;
        if (object == nullptr)
            continue;
        // The body's place as the vehicle holds it, used for the wind sample. The water task is
        // given the physics object's transform instead.
        const vx_mat4d w = vx_mat4d::product(transform, vx_mat4d_from_mat4(body.local_transform));
        const vx_mat4d& physics_transform = object->get_transform();
        if (!finite_transform(w) || !finite_transform(physics_transform) ||
            !finite3(object->linear_velocity.x, object->linear_velocity.y, object->linear_velocity.z) ||
            !finite3(object->angular_velocity.x, object->angular_velocity.y, object->angular_velocity.z))
        {
            // No task this tick, so no force; the previous task (if any) stays until the wait.
            if (non_finite_skips++ == 0 && world.log != nullptr)
                world.log->write("vehicle body state is not finite: no water forces\n");
            // The wait comes first because the old task may still be working on these
            // compartments. With the mark cleared and the task gone, the later steps find nothing
            // to collect for this body and apply no water force to it.
            body.wait_tick_task();
            body.compartments.mark_in_flight(false);
            body.tick_task.destroy();
            continue;
        }
        // Inside a host compartment there is no wind.
        vx_vec3 wind;
        if (body.host_compartment == nullptr && world.wind != nullptr)
        {
            const vx_vec3 sample = world.wind->wind_at(w.translation());
            // A sample that is not finite is dropped, which leaves the wind at zero rather than
            // passing a NaN on to the forces.
            if (finite3(sample.x, sample.y, sample.z))
                wind = sample;
        }
        compartment_water_prepare prepare;
        prepare.ocean = world.ocean;
        prepare.layers = world.water_layers;
        prepare.inside_host = body.host_compartment != nullptr;
        prepare.host_water_level = body.host_water_level;
        prepare.wind = wind;
        prepare.physics_object = object;
        prepare.local_bounds = body.voxel_bounds;
        // The compartment set works about the centre of mass: the physics object's frame.
        vx_mat4d to_origin;
        // Moves body coordinates so that the centre of mass becomes the origin: with the centre at
        // (1, 0, 0), the body point (1, 0, 0) lands on the physics object's own position.
        to_origin.set_translation(
            vx_vec3d(-body.centre_of_mass.x, -body.centre_of_mass.y, -body.centre_of_mass.z));
        prepare.world_transform = vx_mat4d::product(physics_transform, to_origin);
        prepare.mass_centre_offset = body.centre_of_mass;
        prepare.is_static = body.is_static;
        prepare.is_authority = world.authority;
        prepare.tick_count = static_cast<std::uint32_t>(tick_count);
        body.post_water_task(worker, prepare, world.oil_map, world.wakes);
    }
}

// Has two ways to finish, told apart by the in-flight mark. Bodies without a physics object or
// without a task are passed over.
void c_scene_vehicle::apply_body_tick_results(vx_physics_scene& physics, bool authority)
{
    for (const vx_owned_ptr<c_scene_vehicle_body>& owned : bodies)
    {
        c_scene_vehicle_body& body = *owned;
        if (body.physics_object == nullptr || body.tick_task == nullptr)
            continue;
        if (body.compartments.is_in_flight())
        {
            // tick_bodies did not reach this body this tick: the whole finish here.
            body.finish_water_task(physics, authority, m_tick_world.water_layers, m_tick_world.log);
        }
        else
        {
            // tick_bodies has already taken the snapshot and flushed the contamination for this
            // body, so only the forces are left.
            body.wait_tick_task();
            body.compartments.apply_forces(physics, body.physics_object, body.is_static, authority,
                                           m_tick_world.log);
        }
    }
}

// Does the same work as apply_body_tick_results, but log lines go to simulate_record and physics
// commands to simulate_commands, to be carried out later. The real log is put back at the end.
void c_scene_vehicle::apply_body_tick_results_recorded(vx_physics_scene& physics, bool authority)
{
    simulate_record.begin({.log = m_tick_world.log});
    vx_log_output* const log = m_tick_world.log;
    m_tick_world.log = simulate_record.log();
    {
        // The inner block limits how long commands are caught: the binding ends with it, before
        // the log is restored.
        const vx_physics_command_record::bound_here bound(simulate_commands);
        apply_body_tick_results(physics, authority);
    }
    m_tick_world.log = log;
}

// Ticks the bodies in list order, then runs three steps shared by the whole vehicle: compartment
// climate, fire growth and fires against water. Each has a budget of its own and may leave work
// for later ticks.
void c_scene_vehicle::tick_bodies(const vehicle_body_tick_args& args)
{
    // A class's shot limit bounds what the vehicle's guns and launchers fire in one tick.
    shot_counters.fill(0);
    weapon_events = 0;
    // The fires are stepped after the bodies, within the vehicle's budget.
    vehicle_body_tick_args without_fires = args;
    // Tells the body tick to leave its fires alone, so that step_body_fires does not step them a
    // second time. That function is given the caller's own arguments, not this copy.
    without_fires.fires_within_budget = true;
    without_fires.component_context.weapon_events = &weapon_events;
    for (std::uint32_t b = 0; b < bodies.size(); ++b)
    {
        c_scene_vehicle_body& body = *bodies.at(b);
        if (body.tick_task != nullptr && body.compartments.is_in_flight())
        {
            // The task's results have to be in before the body ticks, so this waits, clears the
            // mark, takes the snapshot and then flushes. Clearing the mark also sends
            // apply_body_tick_results down its shorter path.
            body.wait_tick_task();
            body.compartments.mark_in_flight(false);
            body.compartments.take_water_snapshot_after_task();
            body.compartments.flush_contamination(m_tick_world.water_layers);
        }
        body.tick(body_tick_args(b, without_fires));
    }
    const bool climate_spent = step_compartment_climate(m_tick_world.world_layers);
    const bool fire_step_spent = step_body_fires(args);
    const bool fire_check_spent = check_fires_against_water(args.ocean);
    note_budget_use(climate_spent, fire_step_spent, fire_check_spent);
}

// Visits the bodies in a ring that starts at a stored cursor, so bodies at the end of the list get
// their turn even when the budget is short. With 3 bodies and the cursor at 2 the order is 2, 0,
// 1. Returns true when the budget was used up.
bool c_scene_vehicle::step_body_fires(const vehicle_body_tick_args& args)
{
    const std::uint32_t count = bodies.size();
    if (count == 0 || args.fires == nullptr)
        return false;
    // Bodies may have been removed since the last tick, which can leave the cursor past the end.
    if (m_fire_step_body_cursor >= count)
        m_fire_step_body_cursor = 0;
    vehicle_tick_budget budget(fire_step_tick_budget);
    for (std::uint32_t visited = 0; visited < count && budget.has_left(); ++visited)
    {
        const std::uint32_t b = m_fire_step_body_cursor;
        c_scene_vehicle_body& body = *bodies.at(b);
        // As the body tick: a body without a physics object does not tick.
        if (body.physics_object != nullptr)
        {
            vehicle_body_tick_args body_args = body_tick_args(b, args);
            // Clears the flag that tick_bodies uses to hold fires back, since here they are to be
            // stepped.
            body_args.fires_within_budget = false;
            // The budget ran out inside this body: it goes on from here next tick.
            if (!body.step_fires(body_args, &budget))
                break;
        }
        // Reached only for a body that was finished or skipped. When the budget ends inside a
        // body, the break leaves the cursor on it.
        m_fire_step_body_cursor = (b + 1) % count;
    }
    // Also true when the last body used exactly what was left, although nothing then remains to be
    // done.
    return !budget.has_left();
}

// The same ring as in step_body_fires, with its own cursor and budget, so a slow fire step does
// not hold the climate back. A body passed over because of its task gets its next turn when the
// cursor comes round again.
bool c_scene_vehicle::step_compartment_climate(vehicle_world_layers* layers)
{
    const std::uint32_t count = bodies.size();
    if (count == 0)
        return false;
    if (m_climate_body_cursor >= count)
        m_climate_body_cursor = 0;
    vehicle_tick_budget budget(climate_tick_budget);
    for (std::uint32_t visited = 0; visited < count && budget.has_left(); ++visited)
    {
        const std::uint32_t b = m_climate_body_cursor;
        c_scene_vehicle_body& body = *bodies.at(b);
        // A body whose task is still out (its water was skipped this tick) waits for the next.
        if (body.physics_object != nullptr && !body.compartments.is_in_flight())
        {
            // The budget ran out inside this body: it goes on from here next tick.
            if (!body.step_compartment_climate(layers, budget))
                break;
        }
        m_climate_body_cursor = (b + 1) % count;
    }
    return !budget.has_left();
}

// Runs even when the tick has no fire arguments, unlike step_body_fires. Bodies without a physics
// object are skipped, but the cursor still moves past them.
bool c_scene_vehicle::check_fires_against_water(const vehicle_ocean* ocean)
{
    const std::uint32_t count = bodies.size();
    if (count == 0)
        return false;
    if (m_fire_body_cursor >= count)
        m_fire_body_cursor = 0;
    vehicle_tick_budget budget(fire_tick_budget);
    for (std::uint32_t visited = 0; visited < count && budget.has_left(); ++visited)
    {
        const std::uint32_t b = m_fire_body_cursor;
        c_scene_vehicle_body& body = *bodies.at(b);
        if (body.physics_object != nullptr)
        {
            // Built anew for each body, because one may sit in a host compartment while the next
            // is out at sea.
            const ocean_fire_sea sea(ocean, body);
            // The budget ran out inside this body: it goes on from here next tick.
            if (!body.fires.water_check_step(body.compartments, body_world_transform(b), sea, budget))
                break;
        }
        m_fire_body_cursor = (b + 1) % count;
    }
    return !budget.has_left();
}

// Counts consecutive ticks in which at least one budget ran out; a single tick within budget
// starts the count again.
void c_scene_vehicle::note_budget_use(bool climate_spent, bool fire_step_spent, bool fire_check_spent)
{
    if (!climate_spent && !fire_step_spent && !fire_check_spent)
    {
        m_budget_ticks = 0;
        return;
    }
    // The test is for equality, so an unbroken run is reported once, when the count reaches the
    // limit, and not on each tick after it.
    if (++m_budget_ticks != vehicle_budget_report_ticks || m_tick_world.log == nullptr)
        return;
    std::string steps;
    // Joins the names into a readable list. All three give "compartment climate steps, fire steps
    // and fire checks"; the first two alone give "compartment climate steps and fire steps".
    const auto add = [&](bool spent, const char* name, bool last)
    {
        if (!spent)
            return;
        if (!steps.empty())
            steps += last ? " and " : ", ";
        steps += name;
    };
    add(climate_spent, "compartment climate steps", false);
    // Fire steps come last in the sentence only when no fire checks follow, and that decides
    // between "and" and a comma.
    add(fire_step_spent, "fire steps", !fire_check_spent);
    add(fire_check_spent, "fire checks", true);
    const std::string line = "[WARNING] Vehicle " + std::to_string(vehicle_id) +
                             " keeps using up its tick budget: its " + steps +
                             " are spread over several ticks\n";
    m_tick_world.log->write(line.c_str());
}

namespace
{

// Shared by bodies_usable and keep_bodies_finite, so the check and the repair agree on what counts
// as broken.
bool object_state_usable(const vx_physics_scene_object& object)
{
    const vx_vec3& linear = object.linear_velocity;
    const vx_vec3& angular = object.angular_velocity;
    return transform_is_usable(object.get_transform()) && finite3(linear.x, linear.y, linear.z) &&
           finite3(angular.x, angular.y, angular.z);
}

} // namespace

// Only reports and changes nothing. Bodies without a physics object do not count against the
// vehicle, and a vehicle without bodies is usable.
bool c_scene_vehicle::bodies_usable() const
{
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : bodies)
    {
        if (body->physics_object != nullptr && !object_state_usable(*body->physics_object))
            return false;
    }
    return true;
}

// Remembers each body's transform while its state is good and returns a body to it, at rest, once
// the state is not. The result is the number of bodies put back in this call.
std::uint32_t c_scene_vehicle::keep_bodies_finite(vx_physics_scene& physics, vx_log_output* log)
{
    std::uint32_t restored = 0;
    for (std::uint32_t b = 0; b < bodies.size(); ++b)
    {
        c_scene_vehicle_body& body = *bodies.at(b);
        vx_physics_scene_object* object = body.physics_object;
        if (object == nullptr)
            continue;
        const vx_mat4d& current = object->get_transform();
        if (object_state_usable(*object))
        {
            body.last_finite_transform = current;
            body.has_last_finite_transform = true;
            continue;
        }
        vx_mat4d target;
        if (body.has_last_finite_transform)
        {
            target = body.last_finite_transform;
        }
        else
        {
            // The body's place in the vehicle, at its centre of mass, as the physics object holds it.
            vx_mat4d to_centre;
            // The shift runs opposite to the one in post_body_tick_tasks: there body coordinates
            // are mapped into the object's frame, here the object's origin is placed at the centre
            // of mass within the body.
            to_centre.set_translation(vx_vec3d_from_vec3(body.centre_of_mass));
            target = vx_mat4d::product(vx_mat4d::product(transform, vx_mat4d_from_mat4(body.local_transform)),
                                       to_centre);
            // If the vehicle's own transform is unusable too, the identity is the last resort, so
            // that physics receives finite numbers in any case.
            if (!transform_is_usable(target))
                target = vx_mat4d();
        }
        physics.set_transform(object, target);
        // The velocities are cleared together with the pose, because a velocity that is not finite
        // would spoil the restored transform in the next physics step.
        physics.set_linear_velocity(object, vx_vec3());
        physics.set_angular_velocity(object, vx_vec3());
        body.motion.transform = target;
        // Each restore is counted, but only the vehicle's first one is logged, so a body that
        // keeps breaking does not fill the log.
        if (non_finite_restores++ == 0 && log != nullptr)
        {
            const vx_vec3d at = target.translation();
            const std::string line =
                "[WARNING] Vehicle " + std::to_string(vehicle_id) + " body " +
                std::to_string(body.unique_id) + ": its physics state is not finite; put back at rest at (" +
                std::to_string(at.x) + ", " + std::to_string(at.y) + ", " + std::to_string(at.z) + ")\n";
            log->write(line.c_str());
        }
        ++restored;
    }
    return restored;
}

// The vehicle has no physics state of its own: its transform is derived from body 0. Without
// bodies, or without an object on body 0, everything stays as it was.
void c_scene_vehicle::update_from_physics()
{
    if (bodies.empty() || bodies.at(0)->physics_object == nullptr)
        return;
    transform = vehicle_transform_of_body(0);
    // The motion transforms are updated for all bodies or for none. One missing object stops the
    // update here, after the vehicle's transform has already changed.
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : bodies)
    {
        if (body->physics_object == nullptr)
            return;
    }
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : bodies)
        body->motion.transform = body->physics_object->get_transform();
}

// Moves bodies towards their received targets where this side is not the authority. The authority
// returns at once, as its bodies are moved by physics.
void c_scene_vehicle::interpolate_bodies(vx_physics_scene& physics, std::uint32_t ticks_since_update,
                                         bool authority)
{
    if (authority)
        return;
    for (const vx_owned_ptr<c_scene_vehicle_body>& owned : bodies)
    {
        c_scene_vehicle_body& body = *owned;
        // A body that has received no target yet stays where it is.
        if (body.physics_object == nullptr || !body.motion.is_smoothed_set)
            continue;
        c_vehicle_motion_state& motion = body.motion;
        const std::uint32_t length = motion.interpolation_length;
        if (length > 0 && ticks_since_update < length)
        {
            // Covers an equal share of the way on each tick, although it starts from the current
            // pose. With length 4 and a target 8 away, the fractions 1/4, 1/3, 1/2 and 1 give 2,
            // 4, 6 and 8. The condition above keeps the unsigned difference at 1 or more.
            const double c = 1.0 / static_cast<double>(length - ticks_since_update);
            const vx_mat4d& current = motion.smoothed_transform;
            const vx_mat4d& target = motion.target_transform;
            const vx_quat from = vx_quat_from_mat4(vx_mat4_from_mat4d(current));
            const vx_quat to = vx_quat_from_mat4(vx_mat4_from_mat4d(target));
            const vx_vec3d a = current.translation();
            // The position is blended in double precision and only the rotation goes through float
            // quaternions, so places far from the origin lose no accuracy.
            const vx_vec3d moved = a + (target.translation() - a) * c;
            vx_mat4d next;
            vx_quat_slerp(from, to, static_cast<float>(c)).to_mat4d_rotation(next);
            next.set_translation(moved);
            motion.smoothed_transform = next;
        }
        else
        {
            // With no interpolation length, or once its ticks have passed, the body goes straight
            // to the target.
            motion.smoothed_transform = motion.target_transform;
        }
        // A pose that is not finite is not handed to physics, so the object keeps its last one.
        if (finite_transform(motion.smoothed_transform))
            physics.set_transform_kinematic(body.physics_object, motion.smoothed_transform);
    }
}

// Afterwards no body's water task is running. The in-flight mark is cleared too, so a following
// tick_bodies takes no snapshot from these tasks; wait_water_tasks is the variant that keeps the
// mark.
void c_scene_vehicle::wait_body_tasks()
{
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : bodies)
    {
        body->wait_tick_task();
        body->compartments.mark_in_flight(false);
    }
}

// Copies the shared arguments and fills in what differs for body b. A body beyond the end of
// body_group_factor gets the neutral factor 1.
vehicle_body_tick_args c_scene_vehicle::body_tick_args(std::uint32_t b,
                                                       const vehicle_body_tick_args& args) const
{
    vehicle_body_tick_args body_args = args;
    body_args.body_index = static_cast<std::int32_t>(b);
    body_args.body_factor = b < body_group_factor.size() ? body_group_factor.at(b) : 1.0f;
    body_args.vehicle_is_static = is_static;
    body_args.vehicle_id = vehicle_id;
    return body_args;
}

// Walks the components in each body's pre_tick list. Building the context is skipped for a body
// whose list is empty or that has no physics object.
void c_scene_vehicle::emit_component_points(const vehicle_body_tick_args& args)
{
    for (std::uint32_t b = 0; b < bodies.size(); ++b)
    {
        c_scene_vehicle_body& body = *bodies.at(b);
        if (body.physics_object == nullptr || body.tick_lists.pre_tick.empty())
            continue;
        c_vehicle_tick_context context = body.tick_context(body_tick_args(b, args));
        for (c_scene_vehicle_component_dynamic_base* component : body.tick_lists.pre_tick)
            component->emit_point(context);
    }
}

// Collects engine and noise sources in start_points instead of sending them to the caller's sinks.
void c_scene_vehicle::record_start_points(const vehicle_engine_source_sink* engine_sources,
                                          const vehicle_body_tick_args& args)
{
    if (engine_sources != nullptr && *engine_sources)
    {
        // The lambda lives only until the end of this block, so publish_engine_sources has to use
        // the pointer during the call.
        const vehicle_engine_source_sink record = [this](const vx_vec3d& position, float strength)
        { start_points.add_engine_source(position, strength); };
        publish_engine_sources(&record);
    }
    vehicle_body_tick_args recorded = args;
    // Replaced only if the caller supplied a sink; a null pointer stays null.
    if (recorded.component_context.noise_sources != nullptr)
        recorded.component_context.noise_sources = &start_points;
    emit_component_points(recorded);
}

// Takes the oil map from m_tick_world, so post_body_tick_tasks must have stored this tick's inputs
// already.
void c_scene_vehicle::simulate_components(std::uint32_t b, const vehicle_body_tick_args& args)
{
    simulate_body(b, args, m_tick_world.oil_map);
}

bool c_scene_vehicle::simulates_apart()
{
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : bodies)
    {
        if (!body->tick_lists.simulates_apart())
            return false;
    }
    return true;
}

// Runs a step with its outputs caught: particles, noise, layers, oil, events and log lines go to
// simulate_record and physics commands to simulate_commands. The random generator starts from
// random_start and gets its former state back afterwards, so the run does not disturb the caller's
// sequence.
template <typename Run>
void c_scene_vehicle::run_recorded(const vehicle_body_tick_args& args, vehicle_oil_map* oil_map,
                                   std::uint32_t random_start, Run run)
{
    simulate_record.begin({args.particles, args.component_context.noise_sources,
                           args.component_context.world_layers, oil_map,
                           args.component_context.component_events, m_tick_world.log});
    vehicle_body_tick_args recorded = args;
    recorded.particles = simulate_record.particles();
    // The particle sink is held in two places, and both must point at the record, or some
    // particles would go straight to the world.
    recorded.component_context.particles = simulate_record.particles();
    recorded.component_context.noise_sources = simulate_record.noise();
    recorded.component_context.world_layers = simulate_record.layers();
    recorded.component_context.component_events = simulate_record.events();
    const std::uint32_t own_random = random_state();
    random_seed(random_start);
    // Read after seeding, and read again before the old state is restored, so that the difference
    // covers only the draws of the run itself.
    const std::uint64_t draws = random_draws();
    {
        const vx_physics_command_record::bound_here bound(simulate_commands);
        run(recorded);
    }
    simulate_random_draws = random_draws() - draws;
    random_seed(own_random);
}

void c_scene_vehicle::simulate_components_recorded(const vehicle_body_tick_args& args,
                                                   std::uint32_t random_start)
{
    run_recorded(args, m_tick_world.oil_map, random_start,
                 [this](const vehicle_body_tick_args& recorded)
                 {
                     for (std::uint32_t b = 0; b < body_count(); ++b)
                     {
                         simulate_body(b, recorded, simulate_record.oil());
                         // Follows directly on the same body's simulation, so each body is
                         // finished before the next one starts.
                         tick_after_components(b);
                     }
                 });
}

// Tells whether tick_bodies can run with its outputs recorded. Water layers rule it out, because
// tick_bodies flushes contamination into them directly. The two world layer pointers must match,
// since the record is opened on the one from the arguments while the climate step uses the one in
// m_tick_world.
bool c_scene_vehicle::ticks_bodies_apart(const vehicle_body_tick_args& args)
{
    if (m_tick_world.water_layers != nullptr ||
        m_tick_world.world_layers != args.component_context.world_layers)
        return false;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : bodies)
    {
        if (!body->ticks_apart(args.draws_effects))
            return false;
    }
    return true;
}

// Goes by the mark and not by the task's progress, so it stays true after a task has finished
// until its results are collected.
bool c_scene_vehicle::water_tasks_out() const
{
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : bodies)
    {
        if (body->tick_task != nullptr && body->compartments.is_in_flight())
            return true;
    }
    return false;
}

// Waits but leaves the in-flight mark set, so that tick_bodies still takes the snapshot and
// flushes the contamination.
void c_scene_vehicle::wait_water_tasks()
{
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : bodies)
    {
        if (body->tick_task != nullptr && body->compartments.is_in_flight())
            body->wait_tick_task();
    }
}

// The record is opened before the lambda swaps the log in m_tick_world, so it is tied to the real
// log. The arguments are taken by value because the oil map in them is replaced.
void c_scene_vehicle::tick_bodies_recorded(const vehicle_body_tick_args& args, std::uint32_t random_start)
{
    run_recorded(args, args.oil_map, random_start,
                 [this](vehicle_body_tick_args recorded)
                 {
                     recorded.oil_map = simulate_record.oil();
                     // The climate steps and the budget report reach the world through the tick's
                     // own inputs.
                     const vehicle_tick_world world = m_tick_world;
                     m_tick_world.world_layers = simulate_record.layers();
                     m_tick_world.log = simulate_record.log();
                     tick_bodies(recorded);
                     // The caller's inputs come back before anything else can read m_tick_world;
                     // the recorded sinks are meant for this one call.
                     m_tick_world = world;
                 });
}

// An index out of range, a body without a physics object and an empty simulate list are all passed
// over without an error.
void c_scene_vehicle::simulate_body(std::uint32_t b, const vehicle_body_tick_args& args,
                                    vehicle_oil_map* oil_map)
{
    if (b >= bodies.size())
        return;
    c_scene_vehicle_body& body = *bodies.at(b);
    if (body.physics_object == nullptr || body.tick_lists.simulate.empty())
        return;
    c_vehicle_tick_context context = body.tick_context(body_tick_args(b, args));
    // The water task may be in flight: fluid components read its snapshot and queue changes.
    context.compartments = &body.compartments;
    context.oil_map = oil_map;
    context.logic_interval = logic_step_interval;
    // Adding the vehicle's id gives vehicles different values in the same tick: at tick 100, ids 3
    // and 4 get 103 and 104. Work tied to multiples of an interval then does not fall on one tick
    // for all of them.
    context.logic_tick = tick_count + vehicle_id;
    for (c_scene_vehicle_component_dynamic_base* component : body.tick_lists.simulate)
        component->simulate_tick(context);
}

// Each link is driven from its port_0 end alone, in list order. A link whose port is not resolved
// is skipped.
void c_scene_vehicle::propagate_logic_links()
{
    for (c_vehicle_logic_node_link& link : logic_node_links)
    {
        if (link.port_0 != nullptr)
            link.port_0->propagate();
    }
}

// An index past the end is ignored, so a request that names a body already removed does no harm.
void c_scene_vehicle::extinguish_at_voxel(std::uint32_t body_index, const vx_vec3i& voxel)
{
    if (body_index < bodies.size())
        bodies.at(body_index)->fires.extinguish_around(voxel);
}
