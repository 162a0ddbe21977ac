// A live character as the far end of a rope: it carries the rope until it lets go or goes.

#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/ropes/tests/rope_test_fixture.h"

#include <memory>

// The live character as a rope's far end: it carries the rope, and when it lets go (its object
// goes) or is destroyed first, the rope leaves at the next update with nothing left pointing at it.
TEST(CharacterRope, ALiveCharacterCarriesARopeUntilItLetsGoOrGoes)
{
    for (const bool destroyed : {false, true})
    {
        SCOPED_TRACE(destroyed ? "destroyed" : "let go");
        rope_fixture f;
        c_scene_vehicle& a = f.vehicle(1, {0.0, 10.0, 0.0});
        auto& hook = f.hook(a, 0);
        auto character = std::make_unique<c_scene_object_character>();
        character->char_network_peer_id = 7;
        EXPECT_EQ(f.ropes.create_rope_to_character(nullptr, &f.physics, &a, &hook, character.get(), 0, 0.0f),
                  nullptr)
            << "no object to hang on";
        character->logic_state.rope_end_object =
            f.physics.create_box({4.0, 10.0, 0.0}, vx_vec3(0.3f, 0.9f, 0.3f), 80.0f, 1, -1, false, true);
        rope_record* rope =
            f.ropes.create_rope_to_character(nullptr, &f.physics, &a, &hook, character.get(), 0, 0.0f);
        ASSERT_NE(rope, nullptr);
        EXPECT_EQ(rope->character_peer_id, 7u);
        EXPECT_EQ(character->held_rope(), rope);
        EXPECT_EQ(character->action_state, rope_character::rope_carrying_state);

        if (destroyed)
            character.reset();
        else
            character->drop_carried_rope();
        EXPECT_EQ(rope->held_by, nullptr);
        if (!destroyed)
        {
            EXPECT_EQ(character->held_rope(), nullptr);
            EXPECT_EQ(character->action_state, 0u);
        }
        f.ropes.update(nullptr, f.physics, nullptr, {});
        EXPECT_TRUE(f.ropes.active.empty());
        EXPECT_FALSE(hook.is_attached);
    }
}

// A character removed after the ropes keeps no rope to tell.
TEST(CharacterRope, ALiveCharacterOutlivingTheRopesTellsNoRope)
{
    auto character = std::make_unique<c_scene_object_character>();
    {
        rope_fixture f;
        c_scene_vehicle& a = f.vehicle(1, {0.0, 10.0, 0.0});
        auto& hook = f.hook(a, 0);
        character->logic_state.rope_end_object =
            f.physics.create_box({4.0, 10.0, 0.0}, vx_vec3(0.3f, 0.9f, 0.3f), 80.0f, 1, -1, false, true);
        ASSERT_NE(f.ropes.create_rope_to_character(nullptr, &f.physics, &a, &hook, character.get(), 0, 0.0f),
                  nullptr);
    }
    EXPECT_EQ(character->held_rope(), nullptr);
    character.reset();
}
