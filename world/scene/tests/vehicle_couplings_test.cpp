// Couplings between vehicles: the connector, docking door and nuclear searches pull on every
// process and couple and part only on the authority, which tells every remote peer (events 46 and
// 47); belt-fed weapons pair for one tick.

#include "definitions/c_component_definition_library.h"
#include "engine/physics/vx_physics_scene.h"
#include "net/messages/server_to_client_events.h"
#include "vehicle/components/c_scene_vehicle_component_connector.h"
#include "vehicle/components/c_scene_vehicle_component_door_dock.h"
#include "vehicle/components/c_scene_vehicle_component_nuclear.h"
#include "vehicle/components/c_scene_vehicle_component_weapon.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/queued_physics_commands.h"
#include "world/scene/c_vehicle_local_container.h"
#include "world/scene/tests/fake_scene_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

// Flag given to the builder for the "_passive" connectors; the plain ones pass 0. The cases
// "without pull" rest on it.
constexpr std::uint32_t no_pull = 0x100000;

// Finishes a definition with what all of them share, a mass of 100 and one voxel, and stores it
// twice: all_definitions owns it, while definitions lists the plain pointer. The connector test
// later expects that mass in the pull.
void add(c_component_definition_library& library, component_definition_builder& builder)
{
    builder.mass(100.0f);
    c_definition_voxel voxel;
    voxel.flags = 1;
    builder.get().voxels.push_back(voxel);
    c_component_definition* definition =
        library.all_definitions.emplace_back(vx_make_owned<c_component_definition>(builder.take())).get();
    library.definitions.push_back(definition);
}

// Builds the definitions on the first call and hands the same library to each test after that, so
// a test that changed a definition would change it for the tests that follow.
c_component_definition_library& coupling_library()
{
    static const std::unique_ptr<c_component_definition_library> library = []
    {
        auto made = std::make_unique<c_component_definition_library>();
        for (int type = 0; type <= 8; ++type)
        {
            // Each connector type from 0 to 8 comes in two forms, for example "conn4" and
            // "conn4_passive".
            for (bool passive : {false, true})
            {
                const std::string name = "conn" + std::to_string(type) + (passive ? "_passive" : "");
                component_definition_builder builder(17, passive ? no_pull : 0);
                // The on/off input becomes the connector's logic slot 0, which engage() writes.
                builder.file_name(name.c_str())
                    .logic_node({}, e_logic_node_mode::input, e_logic_node_type::on_off, 0, "on");
                builder.get().connector_type = type;
                add(*made, builder);
            }
        }
        // The two doors differ in nothing but their file name, so a refusal between them can come
        // only from their being separate definitions.
        for (const char* name : {"dock_a", "dock_b"})
        {
            component_definition_builder builder(29);
            builder.file_name(name);
            add(*made, builder);
        }
        for (const auto& [name, kind] :
             {std::pair{"reactor", 0}, std::pair{"fuel_rod", 1}, std::pair{"control_rod", 2}})
        {
            component_definition_builder builder(54);
            builder.file_name(name);
            builder.get().nuclear_component_type = kind;
            add(*made, builder);
        }
        {
            // The one definition with an ammunition coupling. The belt tests place two of these
            // guns against each other.
            component_definition_builder builder(44);
            builder.file_name("belt_gun").coupling({}, 2, "autocannon_ammo", "connector");
            builder.get().weapon_type = 3;
            builder.get().weapon_belt_type = 2;
            add(*made, builder);
        }
        // Comes after the last add, so that the index covers the whole list.
        made->build_definition_index();
        return made;
    }();
    return *library;
}

// One component with a single voxel that names no coordinates. The tests address it as voxel {}.
// The rotation is nine matrix numbers, the identity unless given.
std::string body_text(const char* name, const char* rotation = "1,0,0,0,1,0,0,0,1")
{
    return std::string("<components><c d=\"") + name + "\"><o r=\"" + rotation +
           "\"><vp/></o></c></components>";
}

