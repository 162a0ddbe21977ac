/*
 * Queues events, sounds and splashes as tagged entries, then replays them through a real context.
 * The recording calls only append to m_entries; hand_on passes the physics commands on first and
 * then walks the entries in the order they were added. clear empties both lists without running
 * anything.
 */
#include "world/characters/creatures/creature_tick_record.h"

#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/creatures/creature_tick_context.h"

#include <cstring>

void creature_tick_record::to_every_peer(maker make, const void* values, std::size_t size)
{
    entry& e = m_entries.emplace_back();
    e.what = kind::event;
    e.make = make;
    // The size is capped at the entry's buffer, so the memcpy below stays inside values.
    e.size = static_cast<std::uint32_t>(size <= e.values.size() ? size : e.values.size());
    std::memcpy(e.values.data(), values, e.size);
}

void creature_tick_record::idle_sound(std::uint32_t chance)
{
    entry& e = m_entries.emplace_back();
    e.what = kind::idle_sound;
    e.chance = chance;
}

void creature_tick_record::alarm_sound()
{
    m_entries.emplace_back().what = kind::alarm_sound;
}

void creature_tick_record::splash(const vx_vec3d& at, float u, float bubbles_above)
{
    entry& e = m_entries.emplace_back();
    e.what = kind::splash;
    e.at = at;
    e.u = u;
    e.bubbles_above = bubbles_above;
}

void creature_tick_record::hand_on(c_scene_object_creature& creature, const creature_tick_context& context)
{
    if (context.physics != nullptr)
        m_commands.hand_on(*context.physics);
    for (const entry& e : m_entries)
    {
        switch (e.what)
        {
        case kind::event:
            // Without a peer list the event is dropped and the replay goes on with the next entry.
            if (context.events != nullptr)
                context.events->to_every_peer(e.make, e.values.data(), e.size);
            break;
        case kind::idle_sound:
            creature.play_idle_sound(context, e.chance);
            break;
        case kind::alarm_sound:
            creature.play_alarm_sound(context);
            break;
        case kind::splash:
            creature.splash_now(context, e.at, e.u, e.bubbles_above);
            break;
        }
    }
    // Clearing a vector keeps its capacity, so later entries reuse this memory.
    m_entries.clear();
}

void creature_tick_record::clear()
{
    m_commands.clear();
    m_entries.clear();
}
