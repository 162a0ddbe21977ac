// The real server program with vehicle damage on, and an admin's client with a world of its own.
// The admin spawns our slab on open water and, ten seconds later, our 500 kg weight 60 m above
// the slab's centre: the client is told of the slab's impact (event 50), the save shows the slab
// damaged where the weight struck, the young weight undamaged, and the client's own copy of the
// slab takes the damage too. Then our two coupling posts, their ball connectors 0.4 m apart:
// post A couples with post B (46) as soon as both are on, and B's blinker parts (47) and joins
// (46) them again once a blink; the client's copies follow each event.

#include "engine/core/math/vx_mat.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/events/testing/tests/world_client_end_to_end_server.h"
#include "server/requests/tests/file_text.h"
#include "vehicle/components/c_scene_vehicle_component_connector.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr std::uint32_t slab_id = 1;
constexpr std::uint32_t weight_id = 2;
constexpr std::uint32_t post_a_id = 3;
constexpr std::uint32_t post_b_id = 4;
// Both posts carry their ball connector at this voxel; its anchor lies 0.375 m along the post's +x
// from the post's origin (the connector's voxel centre plus half a voxel).
const vx_vec3i connector_voxel{1, 7, 0};
constexpr double anchor_reach = 0.375;
// Where the slab's centre floats (open water east of the spawn island).
const vx_vec3d slab_centre{250.0, 0.0, 40.0};
// The slab is 24 voxels square; its origin is the centre of its first voxel.
constexpr double slab_half = 23.0 * 0.25 * 0.5;
// Two layers of 24 x 24 blocks.
constexpr std::uint32_t slab_blocks = 2 * 24 * 24;
// The weight is 4 voxels on each side.
constexpr double weight_half = 3.0 * 0.25 * 0.5;
const vx_vec3d post_a_at{275.0, 0.0, 40.0};
// Ticks of one blink (0.5 s on, 0.5 s off).
constexpr std::uint32_t blink_ticks = 60;

struct contact_seen
{
    std::uint32_t tick = 0;
    std::uint32_t kind = 0;
    float energy = 0.0f;
    float damage_scale = 0.0f;
    vx_vec3 position;
};

struct coupling_seen
{
    std::uint32_t tick = 0;
    std::uint32_t type = 0;
    std::uint32_t vehicle_a = 0;
    vx_vec3i voxel_a;
    std::uint32_t vehicle_b = 0;
    vx_vec3i voxel_b;
};

// The damage of every component record of a saved state's first body, by component index.
std::vector<std::pair<std::uint32_t, std::uint32_t>> saved_damage(const std::string& state)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    const std::size_t body = state.find("<b_0>");
    const std::size_t body_end = state.find("</b_0>");
    if (body == std::string::npos || body_end == std::string::npos)
        return out;
    static const std::regex record(R"re(<c_(\d+)([^>]*)>)re");
    static const std::regex damage(R"re( damage="(\d+)")re");
    const std::string text = state.substr(body, body_end - body);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), record); it != std::sregex_iterator(); ++it)
    {
        const std::string attributes = (*it).str(2);
        std::smatch d;
        if (std::regex_search(attributes, d, damage))
            out.emplace_back(static_cast<std::uint32_t>(std::stoul((*it).str(1))),
                             static_cast<std::uint32_t>(std::stoul(d.str(1))));
    }
    return out;
}

class ServerImpactsAndCouplings : public server_test::world_client_end_to_end_server
{
protected:
    void SetUp() override
    {
        open_world("mv_server_impacts_", "vehicle_damage=\"true\"");
        start();
        ASSERT_TRUE(client->connect(m_port, "Keeper", "Harbour"));
        on_update = [this](const c_server_to_client_event_list& events, std::uint32_t tick)
        {
            for (const vx_owned_ptr<c_server_to_client_event>& event : events)
                look_at(*event, tick);
        };
    }

    void look_at(const c_server_to_client_event& event, std::uint32_t tick)
    {
        switch (event.type_id)
        {
        case c_server_to_client_event_add_vehicle::kind_id:
            added.push_back(static_cast<const c_server_to_client_event_add_vehicle&>(event).vehicle_id);
            vehicle_events += "add " + std::to_string(added.back()) + " @" + std::to_string(tick) + "; ";
            break;
        case c_server_to_client_event_remove_vehicle::kind_id:
            vehicle_events +=
                "remove " +
                std::to_string(
                    static_cast<const c_server_to_client_event_remove_vehicle&>(event).vehicle_id) +
                " @" + std::to_string(tick) + "; ";
            break;
        case c_server_to_client_event_add_vehicle_physics_contact::kind_id:
        {
            const auto& e = static_cast<const c_server_to_client_event_add_vehicle_physics_contact&>(event);
            (e.vehicle_id == slab_id ? slab_contacts : other_contacts)
                .push_back({tick, e.value_a, e.amount, e.value_b, e.vector_a});
            if (e.vehicle_id == weight_id)
                ++weight_contacts;
            break;
        }
        case c_server_to_client_event_create_connection::kind_id:
        {
            const auto& e = static_cast<const c_server_to_client_event_create_connection&>(event);
            couplings.push_back({tick, 46, e.vehicle_id_a, e.voxel_a, e.vehicle_id_b, e.voxel_b});
            break;
        }
        case c_server_to_client_event_destroy_connection::kind_id:
        {
            const auto& e = static_cast<const c_server_to_client_event_destroy_connection&>(event);
            couplings.push_back({tick, 47, e.vehicle_id, e.voxel, 0, {}});
            break;
        }
        default:
            break;
        }
    }