// Wraps one or two bodies as vehicle data. The second body is written only when its text is not
// empty. The ids are 1 and 2, while component() counts bodies from 0.
std::string vehicle_text(const std::string& first, const std::string& second = {})
{
    std::string text = "<vehicle data_version=\"3\"><bodies><body unique_id=\"1\">" + first + "</body>";
    if (!second.empty())
        text += "<body unique_id=\"2\">" + second + "</body>";
    return text + "</bodies></vehicle>";
}

// Holds a physics scene, the vehicles in it and a session with two peers. A test adds vehicles
// from text, sets their flags, runs a search and then reads partners, pull points and the events
// queued for the remote peer. Physics changes are queued, so they show only after execute_events.
class VehicleCouplings : public testing::Test
{
protected:
    VehicleCouplings()
    {
        physics.init_world();
        // Peer 0 is the host and peer 1 the remote player. Coupling events are expected at peer 1
        // alone.
        session.add(0, "host");
        session.add(1, "player");
    }
    ~VehicleCouplings() override
    {
        // Removing the vehicles queues physics work, which must run while the scene and the
        // container both still exist.
        vehicles.remove_all(physics);
        physics.execute_events();
    }

    // Loads a vehicle from text, puts it into the container and attaches it to the scene, the same
    // path for each test. The bodies exist when it returns.
    c_scene_vehicle& add(std::uint32_t id, const std::string& text, const vx_vec3d& at)
    {
        vehicle_add_arguments arguments;
        arguments.vehicle_id = id;
        arguments.transform.set_translation(at);
        auto vehicle = vx_make_owned<c_scene_vehicle>(arguments.transform);
        vehicle_load_inputs inputs;
        inputs.definitions = &coupling_library();
        // The span only views the caller's text, which lives until the load has returned.
        inputs.data =
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        vehicle->load_from_data(inputs);
        // The container takes the vehicle over here, so from now on it is reached through the
        // entry.
        vehicle_local_entry* entry = vehicles.add_vehicle(arguments, std::move(vehicle));
        // Set by hand, since applied connection events refuse a vehicle in another state.
        entry->state = vehicle_state_ready;
        vehicle_scene_links links;
        links.physics = &physics;
        // Attaching enters the vehicle's components in these lists, and the searches and the belt
        // pairing walk them. Without them the components would never be looked at.
        links.container_lists = {&vehicles.connectors, &vehicles.belt_links, &vehicles.docking_doors,
                                 &vehicles.nuclear_links};
        entry->vehicle->attach_to_scene(links);
        physics.execute_events();
        return *entry->vehicle;
    }

    // Gives the first component of type T in the body, or null when there is none. The vehicle
    // must exist, because its entry is used unchecked, and a body index out of range throws.
    template <typename T>
    T* component(std::uint32_t id, std::uint32_t body = 0)
    {
        for (const auto& owned : vehicles.get_entry(id)->vehicle->bodies.at(body)->components)
        {
            if (auto* found = dynamic_cast<T*>(owned.get()))
                return found;
        }
        return nullptr;
    }

    // Returns void because the ASSERT macros need it; a failed one leaves this helper but not the
    // calling test.
    static void engage(c_scene_vehicle_component_connector* connector, bool on)
    {
        ASSERT_NE(connector, nullptr);
        ASSERT_GT(connector->get_logic_slot_count(), 0u);
        // A passive latch attracts by itself and lets go while its input is on.
        connector->get_logic_slot(0)->as_input_bool()->value = connector->is_passive() ? !on : on;
    }

    // The connectors' own tick sets their engage flags (power unlimited), then the search runs.
    void search(bool authority = true)
    {
        c_vehicle_tick_context context;
        context.settings.infinite_batteries = true;
        for (c_scene_vehicle_component_base* each : vehicles.connectors)
        {
            // Empty list entries and entries that are no connector are passed over. The ticks must
            // come before the search, which reads the flags they set. Docking doors and nuclear
            // parts get no tick here, so flags set by a test stay as they are.
            if (auto* connector = each != nullptr ? each->as_connector() : nullptr)
                connector->simulate_tick(context);
        }
        vehicles.update_couplings(&physics, authority, &session);
    }

    // Types of the events queued for the remote player. 46 reports a coupling and 47 a parting.
    std::vector<std::uint32_t> sent() const { return session.peers[1].types(); }
    // Empties both peers, so that the next check sees only what follows.
    void clear_sent()
    {
        session.peers[0].events.clear();
        session.peers[1].events.clear();
    }

