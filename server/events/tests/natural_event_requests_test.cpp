// The sky's requests through the real request handler (fog of war, steppings, meteors, pulses,
// lightning, daylight, radiation), and their events applied through the real appliers: the
// steppings as the logic's overrides, radiation emptied, the join snapshot's blocks and the oil
// buffers read on a client.

#include "engine/core/rate_limited_log.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "game/server_events/c_server_event_applier.h"
#include "server/events/c_server_event_application.h"
#include "server/requests/c_environment_requests.h"
#include "server/requests/tests/player_requests_test_support.h"
#include "settings/c_application_data.h"
#include "settings/c_game_settings.h"
#include "world/events/c_event_logic_to_game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{

// A NaN compares false with every number, so a range check that only asks whether a value is too
// low or too high lets it through. The refusal tests need it as a case of its own.
constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();

// Request tests queue messages with send() and read what each peer got through sent() or
// types_of(). Applier tests skip the requests and pass a hand-built event list to apply(). Both
// kinds look at the same scene. GoogleTest builds a new fixture for each test, but the rows of a
// table inside one test share scene, log and queue.
class NaturalEventRequests : public PlayerRequestSession
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the next statement dereferences player_a's
        // connection.
        PlayerRequestSession::SetUp();
        // player_a is an admin, player_b a plain player whose right follows the settings.
        session.find_connection(player_a)->admin_flag = 1;
        // The event state holds plain pointers to the scene, the log and the queue, so they must
        // be set before the first apply(). The authority flag is not set here; a test that depends
        // on the role sets it itself.
        events.scene = &scene;
        events.log = &event_log;
        events.logic_to_game_events = &logic_events;
    }

    // The creative menu stays on in both cases, so the host lock alone decides the right of a
    // player who is not an admin.
    void lock_creative_menu(bool locked)
    {
        game_settings_get().creative_menu = true;
        game_settings_get().host_lock = locked;
    }
    // Counts occurrences of the text, not whole lines, and a longer number with the same beginning
    // matches too. The log keeps growing during a test, so callers compare a count taken before
    // the step with one taken after it.
    std::size_t lines_containing(const std::string& text) const
    {
        std::size_t count = 0;
        for (std::size_t at = log.text().find(text); at != std::string::npos;
             at = log.text().find(text, at + 1))
            ++count;
        return count;
    }
    void apply(c_server_to_client_event_list& list)
    {
        apply_server_events(events, nullptr, session, deferred, list, application);
    }
    // The meteor events a peer got: (size, flag, start) in order.
    std::vector<const c_server_to_client_event_spawn_meteor*> meteors_of(std::uint16_t peer_id)
    {
        return sent<c_server_to_client_event_spawn_meteor>(peer_id);
    }

    c_server_event_state events;
    // Built from the base session's log, which exists before the members of this class do. What
    // the appliers print therefore ends up in the same text that lines_containing() searches.
    rate_limited_log event_log{log};
    logic_to_game_queue logic_events;
    c_resource_manager_deferred deferred;
    c_application_data application;
};

template <typename Request>
vx_owned_ptr<Request> sky_request(const std::function<void(Request&)>& fill = [](Request&) {})
{
    auto request = vx_make_owned<Request>();
    fill(*request);
    return request;
}

// The default target is the point from which the shower test measures the main meteor's distance;
// change both together.
vx_owned_ptr<c_client_to_server_request_spawn_meteor> meteor(float magnitude,
                                                             vx_vec3d at = {1000.0, 0.0, 1000.0})
{
    return sky_request<c_client_to_server_request_spawn_meteor>(
        [&](auto& r)
        {
            r.position = at;
            r.magnitude = magnitude;
        });
}

vx_owned_ptr<c_client_to_server_request_spawn_volcanic_eruption> eruption(vx_vec3d at)
{
    return sky_request<c_client_to_server_request_spawn_volcanic_eruption>([&](auto& r) { r.position = at; });
}

// The day length in minutes travels in the general field value, while sunrise and sunset have
// fields of their own.
vx_owned_ptr<c_client_to_server_request_set_daylight_hours> daylight(float sunrise, float sunset,
                                                                     std::uint32_t minutes)
{
    return sky_request<c_client_to_server_request_set_daylight_hours>(
        [&](auto& r)
        {
            r.sunrise = sunrise;
            r.sunset = sunset;
            r.value = minutes;
        });
}

