// A vehicle entering and leaving the scene over fixture components: registries, wires, couplings,
// transponders, door seals, drill rods and the lists it joins, and that every list and physics count
// is back where it was after it leaves.

#include "engine/physics/vx_physics_commands_constraints.h"
#include "engine/physics/vx_physics_commands_create.h"
#include "engine/physics/vx_physics_commands_state.h"
#include "engine/physics/vx_physics_registry.h"
#include "net/messages/client_to_server_requests.h"
#include "vehicle/components/c_scene_vehicle_component_connector.h"
#include "vehicle/components/c_scene_vehicle_component_handle.h"
#include "vehicle/components/c_scene_vehicle_component_oil_rig.h"
#include "vehicle/components/c_scene_vehicle_component_rx.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "vehicle/components/c_scene_vehicle_component_steam.h"
#include "vehicle/components/c_scene_vehicle_component_weapon.h"
#include "vehicle/components/component_factory.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/queued_physics_commands.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "world/environment/c_world_layers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{

// Each callback appends a word to one shared list, so a test can compare the whole sequence of
// calls with one expected vector. The words are the test's own: spawned is "create", loaded is
// "attach", unloaded is "detach" and removed is "remove".
class recording_ropes final : public c_scene_ropes_base
{
public:
    void on_vehicle_spawned(c_resource_manager_deferred*, vx_physics_scene*, c_scene_vehicle&) override
    {
        calls.push_back("create");
    }
    void on_vehicle_loaded(c_resource_manager_deferred*, vx_physics_scene*, c_scene_vehicle&) override
    {
        calls.push_back("attach");
    }
    void on_vehicle_unloaded(c_resource_manager_deferred*, vx_physics_scene*, std::uint32_t) override
    {
        calls.push_back("detach");
    }
    void on_vehicle_removed(c_resource_manager_deferred*, vx_physics_scene*, std::uint32_t) override
    {
        calls.push_back("remove");
    }
    // Reports no bounds and leaves the output box as the caller passed it.
    bool get_vehicle_link_bounds(vx_aabbd&, std::uint32_t) override { return false; }
    // Not recorded, so a teleport leaves no trace in the list of calls.
    void on_vehicle_teleported(c_resource_manager_deferred*, vx_physics_scene*, std::uint32_t) override {}
    std::vector<std::string> calls;
};

// Takes ownership of every request pushed and keeps it, so a test can still read the fields after
// attach has returned.
class recording_requests final : public vehicle_request_queue
{
public:
    void push(std::unique_ptr<c_client_to_server_request> request) override
    {
        pushed.push_back(std::move(request));
    }
    std::vector<std::unique_ptr<c_client_to_server_request>> pushed;
};

class fixed_ambient final : public vehicle_ambient_temperature
{
public:
    // The same value at any position. It differs from the 20 degrees the spawn test expects after
    // a reload, which shows whether a part took its temperature from here.
    [[nodiscard]] float temperature_at(const vx_vec3d&) const override { return 31.0f; }
};

class listed_drill_rods final : public vehicle_drill_rod_strings
{
public:
    // Finds no string near any position, so a rig can only come by its string through string_count
    // and string_at.
    void gather(const vx_vec3d&, double, vx_ring_array<vehicle_drill_rod_string*>& out) override
    {
        out.clear_keeping_storage();
    }
    [[nodiscard]] std::uint32_t string_count() const override
    {
        return static_cast<std::uint32_t>(list.size());
    }
    // An index at or past string_count makes the vector throw rather than return null.
    [[nodiscard]] vehicle_drill_rod_string* string_at(std::uint32_t i) override { return list.at(i).get(); }
    // A string with a body and the one entry.
    vehicle_drill_rod_string& add(vx_physics_scene& physics, const drill_rod_vehicle_constraint& entry)
    {
        // The strings are held by pointer, so a reference returned by an earlier add stays valid
        // while the list grows.
        auto& string = *list.emplace_back(std::make_unique<vehicle_drill_rod_string>());
        string.body = physics.create_box({0.0, 0.0, 0.0}, {0.1f, 0.1f, 5.0f}, 600.0f, 0, 0, false, false);
        string.vehicle_constraints.push_back(entry);
        return string;
    }
    std::vector<std::unique_ptr<vehicle_drill_rod_string>> list;
};

