// The physics step around the world tick. The step of one logic tick runs on "physics" while the
// tick thread does the rest of the server tick; the next server (or client) tick waits for it
// first, before anything may query or change the physics world, and the logic tick then reads it
// back once.

#include "engine/core/clock.h"
#include "engine/core/math/vx_vec.h"
#include "net/messages/network_roles.h"
#include "settings/c_game_settings.h"
#include "vehicle/bodies/vehicle_body_fire_map_steps.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/characters/object/character_physics_binding.h"
#include "world/scene/c_scene.h"
#include "world/scene/scene_animals.h"

#include <algorithm>

std::optional<std::uint64_t> c_scene::wait_physics_step()
{
    if (physics_pending == 0)
        return std::nullopt;
    const std::uint64_t start = time_now_ns();
    physics.wait_for_step();
    const std::uint64_t waited = time_now_ns() - start;
    physics_pending = 0;
    physics_unread = 1;
    return waited;
}

bool c_scene::read_back_physics_step()
{
    // A logic tick without an early wait still waits here; its time is then not sampled.
    wait_physics_step();
    if (physics_unread == 0)
        return false;
    physics_unread = 0;
    if (!physics.simulation().has_world())
        return false;
    physics.execute_events();
    physics.read_back();
    // The step's contacts by vehicle go to the accounts; the next step counts afresh.
    vehicles.contact_points.swap(vehicle_contacts_counting);
    vehicle_contacts_counting.clear();
    // The live objects follow their bodies once the step has been read back (characters'
    // ghosts, movables, animals, creatures).
    objects.sync_live_transforms(physics, &creature_syncs, physics.idle_threads());
    return true;
}

namespace
{

// Cache hints for the vehicles the results pass reaches next. Each stage reads only what the
// stage before fetched and prefetches the next level (entry, vehicle, body list, bodies, their
// physics objects and physics-effect lists), so that a vehicle's data is near when its turn
// comes. Nothing is written; a pointer read here is never followed after the stage.
class vehicle_results_prefetch
{
public:
    explicit vehicle_results_prefetch(const vx_ring_array<vx_owned_ptr<vehicle_local_entry>>& entries)
        : m_entries(entries)
    {
    }

    // Before vehicle i is handled.
    void ahead_of(std::uint32_t i) const
    {
        const std::uint32_t count = m_entries.size();
        if (i + 5 < count)
            __builtin_prefetch(m_entries.at(i + 5).get());
        if (i + 4 < count)
            fetch_vehicle(*m_entries.at(i + 4));
        if (i + 3 < count)
            for_bodies(*m_entries.at(i + 3), nullptr);
        if (i + 2 < count)
            for_bodies(*m_entries.at(i + 2), fetch_body);
        if (i + 1 < count)
            for_bodies(*m_entries.at(i + 1), fetch_object);
        if (i + 1 < count && has_effects(*m_entries.at(i + 1)))
            for_bodies(*m_entries.at(i + 1), fetch_effect_list);
        if (i < count && has_effects(*m_entries.at(i)))
            for_bodies(*m_entries.at(i), fetch_effects);
    }

private:
    // Only a ready entry's vehicle is the tick thread's to read (a loading one may be built elsewhere).
    static void fetch_vehicle(const vehicle_local_entry& entry)
    {
        if (entry.is_ready())
            __builtin_prefetch(entry.vehicle.get());
    }
    // Fetches the body list's slots, and with `fetch` also hands each body to it.
    static void for_bodies(const vehicle_local_entry& entry, void (*fetch)(const c_scene_vehicle_body&))
    {
        if (!entry.is_ready_with_bodies())
            return;
        const auto& bodies = entry.vehicle->bodies;
        for (std::uint32_t b = 0; b < bodies.size(); ++b)
        {
            if (fetch == nullptr)
                __builtin_prefetch(&bodies.at(b));
            else if (const c_scene_vehicle_body* body = bodies.at(b).get())
                fetch(*body);
        }
    }
    static void fetch_body(const c_scene_vehicle_body& body)
    {
        __builtin_prefetch(&body.physics_object);
        __builtin_prefetch(&body.tick_lists.physics_effect);
        __builtin_prefetch(&body.physics_contacts);
        __builtin_prefetch(&body.motion);
        __builtin_prefetch(&body.last_finite_transform);
    }
    // The physics-effect lists are read only of vehicles the pass runs them for (not asleep).
    static bool has_effects(const vehicle_local_entry& entry)
    {
        return entry.is_ready_with_bodies() &&
               entry.vehicle->tick_account.state() != vehicle_tick_account::e_state::asleep;
    }
    static void fetch_object(const c_scene_vehicle_body& body) { __builtin_prefetch(body.physics_object); }
    static void fetch_effect_list(const c_scene_vehicle_body& body)
    {
        const c_vehicle_tick_lists::list_type& effects = body.tick_lists.physics_effect;
        for (std::uint32_t c = 0; c < effects.size(); ++c)
            __builtin_prefetch(&effects.at(c));
    }
    static void fetch_effects(const c_scene_vehicle_body& body)
    {
        const c_vehicle_tick_lists::list_type& effects = body.tick_lists.physics_effect;
        for (std::uint32_t c = 0; c < effects.size(); ++c)
            __builtin_prefetch(effects.at(c));
    }