// The outer radius goes into the request's value_b. The event that answers it is laid out
// differently: there value_a is the strength, value_b the radius and value_c the outer radius.
vx_owned_ptr<c_client_to_server_request_spawn_emp> pulse(vx_vec3d at, std::uint32_t strength, float radius,
                                                         float outer)
{
    return sky_request<c_client_to_server_request_spawn_emp>(
        [&](auto& r)
        {
            r.position = at;
            r.value = strength;
            r.radius = radius;
            r.value_b = outer;
        });
}

// Every request of the table: what it sends to every peer when granted (none for 65).
TEST_F(NaturalEventRequests, CreativeRightsDecideAndEveryRefusalPrintsOneLine)
{
    struct request_case
    {
        std::uint32_t type;
        // Takes the peer as an argument so that one row serves every sender. A new request is
        // built on each call, because send() is given an owning pointer.
        std::function<void(std::uint16_t)> send;
        // The event every joined peer, peer 0 included, gets when granted; 0 for none.
        std::uint32_t event;
    };
    // The numbers are literals, not type_id constants, so a changed request or event number fails
    // here. The request number is also part of the refusal line that is searched for below.
    const request_case cases[] = {
        {41, [this](std::uint16_t p) { send(p, make<c_client_to_server_request_clear_fow>()); }, 89},
        {42, [this](std::uint16_t p) { send(p, make<c_client_to_server_request_set_weather_stepping>()); },
         90},
        {48,
         [this](std::uint16_t p) { send(p, make<c_client_to_server_request_set_time_of_day_stepping>()); },
         86},
        {61, [this](std::uint16_t p) { send(p, meteor(0.05f)); }, 110},
        // A world without volcanoes: granted, it answers nothing.
        {62,
         [this](std::uint16_t p) {
             send(p, eruption({1000.0, 0.0, 1000.0}));
         },
         0},
        {63,
         [this](std::uint16_t p) {
             send(p, pulse({0.0, 0.0, 0.0}, 50, 10.0f, 100.0f));
         },
         113},
        {65, [this](std::uint16_t p) { send(p, make<c_client_to_server_request_strike_lightning>()); }, 0},
        {72,
         [this](std::uint16_t p) { send(p, make<c_client_to_server_request_set_wind_direction_stepping>()); },
         135},
        {73, [this](std::uint16_t p) { send(p, daylight(0.3f, 0.7f, 30)); }, 136},
        {94, [this](std::uint16_t p) { send(p, make<c_client_to_server_request_clear_radiation>()); }, 155},
    };
    struct sender_case
    {
        const char* who;
        std::uint16_t peer;
        bool locked;
        bool granted;
    };
    // The admin is granted despite the lock, and the plain player only while the lock is off.
    // Every request runs once per sender, which makes 30 passes.
    const sender_case senders[] = {
        {"an admin with the lock on", player_a, true, true},
        {"a creative player, lock off", player_b, false, true},
        {"a player with the lock on", player_b, true, false},
    };
    for (const sender_case& sender : senders)
    {
        for (const request_case& c : cases)
        {
            SCOPED_TRACE(std::string(sender.who) + ", request " + std::to_string(c.type));
            lock_creative_menu(sender.locked);
            // Each pass needs its own tick: the refused passes expect empty lists from peers that
            // were sent events in earlier passes.
            next_tick();
            const std::string line =
                "Dropped request " + std::to_string(c.type) + " of peer " + std::to_string(sender.peer);
            const std::size_t lines_before = lines_containing(line);
            c.send(sender.peer);
            for (const std::uint16_t peer : {host_peer, player_a, player_b})
            {
                const std::vector<std::uint32_t> types = types_of(peer);
                // Looks for the event's presence among all that the peer got, so a granted request
                // may send other events too. For a refused sender the check below is stricter and
                // allows no event of any type.
                const bool heard =
                    c.event != 0 && std::find(types.begin(), types.end(), c.event) != types.end();
                EXPECT_EQ(heard, sender.granted && c.event != 0) << "peer " << peer;
                if (!sender.granted)
                    EXPECT_TRUE(types.empty()) << "peer " << peer;
            }
            // A refusal prints exactly one line and a grant none, even for the requests that send
            // no event. For those, this is the only check that tells the two apart.
            EXPECT_EQ(lines_containing(line) - lines_before, sender.granted ? 0u : 1u);
        }
    }
}

