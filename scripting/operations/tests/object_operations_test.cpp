// The object operations on a world with a loaded raft and two peers: items and their slot classes,
// fires (vehicle frame, lighting, the explosive flag), creatures sent to a place, characters and
// creatures put into seats through the server's own seat request, and objects moved.

#include "definitions/inventory_item_table.h"
#include "net/messages/client_to_server_requests_1_52.h"
#include "net/messages/server_to_client_events_1_40.h"
#include "net/messages/server_to_client_events_41_86.h"
#include "scripting/operations/tests/component_world_fixture.h"
#include "world/characters/creature_definitions.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/object/c_scene_object_character.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace
{

// The first item of the slot class.
std::uint32_t item_of_class(std::uint32_t category)
{
    const auto table = inventory_item_table();
    for (std::uint32_t item = 1; item < table.size(); ++item)
    {
        if (table[item].category == category)
            return item;
    }
    return 0;
}

// The first creature kind with or without the seatable flag.
std::int32_t creature_kind(bool seatable)
{
    for (std::int32_t kind = 0; kind <= 104; ++kind)
    {
        if (((creature_definitions_get(kind).flags & creature_flag_seatable) != 0) == seatable)
            return kind;
    }
    return -1;
}

class object_world : public component_world
{
public:
    c_object_record& character(std::int32_t char_type = 1)
    {
        c_object_record& record = scene->objects.create_character_record(vx_mat4d(), {}, char_type);
        record.live_object = vx_make_owned<c_scene_object_character>(&record, vx_vec3d(0.0, 5.0, 0.0), 1);
        return record;
    }
    c_object_record& creature(std::int32_t kind)
    {
        c_object_record& record = *scene->objects.create_creature_record(vx_mat4d(), kind, 1.0f);
        record.live_object = vx_make_owned<c_scene_object_creature>(
            &record, vx_mat4d(), static_cast<c_scene_object_creature::e_creature_type>(kind), 1.0f,
            record.id);
        return record;
    }
    // The fields of a seat request.
    struct seat_fields
    {
        std::uint32_t vehicle_id = 0;
        std::uint32_t body_index = 0;
        std::uint32_t seat_value = 0;
        vx_vec3i voxel;
    };
    // The seat requests queued so far, emptied.
    std::vector<seat_fields> seat_requests()
    {
        std::vector<seat_fields> found;
        vx_owned_ptr<c_client_to_server_request> request;
        while (requests.pop(request))
        {
            if (auto* seat =
                    dynamic_cast<c_client_to_server_request_attach_character_to_seat*>(request.get()))
                found.push_back({seat->vehicle_id, seat->body_index, seat->seat_value, seat->voxel});
        }
        return found;
    }
    std::string seat_by_name(std::uint32_t id, const char* name)
    {
        vx_string message;
        return std::string(ops.set_seated_by_name(message, requests, id, raft_id, vx_string(name)).view());
    }
    std::string seat_at(std::uint32_t id, const vx_vec3i& voxel)
    {
        vx_string message;
        return std::string(ops.set_seated_at_voxel(message, requests, id, raft_id, voxel).view());
    }

    script_request_queue requests;
};

struct item_case
{
    const char* what;
    std::uint32_t slot;
    // A slot class (1 to 3) or, with `raw`, the item id itself.
    std::uint32_t item;
    bool raw;
    float float_value;
    bool succeeds;
};

class CharacterItems : public ::testing::TestWithParam<item_case>
{
};

// A success sends event 36 with the slot to both peers (the record changes when peer 0 applies it);
// a refusal sends nothing.
TEST_P(CharacterItems, SlotClassesDecideAndOnlySuccessSends)
{
    object_world w;
    c_object_record& npc = w.character();
    const item_case& given = GetParam();
    const std::uint32_t item = given.raw ? given.item : item_of_class(given.item);
    ASSERT_TRUE(given.raw || item != 0) << given.what;
    EXPECT_EQ(w.ops.set_character_item(npc.id, given.slot, item, true, nullptr, 3, given.float_value),
              given.succeeds)
        << given.what;
    for (fake_peer& peer : w.session.peers)
    {
        ASSERT_EQ(peer.events.size(), given.succeeds ? 1u : 0u) << given.what;
        if (!given.succeeds)
            continue;
        const auto& event = static_cast<const c_server_to_client_event_set_inventory_item&>(*peer.events[0]);
        EXPECT_EQ(event.type_id, c_server_to_client_event_set_inventory_item::kind_id);
        EXPECT_EQ(event.character_id, npc.id);
        EXPECT_EQ(event.slot_index, given.slot);
        EXPECT_EQ(event.slot.item, static_cast<std::int32_t>(item));
        EXPECT_EQ(event.slot.uses, 3);
        EXPECT_TRUE(event.slot.is_active);
    }
}

constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Table, CharacterItems,
    ::testing::Values(item_case{"empty into slot 5", 5, 0, true, 0.0f, true},
                      item_case{"empty into slot 0", 0, 0, true, 0.0f, false},
                      item_case{"class 2 into slot 0", 0, item_category_large, false, 0.0f, false},
                      item_case{"class 3 into slot 9", 9, item_category_outfit, false, 0.0f, false},
                      item_case{"class 3 into slot 10", 10, item_category_outfit, false, 0.0f, true},
                      item_case{"class 2 into slot 1", 1, item_category_large, false, 0.0f, true},
                      item_case{"class 1 into slot 1", 1, item_category_small, false, 0.0f, false},
                      item_case{"class 1 into slot 9", 9, item_category_small, false, 0.5f, true},
                      item_case{"slot 11", 11, 0, true, 0.0f, false},
                      item_case{"slot 255", 255, 0, true, 0.0f, false},
                      item_case{"item 78 into slot 9", 9, 78, true, 0.0f, false},
                      item_case{"item 79", 5, 79, true, 0.0f, false},
                      item_case{"item of all bits", 5, 0xFFFFFFFFu, true, 0.0f, false},
                      item_case{"a charge that is not a number", 9, item_category_small, false, nan_value,
                                false}));

