/*
 * Runs a sphere overlap into two reused scratch buffers and boils the bodies found down to
 * distinct character records, appended to the caller's list without clearing it.
 */
#include "world/scene/scene_character_query.h"

#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/physics_owner_record.h"
#include "world/objects/c_object_record.h"

#include <algorithm>

void scene_character_query::characters_near(const vx_vec3d& centre, float radius,
                                            vx_ring_array<world_character_point>& out)
{
    m_objects.clear_keeping_storage();
    m_seen.clear();
    if (!m_physics.overlap_sphere(centre, radius, m_objects))
        return;
    for (const vx_physics_scene_object* object : m_objects)
    {
        const void* owner = object != nullptr ? object->user_data.load() : nullptr;
        // An owner record starts with its 32-bit kind, so the kind can be read before the pointer
        // is cast to the full type.
        if (owner == nullptr ||
            *static_cast<const std::int32_t*>(owner) != physics_character_owner::kind_character)
            continue;
        const c_object_record* record = static_cast<const physics_character_owner*>(owner)->owner;
        // A character can have more than one body in the sphere; without this search it would be
        // reported once per body.
        if (record == nullptr || std::find(m_seen.begin(), m_seen.end(), record) != m_seen.end())
            continue;
        m_seen.push_back(record);
        out.push_back(world_character_point{record->position(), record->char_type});
    }
}