    // Pumps the client for the time.
    void wait(std::chrono::milliseconds time)
    {
        const auto end = std::chrono::steady_clock::now() + time;
        (void)client->pump_until([&] { return std::chrono::steady_clock::now() >= end; }, time * 2);
    }

    bool was_added(std::uint32_t id) const { return std::ranges::find(added, id) != added.end(); }

    // Request 33 with a turn about y.
    void spawn_turned(const char* path, const vx_vec3d& at, float turn)
    {
        client->connection().queue_requests(
            [path, at, turn](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
                request->transform.set_rotation(vx_mat3_rotation_y(turn));
                request->transform.set_translation(at);
                request->file_path = vx_string(path);
                requests.push(std::move(request));
            });
    }

    // The client's copy of a vehicle's connector at the posts' connector voxel.
    c_scene_vehicle_component_connector* client_connector(std::uint32_t id)
    {
        c_scene_vehicle* vehicle = client->scene().vehicles.get_vehicle(id);
        c_scene_vehicle_component_base* component =
            vehicle != nullptr ? vehicle->find_component_at_voxel(connector_voxel) : nullptr;
        return component != nullptr ? component->as_connector() : nullptr;
    }

    [[nodiscard]] std::string state_text(std::uint32_t id) const
    {
        return file_text(m_folder + "saves/autosave_server/vehicles/" + std::to_string(id) + "_state.xml");
    }

    std::vector<std::uint32_t> added;
    // Vehicles added and removed, with their ticks.
    std::string vehicle_events;
    std::vector<contact_seen> slab_contacts;
    std::vector<contact_seen> other_contacts;
    std::uint32_t weight_contacts = 0;
    std::vector<coupling_seen> couplings;
};

