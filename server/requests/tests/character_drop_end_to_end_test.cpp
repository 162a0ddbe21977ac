// The real server program with an add-on of the project's own ("character_drop" beside this file):
// an environment-mod location that places one character 3 m above the hangar floor of the start
// island. A player there reads the character's physics syncs (event 77): it falls, settles standing
// on the floor and stays there upright. A second player walks its claims to a point 2 m above the
// same floor (a save taken meanwhile holds its proxy there) and leaves; the first player then reads
// the syncs of the character it left behind, which falls from where its claims put it and settles
// on the floor (where, standing still, it soon sleeps and is synced no more), while the dropped
// character has held its place for ten seconds.

#include "engine/core/tests/file_text.h"
#include "engine/serialise/formats/c_character_attach_state.h"
#include "engine/serialise/vx_archive.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/saved_scene_text.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"
#include "world/objects/c_object_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds drop_answer_limit{30000};
// The start island's flat top (the hangar floor) and where a standing character's capsule rests.
constexpr double floor_height = 1.5;
constexpr double standing_height = 0.83;
constexpr double height_tolerance = 0.05;
// Falling 3 m takes well under a second: it rests within 3 s of the server's ticks (180) of its
// first sync. The wait for it is the wall's, longer for a loaded machine that runs the ticks late.
constexpr std::uint32_t settle_ticks = 180;
constexpr std::chrono::milliseconds settle_limit{15000};
constexpr std::chrono::milliseconds hold_time{4000};
// The dropped character's full hold, watched while a player comes, walks and leaves beside it.
constexpr std::chrono::milliseconds long_hold_time{10000};
constexpr double upright_limit_degrees = 1.0;
constexpr double rest_motion_limit = 0.1;

struct sync_sample
{
    std::chrono::steady_clock::time_point at;
    vx_mat4d transform;
    // The server's tick of the update that carried it.
    std::uint32_t tick = 0;
};

double up_angle_degrees(const vx_mat4d& transform)
{
    const vx_vec3d up = transform.column3(1);
    const double length = up.length();
    if (!(length > 0.0))
        return 180.0;
    return std::acos(std::clamp(up.y / length, -1.0, 1.0)) * 180.0 / 3.14159265358979323846;
}

bool rests_on_floor(const vx_mat4d& transform)
{
    return std::fabs(transform.translation().y - (floor_height + standing_height)) <= height_tolerance;
}