// The nearest volcano erupts when its tile simulates: event 112 with its tile to every peer.
TEST_F(NaturalEventRequests, AnEruptionNamesTheNearestVolcanosSimulatingTile)
{
    // The sender is an admin, so the lock does not matter to the result; only the volcanoes and
    // their tiles do.
    lock_creative_menu(true);
    c_pseudo_data_tile* near_tile = scene.tiles.create_tile(2, 3);
    c_pseudo_data_tile* far_tile = scene.tiles.create_tile(-4, 1);
    ASSERT_NE(near_tile, nullptr);
    ASSERT_NE(far_tile, nullptr);
    // The far tile simulates in every case. The near one is switched per case, which shows that a
    // simulating tile elsewhere does not stand in for the nearest one.
    far_tile->state = 1;
    for (const vx_vec2i tile : {vx_vec2i{-4, 1}, vx_vec2i{2, 3}, vx_vec2i{5, 5}})
    {
        // The list owns the record, and push_back gives access to the stored element, so the
        // fields are filled in after insertion.
        volcano_record& volcano = *scene.volcanoes.records.push_back(vx_make_owned<volcano_record>());
        volcano.tile_pos = tile;
        // One tile step is 1000 units here, so tile (2, 3) puts its volcano at (2000, 50, 3000).
        volcano.position = {1000.0 * tile.x, 50.0, 1000.0 * tile.y};
        volcano.eruption_radius = 300.0f;
    }
    struct eruption_case
    {
        const char* what;
        vx_vec3d at;
        bool simulating;
        // Empty braces mean that no event is expected. They cannot be mistaken for a real result,
        // since no volcano here stands on tile (0, 0).
        std::array<std::int32_t, 2> key;
    };
    // The point (2100, 2900) lies about 141 units from the volcano at (2000, 3000) and about 3580
    // from the one at (5000, 5000). In the last case (5, 5) is 1000 units away and (2, 3) about
    // 3160; tile (2, 3) simulates, yet nothing is sent. The nearest volcano is thus picked first
    // and its tile tested afterwards, with no fallback to the next one.
    const eruption_case cases[] = {
        {"the nearest tile does not simulate", {2100.0, 0.0, 2900.0}, false, {}},
        {"the nearest tile simulates", {2100.0, 0.0, 2900.0}, true, {2, 3}},
        {"a far volcano's simulating tile", {-3900.0, 0.0, 1000.0}, true, {-4, 1}},
        // Nearest is (5, 5), whose tile does not exist.
        {"the nearest volcano has no tile", {5000.0, 0.0, 4000.0}, true, {}},
    };
    for (const eruption_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        near_tile->state = c.simulating ? 1 : 0;
        next_tick();
        send(player_a, eruption(c.at));
        for (const std::uint16_t peer : {host_peer, player_a, player_b})
        {
            const auto events = sent<c_server_to_client_event_spawn_volcanic_eruption>(peer);
            if (c.key == std::array<std::int32_t, 2>{})
                EXPECT_TRUE(events.empty()) << "peer " << peer;
            else
            {
                ASSERT_EQ(events.size(), 1u) << "peer " << peer;
                EXPECT_EQ(events[0]->volcano_key, c.key) << "peer " << peer;
            }
        }
    }
}

