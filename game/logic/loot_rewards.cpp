#include "game/logic/loot_rewards.h"

#include "engine/core/random.h"

void loot_rewards_generate(vx_ring_array<c_reward_entry>& out, bool unlock_all_components)
{
    out.clear_keeping_storage();
    std::int32_t money = static_cast<std::int32_t>(random_next() % 9 + 12) * 500;
    if (!unlock_all_components)
    {
        const std::int32_t research = static_cast<std::int32_t>(random_next() % 3 + 2) * 3;
        money -= research * 500;
        out.push_back({vx_string(), static_cast<std::uint32_t>(research), loot_reward_research});
    }
    if (money > 0)
        out.push_back({vx_string(), static_cast<std::uint32_t>(money), loot_reward_money});
}