class ServerCharacterDrop : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerCharacterDrop() : vehicle_end_to_end_server(drop_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_character_drop_");
        install_addon("character_drop", "character_drop", {"playlist.xml", "script.lua"},
                      {keeper.player_id()});
        start();
        join(keeper, "Keeper");
    }

    // Takes the keeper's received updates: the dropped character's id from its add event, and every
    // physics sync of the watched objects, stamped with the time they were read. The updates are
    // then dropped.
    void take_updates()
    {
        for (const auto& update : keeper.rings().server_updates)
        {
            for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
            {
                if (event->type_id == c_server_to_client_event_add_object::kind_id)
                {
                    const auto& add = static_cast<const c_server_to_client_event_add_object&>(*event);
                    c_object_record record;
                    if (record.read_binary_snapshot({add.object_data.data(), add.object_data.size()}) &&
                        record.is_character() && record.char_type != 0)
                        dropped_id = add.object_id;
                }
                else if (event->type_id == c_server_to_client_event_set_peer_transform::kind_id)
                {
                    const auto& moved =
                        static_cast<const c_server_to_client_event_set_peer_transform&>(*event);
                    peer_positions.emplace_back(moved.peer_id, moved.position);
                }
                else if (event->type_id == c_server_to_client_event_sync_object_physics::kind_id)
                {
                    const auto& sync =
                        static_cast<const c_server_to_client_event_sync_object_physics&>(*event);
                    vx_archive archive(e_archive_mode::binary, false);
                    if (!archive.load_input(sync.physics_state))
                        continue;
                    // A character's sync record: its health, its attachments, then its capsule's
                    // physics state.
                    float health = 0.0f;
                    archive.serialise_float(archive.root(), "character_health", health, 0.0f);
                    c_character_attach_state attach;
                    serialise_child_attach_state(archive, archive.root(), attach);
                    sync_sample sample{std::chrono::steady_clock::now(), vx_mat4d(),
                                       static_cast<std::uint32_t>(update->tick)};
                    archive.serialise_transform(archive.child_node(archive.root(), "capsule"), "transform",
                                                sample.transform);
                    if (archive.overrun())
                        continue;
                    syncs[sync.object_id].push_back(sample);
                }
            }
        }
        keeper.rings().server_updates.destroy();
    }

    // Pumps the keeper (and the other clients given) until `done` holds over the taken updates.
    bool watch(const std::function<bool()>& done, std::chrono::milliseconds limit,
               c_server_test_client* other = nullptr)
    {
        return keeper.pump_until(
            [&]
            {
                if (other != nullptr)
                    other->pump();
                take_updates();
                return done();
            },
            limit);
    }

    // The index of the first sync of the object resting on the floor, once one came.
    std::optional<std::size_t> first_rest(std::uint32_t id)
    {
        const std::vector<sync_sample>& samples = syncs[id];
        for (std::size_t i = 0; i < samples.size(); ++i)
        {
            if (rests_on_floor(samples[i].transform))
                return i;
        }
        return std::nullopt;
    }

    // Every sync after the first resting one, over the hold: on the floor, upright and still; at
    // least `least` of them.
    void expect_stays_at_rest(std::uint32_t id, std::size_t rest, std::size_t least = 2)
    {
        const std::vector<sync_sample>& samples = syncs[id];
        ASSERT_LT(rest, samples.size());
        const vx_vec3d rested = samples[rest].transform.translation();
        std::size_t checked = 0;
        for (std::size_t i = rest; i < samples.size(); ++i)
        {
            const vx_mat4d& transform = samples[i].transform;
            SCOPED_TRACE("sync " + std::to_string(i) + " at y " + std::to_string(transform.translation().y));
            EXPECT_TRUE(rests_on_floor(transform));
            EXPECT_LT(up_angle_degrees(transform), upright_limit_degrees);
            EXPECT_LT((transform.translation() - rested).length(), rest_motion_limit);
            ++checked;
        }
        // The paced sync shares a dozen runs a second among the island's objects and vehicles.
        EXPECT_GE(checked, least);
    }

    static void claim(c_server_test_client& client, const vx_vec3d& at)
    {
        server_test::queue_position_claim(client, at);
    }

    c_server_test_client keeper;
    std::uint32_t dropped_id = 0;
    std::map<std::uint32_t, std::vector<sync_sample>> syncs;
    std::vector<std::pair<std::uint16_t, vx_vec3d>> peer_positions;
};

TEST_F(ServerCharacterDrop, ACharacterDroppedInTheHangarSettlesOnItsFloorAndStaysUpright)
{
    ASSERT_TRUE(watch([&] { return dropped_id != 0 && !syncs[dropped_id].empty(); }, drop_answer_limit))
        << "dropped " << dropped_id << ", objects synced " << syncs.size() << "\n"
        << m_server->output();
    const std::uint32_t first = syncs[dropped_id].front().tick;
    ASSERT_TRUE(watch([&] { return first_rest(dropped_id).has_value(); }, settle_limit))
        << "last height " << syncs[dropped_id].back().transform.translation().y << "\n"
        << m_server->output();
    const std::size_t rest = *first_rest(dropped_id);
    EXPECT_LE(syncs[dropped_id][rest].tick - first, settle_ticks);
    ASSERT_FALSE(watch([] { return false; }, hold_time));
    expect_stays_at_rest(dropped_id, rest);
}