    // Declared before the vehicles and so destroyed after them, since they hold objects in this
    // scene.
    vx_physics_scene physics;
    c_vehicle_local_container vehicles{false};
    fake_session session;
};

// One pair and what a single round of searching should make of it. The distance is in metres, and
// alignment_points counts what one search adds to each side.
struct connector_case
{
    const char* name;
    const char* a;
    const char* b;
    double apart;
    bool pulls;
    std::uint32_t alignment_points;
    bool couples;
};

TEST_F(VehicleCouplings, ConnectorsPullAndCoupleByTypeAndDistance)
{
    // The distances lie on both sides of each limit: types 1, 3 and 4 have 0.5 m between their
    // cases, and type 0 pulls at 6 m but not at 10.5 m. Coupling does not need a pull, as the
    // passive type 4 shows.
    const std::vector<connector_case> cases{
        {"type 0 at 0.3 m pulls and aligns, no coupling", "conn0", "conn0", 0.3, true, 4, false},
        {"type 0 at 0.2 m: the offset points are 0.2 m apart", "conn0", "conn0", 0.2, true, 4, false},
        {"type 0 at 0.1 m with matching points couples", "conn0", "conn0", 0.1, true, 4, true},
        {"type 0 beyond 10 m: nothing", "conn0", "conn0", 10.5, false, 0, false},
        {"type 0 at 6 m pulls without alignment", "conn0", "conn0", 6.0, true, 0, false},
        {"type 1 couples below 0.5 m", "conn1", "conn1", 0.45, true, 0, true},
        {"type 1 at 0.55 m does not", "conn1", "conn1", 0.55, true, 0, false},
        {"type 3 couples below 0.5 m", "conn3", "conn3", 0.45, true, 0, true},
        {"type 4 couples below 0.5 m", "conn4", "conn4", 0.45, true, 0, true},
        {"type 4 without pull still couples", "conn4_passive", "conn4", 0.45, false, 0, true},
        {"type 1 without pull does not pull", "conn1_passive", "conn1_passive", 2.0, false, 0, false},
        {"type 7 with 8 couples", "conn7", "conn8", 0.1, true, 2, true},
        {"type 7 never with 7", "conn7", "conn7", 0.1, false, 0, false},
        {"type 2 aligns by two points and couples", "conn2", "conn2", 0.05, true, 2, true},
        {"types 0 and 1 never meet", "conn0", "conn1", 0.1, false, 0, false},
    };
    for (const connector_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        add(1, vehicle_text(body_text(c.a)), {0.0, 5.0, 0.0});
        // The second connector stands straight above the first, so the distance shows up in y
        // alone.
        add(2, vehicle_text(body_text(c.b)), {0.0, 5.0 + c.apart, 0.0});
        auto* u = component<c_scene_vehicle_component_connector>(1);
        auto* k = component<c_scene_vehicle_component_connector>(2);
        engage(u, true);
        engage(k, true);
        clear_sent();
        search();
        // Both search in turn: each pair's points go both ways twice, unless the first search
        // coupled them.
        const std::uint32_t searches = c.couples ? 1 : 2;
        // Type 0 at 0.3 m does not couple, so both searches add their four points and each side
        // ends with eight. At 0.1 m the first search couples the pair, the second adds nothing,
        // and four remain.
        EXPECT_EQ(!u->attract_points.empty(), c.pulls);
        EXPECT_EQ(u->align_points.size(), c.alignment_points * searches);
        EXPECT_EQ(k->align_points.size(), c.alignment_points * searches);
        if (c.pulls)
        {
            ASSERT_EQ(u->attract_points.size(), searches);
            // The pull on the first connector aims at the second one's position and carries the
            // second body's mass. For the case at 0.3 m the target height is 5.3.
            EXPECT_NEAR(u->attract_points.at(0).point.y, 5.0 + c.apart, 1e-6);
            EXPECT_EQ(u->attract_points.at(0).mass, 100.0f);
        }
        EXPECT_EQ(u->partner == k, c.couples);
        EXPECT_EQ(k->partner == u, c.couples);
        // The connector that searched first becomes the master, here the one on the vehicle added
        // first.
        EXPECT_EQ(u->is_master, c.couples);
        if (c.couples)
        {
            // An ASSERT, because the next statement reads the first event and there must be one.
            ASSERT_EQ(sent(), (std::vector<std::uint32_t>{46}));
            const auto& event =
                static_cast<const c_server_to_client_event_create_connection&>(*session.peers[1].events[0]);
            EXPECT_EQ(event.vehicle_id_a, 1u) << "the searching connector first";
            EXPECT_EQ(event.vehicle_id_b, 2u);
            EXPECT_TRUE(session.peers[0].events.empty());
        }
        else
        {
            EXPECT_TRUE(sent().empty());
        }
        // Pull points last until they are cleared, so a second search without this would add to
        // the old ones.
        vehicles.clear_coupling_pulls();
        EXPECT_TRUE(u->attract_points.empty());
        // The next case uses ids 1 and 2 again. The removal has to run through physics before
        // that.
        vehicles.remove_all(physics);
        physics.execute_events();
    }
}

