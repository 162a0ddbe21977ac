/*
 * Keeps a body's components, the map from cell to component and the list of dynamic components in
 * step, and derives the bounds and the centre of mass from them. Adding claims the cells first and
 * takes ownership only when all of them were free; detaching gives the cells back and drops the
 * plain pointers to the component. The rest runs the body's tick on a worker: post_water_task
 * prepares the compartments and posts one reusable task, its run steps water and wake, and
 * finish_water_task waits for it and applies the results. Between those two calls the compartments
 * are marked as in flight.
 */
#include "vehicle/bodies/c_scene_vehicle_body.h"

#include "definitions/c_component_definition.h"
#include "engine/core/random_state_scope.h"
#include "engine/core/vx_log_output.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"
#include "vehicle/components/c_scene_vehicle_component_microprocessor.h"
#include "vehicle/components/c_scene_vehicle_component_wheel_advanced.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <unordered_set>

namespace
{

// The body cell of a component voxel, R·v + P in 64 bits; false outside -255 .. 255.
bool placed_cell(const c_scene_vehicle_component_base& component, const vx_vec3i& v, vx_vec3i& cell)
{
    // The matrix is stored by columns, so a row reads m[row], m[3 + row] and m[6 + row]. With a
    // first column of (0, 0, -1), voxel (2, 0, 0) placed at (5, 1, 0) lands in cell (5, 1, -2).
    const vx_mat3i& r = component.orientation;
    const vx_vec3i& p = component.voxel_position;
    std::int64_t out[3];
    for (int row = 0; row < 3; ++row)
    {
        // Working in 64 bits lets a far-off voxel fail the range check below instead of wrapping
        // round into the range.
        out[row] = static_cast<std::int64_t>(r.m[row]) * v.x + static_cast<std::int64_t>(r.m[3 + row]) * v.y +
                   static_cast<std::int64_t>(r.m[6 + row]) * v.z;
    }
    out[0] += p.x;
    out[1] += p.y;
    out[2] += p.z;
    for (std::int64_t value : out)
    {
        if (value < -c_scene_vehicle_body::voxel_limit || value > c_scene_vehicle_body::voxel_limit)
        {
            return false;
        }
    }
    // Written only on success; a refused voxel leaves the caller's cell as it was.
    cell = {static_cast<std::int32_t>(out[0]), static_cast<std::int32_t>(out[1]),
            static_cast<std::int32_t>(out[2])};
    return true;
}

bool in_limits(const vx_vec3i& cell)
{
    const std::int32_t limit = c_scene_vehicle_body::voxel_limit;
    return cell.x >= -limit && cell.x <= limit && cell.y >= -limit && cell.y <= limit && cell.z >= -limit &&
           cell.z <= limit;
}

// A mass physics can use: a non-finite or negative one counts as 0, logged once per definition.
float usable_mass(float value, const c_component_definition* definition, vx_log_output* log)
{
    // The finite test also turns away NaN and infinity, either of which would spoil the whole
    // weighted sum.
    if (std::isfinite(value) && value >= 0.0f)
    {
        return value;
    }
    if (log != nullptr)
    {
        // The set is shared by all bodies, hence the lock. It is reached only with a log at hand,
        // so a call without one does not use up the single message for that definition.
        static std::mutex mutex;
        static std::unordered_set<const c_component_definition*> logged;
        const std::lock_guard lock(mutex);
        if (logged.insert(definition).second)
        {
            const std::string name = definition != nullptr ? std::string(definition->file_name.c_str()) : "";
            log->write(
                ("vehicle body: component \"" + name + "\" has an unusable mass; counted as 0\n").c_str());
        }
    }
    return 0.0f;
}

} // namespace

const vx_ring_array<c_definition_voxel>&
component_voxel_source(const c_scene_vehicle_component_base& component)
{
    // The cast is not const: it only answers the class.
    auto& any = const_cast<c_scene_vehicle_component_base&>(component);
    // A microprocessor supplies its own voxels in place of those in its definition, so code that
    // places or frees cells has to come through here.
    if (const c_scene_vehicle_component_microprocessor* chip = any.as_microprocessor(); chip != nullptr)
    {
        return chip->get_voxels();
    }
    // Static, so that the returned reference stays valid for a component without a definition.
    static const vx_ring_array<c_definition_voxel> none;
    return component.definition != nullptr ? component.definition->voxels : none;
}

c_scene_vehicle_body::c_scene_vehicle_body(std::int32_t id) : unique_id(id) {}

