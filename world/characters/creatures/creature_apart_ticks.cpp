/*
 * Picks out the creatures whose tick can be made early, runs those ticks over the pool into one
 * record per slot, and gives a record back when the loop reaches its creature. A pass goes run,
 * then take at the creatures' turns, then finish. The creature list and the record list share
 * their indices, and a creature ticked ahead carries the pass number and slot that lead back to
 * its record.
 */
#include "world/characters/creatures/creature_apart_ticks.h"

#include "engine/physics/vx_physics_ghost.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/physics_owner_record.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/creatures/creature_tick_context.h"

namespace
{

// What the creature stands on keeps its transform through the loop: the ground, a static body or
// a vehicle's body (vehicles tick after the objects); not a character, a creature or a movable.
bool ground_stays_put(const c_scene_object_creature& c)
{
    if (c.ground_sensor == nullptr || c.ground_sensor->contacts.empty())
        return true;
    const vx_physics_scene_object* other = c.ground_sensor->contacts.at(0).other;
    if (other == nullptr)
        return true;
    const void* user = other->user_data.load();
    // The first 32-bit integer behind user_data is read as the kind, so whatever is stored there
    // has to begin with one; null counts as kind 0.
    const std::int32_t kind = user != nullptr ? *static_cast<const std::int32_t*>(user) : 0;
    if (kind == physics_owner_record::kind_vehicle_body)
        return true;
    return other->mass == 0.0f && kind != physics_owner_record::kind_character &&
           kind != creature_physics_user::kind_creature;
}

} // namespace

bool creature_apart_ticks::ticks_apart(const c_scene_object_creature& c)
{
    return c.alive && !c.ragdoll_active && !c.carried_or_seated() && c.target_character == nullptr &&
           c.target_creature == nullptr && c.fetch_object == nullptr && c.dragged_object == nullptr &&
           c.drag_joint == nullptr && c.state != creature_state_attack && !c.water_effect &&
           ground_stays_put(c);
}

void creature_apart_ticks::run(std::span<c_scene_object_creature* const> creatures,
                               const creature_tick_context& context, vx_worker_pool* pool)
{
    // Moves on even when nothing is ticked ahead, so stamps of earlier passes stop matching: the
    // first run is pass 1, finish makes it 2 and the next run is 3.
    ++m_pass;
    m_apart.clear();
    if (!enabled || pool == nullptr || context.physics == nullptr)
        return;
    for (c_scene_object_creature* c : creatures)
    {
        if (ticks_apart(*c))
            m_apart.push_back(c);
    }
    const auto count = static_cast<std::uint32_t>(m_apart.size());
    if (count < side_by_side_from)
    {
        // The records are not grown yet at this point, and finish indexes them by this list: 63
        // entries left here could reach past the end of m_records.
        m_apart.clear();
        return;
    }
    // Grown before the split because the threads index this vector while they run; records are
    // kept from pass to pass and reused.
    while (m_records.size() < count)
        m_records.push_back(std::make_unique<creature_tick_record>());
    auto tick = [&](std::uint32_t begin, std::uint32_t end)
    {
        for (std::uint32_t i = begin; i < end; ++i)
        {
            creature_tick_record& record = *m_records[i];
            creature_tick_context ahead = context;
            // Null stays null, so a tick made ahead finds out just as well that no peer listens.
            ahead.events = context.events != nullptr ? &record : nullptr;
            ahead.deferred = &record;
            ahead.apart = nullptr;
            {
                const vx_physics_command_record::bound_here bound(record.commands());
                m_apart[i]->tick(ahead);
            }
            m_apart[i]->apart_pass = m_pass;
            m_apart[i]->apart_slot = i;
        }
    };
    m_split.run(pool, count, chunk, tick);
    ticked_apart += count;
}

creature_tick_record* creature_apart_ticks::take(const c_scene_object_creature& creature)
{
    const std::uint32_t slot = creature.apart_slot;
    if (creature.apart_pass != m_pass || slot >= m_apart.size() || m_apart[slot] != &creature)
        return nullptr;
    // The null entry makes a second take fail and keeps finish from clearing a record that was
    // handed out.
    m_apart[slot] = nullptr;
    // The loop takes the records in their order: the next ones' memory is brought near meanwhile.
    if (slot + 2 < m_apart.size())
        __builtin_prefetch(m_records[slot + 2].get());
    if (slot + 1 < m_apart.size())
        m_records[slot + 1]->prefetch();
    return m_records[slot].get();
}

void creature_apart_ticks::finish()
{
    for (std::uint32_t i = 0; i < m_apart.size(); ++i)
    {
        if (m_apart[i] != nullptr)
            m_records[i]->clear();
    }
    m_apart.clear();
    ++m_pass;
}
