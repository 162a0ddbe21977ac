// The rope manager: making ropes between hooks and to characters, the connection rules, and the
// life rules for vehicles that spawn, load, unload, are removed and are moved.

#include "world/objects/ropes/tests/rope_test_fixture.h"

#include <memory>
#include <string>

namespace
{

// One row: two hooks at a distance, the call's arguments and the rope expected from them.
struct create_case
{
    const char* name;
    double distance;
    // 0 asks for the default limit of 40 m; other values are both the limit and the new rope's
    // length.
    float max_length;
    std::uint32_t kind_a;
    std::uint32_t kind_b;
    std::uint32_t rope_type;
    bool made;
    float rope_length;
    bool winch;
};

// With no maximum the rope is as long as the gap, so 39 m gives 39. With one it takes the maximum,
// so a 10 m gap under 25 gives 25 and leaves slack.
TEST(RopeManager, CreateRopeByDistanceAndKind)
{
    const create_case cases[] = {
        {"39 m under the default 40", 39.0, 0.0f, 0, 0, 0, true, 39.0f, false},
        {"41 m over the default 40", 41.0, 0.0f, 0, 0, 0, false, 0.0f, false},
        {"a longer maximum is the length", 10.0, 25.0f, 0, 0, 0, true, 25.0f, false},
        {"45 m under a maximum of 50", 45.0, 50.0f, 1, 1, 1, true, 50.0f, false},
        {"a kind-3 hook makes a winch", 5.0, 0.0f, 3, 2, 2, true, 5.0f, true},
    };
    for (const create_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new fixture for each row keeps ropes and partners of one row out of the next.
        rope_fixture f;
        c_scene_vehicle& a = f.vehicle(1, {0.0, 10.0, 0.0});
        c_scene_vehicle& b = f.vehicle(2, {c.distance, 10.0, 0.0});
        auto& hook_a = f.hook(a, c.kind_a);
        auto& hook_b = f.hook(b, c.kind_b);
        rope_record* rope = f.ropes.create_rope(nullptr, &f.physics, &a, &hook_a, &b, &hook_b, c.rope_type,
                                                c.max_length, true);
        ASSERT_EQ(rope != nullptr, c.made);
        // A refusal must leave no trace: no record in the list and no partner on the hook.
        if (!c.made)
        {
            EXPECT_TRUE(f.ropes.active.empty());
            EXPECT_EQ(hook_a.partner, nullptr);
            continue;
        }
        ASSERT_EQ(f.ropes.active.size(), 1u);
        EXPECT_NEAR(rope->rope_length, c.rope_length, 1e-4f);
        EXPECT_EQ(rope->is_winch, c.winch);
        EXPECT_EQ(rope->rope_type, c.rope_type);
        EXPECT_NE(rope->physics_rope, nullptr);
        // The anchors keep the order of the arguments: the first vehicle and hook become end a,
        // the second end b.
        EXPECT_EQ(rope->anchor_a.vehicle_id, 1u);
        EXPECT_EQ(rope->anchor_b.vehicle_id, 2u);
        EXPECT_EQ(rope->anchor_a.component, &hook_a);
        EXPECT_EQ(hook_a.partner, &hook_b);
        EXPECT_EQ(hook_b.partner, &hook_a);
        // Only the first hook is the a side; the two partners point at each other.
        EXPECT_TRUE(hook_a.is_a_side);
        EXPECT_FALSE(hook_b.is_a_side);
        EXPECT_NEAR(hook_b.current_rope_length, c.rope_length, 1e-4f);
        // The hooks differ only in x, so the bounds are exactly as wide as the gap, with nothing
        // added for the rope's radius.
        EXPECT_NEAR(rope->bounds.max.x - rope->bounds.min.x, c.distance, 1e-9);
    }
}

// A hook has a single partner pointer, so a second rope on hook_a takes it away from the hook it
// was linked to before.
TEST(RopeManager, ANewRopeUnlinksTheHooksOldPartners)
{
    rope_fixture f;
    c_scene_vehicle& a = f.vehicle(1, {0.0, 10.0, 0.0});
    c_scene_vehicle& b = f.vehicle(2, {5.0, 10.0, 0.0});
    auto& hook_a = f.hook(a, 0);
    auto& old = f.hook(a, 0, {0, 0, 4});
    auto& hook_b = f.hook(b, 0);
    ASSERT_NE(f.ropes.create_rope(nullptr, &f.physics, &a, &hook_a, &a, &old, 0, 0.0f, true), nullptr);
    // Values are put on the old partner by hand, so that the checks below show them being cleared
    // and not merely never set.
    old.output_bool.value = true;
    old.fluid_port.flow = 0.5f;
    ASSERT_NE(f.ropes.create_rope(nullptr, &f.physics, &a, &hook_a, &b, &hook_b, 0, 0.0f, true), nullptr);
    EXPECT_EQ(old.partner, nullptr);
    EXPECT_FALSE(old.output_bool.value);
    EXPECT_EQ(old.fluid_port.flow, 0.0f);
    // Of the two linked hooks just the first one drives the fluid.
    EXPECT_TRUE(hook_a.drives_fluid);
    EXPECT_FALSE(hook_b.drives_fluid);
    EXPECT_EQ(hook_a.partner, &hook_b);
}

// One row, asked twice: once from hook a and once from a character in its place.
struct connect_case
{
    const char* name;
    std::uint32_t rope_type;
    std::uint32_t kind_a;
    std::uint32_t kind_b;
    // An active rope already ends on hook b (from a third hook).
    bool b_taken;
    double distance;
    bool expected;
    // Reported apart from the result, so a caller can tell a refusal for distance from one for
    // type or a taken hook.
    bool too_far;
};

// The rope type must fit the hook's kind, and kind 3 fits any type. A kind 0 hook takes several
// ropes, while a kind 1 hook that already has a hose refuses another. A maximum of 0 means 40 m
// here too, so 41 m is too far.
TEST(RopeManager, CanConnectHooksAndCharacters)
{
    const connect_case cases[] = {
        {"rope on plain hooks", 0, 0, 0, false, 10.0, true, false},
        {"a plain hook takes a second rope", 0, 0, 0, true, 10.0, true, false},
        {"a hose hook refuses a second hose", 1, 1, 1, true, 10.0, false, false},
        {"a free hose hook takes a hose", 1, 1, 1, false, 10.0, true, false},
        {"a kind-3 hook takes any type", 2, 3, 2, false, 10.0, true, false},
        {"wrong type", 1, 0, 0, false, 10.0, false, false},
        {"too far", 0, 0, 0, false, 41.0, false, true},
    };
    for (const connect_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        rope_fixture f;
        c_scene_vehicle& a = f.vehicle(1, {0.0, 10.0, 0.0});
        c_scene_vehicle& b = f.vehicle(2, {c.distance, 10.0, 0.0});
        auto& hook_a = f.hook(a, c.kind_a);
        auto& hook_b = f.hook(b, c.kind_b);
        // The third hook is made in each row but carries a rope only when b_taken is set; that
        // rope stays on vehicle b and leaves hook a free.
        auto& third = f.hook(b, c.kind_b, {0, 4, 0});
        if (c.b_taken)
        {
            ASSERT_NE(
                f.ropes.create_rope(nullptr, &f.physics, &b, &third, &b, &hook_b, c.rope_type, 0.0f, true),
                nullptr);
        }
        bool too_far = false;
        EXPECT_EQ(f.ropes.can_connect_hooks(c.rope_type, &hook_a, &hook_b, 0.0f, too_far), c.expected);
        EXPECT_EQ(too_far, c.too_far);

        // The same rules from a character standing where hook a is, to hook b.
        fixture_character character;
        // The character borrows the physics object of vehicle a's first body, which puts it at the
        // same distance from hook b.
        character.object = a.bodies.at(0)->physics_object;
        // Cleared again so that the second answer can't be read from the first call.
        too_far = false;
        EXPECT_EQ(f.ropes.can_connect_character(c.rope_type, &character, &hook_b, 0.0f, too_far), c.expected);
        EXPECT_EQ(too_far, c.too_far);
    }
}

// Three refusals that have nothing to do with distance or type: a hook with itself, a missing
// hook, and a pair that a rope already joins.
TEST(RopeManager, TheSameTwoHooksOrOneHookTwiceAreRefused)
{
    rope_fixture f;
    c_scene_vehicle& a = f.vehicle(1, {0.0, 10.0, 0.0});
    auto& hook_a = f.hook(a, 0);
    auto& hook_b = f.hook(a, 0, {4, 0, 0});
    bool too_far = false;
    EXPECT_FALSE(f.ropes.can_connect_hooks(0, &hook_a, &hook_a, 0.0f, too_far));
    EXPECT_FALSE(f.ropes.can_connect_hooks(0, &hook_a, nullptr, 0.0f, too_far));
    ASSERT_NE(f.ropes.create_rope(nullptr, &f.physics, &a, &hook_a, &a, &hook_b, 0, 0.0f, true), nullptr);
    // The rope was made from a to b; asking from b to a must find the same pair.
    EXPECT_FALSE(f.ropes.can_connect_hooks(0, &hook_b, &hook_a, 0.0f, too_far));
    // The result is an index into the active list, so 0 is a find and -1 means there is none.
    EXPECT_EQ(f.ropes.find_rope_by_hook(&hook_b), 0);
    EXPECT_EQ(f.ropes.find_rope_by_hook(nullptr), -1);
}

// A character rope links the record and the character both ways: held_by on the rope, held on the
// character. Removing the rope has to undo both, along with the hook's attached state.
TEST(RopeManager, ACharacterRopeOfLengthZeroAutoSpoolsAndLetsGoWhenRemoved)
{
    rope_fixture f;
    c_scene_vehicle& a = f.vehicle(1, {0.0, 10.0, 0.0});
    auto& hook = f.hook(a, 0);
    fixture_character character;
    character.object =
        f.physics.create_box({6.0, 10.0, 0.0}, vx_vec3(0.3f, 0.9f, 0.3f), 80.0f, 1, -1, false, true);
    character.peer_id = 12;

    // The character is 6 m away, so a length of 5 is refused; a length of 0 is accepted and turns
    // on auto_spool.
    EXPECT_EQ(f.ropes.create_rope_to_character(nullptr, &f.physics, &a, &hook, &character, 0, 5.0f), nullptr);
    rope_record* rope = f.ropes.create_rope_to_character(nullptr, &f.physics, &a, &hook, &character, 0, 0.0f);
    ASSERT_NE(rope, nullptr);
    EXPECT_TRUE(rope->auto_spool);
    EXPECT_EQ(rope->held_by, &character);
    EXPECT_EQ(rope->character_peer_id, 12u);
    // Vehicle id 0 marks the character end; the peer id tells whose it is.
    EXPECT_EQ(rope->anchor_b.vehicle_id, 0u);
    EXPECT_EQ(character.held, rope);
    EXPECT_EQ(character.action_state, rope_character::rope_carrying_state);
    EXPECT_NE(rope->physics_rope, nullptr);

    f.ropes.remove_rope(nullptr, &f.physics, rope);
    EXPECT_TRUE(f.ropes.active.empty());
    EXPECT_EQ(character.held, nullptr);
    EXPECT_FALSE(hook.is_attached);
}

// Two vehicles 10 m apart; vehicle 1 carries its own rope link between two hooks.
class rope_life_fixture : public rope_fixture
{
public:
    // Members are initialised in the order of their declaration: vehicles first, as the hooks are
    // placed on them, then own_a and own_b, whose definitions the kind test reaches as entries 0
    // and 1.
    rope_life_fixture()
        : one(vehicle(1, {0.0, 10.0, 0.0})), two(vehicle(2, {10.0, 10.0, 0.0})), own_a(hook(one, 0)),
          own_b(hook(one, 0, {8, 0, 0})), link_a(hook(one, 0, {0, 8, 0})), link_b(hook(two, 0))
    {
        // The link names its hooks by voxel position, not by pointer, so it has to match the
        // positions given above. The rope between link_a and link_b has no such entry, because it
        // is made at run time.
        c_vehicle_logic_node_link& link = one.logic_node_links.emplace_back();
        link.voxel_pos_0 = own_a.voxel_position;
        link.voxel_pos_1 = own_b.voxel_position;
        link.type = e_logic_node_type::rope;
    }