TEST(CharacterItemsRead, SlotsOfTheRecordOnly)
{
    object_world w;
    c_object_record& npc = w.character();
    npc.inventory_data.slots[10].item = 5;
    ASSERT_NE(w.ops.get_character_item(npc.id, 10), nullptr);
    EXPECT_EQ(w.ops.get_character_item(npc.id, 10)->item, 5);
    EXPECT_EQ(w.ops.get_character_item(npc.id, 11), nullptr);
    EXPECT_EQ(w.ops.get_character_item(npc.id, 0xFFFFFFFFu), nullptr);
    EXPECT_EQ(w.ops.get_character_item(npc.id + 100, 1), nullptr);
    EXPECT_FALSE(w.ops.set_character_item(npc.id + 100, 1, 0, false, nullptr, 0, 0.0f));
}

// A fire on a vehicle keeps its place in the vehicle's frame; one naming a missing vehicle keeps its
// parent id but no frame.
TEST(ScriptFires, VehicleFrameOnlyForAVehicleThatExists)
{
    object_world w;
    w.scene->vehicle_registry.find(w.raft_id)->transform.set_translation({10.0, 0.0, 0.0});
    vx_mat4d at;
    at.set_translation({12.0, 1.0, -3.0});
    const c_object_record* on_raft = w.ops.spawn_fire(at, 1.0f, 0.5f, true, false, w.raft_id, 0.5f, 1.0f);
    ASSERT_NE(on_raft, nullptr);
    EXPECT_EQ(on_raft->type, dynamic_object_type_fire);
    EXPECT_EQ(on_raft->parent_relative_transform.translation(), vx_vec3(2.0f, 1.0f, -3.0f));
    EXPECT_TRUE(w.scene->objects.is_indexed(*on_raft));

    const c_object_record* orphan = w.ops.spawn_fire(at, 1.0f, 0.5f, true, false, 7, 0.5f, 1.0f);
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->fire_vehicle_parent_id, 7);
    EXPECT_EQ(orphan->parent_relative_transform, vx_mat4());
    EXPECT_EQ(orphan->fire_magnitude, 0.5f);
    EXPECT_EQ(orphan->explosion_ignition_point, 0.5f);

    for (const float bad : {-1.0f, nan_value, std::numeric_limits<float>::infinity()})
    {
        EXPECT_EQ(w.ops.spawn_fire(at, bad, 0.5f, true, false, 0, 0.5f, 1.0f), nullptr) << bad;
        EXPECT_EQ(w.ops.spawn_fire(at, 1.0f, bad, true, false, 0, 0.5f, 1.0f), nullptr) << bad;
        EXPECT_EQ(w.ops.spawn_fire(at, 1.0f, 0.5f, true, false, 0, 0.5f, bad), nullptr) << bad;
    }
}