c_scene_vehicle_body::~c_scene_vehicle_body()
{
    // The task may still read the compartments and the wake: let it finish first.
    tick_task.destroy();
    // Segments no list took back go with the body.
    vx_ring_array<ladder_segment*> no_list;
    release_ladder_segments(no_list, nullptr);
    // These are plain pointers to objects that `components` owns, so the list is emptied before
    // the owners are.
    dynamic_components.destroy();
    components.destroy();
    component_voxels.clear();
}

double c_scene_vehicle_body::largest_half_extent() const
{
    const vx_vec3d half = (voxel_bounds.max - voxel_bounds.min) * 0.5;
    return std::max({half.x, half.y, half.z});
}

bool c_scene_vehicle_body::insert_voxel(vx_owned_ptr<c_vehicle_voxel> voxel)
{
    if (voxel == nullptr || !in_limits({voxel->x, voxel->y, voxel->z}))
    {
        return false;
    }
    // The position is copied out first, because the call below moves the record away in the same
    // argument list.
    const vx_vec3i cell{voxel->x, voxel->y, voxel->z};
    return component_voxels.insert_counted(std::move(voxel), cell) != nullptr;
}

c_vehicle_voxel* c_scene_vehicle_body::find_component_at_voxel(const vx_vec3i& voxel) const
{
    return component_voxels.find(voxel);
}

c_scene_vehicle_component_base* c_scene_vehicle_body::get_component_at_voxel(const vx_vec3i& voxel) const
{
    const c_vehicle_voxel* record = find_component_at_voxel(voxel);
    return record != nullptr ? record->component : nullptr;
}

// All or nothing: either every voxel of the component gets its cell, or the map is left as it was
// before the call.
bool c_scene_vehicle_body::add_component_voxels(c_scene_vehicle_component_base& component)
{
    const vx_ring_array<c_definition_voxel>& source = component_voxel_source(component);
    std::uint32_t placed = 0;
    bool failed = false;
    for (const c_definition_voxel& v : source)
    {
        vx_vec3i cell;
        // A cell that is already taken fails the placement, whether another component holds it or
        // an earlier voxel of this one does.
        if (!placed_cell(component, v.position, cell) || component_voxels.contains(cell))
        {
            failed = true;
            break;
        }
        // Only the low three flag bits go into the record: flags of 13 are stored as 5.
        auto record = vx_owned_ptr<c_vehicle_voxel>(
            new c_vehicle_voxel{&component, cell.x, cell.y, cell.z, v.flags & 7u});
        if (!insert_voxel(std::move(record)))
        {
            failed = true;
            break;
        }
        ++placed;
    }
    if (!failed)
    {
        return true;
    }
    // The cells placed so far are distinct and this component's: take them back.
    for (std::uint32_t i = 0; i < placed; ++i)
    {
        vx_vec3i cell;
        if (placed_cell(component, source.at(i).position, cell))
        {
            component_voxels.remove_counted(cell);
        }
    }
    return false;
}

// The cells are worked out again from the component's present orientation, position and voxels, so
// this has to run before any of those change.
void c_scene_vehicle_body::remove_component_voxels(const c_scene_vehicle_component_base& component)
{
    for (const c_definition_voxel& v : component_voxel_source(component))
    {
        vx_vec3i cell;
        if (!placed_cell(component, v.position, cell))
        {
            continue;
        }
        const c_vehicle_voxel* record = component_voxels.find(cell);
        // Only cells this component holds.
        if (record != nullptr && record->component == &component)
        {
            component_voxels.remove_counted(cell);
        }
    }
}

// Takes the component over only on success; after false the caller's pointer still owns it and the
// body has not changed.
bool c_scene_vehicle_body::add_component(std::unique_ptr<c_scene_vehicle_component_base>& component)
{
    if (component == nullptr || !add_component_voxels(*component))
    {
        return false;
    }
    component->body = this;
    // Fetched before release() empties the caller's pointer on the next line.
    c_scene_vehicle_component_dynamic_base* dynamic = component->as_dynamic_base();
    components.push_back(vx_owned_ptr<c_scene_vehicle_component_base>(component.release()));
    if (dynamic != nullptr)
    {
        dynamic_components.push_back(dynamic);
        ++dynamic_revision;
        ports_disturbed = true;
    }
    return true;
}

bool c_scene_vehicle_body::remove_component(c_scene_vehicle_component_base* component)
{
    for (std::uint32_t i = 0; i < components.size(); ++i)
    {
        if (components.at(i).get() == component)
        {
            // The detached component is destroyed when this scope ends, so the caller's pointer
            // dangles after a true result.
            std::unique_ptr<c_scene_vehicle_component_base> removed = detach_component_at(i);
            return true;
        }
    }
    return false;
}

