// The real server program with an admin and a plain player: the plain player's flare reaches the
// admin and is saved while its request for a vehicle launcher's is refused, and its flares never
// remove another's; a loaded buoy's state answers the player who asks for it; clearing every
// vehicle and spawning from a file are the admin's, not the plain player's.

#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "server/requests/tests/saved_scene_text.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace
{

// Generous: a sanitizer build on a busy machine answers slowly.
constexpr std::chrono::milliseconds objects_answer_limit{30000};

// One server for the suite: every test joins an admin no earlier test was and a fresh plain
// player. What a test reads is its own: the events its players were told of, the records of the
// kinds only it makes (a signal flare, parachute flares), the buoy it spawned (numbered past the
// saved counter) and saves it asked for.
class ServerObjectAndVehicleRequests : public server_test::shared_server_suite<ServerObjectAndVehicleRequests>
{
protected:
    ServerObjectAndVehicleRequests()
        : shared_server_suite(objects_answer_limit), admin(s_suite ? s_suite->take_admin_key() : "")
    {
    }

    void SetUp() override
    {
        shared_server_suite::SetUp();
        if (HasFatalFailure())
            return;
        join(admin, "Keeper");
        join(diver, "Diver");
    }

    // Pumps both clients until `done` holds.
    bool pump_both_until(const std::function<bool()>& done)
    {
        return admin.pump_until(
            [&]
            {
                diver.pump();
                return done();
            },
            objects_answer_limit);
    }
    // The events of the type the client received so far.
    static std::uint32_t received(c_server_test_client& client, std::uint32_t type)
    {
        std::uint32_t count = 0;
        for (const auto& update : client.rings().server_updates)
        {
            for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
                count += event->type_id == type ? 1 : 0;
        }
        return count;
    }
    // The vehicle counter of a save made now (the id of the last vehicle spawned so far); -1 when
    // the save never came.
    std::int64_t saved_vehicle_counter()
    {
        std::filesystem::remove(m_folder + scene_file);
        if (!save_until([](const std::string& scene) { return !scene.empty(); }))
            return -1;
        const std::string scene = file_text(m_folder + scene_file);
        const std::size_t at = scene.find("vehicle_counter=\"");
        return at == std::string::npos ? 0 : std::stoll(scene.substr(at + 17));
    }
    // Pumps both clients until `client` was told of a spawned vehicle past `counter` (above: the
    // vehicles of earlier tests on the suite's server are at or below it) and gives the lowest such
    // id; 0 when none came.
    std::uint32_t wait_for_vehicle_after(c_server_test_client& client, std::int64_t counter)
    {
        std::uint32_t found = 0;
        (void)pump_both_until(
            [&]
            {
                for (const std::uint32_t id : server_test::spawned_vehicle_ids(client))
                {
                    if (id > counter)
                    {
                        found = id;
                        return true;
                    }
                }
                return false;
            });
        return found;
    }
    static void spawn_buoy(c_server_test_client& client)
    {
        client.queue_requests(
            [](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
                request->transform.set_translation({10.0, 0.0, 20.0});
                request->file_path = vx_string("data/debris/buoy.xml");
                requests.push(std::move(request));
            });
    }
    static void clear_all(c_server_test_client& client)
    {
        client.queue_requests(
            [](c_client_to_server_request_queue& requests)
            { requests.push(vx_make_owned<c_client_to_server_request_clear_all_vehicles>()); });
    }
    // Saves with the admin until the scene file passes the test.
    bool save_until(const std::function<bool(const std::string&)>& holds)
    {
        auto last_save = std::chrono::steady_clock::now() - std::chrono::seconds(1);
        return pump_both_until(
            [&]
            {
                if (holds(file_text(m_folder + scene_file)))
                    return true;
                if (std::chrono::steady_clock::now() - last_save > std::chrono::milliseconds(700))
                {
                    admin.say("?save");
                    last_save = std::chrono::steady_clock::now();
                }
                return false;
            });
    }
    // Whether the scene holds a vehicle record whose tag holds `part` (e.g. its id).
    static bool has_vehicle_record(const std::string& scene, const std::string& part)
    {
        for (std::size_t at = scene.find("<vehicle "); at != std::string::npos;
             at = scene.find("<vehicle ", at + 1))
        {
            const std::string tag = scene.substr(at, scene.find('>', at) - at);
            if (tag.find(" " + part) != std::string::npos)
                return true;
        }
        return false;
    }

    // Where the players' characters stand (both join at the spawn point), from a save made now;
    // empty when the save never came.
    std::optional<vx_vec3d> character_point()
    {
        std::filesystem::remove(m_folder + scene_file);
        if (!save_until([](const std::string& scene) { return !scene.empty(); }))
            return std::nullopt;
        return saved_character_position(file_text(m_folder + scene_file));
    }
    // A player's flare request at the point: a flare gun's (record type 62) or a hand flare's (57).
    static vx_owned_ptr<c_client_to_server_request_launch_flare> player_flare(const vx_vec3d& at, bool gun,
                                                                              vx_color color)
    {
        auto request = vx_make_owned<c_client_to_server_request_launch_flare>();
        request->position = at;
        request->velocity = {0.0f, 40.0f, 0.0f};
        request->value = 1.0f;
        request->color = color;
        request->flag_a = gun;
        request->flag_b = gun;
        return request;
    }

    // After a save, the admin launches two hand-held flares (record type 62) with request 84 beside
    // its character: A without smoke or parachute, B with both. The world ticks of that save once
    // the admin is told of both; -1 when the save or the news never came.
    double launch_both_flares_after_a_save()
    {
        const std::optional<vx_vec3d> point = character_point();
        if (!point)
            return -1.0;
        const double launched = saved_ticks();
        if (launched < 0.0)
            return -1.0;
        // The requests are written at the next pump: everything they read is held by value.
        const auto launch = [at = *point](c_client_to_server_request_queue& requests, bool both, double x)
        {
            auto request = vx_make_owned<c_client_to_server_request_launch_flare>();
            request->position = at + vx_vec3d{x, 1.0, 0.0};
            request->velocity = {0.0f, 0.0f, 0.0f};
            request->value = 1.0f;
            request->flag_a = true;
            request->flag_b = true;
            request->flag_c = both;
            request->flag_d = both;
            requests.push(std::move(request));
        };
        // Objects of earlier tests are announced to an admin joining later.
        const std::uint32_t added = received(admin, c_server_to_client_event_add_object::kind_id);
        admin.queue_requests(
            [launch](c_client_to_server_request_queue& requests)
            {
                launch(requests, false, -1.0);
                launch(requests, true, 1.0);
            });
        const bool told = pump_both_until(
            [&] { return received(admin, c_server_to_client_event_add_object::kind_id) >= added + 2; });
        return told ? launched : -1.0;
    }
    // The world ticks the server had run at its last save (the world clock's count, saved as the
    // game data's "weather"); -1 before one is written.
    double saved_ticks()
    {
        std::filesystem::remove(m_folder + scene_file);
        if (!save_until([](const std::string& scene) { return !scene.empty(); }))
            return -1.0;
        const std::string scene = file_text(m_folder + scene_file);
        return server_test::attribute_after(scene, 0, "game_data", "weather");
    }
    // The flare_state of the record of type 62 whose "flare_smoke" is as given; -1 when absent.
    static int flare_state_of(const std::string& scene, bool smoke)
    {
        for (std::size_t at = scene.find("type=\"62\""); at != std::string::npos;
             at = scene.find("type=\"62\"", at + 1))
        {
            const std::size_t end = scene.find("/>", at);
            const std::string element = scene.substr(at, end - at);
            const bool has_smoke = element.find("flare_smoke=\"false\"") == std::string::npos;
            if (has_smoke != smoke)
                continue;
            const std::size_t key = element.find("flare_state=\"");
            return key == std::string::npos ? 2 : std::stoi(element.substr(key + 13));
        }
        return -1;
    }
    // No value reads as a number that is none.
    static void expect_no_nan(const std::string& scene)
    {
        for (const char* bad :
             {"=\"nan", "=\"-nan", "=\"inf", "=\"-inf", " nan\"", " inf\"", " -nan\"", " -inf\""})
            EXPECT_EQ(scene.find(bad), std::string::npos) << bad;
    }

    static constexpr const char* scene_file = "saves/autosave_server/scene.xml";
    c_server_test_client admin;
    c_server_test_client diver;
};

// A player's request for a vehicle launcher's flare (launch flag without the hand-held flag) is
// refused; its flare gun's chaff beside its character reaches the admin and is saved.
TEST_F(ServerObjectAndVehicleRequests, APlayersFlareReachesTheAdminAndALaunchersIsRefused)
{
    const std::optional<vx_vec3d> point = character_point();
    ASSERT_TRUE(point) << m_server->output();
    const vx_color refused_color{7, 8, 9, 255};
    const vx_color gun_color{9, 8, 7, 255};
    diver.queue_requests(
        [at = *point, refused_color](c_client_to_server_request_queue& requests)
        {
            auto launcher = player_flare(at, true, refused_color);
            launcher->flag_b = false;
            requests.push(std::move(launcher));
        });
    pump_for(diver, std::chrono::milliseconds(300));
    // Chaff (record type 68): the suite's other tests read the type 62 records.
    diver.queue_requests(
        [at = *point, gun_color](c_client_to_server_request_queue& requests)
        {
            auto gun = player_flare(at, true, gun_color);
            gun->flag_f = true;
            requests.push(std::move(gun));
        });
    ASSERT_TRUE(pump_both_until(
        [&]
        {
            return received(admin, c_server_to_client_event_add_object::kind_id) > 0 &&
                   received(admin, c_server_to_client_event_launch_flare::kind_id) >= 1;
        }))
        << m_server->output();
    pump_for(admin, std::chrono::milliseconds(300));
    EXPECT_EQ(received(admin, c_server_to_client_event_launch_flare::kind_id), 1u);
    EXPECT_TRUE(
        save_until([](const std::string& scene)
                   { return scene.find(R"(<flare_color r="9" g="8" b="7"/>)") != std::string::npos; }))
        << file_text(m_folder + scene_file);
    EXPECT_EQ(file_text(m_folder + scene_file).find(R"(<flare_color r="7" g="8" b="9"/>)"),
              std::string::npos);
}

// One player's 40 hand flares remove only its own: the other's 5 stay, and it keeps its last 8.
TEST_F(ServerObjectAndVehicleRequests, APlayersFortyFlaresLeaveAnothersFiveInPlace)
{
    const std::optional<vx_vec3d> point = character_point();
    ASSERT_TRUE(point) << m_server->output();
    const vx_color admin_color{1, 2, 3, 255};
    const vx_color diver_color{4, 5, 6, 255};
    // A few per message: the per-tick object budget cuts no request.
    const auto send = [&](c_server_test_client& client, int count, vx_color color)
    {
        for (int i = 0; i < count; ++i)
        {
            client.queue_requests([at = *point, color](c_client_to_server_request_queue& requests)
                                  { requests.push(player_flare(at, false, color)); });
            pump_for(client, std::chrono::milliseconds(40));
        }
    };
    send(admin, 5, admin_color);
    send(diver, 40, diver_color);
    const auto count_of = [](const std::string& scene, const char* color)
    {
        std::size_t n = 0;
        for (std::size_t at = scene.find(color); at != std::string::npos; at = scene.find(color, at + 1))
            ++n;
        return n;
    };
    const char* admins = R"(<flare_color r="1" g="2" b="3"/>)";
    const char* divers = R"(<flare_color r="4" g="5" b="6"/>)";
    std::string scene;
    ASSERT_TRUE(save_until(
        [&](const std::string& text)
        {
            scene = text;
            return count_of(text, divers) == 8;
        }))
        << file_text(m_folder + scene_file) << m_server->output();
    EXPECT_EQ(count_of(scene, admins), 5u);
}

TEST_F(ServerObjectAndVehicleRequests, ALoadedBuoysStateAnswersThePlayerWhoAsks)
{
    const std::int64_t counter_before = saved_vehicle_counter();
    ASSERT_GE(counter_before, 0) << m_server->output();
    spawn_buoy(admin);
    const std::uint32_t buoy_id = wait_for_vehicle_after(diver, counter_before);
    ASSERT_NE(buoy_id, 0u) << m_server->output();
    const auto ask = [&]
    {
        diver.queue_requests(
            [buoy_id](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_get_vehicle_state>();
                request->vehicle_id = buoy_id;
                requests.push(std::move(request));
            });
    };
    const std::uint32_t physics = c_server_to_client_event_sync_vehicle_physics::kind_id;
    const std::uint32_t initial = c_server_to_client_event_set_initial_vehicle_state::kind_id;
    ask();
    ASSERT_TRUE(pump_both_until([&] { return received(diver, physics) == 1; })) << m_server->output();
    EXPECT_EQ(received(diver, initial), 0u);
    EXPECT_EQ(received(admin, physics), 0u) << "the answer is the asker's alone";
    ask();
    ASSERT_TRUE(pump_both_until([&] { return received(diver, physics) == 2; })) << m_server->output();
    EXPECT_EQ(received(diver, initial), 1u);
}

TEST_F(ServerObjectAndVehicleRequests, OnlyTheAdminClearsVehiclesAndSpawnsFromFiles)
{
    const std::int64_t counter_before = saved_vehicle_counter();
    ASSERT_GE(counter_before, 0) << m_server->output();
    spawn_buoy(admin);
    const std::uint32_t buoy_id = wait_for_vehicle_after(admin, counter_before);
    ASSERT_NE(buoy_id, 0u) << m_server->output();
    const std::string buoy = "id=\"" + std::to_string(buoy_id) + "\"";
    ASSERT_TRUE(save_until([&](const std::string& scene) { return has_vehicle_record(scene, buoy); }))
        << m_server->output();
    const std::string before_plain = file_text(m_folder + scene_file);
    const std::size_t counter_at = before_plain.find("vehicle_counter=\"");
    ASSERT_NE(counter_at, std::string::npos) << before_plain;
    const std::string counter =
        before_plain.substr(counter_at, before_plain.find('"', counter_at + 17) + 1 - counter_at);

    // The plain player's clear and spawn are refused while the creative menu is off.
    clear_all(diver);
    spawn_buoy(diver);
    pump_for(diver, std::chrono::milliseconds(500));
    std::filesystem::remove(m_folder + scene_file);
    ASSERT_TRUE(save_until([](const std::string& text) { return !text.empty(); }));
    const std::string after_plain = file_text(m_folder + scene_file);
    EXPECT_NE(after_plain.find(counter), std::string::npos) << counter << "\n" << after_plain;
    EXPECT_TRUE(has_vehicle_record(after_plain, buoy)) << after_plain;

    clear_all(admin);
    EXPECT_TRUE(save_until(
        [&](const std::string& text)
        { return text.find("vehicle_counter") != std::string::npos && !has_vehicle_record(text, buoy); }))
        << file_text(m_folder + scene_file);
}

} // namespace