TEST_F(NaturalEventRequests, MeteorShowersHaveOneMainMeteorAndPerPeerFragments)
{
    struct shower_case
    {
        float magnitude;
        std::uint32_t fragments;
        float main_size;
    };
    // Magnitude counts up to 1. The main size is 20 times it and the fragments 10 times it in
    // whole numbers: 0.5 gives size 10 and 5 fragments, 0.05 gives size 1 and none, and 3.0 gives
    // the same as 1.0.
    const shower_case cases[] = {{0.05f, 0, 1.0f}, {0.5f, 5, 10.0f}, {1.0f, 10, 20.0f}, {3.0f, 10, 20.0f}};
    for (const shower_case& c : cases)
    {
        SCOPED_TRACE("magnitude " + std::to_string(c.magnitude));
        next_tick();
        send(player_a, meteor(c.magnitude));
        const auto a = meteors_of(player_a);
        const auto b = meteors_of(player_b);
        const auto host = meteors_of(host_peer);
        // These sizes are asserted, not just expected, because the code below indexes a[0] and
        // reads b at a's indices.
        ASSERT_EQ(a.size(), 1 + c.fragments);
        ASSERT_EQ(b.size(), a.size());
        ASSERT_EQ(host.size(), a.size());
        EXPECT_TRUE(a[0]->flag);
        EXPECT_FLOAT_EQ(a[0]->size, c.main_size);
        EXPECT_EQ(a[0]->position, b[0]->position);
        // The main meteor starts 30 km out, above the target, and falls towards it.
        const vx_vec3d to_target = vx_vec3d{1000.0, 0.0, 1000.0} - a[0]->position;
        EXPECT_NEAR(to_target.length(), 30000.0, 1.0);
        EXPECT_GT(a[0]->position.y, 0.0);
        EXPECT_LT(a[0]->velocity.y, 0.0f);
        bool sizes_differ = false;
        for (std::size_t i = 1; i < a.size(); ++i)
        {
            EXPECT_FALSE(a[i]->flag);
            EXPECT_EQ(a[i]->position, b[i]->position) << "fragment " << i;
            EXPECT_GE(a[i]->size, 1.0f);
            // The upper bound is 0.4 of the main size but at least 1: 4 for a main size of 10, 8
            // for 20. The small addition absorbs float rounding.
            EXPECT_LE(a[i]->size, std::max(1.0f, 0.4f * c.main_size) + 1e-4f);
            // Fragments share their start between the peers, but size or velocity may differ. One
            // difference anywhere in the shower is enough, so a single fragment that happens to
            // match does not fail the test.
            sizes_differ = sizes_differ || a[i]->size != b[i]->size || a[i]->velocity != b[i]->velocity;
        }
        EXPECT_EQ(sizes_differ, c.fragments > 0);
    }
}

TEST_F(NaturalEventRequests, UnusableValuesAreRefusedWithOneLineAndSendNothing)
{
    struct refused_case
    {
        const char* what;
        std::function<void()> send;
        const char* line;
    };
    // The sender is an admin, so the values alone cause the refusal. The daylight rows vary 0.3,
    // 0.7 and 30 minutes, which the rights test sends successfully; 1441 is one more than the
    // minutes of a day.
    const refused_case cases[] = {
        {"meteor at NaN",
         [this] {
             send(player_a, meteor(0.5f, {nan_value, 0.0, 0.0}));
         },
         "Dropped a meteor"},
        {"meteor of infinite magnitude",
         [this] { send(player_a, meteor(std::numeric_limits<float>::infinity())); }, "Dropped a meteor"},
        {"pulse at NaN",
         [this] {
             send(player_a, pulse({0.0, nan_value, 0.0}, 1, 1.0f, 2.0f));
         },
         "Dropped an EMP"},
        {"pulse of NaN radius",
         [this] {
             send(player_a, pulse({0.0, 0.0, 0.0}, 1, nan_value, 2.0f));
         },
         "Dropped an EMP"},
        {"sunset before sunrise", [this] { send(player_a, daylight(0.7f, 0.3f, 30)); }, "Dropped daylight"},
        {"NaN sunrise", [this] { send(player_a, daylight(nan_value, 0.7f, 30)); }, "Dropped daylight"},
        {"sunset past 0.99", [this] { send(player_a, daylight(0.3f, 1.0f, 30)); }, "Dropped daylight"},
        {"a day of 0 minutes", [this] { send(player_a, daylight(0.3f, 0.7f, 0)); }, "Dropped daylight"},
        {"a day of 1441 minutes", [this] { send(player_a, daylight(0.3f, 0.7f, 1441)); }, "Dropped daylight"},
    };
    for (const refused_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        next_tick();
        // Several rows share the same text, so only the increase since this point belongs to the
        // current row.
        const std::size_t before = lines_containing(c.line);
        c.send();
        EXPECT_EQ(lines_containing(c.line) - before, 1u);
        for (const std::uint16_t peer : {host_peer, player_a, player_b})
            EXPECT_TRUE(types_of(peer).empty()) << "peer " << peer;
    }
}