// Lighting a live fire raises it to 0.20005, putting it out sets 0; false never clears the
// explosive flag; every call tells both peers the record's lit state.
TEST(ScriptFires, SetFireDataLightsPutsOutAndArmsButNeverDisarms)
{
    object_world w;
    c_object_record* fire = w.ops.spawn_fire(vx_mat4d(), 1.0f, 0.1f, true, false, 0, 0.5f, 1.0f);
    ASSERT_NE(fire, nullptr);
    fire->live_object = vx_make_owned<c_scene_object>();
    fire->live_object->fire_node = vx_make_shared<world_fire_node>();
    world_fire_node& node = *fire->live_object->fire_node;
    node.intensity = 0.1f;

    w.ops.set_fire_data(fire->id, true, false, nullptr);
    EXPECT_FLOAT_EQ(node.intensity, 0.20005f);
    EXPECT_FALSE(fire->is_explosion);
    bool lit = false;
    EXPECT_TRUE(w.ops.get_fire_data(fire->id, lit));
    EXPECT_TRUE(lit);

    w.ops.set_fire_data(fire->id, false, true, nullptr);
    EXPECT_EQ(node.intensity, 0.0f);
    EXPECT_FALSE(fire->is_fire_lit);
    EXPECT_TRUE(fire->is_explosion);
    EXPECT_EQ(fire->fire_magnitude, 0.0f);
    EXPECT_TRUE(w.ops.get_fire_data(fire->id, lit));
    EXPECT_FALSE(lit);

    w.ops.set_fire_data(fire->id, false, false, nullptr);
    EXPECT_TRUE(fire->is_explosion);
    for (fake_peer& peer : w.session.peers)
    {
        ASSERT_EQ(peer.events.size(), 3u);
        const auto& last = static_cast<const c_server_to_client_event_set_fire_lit&>(*peer.events[2]);
        EXPECT_EQ(last.object_id, fire->id);
        EXPECT_FALSE(last.is_lit);
    }
    // A fire that is only a record reports its own flag; an unknown id nothing.
    fire->live_object = vx_owned_ptr<c_scene_object>();
    fire->is_fire_lit = true;
    EXPECT_TRUE(w.ops.get_fire_data(fire->id, lit));
    EXPECT_TRUE(lit);
    w.clear_events();
    w.ops.set_fire_data(fire->id + 50, true, true, nullptr);
    EXPECT_TRUE(w.peer(0).events.empty());
    EXPECT_FALSE(w.ops.get_fire_data(fire->id + 50, lit));
}

// On the authority a creature sent to a place walks there from a fresh state; a client keeps only
// the target. The operation's own result is always false (the API asks whether the record exists).
TEST(CreatureMoveTarget, AuthorityResetsTheStateAClientOnlyTheTarget)
{
    for (const bool authority : {true, false})
    {
        object_world w;
        w.scene->objects.is_authority = authority;
        c_object_record& record = w.creature(28);
        c_scene_object_creature& creature = *record.live_object->as_creature();
        creature.state = creature_state_idle + 5;
        creature.attack_ticks = 9;
        creature.append_trail_point({});
        EXPECT_FALSE(w.ops.set_creature_move_target(record.id, {20.0, 1.0, 4.0}));
        EXPECT_EQ(creature.move_target, vx_vec3d(20.0, 1.0, 4.0));
        if (authority)
        {
            EXPECT_EQ(creature.state, creature_state_go_to_target);
            EXPECT_EQ(creature.previous_state, creature_state_idle + 5);
            EXPECT_EQ(creature.attack_ticks, 0);
            EXPECT_TRUE(creature.trail.empty());
        }
        else
        {
            EXPECT_EQ(creature.state, creature_state_idle + 5u);
            EXPECT_EQ(creature.attack_ticks, 9);
            EXPECT_EQ(creature.trail.size(), 1u);
        }
        const double nan = std::numeric_limits<double>::quiet_NaN();
        EXPECT_FALSE(w.ops.set_creature_move_target(record.id, {nan, 0.0, 0.0}));
        EXPECT_EQ(creature.move_target, vx_vec3d(20.0, 1.0, 4.0));
    }
}

