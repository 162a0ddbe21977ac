#pragma once
// loot_rewards_generate: the rewards of one collected loot crate, drawn from the tick thread's
// generator. Kind 1 is money, kind 2 research points.

#include "engine/core/vx_ring_array.h"
#include "engine/serialise/formats/network_lists.h"

inline constexpr std::uint32_t loot_reward_money = 1;
inline constexpr std::uint32_t loot_reward_research = 2;

// The list is emptied, then: unless every component is unlocked, r = (draw mod 3 + 2) x 3 research
// points first, taking r x 500 off the money; then the money of (draw mod 9 + 12) x 500 when
// above 0. The money is drawn first.
void loot_rewards_generate(vx_ring_array<c_reward_entry>& out, bool unlock_all_components);
