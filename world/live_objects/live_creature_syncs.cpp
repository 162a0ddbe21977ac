/*
 * Syncs creatures from their physics bodies side by side on a worker pool, ahead of a serial pass
 * over the same records. run leaves a mark and a filled command record per synced index; hand_on
 * later passes those commands to the scene, so their order follows its calls and not the threads'
 * timing. Both go by index, so the list must keep its order in between.
 */
#include "world/live_objects/live_creature_syncs.h"

#include "engine/core/math/vx_mat_types.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "world/characters/animals/c_scene_object_animal.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/live_objects/c_object_live_set.h"
#include "world/objects/c_object_record.h"

#include <atomic>

c_scene_object_creature* live_creature_syncs::synced_creature(c_object_record& record)
{
    if (!record.live_object)
        return nullptr;
    const c_object_live_set live(record);
    if (live.character() != nullptr || live.movable() != nullptr || live.animal() != nullptr)
        return nullptr;
    return live.creature();
}

// The marks are reset before the early return, so when the pass is skipped hand_on gives false for
// every index.
void live_creature_syncs::run(const vx_ring_array<c_object_record*>& records, vx_physics_scene& physics,
                              bool authority, vx_worker_pool* pool)
{
    const std::uint32_t count = records.size();
    m_synced.assign(count, 0);
    if (!enabled || pool == nullptr || count < side_by_side_from)
        return;
    // Grown before the threads start, since growing could move the vector under them; kept for
    // later runs.
    while (m_records.size() < count)
        m_records.push_back(std::make_unique<vx_physics_command_record>());
    std::atomic<std::uint32_t> synced{0};
    // The records are sorted out on the threads too: only creatures are synced there.
    auto sync = [&](std::uint32_t begin, std::uint32_t end)
    {
        std::uint32_t here = 0;
        for (std::uint32_t i = begin; i < end; ++i)
        {
            c_scene_object_creature* creature = synced_creature(*records.at(i));
            // A creature not finite makes its warning and its way back at its turn.
            if (creature == nullptr || creature->body == nullptr ||
                !transform_is_finite(creature->body->get_transform()))
                continue;
            // One command record per index, bound for this iteration only, keeps creatures'
            // commands apart.
            const vx_physics_command_record::bound_here bound(*m_records[i]);
            creature->sync_from_body(physics, authority);
            m_synced[i] = 1;
            ++here;
        }
        synced.fetch_add(here, std::memory_order_relaxed);
    };
    m_split.run(pool, count, chunk, sync);
    synced_apart += synced.load(std::memory_order_relaxed);
}

bool live_creature_syncs::hand_on(std::uint32_t index, vx_physics_scene& physics)
{
    if (index >= m_synced.size() || m_synced[index] == 0)
        return false;
    // Cleared so a second call cannot hand the same commands on twice.
    m_synced[index] = 0;
    // The loop comes to the next records next: their memory is brought near meanwhile.
    if (index + 2 < m_synced.size())
        __builtin_prefetch(m_records[index + 2].get());
    // At index 5 this reaches into record 6, whose own memory was fetched at index 4.
    if (index + 1 < m_synced.size() && m_synced[index + 1] != 0)
        m_records[index + 1]->prefetch();
    m_records[index]->hand_on(physics);
    return true;
}