// Puts one pair through three stages: a search without authority that only pulls, one with
// authority that couples, and one that parts the pair after damage.
TEST_F(VehicleCouplings, OnlyTheAuthorityCouplesAndOnlyBetweenBodies)
{
    add(1, vehicle_text(body_text("conn1")), {0.0, 5.0, 0.0});
    add(2, vehicle_text(body_text("conn1")), {0.0, 5.2, 0.0});
    auto* u = component<c_scene_vehicle_component_connector>(1);
    auto* k = component<c_scene_vehicle_component_connector>(2);
    engage(u, true);
    engage(k, true);
    // At 0.2 m this pair is close enough to couple, so nothing but the missing authority holds it
    // back.
    search(false);
    EXPECT_EQ(u->partner, nullptr) << "a client only pulls";
    EXPECT_FALSE(u->attract_points.empty());
    EXPECT_TRUE(sent().empty());

    // Two bodies of one vehicle can couple (their voxels 0.25 m apart).
    add(3,
        vehicle_text(body_text("conn3"), "<components><c d=\"conn3\"><o><vp x=\"1\"/></o></c></components>"),
        {20.0, 5.0, 0.0});
    auto* first = component<c_scene_vehicle_component_connector>(3, 0);
    auto* second = component<c_scene_vehicle_component_connector>(3, 1);
    engage(first, true);
    engage(second, true);
    // This search couples both pairs: vehicles 1 and 2, and the two bodies of vehicle 3.
    search();
    // Also fails if both lookups gave null, which would make the comparison of partners below
    // meaningless.
    ASSERT_NE(first, second);
    EXPECT_EQ(first->partner, second);

    // Damage ends the engage flag: the authority parts the pair and names that connector.
    vehicles.clear_coupling_pulls();
    // Drops the events of the two couplings, so that the parting stands alone in the list.
    clear_sent();
    EXPECT_EQ(u->partner, k);
    // The tick inside search() turns the damage into a cleared flag, and the update after it parts
    // the pair. The pair in vehicle 3 is undamaged and stays coupled, hence a single event.
    k->damage = 1;
    search();
    EXPECT_EQ(u->partner, nullptr);
    EXPECT_EQ(k->partner, nullptr);
    ASSERT_EQ(sent(), (std::vector<std::uint32_t>{47}));
    const auto& event =
        static_cast<const c_server_to_client_event_destroy_connection&>(*session.peers[1].events[0]);
    // The event names vehicle 2, whose connector let go, although the search that coupled the pair
    // began at vehicle 1.
    EXPECT_EQ(event.vehicle_id, 2u);
    EXPECT_EQ(event.voxel, k->voxel_position);
}

