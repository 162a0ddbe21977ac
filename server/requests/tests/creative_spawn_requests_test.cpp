// Creative spawns and petting through the real request handler: the large-animal and single
// kind-4 rules, the rotations, the large item of a spawned character, the checks on kinds,
// species, items and sizes, the world cap, and a petting by the sender's own character.

#include "definitions/inventory_item_table.h"
#include "server/requests/tests/shared_game_requests_test_support.h"
#include "world/characters/creatures/c_scene_object_creature.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// Sends creative spawn and petting requests through the request handler, then reads the outcome
// from the scene's object records and the events queued for each peer. Spawns are sent as the
// keeper, who has the creative right, and petting as the diver, so refusals here come from the
// rules on kinds, sizes and counts, not from missing rights. Static helpers build the transforms
// and animal requests, while others collect records by type for comparison. Tests that send
// repeatedly move to a new tick between sends, and event counts are taken per tick.
class CreativeSpawns : public SharedGameRequests
{
protected:
    void SetUp() override
    {
        SharedGameRequests::SetUp();
        // The admin has the creative right whatever the settings.
    }
    // The tilt about x is a marker: it leaves matrix element 0 at 1 and changes element 5, so a
    // test can tell whether a spawn kept the rotation it was sent with.
    static vx_mat4d at(const vx_vec3d& position)
    {
        vx_mat4d transform;
        transform.set_rotation_x(0.5);
        transform.set_translation(position);
        return transform;
    }
    static vx_owned_ptr<c_client_to_server_request_debug_spawn_animal> animal(std::uint32_t kind, float size)
    {
        auto request = vx_make_owned<c_client_to_server_request_debug_spawn_animal>();
        request->transform = at({100.0, 0.0, 100.0});
        request->kind = kind;
        request->size = size;
        return request;
    }
    // Filters by type alone, so records not yet live and records marked removed are included. The
    // order is that of the scene's list, and the pointers are borrowed from it: they must not be
    // used after the scene is cleared.
    std::vector<const c_object_record*> records_of(e_dynamic_object_type type) const
    {
        std::vector<const c_object_record*> found;
        for (const auto& record : scene.objects.records())
        {
            if (record->type == type)
                found.push_back(record.get());
        }
        return found;
    }
    std::vector<float> animal_sizes() const
    {
        std::vector<float> sizes;
        for (const c_object_record* record : records_of(dynamic_object_type_animal))
            sizes.push_back(record->animal_scale);
        // Sorted so that comparisons do not depend on the order in which a group of animals was
        // created.
        std::sort(sizes.begin(), sizes.end());
        return sizes;
    }
    // A live animal of the world, not made by a request.
    void live_animal(std::int32_t kind, float size)
    {
        c_object_record* record = scene.objects.create_animal_record(at({0.0, 0.0, 0.0}), kind, size);
        // A failed ASSERT leaves this helper only; the calling test runs on.
        ASSERT_NE(record, nullptr);
        scene.objects.spawn_object(*record);
    }
};

TEST_F(CreativeSpawns, TheLargeAnimalComesWithYoungAndOnlyOnce)
{
    // One request of size 12 makes four records: the large animal and three young of 0.5, 1 and
    // 1.5.
    send(keeper_peer, animal(0, 12.0f));
    EXPECT_EQ(animal_sizes(), (std::vector<float>{0.5f, 1.0f, 1.5f, 12.0f}));
    for (const c_object_record* record : records_of(dynamic_object_type_animal))
    {
        // Checked for the large animal as well as the young: each lies within 100 of the requested
        // place along x and z, at exactly its height.
        const vx_vec3d offset = record->transform.translation() - vx_vec3d{100.0, 0.0, 100.0};
        EXPECT_LE(std::abs(offset.x), 100.0);
        EXPECT_EQ(offset.y, 0.0);
        EXPECT_LE(std::abs(offset.z), 100.0);
    }
    // One made by a request counts before it goes live.
    next_tick();
    // Refused as a whole: the count stays at 4, so no further young appear either.
    send(keeper_peer, animal(0, 15.0f));
    EXPECT_EQ(animal_sizes().size(), 4u);
}

// One request against an optional animal already living, with the result expected of it.
struct animal_case
{
    const char* name;
    // An animal living before the request: kind, size (none for kind -1).
    std::int32_t living_kind;
    float living_size;
    std::uint32_t kind;
    float size;
    // Sizes of the animals the request adds; empty means it is refused, and the rotation is then
    // not looked at.
    std::vector<float> made;
    bool request_rotation;
};