std::unique_ptr<c_scene_vehicle_component_base> c_scene_vehicle_body::detach_component_at(std::uint32_t index)
{
    if (index >= components.size())
    {
        return nullptr;
    }
    c_scene_vehicle_component_base& component = *components.at(index);
    // Has to come while the component is intact, as its cells are computed from its own data.
    remove_component_voxels(component);
    c_scene_vehicle_component_dynamic_base* dynamic = component.as_dynamic_base();
    // From here `taken` owns the object, which keeps the reference `component` valid for the
    // clean-up below.
    std::unique_ptr<c_scene_vehicle_component_base> taken(components.erase_at(index).take());
    // Nothing sent or grouped may name it once it is gone.
    if (c_scene_vehicle_component_wheel_advanced* wheel = component.as_wheel_advanced())
    {
        // Runs from the end, so that erasing an entry does not shift those still to be checked;
        // with no break, repeated entries go as well.
        for (std::uint32_t i = moving_parts.size(); i-- > 0;)
        {
            if (moving_parts.at(i) == &wheel->sync_state)
            {
                moving_parts.erase_at(i);
            }
        }
        for (vx_ring_array<c_scene_vehicle_component_base*>& group : wheel_groups)
        {
            for (std::uint32_t i = group.size(); i-- > 0;)
            {
                if (group.at(i) == &component)
                {
                    group.erase_at(i);
                }
            }
        }
    }
    if (dynamic != nullptr)
    {
        for (std::uint32_t i = 0; i < dynamic_components.size(); ++i)
        {
            if (dynamic_components.at(i) == dynamic)
            {
                dynamic_components.erase_at(i);
                ++dynamic_revision;
                // One match is enough, since add_component enters a dynamic component once.
                break;
            }
        }
    }
    return taken;
}

// Leaves `out` untouched for a body without voxels, so the caller's starting value is what
// remains.
void c_scene_vehicle_body::compute_voxel_bounds(vx_aabbd& out) const
{
    vx_vec3i min;
    vx_vec3i max;
    if (component_voxels.count() == 0 || !component_voxels.occupied_bounds(min, max))
    {
        return;
    }
    // A cell is 0.25 wide and centred on its index times 0.25, so its faces lie 0.125 to either
    // side. Cells 0 to 3 span -0.125 to 0.875.
    const auto lower = [](std::int32_t v)
    { return static_cast<double>(static_cast<float>(v) * 0.25f - 0.125f); };
    const auto upper = [](std::int32_t v)
    { return static_cast<double>(static_cast<float>(v) * 0.25f + 0.125f); };
    out.min = {lower(min.x), lower(min.y), lower(min.z)};
    out.max = {upper(max.x), upper(max.y), upper(max.z)};
}

// Averages the components' centres weighted by mass, in the body's space. `centre` receives the
// same value that is returned, and `total_mass` the plain sum, even when that sum is zero or not
// finite.
vx_vec3 c_scene_vehicle_body::compute_centre_of_mass(vx_vec3& centre, float& total_mass,
                                                     vx_log_output* log) const
{
    float sum_mass = 0.0f;
    vx_vec3 sum;
    for (const vx_owned_ptr<c_scene_vehicle_component_base>& held : components)
    {
        c_scene_vehicle_component_base& component = *held;
        float m = 0.0f;
        vx_vec3 local;
        if (const c_scene_vehicle_component_microprocessor* chip = component.as_microprocessor();
            chip != nullptr)
        {
            // A microprocessor's centre is the plain mean of its voxels with flag bit 0 set. Three
            // of them at x = 0, 1 and 2 give 0.25.
            m = usable_mass(chip->design_mass(), component.definition, log);
            vx_vec3 solid_sum;
            std::uint32_t solid = 0;
            for (const c_definition_voxel& v : chip->get_voxels())
            {
                if ((v.flags & 1u) != 0)
                {
                    solid_sum = solid_sum + vx_vec3(static_cast<float>(v.position.x) * 0.25f,
                                                    static_cast<float>(v.position.y) * 0.25f,
                                                    static_cast<float>(v.position.z) * 0.25f);
                    ++solid;
                }
            }
            if (solid != 0)
            {
                local = solid_sum * (1.0f / static_cast<float>(solid));
            }
        }
        else if (component.definition != nullptr)
        {
            m = usable_mass(component.definition->mass, component.definition, log);
            local = component.definition->physics_centre;
        }
        // The centre is turned before the offset is added, since the orientation acts about the
        // component's own origin. Voxel positions are scaled by 0.25, while the definition's
        // centre is used as it is.
        const vx_vec3 placed = component.orientation.to_mat3() * local +
                               vx_vec3(static_cast<float>(component.voxel_position.x) * 0.25f,
                                       static_cast<float>(component.voxel_position.y) * 0.25f,
                                       static_cast<float>(component.voxel_position.z) * 0.25f);
        sum = sum + placed * m;
        sum_mass += m;
    }
    total_mass = sum_mass;
    // A mass of 1 at x = 0 and one of 3 at x = 1 give 0.75. The finite test covers masses that are
    // usable one by one but overflow when summed.
    if (sum_mass > 0.0f && std::isfinite(sum_mass))
    {
        centre = vx_vec3(sum.x / sum_mass, sum.y / sum_mass, sum.z / sum_mass);
    }
    else
    {
        // No mass to weigh by: the middle of the voxel box.
        vx_aabbd box;
        compute_voxel_bounds(box);
        centre = vx_vec3(static_cast<float>((box.min.x + box.max.x) * 0.5),
                         static_cast<float>((box.min.y + box.max.y) * 0.5),
                         static_cast<float>((box.min.z + box.max.z) * 0.5));
    }
    return centre;
}