// A vehicle of fixture bodies (body i has unique id i + 1; each component is one solid voxel, so
// every body with a component gets a compound of its pieces) and the scene it enters.
class attach_fixture
{
public:
    // The links hold plain pointers to the fixture's own members, so they are good only as long as
    // this object stays where it is. The default id 7 is the number the tests compare against.
    explicit attach_fixture(std::uint32_t vehicle_id = 7) : vehicle(vx_mat4d())
    {
        vehicle.vehicle_id = vehicle_id;
        links.physics = &physics;
        links.container_lists = {&connectors, &belt_weapons, &docking_doors, &nuclear_components};
        links.ladders = &ladders;
        links.radio_links = &radio_links;
        links.layers = &layers;
        links.ropes = &ropes;
        links.requests = &requests;
        links.ambient = &ambient;
        links.drill_rods = &drill_rods;
    }

    // Definitions are held by pointer as well: a test can define several and go on using the first
    // reference after the vector has grown.
    c_component_definition& define(std::int32_t type, std::uint32_t flags = 0)
    {
        definitions.push_back(
            std::make_unique<c_component_definition>(component_definition_builder(type, flags).take()));
        definitions.back()->voxels.emplace_back().flags = 1;
        return *definitions.back();
    }

    // Makes the body on first use together with any missing ones before it. On an empty vehicle
    // body(1) adds two bodies, index 0 with unique id 1 and index 1 with unique id 2.
    c_scene_vehicle_body& body(std::uint32_t index)
    {
        while (vehicle.bodies.size() <= index)
        {
            auto added =
                vx_make_owned<c_scene_vehicle_body>(static_cast<std::int32_t>(vehicle.bodies.size() + 1));
            added->voxel_count = 1;
            vehicle.bodies.push_back(std::move(added));
        }
        return *vehicle.bodies.at(index);
    }

    // Builds a component as far as attach needs it: definition first, then position and ports,
    // then the body. T has to be a class that the factory's component for this definition type can
    // be cast to.
    template <typename T = c_scene_vehicle_component_base>
    T& place(std::uint32_t body_index, c_component_definition& definition, const vx_vec3i& position = {})
    {
        std::unique_ptr<c_scene_vehicle_component_base> component =
            create_component_by_type(static_cast<std::uint32_t>(definition.type));
        component->set_definition(&definition);
        component->voxel_position = position;
        component->bind_ports();
        // Only components with a dynamic base register ports; the rest are added to the body
        // without this step.
        if (auto* dynamic = component->as_dynamic_base())
            dynamic->register_ports();
        // Taken before the unique_ptr is handed to the body, because the local pointer can no
        // longer be relied on to lead to the component afterwards.
        T* placed = dynamic_cast<T*>(component.get());
        EXPECT_TRUE(body(body_index).add_component(component));
        return *placed;
    }

    // Declared first and so destroyed last: the components keep pointers to these definitions.
    std::vector<std::unique_ptr<c_component_definition>> definitions;
    vx_physics_scene physics;
    vehicle_component_list connectors;
    vehicle_component_list belt_weapons;
    vehicle_component_list docking_doors;
    vehicle_component_list nuclear_components;
    vx_ring_array<ladder_segment*> ladders;
    vx_ring_array<link_endpoint*> radio_links;
    c_world_layers layers;
    recording_ropes ropes;
    recording_requests requests;
    fixed_ambient ambient;
    listed_drill_rods drill_rods;
    vehicle_scene_links links;
    // Declared last and so destroyed first, while the definitions, the physics scene and the lists
    // that its links point to still exist.
    c_scene_vehicle vehicle;
};

// Serves as both ends of a wire. The tests give it one output or one input node through its
// definition, so logic slot 0 is the slot under test.
constexpr std::int32_t handle_type = 22;

// One wire between body 0 and body 1. The groups hold one number for each body, or nothing at all
// for a vehicle without group numbers.
struct link_case
{
    const char* name;
    std::vector<std::uint32_t> groups;
    e_logic_node_type type;
    bool joined;
};