    const vx_ring_array<vx_owned_ptr<vehicle_local_entry>>& m_entries;
};

} // namespace

void c_scene::apply_physics_results()
{
    // Hard hits on rotors break blades on the authority when vehicles take damage; the peers
    // hear of each with the other vehicle contacts at the end of the next tick.
    const bool vehicle_damage = game_settings_get().difficulty.vehicle_damage;
    const bool rotor_hits = network_is_authority() && vehicle_damage;
    vehicle_collision_step step;
    step.particles = &vehicle_services;
    step.announce = [this, &step](std::int32_t body_index, const vehicle_body_physics_contact& contact)
    {
        // Already on the body's list: step 35 does not queue it again.
        pending_vehicle_contacts.push_back(
            {contact.kind, step.vehicle_id, body_index, vx_vec3d_from_vec3(contact.position), contact.second,
             contact.impulse, false, std::min(contact.impulse / 2000.0f, 4.0f), true});
    };
    vx_log_output* finite_log = vehicle_tick_inputs(network_is_authority()).log;
    const vehicle_results_prefetch prefetch(vehicles.entries);
    const bool has_world = physics.simulation().has_world();
    // With a world, most vehicles follow their bodies on the idle physics threads first.
    results_follow.run(vehicles.entries, physics, has_world ? physics.idle_threads() : nullptr);
    // The entries present at the start, as a range over them would visit.
    const std::uint32_t entry_count = vehicles.entries.size();
    for (std::uint32_t i = 0; i < entry_count; ++i)
    {
        prefetch.ahead_of(i);
        const vx_owned_ptr<vehicle_local_entry>& entry = vehicles.entries.at(i);
        if (!entry->is_ready_with_bodies())
            continue;
        // Followed on the physics threads already: nothing left to put back or follow.
        const bool followed = results_follow.followed(i);
        // A body the step left non-finite goes back to its last finite place before anything reads it.
        if (has_world && !followed)
            entry->vehicle->keep_bodies_finite(physics, finite_log);
        // A moved vehicle keeps its new transform until the streaming has moved its bodies.
        if (entry->moved == 0 && !followed)
            entry->vehicle->update_from_physics();
        // Blade probes and rotor bodies read their contacts, blades break, probes follow the
        // blades; nothing runs on "physics" now. A vehicle asleep for its cost has none.
        if (has_world && entry->vehicle->tick_account.state() != vehicle_tick_account::e_state::asleep)
        {
            step.vehicle_id = entry->vehicle_id;
            step.rotor_hits =
                rotor_hits && entry->is_invulnerable == 0 && entry->vehicle->tick_count > contact_ready_ticks;
            // Hot contacts light the surfaces they reach.
            vehicle_body_fire_map_steps fires(entry->vehicle_id, vehicle_damage, nullptr,
                                              &particles.fire_effects);
            step.fires = &fires;
            entry->vehicle->step_physics_effects(physics, step);
            step.fires = nullptr;
        }
    }
    // The registry's live objects followed their bodies at the read-back.
}

void c_scene::prepare_physics_step(std::uint64_t tick_number)
{
    // A client's vehicle bodies move toward their received targets; objects keep no targets yet.
    // The authority moves nothing here.
    interpolate_vehicles(tick_number);
}

void c_scene::interpolate_vehicles(std::uint64_t network_tick)
{
    vehicles.interpolate_vehicles(physics, network_tick, network_is_authority());
}

bool c_scene::post_physics_step(std::uint32_t rate)
{
    if (!physics_worker || !physics.simulation().has_world() || physics_pending != 0 || physics_unread != 0)
        return false;
    physics.execute_events();
    update_task.rate = static_cast<float>(rate);
    update_task.step_count = 1;
    vx_physics_simulation& simulation = physics.simulation();
    if (step_rest_inline && simulation.at_rest())
    {
        simulation.step(rate, 1, network_is_authority());
    }
    else if (!physics.post_step(*physics_worker, rate, network_is_authority()))
    {
        return false;
    }
    physics_pending = 1;
    return true;
}
