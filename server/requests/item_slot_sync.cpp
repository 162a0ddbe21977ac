/*
 * Checks one inventory slot update from a peer against what the slot is known to hold, and returns
 * the slots that change as a result. Items cannot be created and uses rise only within limits: a
 * weapon's rounds must come from ammunition the peer gave up earlier in the same tick or still has
 * stored. The stored inventory is only read; results go into the sync state, which overrides the
 * record for a short while, so several updates close together build on one another. The same state
 * must therefore be passed for each update of one inventory.
 */
#include "server/requests/item_slot_sync.h"

#include "definitions/inventory_item_table.h"

#include <algorithm>
#include <cmath>

const item_weapon_pair* item_weapon_pair_of_weapon(std::int32_t kind)
{
    const auto* found = std::find_if(item_weapon_pairs.begin(), item_weapon_pairs.end(),
                                     [&](const item_weapon_pair& pair) { return pair.weapon == kind; });
    return found != item_weapon_pairs.end() ? found : nullptr;
}

const item_weapon_pair* item_weapon_pair_of_ammunition(std::int32_t kind)
{
    const auto* found = std::find_if(item_weapon_pairs.begin(), item_weapon_pairs.end(),
                                     [&](const item_weapon_pair& pair) { return pair.ammunition == kind; });
    return found != item_weapon_pairs.end() ? found : nullptr;
}

const item_slot_setting_range* item_slot_setting_range_of(std::int32_t kind)
{
    const auto* found =
        std::find_if(item_slot_setting_ranges.begin(), item_slot_setting_ranges.end(),
                     [&](const item_slot_setting_range& range) { return range.kind == kind; });
    return found != item_slot_setting_ranges.end() ? found : nullptr;
}

namespace
{

class slot_view
{
public:
    slot_view(const c_character_inventory& stored, item_slot_sync_state& state, std::uint32_t tick)
        : m_stored(stored), m_state(state), m_tick(tick)
    {
    }

    // What the slot holds as far as this relay knows: its own recent write, else the record.
    [[nodiscard]] const c_inventory_slot& at(std::uint32_t index) const
    {
        // A write counts in its own tick and the next one: written at tick 10, it is used at 10
        // and 11, and from 12 on the stored record is read again. The second test ignores a write
        // whose tick lies ahead of the current one.
        if (m_state.has_written[index] && m_state.written_tick[index] + 1 >= m_tick &&
            m_state.written_tick[index] <= m_tick)
            return m_state.written[index];
        return m_stored.slots[index];
    }

    void write(std::uint32_t index, const c_inventory_slot& slot)
    {
        m_state.written[index] = slot;
        m_state.written_tick[index] = m_tick;
        m_state.has_written[index] = true;
    }

private:
    const c_character_inventory& m_stored;
    item_slot_sync_state& m_state;
    std::uint32_t m_tick;
};

// The pair must be a reference into item_weapon_pairs itself, as the lookups above return; the
// address of a copy would give a meaningless index.
std::size_t pair_index(const item_weapon_pair& pair)
{
    return static_cast<std::size_t>(&pair - item_weapon_pairs.data());
}

// Negative uses count as no rounds, and the wider type keeps later subtractions from overflowing.
std::int64_t counted(std::int32_t uses)
{
    return std::max<std::int64_t>(uses, 0);
}

// The array needs room for the requested slot plus the small slots, which is the most one check
// adds.
void add_change(item_slot_sync_result& result, std::uint32_t index, const c_inventory_slot& slot)
{
    result.changes[result.change_count++] = {index, slot};
}

// Takes up to `need` rounds of the ammunition from slots 0 to 9 in order; gives what it took.
std::int64_t take_stored_ammunition(slot_view& view, item_slot_sync_result& result, std::int32_t ammunition,
                                    std::uint32_t weapon_slot, std::int64_t need)
{
    const bool vanishes = (inventory_item_get_definition(ammunition).flags & item_flag_consumed) != 0;
    std::int64_t taken = 0;
    for (std::uint32_t index = 0; index <= c_character_inventory::last_small_slot && taken < need; ++index)
    {
        if (index == weapon_slot)
            continue;
        // Worked on as a copy and written back through the view, so a later update in this tick
        // sees the reduced stack. With need 30 and stacks of 20 and 25, the first gives 20 and the
        // second 10, leaving 15.
        c_inventory_slot slot = view.at(index);
        if (slot.item != ammunition || slot.uses < 1)
            continue;
        const std::int64_t take = std::min<std::int64_t>(need - taken, slot.uses);
        taken += take;
        slot.uses = static_cast<std::int32_t>(slot.uses - take);
        // Only kinds with the consumed flag disappear when emptied; others stay in the slot with
        // zero uses.
        if (vanishes && slot.uses < 1)
            slot = c_inventory_slot{};
        view.write(index, slot);
        add_change(result, index, slot);
    }
    return taken;
}

} // namespace