// Both ends lie on different bodies in every case, so the group numbers and the node type alone
// decide whether the wire is joined.
TEST(SceneVehicleAttach, WiresJoinWithinOneBodyGroupAndOfSignalTypesOnly)
{
    const link_case cases[] = {
        {"same group", {0, 0}, e_logic_node_type::number, true},
        {"no group numbers", {}, e_logic_node_type::number, true},
        {"groups differ", {0, 1}, e_logic_node_type::number, false},
        {"fluid link", {0, 0}, e_logic_node_type::fluid, false},
    };
    for (const link_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        attach_fixture fixture;
        c_component_definition& sender = fixture.define(handle_type);
        component_definition_builder::add_logic_node(sender, {0, 0, 0}, e_logic_node_mode::output, c.type);
        c_component_definition& receiver = fixture.define(handle_type);
        component_definition_builder::add_logic_node(receiver, {0, 0, 0}, e_logic_node_mode::input, c.type);
        auto& from = fixture.place(0, sender, {0, 0, 0});
        auto& to = fixture.place(1, receiver, {0, 0, 2});
        // With no groups in the case the count becomes 0 and the loop below writes nothing. Such a
        // vehicle counts as one group, and its wire is still expected to join.
        fixture.vehicle.body_group_index.set_count(static_cast<std::uint32_t>(c.groups.size()));
        for (std::uint32_t i = 0; i < c.groups.size(); ++i)
            fixture.vehicle.body_group_index.at(i) = c.groups[i];
        // The reference is read again after attach, which works because no further link is added
        // to the array.
        c_vehicle_logic_node_link& link = fixture.vehicle.logic_node_links.emplace_back();
        // A link names its ends by voxel position only: the first is the sender's on body 0, the
        // second the receiver's on body 1. Attach has to find the components and their ports from
        // these.
        link.voxel_pos_0 = {0, 0, 0};
        link.voxel_pos_1 = {0, 0, 2};
        link.type = c.type;
        fixture.vehicle.attach_to_scene(fixture.links);
        if (c.joined)
        {
            // Asserted first, because two null pointers would also pass the equality checks below.
            ASSERT_NE(link.port_0, nullptr);
            EXPECT_EQ(link.port_0, from.as_dynamic_base()->get_logic_slot(0));
            EXPECT_EQ(link.port_1, to.as_dynamic_base()->get_logic_slot(0));
        }
        else
        {
            // A refused wire leaves both ends null, not only the one that could not be joined.
            EXPECT_EQ(link.port_0, nullptr);
            EXPECT_EQ(link.port_1, nullptr);
        }
        fixture.vehicle.detach_from_scene(fixture.links);
    }
}

TEST(SceneVehicleAttach, GunnerSeatLinksTheLastWeaponOfItsName)
{
    // A seat with a name and an ai_type, tried against the same three weapons each time.
    struct seat_case
    {
        const char* name;
        const char* seat_name;
        std::int32_t ai_type;
        // Index among the three weapons (unnamed, "Bow", "Bow" on body 1), -1 none.
        std::int32_t linked;
    };
    // The first case shows that an empty seat name does not match the unnamed weapon. "Bo" shows
    // that a prefix is not enough, and the last case that a matching name does nothing when
    // ai_type is 0 instead of 4.
    const seat_case cases[] = {
        {"empty name", "", 4, -1},
        {"last of two", "Bow", 4, 2},
        {"same bytes only", "Bo", 4, -1},
        {"not a gunner", "Bow", 0, -1},
    };
    for (const seat_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        attach_fixture fixture;
        auto& seat = fixture.place<c_scene_vehicle_component_seat>(0, fixture.define(1), {0, 0, 0});
        seat.custom_name = vx_string(c.seat_name);
        seat.ai_type = c.ai_type;
        c_component_definition& weapon = fixture.define(44);
        // The two weapons named "Bow" sit on different bodies, so a search that stopped at the
        // seat's own body would give index 1 where index 2 is expected.
        std::vector<c_scene_vehicle_component_base*> weapons{&fixture.place(0, weapon, {1, 0, 0}),
                                                             &fixture.place(0, weapon, {2, 0, 0}),
                                                             &fixture.place(1, weapon, {0, 0, 0})};
        weapons[1]->as_dynamic_base()->custom_name = vx_string("Bow");
        weapons[2]->as_dynamic_base()->custom_name = vx_string("Bow");
        fixture.vehicle.attach_to_scene(fixture.links);
        EXPECT_EQ(seat.linked_weapon, c.linked < 0 ? nullptr : weapons[static_cast<std::size_t>(c.linked)]);
        // Attach writes the vehicle's id into the seat; 7 is the fixture's default.
        EXPECT_EQ(seat.vehicle_id, 7u);
        ASSERT_EQ(fixture.vehicle.seats.size(), 1u);
        ASSERT_EQ(fixture.vehicle.weapons.size(), 3u);
        // The vehicle's weapon list follows body order, and each entry carries the index of its
        // body: the third weapon is the one on body 1.
        EXPECT_EQ(fixture.vehicle.weapons.at(2).body_index, 1u);
        fixture.vehicle.detach_from_scene(fixture.links);
        EXPECT_TRUE(fixture.vehicle.seats.empty());
    }
}