namespace
{

// The whole flare timeline has its own entry and a server whose ticks run back to back: its checks
// need two minutes of game time, not of the wall's. Only the admin joins.
class ServerFlareBurnOut : public ServerObjectAndVehicleRequests
{
protected:
    // A server of its own per test, not the suite's above.
    static void SetUpTestSuite() {}
    static void TearDownTestSuite() {}

    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    void SetUp() override
    {
        open_folder("mv_server_flares_");
        write_config(admin.player_id());
        m_unpaced_ticks = true;
        start();
        join(admin, "Keeper");
    }
    void TearDown() override { vehicle_end_to_end_server::TearDown(); }
};

} // namespace

// Two launched hand-held flares (record type 62), A without smoke or parachute and B with both,
// saved at 30, 50, 80 and 110 s of world ticks after the launch, read from the saved world clock
// (a loaded machine's server runs slower than the wall clock). On a loaded machine the saved clock,
// which counts network ticks, also runs ahead of the world ticks that burn a flare (by over 20 %
// at a load of 25 on 8 cores), so a check holds once a save between its time and half as much
// again shows the states: whatever times the flares drew, each check's states last through part
// of that window while the flares lag by less than about a third. The exact times are checked in
// process. Between saves the admin waits for the server's ticks it hears.
TEST_F(ServerFlareBurnOut, LaunchedFlaresBurnOutOnTheirTimes)
{
    // Launched after this save, so no check comes early.
    const double launched = launch_both_flares_after_a_save();
    ASSERT_GE(launched, 0.0) << m_server->output();
    struct check
    {
        int seconds;
        int a;
        int b;
    };
    for (const check& c : {check{30, 3, 3}, check{50, 4, 3}, check{80, -1, 4}, check{110, -1, -1}})
    {
        SCOPED_TRACE(c.seconds);
        const double due = launched + 60.0 * c.seconds;
        const double late = due + 30.0 * c.seconds;
        // Saves until one shows the server past the check's tick, waiting out what is left
        // between saves in the ticks the admin hears.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(3 * c.seconds);
        double ticks = saved_ticks();
        while (ticks >= 0.0 && ticks < due && std::chrono::steady_clock::now() < give_up)
        {
            (void)pump_server_ticks(admin, static_cast<std::uint32_t>(std::max(due - ticks, 1.0)));
            ticks = saved_ticks();
        }
        ASSERT_GE(ticks, due) << m_server->output();
        std::string scene = file_text(m_folder + scene_file);
        const auto shows = [&]
        { return flare_state_of(scene, false) == c.a && flare_state_of(scene, true) == c.b; };
        while (!shows() && ticks >= 0.0 && ticks <= late && std::chrono::steady_clock::now() < give_up)
        {
            (void)pump_server_ticks(admin, 30);
            ticks = saved_ticks();
            scene = file_text(m_folder + scene_file);
        }
        // A flare that went back to its record and came live again would show as added again.
        const auto told = [&]
        {
            return std::to_string((ticks - launched) / 60.0) + " s after the launch; objects added " +
                   std::to_string(received(admin, c_server_to_client_event_add_object::kind_id)) +
                   ", removed " +
                   std::to_string(received(admin, c_server_to_client_event_remove_object::kind_id));
        };
        EXPECT_EQ(flare_state_of(scene, false), c.a) << told();
        EXPECT_EQ(flare_state_of(scene, true), c.b) << told();
        expect_no_nan(scene);
    }
}

