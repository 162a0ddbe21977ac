/*
 * Chooses which clip a creature plays and keeps the fade between the current slot and the previous
 * one. Binding comes first: it creates the slots and ties them to the mesh's clips. Each update
 * then advances the fade, picks a target from the creature's state, switches if it changed and
 * moves the clip times on. The pose function only reads the outcome, turning slots into clips and
 * times.
 */
#include "world/characters/creature_animation_set.h"

#include "engine/core/math/scalar.h"

#include <array>

namespace
{

// The order has to match the slot constants, since bind gives slot i the name at i.
const std::array<const char*, c_creature_animation_set::slot_count> creature_slot_names{
    "idle",        "walk",     "run",       "jump_idle", "sit",       "laydown",
    "laydown_sit", "sit_idle", "swim_idle", "swim",      "picked_up", "idle_happy",
};

// The slot at an index, or null outside the slots.
c_creature_animation_slot* slot_at(c_creature_animation_set& set, std::int32_t index)
{
    if (index < 0 || static_cast<std::uint32_t>(index) >= set.slots.size())
        return nullptr;
    return set.slots.at(static_cast<std::uint32_t>(index)).get();
}

const c_creature_animation_slot* slot_at(const c_creature_animation_set& set, std::int32_t index)
{
    if (index < 0 || static_cast<std::uint32_t>(index) >= set.slots.size())
        return nullptr;
    return set.slots.at(static_cast<std::uint32_t>(index)).get();
}

// The order of the tests is the priority: a carried creature shows picked_up even when it is also
// lying or in water. Speed counts only once the other states are ruled out.
std::int32_t creature_target(const c_creature_animation_set& set, float speed, float submersion, bool carried,
                             bool happy, bool lying, bool seated, bool on_ground)
{
    using s = c_creature_animation_set;
    if (carried)
        return s::picked_up;
    if (happy)
        return s::idle_happy;
    if (lying)
        return s::laydown;
    // Keeps sit_idle once sit has handed over to it; returning sit each time would restart the
    // sitting down.
    if (seated)
        return set.current == s::sit || set.current == s::sit_idle ? set.current : s::sit;
    if (submersion > 0.25f)
        return speed < 0.01f ? s::swim_idle : s::swim;
    if (!on_ground)
        return s::jump_idle;
    // Backward movement walks too. With a positive walk rate its step is negative, so the clip
    // runs in reverse.
    if (speed < -0.01f)
        return s::walk;
    if (speed < 0.01f)
        return s::idle;
    if (speed < 0.5f)
        return s::walk;
    return s::run;
}

// Makes `index` current: the fade turns round, the slot it leaves fades out, the new one restarts.
void switch_to(c_creature_animation_set& set, std::int32_t index)
{
    // A switch at 0.25 goes on from 0.75, while a finished fade starts again at 0.
    set.blend = set.blend < 1.0f ? 1.0f - set.blend : 0.0f;
    set.previous = set.current;
    set.current = index;
    if (c_creature_animation_slot* slot = slot_at(set, index))
        slot->time = 0;
}

std::int32_t step_of(const c_creature_animation_slot& slot, float factor)
{
    // Rate 1 and factor 1 give a step of 100, so a looping clip wraps on the 656th update.
    return checked_int32(slot.rate * 100.0f * factor);
}

// Time + step modulo 65536.
std::uint16_t creature_time_advanced(std::uint16_t time, std::int32_t step)
{
    // Unsigned arithmetic makes negative steps wrap as well: 100 - 300 gives 65336.
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(time) + static_cast<std::uint32_t>(step));
}

} // namespace

void creature_animation_set_bind(c_creature_animation_set& set, const c_skinned_mesh_instance& mesh)
{
    set.slots.set_count(c_creature_animation_set::slot_count);
    for (std::uint32_t i = 0; i < c_creature_animation_set::slot_count; ++i)
    {
        auto slot = vx_make_owned<c_creature_animation_slot>();
        slot->name = vx_string(creature_slot_names[i]);
        set.slots.at(i) = std::move(slot);
    }
    // A plain pointer into the set, so it is set only after the loop has created both slots.
    set.slots.at(c_creature_animation_set::sit)->follow_on =
        set.slots.at(c_creature_animation_set::sit_idle).get();
    for (std::uint32_t i = 0; i < c_creature_animation_set::slot_count; ++i)
    {
        c_creature_animation_slot& slot = *set.slots.at(i);
        const std::int32_t found = mesh.find_clip(slot.name.view());
        // A name the mesh lacks falls back to clip 0.
        slot.clip = found >= 0 ? found : 0;
    }
}