// The plan made off the tick thread is what attach uses, unless the vehicle changed after it:
// then attach works it out again, so nothing it holds of a removed part is followed.
TEST(SceneVehicleAttach, APlanMadeBeforeAnEditIsMadeAgain)
{
    // The one change made between preparing the plan and attaching.
    enum class e_edit
    {
        none,
        weapon_removed,
        wire_end_removed,
        weapon_added,
    };
    struct plan_case
    {
        const char* name;
        e_edit edit;
        // Index among the weapons ("Bow" on body 0, "Bow" on body 1, then the one added), -1 none.
        std::int32_t linked;
        bool wire_joined;
    };
    // Two weapons bear the seat's name and the last one wins, so the unchanged vehicle links index
    // 1. Removing that one falls back to index 0, and adding a third on body 1 moves the link to
    // index 2. Losing the wire's end leaves the weapon link at 1 but the wire open.
    const plan_case cases[] = {
        {"unchanged", e_edit::none, 1, true},
        {"linked weapon removed", e_edit::weapon_removed, 0, true},
        {"wire end removed", e_edit::wire_end_removed, 1, false},
        {"weapon of the name added", e_edit::weapon_added, 2, true},
    };
    for (const plan_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        attach_fixture fixture;
        auto& seat = fixture.place<c_scene_vehicle_component_seat>(0, fixture.define(1), {0, 0, 0});
        seat.custom_name = vx_string("Bow");
        seat.ai_type = 4;
        c_component_definition& weapon = fixture.define(44);
        std::vector<c_scene_vehicle_component_base*> weapons{&fixture.place(0, weapon, {1, 0, 0}),
                                                             &fixture.place(1, weapon, {0, 0, 1})};
        c_component_definition& sender = fixture.define(handle_type);
        component_definition_builder::add_logic_node(sender, {0, 0, 0}, e_logic_node_mode::output,
                                                     e_logic_node_type::number);
        c_component_definition& receiver = fixture.define(handle_type);
        component_definition_builder::add_logic_node(receiver, {0, 0, 0}, e_logic_node_mode::input,
                                                     e_logic_node_type::number);
        fixture.place(0, sender, {0, 0, 3});
        auto* to = &fixture.place(1, receiver, {0, 0, 4});
        c_vehicle_logic_node_link& link = fixture.vehicle.logic_node_links.emplace_back();
        link.voxel_pos_0 = {0, 0, 3};
        link.voxel_pos_1 = {0, 0, 4};
        link.type = e_logic_node_type::number;
        // The names are set before the plan is made, so the plan already holds a link from the
        // seat to weapon 1. That makes the later removal a real test of a stale pointer.
        for (c_scene_vehicle_component_base* named : weapons)
            named->as_dynamic_base()->custom_name = vx_string("Bow");

        // Makes the plan without attaching. It has to be present here, or the edits below would
        // not test a plan that has gone out of date.
        fixture.vehicle.prepare_attach();
        ASSERT_TRUE(fixture.vehicle.has_attach_plan());
        switch (c.edit)
        {
        case e_edit::none:
            break;
        case e_edit::weapon_removed:
            // weapons[1] must not be followed from here on; the checks for this case use index 0
            // only.
            EXPECT_TRUE(fixture.body(1).remove_component(weapons[1]));
            break;
        case e_edit::wire_end_removed:
            EXPECT_TRUE(fixture.body(1).remove_component(to));
            // Cleared so that the check on port_1 expects null instead of asking a removed
            // component for its slot.
            to = nullptr;
            break;
        case e_edit::weapon_added:
            // Placed after the plan was made, so only a plan worked out again can know of it.
            weapons.push_back(&fixture.place(1, weapon, {0, 0, 2}));
            weapons.back()->as_dynamic_base()->custom_name = vx_string("Bow");
            break;
        }
        fixture.vehicle.attach_to_scene(fixture.links);
        // Attach uses the plan up whether it was still good or had to be made again.
        EXPECT_FALSE(fixture.vehicle.has_attach_plan());
        EXPECT_EQ(seat.linked_weapon, weapons[static_cast<std::size_t>(c.linked)]);
        // The weapon list has to match the edited vehicle: 1 after the removal, 3 after the
        // addition, and 2 when no weapon was touched.
        EXPECT_EQ(fixture.vehicle.weapons.size(), c.edit == e_edit::weapon_removed ? 1u
                                                  : c.edit == e_edit::weapon_added ? 3u
                                                                                   : 2u);
        EXPECT_EQ(link.port_1, to != nullptr ? to->as_dynamic_base()->get_logic_slot(0) : nullptr);
        EXPECT_EQ(link.port_0 != nullptr && link.port_1 != nullptr, c.wire_joined);
        fixture.vehicle.detach_from_scene(fixture.links);
        EXPECT_TRUE(fixture.vehicle.weapons.empty());
    }
}