// Applies connection events directly, without a search. Each refusal differs in one thing from the
// call that succeeds, and all but the last come before it, while vehicle 1 is still free.
TEST_F(VehicleCouplings, AppliedEventsRefuseWhatDoesNotMatch)
{
    add(1, vehicle_text(body_text("conn1")), {0.0, 5.0, 0.0});
    // Vehicles 1 and 2 are 45 m apart and neither is engaged. An applied event couples them all
    // the same, since distance and flags matter only to the search.
    add(2, vehicle_text(body_text("conn1")), {0.0, 50.0, 0.0});
    add(3, vehicle_text(body_text("reactor")), {0.0, 90.0, 0.0});
    add(4, vehicle_text(body_text("conn1")), {0.0, 95.0, 0.0});
    vehicles.get_entry(4)->state = vehicle_state_loading;
    const vx_vec3i at{};
    EXPECT_FALSE(vehicles.apply_create_connection(&physics, 1, at, 9, at)) << "unknown vehicle";
    EXPECT_FALSE(vehicles.apply_create_connection(&physics, 1, at, 3, at)) << "another kind";
    EXPECT_FALSE(vehicles.apply_create_connection(&physics, 1, at, 4, at)) << "not ready";
    EXPECT_FALSE(vehicles.apply_create_connection(&physics, 1, {5, 5, 5}, 2, at)) << "no component there";
    EXPECT_FALSE(vehicles.apply_create_connection(&physics, 1, at, 1, at)) << "itself";
    EXPECT_TRUE(vehicles.apply_create_connection(&physics, 1, at, 2, at));
    // The ends are swapped here, so the refusal must hold from either side.
    EXPECT_FALSE(vehicles.apply_create_connection(&physics, 2, at, 1, at)) << "already coupled";
    EXPECT_FALSE(vehicles.apply_destroy_connection(&physics, 9, at));
    EXPECT_FALSE(vehicles.apply_destroy_connection(&physics, 3, at)) << "nothing coupled";
    // Naming one end is enough: vehicle 2 is given and vehicle 1's connector loses its partner
    // too. Naming the other end afterwards finds nothing left to part.
    EXPECT_TRUE(vehicles.apply_destroy_connection(&physics, 2, at));
    EXPECT_EQ(component<c_scene_vehicle_component_connector>(1)->partner, nullptr);
    EXPECT_FALSE(vehicles.apply_destroy_connection(&physics, 1, at));
}

// Parting restores a body's own mass, but not while another of its connectors is still coupled.
// The test parts the two couplings one by one and looks at the mass after each.
TEST_F(VehicleCouplings, MassComesBackOnlyWithoutAnotherCoupledConnector)
{
    // Vehicle 1's body holds two connectors: one coupled to vehicle 2, one to vehicle 3.
    add(1,
        vehicle_text("<components><c d=\"conn1\"><o><vp/></o></c><c d=\"conn3\"><o><vp x=\"4\"/></o></c>"
                     "</components>"),
        {0.0, 5.0, 0.0});
    add(2, vehicle_text(body_text("conn1")), {0.0, 50.0, 0.0});
    add(3, vehicle_text(body_text("conn3")), {0.0, 90.0, 0.0});
    c_scene_vehicle_body& body = *vehicles.get_entry(1)->vehicle->bodies.at(0);
    ASSERT_TRUE(vehicles.apply_create_connection(&physics, 1, {}, 2, {}));
    // The voxel picks the connector: {} is the first one in vehicle 1 and {4, 0, 0} the second.
    ASSERT_TRUE(vehicles.apply_create_connection(&physics, 1, {4, 0, 0}, 3, {}));
    // A marker value set after both couplings. It stays at 5 until something writes the body's own
    // mass back, which makes the moment of the restore visible.
    physics.set_mass(body.physics_object, 5.0f);
    physics.execute_events();
    ASSERT_EQ(body.physics_object->mass, 5.0f);
    ASSERT_TRUE(vehicles.apply_destroy_connection(&physics, 2, {}));
    physics.execute_events();
    EXPECT_EQ(body.physics_object->mass, 5.0f) << "the other connector is still coupled";
    // This was the last coupling of the body, so now its own mass must return.
    ASSERT_TRUE(vehicles.apply_destroy_connection(&physics, 3, {}));
    physics.execute_events();
    EXPECT_EQ(body.physics_object->mass, body.mass);
}