// The short form of the flare timeline, for every run: both flares launched with request 84 are
// saved as type 62 records with their smoke flags, B (with a parachute, igniting for 2-2.4 s) still
// igniting while the saved clock is less than 2 s past the launch, and both burning once it is 2.5 s
// past the save that first held them (A burns at least 36 s, B at least 60 s).
TEST_F(ServerObjectAndVehicleRequests, LaunchedFlaresIgniteOnTheirTimes)
{
    const double launched = launch_both_flares_after_a_save();
    ASSERT_GE(launched, 0.0) << m_server->output();
    // The first save that holds both records (a save asked for before the launch may still
    // come in first).
    std::string scene;
    ASSERT_TRUE(save_until(
        [&](const std::string& text)
        {
            scene = text;
            return flare_state_of(text, false) != -1 && flare_state_of(text, true) != -1;
        }))
        << m_server->output();
    const double held = server_test::attribute_after(scene, 0, "game_data", "weather");
    ASSERT_GE(held, launched);
    EXPECT_GE(flare_state_of(scene, false), 2) << scene;
    if (held - launched < 2.0 * 60.0)
    {
        EXPECT_EQ(flare_state_of(scene, true), 2)
            << "B ignites for at least 2 s; saved " << held - launched << " ticks after the launch";
    }
    const double due = held + 2.5 * 60.0;
    double ticks = held;
    const auto give_up = std::chrono::steady_clock::now() + objects_answer_limit;
    while (ticks >= 0.0 && ticks < due && std::chrono::steady_clock::now() < give_up)
        ticks = saved_ticks();
    ASSERT_GE(ticks, due) << m_server->output();
    scene = file_text(m_folder + scene_file);
    EXPECT_EQ(flare_state_of(scene, false), 3) << scene;
    EXPECT_EQ(flare_state_of(scene, true), 3) << scene;
    expect_no_nan(scene);
}