// What attach should do for one pairing of role and spawn kind. rod_joins is only compared with
// zero, so it works as a yes or no.
struct spawn_case
{
    const char* name;
    bool authority;
    bool first_spawn;
    std::size_t requests;
    float temperature;
    std::uint32_t rod_joins;
    std::vector<std::string> ropes;
};

// The same rig and steam part go through all four pairings. The two flags act separately: the
// first spawn decides the temperature and the rope calls, the role decides whether the rig is
// linked to its string, and a request needs both the authority and a first spawn.
TEST(SceneVehicleAttach, FirstSpawnAndReloadOnTheAuthorityAndOnAClient)
{
    const spawn_case cases[] = {
        {"authority, first spawn", true, true, 1, 31.0f, 0, {"remove", "create", "attach"}},
        {"authority, reload", true, false, 0, 20.0f, 0, {"attach"}},
        {"client, first spawn", false, true, 0, 31.0f, 1, {"remove", "create", "attach"}},
        {"client, reload", false, false, 0, 20.0f, 1, {"attach"}},
    };
    for (const spawn_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        attach_fixture fixture;
        c_component_definition& rig_definition = fixture.define(59);
        rig_definition.oil_component_type = 2;
        auto& rig = fixture.place<c_scene_vehicle_component_oil_rig>(1, rig_definition, {0, 1, 0});
        // Set in all four cases, although only the authority's first spawn is expected to push a
        // request.
        rig.spawn_rod = true;
        auto& steam = fixture.place<c_scene_vehicle_component_steam>(0, fixture.define(53), {0, 0, 0});
        // Strings tied to this vehicle's body 2 (index 1), to another body and to another vehicle.
        vehicle_drill_rod_string& own =
            fixture.drill_rods.add(fixture.physics, {{0, 1, 0}, 7, 2, true, true, nullptr});
        (void)fixture.drill_rods.add(fixture.physics, {{0, 1, 0}, 7, 9, false, true, nullptr});
        (void)fixture.drill_rods.add(fixture.physics, {{0, 1, 0}, 8, 2, false, true, nullptr});
        fixture.links.is_authority = c.authority;
        fixture.links.is_first_spawn = c.first_spawn;
        fixture.vehicle.attach_to_scene(fixture.links);
        ASSERT_EQ(fixture.requests.pushed.size(), c.requests);
        if (c.requests != 0)
        {
            // The cast relies on the case expecting this kind of request and no other; the type
            // number is checked right after it.
            const auto& request = static_cast<const c_client_to_server_request_spawn_drill_rod_storage&>(
                *fixture.requests.pushed[0]);
            EXPECT_EQ(request.type, 104u);
            EXPECT_EQ(request.vehicle_id, 7u);
            // This is the body's unique id, not its place in the array: the rig is on index 1,
            // which has id 2.
            EXPECT_EQ(request.body_index, 2u);
            EXPECT_EQ(request.voxel, (vx_vec3i{0, 1, 0}));
        }
        EXPECT_FLOAT_EQ(steam.temperature, c.temperature);
        // A client links its rig to the string that names it, with the entry's invert flag.
        EXPECT_EQ(rig.held == &own, c.rod_joins != 0);
        EXPECT_EQ(rig.held_invert, c.rod_joins != 0);
        // The link goes both ways: the rig holds the string, and the string's entry points back to
        // the rig.
        EXPECT_EQ(own.vehicle_constraints.at(0).component == &rig, c.rod_joins != 0);
        // Holds for all four cases, so attach links the client's rig without giving it a fixed
        // constraint.
        EXPECT_EQ(rig.fixed_constraint, nullptr);
        // Compared before the detach, which can add calls of its own to the same list.
        EXPECT_EQ(fixture.ropes.calls, c.ropes);
        fixture.vehicle.detach_from_scene(fixture.links);
    }
}

