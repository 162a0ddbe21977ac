// A spawned explosion (event 114) as the server's own client applies it, through the whole world
// tick with the real vehicle container and physics: the event starts a blast wave, whose first tick
// queues the large explosion, which the same tick resolves against the target hull of our own
// (rom/data/debris/target_hull.xml) beside it and whose front fells and lights the trees around it
// for three ticks. The hull hears of it and is pushed only with "vehicle_damage" on.

#include "engine/core/tests/file_text.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "game/logic/c_game_logic.h"
#include "game/logic/c_logic_scene_world.h"
#include "net/messages/network_roles.h"
#include "net/messages/server_to_client_events.h"
#include "server/events/c_server_event_application.h"
#include "server/session/c_network_session.h"
#include "server/session/c_scene_peer_session_adapter.h"
#include "settings/c_application_data.h"
#include "settings/c_peer_sent_state.h"
#include "settings/c_server_config.h"
#include "world/events/c_event_logic_to_game.h"
#include "world/scene/c_scene_peer_session.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace
{

class explosion_event_log final : public vx_log_output
{
public:
    void write(const char* text) override { lines += text; }
    [[nodiscard]] const char* name() const override { return "explosion_event"; }
    std::string lines;
};

// A joined peer keeping the events appended to its update.
class blast_peer final : public c_scene_peer
{
public:
    blast_peer(std::uint16_t id_, const char* name_) : id(id_), peer_name(name_) {}

    std::uint16_t peer_id() const override { return id; }
    const vx_string& name() const override { return peer_name; }
    std::optional<std::uint64_t> verified_player_id() const override { return std::nullopt; }
    bool is_connected() const override { return true; }
    bool is_host() const override { return id == 0; }
    c_object_record* character() const override { return nullptr; }
    vx_vec3d streaming_position() const override { return {}; }
    void set_character(c_object_record*) override {}
    c_peer_sent_state* sent_state() override { return &sent; }
    bool is_joined() const override { return true; }
    bool has_update() const override { return true; }
    void append_update_event(vx_owned_ptr<c_server_to_client_event> event) override
    {
        events.push_back(std::move(event));
    }

    std::uint16_t id;
    vx_string peer_name;
    std::vector<vx_owned_ptr<c_server_to_client_event>> events;
    c_peer_sent_state sent;
};

// The server's own client (peer 0) and a remote player (peer 3).
class blast_peers final : public c_scene_peer_session
{
public:
    c_scene_peer* find_peer(std::uint16_t id) override
    {
        for (blast_peer& peer : peers)
        {
            if (peer.id == id)
                return &peer;
        }
        return nullptr;
    }
    c_scene_peer* find_peer_alt(std::uint16_t) override { return nullptr; }
    std::uint32_t peer_count() const override { return static_cast<std::uint32_t>(peers.size()); }
    const c_scene_peer& peer_at(std::uint32_t index) const override { return peers[index]; }
    c_scene_peer& peer_at(std::uint32_t index) override { return peers[index]; }
    std::uint16_t local_peer_id() const override { return 0; }
    void set_local_character(c_object_record*) override {}

    blast_peers()
    {
        peers.emplace_back(0, "host");
        peers.emplace_back(3, "guest");
    }

    std::deque<blast_peer> peers;
};

// The hull's middle 12 m east of the explosion, within the large explosion's 22.5 m reach and
// outside its 15 m engulfing sphere.
constexpr double hull_east = 12.0;

class ExplosionEventHull : public scene_vehicle_pipeline_fixture
{
protected:
    void SetUp() override
    {
        scene_vehicle_pipeline_fixture::SetUp();
        arguments.session = &session;
        state.logic_to_game_events = &logic_events;
        state.logic = &logic;
        state.logic_world = &logic_world;
        state.scene = &scene;
        state.scene_peers = &scene_peers;
    }

    // Trees 2 m around the explosion's foot, within half the front's reach on each of its first
    // three ticks.
    void plant_ring(const vx_vec3d& at)
    {
        for (int i = 0; i < 24; ++i)
        {
            const double angle = i * 0.2618;
            ASSERT_TRUE(scene.trees.add_tree(
                {at.x + 2.0 * std::cos(angle), at.y, at.z + 2.0 * std::sin(angle)}, 1.0f));
        }
        scene.trees.fit_tree_states();
    }

    // Event 114 as the server's own client (peer 0) applies its update.
    void apply_spawn_explosion(const vx_vec3d& at, float magnitude)
    {
        auto event = vx_make_owned<c_server_to_client_event_spawn_explosion>();
        event->position = at;
        event->value_a = magnitude;
        event->value_b = 1.0f;
        events.push_back(std::move(event));
        apply_server_events(state, nullptr, network, deferred, events, application);
        events.destroy();
    }

    // The whole world tick, then the physics step the server overlaps with the next one.
    void world_tick()
    {
        arguments.network_tick = ++network_tick;
        scene.tick(arguments);
        arguments.reference_tick = arguments.network_tick;
        scene.physics.tick_synchronous(nullptr, 60, true);
        scene.apply_physics_results();
    }

    struct heard
    {
        std::uint32_t contacts = 0;
        std::uint32_t falls = 0;
        std::uint32_t lit = 0;
    };
    // What the peer was sent since the last call (its list is emptied).
    heard take(std::uint16_t peer, std::uint32_t hull)
    {
        heard h;
        for (const vx_owned_ptr<c_server_to_client_event>& event : session.peers[peer == 0 ? 0 : 1].events)
        {
            if (event->type_id == c_server_to_client_event_add_vehicle_physics_contact::kind_id)
            {
                const auto& e =
                    static_cast<const c_server_to_client_event_add_vehicle_physics_contact&>(*event);
                EXPECT_EQ(e.vehicle_id, hull);
                EXPECT_EQ(e.value_a, 0u);
                EXPECT_EQ(e.amount, 15000.0f);
                EXPECT_EQ(e.value_b, 4.0f);
                ++h.contacts;
            }
            if (event->type_id == c_server_to_client_event_update_tree::kind_id)
            {
                const auto& e = static_cast<const c_server_to_client_event_update_tree&>(*event);
                h.falls += e.action == 0 ? 1u : 0u;
                h.lit += e.action == 1 ? 1u : 0u;
            }
        }
        session.peers[peer == 0 ? 0 : 1].events.clear();
        return h;
    }

    blast_peers session;
    explosion_event_log log;
    c_server_config config;
    c_network_session network{config, log};
    c_scene_peer_session_adapter scene_peers{network};
    c_logic_scene_world logic_world{scene, &session};
    c_game_logic logic{logic_world, logic_role{true, true}};
    logic_to_game_queue logic_events;
    c_application_data application;
    c_resource_manager_deferred deferred;
    c_server_event_state state;
    c_server_to_client_event_list events;
};

TEST_F(ExplosionEventHull, PeerZerosEventStrikesTheHullInItsFirstTickAndTheTreesInItsFirstThree)
{
    struct hull_case
    {
        const char* name;
        bool vehicle_damage;
        vx_vec3d blast_at;
        // Contacts each peer hears in the first tick, and whether the hull is pushed.
        std::uint32_t contacts;
        bool pushed;
    };
    const hull_case cases[] = {
        {"every damage switch off", false, {300.0, 20.0, 300.0}, 0, false},
        {"vehicle damage on", true, {300.0, 20.0, 400.0}, 1, true},
    };
    for (const hull_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::srand(7);
        game_settings_get().difficulty.vehicle_damage = c.vehicle_damage;
        const std::uint32_t id = c.vehicle_damage ? 31 : 30;
        ASSERT_NO_FATAL_FAILURE(plant_ring(c.blast_at));
        const vx_vec3d hull_at{c.blast_at.x + hull_east, c.blast_at.y, c.blast_at.z};
        c_scene_vehicle& hull = add(
            id, file_text(std::string(MV_SOURCE_DIR) + "/rom/data/debris/target_hull.xml"), hull_at, false);
        ASSERT_EQ(hull.bodies.size(), 1u);
        vx_physics_scene_object* body = hull.bodies.at(0)->physics_object;
        ASSERT_NE(body, nullptr);
        (void)take(0, id);
        (void)take(3, id);

        apply_spawn_explosion(c.blast_at, 1.0f);
        ASSERT_EQ(scene.blast_wave_list.waves.size(), 1u) << "the event starts one wave";
        EXPECT_TRUE(scene.projectiles.impact_queue.empty())
            << "its explosion waits for the wave's first tick";

        world_tick();
        const heard host = take(0, id);
        const heard guest = take(3, id);
        EXPECT_EQ(host.contacts, c.contacts) << "every peer hears the contact";
        EXPECT_EQ(guest.contacts, c.contacts);
        // Gravity alone leaves the hull's sideways speed at 0; the push sends it east.
        const vx_vec3 velocity = body->linear_velocity;
        if (c.pushed)
            EXPECT_GT(velocity.x, 1.0f) << "pushed away from the explosion";
        else
            EXPECT_NEAR(velocity.x, 0.0f, 0.01f) << "not pushed";
        EXPECT_EQ(scene.vehicles.get_entry(id) != nullptr, true) << "outside the engulfing sphere";

        std::uint32_t falls = guest.falls;
        std::uint32_t lit = guest.lit;
        for (int tick = 2; tick <= 3; ++tick)
        {
            world_tick();
            const heard h = take(3, id);
            EXPECT_EQ(h.contacts, 0u) << "one explosion";
            falls += h.falls;
            lit += h.lit;
            EXPECT_EQ(take(0, id).falls, 0u) << "the server's own client holds the trees already";
        }
        EXPECT_GT(falls, 0u) << "trees fell in the front's first three ticks";
        EXPECT_GT(lit, 0u) << "and others caught";
        // Past 20 m the front touches no tree (a lit tree may still spread its fire on a fire step).
        for (int tick = 4; tick <= 40; ++tick)
        {
            world_tick();
            const heard h = take(3, id);
            EXPECT_EQ(h.falls + h.contacts, 0u) << "tick " << tick;
        }
        scene.blast_wave_list.waves.clear_keeping_storage();
        scene.vehicles.remove_all(scene.physics);
        scene.physics.execute_events();
    }
}

} // namespace