item_slot_sync_result item_slot_sync_check(const c_character_inventory& stored, item_slot_sync_state& state,
                                           std::uint32_t tick, std::uint32_t slot_index,
                                           const c_inventory_slot& wanted, bool infinite_ammo)
{
    item_slot_sync_result result;
    if (slot_index >= c_character_inventory::slot_count || !inventory_item_is_valid(wanted.item))
    {
        result.reason = "a slot or item outside the inventory";
        return result;
    }
    // Credit lasts for one tick only. Rounds given up in an earlier tick cannot be loaded later.
    if (state.credit_tick != tick)
    {
        state.credit_tick = tick;
        state.credit.fill(0);
    }
    slot_view view(stored, state, tick);
    // A copy, because the view may hand out the very entry that write() replaces.
    const c_inventory_slot current = view.at(slot_index);
    // Rounds of ammunition the update gives up count as the peer's credit for this tick.
    const auto note_loss = [&](const c_inventory_slot& after)
    {
        // Lets an ammunition update arrive before the weapon update it pays for: a stack going
        // from 50 to 20 leaves 30 rounds of credit for its weapon. In the other order the weapon
        // takes the rounds from the stack itself, and the following update to 20 then shows no
        // loss and gives no credit.
        if (const item_weapon_pair* pair = item_weapon_pair_of_ammunition(current.item))
        {
            const std::int64_t before_uses = counted(current.uses);
            const std::int64_t after_uses = after.item == current.item ? counted(after.uses) : 0;
            if (after_uses < before_uses)
                state.credit[pair_index(*pair)] += before_uses - after_uses;
        }
    };

    if (wanted.item == 0)
    {
        note_loss(wanted);
        view.write(slot_index, wanted);
        result.verdict = e_item_slot_verdict::accepted;
        add_change(result, slot_index, wanted);
        return result;
    }
    // Nothing is written or returned as a change here. An empty slot is covered too, so an update
    // cannot put an item into it.
    if (wanted.item != current.item)
    {
        result.reason = "another item kind than the stored one";
        return result;
    }

    // Starts from the known slot and copies over only what passes, so a refused field keeps its
    // old value. Each failed test sets the reason, and a later one replaces an earlier one.
    c_inventory_slot out = current;
    out.is_active = wanted.is_active;
    const char* reason = nullptr;
    if (wanted.color != current.color || wanted.vehicle_inventory_id != current.vehicle_inventory_id ||
        wanted.is_surpressed != current.is_surpressed)
        reason = "a changed colour, vehicle inventory or suppressed flag";
    // The charge may fall but not rise. NaN fails both tests, so it is never copied and counts as
    // a refusal.
    if (std::isfinite(wanted.oxygen) && wanted.oxygen <= current.oxygen)
        out.oxygen = wanted.oxygen;
    else if (!(wanted.oxygen == current.oxygen))
        reason = "a charge above the stored one";

    const item_weapon_pair* weapon = item_weapon_pair_of_weapon(current.item);
    // For these kinds the value is a setting rather than a supply, so it may move either way
    // within its range whatever the slot held before. This has to be tested before the rule that
    // uses only fall.
    if (const item_slot_setting_range* range = item_slot_setting_range_of(current.item))
    {
        out.uses = std::clamp(wanted.uses, range->lowest, range->highest);
        if (out.uses != wanted.uses)
            reason = "a setting outside its range";
    }
    else if (wanted.uses <= current.uses)
    {
        out.uses = wanted.uses;
    }
    else if (weapon != nullptr)
    {
        // With 10 rounds loaded, 40 wanted and a maximum of 30, the target is 30 and the need 20.
        // If 5 rounds are in credit, 15 more are sought in the stored stacks; finding them all
        // gives 30, which still differs from 40 and is reported as clamped.
        const std::int64_t target =
            std::min<std::int64_t>(wanted.uses, inventory_item_get_definition(weapon->weapon).max_uses);
        std::int64_t granted = 0;
        // False when the weapon already holds its maximum or more; it then keeps its rounds and no
        // ammunition is spent.
        if (target > current.uses)
        {
            std::int64_t need = target - current.uses;
            if (infinite_ammo)
            {
                granted = need;
            }
            else
            {
                // Credit is spent before stored stacks, since those rounds have already left the
                // peer's slots. Taking them from the stacks as well would charge the peer twice.
                std::int64_t& credit = state.credit[pair_index(*weapon)];
                const std::int64_t from_credit = std::min(credit, need);
                credit -= from_credit;
                granted = from_credit;
                need -= from_credit;
                // The requested slot goes first in the result; its content is set below.
                add_change(result, slot_index, out);
                granted += take_stored_ammunition(view, result, weapon->ammunition, slot_index, need);
            }
        }
        // Fits the narrow type, as the grant never carries the sum past the target, which is at
        // most the wanted value.
        out.uses = static_cast<std::int32_t>(current.uses + granted);
        if (out.uses != wanted.uses)
            reason = "weapon rounds that no ammunition covers";
    }
    else
    {
        out.uses = current.uses;
        reason = "uses above the stored ones";
    }

    // Uses the corrected slot, not the wanted one, so credit matches the rounds that really left.
    note_loss(out);
    view.write(slot_index, out);
    // A weapon refill has already put this slot first with provisional content, which is replaced
    // here; otherwise it is the only change.
    if (result.change_count == 0)
        add_change(result, slot_index, out);
    else
        result.changes[0].slot = out;
    result.verdict = reason == nullptr ? e_item_slot_verdict::accepted : e_item_slot_verdict::clamped;
    result.reason = reason;
    return result;
}
