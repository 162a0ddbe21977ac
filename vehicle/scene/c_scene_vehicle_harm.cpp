// The rotor harm list that the container's contact harm reads, and the collision step after the
// physics read-back that fills the blades' contacts and breaks blades on hard hits.

#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_force_emitter.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "vehicle/scene/vehicle_harm_owner_registry.h"

// Rebuilds m_harm_list from the blade contacts of one body and returns a pointer to that member,
// so the result holds only until the next call, whichever body that call is for. An index past the
// last body, or a body without blade contacts, gives null.
const vx_ring_array<vehicle_harm_component>*
c_scene_vehicle::harm_components(std::uint32_t body_index, vehicle_harm_owner_registry& owners)
{
    m_harm_list.destroy();
    if (body_index >= bodies.size())
        return nullptr;
    const c_scene_vehicle_body& body = *bodies.at(body_index);
    for (c_scene_vehicle_component_dynamic_base* component : body.tick_lists.blade_strike)
    {
        const c_scene_vehicle_component_force_emitter* emitter = component->as_force_emitter();
        if (emitter == nullptr || emitter->blade_contacts.empty())
            continue;
        vehicle_harm_component& entry = m_harm_list.emplace_back();
        entry.group = e_vehicle_harm_group::rotor;
        entry.value = emitter->prop_vel;
        // Bits at or above the blade count are no blades.
        entry.part_mask = emitter->present_blade_mask();
        for (const force_emitter_blade_contact& contact : emitter->blade_contacts)
        {
            // A negative blade names no part; cast to unsigned, -1 would become part 4294967295.
            if (contact.blade < 0)
                continue;
            vehicle_harm_contact& harm = entry.contacts.emplace_back();
            harm.owner = owners.owner_of(contact.other);
            harm.touched_object = contact.other;
            harm.part_index = static_cast<std::uint32_t>(contact.blade);
        }
    }
    return m_harm_list.empty() ? nullptr : &m_harm_list;
}

// Puts the same two questions as harm_components, an emitter and a non-empty contact list, but
// stops at the first match and builds nothing. True means that at least one body would give a
// non-null list.
bool c_scene_vehicle::may_harm() const
{
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : bodies)
    {
        for (c_scene_vehicle_component_dynamic_base* component : body->tick_lists.blade_strike)
        {
            const c_scene_vehicle_component_force_emitter* emitter = component->as_force_emitter();
            if (emitter != nullptr && !emitter->blade_contacts.empty())
                return true;
        }
    }
    return false;
}

void c_scene_vehicle::step_physics_effects(vx_physics_scene& physics, const vehicle_collision_step& step)
{
    for (std::uint32_t b = 0; b < bodies.size(); ++b)
    {
        c_scene_vehicle_body& body = *bodies.at(b);
        if (body.physics_object == nullptr)
            continue;
        const auto index = static_cast<std::int32_t>(b);
        if (step.rotor_hits)
        {
            // The hits just queued are the last `queued` entries of physics_contacts: with 5
            // contacts of which 2 are new, count - queued is 3, and entries 3 and 4 are announced.
            // With step.announce unset the loop ends at once, but the hits have been queued all
            // the same.
            const std::uint32_t queued = body.queue_rotor_hits();
            const std::uint32_t count = body.physics_contacts.size();
            for (std::uint32_t i = count - queued; step.announce && i < count; ++i)
                step.announce(index, body.physics_contacts.at(i));
        }
        body.handle_collisions(&physics, step.particles, step.fires, nullptr, step.vehicle_id, index);
    }
}