    // The own rope (inactive, from the spawn) and the link rope to vehicle 2 (active).
    void make_both()
    {
        // Spawning only makes the waiting record; loading then turns it into an active rope, so
        // the order matters.
        ropes.on_vehicle_spawned(nullptr, &physics, one);
        ropes.on_vehicle_loaded(nullptr, &physics, one);
        // A failed assertion here returns from make_both alone, and the calling test runs on.
        ASSERT_EQ(ropes.active.size(), 1u);
        ASSERT_NE(ropes.create_rope(nullptr, &physics, &one, &link_a, &two, &link_b, 0, 0.0f, true), nullptr);
    }

    c_scene_vehicle& one;
    c_scene_vehicle& two;
    c_scene_vehicle_component_rope_hook& own_a;
    c_scene_vehicle_component_rope_hook& own_b;
    c_scene_vehicle_component_rope_hook& link_a;
    c_scene_vehicle_component_rope_hook& link_b;
};

// A rope made from a vehicle's own link takes its type from the second hook's kind. If that is 3,
// the first hook's kind is used, and if both are 3 the type is 0.
TEST(RopeVehicleLife, SpawnedLinksBecomeWaitingRopesOfTheSecondHooksKind)
{
    struct kind_case
    {
        std::uint32_t kind_a;
        std::uint32_t kind_b;
        std::uint32_t type;
        bool winch;
    };
    // Kinds 2 and 3 give type 2, and a kind 3 hook at either end makes the rope a winch.
    const kind_case cases[] = {{0, 1, 1, false}, {2, 3, 2, true}, {3, 3, 0, true}};
    for (const kind_case& c : cases)
    {
        SCOPED_TRACE(c.kind_a * 10 + c.kind_b);
        rope_life_fixture f;
        // The kinds are changed before the spawn, since that is when the record gets its type.
        f.definitions.at(0)->logic_gate_subtype = c.kind_a;
        f.definitions.at(1)->logic_gate_subtype = c.kind_b;
        f.ropes.on_vehicle_spawned(nullptr, &f.physics, f.one);
        ASSERT_EQ(f.ropes.inactive.size(), 1u);
        EXPECT_TRUE(f.ropes.active.empty());
        const rope_record& rope = *f.ropes.inactive.at(0);
        EXPECT_EQ(rope.rope_type, c.type);
        EXPECT_EQ(rope.is_winch, c.winch);
        // A waiting rope has ids and voxel positions only, with no pointer to physics or to a
        // hook.
        EXPECT_EQ(rope.physics_rope, nullptr);
        EXPECT_EQ(rope.anchor_a.component, nullptr);
        // The hooks are 8 voxels apart, at 0.25 m a voxel.
        EXPECT_NEAR(rope.rope_length, 2.0f, 1e-5f);
    }
}

// A waiting rope comes back only when the vehicles at both of its ends are loaded, whichever of
// them arrives last.
TEST(RopeVehicleLife, LoadedActivatesRopesWhoseEndsAreAllLoaded)
{
    rope_life_fixture f;
    f.make_both();
    // Both ropes have an end on vehicle 1, so both leave the active list.
    f.ropes.on_vehicle_unloaded(nullptr, &f.physics, 1);
    ASSERT_EQ(f.ropes.inactive.size(), 2u);
    // No hook keeps a pointer into a vehicle that may now be freed.
    EXPECT_EQ(f.own_a.partner, nullptr);
    EXPECT_EQ(f.link_b.partner, nullptr);

    // Vehicle 2 is away: only the own rope comes back.
    f.lookup.loaded.erase(2);
    f.ropes.on_vehicle_loaded(nullptr, &f.physics, f.one);
    ASSERT_EQ(f.ropes.active.size(), 1u);
    // End b on vehicle 1 identifies the own rope; the link rope has vehicle 2 there.
    EXPECT_EQ(f.ropes.active.at(0)->anchor_b.vehicle_id, 1u);
    EXPECT_EQ(f.ropes.active.at(0)->anchor_a.component, &f.own_a);
    ASSERT_EQ(f.ropes.inactive.size(), 1u);

    // Vehicle 2 arrives: the link rope activates from its side.
    f.lookup.loaded[2] = &f.two;
    f.ropes.on_vehicle_loaded(nullptr, &f.physics, f.two);
    ASSERT_EQ(f.ropes.active.size(), 2u);
    EXPECT_TRUE(f.ropes.inactive.empty());
    // The rope activated last stands behind the one already active, hence index 1.
    EXPECT_EQ(f.ropes.active.at(1)->anchor_b.component, &f.link_b);
    EXPECT_NE(f.ropes.active.at(1)->physics_rope, nullptr);
}

// A rope held by a character has no second vehicle to wait for, so it is removed. The ropes
// between vehicle hooks are parked as inactive records, from which they can be activated again.
TEST(RopeVehicleLife, UnloadedRemovesHeldRopesAndDeactivatesTheRest)
{
    rope_life_fixture f;
    f.make_both();
    fixture_character character;
    character.object =
        f.physics.create_box({3.0, 10.0, 0.0}, vx_vec3(0.3f, 0.9f, 0.3f), 80.0f, 1, -1, false, true);
    // own_a already carries the vehicle's own rope; a plain hook takes this one as well.
    ASSERT_NE(f.ropes.create_rope_to_character(nullptr, &f.physics, &f.one, &f.own_a, &character, 0, 0.0f),
              nullptr);
    ASSERT_EQ(f.ropes.active.size(), 3u);

    f.ropes.on_vehicle_unloaded(nullptr, &f.physics, 1);
    EXPECT_TRUE(f.ropes.active.empty());
    ASSERT_EQ(f.ropes.inactive.size(), 2u);
    EXPECT_EQ(character.held, nullptr);
    for (const vx_owned_ptr<rope_record>& rope : f.ropes.inactive)
    {
        EXPECT_EQ(rope->physics_rope, nullptr);
        EXPECT_EQ(rope->anchor_a.component, nullptr);
        EXPECT_EQ(rope->anchor_b.component, nullptr);
        // The stored vertex positions no longer count, so the first mesh after the rope returns
        // has zero motion instead of a jump.
        EXPECT_FALSE(rope->previous_positions_valid);
    }
}

// Removal, unlike unloading, parks nothing: active ropes and plain waiting ones with an end on the
// vehicle go. A waiting rope with is_deferred_spawn set stays, though it names the vehicle too.
TEST(RopeVehicleLife, RemovedKeepsOnlyWaitingScriptRopes)
{
    rope_life_fixture f;
    f.make_both();
    // A script rope waiting for vehicles 1 and 3, and a plain one waiting for 1 and 4.
    rope_record& script = *f.ropes.inactive.push_back(vx_make_owned<rope_record>());
    script.anchor_a.vehicle_id = 1;
    script.anchor_b.vehicle_id = 3;
    script.is_deferred_spawn = true;
    rope_record& waiting = *f.ropes.inactive.push_back(vx_make_owned<rope_record>());
    // Vehicle 1 is at end b here and at end a in the script rope, so a match at either end is
    // covered.
    waiting.anchor_a.vehicle_id = 4;
    waiting.anchor_b.vehicle_id = 1;

    f.ropes.on_vehicle_removed(nullptr, &f.physics, 1);
    EXPECT_TRUE(f.ropes.active.empty());
    ASSERT_EQ(f.ropes.inactive.size(), 1u);
    EXPECT_EQ(f.ropes.inactive.at(0).get(), &script);
    // Vehicle 2 stays in the world, so its hook must not keep pointing at a hook of the removed
    // vehicle.
    EXPECT_EQ(f.link_b.partner, nullptr);
    EXPECT_FALSE(f.link_b.is_attached);
}

// A teleport would stretch a rope to another vehicle, so that rope ends. The vehicle's own rope
// moves with it: the authority parks it until the next load, and elsewhere it simply stays active.
TEST(RopeVehicleLife, TeleportedEndsLinkRopesAndParksOwnRopesOnTheAuthority)
{
    for (const bool authority : {true, false})
    {
        SCOPED_TRACE(authority);
        rope_life_fixture f;
        f.ropes.is_authority = authority;
        f.make_both();
        f.ropes.on_vehicle_teleported(nullptr, &f.physics, 1);
        // The link rope is gone either way; the own rope waits on the authority only.
        EXPECT_EQ(f.ropes.active.size(), authority ? 0u : 1u);
        EXPECT_EQ(f.ropes.inactive.size(), authority ? 1u : 0u);
        EXPECT_EQ(f.link_b.partner, nullptr);
        // It comes back at the vehicle's next attach.
        f.ropes.on_vehicle_loaded(nullptr, &f.physics, f.one);
        // One active rope in both runs: the authority brings back the parked one, and the other
        // side must not gain a second.
        EXPECT_EQ(f.ropes.active.size(), 1u);
    }
}

// Bounds are gathered from ropes that join the vehicle to a different one, active or waiting.
// Ropes with both ends on the same vehicle don't count.
TEST(RopeVehicleLife, LinkBoundsCoverBothListsAndExternalRopesGo)
{
    c_scene_ropes ropes;
    const auto add = [&](rope_list& list, std::uint32_t a, std::uint32_t b, double from, double to)
    {
        rope_record& rope = *list.push_back(vx_make_owned<rope_record>());
        rope.anchor_a.vehicle_id = a;
        rope.anchor_b.vehicle_id = b;
        rope.bounds = {{from, 0.0, 0.0}, {to, 1.0, 1.0}};
    };
    // Seen from vehicle 1, the first two ropes span -5 to 10. The third is its own rope and the
    // fourth has a NaN bound; taking either in would push the maximum to 200 or 500.
    add(ropes.active, 1, 2, 0.0, 10.0);
    add(ropes.inactive, 3, 1, -5.0, 2.0);
    add(ropes.active, 1, 1, 100.0, 200.0);
    add(ropes.inactive, 1, 5, std::numeric_limits<double>::quiet_NaN(), 500.0);
    vx_aabbd box({7.0, 7.0, 7.0}, {8.0, 8.0, 8.0});
    ASSERT_TRUE(ropes.get_vehicle_link_bounds(box, 1));
    EXPECT_EQ(box.min.x, -5.0);
    EXPECT_EQ(box.max.x, 10.0);
    const vx_aabbd untouched({7.0, 7.0, 7.0}, {8.0, 8.0, 8.0});
    box = untouched;
    // Vehicle 9 has no rope: the call returns false and must leave the caller's box alone.
    EXPECT_FALSE(ropes.get_vehicle_link_bounds(box, 9));
    EXPECT_EQ(box, untouched);

    // The same test of two different vehicles decides here, on both lists, so just the rope from 1
    // to 1 is left. These records have no physics rope, so the test passes no scene.
    ropes.remove_external_ropes(nullptr, nullptr, 1);
    ASSERT_EQ(ropes.active.size(), 1u);
    EXPECT_EQ(ropes.active.at(0)->anchor_b.vehicle_id, 1u);
    EXPECT_TRUE(ropes.inactive.empty());
}

// Two separate limits: the ropes made from one vehicle's links, and the ropes in the whole world.
TEST(RopeVehicleLife, CapsStopRopeFloods)
{
    rope_fixture f;
    c_scene_vehicle& v = f.vehicle(1, {0.0, 10.0, 0.0});
    // 70 links between 140 hooks on one vehicle: 64 ropes are made.
    for (std::int32_t i = 0; i < 70; ++i)
    {
        auto& a = f.hook(v, 0, {i, 0, 0});
        auto& b = f.hook(v, 0, {i, 2, 0});
        c_vehicle_logic_node_link& link = v.logic_node_links.emplace_back();
        link.voxel_pos_0 = a.voxel_position;
        link.voxel_pos_1 = b.voxel_position;
        link.type = e_logic_node_type::rope;
    }
    // The links past the limit are skipped, and the ropes made before them stay.
    f.ropes.on_vehicle_spawned(nullptr, &f.physics, v);
    EXPECT_EQ(f.ropes.inactive.size(), c_scene_ropes::max_vehicle_link_ropes);

    // The world is full: no further rope is made.
    while (f.ropes.inactive.size() < c_scene_ropes::max_ropes)
        f.ropes.inactive.push_back(vx_make_owned<rope_record>());
    // Two unused hooks close together, so nothing but the full world can refuse this rope. The
    // active list is empty, which shows that waiting ropes count towards the limit.
    auto& c = f.hook(v, 0, {0, 6, 0});
    auto& d = f.hook(v, 0, {2, 6, 0});
    EXPECT_EQ(f.ropes.create_rope(nullptr, &f.physics, &v, &c, &v, &d, 0, 0.0f, true), nullptr);
    EXPECT_EQ(f.ropes.inactive.size(), c_scene_ropes::max_ropes);
    EXPECT_TRUE(f.ropes.active.empty());
}

} // namespace
