// The damage and health appliers on live sea animals: the shark's flight, the death flags and
// the kraken's pain.

#include "game/logic/tests/character_applier_rig.h"
#include "world/characters/animals/c_scene_object_animal.h"

#include <gtest/gtest.h>

namespace
{

// Creates an animal record with its live object, giving kind and size to both so that they agree.
// The returned reference belongs to the record, so it must not outlive the rig.
c_scene_object_animal& add_animal(applier_rig& rig, std::int32_t kind, float size, float health)
{
    c_object_record& record = rig.add_object(dynamic_object_type_animal);
    record.animal_type = kind;
    record.animal_scale = size;
    record.pseudo_health = health;
    record.live_object = vx_make_owned<c_scene_object_animal>(&record, vx_mat4d{}, kind, size);
    return *record.live_object->as_animal();
}

// Follows one shark from a hit through death, revival and a second death, so each step relies on
// the state left by the last. The two sizes pin the flight rule: at 10 the shark goes to state 5
// for 180 ticks, at 10.5 it stays in state 1.
TEST(AnimalHealthAppliers, DamageSendsSmallSharksAwayAndMarksTheKill)
{
    applier_rig rig;
    c_scene_object_animal& shark = add_animal(rig, animal_kind_shark, 10.0f, 500.0f);
    c_scene_object_animal& megalodon = add_animal(rig, animal_kind_shark, 10.5f, 500.0f);
    shark.behaviour_state = 1;
    megalodon.behaviour_state = 1;
    for (c_scene_object_animal* animal : {&shark, &megalodon})
        rig.logic.character_events().apply_damage_character(animal->owner_record->id, 20.0f, false, false,
                                                            false, {}, {0, 1, 0});
    EXPECT_EQ(shark.behaviour_state, 5);
    EXPECT_EQ(shark.state_timer, 180);
    EXPECT_EQ(megalodon.behaviour_state, 1);
    EXPECT_FLOAT_EQ(shark.owner_record->pseudo_health, 480.0f);
    EXPECT_EQ(shark.just_died, 0);
    EXPECT_EQ(shark.alive, 1);

    // The killing hit marks it; a dead animal takes no more.
    rig.logic.character_events().apply_damage_character(shark.owner_record->id, 1000.0f, false, false, false,
                                                        {}, {0, 1, 0});
    EXPECT_FLOAT_EQ(shark.owner_record->pseudo_health, 0.0f);
    EXPECT_EQ(shark.just_died, 1);
    EXPECT_EQ(shark.alive, 0);
    // A marker value: if a hit on the dead shark started another flight, the timer would be set
    // back to 180.
    shark.state_timer = 7;
    rig.logic.character_events().apply_damage_character(shark.owner_record->id, 10.0f, false, false, false,
                                                        {}, {0, 1, 0});
    EXPECT_EQ(shark.state_timer, 7);
    EXPECT_EQ(shark.just_died, 1);

    // A health update: alive again clears the mark, a fall to 0 from alive sets it.
    shark.death_sound_sent = 1;
    rig.logic.character_events().apply_sync_character_health(shark.owner_record->id, false, 50.0f, 0, 0.0f,
                                                             0.0f);
    EXPECT_EQ(shark.just_died, 0);
    EXPECT_EQ(shark.death_sound_sent, 0);
    EXPECT_EQ(shark.alive, 1);
    rig.logic.character_events().apply_sync_character_health(shark.owner_record->id, false, 0.0f, 0, 0.0f,
                                                             0.0f);
    EXPECT_EQ(shark.just_died, 1);
    EXPECT_EQ(shark.alive, 0);
}

// Pain grows by the square of the damage divided by 200: 320 gives 102400 / 200 = 512, and 300
// adds 450 for 962. Health falls by the plain damage, 620 in all, from 40000 to 39380. The hits do
// not change the behaviour state, unlike those on a small shark.
TEST(AnimalHealthAppliers, TheKrakenFeelsTheSquareOfEachHit)
{
    applier_rig rig;
    c_scene_object_animal& kraken = add_animal(rig, animal_kind_kraken, 1.0f, 40000.0f);
    rig.logic.character_events().apply_damage_character(kraken.owner_record->id, 320.0f, false, false, false,
                                                        {}, {0, 1, 0});
    EXPECT_FLOAT_EQ(kraken.pain, 512.0f);
    rig.logic.character_events().apply_damage_character(kraken.owner_record->id, 300.0f, false, false, false,
                                                        {}, {0, 1, 0});
    EXPECT_FLOAT_EQ(kraken.pain, 962.0f);
    EXPECT_FLOAT_EQ(kraken.owner_record->pseudo_health, 39380.0f);
    EXPECT_EQ(kraken.behaviour_state, 0);
}

// The hold is stored on both sides: the player keeps the animal's id, and the shark keeps the
// player's id and a pointer. All three must be cleared together, or one side would still believe
// in the hold.
TEST(AnimalHealthAppliers, ASharkReleaseWithoutTargetLetsGoOfItsPrey)
{
    applier_rig rig;
    c_scene_object_character& player = rig.add_character(0, 3);
    c_scene_object_animal& shark = add_animal(rig, animal_kind_shark, 1.0f, 500.0f);
    rig.logic.character_events().apply_set_animal_dragging(shark.owner_record->id,
                                                           player.logic_state.object_id, true);
    EXPECT_EQ(player.logic_state.held_by_animal_id, shark.owner_record->id);
    EXPECT_EQ(shark.held_character_id, player.logic_state.object_id);
    EXPECT_EQ(shark.held_character, &player);
    // The release names character 0, which means nobody, so the prey has to be found through what
    // the shark itself has stored.
    rig.logic.character_events().apply_set_animal_dragging(shark.owner_record->id, 0, false);
    EXPECT_EQ(player.logic_state.held_by_animal_id, 0u);
    EXPECT_EQ(shark.held_character_id, 0u);
    EXPECT_EQ(shark.held_character, nullptr);
}

} // namespace