TEST_F(CreativeSpawns, AnimalRules)
{
    // Size 10 passes beside a living animal of 11 while 12 does not, so "large" starts above 10. A
    // size of 90 is brought down to 20, but one that is not a number is refused, not clamped.
    const animal_case cases[] = {
        {"a large one while one of size 11 lives", 0, 11.0f, 0, 12.0f, {}, false},
        {"size 10 exactly is no large one", 0, 11.0f, 0, 10.0f, {10.0f}, false},
        {"a second kind 4", 4, 1.0f, 4, 1.0f, {}, false},
        {"a first kind 4", -1, 0.0f, 4, 1.0f, {1.0f}, true},
        {"kind 2 keeps its rotation", -1, 0.0f, 2, 3.0f, {3.0f}, true},
        {"kind 1 is turned", -1, 0.0f, 1, 3.0f, {3.0f}, false},
        {"a size above the range is clamped", -1, 0.0f, 3, 90.0f, {20.0f}, true},
        {"kind 5 is no animal", -1, 0.0f, 5, 1.0f, {}, false},
        {"a size not finite", -1, 0.0f, 2, NAN, {}, false},
    };
    for (const animal_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty scene, otherwise an animal left by an earlier row would
        // count as the one already living.
        scene.objects.clear(scene.physics);
        next_tick();
        if (c.living_kind >= 0)
            live_animal(c.living_kind, c.living_size);
        // Taken after the living animal is placed, so the difference below is what the request
        // alone made.
        const std::size_t before = records_of(dynamic_object_type_animal).size();
        send(keeper_peer, animal(c.kind, c.size));
        const auto animals = records_of(dynamic_object_type_animal);
        ASSERT_EQ(animals.size() - before, c.made.size());
        if (c.made.empty())
            continue;
        // New records are added at the end of the list, so the last animal is the one just made.
        const c_object_record& made = *animals.back();
        EXPECT_EQ(made.animal_scale, c.made.front());
        EXPECT_EQ(made.animal_type, static_cast<std::int32_t>(c.kind));
        // Both elements are needed: element 5 shows that the tilt about x is still there, element
        // 0 that no turn about another axis was added.
        const bool kept = made.transform[5] == at({}).m[5] && made.transform[0] == 1.0;
        EXPECT_EQ(kept, c.request_rotation) << made.transform[0] << " " << made.transform[5];
    }
}

TEST_F(CreativeSpawns, ACharacterGetsItsLargeItemAtFullValue)
{
    const std::int32_t item = 5;
    // Item 0 goes first as the empty-handed case, which fixes the order of the records read below:
    // index 2 has no item, index 3 has item 5.
    for (const std::uint32_t item_type : {0u, static_cast<std::uint32_t>(item)})
    {
        auto request = vx_make_owned<c_client_to_server_request_debug_spawn_character>();
        request->transform = at({1.0, 2.0, 3.0});
        request->item_type = item_type;
        next_tick();
        send(keeper_peer, std::move(request));
    }
    const auto characters = records_of(dynamic_object_type_character);
    // The two players' and the two spawned.
    ASSERT_EQ(characters.size(), 4u);
    EXPECT_EQ(characters[2]->inventory_data.slots[10].item, 0);
    const c_inventory_slot& slot = characters[3]->inventory_data.slots[10];
    EXPECT_EQ(slot.item, item);
    // Uses and charge are compared with the item's own definition, so a change to the item table
    // does not break the test.
    EXPECT_EQ(slot.uses, inventory_item_get_definition(item).max_uses);
    EXPECT_EQ(slot.oxygen, inventory_item_get_definition(item).max_charge);
    // The hue is left open; the strongest channel has to be at its full 255.
    EXPECT_EQ(std::max({slot.color.r, slot.color.g, slot.color.b}), 255);
}

// A single row shape for three request types; for a character, `kind` holds the item type.
struct refusal_case
{
    const char* name;
    std::uint32_t type;
    std::uint32_t kind;
    float size;
};

// Seven rows, three of them with a bad size. Those three stop at the value ranges, which leaves
// the four with a bad kind, species or item for the refusal count at the end.
TEST_F(CreativeSpawns, KindsSpeciesItemsAndSizesOutsideTheirTablesAreRefused)
{
    // Values sit just past the edge where there is one: species 43 is refused here while 42 is
    // relayed in the fish test. 0x80000000 turns negative when read as a signed 32-bit number, so
    // it tests the lower bound too.
    const refusal_case cases[] = {
        {"creature kind 105", 36, 105, 1.0f},
        {"creature kind far out", 36, 0x80000000u, 1.0f},
        {"creature size not finite", 36, 5, INFINITY},
        {"creature size beyond the value range", 36, 5, 1000.0f},
        {"fish species 43", 37, 43, 1.0f},
        {"fish size negative", 37, 3, -1.0f},
        {"character item past the table", 34, static_cast<std::uint32_t>(inventory_item_count), 1.0f},
    };
    for (const refusal_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        next_tick();
        // Compared after the send: a refused request may leave neither a record nor an event
        // behind.
        const std::size_t records = scene.objects.records().size();
        if (c.type == 36)
        {
            auto request = vx_make_owned<c_client_to_server_request_spawn_creature>();
            request->transform = at({5.0, 0.0, 5.0});
            request->kind = c.kind;
            request->size = c.size;
            send(keeper_peer, std::move(request));
        }
        else if (c.type == 37)
        {
            auto request = vx_make_owned<c_client_to_server_request_spawn_fish>();
            request->position = {5.0, 0.0, 5.0};
            request->kind = c.kind;
            request->size = c.size;
            send(keeper_peer, std::move(request));
        }
        else
        {
            auto request = vx_make_owned<c_client_to_server_request_debug_spawn_character>();
            request->transform = at({5.0, 0.0, 5.0});
            request->item_type = c.kind;
            send(keeper_peer, std::move(request));
        }
        EXPECT_EQ(scene.objects.records().size(), records);
        EXPECT_EQ(events_in_tick(), 0u);
    }
    // The value ranges refuse the sizes first.
    EXPECT_EQ(creative.refused(), 4u);
}