c_scene_vehicle_body::threaded_tick_task&
c_scene_vehicle_body::replace_tick_task(const vehicle_compartment_step_contexts& contexts, bool run_wake)
{
    // The previous task is reused once no worker holds it: one allocation per body, not per tick.
    if (tick_task == nullptr)
    {
        tick_task = vx_owned_ptr<threaded_tick_task>(new threaded_tick_task(*this, contexts, run_wake));
        return *tick_task;
    }
    // The fields below are read by run() on the worker, so they may be written only after it has
    // let go of the task.
    tick_task->wait_while_in_flight();
    tick_task->contexts = contexts;
    tick_task->run_wake = run_wake;
    // Clears what an earlier water post left behind, so that a plain compartment step does not
    // simulate water as well.
    tick_task->run_water = false;
    tick_task->oil_map = nullptr;
    return *tick_task;
}

void c_scene_vehicle_body::wait_tick_task()
{
    if (tick_task != nullptr)
    {
        tick_task->wait_while_in_flight();
    }
}

c_scene_vehicle_body::threaded_tick_task::threaded_tick_task(
    c_scene_vehicle_body& body_, const vehicle_compartment_step_contexts& contexts_, bool run_wake_)
    : body(&body_), contexts(contexts_), run_wake(run_wake_)
{
}

c_scene_vehicle_body::threaded_tick_task::~threaded_tick_task()
{
    // The task's members must outlive a run in progress, so destruction blocks until the worker is
    // done.
    wait_while_in_flight();
}

bool c_scene_vehicle_body::post_water_task(vx_task_poster& worker, const compartment_water_prepare& prepare,
                                           vehicle_oil_map* oil_map, bool run_wake)
{
    // The previous task is waited for before the set is touched.
    threaded_tick_task& task = replace_tick_task(vehicle_compartment_step_contexts{}, run_wake);
    // The mark is lifted only while the set is prepared on this thread, and it is back before the
    // post because the worker may start at once.
    compartments.mark_in_flight(false);
    compartments.prepare_tick(prepare);
    task.run_water = true;
    task.oil_map = oil_map;
    compartments.mark_in_flight(true);
    if (!worker.post(&task))
    {
        // Nothing will run after a refused post, so the mark is taken back and the caller learns
        // of it through false.
        compartments.mark_in_flight(false);
        return false;
    }
    return true;
}

void c_scene_vehicle_body::finish_water_task(vx_physics_scene& scene, bool is_authority,
                                             vehicle_water_layers* layers, vx_log_output* log)
{
    // Everything below uses what the task wrote, so the wait comes first; it returns at once when
    // the body has no task yet.
    wait_tick_task();
    compartments.mark_in_flight(false);
    compartments.take_water_snapshot_after_task();
    compartments.flush_contamination(layers);
    compartments.apply_forces(scene, physics_object, is_static, is_authority, log);
}

void c_scene_vehicle_body::threaded_tick_task::run()
{
    // This step runs for every posted task, while the water simulation and the wake each depend on
    // their own flag.
    body->compartments.water_step(contexts);
    if (run_water)
    {
        body->compartments.simulate_water(oil_map);
    }
    if (run_wake)
    {
        // Reads only the three lists the water step filled and the velocity it took.
        const c_vehicle_compartment_set& set = body->compartments;
        // Lives to the end of this block, so both wake calls below run under the body's own random
        // state.
        const random_state_scope own_draws(body->wake_random);
        wake_trail_tick_vehicle(body->trail, set.splash_points, set.linear_velocity);
        wake_particles_tick_vehicle(body->wake_particles, set.splash_points, set.wake_points,
                                    set.spray_points, set.linear_velocity);
    }
    // The update thread then copies only what changed after this point.
    body->compartments.prepare_snapshot_levels();
}
