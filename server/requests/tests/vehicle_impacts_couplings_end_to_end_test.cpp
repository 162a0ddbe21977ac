// The real server program with vehicle damage on, and an admin's client. The admin spawns our
// slab on open water and, ten seconds later, our 500 kg weight 60 m above the slab's centre: the
// client is told of the slab's impact (event 50), the save shows the slab damaged where the weight
// struck and the young weight undamaged. Then our two coupling posts, their ball connectors
// 0.4 m apart: post A couples with post B (46) as soon as both are on, and B's blinker parts (47)
// and joins (46) them again once a blink.

#include "engine/core/math/vx_mat.h"
#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace
{

// The vehicles in spawn order.
constexpr std::size_t slab = 0;
constexpr std::size_t weight = 1;
constexpr std::size_t post_a = 2;
constexpr std::size_t post_b = 3;
// Both posts carry their ball connector at this voxel; its anchor lies 0.375 m along the post's +x
// from the post's origin (the connector's voxel centre plus half a voxel).
const vx_vec3i connector_voxel{1, 7, 0};
constexpr double anchor_reach = 0.375;
// Where the slab's centre floats (open water east of the spawn island).
const vx_vec3d slab_centre{250.0, 0.0, 40.0};
// The slab is 24 voxels square; its origin is the centre of its first voxel.
constexpr double slab_half = 23.0 * 0.25 * 0.5;
// Three layers of 24 x 24 blocks.
constexpr std::uint32_t slab_blocks = 3 * 24 * 24;
// The weight is 4 voxels on each side.
constexpr double weight_half = 3.0 * 0.25 * 0.5;
const vx_vec3d post_a_at{275.0, 0.0, 40.0};
// Ticks of one blink (0.5 s on, 0.5 s off).
constexpr std::uint32_t blink_ticks = 60;

struct contact_seen
{
    std::uint32_t vehicle_id = 0;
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

class ServerImpactsAndCouplings : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    // Its waits are game time, in the server's ticks.
    ServerImpactsAndCouplings() : vehicle_end_to_end_server(std::chrono::milliseconds(30000))
    {
        m_unpaced_ticks = true;
    }

    void SetUp() override
    {
        open_folder("mv_server_impacts_");
        // The posts' connectors have no battery of their own: power comes from the setting.
        std::ofstream(m_folder + "server_config.xml", std::ios::binary)
            << "<server_data port=\"" << m_port
            << "\" password=\"Harbour\" max_players=\"4\" seed=\"12345\" vehicle_damage=\"true\" "
               "infinite_batteries=\"true\"><admins><id "
               "value=\""
            << static_cast<std::int64_t>(admin.player_id()) << "\"/></admins></server_data>";
        start();
        join(admin, "Keeper");
    }

    // Reads the events of the updates received since the last call.
    void collect()
    {
        auto& updates = admin.rings().server_updates;
        for (; m_seen < updates.size(); ++m_seen)
        {
            const auto& update = updates.at(m_seen);
            for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
                look_at(*event, static_cast<std::uint32_t>(update->tick));
        }
    }
    bool pump_until(const std::function<bool()>& done)
    {
        return admin.pump_until(
            [&]
            {
                collect();
                return done();
            },
            m_answer_limit);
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
            contacts.push_back({e.vehicle_id, tick, e.value_a, e.amount, e.value_b, e.vector_a});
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

    // Pumps the client for the time's ticks.
    void wait(std::chrono::milliseconds time)
    {
        EXPECT_TRUE(pump_server_ticks(admin, ticks_in(time))) << m_server->output();
        collect();
    }

    // The contacts seen on the n-th vehicle spawned, in order.
    [[nodiscard]] std::vector<contact_seen> contacts_of(std::size_t n) const
    {
        std::vector<contact_seen> found;
        for (const contact_seen& c : contacts)
        {
            if (c.vehicle_id == spawned_id(n))
                found.push_back(c);
        }
        return found;
    }

    // Request 33 with a turn about y.
    void spawn_turned(const char* path, const vx_vec3d& at, float turn)
    {
        spawn_rotated(path, at, vx_mat3_rotation_y(turn));
    }
    void spawn_rotated(const char* path, const vx_vec3d& at, const vx_mat3& rotation)
    {
        admin.queue_requests(
            [path, at, rotation](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
                request->transform.set_rotation(rotation);
                request->transform.set_translation(at);
                request->file_path = vx_string(path);
                requests.push(std::move(request));
            });
    }

    [[nodiscard]] std::string state_text(std::uint32_t id) const
    {
        return file_text(m_folder + "saves/autosave_server/vehicles/" + std::to_string(id) + "_state.xml");
    }

    std::vector<std::uint32_t> added;
    // Vehicles added and removed, with their ticks.
    std::string vehicle_events;
    std::vector<contact_seen> contacts;
    std::vector<coupling_seen> couplings;
    c_server_test_client admin;

private:
    std::uint32_t m_seen = 0;
};

TEST_F(ServerImpactsAndCouplings, ADroppedWeightDamagesTheSlabAndTwoPostsCoupleWithTheBlinker)
{
    spawn_turned("data/debris/impact_slab.xml", slab_centre - vx_vec3d{slab_half, 0.0, slab_half}, 0.0f);
    ASSERT_TRUE(all_added(admin, 1)) << m_server->output();
    wait(std::chrono::seconds(10));

    // 60 m above where the slab's centre (its body's centre of mass) floats now, as saved.
    ASSERT_TRUE(save(admin)) << m_server->output();
    const std::string floating = state_text(spawned_id(slab));
    const std::size_t slab_body_at = floating.find("<b_0>");
    const vx_vec3d centre{server_test::attribute_after(floating, slab_body_at, "pos", "x"),
                          server_test::attribute_after(floating, slab_body_at, "pos", "y"),
                          server_test::attribute_after(floating, slab_body_at, "pos", "z")};
    ASSERT_TRUE(std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(centre.z)) << floating;
    // Corner first: the whole hit goes through one point, well above the impact threshold.
    const vx_mat3 corner_down = vx_mat3_multiply(vx_mat3_rotation_x(std::atan(1.0f / std::sqrt(2.0f))),
                                                 vx_mat3_rotation_z(std::numbers::pi_v<float> * 0.25f));
    const vx_vec3 to_middle =
        corner_down * vx_vec3{static_cast<float>(weight_half), static_cast<float>(weight_half),
                              static_cast<float>(weight_half)};
    spawn_rotated("data/debris/drop_weight.xml",
                  {centre.x - to_middle.x, centre.y + 60.0 - to_middle.y, centre.z - to_middle.z},
                  corner_down);
    ASSERT_TRUE(all_added(admin, 2)) << m_server->output();
    ASSERT_TRUE(pump_until([&] { return !contacts_of(slab).empty(); })) << m_server->output();
    // Let the slab's further records of the same hit come in too.
    wait(std::chrono::seconds(1));
    const contact_seen hit = contacts_of(slab).front();
    EXPECT_EQ(hit.kind, 0u);
    EXPECT_GT(hit.energy, 0.0f);
    EXPECT_GT(hit.damage_scale, 0.0f);
    EXPECT_LE(hit.damage_scale, 4.0f);
    EXPECT_TRUE(contacts_of(weight).empty());

    // The save: a slab block within 2 m of the hit is damaged; no part of the weight is.
    ASSERT_TRUE(save(admin)) << m_server->output();
    const std::string slab_text = state_text(spawned_id(slab));
    const std::string weight_text = state_text(spawned_id(weight));
    ASSERT_FALSE(slab_text.empty()) << m_server->output();
    ASSERT_FALSE(weight_text.empty()) << m_server->output();
    // The hit's position is in the body's frame about its centre of mass, the slab's middle; the
    // records' indices are those of the body's components, in the file's order (layer by layer,
    // rows along x, blocks along z).
    const vx_vec3 hit_voxel{hit.position.x * 4.0f + 11.5f, hit.position.y * 4.0f + 1.0f,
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
    // The posts: B turned to face A, the two anchors 0.4 m apart.
    spawn_turned("data/debris/coupling_post_a.xml", post_a_at, 0.0f);
    ASSERT_TRUE(all_added(admin, 3)) << m_server->output();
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
    ASSERT_TRUE(all_added(admin, 4)) << m_server->output();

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
            EXPECT_EQ(c.vehicle_a, spawned_id(post_a));
            EXPECT_EQ(c.voxel_a, connector_voxel);
            EXPECT_EQ(c.vehicle_b, spawned_id(post_b));
            EXPECT_EQ(c.voxel_b, connector_voxel);
        }
        else
        {
            EXPECT_EQ(c.type, 47u);
            EXPECT_EQ(c.vehicle_a, spawned_id(post_b));
            EXPECT_EQ(c.voxel_a, connector_voxel);
        }
        // One pair a blink: the server's ticks between two 46 (or two 47) are the blink's.
        if (i >= 2)
        {
            EXPECT_NEAR(static_cast<double>(c.tick - couplings[i - 2].tick), blink_ticks, 1.0);
        }
    }

    if (HasFailure())
        ADD_FAILURE() << "server output:\n" << m_server->output();
}

} // namespace
