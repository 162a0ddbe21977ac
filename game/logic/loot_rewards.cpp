/*
 * Draws one crate's money and research, appends them to the caller's list and then folds entries
 * of the same kind together. Because the merge covers the whole list, entries from earlier crates
 * are combined too, and the first entry of a kind keeps its place.
 */
#include "game/logic/loot_rewards.h"

#include "engine/core/random.h"

#include <algorithm>
#include <cstdint>

namespace
{

constexpr std::uint64_t reward_amount_max = 2147483647u;

} // namespace

void add_loot_rewards(vx_ring_array<c_reward_entry>& rewards, bool unlock_all_components)
{
    // The draw gives 12 to 20 steps of 500, so 6000 to 10000.
    std::int32_t money = static_cast<std::int32_t>(random_next() % 9 + 12) * 500;
    if (!unlock_all_components)
    {
        const std::int32_t research = static_cast<std::int32_t>(random_next() % 3 + 2) * 3;
        // Research is 6, 9 or 12 points and costs 3000 to 6000, so the money can reach exactly 0
        // but not below.
        money -= research * 500;
        rewards.push_back({vx_string(), static_cast<std::uint32_t>(research), loot_reward_research});
    }
    if (money > 0)
        rewards.push_back({vx_string(), static_cast<std::uint32_t>(money), loot_reward_money});
    merge_rewards(rewards);
}

void merge_rewards(vx_ring_array<c_reward_entry>& rewards)
{
    for (std::uint32_t i = 0; i < rewards.size(); ++i)
    {
        for (std::uint32_t j = i + 1; j < rewards.size();)
        {
            c_reward_entry& first = rewards.at(i);
            const c_reward_entry& later = rewards.at(j);
            if (later.type != first.type)
            {
                ++j;
                continue;
            }
            if (first.type == loot_reward_component)
            {
                if (later.name.view() != first.name.view())
                {
                    ++j;
                    continue;
                }
            }
            else
            {
                // Summed in 64 bits so that two large amounts cannot wrap before the cap.
                const std::uint64_t sum = static_cast<std::uint64_t>(first.amount) + later.amount;
                first.amount = static_cast<std::uint32_t>(std::min(sum, reward_amount_max));
            }
            // The next entry moves into index j, so j stays.
            rewards.erase_at(j);
        }
    }
}