// What blocks a seat request, with its text; every success queues request 12 for the next tick.
TEST(ScriptSeats, FailuresNameWhatIsMissing)
{
    object_world w;
    c_object_record& npc = w.character();
    // A record without a live object.
    c_object_record& stored = w.scene->objects.create_character_record(vx_mat4d(), {}, 1);
    const std::uint32_t unloaded = w.scene->vehicle_registry.add_record(vx_mat4d()).id;
    vx_string message;
    EXPECT_EQ(std::string(
                  w.ops.set_seated_by_name(message, w.requests, npc.id, unloaded, vx_string("Helm")).view()),
              "object or vehicle is null");
    EXPECT_EQ(std::string(message.view()), "object or vehicle is null");
    EXPECT_EQ(w.seat_by_name(stored.id, "Helm"), "object or vehicle is null");
    EXPECT_EQ(w.seat_by_name(npc.id + 100, "Helm"), "object or vehicle is null");
    EXPECT_EQ(w.seat_by_name(npc.id, "Horn"), "seat or character not found");
    EXPECT_EQ(w.seat_at(npc.id, {1, 0, 0}), "seat or character not found");
    EXPECT_TRUE(w.seat_requests().empty());
}

struct seat_case
{
    const char* what;
    // 0 a character, 1 a seatable creature, 2 a creature that is not seatable, 3 a dead seatable one.
    int who;
    std::int32_t seat_kind;
    bool by_name;
    // Who sits already: 0 nobody, 1 another character.
    int occupied;
    bool queued;
};

class ScriptSeatRules : public ::testing::TestWithParam<seat_case>
{
};