TEST_F(ServerImpactsAndCouplings, ADroppedWeightDamagesTheSlabAndTwoPostsCoupleWithTheBlinker)
{
    c_scene& scene = client->scene();
    // Joined: the spawn block streams in (records 65, activations 66, map 70).
    ASSERT_TRUE(pump_until([&] { return client->applied(66) >= 25 && client->applied(70) >= 25; }))
        << m_server->output() << client->log_text();
    spawn_turned("data/debris/impact_slab.xml", slab_centre - vx_vec3d{slab_half, 0.0, slab_half}, 0.0f);
    const auto ready = [&](std::uint32_t id)
    {
        const vehicle_local_entry* entry = scene.vehicles.get_entry(id);
        return entry != nullptr && entry->is_ready_with_bodies();
    };
    ASSERT_TRUE(pump_until([&] { return was_added(slab_id); })) << m_server->output();
    wait(std::chrono::seconds(10));

    // 60 m above where the slab's centre (its body's centre of mass) floats now, as saved.
    ASSERT_TRUE(save_through_client()) << m_server->output();
    const std::string floating = state_text(slab_id);
    const std::size_t slab_body_at = floating.find("<b_0>");
    const vx_vec3d centre{server_test::attribute_after(floating, slab_body_at, "pos", "x"),
                          server_test::attribute_after(floating, slab_body_at, "pos", "y"),
                          server_test::attribute_after(floating, slab_body_at, "pos", "z")};
    ASSERT_TRUE(std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(centre.z)) << floating;
    spawn_turned("data/debris/drop_weight.xml",
                 {centre.x - weight_half, centre.y + 60.0, centre.z - weight_half}, 0.0f);
    ASSERT_TRUE(pump_until([&] { return !slab_contacts.empty(); }))
        << m_server->output() << client->log_text() << "\nweight added: " << was_added(weight_id);
    // Let the slab's further records of the same hit come in too.
    wait(std::chrono::seconds(1));
    const contact_seen& hit = slab_contacts.front();
    EXPECT_EQ(hit.kind, 0u);
    EXPECT_GT(hit.energy, 0.0f);
    EXPECT_GT(hit.damage_scale, 0.0f);
    EXPECT_LE(hit.damage_scale, 4.0f);
    EXPECT_EQ(weight_contacts, 0u);

    // The save: a slab block within 2 m of the hit is damaged; no part of the weight is.
    ASSERT_TRUE(save_through_client()) << m_server->output();
    const std::string slab_text = state_text(slab_id);
    const std::string weight_text = state_text(weight_id);
    ASSERT_FALSE(slab_text.empty()) << m_server->output();
    ASSERT_FALSE(weight_text.empty()) << m_server->output();
    // The hit's position is in the body's frame about its centre of mass, the slab's middle; the
    // records' indices are those of the body's components, in the file's order (layer by layer,
    // rows along x, blocks along z).
    const vx_vec3 hit_voxel{hit.position.x * 4.0f + 11.5f, hit.position.y * 4.0f + 0.5f,
                            hit.position.z * 4.0f + 11.5f};
    std::uint32_t damaged_near = 0;
    std::uint32_t damaged = 0;
    for (const auto& [index, damage] : saved_damage(slab_text))
    {
        if (damage == 0 || index >= slab_blocks)
            continue;
        ++damaged;
        const vx_vec3i voxel{static_cast<std::int32_t>(index % 576 / 24),
                             static_cast<std::int32_t>(index / 576), static_cast<std::int32_t>(index % 24)};
        const vx_vec3 d{static_cast<float>(voxel.x) - hit_voxel.x, static_cast<float>(voxel.y) - hit_voxel.y,
                        static_cast<float>(voxel.z) - hit_voxel.z};
        if (d.length() * 0.25f <= 2.0f)
            ++damaged_near;
    }
    EXPECT_GE(damaged_near, 1u) << damaged << " damaged; hit at " << hit.position.x << " " << hit.position.y
                                << " " << hit.position.z;
    EXPECT_TRUE(saved_damage(weight_text).empty()) << weight_text;
    // Where the client's own copy of the slab was loaded when the hit came, it took the record
    // after its next step (the client loads big vehicles late on a loaded machine).
    if (ready(slab_id))
    {
        std::uint32_t client_damaged = 0;
        for (const vx_owned_ptr<c_scene_vehicle_body>& body : scene.vehicles.get_vehicle(slab_id)->bodies)
        {
            for (const auto& component : body->components)
                client_damaged += component && component->damage > 0 ? 1u : 0u;
        }
        EXPECT_GE(client_damaged, 1u);
    }

    // The posts: B turned to face A, the two anchors 0.4 m apart.
    spawn_turned("data/debris/coupling_post_a.xml", post_a_at, 0.0f);
    ASSERT_TRUE(pump_until([&] { return was_added(post_a_id); })) << m_server->output();
    // Post A is in the server's lists before post B.
    wait(std::chrono::seconds(2));
    spawn_turned("data/debris/coupling_post_b.xml", post_a_at + vx_vec3d{2.0 * anchor_reach + 0.4, 0.0, 0.0},
                 std::numbers::pi_v<float>);
    ASSERT_TRUE(pump_until(
        [&]
        {
            std::uint32_t creates = 0;
            for (const coupling_seen& c : couplings)
                creates += c.type == 46 ? 1u : 0u;
            return creates >= 4;
        }))
        << m_server->output();

    // The first is a 46 naming post A's connector first; then 47 for B and 46 alternate.
    ASSERT_GE(couplings.size(), 7u);
    std::string sequence;
    for (const coupling_seen& c : couplings)
        sequence += std::to_string(c.type) + " " + std::to_string(c.vehicle_a) + "/" +
                    std::to_string(c.vehicle_b) + " @" + std::to_string(c.tick) + "; ";
    SCOPED_TRACE(sequence + "\n" + vehicle_events);
    for (std::size_t i = 0; i < couplings.size(); ++i)
    {
        const coupling_seen& c = couplings[i];
        SCOPED_TRACE(i);
        if (i % 2 == 0)
        {
            EXPECT_EQ(c.type, 46u);
            EXPECT_EQ(c.vehicle_a, post_a_id);
            EXPECT_EQ(c.voxel_a, connector_voxel);
            EXPECT_EQ(c.vehicle_b, post_b_id);
            EXPECT_EQ(c.voxel_b, connector_voxel);
        }
        else
        {
            EXPECT_EQ(c.type, 47u);
            EXPECT_EQ(c.vehicle_a, post_b_id);
            EXPECT_EQ(c.voxel_a, connector_voxel);
        }
        // One pair a blink: the server's ticks between two 46 (or two 47) are the blink's.
        if (i >= 2)
            EXPECT_NEAR(static_cast<double>(c.tick - couplings[i - 2].tick), blink_ticks, 1.0);
    }

    // The client applied each; where its copies of both posts are loaded they follow the last
    // one: coupled after a 46, apart after a 47.
    EXPECT_GE(client->applied(46) + client->applied(47), 7u);
    if (ready(post_a_id) && ready(post_b_id))
    {
        const c_scene_vehicle_component_connector* a = client_connector(post_a_id);
        const c_scene_vehicle_component_connector* b = client_connector(post_b_id);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        const bool coupled_last = couplings.back().type == 46;
        EXPECT_EQ(a->partner == b, coupled_last);
        EXPECT_EQ(b->partner == a, coupled_last);
        EXPECT_EQ(a->is_master, coupled_last);
    }
    if (HasFailure())
        ADD_FAILURE() << "server output:\n" << m_server->output();
}

} // namespace