// Attach clears out transponder records that already bear the vehicle's id and keeps those of
// others in their order.
TEST(SceneVehicleAttach, AdjacentTranspondersOfTheVehicleAllGo)
{
    attach_fixture fixture;
    fixture.body(0);
    // Records with id 7 stand in pairs at the start and in the middle and alone at the end. A loop
    // that steps on after erasing index 0 would skip the second 7, which has just moved into that
    // place.
    const std::uint32_t owners[] = {7, 7, 3, 7, 7, 5, 7};
    vx_shared_ptr<transponder_record> kept_elsewhere;
    for (const std::uint32_t owner : owners)
    {
        auto record = vx_make_shared<transponder_record>();
        record->vehicle_global_id = owner;
        // Keeps a second reference to the first record of vehicle 7, so removal from the layer
        // list must not be the end of the record.
        if (owner == 7 && !kept_elsewhere)
            kept_elsewhere = record;
        fixture.layers.transponders.push_back(std::move(record));
    }
    fixture.vehicle.attach_to_scene(fixture.links);
    ASSERT_EQ(fixture.layers.transponders.size(), 2u);
    EXPECT_EQ(fixture.layers.transponders.at(0)->vehicle_global_id, 3u);
    EXPECT_EQ(fixture.layers.transponders.at(1)->vehicle_global_id, 5u);
    // Another holder keeps its record alive.
    EXPECT_EQ(kept_elsewhere->vehicle_global_id, 7u);
    fixture.vehicle.detach_from_scene(fixture.links);
}