TEST_P(ScriptSeatRules, QueueTheServersOwnRequestWhenTheRulesAllow)
{
    object_world w;
    const seat_case& given = GetParam();
    w.helm.definition->seat_pose = given.seat_kind;
    c_object_record& other = w.character();
    if (given.occupied == 1)
        w.helm.occupant = other.live_object->as_character();
    c_object_record& seated = given.who == 0 ? w.character() : w.creature(creature_kind(given.who != 2));
    if (given.who == 3)
        seated.live_object->as_creature()->alive = false;
    const std::string text =
        given.by_name ? w.seat_by_name(seated.id, "Helm") : w.seat_at(seated.id, {0, 0, 0});
    EXPECT_EQ(text, given.queued ? "" : "seat or character not found") << given.what;
    const auto queued = w.seat_requests();
    ASSERT_EQ(queued.size(), given.queued ? 1u : 0u) << given.what;
    if (given.queued)
    {
        // The request's fields as a player's client fills them: who, the vehicle, the body, the voxel.
        EXPECT_EQ(queued[0].vehicle_id, seated.id);
        EXPECT_EQ(queued[0].body_index, w.raft_id);
        EXPECT_EQ(queued[0].seat_value, 0u);
        EXPECT_EQ(queued[0].voxel, vx_vec3i(0, 0, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptSeatRules,
    ::testing::Values(seat_case{"character by name", 0, 0, true, 0, true},
                      seat_case{"character at the voxel", 0, 0, false, 0, true},
                      seat_case{"character into a taken seat by name", 0, 0, true, 1, false},
                      seat_case{"character into a taken seat at the voxel", 0, 0, false, 1, false},
                      seat_case{"character into a kind-2 seat", 0, 2, true, 0, true},
                      seat_case{"seatable creature by name", 1, 0, true, 0, true},
                      seat_case{"seatable creature at the voxel", 1, 1, false, 0, true},
                      seat_case{"seatable creature into kind 5", 1, 5, true, 0, true},
                      seat_case{"creature into kind 2", 1, 2, true, 0, false},
                      seat_case{"creature into kind 4", 1, 4, false, 0, false},
                      seat_case{"creature that is not seatable", 2, 0, true, 0, false},
                      seat_case{"creature by name into a character's seat", 1, 0, true, 1, false},
                      seat_case{"creature at the voxel beside a character", 1, 0, false, 1, true},
                      seat_case{"dead creature into an empty kind-3 seat", 3, 3, true, 0, true},
                      seat_case{"dead creature into a kind-0 seat", 3, 0, true, 0, false},
                      seat_case{"dead creature into a taken kind-3 seat", 3, 3, false, 1, false}));

// Seat requests count against the add-on's spawns of the tick: the 65th is not queued.
TEST(ScriptSeatsBudget, SeatRequestsShareTheAddOnsSpawnsOfTheTick)
{
    object_world w;
    c_object_record& npc = w.character();
    w.ops.begin_script_tick();
    w.ops.api.calling_addon = "data/missions/seats";
    for (std::uint32_t i = 0; i < c_script_operators::object_spawns_per_tick + 1; ++i)
        (void)w.seat_by_name(npc.id, "Helm");
    EXPECT_EQ(w.seat_requests().size(), c_script_operators::object_spawns_per_tick);
    w.ops.api.calling_addon = "data/missions/other";
    EXPECT_EQ(w.seat_by_name(npc.id, "Helm"), "");
    w.ops.api.calling_addon = {};
}

// A moved record is indexed again at its new place; a live character goes with its bodies, stopped
// and freed; a creature is moved through its own placement. Values that are not finite move nothing.
TEST(ScriptObjectMoves, RecordsAndTheirLiveFormsMove)
{
    object_world w;
    c_object_record& npc = w.character();
    c_object_record& dog = w.creature(28);
    c_scene_object_character& character = *npc.live_object->as_character();
    character.velocity = {3.0f, 0.0f, 0.0f};
    character.logic_state.movement_input = 5;
    w.ops.set_object_transform(nullptr, npc.id, {40.0, 2.0, -7.0}, true);
    EXPECT_EQ(npc.position(), vx_vec3d(40.0, 2.0, -7.0));
    EXPECT_EQ(character.transform.translation(), vx_vec3d(40.0, 2.0, -7.0));
    EXPECT_EQ(character.velocity, vx_vec3());
    EXPECT_EQ(character.logic_state.movement_input, 0u);
    EXPECT_EQ(character.replicated_position.position, vx_vec3d(40.0, 2.0, -7.0));
    std::vector<c_object_record*> near;
    w.scene->objects.query_index({{39.0, 1.0, -8.0}, {41.0, 3.0, -6.0}}, near);
    EXPECT_NE(std::find(near.begin(), near.end(), &npc), near.end());
    std::vector<c_object_record*> left;
    w.scene->objects.query_index({{-1.0, -1.0, -1.0}, {1.0, 1.0, 1.0}}, left);
    EXPECT_EQ(std::find(left.begin(), left.end(), &npc), left.end()) << "its old box went with it";
    EXPECT_TRUE(w.scene->objects.is_indexed(npc));

    w.ops.set_object_transform(nullptr, dog.id, {-5.0, 1.0, 9.0}, false);
    EXPECT_EQ(dog.position(), vx_vec3d(-5.0, 1.0, 9.0));
    EXPECT_EQ(dog.live_object->get_position(), vx_vec3d(-5.0, 1.0, 9.0));

    const double inf = std::numeric_limits<double>::infinity();
    w.ops.set_object_transform(nullptr, dog.id, {inf, 1.0, 9.0}, false);
    EXPECT_EQ(dog.position(), vx_vec3d(-5.0, 1.0, 9.0));
}

// Equipment lies in the world holding its item: white, not active, its charge and uses.
TEST(ScriptEquipment, SpawnedEquipmentHoldsItsItem)
{
    object_world w;
    vx_mat4d at;
    at.set_translation({3.0, 1.0, 3.0});
    const c_object_record* made = w.ops.spawn_equipment(at, 78, 4, 0.25f);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->type, dynamic_object_type_equipment);
    EXPECT_EQ(made->item_data.item, 78);
    EXPECT_EQ(made->item_data.uses, 4);
    EXPECT_EQ(made->item_data.oxygen, 0.25f);
    EXPECT_FALSE(made->item_data.is_active);
    EXPECT_EQ(made->item_data.color, (vx_color{255, 255, 255, 255}));
    EXPECT_EQ(w.ops.spawn_equipment(at, 79, 4, 0.25f), nullptr);
    EXPECT_EQ(w.ops.spawn_equipment(at, -1, 4, 0.25f), nullptr);
    EXPECT_EQ(w.ops.spawn_equipment(at, 5, 4, nan_value), nullptr);
}

} // namespace

namespace
{

// Within one tick an instant despawn gives its place back at once (no count of the world); one
// flagged for discard still counts until it unloads.
TEST(ScriptSpawnCounts, AnInstantDespawnMakesRoomWithinTheTick)
{
    object_world w;
    w.ops.spawn_caps.per_addon = {2, 2, 2, 2, 2};
    w.ops.begin_script_tick();
    w.ops.api.calling_addon = "data/missions/counted";
    vx_mat4d at;
    at.set_translation({50.0, 1.0, 50.0});
    c_object_record* first = w.ops.spawn_character(at, 0);
    c_object_record* second = w.ops.spawn_character(at, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(w.ops.spawn_character(at, 0), nullptr);
    w.ops.despawn_object(first->id, false);
    EXPECT_EQ(w.ops.spawn_character(at, 0), nullptr);
    w.ops.despawn_object(second->id, true);
    EXPECT_NE(w.ops.spawn_character(at, 0), nullptr);
    EXPECT_EQ(w.ops.spawn_character(at, 0), nullptr);
    w.ops.api.calling_addon = {};
}

} // namespace
