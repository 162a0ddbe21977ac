/*
 * Owns the lists of short-lived effects, hands out shared handles to their entries and steps them
 * all in a fixed order each tick. The create and add calls refuse and count when a list is full,
 * and those that fill a handle empty it first, so a refusal shows as an empty handle. tick() drops
 * what has ended, steps the rest with one checked wind and finishes with lights, flames and
 * flashes. Emitters share one particle budget and point into this object's definitions. Changes
 * must come from the thread that ticks.
 */
#include "effects_audio/effects/c_particle_manager.h"

#include "effects_audio/effects/c_particle_effect_fire.h"
#include "effects_audio/effects/c_particle_effect_flare.h"
#include "effects_audio/effects/c_particle_effect_forest_fire.h"

#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <memory>
#include <string>

namespace
{

bool manager_finite3(const vx_vec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool manager_finite3(const vx_vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A mark of the calling thread: the address of a variable each thread has its own of.
std::uintptr_t thread_mark()
{
    // The value is never read, only the address. It differs between running threads and is not
    // null, which leaves 0 free to mean that no thread has ticked yet.
    static thread_local char marker = 0;
    return reinterpret_cast<std::uintptr_t>(&marker);
}

// Removes, keeping the order of the rest, every entry `gone` picks.
template <typename T, typename Gone>
void remove_where(vx_ring_array<T>& list, Gone&& gone)
{
    // Compacts in place: with b gone from a, b, c, d, c moves to slot 1, d to slot 2 and the last
    // slot is popped. The predicate runs once per entry, in order, which matters because batches
    // and lights do their step inside it.
    std::uint32_t kept = 0;
    const std::uint32_t count = list.size();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (gone(list.at(i)))
            continue;
        // Skips moving an entry onto itself, which could empty a handle.
        if (kept != i)
            list.at(kept) = std::move(list.at(i));
        ++kept;
    }
    while (list.size() > kept)
        list.pop_back();
}

// Deletes an effect instance: its holders forget it first.
template <typename T>
void delete_effect(T* effect)
{
    owned_ptr_list_destroy(effect->holders);
    std::unique_ptr<T> owned(effect);
}

// Steps every instance of one effect list; one without particles that is no longer alive is
// deleted, keeping the order of the rest.
template <typename T>
void step_effect_list(vx_ring_array<T*>& list, const vx_vec3& wind)
{
    std::uint32_t i = 0;
    while (i < list.size())
    {
        T* effect = list.at(i);
        effect->update(wind);
        if (!effect->particles.empty() || effect->alive())
        {
            // Advanced only when the effect stays; after an erase the next one already sits at i,
            // and stepping on would skip its update.
            ++i;
            continue;
        }
        delete_effect(list.erase_at(i));
    }
}

template <typename T>
void delete_effect_list(vx_ring_array<T*>& list)
{
    for (T* effect : list)
        delete_effect(effect);
    list.free_storage();
}

} // namespace

c_particle_manager::c_particle_manager() : m_budget(vx_make_shared<particle_budget>())
{
    // Slots know their names and indices before any file is read.
    for (std::uint32_t n = 0; n < definition_count; ++n)
        set_definition_name(n, particle_definition_files[n]);
}

c_particle_manager::~c_particle_manager()
{
    // Holders that outlive the manager are detached; they must not emit again.
    delete_effect_list(fire_effects);
    delete_effect_list(forest_fire_effects);
    delete_effect_list(flare_effects);
    // Emitters that owners still hold survive this, and so does the budget through their own
    // handles. Their definition pointers end with the manager, so they must not be fed or stepped
    // afterwards.
    emitters.release_all();
    batches.release_all();
    timed_lights.release_all();
    exhaust_flames.release_all();
}

void c_particle_manager::check_thread() const
{
    // Before the first tick the mark is 0 and any thread passes, so setup may run elsewhere. With
    // NDEBUG defined the check is gone.
    assert(m_tick_thread == 0 || m_tick_thread == thread_mark());
}

void c_particle_manager::set_definition_name(std::uint32_t index, const char* file_name)
{
    if (index >= definition_count)
        return;
    definitions[index].file_name = vx_string(file_name);
    definitions[index].index = index;
}

// The slots keep their addresses, so on a reload existing emitters stay attached and their next
// emission reads what the slot then holds. Particles already born keep their lifetime and colours.
void c_particle_manager::load_definitions(vx_fair_mutex& file_lock, vx_log_output* log)
{
    check_thread();
    particle_definitions_load(definitions, file_lock, &log_or_console(log));
}

void c_particle_manager::create_emitter(vx_shared_ptr<c_particle_emitter>& handle,
                                        std::uint32_t definition_index)
{
    check_thread();
    // Emptied before the checks, so a refused call does not leave the caller with its previous
    // emitter. That one stays in the list while it has particles.
    handle.reset();
    if (definition_index >= definition_count)
    {
        ++bad_definition_indices;
        return;
    }
    if (emitters.size() >= emitter_limit)
    {
        ++dropped_emitters;
        return;
    }
    handle = vx_make_shared<c_particle_emitter>(&definitions[definition_index], m_budget);
    // Copied once: a later change of the manager's flag does not reach emitters that already
    // exist, so it has to be set before they are created.
    handle->drawn = drawn;
    // A new emitter is empty, and tick() removes empty ones. It has to be fed before the next
    // tick, or the manager no longer steps it.
    emitters.push_back(handle);
}

void c_particle_manager::emit_once(std::uint32_t definition_index, const vx_vec3d& position,
                                   const vx_vec3& velocity, const vx_vec3& spawn_box, float rate,
                                   float velocity_scale, const vx_vec3& axis_y, const vx_vec3& axis_x,
                                   const vx_vec3& axis_z, float size_factor)
{
    vx_shared_ptr<c_particle_emitter> emitter;
    create_emitter(emitter, definition_index);
    // The handle is empty if creation was refused. Otherwise the list keeps the emitter once this
    // local handle ends. As a new accumulator starts at 1, even a weak feed of 0.3 releases one
    // billboard.
    if (c_particle_emitter* e = emitter.get())
        e->emit(position, velocity, spawn_box, rate, velocity_scale, axis_y, axis_x, axis_z, size_factor);
}

vx_shared_ptr<particle_batch>* c_particle_manager::add_particle_batch()
{
    check_thread();
    if (batches.size() >= batch_limit)
    {
        ++dropped_batches;
        return nullptr;
    }
    // Points at the list's own slot, where a later removal can move another batch, so it must be
    // copied before the next tick.
    return &batches.push_back(vx_make_shared<particle_batch>());
}

void c_particle_manager::add_timed_light(vx_shared_ptr<timed_light>& handle, const vx_vec3d& position,
                                         const vx_vec3& colour, float range, std::uint32_t ticks)
{
    check_thread();
    handle.reset();
    if (timed_lights.size() >= timed_light_limit)
    {
        ++dropped_lights;
        return;
    }
    handle = vx_make_shared<timed_light>();
    timed_light& light = *handle;
    light.position = position;
    light.colour = colour;
    light.range = range;
    light.ticks_left = ticks;
    // Stays fixed while ticks_left counts down, so the share of the time left can be worked out.
    light.ticks_total = ticks;
    timed_lights.push_back(handle);
}

void c_particle_manager::add_exhaust_flame(vx_shared_ptr<exhaust_flame_record>& handle)
{
    check_thread();
    handle.reset();
    if (exhaust_flames.size() >= exhaust_flame_limit)
    {
        ++dropped_flames;
        return;
    }
    handle = vx_make_shared<exhaust_flame_record>();
    exhaust_flames.push_back(handle);
}

bool c_particle_manager::add_flash(const flash_record& flash)
{
    check_thread();
    if (flashes.size() >= flash_limit)
    {
        ++dropped_lights;
        return false;
    }
    flashes.push_back(flash);
    return true;
}

void c_particle_manager::explosion_queue_add(const vx_vec3d& position, float explosion_magnitude,
                                             float emp_radius, std::uint32_t emp_strength)
{
    check_thread();
    if (!authority)
        return;
    // Has to precede the clamp and the max below, since both let a NaN through.
    if (!manager_finite3(position) || !std::isfinite(explosion_magnitude) || !std::isfinite(emp_radius))
        return;
    // tick() does not empty this queue, so the cap holds until its reader does.
    if (explosion_queue.size() >= explosion_requests_per_tick)
    {
        ++dropped_explosions;
        // The first counter runs for the manager's life; this one is cleared by each report.
        ++explosions_dropped_this_tick;
        return;
    }
    // A magnitude of 25 becomes 10, and -3 becomes 0, which asks for no explosion.
    explosion_queue.push_back({position, std::clamp(explosion_magnitude, 0.0f, explosion_magnitude_max),
                               std::max(emp_radius, 0.0f), emp_strength});
}

void c_particle_manager::report_dropped_explosions(rate_limited_log* log)
{
    if (explosions_dropped_this_tick == 0)
        return;
    if (log != nullptr)
    {
        log->write("explosion_requests",
                   "Explosion requests: " + std::to_string(explosions_dropped_this_tick) +
                       " dropped this tick (at most " + std::to_string(explosion_requests_per_tick) +
                       " a tick)");
    }
    // Cleared with or without a log, or the count would run on into a later report.
    explosions_dropped_this_tick = 0;
}

void c_particle_manager::tick(const vx_vec3& wind)
{
    // The first tick, or the first after a handover, claims the manager for its thread; from then
    // on check_thread() holds the others to it.
    if (m_tick_thread == 0)
        m_tick_thread = thread_mark();
    check_thread();
    // Wind is blended into the particles' velocities, where a NaN would remain and spread to
    // positions and bounds.
    const vx_vec3 w = manager_finite3(wind) ? wind : vx_vec3{};
    // 1: an emitter without particles leaves the list (its owner may still hold it).
    remove_where(emitters, [](const vx_shared_ptr<c_particle_emitter>& emitter)
                 { return emitter.get() == nullptr || emitter->particles.empty(); });
    // Emptiness was tested before this step, so an emitter that runs empty now stays listed until
    // the next tick and can still be fed in between.
    for (vx_shared_ptr<c_particle_emitter>& emitter : emitters)
    {
        // Strips need tick() everywhere because emit_strip() measures the distance between their
        // newest points. age() leaves life at its birth value, so turning drawn on while
        // billboards live would let tick() start their lives afresh.
        if (drawn || emitter->definition->is_strip)
            emitter->tick(w);
        else
            emitter->age();
    }
    // 2: batches, each leaving once empty.
    remove_where(batches, [](const vx_shared_ptr<particle_batch>& batch)
                 { return batch.get() == nullptr || particle_batch_tick(*batch); });
    // 3 to 5: the fire, forest-fire and flare effects.
    step_effect_list(fire_effects, w);
    step_effect_list(forest_fire_effects, w);
    step_effect_list(flare_effects, w);
    // 6: lights and flames.
    tick_lights();
}

void c_particle_manager::tick_lights()
{
    check_thread();
    remove_where(timed_lights,
                 [](const vx_shared_ptr<timed_light>& handle)
                 {
                     timed_light* light = handle.get();
                     if (light == nullptr)
                         return true;
                     // A light of 2 ticks goes to 1, then 0, and leaves on the third call; one of
                     // 0 ticks leaves on the first.
                     if (light->ticks_left > 0)
                     {
                         --light->ticks_left;
                         return false;
                     }
                     // Set before the list lets go, so an owner still holding the light can see
                     // that it ended.
                     light->expired = true;
                     return true;
                 });
    // A count of 1 means that only the list still holds the flame. The owner's handle is therefore
    // what keeps it burning, and it goes at the next call after that is dropped.
    remove_where(exhaust_flames,
                 [](const vx_shared_ptr<exhaust_flame_record>& handle) { return handle.count() <= 1; });
    // Flashes added between two ticks last until the second one ends here; the storage is kept for
    // the next ones.
    flashes.clear_keeping_storage();
}