TEST_F(CreativeSpawns, AFishIsRelayedToEveryPeerWithItsSizeClamped)
{
    auto request = vx_make_owned<c_client_to_server_request_spawn_fish>();
    request->kind = 42;
    request->position = {5.0, -2.0, 5.0};
    request->size = 50.0f;
    send(keeper_peer, std::move(request));
    // The sender is among the receivers, so the keeper gets its own fish back as an event like the
    // others.
    for (const std::uint16_t peer : {own_peer, diver_peer, keeper_peer})
    {
        const auto fish = sent<c_server_to_client_event_spawn_fish>(peer);
        ASSERT_EQ(fish.size(), 1u) << peer;
        EXPECT_EQ(fish[0]->value_a, 42u);
        // The size of 50 is lowered to the limit rather than refused.
        EXPECT_EQ(fish[0]->value_b, creative_spawn_size_max);
    }
}

TEST_F(CreativeSpawns, SpawnsStopAtTheWorldLimit)
{
    std::uint32_t made = 0;
    // Two requests a tick for as many ticks as the limit, so twice as many are sent as there is
    // room for.
    for (std::uint32_t tick = 0; tick < creative_spawn_world_limit; ++tick)
    {
        next_tick();
        auto request = vx_make_owned<c_client_to_server_request_spawn_creature>();
        request->transform = at({static_cast<double>(tick), 0.0, 0.0});
        request->kind = 5;
        request->size = 1.0f;
        auto second = vx_make_owned<c_client_to_server_request_spawn_creature>();
        // Copied before the first request is moved into send, after which its pointer no longer
        // holds it.
        second->transform = request->transform;
        second->kind = 6;
        second->size = 1.0f;
        send(keeper_peer, std::move(request), std::move(second));
        made = static_cast<std::uint32_t>(records_of(dynamic_object_type_creature).size());
    }
    EXPECT_EQ(made, creative_spawn_world_limit);
    EXPECT_GE(lines_with("as many spawned creatures"), 1u);
    // A removed one makes room again.
    scene.objects.records().at(scene.objects.records().size() - 1)->mark_removed();
    next_tick();
    auto request = vx_make_owned<c_client_to_server_request_spawn_creature>();
    request->transform = at({0.0, 0.0, 0.0});
    request->kind = 5;
    request->size = 1.0f;
    send(keeper_peer, std::move(request));
    // The removed record is still in the list and is counted by type, so the newcomer brings the
    // total to one above the limit.
    EXPECT_EQ(records_of(dynamic_object_type_creature).size(), creative_spawn_world_limit + 1);
}

TEST_F(CreativeSpawns, PettingNeedsALiveCreatureAndTakesTheSendersCharacter)
{
    c_object_record* creature = scene.objects.create_creature_record(at({2.0, 0.0, 0.0}), 5, 1.0f);
    ASSERT_NE(creature, nullptr);
    scene.objects.spawn_object(*creature);
    c_object_record* other = scene.objects.create_animal_record(at({3.0, 0.0, 0.0}), 2, 1.0f);
    scene.objects.spawn_object(*other);
    // Taken from the connection, to compare with the id the live creature ends up with.
    const std::uint32_t diver_character = session.find_connection(diver_peer)->character->id;

    auto not_a_creature = vx_make_owned<c_client_to_server_request_pet_creature>();
    // The id belongs to an existing, live object, but to an animal: that it can be found is not
    // enough, it has to be a creature.
    not_a_creature->creature_id = other->id;
    send(diver_peer, std::move(not_a_creature));
    EXPECT_EQ(events_in_tick(), 0u);

    ASSERT_NE(creature->live_object, nullptr);
    c_scene_object_creature* live = creature->live_object->as_creature();
    ASSERT_NE(live, nullptr);
    auto pet = vx_make_owned<c_client_to_server_request_pet_creature>();
    pet->creature_id = creature->id;
    // A made-up id; the target checked below is the diver's own character, so the value sent is
    // ignored.
    pet->character_id = 999999;
    send(diver_peer, std::move(pet));
    EXPECT_EQ(live->state, creature_state_petted);
    EXPECT_EQ(live->target_id, static_cast<std::int32_t>(diver_character));
    // Each peer gets exactly one state event, the diver who sent the request included.
    for (const std::uint16_t peer : {own_peer, diver_peer, keeper_peer})
        EXPECT_EQ(sent<c_server_to_client_event_sync_creature_state>(peer).size(), 1u) << peer;
}

} // namespace