TEST_F(NaturalEventRequests, PulsesCarryTheCheckedValues)
{
    // Finite values out of range are pulled to the limits, unlike the NaN ones, which drop the
    // request. The strength 4000000000 fits in 32 unsigned bits but would turn negative as a
    // signed number, and the outer radius of -3 becomes 0.
    send(player_a, pulse({5.0, 6.0, 7.0}, 4000000000u, 10000.0f, -3.0f));
    const auto heard = sent<c_server_to_client_event_spawn_emp>(player_b);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0]->position, (vx_vec3d{5.0, 6.0, 7.0}));
    EXPECT_EQ(heard[0]->value_a, c_environment_requests::emp_max_strength);
    EXPECT_FLOAT_EQ(heard[0]->value_b, c_environment_requests::emp_max_radius);
    EXPECT_FLOAT_EQ(heard[0]->value_c, 0.0f);
}

// A meteor shower costs 11 of the sender's 32 relays of the tick: a third one in the tick is
// dropped whole.
TEST_F(NaturalEventRequests, MeteorsCountAsElevenRelaysOfTheSendersBudget)
{
    // Magnitude 1 makes one main meteor and 10 fragments, 11 events. Two showers use 22 relays,
    // and the third would bring the total to 33, over the 32, so none of its events arrive, not
    // even the 10 that would still fit.
    send(player_a, meteor(1.0f), meteor(1.0f), meteor(1.0f));
    EXPECT_EQ(meteors_of(player_b).size(), 22u);
    // The new tick renews the budget, and the count afterwards is 11 rather than 33 because
    // earlier events are no longer listed.
    next_tick();
    send(player_a, meteor(1.0f));
    EXPECT_EQ(meteors_of(player_b).size(), 11u);
}

TEST_F(NaturalEventRequests, LightningSetsTheCountdownAndRadiationEmptiesTheWorld)
{
    // Starts away from 0, so that the 0 below can only come from the request. The strike shows in
    // this countdown, not in an event to the peers.
    scene.sky_weather.lightning_countdown = 500;
    send(player_a, make<c_client_to_server_request_strike_lightning>());
    EXPECT_EQ(scene.sky_weather.lightning_countdown, 0);
    EXPECT_TRUE(types_of(player_b).empty());

    scene.layers.add_contamination({10.0, 0.0, 10.0}, 5.0f);
    scene.layers.add_contamination({5000.0, 0.0, 10.0}, 5.0f);
    (void)scene.layers.add_radiation_source({0.0, 0.0, 0.0}, 3.0f);
    // Makes sure that both patches are there as separate entries; otherwise the zero counts after
    // the request would prove little.
    ASSERT_EQ(scene.layers.contamination_count(), 2u);
    next_tick();
    send(player_a, make<c_client_to_server_request_clear_radiation>());
    EXPECT_EQ(scene.layers.contamination_count(), 0u);
    EXPECT_EQ(scene.layers.radiation_sources.size(), 0u);
    EXPECT_EQ(sent<c_server_to_client_event_clear_radiation>(host_peer).size(), 1u);
}

// ---- the appliers

template <typename Event>
void add_stepping(c_server_to_client_event_list& list, bool stepping)
{
    auto event = vx_make_owned<Event>();
    event->stepping = stepping;
    list.push_back(std::move(event));
}

