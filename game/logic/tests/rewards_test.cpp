// Loot crate rewards, their merge, and rewards applied to the game data.

#include "definitions/c_component_definition.h"
#include "definitions/c_component_definition_library.h"
#include "engine/core/random.h"
#include "game/logic/loot_rewards.h"
#include "settings/c_game_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace
{

// Checks how loot crates are rolled, how a reward list is merged and how single rewards change the
// game data. The generator is seeded again before a crate is rolled, so its draws can be predicted
// or repeated. Reward lists are turned into plain comparable values, which lets one assertion
// cover order, type, amount and name together. The game data test then pushes balances past the
// ends of the signed 32-bit range and checks that component rewards unlock without paying.
struct entry_view
{
    std::uint32_t type;
    std::uint32_t amount;
    std::string name;
    friend bool operator==(const entry_view&, const entry_view&) = default;
};

// Copies the names into strings of their own, so the result does not depend on the reward list,
// which the tests clear and refill.
std::vector<entry_view> view_of(const vx_ring_array<c_reward_entry>& rewards)
{
    std::vector<entry_view> out;
    for (const c_reward_entry& entry : rewards)
        out.push_back({entry.type, entry.amount, std::string(entry.name.view())});
    return out;
}

// A seed whose first draw gives 6000 in all and whose second gives 12 research points.
std::uint32_t seed_for_twelve_points_of_6000()
{
    // The search has no upper bound and ends at the first seed that fits. It leaves the generator
    // two draws on, so the caller has to seed again with the result before rolling.
    for (std::uint32_t seed = 1;; ++seed)
    {
        random_seed(seed);
        const std::uint32_t money = random_next();
        const std::uint32_t research = random_next();
        if (money % 9 == 0 && research % 3 == 2)
            return seed;
    }
}

TEST(LootRewards, CratesAndTheMerge)
{
    vx_ring_array<c_reward_entry> rewards;
    random_seed(seed_for_twelve_points_of_6000());
    add_loot_rewards(rewards, false);
    EXPECT_EQ(view_of(rewards), (std::vector<entry_view>{{loot_reward_research, 12, ""}}))
        << "12 points take the whole 6000: no currency entry";

    // At most two entries, research first, from an empty list.
    for (std::uint32_t seed = 1; seed < 100; ++seed)
    {
        random_seed(seed);
        rewards.clear_keeping_storage();
        add_loot_rewards(rewards, false);
        ASSERT_GE(rewards.size(), 1u);
        ASSERT_LE(rewards.size(), 2u);
        EXPECT_EQ(rewards.at(0).type, loot_reward_research);
    }

    // Earlier currency entries fold into the first of them, in its place.
    rewards.clear_keeping_storage();
    rewards.push_back({vx_string(), 500, loot_reward_money});
    rewards.push_back({vx_string(), 3, loot_reward_research});
    rewards.push_back({vx_string(), 700, loot_reward_money});
    random_seed(1);
    // Works out the currency from the same first draw the crate will make: remainders 0 to 8 give
    // 6000 to 10000 in steps of 500. Seeding with 1 again afterwards rewinds the generator for the
    // crate itself.
    const std::uint32_t crate = (random_next() % 9 + 12) * 500;
    random_seed(1);
    add_loot_rewards(rewards, true);
    EXPECT_EQ(view_of(rewards), (std::vector<entry_view>{{loot_reward_money, 1200 + crate, ""},
                                                         {loot_reward_research, 3, ""}}));

    // Components merge only on the same name, byte for byte; amounts never wrap.
    rewards.clear_keeping_storage();
    rewards.push_back({vx_string("a"), 0, loot_reward_component});
    rewards.push_back({vx_string("A"), 0, loot_reward_component});
    // Folds into the first "a", whose amount stays 0 instead of becoming 5, while "A" keeps an
    // entry of its own.
    rewards.push_back({vx_string("a"), 5, loot_reward_component});
    rewards.push_back({vx_string(), 4000000000u, loot_reward_research});
    // The true sum is 8000000000, which would wrap to 3705032704 in 32 bits; the merge stops at
    // 2147483647.
    rewards.push_back({vx_string(), 4000000000u, loot_reward_research});
    merge_rewards(rewards);
    EXPECT_EQ(view_of(rewards), (std::vector<entry_view>{{loot_reward_component, 0, "a"},
                                                         {loot_reward_component, 0, "A"},
                                                         {loot_reward_research, 2147483647u, ""}}));
}

TEST(GameDataRewards, MoneyResearchAndComponents)
{
    c_component_definition_library library;
    c_game_data data;
    data.unlocked_components.push_back(vx_string("engine"));
    c_component_definition definition;
    definition.file_name = vx_string("Engine");

    data.currency = 2147483000;
    // 2147483000 + 1000 is 353 above the largest signed 32-bit value, so the balance stops at that
    // value.
    data.apply_reward(reward_type_currency, 1000, nullptr, library);
    EXPECT_EQ(data.currency.load(), std::numeric_limits<std::int32_t>::max());
    data.research_points = 5;
    // Cut to 32 bits this amount would be -1 and leave 4 points; taken at full width it reaches
    // the upper limit.
    data.apply_reward(reward_type_research, 4294967295LL, nullptr, library);
    EXPECT_EQ(data.research_points, std::numeric_limits<std::int32_t>::max());
    data.research_points = -2147483000;
    // The same at the lower end: the sum, -2147484000, lies 352 below the smallest value.
    data.apply_reward(reward_type_research, -1000, nullptr, library);
    EXPECT_EQ(data.research_points, std::numeric_limits<std::int32_t>::min());

    // A component only unlocks: letter case is the same name, and nothing is credited.
    data.currency = 10;
    data.apply_reward(reward_type_component, 0, &definition, library);
    EXPECT_EQ(data.unlocked_components.size(), 1u);
    EXPECT_EQ(data.currency.load(), 10);
    definition.file_name = vx_string("Rudder_Large");
    data.apply_reward(reward_type_component, 500, &definition, library);
    ASSERT_EQ(data.unlocked_components.size(), 2u);
    // The name is stored in lower case, whatever the case in the definition.
    EXPECT_EQ(data.unlocked_components.at(1).view(), "rudder_large");
    EXPECT_EQ(data.currency.load(), 10);
    // No definition, or a kind of no meaning: nothing changes.
    data.apply_reward(reward_type_component, 500, nullptr, library);
    data.apply_reward(7, 500, &definition, library);
    EXPECT_EQ(data.unlocked_components.size(), 2u);
    EXPECT_EQ(data.currency.load(), 10);
}

} // namespace
