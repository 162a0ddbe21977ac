// The real server program with an add-on of the project's own ("creature_wander" beside this
// file) that spawns ten calm creatures (kind 98) on a ring around the first joining player. The
// server decides their states: a joining admin's client is told by event 166 that at least eight
// of them wander (state 1) within 20 s, and never of one creature twice in one update. A save
// some seconds later holds them all, finite, and the wanderers have walked from where they were
// first saved, without sinking into the ground or flying off (their height changes by no more
// than a walk over sloping ground gives).

#include "engine/core/tests/file_text.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace
{

constexpr std::chrono::milliseconds wander_answer_limit{30000};
constexpr std::chrono::milliseconds wander_seen_limit{20000};
constexpr const char* wander_scene = "saves/autosave_server/scene.xml";
constexpr std::uint32_t wander_calm_kind = 98;
constexpr std::uint32_t wander_state = 1;
constexpr std::size_t wander_creature_count = 10;
// tan 35 degrees: the steepest climb or descent a walk is allowed.
constexpr double wander_slope = 0.7;

// One element of a saved transform; absent elements hold their default (0 off the diagonal).
double wander_transform_element(const std::string& attributes, const char* key)
{
    const std::regex element(std::string(" ") + key + R"re(="([^"]+)")re");
    std::smatch m;
    return std::regex_search(attributes, m, element) ? std::strtod(m[1].str().c_str(), nullptr) : 0.0;
}

// The saved creature records by object id: their positions in their tiles.
std::map<std::string, vx_vec3d> saved_wanderers(const std::string& text)
{
    std::map<std::string, vx_vec3d> found;
    const std::regex record(
        R"re(<object type="72" id="(\d+)"[^>]*>(?:\s*<bounds>[\s\S]*?</bounds>)?\s*<transform([^>]*)>)re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), record); it != std::sregex_iterator(); ++it)
    {
        const std::smatch& m = *it;
        const std::string attributes = m[2];
        found[m[1]] = {wander_transform_element(attributes, "30"), wander_transform_element(attributes, "31"),
                       wander_transform_element(attributes, "32")};
    }
    return found;
}

class ServerCreatureWander : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerCreatureWander() : vehicle_end_to_end_server(wander_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_creature_wander_");
        install_addon("creature_wander", "creature_wander", {"playlist.xml", "script.lua"},
                      {admin.player_id()});
        start();
    }

    std::string scene_text() const { return file_text(m_folder + wander_scene); }

    c_server_test_client admin;
};

TEST_F(ServerCreatureWander, CalmCreaturesWanderByTheServersDecisionAndThePlayerIsToldOnce)
{
    join(admin, "Shepherd");
    std::set<std::uint32_t> calm;
    std::set<std::uint32_t> wandering;
    std::size_t doubled = 0;
    const auto read = [&]
    {
        calm.clear();
        server_test::for_each_added_object(admin,
                                           [&](std::uint32_t id, const c_object_record& record)
                                           {
                                               if (record.type == dynamic_object_type_creature &&
                                                   static_cast<std::uint32_t>(record.creature_type) ==
                                                       wander_calm_kind)
                                                   calm.insert(id);
                                           });
        wandering.clear();
        doubled = 0;
        for (const auto& update : admin.rings().server_updates)
        {
            std::set<std::uint32_t> in_update;
            for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
            {
                if (event->type_id != c_server_to_client_event_sync_creature_state::kind_id)
                    continue;
                const auto& e = static_cast<const c_server_to_client_event_sync_creature_state&>(*event);
                doubled += in_update.insert(e.object_id).second ? 0u : 1u;
                if (e.value_a == wander_state && calm.contains(e.object_id))
                    wandering.insert(e.object_id);
            }
        }
    };
    const auto joined = std::chrono::steady_clock::now();
    EXPECT_TRUE(admin.pump_until(
        [&]
        {
            read();
            return calm.size() == wander_creature_count && wandering.size() >= 8;
        },
        wander_seen_limit))
        << "told of " << calm.size() << " creatures, " << wandering.size() << " wandering\n"
        << m_server->output();
    RecordProperty("wander_seen_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                          std::chrono::steady_clock::now() - joined)
                                                          .count()));
    EXPECT_EQ(doubled, 0u) << "two state events for one creature in one update";

    ASSERT_TRUE(save(admin)) << m_server->output();
    const std::map<std::string, vx_vec3d> first = saved_wanderers(scene_text());
    ASSERT_EQ(first.size(), wander_creature_count) << scene_text();
    // Eight seconds of the server's time, then up to two more stretches: on a loaded machine the
    // creatures were seen to cover less ground in the same number of ticks.
    std::size_t walked = 0;
    for (int stretch = 0; stretch < 3 && walked < 4; ++stretch)
    {
        ASSERT_TRUE(pump_server_ticks(admin, 8 * 60)) << m_server->output();
        ASSERT_TRUE(save(admin)) << m_server->output();
        const std::string text = scene_text();
        const std::map<std::string, vx_vec3d> second = saved_wanderers(text);
        ASSERT_EQ(second.size(), wander_creature_count) << text;
        EXPECT_FALSE(server_test::holds_nan(text));
        walked = 0;
        for (const auto& [id, at] : second)
        {
            SCOPED_TRACE(id);
            ASSERT_TRUE(first.contains(id));
            const vx_vec3d from = first.at(id);
            EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
            // The ground rises and falls where a creature walks: a climb or descent of up to 35
            // degrees over the ground it covered, and 1.5 m besides. Sinking through the ground
            // or flying off moves it far more in eight seconds.
            const double across = std::hypot(at.x - from.x, at.z - from.z);
            EXPECT_LT(std::abs(at.y - from.y), 1.5 + wander_slope * across)
                << "neither sunk nor flown: " << (at.y - from.y) << " m up over " << across << " m";
            walked += across >= 1.0 ? 1u : 0u;
        }
    }
    RecordProperty("walked", static_cast<int>(walked));
    EXPECT_GE(walked, 4u);
    read();
    EXPECT_EQ(doubled, 0u);
}

} // namespace
