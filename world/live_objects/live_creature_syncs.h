#pragma once
// live_creature_syncs: the creatures among the live records follow their bodies after the
// read-back side by side on the physics scene's idle threads, ahead of the records' loop. Each
// creature's commands (its ground sensor's place, its drag joint's frames) are kept in a record of
// its own and handed on at its turn of the loop, so that the queue sees them in the loop's order.
// A creature whose body left the step with a transform that is not finite is left to its turn
// (it logs and teleports back).

#include "engine/core/vx_pool_split.h"
#include "engine/core/vx_ring_array.h"
#include "engine/physics/vx_physics_command_record.h"

#include <cstdint>
#include <memory>
#include <vector>

class c_object_record;
class c_scene_object_creature;
class vx_physics_scene;
class vx_worker_pool;

class live_creature_syncs
{
public:
    // With fewer live records than this, the creatures follow their bodies at their turns.
    static constexpr std::uint32_t side_by_side_from = 128;
    static constexpr std::uint32_t chunk = 32;

    // The record's creature when the creature is the live object the loop syncs (no character,
    // movable or animal comes first), else null.
    [[nodiscard]] static c_scene_object_creature* synced_creature(c_object_record& record);

    // Begins a pass over `records` (the live records in the loop's order): with a pool and at
    // least side_by_side_from records, syncs their creatures whose body is finite.
    void run(const vx_ring_array<c_object_record*>& records, vx_physics_scene& physics, bool authority,
             vx_worker_pool* pool);
    // True when the live record at `index` was synced in this pass; its commands go to the
    // scene's queue now.
    bool hand_on(std::uint32_t index, vx_physics_scene& physics);

    // Off: every creature follows its body at its turn.
    bool enabled = true;
    // Creatures synced side by side over the object's life.
    std::uint64_t synced_apart = 0;

private:
    // Per live record of the pass: its creature's commands when synced apart.
    std::vector<std::unique_ptr<vx_physics_command_record>> m_records;
    std::vector<std::uint8_t> m_synced;
    vx_pool_split m_split;
};
