#pragma once
// creature_apart_ticks: the creatures of the upkeep loop whose tick reaches nothing another object
// changes during the loop, ticked side by side on the physics scene's idle threads ahead of it.
// Each tick is kept in its own record (creature_tick_record) and handed on at the creature's turn
// of the loop, so that the queue, the peers, the random numbers and the water effects see every
// tick in the loop's order.

#include "engine/core/vx_pool_split.h"
#include "world/characters/creatures/creature_tick_record.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class c_scene_object_creature;
class vx_worker_pool;
struct creature_tick_context;

class creature_apart_ticks
{
public:
    // Fewer creatures apart than this tick at their turns.
    static constexpr std::uint32_t side_by_side_from = 64;
    static constexpr std::uint32_t chunk = 8;

    // Alive and free (not limp, carried or seated), with no target, prey, fetched object or
    // drag, no splash of its own, and standing on nothing that moves during the loop (the ground,
    // a static body or a vehicle's).
    [[nodiscard]] static bool ticks_apart(const c_scene_object_creature& creature);

    // Begins a pass: with a pool and at least side_by_side_from of `creatures` (in the loop's
    // order) ticking apart, ticks those side by side through `context`.
    void run(std::span<c_scene_object_creature* const> creatures, const creature_tick_context& context,
             vx_worker_pool* pool);
    // The record of the creature's tick made ahead in this pass, once; null for none.
    [[nodiscard]] creature_tick_record* take(const c_scene_object_creature& creature);
    // Ends the pass: the records not taken are dropped.
    void finish();

    // Off: every creature ticks at its turn.
    bool enabled = true;
    // Creatures ticked ahead over the pass's life.
    std::uint64_t ticked_apart = 0;

private:
    std::vector<c_scene_object_creature*> m_apart;
    std::vector<std::unique_ptr<creature_tick_record>> m_records;
    std::uint64_t m_pass = 0;
    vx_pool_split m_split;
};