void creature_animation_set_update(c_creature_animation_set& set, float speed, float submersion,
                                   float walk_rate, float run_rate, bool carried, bool happy, bool lying,
                                   bool seated, bool on_ground)
{
    // A full fade takes about 30 updates. Advancing before the switch lets a new fade begin at
    // exactly 0.
    set.blend = float_min(1.0f, set.blend + 1.0f / 30.0f);
    const std::int32_t target =
        creature_target(set, speed, submersion, carried, happy, lying, seated, on_ground);
    if (target != set.current)
        switch_to(set, target);

    const auto factor_of = [&](std::int32_t index)
    {
        if (index == c_creature_animation_set::walk)
            return speed * walk_rate;
        if (index == c_creature_animation_set::run)
            return speed * run_rate;
        return 1.0f;
    };
    // Read after the switch above, so the factors belong to the new pair of slots.
    const float current_factor = factor_of(set.current);
    const float previous_factor = factor_of(set.previous);

    if (c_creature_animation_slot* slot = slot_at(set, set.current))
    {
        const std::int32_t step = step_of(*slot, current_factor);
        if (slot->follow_on != nullptr)
        {
            // The step is read as a signed 16-bit number here.
            const auto short_step = static_cast<std::int16_t>(step);
            // Hands over when less than a step is left: end 1000, time 950 and step 100 leave 50.
            if (static_cast<std::int32_t>(slot->end_time) - static_cast<std::int32_t>(slot->time) <
                short_step)
            {
                for (std::uint32_t i = 0; i < set.slots.size(); ++i)
                {
                    if (set.slots.at(i).get() == slot->follow_on)
                    {
                        // Switching a slot to itself would make it its own previous slot and
                        // restart it.
                        if (static_cast<std::int32_t>(i) != set.current)
                            switch_to(set, static_cast<std::int32_t>(i));
                        break;
                    }
                }
            }
            // Looked up again because the hand-over may have changed the current slot, while
            // `slot` still points to the old one.
            c_creature_animation_slot& now = *slot_at(set, set.current);
            const std::uint16_t old_time = now.time;
            now.time = creature_time_advanced(old_time, step);
            // A smaller time means it wrapped, so it is held at the end: 65500 + 100 would give
            // 64. Slots without a follow-on do wrap, and so loop.
            if (now.time < old_time)
                now.time = 65535;
        }
        else
        {
            slot->time = creature_time_advanced(slot->time, step);
        }
    }
    // The slot fading out keeps moving. When both are the same slot, this would advance it twice.
    if (set.previous != set.current)
    {
        if (c_creature_animation_slot* slot = slot_at(set, set.previous))
        {
            const std::uint16_t old_time = slot->time;
            slot->time = creature_time_advanced(old_time, step_of(*slot, previous_factor));
            if (slot->follow_on != nullptr && slot->time < old_time)
                slot->time = 65535;
        }
    }
}

// Clip indices come from the mesh given to bind, so `mesh` must have its clips in the same order.
creature_animation_pose creature_animation_set_pose(const c_creature_animation_set& set,
                                                    const c_skinned_mesh_instance& mesh)
{
    creature_animation_pose pose;
    pose.blend = set.blend;
    if (const c_creature_animation_slot* slot = slot_at(set, set.previous))
    {
        pose.previous_clip =
            slot->clip >= 0 ? mesh.animation_at(static_cast<std::uint32_t>(slot->clip)) : nullptr;
        pose.previous_time = slot->time;
    }
    if (const c_creature_animation_slot* slot = slot_at(set, set.current))
    {
        pose.current_clip =
            slot->clip >= 0 ? mesh.animation_at(static_cast<std::uint32_t>(slot->clip)) : nullptr;
        pose.current_time = slot->time;
    }
    return pose;
}