// Two vehicles are coupled and one leaves. Both partner pointers must be cleared, while the
// connector of the vehicle that stays remains in the list.
TEST(SceneVehicleDetach, ConnectedPartnerIsWokenAndKeepsItsEntry)
{
    attach_fixture fixture;
    c_component_definition& connector = fixture.define(17);
    auto& own = fixture.place<c_scene_vehicle_component_connector>(0, connector);
    // Declared after the fixture and so destroyed before it, while the physics scene and the lists
    // it was attached to still exist. It is built by hand because the fixture's helpers fill only
    // the fixture's own vehicle.
    c_scene_vehicle other{vx_mat4d()};
    other.vehicle_id = 8;
    auto other_body = vx_make_owned<c_scene_vehicle_body>(1);
    other_body->voxel_count = 1;
    std::unique_ptr<c_scene_vehicle_component_base> made = create_component_by_type(17);
    made->set_definition(&connector);
    auto& theirs = *made->as_connector();
    ASSERT_TRUE(other_body->add_component(made));
    other.bodies.push_back(std::move(other_body));
    // Attached first, so its connector has index 0 in the shared list and must still be found
    // there after the other has gone.
    other.attach_to_scene(fixture.links);
    fixture.vehicle.attach_to_scene(fixture.links);
    // The coupling is set by hand, as neither attach is asked to make one.
    own.partner = &theirs;
    theirs.partner = &own;
    ASSERT_EQ(fixture.connectors.size(), 2u);
    // Counted just before the detach, since the commands queued so far may already include some of
    // this kind. The queue is not executed in between, so exactly one more means that one body was
    // woken.
    const std::uint32_t wakes = queued_command_count<vx_physics_scene::event_set_activate>(fixture.physics);

    fixture.vehicle.detach_from_scene(fixture.links);
    EXPECT_EQ(theirs.partner, nullptr);
    EXPECT_EQ(own.partner, nullptr);
    ASSERT_EQ(fixture.connectors.size(), 1u);
    EXPECT_EQ(fixture.connectors.at(0), &theirs);
    ASSERT_EQ(queued_command_count<vx_physics_scene::event_set_activate>(fixture.physics), wakes + 1);
    other.detach_from_scene(fixture.links);
    EXPECT_TRUE(fixture.connectors.empty());
}

// The seal's own state is reset for either role, but only the authority queues the command that
// destroys the constraint.
TEST(SceneVehicleDetach, SealConstraintsAreDestroyedOnlyByTheAuthority)
{
    for (const bool authority : {false, true})
    {
        SCOPED_TRACE(authority);
        attach_fixture fixture;
        fixture.links.is_authority = authority;
        fixture.place(0, fixture.define(0));
        fixture.vehicle.attach_to_scene(fixture.links);
        // Added after the attach and set to the opposite of what detach should leave, so each of
        // the three checks on the seal sees a real change.
        vehicle_door_seal& seal = fixture.body(0).sealing_doors.emplace_back();
        seal.sealed = true;
        seal.misaligned = false;
        seal.constraint =
            fixture.physics.create_constraint_fixed(nullptr, nullptr, vx_mat4d(), vx_mat4d(), 1);
        fixture.vehicle.detach_from_scene(fixture.links);
        EXPECT_EQ(seal.constraint, nullptr);
        EXPECT_FALSE(seal.sealed);
        EXPECT_TRUE(seal.misaligned);
        // A client drops its pointer without queueing a command, so the count stays 0 there.
        EXPECT_EQ(queued_command_count<vx_physics_scene::event_destroy_constraint_fixed>(fixture.physics),
                  authority ? 1u : 0u);
    }
}

// Reads the command queue in order to show that both constraints are destroyed ahead of the body.
// The role is left at its default, which has to be the authority for the two destroy commands to
// appear.
TEST(SceneVehicleDetach, ConstraintsGoBeforeTheBodyTheyName)
{
    attach_fixture fixture;
    fixture.place(0, fixture.define(0));
    fixture.vehicle.attach_to_scene(fixture.links);
    c_scene_vehicle_body& body = fixture.body(0);
    // Two sealed frames of the body.
    for (int i = 0; i < 2; ++i)
    {
        vehicle_door_seal& seal = body.sealing_doors.emplace_back();
        seal.sealed = true;
        seal.constraint =
            fixture.physics.create_constraint_fixed(nullptr, nullptr, vx_mat4d(), vx_mat4d(), 1);
    }
    fixture.vehicle.detach_from_scene(fixture.links);

    using destroy_fixed = vx_physics_scene::event_destroy_constraint_fixed;
    using destroy_body = vx_physics_scene::event_destroy_compound_shape;
    // The counts are asserted first, because the loop below would also pass on a queue without any
    // of these commands.
    ASSERT_EQ(queued_command_count<destroy_fixed>(fixture.physics), 2u);
    ASSERT_EQ(queued_command_count<destroy_body>(fixture.physics), 1u);
    // Turns true at the body's destroy command; from then on any constraint's destroy command in
    // the queue is a failure.
    bool body_seen = false;
    for (std::uint32_t i = 0; i < fixture.physics.events().size(); ++i)
    {
        const auto* event = fixture.physics.events().at(i);
        if (dynamic_cast<const destroy_body*>(event) != nullptr)
            body_seen = true;
        if (dynamic_cast<const destroy_fixed*>(event) != nullptr)
        {
            EXPECT_FALSE(body_seen) << "a constraint destroyed after its body, command " << i;
        }
    }
    for (const vehicle_door_seal& seal : body.sealing_doors)
        EXPECT_EQ(seal.constraint, nullptr);
    EXPECT_EQ(body.physics_object, nullptr);
}

