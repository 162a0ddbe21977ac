// The real server program with its default settings: an admin spawns our oil derrick on the base
// island. The server's own client asks for the rack's rod; every player hears the new rod and the
// rack taking it (event 172 mode 0), then the slider taking it (mode 1) and the rack letting go
// (mode 2). A player's own drill-rod requests (104 naming the rack, 102, 103) are dropped with a
// console line each and make no second rod; the save holds one rod record and no "nan" or "inf".
// The derrick stands with its deck on the ground, so the well head's five probes find it and the
// well head anchors, and anchors again after a restart.

#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/admin_vehicle_end_to_end_server.h"
#include "server/requests/tests/saved_scene_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds derrick_answer_limit{20000};
// On the base island's flat top (a 300 m square at 1.5 m about the origin), the deck's lowest face
// on the ground: its blocks are 0.25 m, their middles 0.125 m up. The well head's probes reach
// from 0.5 m over the deck's middle to 0.5 m under it.
const vx_vec3d derrick_at{100.0, 1.625, 25.0};
const vx_vec3i rack_voxel{0, 1, 0};
const vx_vec3i slider_voxel{0, 1, 8};

struct heard_link
{
    std::uint32_t mode = 0;
    std::uint32_t rod = 0;
    std::uint32_t vehicle = 0;
    vx_vec3i voxel;
};

std::vector<heard_link> links_heard(c_server_test_client& client)
{
    std::vector<heard_link> links;
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id != c_server_to_client_event_component_drill_rod_constraint::kind_id)
                continue;
            const auto& e =
                static_cast<const c_server_to_client_event_component_drill_rod_constraint&>(*event);
            links.push_back({e.id_a, e.id_b, e.id_c, e.voxel});
        }
    }
    return links;
}

std::vector<std::uint32_t> rods_added(c_server_test_client& client)
{
    std::vector<std::uint32_t> rods;
    server_test::for_each_added_object(client,
                                       [&](std::uint32_t id, const c_object_record& record)
                                       {
                                           if (record.type == dynamic_object_type_drill_rod)
                                               rods.push_back(id);
                                       });
    return rods;
}

// The well head's record: anchored, and its anchor's translation (the "30", "31" and "32" entries).
struct saved_anchor
{
    bool anchored = false;
    vx_vec3d at;
};

saved_anchor saved_well_head(const std::string& state)
{
    const std::string record = server_test::component_record(state, "well_head_anchored");
    saved_anchor anchor;
    anchor.anchored = record.find(" well_head_anchored=\"true\"") != std::string::npos;
    const std::size_t transform = record.find("<well_head_constraint_transform");
    if (transform == std::string::npos)
        return anchor;
    anchor.at = {server_test::attribute_after(record, transform, "well_head_constraint_transform", "30"),
                 server_test::attribute_after(record, transform, "well_head_constraint_transform", "31"),
                 server_test::attribute_after(record, transform, "well_head_constraint_transform", "32")};
    return anchor;
}

// The slider's saved "slider_pos" (0 when left out).
double saved_slider_pos(const std::string& state)
{
    const std::string record = server_test::component_record(state, "slider_pos");
    const std::size_t at = record.find(" slider_pos=\"");
    return at == std::string::npos ? 0.0 : std::stod(record.substr(at + 13));
}

std::size_t derrick_count(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// The saved "drill_segments" of every drill rod record (1 when left out).
std::vector<std::int32_t> saved_rod_segments(const std::string& scene)
{
    std::vector<std::int32_t> segments;
    for (std::size_t at = scene.find("<object "); at != std::string::npos;
         at = scene.find("<object ", at + 1))
    {
        if (attribute_in_tag(scene, at, "type") != "73")
            continue;
        const std::string value = attribute_in_tag(scene, at, "drill_segments");
        segments.push_back(value.empty() ? 1 : std::stoi(value));
    }
    return segments;
}

// The saved object records of drill rods.
std::size_t saved_rods(const std::string& scene)
{
    std::size_t rods = 0;
    for (std::size_t at = scene.find("<object "); at != std::string::npos;
         at = scene.find("<object ", at + 1))
        rods += attribute_in_tag(scene, at, "type") == "73" ? 1 : 0;
    return rods;
}

class ServerOilDerrick : public server_test::admin_vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    // The rod's run is game time, waited for in the server's ticks.
    ServerOilDerrick() : admin_vehicle_end_to_end_server(derrick_answer_limit) { m_unpaced_ticks = true; }

    void SetUp() override
    {
        open_folder("mv_server_oil_derrick_");
        m_admin = std::make_unique<c_server_test_client>(m_folder + "admin.key");
        write_config(admin().player_id());
        start();
        join(admin(), "Keeper");
    }

    bool heard(std::uint32_t mode, const vx_vec3i& voxel)
    {
        for (const heard_link& link : links_heard(admin()))
        {
            if (link.mode == mode && link.voxel == voxel && link.vehicle == spawned_id(0))
                return true;
        }
        return false;
    }
};