// Runs doors and nuclear parts through the same steps. Whether vehicle 1 has a docking door
// decides which branch a case takes.
TEST_F(VehicleCouplings, DockingDoorsNeedTheSameDefinitionAndNuclearJoinsTheirCloserDistance)
{
    struct join_case
    {
        const char* name;
        const char* a;
        const char* b;
        double apart;
        bool couples;
    };
    const std::vector<join_case> cases{
        {"doors of one definition", "dock_a", "dock_a", 0.1, true},
        {"doors of two definitions", "dock_a", "dock_b", 0.1, false},
        {"a rod at 0.05 m", "reactor", "fuel_rod", 0.05, true},
        {"a rod at 0.16 m", "reactor", "fuel_rod", 0.16, false},
        {"two assemblies", "reactor", "reactor", 0.05, false},
        {"an assembly and a control rod", "reactor", "control_rod", 0.05, false},
    };
    for (const join_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        add(1, vehicle_text(body_text(c.a)), {0.0, 5.0, 0.0});
        // These pairs are set apart along x, unlike the connectors, which stand one above the
        // other.
        add(2, vehicle_text(body_text(c.b)), {c.apart, 5.0, 0.0});
        if (auto* door = component<c_scene_vehicle_component_door_dock>(1))
        {
            // Both doors get the flag directly, since they have no logic input here and search()
            // ticks only connectors.
            door->is_attract = true;
            component<c_scene_vehicle_component_door_dock>(2)->is_attract = true;
            search();
            EXPECT_EQ(door->partner != nullptr, c.couples);
            if (c.couples)
            {
                // The flag going clear parts them.
                door->is_attract = false;
                clear_sent();
                search();
                EXPECT_EQ(door->partner, nullptr);
                EXPECT_EQ(sent(), (std::vector<std::uint32_t>{47}));
            }
        }
        else
        {
            auto* reactor = component<c_scene_vehicle_component_nuclear>(1);
            ASSERT_NE(reactor, nullptr);
            // Already true after loading, before any tick has run.
            EXPECT_TRUE(reactor->accepts_rod);
            const bool fits = std::string(c.b) == "fuel_rod";
            search();
            EXPECT_EQ(reactor->partner != nullptr, c.couples);
            EXPECT_EQ(reactor->attract_points.empty(), !fits) << "only a rod is pulled in";
            // Four points for each search, as with type 0 connectors. At 0.05 m the first search
            // couples and leaves 4; at 0.16 m both search and leave 8; a pair that does not fit
            // gets none.
            EXPECT_EQ(reactor->align_points.size(), c.couples ? 4u : (fits ? 8u : 0u));
            if (c.couples)
            {
                // The released assembly lets go of its rod; both bodies wake so that the rod falls
                // free at once.
                reactor->accepts_rod = false;
                clear_sent();
                // Empties the command queue first, so that the count below holds only what this
                // search queues.
                physics.execute_events();
                search();
                // Read before the next execute_events, which would run the queued commands. Two
                // means one wake for each body.
                EXPECT_EQ(queued_command_count<vx_physics_scene::event_set_activate>(physics), 2u);
                EXPECT_EQ(reactor->partner, nullptr);
                EXPECT_EQ(component<c_scene_vehicle_component_nuclear>(2)->partner, nullptr);
                EXPECT_EQ(sent(), (std::vector<std::uint32_t>{47}));
            }
        }
        vehicles.remove_all(physics);
        physics.execute_events();
    }
}

// Removes the vehicle that carries the joined rod and expects the assembly to be left with neither
// a partner nor a constraint, and able to tick on.
TEST_F(VehicleCouplings, JoinedRodLeavingTheSceneLetsGoFirst)
{
    add(1, vehicle_text(body_text("reactor")), {0.0, 5.0, 0.0});
    add(2, vehicle_text(body_text("fuel_rod")), {0.05, 5.0, 0.0});
    auto* assembly = component<c_scene_vehicle_component_nuclear>(1);
    ASSERT_NE(assembly, nullptr);
    search();
    // These two must hold beforehand, or the null checks after the removal would prove nothing.
    ASSERT_NE(assembly->partner, nullptr);
    ASSERT_NE(assembly->pair_constraint, nullptr);
    ASSERT_TRUE(vehicles.remove_vehicle(2, physics));
    physics.execute_events();
    EXPECT_EQ(assembly->partner, nullptr);
    EXPECT_EQ(assembly->pair_constraint, nullptr);
    c_vehicle_tick_context context;
    // Ticks the assembly after its rod has gone. It has to cope with the empty partner, accept a
    // rod again and report an output of 0.
    assembly->simulate_tick(context);
    assembly->post_tick(context);
    EXPECT_TRUE(assembly->accepts_rod);
    EXPECT_EQ(assembly->output_measure.value, 0.0f);
}