TEST_F(ServerCharacterDrop, APlayersCharacterFallsFromItsLastClaimOnceThePlayerLeaves)
{
    auto walker = std::make_unique<c_server_test_client>();
    join(*walker, "Walker");
    ASSERT_TRUE(
        watch([&] { return walker->own_character() != 0 && dropped_id != 0 && !syncs[dropped_id].empty(); },
              drop_answer_limit, walker.get()))
        << m_server->output();
    const std::uint32_t walker_id = walker->own_character();
    const std::uint16_t walker_peer = walker->session().local_peer_id();
    // Beside the dropped character, 2 m above the same floor.
    const vx_vec3d dropped_at = syncs[dropped_id].back().transform.translation();
    const vx_vec3d target{dropped_at.x + 3.0, floor_height + 2.0, dropped_at.z};
    // Each claim moves the proxy toward the target by its walking allowance; the keeper reads
    // where the server put it.
    const auto arrived = [&]
    {
        return !peer_positions.empty() && peer_positions.back().first == walker_peer &&
               (peer_positions.back().second - target).length() < 1e-6;
    };
    auto next_claim = std::chrono::steady_clock::now();
    ASSERT_TRUE(watch(
        [&]
        {
            if (std::chrono::steady_clock::now() >= next_claim)
            {
                claim(*walker, target);
                next_claim = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
            }
            return arrived();
        },
        drop_answer_limit, walker.get()))
        << m_server->output();
    // No sync of a character its player moves.
    EXPECT_TRUE(syncs[walker_id].empty());
    // The server's own proxy of the walker stands where the claims put it: the save, taken while
    // the walker is still there, holds its character at the target (z is negative here).
    // (The keeper's own pumping reads the chat; `watch` would drop it with the updates.)
    ASSERT_TRUE(save(keeper)) << m_server->output();
    const std::string dynamics = dynamics_of(file_text(m_folder + "saves/autosave_server/scene.xml"));
    const std::optional<vx_vec3d> proxy_saved = saved_object_position(dynamics, walker_id);
    ASSERT_TRUE(proxy_saved.has_value()) << dynamics;
    EXPECT_LT((*proxy_saved - target).length(), 0.5)
        << proxy_saved->x << " " << proxy_saved->y << " " << proxy_saved->z;

    walker.reset();
    ASSERT_TRUE(watch([&] { return first_rest(walker_id).has_value(); }, drop_answer_limit))
        << (syncs[walker_id].empty()
                ? std::string("no sync")
                : "last height " + std::to_string(syncs[walker_id].back().transform.translation().y))
        << "\n"
        << m_server->output();
    const std::size_t rest = *first_rest(walker_id);
    const vx_vec3d rested = syncs[walker_id][rest].transform.translation();
    // It came down where its claims left it.
    EXPECT_LT(std::hypot(rested.x - target.x, rested.z - target.z), 0.5);
    ASSERT_FALSE(watch([] { return false; }, hold_time));
    // Once it stood still for two seconds it sleeps and is synced no more: the save shows it where
    // it rested.
    expect_stays_at_rest(walker_id, rest, 1);
    ASSERT_TRUE(save(keeper)) << m_server->output();
    const std::optional<vx_vec3d> left_saved = saved_object_position(
        dynamics_of(file_text(m_folder + "saves/autosave_server/scene.xml")), walker_id);
    ASSERT_TRUE(left_saved.has_value());
    EXPECT_LT((*left_saved - rested).length(), rest_motion_limit)
        << left_saved->x << " " << left_saved->y << " " << left_saved->z;

    // Meanwhile the dropped character held its place for the full ten seconds.
    const std::optional<std::size_t> dropped_rest = first_rest(dropped_id);
    ASSERT_TRUE(dropped_rest.has_value());
    const auto rested_at = syncs[dropped_id][*dropped_rest].at;
    ASSERT_TRUE(
        watch([&] { return syncs[dropped_id].back().at - rested_at >= long_hold_time; }, drop_answer_limit))
        << m_server->output();
    expect_stays_at_rest(dropped_id, *dropped_rest);
}

} // namespace