TEST_F(ServerOilDerrick, TheRackGetsOneRodTheSliderTakesItAndPlayersMayNotAskForRods)
{
    ASSERT_TRUE(pump_all([&] { return admin().own_character() != 0; })) << m_server->output();
    admin().queue_requests(
        [](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
            request->transform.set_translation(derrick_at);
            request->file_path = vx_string("data/debris/oil_derrick.xml");
            requests.push(std::move(request));
        });
    ASSERT_TRUE(all_added(admin(), 1)) << m_server->output();

    // The rack's rod: its snapshot and mode 0, then the slider's take and the rack's let-go.
    ASSERT_TRUE(pump_all([&] { return heard(0, rack_voxel); })) << m_server->output();
    ASSERT_EQ(rods_added(admin()).size(), 1u);
    const std::uint32_t rod = rods_added(admin()).front();
    ASSERT_TRUE(pump_all([&] { return heard(1, slider_voxel) && heard(2, rack_voxel); }))
        << m_server->output();
    for (const heard_link& link : links_heard(admin()))
        EXPECT_EQ(link.rod, rod);

    // The player's own requests are dropped, one line each, and make no rod.
    const std::string refused = "only the server's own oil rigs ask for drill rods";
    const std::size_t before = derrick_count(m_server->output(), refused);
    admin().queue_requests(
        [vehicle = spawned_id(0), rod](c_client_to_server_request_queue& requests)
        {
            auto storage = vx_make_owned<c_client_to_server_request_spawn_drill_rod_storage>();
            storage->vehicle_id = vehicle;
            storage->body_index = 1;
            storage->voxel = rack_voxel;
            requests.push(std::move(storage));
            queue_request_unweld_drill_rods(requests, rod, true, 1, 1);
            queue_request_weld_drill_rods(requests, vx_mat4d{}, rod, rod, 1, 1);
        });
    ASSERT_TRUE(pump_all([&] { return derrick_count(m_server->output(), refused) >= before + 3; }))
        << m_server->output();
    pump_all_for(std::chrono::milliseconds(500));
    EXPECT_EQ(derrick_count(m_server->output(), refused), before + 3) << m_server->output();
    EXPECT_EQ(rods_added(admin()).size(), 1u);

    // Two saves 20 s of game time apart: the slider fed the rod along the derrick and its target
    // moved as far. Its target gains 0.05 x 0.02 m a tick, but the target it keeps is pulled 0.1 of
    // the way back to the slider's place, whose motor runs at 25 x the lead: in steady feed the lead
    // d holds 0.001 = (0.1 + 25 / 60) d, and the rod moves 25 / 60 d a tick (about 0.97 m in 20 s).
    ASSERT_TRUE(save_all()) << m_server->output();
    const std::string first_scene = saved_scene();
    EXPECT_EQ(saved_rods(first_scene), 1u) << dynamics_of(first_scene);
    // The player's weld and cut of the rod changed nothing: one rod of one segment.
    EXPECT_EQ(saved_rod_segments(first_scene), std::vector<std::int32_t>{1}) << dynamics_of(first_scene);
    const std::optional<vx_vec3d> first_at = saved_object_position(first_scene, rod);
    ASSERT_TRUE(first_at.has_value()) << dynamics_of(first_scene);
    const std::string first_state = state_file(spawned_id(0));
    const double first_tick = saved_tick();
    ASSERT_TRUE(pump_server_ticks(admin(), 1200)) << m_server->output();
    ASSERT_TRUE(save_all()) << m_server->output();
    const std::string scene = saved_scene();
    const std::string state = state_file(spawned_id(0));
    const double ticks = saved_tick() - first_tick;
    EXPECT_EQ(saved_rods(scene), 1u) << dynamics_of(scene);
    const std::optional<vx_vec3d> second_at = saved_object_position(scene, rod);
    ASSERT_TRUE(second_at.has_value());
    EXPECT_NEAR(second_at->x, first_at->x, 0.05);
    const double fed = second_at->z - first_at->z;
    constexpr double motor_step = 25.0 / 60.0;
    const double feed_per_tick = 0.001 / (0.1 + motor_step) * motor_step;
    ASSERT_GE(ticks, 1200.0);
    EXPECT_NEAR(std::abs(fed), feed_per_tick * ticks, 0.02)
        << first_at->z << " -> " << second_at->z << " in " << ticks << " ticks";
    EXPECT_NEAR(std::abs(saved_slider_pos(state) - saved_slider_pos(first_state)), std::abs(fed), 0.02)
        << server_test::component_record(state, "slider_pos");

    // The well head's probes found the ground: it is anchored at its body's transform.
    const saved_anchor anchor = saved_well_head(state);
    EXPECT_TRUE(anchor.anchored) << state;
    const std::size_t body = state.find("<physics>", state.find("<b_0>"));
    const vx_vec3d body_at{server_test::attribute_after(state, body, "pos", "x"),
                           server_test::attribute_after(state, body, "pos", "y"),
                           server_test::attribute_after(state, body, "pos", "z")};
    EXPECT_NEAR(anchor.at.x, body_at.x, 1e-3) << state;
    EXPECT_NEAR(anchor.at.y, body_at.y, 1e-3) << state;
    EXPECT_NEAR(anchor.at.z, body_at.z, 1e-3) << state;
    for (const std::string* text : {&first_scene, &first_state, &scene, &state})
        EXPECT_FALSE(server_test::holds_nan(*text));

    // After a restart on that save the rod is where it was, the slider takes it again and no
    // second rod is made.
    stop();
    m_admin = std::make_unique<c_server_test_client>(m_folder + "admin.key");
    start();
    join(admin(), "Keeper");
    ASSERT_TRUE(pump_all([&] { return heard(1, slider_voxel); })) << m_server->output();
    pump_all_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(save_all()) << m_server->output();
    const std::string reloaded = saved_scene();
    EXPECT_EQ(saved_rods(reloaded), 1u) << dynamics_of(reloaded);
    const std::optional<vx_vec3d> reloaded_at = saved_object_position(reloaded, rod);
    ASSERT_TRUE(reloaded_at.has_value());
    EXPECT_NEAR(reloaded_at->x, second_at->x, 0.05);
    EXPECT_GE(std::abs(reloaded_at->z - first_at->z), std::abs(fed) - 0.05) << "it moves on from the save";
    EXPECT_TRUE(saved_well_head(state_file(spawned_id(0))).anchored) << state_file(spawned_id(0));
}

} // namespace
