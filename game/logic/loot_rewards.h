#pragma once
// add_loot_rewards: the rewards of one collected loot crate appended to a list, drawn from the
// tick thread's generator, and the list merged. Kind 1 is money, kind 2 research points.

#include "engine/core/vx_ring_array.h"
#include "engine/serialise/formats/network_lists.h"

inline constexpr std::uint32_t loot_reward_component = 0;
inline constexpr std::uint32_t loot_reward_money = 1;
inline constexpr std::uint32_t loot_reward_research = 2;

// Draws the money, (draw mod 9 + 12) x 500; unless every component is unlocked, appends
// r = (draw mod 3 + 2) x 3 research points and takes r x 500 off the money; appends the money
// when above 0. Then merges the whole list (merge_rewards).
void add_loot_rewards(vx_ring_array<c_reward_entry>& rewards, bool unlock_all_components);

// Every entry takes the later ones of its kind, in order: money and research add their amounts
// (saturating at 2^31 - 1) and go; a component goes when its name is the same, byte for byte.
void merge_rewards(vx_ring_array<c_reward_entry>& rewards);