TEST_F(NaturalEventRequests, SteppingEventsPushTheInverseOverrideOnEveryProcess)
{
    struct stepping_case
    {
        const char* what;
        std::function<void(c_server_to_client_event_list&, bool)> add;
        std::uint32_t override_type;
    };
    const stepping_case cases[] = {
        {"86", add_stepping<c_server_to_client_event_set_time_of_day_stepping>,
         c_event_logic_to_game_set_override_time::type_id},
        {"90", add_stepping<c_server_to_client_event_set_weather_stepping>,
         c_event_logic_to_game_set_override_weather::type_id},
        {"135", add_stepping<c_server_to_client_event_set_wind_direction_stepping>,
         c_event_logic_to_game_set_override_wind_direction::type_id},
    };
    for (const stepping_case& c : cases)
    {
        for (const bool authority : {true, false})
        {
            for (const bool stepping : {true, false})
            {
                SCOPED_TRACE(std::string(c.what) + (authority ? " on the authority" : " on a client") +
                             (stepping ? ", stepping 1" : ", stepping 0"));
                // Must be set before apply(), which passes this state on. Both roles expect the
                // same result.
                events.is_authority = authority;
                c_server_to_client_event_list list;
                c.add(list, stepping);
                apply(list);
                vx_owned_ptr<c_event_logic_to_game> pushed;
                // Asserted because the pointer is dereferenced next. The type check after it is
                // asserted as well, since the static casts below are valid only for the matching
                // type.
                ASSERT_TRUE(logic_events.pop(pushed));
                ASSERT_EQ(pushed->get_type(), c.override_type);
                // Every override event is one byte after its type.
                const std::uint8_t value =
                    c.override_type == c_event_logic_to_game_set_override_time::type_id
                        ? static_cast<c_event_logic_to_game_set_override_time&>(*pushed).value
                    : c.override_type == c_event_logic_to_game_set_override_weather::type_id
                        ? static_cast<c_event_logic_to_game_set_override_weather&>(*pushed).value
                        : static_cast<c_event_logic_to_game_set_override_wind_direction&>(*pushed).value;
                // The override is the opposite of stepping: a sky that steps (1) is not overridden
                // (0), and one that stands still (0) is (1).
                EXPECT_EQ(value, stepping ? 0 : 1);
                // One event pushes exactly one override. This also leaves the queue empty, so the
                // next pass cannot pop a leftover.
                EXPECT_FALSE(logic_events.pop(pushed));
            }
        }
    }
}

TEST_F(NaturalEventRequests, RadiationEventEmptiesTheLists)
{
    scene.layers.add_contamination({10.0, 0.0, 10.0}, 5.0f);
    c_server_to_client_event_list list;
    list.push_back(vx_make_owned<c_server_to_client_event_clear_radiation>());
    apply(list);
    EXPECT_EQ(scene.layers.contamination_count(), 0u);
}

vx_array<std::uint8_t> block_of(const std::function<void(vx_archive&, vx_xml_node*)>& write)
{
    vx_archive archive(e_archive_mode::binary, true);
    write(archive, archive.root());
    vx_array<std::uint8_t> bytes;
    // An EXPECT is used because the fatal ASSERT macros work only in functions that return void.
    EXPECT_TRUE(archive.copy_output(bytes));
    return bytes;
}

// The first `count` bytes (all of them when past the end).
vx_array<std::uint8_t> first_bytes(const vx_array<std::uint8_t>& bytes, std::uint32_t count)
{
    vx_array<std::uint8_t> copy;
    copy.set_count(std::min(count, bytes.size()));
    std::copy(bytes.data(), bytes.data() + copy.size(), copy.data());
    return copy;
}

// The join snapshot read on a client: a block cut short loses only itself.
TEST_F(NaturalEventRequests, JoinEnvironmentBlocksReadBackAndACutBlockKeepsTheOthers)
{
    events.is_authority = false;
    scene.layers.add_contamination({10.0, 0.0, 10.0}, 5.0f);
    for (int i = 0; i < 3; ++i)
    {
        auto volcano = vx_make_owned<volcano_record>();
        volcano->tile_pos = {i, 0};
        volcano->position = {100.0 * i, 0.0, 5.0};
        volcano->radius = 50.0f;
        scene.volcanoes.records.push_back(std::move(volcano));
    }
    // The same matrix serves all four rocks; they differ by type, 0 to 3, which is how the last
    // one is recognised after reading.
    vx_mat4d at;
    for (int i = 0; i < 4; ++i)
        (void)scene.minerals.add_rock(at, i);
    // One scene plays both sides. The blocks must be written while it is still filled, because the
    // loop empties it before every read.
    const vx_array<std::uint8_t> layers =
        block_of([&](vx_archive& a, vx_xml_node* n) { scene.layers.sync(a, n); });
    const vx_array<std::uint8_t> volcanoes =
        block_of([&](vx_archive& a, vx_xml_node* n) { scene.sync_volcano_list(a, n); });
    const vx_array<std::uint8_t> minerals =
        block_of([&](vx_archive& a, vx_xml_node* n) { scene.minerals.serialise(a, n); });

    for (const bool cut_volcanoes : {false, true})
    {
        SCOPED_TRACE(cut_volcanoes ? "the volcano block cut short" : "whole blocks");
        // Emptied so that whatever is found after apply() came from the event and not from the
        // set-up or the previous pass.
        scene.layers.clear_radiation();
        scene.volcanoes.clear();
        scene.minerals.rocks.destroy();
        c_server_to_client_event_list list;
        auto& event = static_cast<c_server_to_client_event_load_env_state&>(
            *list.push_back(vx_make_owned<c_server_to_client_event_load_env_state>()));
        event.layers_state = first_bytes(layers, layers.size());
        event.volcanoes_state =
            first_bytes(volcanoes, cut_volcanoes ? volcanoes.size() / 2 : volcanoes.size());
        event.scene_state = first_bytes(minerals, minerals.size());
        apply(list);
        EXPECT_EQ(scene.layers.contamination_count(), 1u);
        if (!cut_volcanoes)
        {
            ASSERT_EQ(scene.volcanoes.records.size(), 3u);
            EXPECT_EQ(scene.volcanoes.records.at(2)->position, (vx_vec3d{200.0, 0.0, 5.0}));
        }
        // For the cut block any number from 0 to 2 passes, since the test does not fix how many
        // records survive before the cut.
        EXPECT_LT(scene.volcanoes.records.size(), cut_volcanoes ? 3u : 4u);
        ASSERT_EQ(scene.minerals.rocks.size(), 4u);
        EXPECT_EQ(scene.minerals.rocks.at(3).type, 3);
    }
}

