/*
 * Finds, tests, makes and removes ropes by passing hooks, characters and vehicle ids on to
 * c_scene_ropes. A rope's anchor is turned into a hook by anchored_hook, which both can_join and
 * create_rope go through, so neither works on a far hook whose vehicle is not loaded. Testing and
 * making are separate steps: the create methods here do not call the can_join ones.
 */
#include "game/logic/rope_hook_operations.h"

#include "vehicle/components/c_scene_vehicle_component_rope_hook.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "world/objects/ropes/c_scene_ropes.h"

#include <initializer_list>

rope_record* rope_hook_operations::rope_on_hook(const c_scene_vehicle_component_rope_hook& hook) const
{
    const std::int32_t index = m_ropes.find_rope_by_hook(&hook);
    // The index is a place in the active list, negative when no rope was found. The sign is tested
    // before the cast, since -1 would turn into 4294967295.
    return index >= 0 ? m_ropes.active.at(static_cast<std::uint32_t>(index)).get() : nullptr;
}

rope_record* rope_hook_operations::rope_in_hand(const rope_character& character) const
{
    rope_record* rope = character.held_rope();
    // Only a rope of the world's lists that still names this holder counts.
    for (const rope_list* list : {&m_ropes.active, &m_ropes.inactive})
    {
        for (const vx_owned_ptr<rope_record>& listed : *list)
        {
            // The address is compared first, so held_by is read only through a pointer that one of
            // the lists still holds.
            if (listed.get() == rope && rope->held_by == &character)
                return rope;
        }
    }
    return nullptr;
}

c_scene_vehicle_component_rope_hook* rope_hook_operations::anchored_hook(const rope_anchor& anchor) const
{
    if (anchor.vehicle_id == 0 || anchor.component == nullptr || m_ropes.vehicles == nullptr)
        return nullptr;
    // The component pointer alone cannot show that its vehicle has gone, so it is given out only
    // while the id still finds a loaded vehicle.
    if (m_ropes.vehicles->find_loaded_vehicle(anchor.vehicle_id) == nullptr)
        return nullptr;
    return anchor.component;
}

bool rope_hook_operations::can_join(const rope_anchor& anchor, c_scene_vehicle_component_rope_hook& hook,
                                    std::uint32_t rope_type, float length) const
{
    c_scene_vehicle_component_rope_hook* other = anchored_hook(anchor);
    bool too_far = false;
    // The call needs somewhere to put too_far, but the value is dropped: the caller learns yes or
    // no, not the reason.
    return other != nullptr && m_ropes.can_connect_hooks(rope_type, other, &hook, length, too_far);
}

bool rope_hook_operations::can_join_character(const rope_character& character,
                                              c_scene_vehicle_component_rope_hook& hook,
                                              std::uint32_t rope_type, float length) const
{
    bool too_far = false;
    return m_ropes.can_connect_character(rope_type, &character, &hook, length, too_far);
}

rope_record* rope_hook_operations::create_rope(const rope_anchor& anchor, std::uint32_t vehicle_id,
                                               c_scene_vehicle_component_rope_hook& hook,
                                               std::uint32_t rope_type, float length)
{
    c_scene_vehicle_component_rope_hook* other = anchored_hook(anchor);
    // A hook from anchored_hook also proves that m_ropes.vehicles is set, which the two lookups
    // below rely on.
    if (other == nullptr || m_physics == nullptr)
        return nullptr;
    c_scene_vehicle* vehicle_a = m_ropes.vehicles->find_loaded_vehicle(anchor.vehicle_id);
    c_scene_vehicle* vehicle_b = m_ropes.vehicles->find_loaded_vehicle(vehicle_id);
    return m_ropes.create_rope(m_resources, m_physics, vehicle_a, other, vehicle_b, &hook, rope_type, length,
                               true);
}

rope_record* rope_hook_operations::create_rope_to_character(std::uint32_t vehicle_id,
                                                            c_scene_vehicle_component_rope_hook& hook,
                                                            rope_character& character,
                                                            std::uint32_t rope_type, float length)
{
    // No anchor is resolved on this path, so the vehicle lookup needs its own null test.
    if (m_ropes.vehicles == nullptr)
        return nullptr;
    c_scene_vehicle* vehicle = m_ropes.vehicles->find_loaded_vehicle(vehicle_id);
    return m_ropes.create_rope_to_character(m_resources, m_physics, vehicle, &hook, &character, rope_type,
                                            length);
}

void rope_hook_operations::remove_rope(rope_record& rope)
{
    m_ropes.remove_rope(m_resources, m_physics, &rope);
}