// Unlike the other couplings, belts need no flag, no authority and no event. Each call to
// pair_ammo_connectors decides afresh who is paired.
TEST_F(VehicleCouplings, BeltFedWeaponsPairForOneTick)
{
    add(1, vehicle_text(body_text("belt_gun")), {0.0, 5.0, 0.0});
    // The second gun is turned half way round the y axis, so that the two belt connectors face
    // each other. 0.09 m is close enough to pair and 0.11 m below is not.
    add(2, vehicle_text(body_text("belt_gun", "-1,0,0,0,1,0,0,0,-1")), {0.09, 5.0, 0.0});
    auto* w = component<c_scene_vehicle_component_weapon>(1);
    auto* x = component<c_scene_vehicle_component_weapon>(2);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(x, nullptr);
    // Both guns must have entered the list on attaching, because the pairing walks it.
    ASSERT_EQ(vehicles.belt_links.size(), 2u);
    vehicles.pair_ammo_connectors();
    EXPECT_EQ(w->connector_partner, x);
    EXPECT_EQ(x->connector_partner, w);

    // 0.11 m apart: no partner in the next tick.
    vehicles.remove_all(physics);
    physics.execute_events();
    add(1, vehicle_text(body_text("belt_gun")), {0.0, 5.0, 0.0});
    add(2, vehicle_text(body_text("belt_gun", "-1,0,0,0,1,0,0,0,-1")), {0.11, 5.0, 0.0});
    // The earlier pointers went with the removed vehicles, so both are looked up again.
    w = component<c_scene_vehicle_component_weapon>(1);
    x = component<c_scene_vehicle_component_weapon>(2);
    // A partner planted by hand on one side only. The new guns would have none anyway, so this
    // shows that the pairing clears an old partner when it finds no new one.
    w->connector_partner = x;
    vehicles.pair_ammo_connectors();
    EXPECT_EQ(w->connector_partner, nullptr);
    EXPECT_EQ(x->connector_partner, nullptr);
}

// The partner points into another vehicle: when that vehicle leaves the scene the piece left
// behind lets go before the next pairing, and its pulls reach nothing that went.
TEST_F(VehicleCouplings, ADespawnedVehicleLeavesNoBeltPartnerBehind)
{
    add(1, vehicle_text(body_text("belt_gun")), {0.0, 5.0, 0.0});
    add(2, vehicle_text(body_text("belt_gun", "-1,0,0,0,1,0,0,0,-1")), {0.09, 5.0, 0.0});
    auto* w = component<c_scene_vehicle_component_weapon>(1);
    vehicles.pair_ammo_connectors();
    ASSERT_NE(w->connector_partner, nullptr);
    ASSERT_TRUE(vehicles.remove_vehicle(2, physics));
    physics.execute_events();
    // Checked without another pairing call, so it is the removal itself that must have cleared the
    // pointer.
    EXPECT_EQ(w->connector_partner, nullptr);
    EXPECT_EQ(vehicles.belt_links.size(), 1u);
    // With no partner left to draw from, asking for a round gives false.
    EXPECT_FALSE(w->pull_round(nullptr, vehicle_game_settings{}));
}

// At 0.05 m the guns are closer than the pair at 0.09 m that does couple, so only their direction
// can keep them apart.
TEST_F(VehicleCouplings, BeltsFacingTheSameWayDoNotPair)
{
    add(1, vehicle_text(body_text("belt_gun")), {0.0, 5.0, 0.0});
    add(2, vehicle_text(body_text("belt_gun")), {0.05, 5.0, 0.0});
    vehicles.pair_ammo_connectors();
    EXPECT_EQ(component<c_scene_vehicle_component_weapon>(1)->connector_partner, nullptr);
}

} // namespace
