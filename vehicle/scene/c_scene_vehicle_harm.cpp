// The rotor harm list that the container's contact harm reads, and the physics-effect step that
// fills the blades' contacts.

#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_force_emitter.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "vehicle/scene/vehicle_harm_owner_registry.h"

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

void c_scene_vehicle::step_physics_effects(vx_physics_scene& physics)
{
    for (const vx_owned_ptr<c_scene_vehicle_body>& owned : bodies)
    {
        const c_scene_vehicle_body& body = *owned;
        if (body.physics_object == nullptr)
            continue;
        for (c_scene_vehicle_component_dynamic_base* component : body.tick_lists.physics_effect)
            component->step_physics_effects(physics, body.physics_object->get_transform(),
                                            body.centre_of_mass);
    }
}