TEST_F(NaturalEventRequests, OilSpillStatesReadOnlyTheBuffersTheBytesHold)
{
    events.is_authority = false;
    constexpr std::uint32_t buffer_bytes = c_world_oil_map::cell_count * sizeof(float);
    struct oil_case
    {
        const char* what;
        std::uint32_t bytes;
        bool first;
        bool second;
    };
    // The sizes sit around the buffer boundary. Seven extra bytes hold one whole float and part of
    // another, yet the second buffer must stay as it was; one byte too few leaves the first
    // untouched too.
    const oil_case cases[] = {
        {"both buffers", 2 * buffer_bytes, true, true},
        {"one buffer", buffer_bytes, true, false},
        {"one buffer and a cut second", buffer_bytes + 7, true, false},
        {"a cut first buffer", buffer_bytes - 1, false, false},
        {"no bytes", 0, false, false},
    };
    float amount = 1.0f;
    for (const oil_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case writes a new value, 2 to 6, so old and new contents can be told apart. The
        // pair (first, second) goes (2, 2), (3, 2), (4, 2) and then stays at (4, 2) for the last
        // two cases.
        amount += 1.0f;
        // The buffers carry over from case to case, so what must survive is noted before the event
        // is applied. A buffer not yet built counts as 0.
        const float first_before =
            scene.oil.buffers[0].is_built() ? scene.oil.buffers[0].values.data()[0] : 0.0f;
        const float second_before =
            scene.oil.buffers[1].is_built() ? scene.oil.buffers[1].values.data()[0] : 0.0f;
        c_server_to_client_event_list list;
        auto& event = static_cast<c_server_to_client_event_load_oil_spill_states&>(
            *list.push_back(vx_make_owned<c_server_to_client_event_load_oil_spill_states>()));
        event.oil_spill_states.set_count(c.bytes);
        // Writes whole floats only: with 7 bytes left over, one more float is stored and the last
        // 3 bytes are not filled. The copy goes through memcpy because the target is an array of
        // bytes.
        for (std::uint32_t at = 0; at + sizeof(float) <= c.bytes; at += sizeof(float))
            std::memcpy(event.oil_spill_states.data() + at, &amount, sizeof(float));
        apply(list);
        const float first = scene.oil.buffers[0].is_built() ? scene.oil.buffers[0].values.data()[0] : 0.0f;
        const float second = scene.oil.buffers[1].is_built() ? scene.oil.buffers[1].values.data()[0] : 0.0f;
        // Exact comparison is fine here, as small whole numbers have an exact float form. Only the
        // first cell of each buffer is looked at.
        EXPECT_EQ(first, c.first ? amount : first_before);
        EXPECT_EQ(second, c.second ? amount : second_before);
    }
}

} // namespace