// Adds up the records in the registry, not the commands still queued, so callers execute the queue
// first. A leak in a kind of record outside these six lists would not show up.
std::uint32_t physics_record_count(const vx_physics_scene& physics)
{
    const vx_physics_registry& registry = physics.registry();
    return registry.list<e_physics_list::boxes>().size() +
           registry.list<e_physics_list::compound_shapes>().size() +
           registry.list<e_physics_list::ropes>().size() +
           registry.list<e_physics_list::fixed_constraints>().size() +
           registry.list<e_physics_list::slider_constraints>().size() +
           registry.list<e_physics_list::hinge_constraints>().size();
}

// Attaches and detaches the same vehicle again and again and compares with exact counts each time,
// so a single entry left behind fails in the round that leaves it.
TEST(SceneVehicleLifecycle, HundredRoundsLeaveEveryListAndCountAsTheyWere)
{
    attach_fixture fixture;
    fixture.physics.init_world();
    // Runs the commands of the world's setup before the baseline is taken, so they do not count as
    // the vehicle's.
    fixture.physics.execute_events();
    // Two bodies: a connector, a radio receiver, a ladder pair, a steam part and a gun.
    fixture.place(0, fixture.define(17));
    fixture.place(0, fixture.define(45), {1, 0, 0});
    c_component_definition& ladder = fixture.define(19);
    // Two ladder parts on neighbouring voxels make a single segment, which is why the ladder list
    // is expected to hold 1 and not 2.
    fixture.place(1, ladder, {0, 0, 0});
    fixture.place(1, ladder, {0, 0, 1});
    fixture.place(1, fixture.define(53), {2, 0, 0});
    c_component_definition& gun = fixture.define(44);
    gun.weapon_type = 2;
    fixture.place(1, gun, {3, 0, 0});
    // A record of another vehicle, which has to outlast every round; the list is expected to stay
    // at 1.
    auto other = vx_make_shared<transponder_record>();
    other->vehicle_global_id = 3;
    fixture.layers.transponders.push_back(other);
    const std::uint32_t physics_before = physics_record_count(fixture.physics);
    for (int round = 0; round < 100; ++round)
    {
        // Round 0 is a first spawn and the other 99 are reloads, so both ways in have to undo
        // themselves.
        fixture.links.is_first_spawn = round == 0;
        fixture.vehicle.attach_to_scene(fixture.links);
        fixture.physics.execute_events();
        ASSERT_EQ(fixture.connectors.size(), 1u) << round;
        ASSERT_EQ(fixture.radio_links.size(), 1u) << round;
        ASSERT_EQ(fixture.ladders.size(), 1u) << round;
        // One compound shape for each of the two bodies and nothing more.
        ASSERT_EQ(physics_record_count(fixture.physics), physics_before + 2) << round;
        fixture.vehicle.detach_from_scene(fixture.links);
        // The destroy commands are only queued by the detach; the registry is compared after they
        // have run.
        fixture.physics.execute_events();
        ASSERT_TRUE(fixture.connectors.empty()) << round;
        ASSERT_TRUE(fixture.radio_links.empty()) << round;
        ASSERT_TRUE(fixture.ladders.empty()) << round;
        ASSERT_TRUE(fixture.vehicle.train_components.empty()) << round;
        ASSERT_TRUE(fixture.vehicle.steam_components.empty()) << round;
        ASSERT_EQ(fixture.layers.transponders.size(), 1u) << round;
        ASSERT_EQ(physics_record_count(fixture.physics), physics_before) << round;
        ASSERT_FALSE(fixture.vehicle.is_attached()) << round;
    }
}

} // namespace
