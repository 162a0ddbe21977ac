// The real server program and an admin who sends, for every request that carries a real, one with
// a value outside its quantity's range: each is refused with its line before any handler sees it,
// and nothing absurd reaches the save (the damage of a character saturates at no health).

#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "server/requests/client_request_table.h"
#include "server/requests/request_value_ranges.h"
#include "server/requests/tests/saved_scene_text.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{

// Pairs a request maker with the refusal text it should produce, for each row of the range table.
// The first test hands the built request straight to the row's `problem` function, then, where the
// admin may send that type, sends a second copy over the network and waits for the refusal line in
// the server's output. The second test mixes refused requests with damage at the limit, has the
// server save, and searches the scene text for traces of them. Both rely on SetUp having started
// the server and joined the admin, and nothing arrives unless the admin client is pumped.
constexpr std::chrono::milliseconds ranges_answer_limit{20000};

// Close to the largest float (about 3.4e38) but still finite, so a check for infinity or NaN alone
// would let it through. Doubling or squaring it overflows to infinity, and written out in full it
// has 39 digits, which the search for twenty digits in the saved scene would find.
constexpr float huge = 3.0e38f;
// The counterpart for double fields: finite, yet far beyond what a float can hold, and its square
// overflows even a double.
constexpr double far = 1.0e300;

using request_maker = std::function<vx_owned_ptr<c_client_to_server_request>()>;

// A request of kind T whose values `spoil` puts out of range.
template <typename T>
request_maker spoiled(std::function<void(T&)> spoil)
{
    // `spoil` is captured by copy because the maker outlives this call. Each call of the maker
    // builds a fresh request, so one case can be checked directly and also sent.
    return [spoil]
    {
        auto request = vx_make_owned<T>();
        spoil(*request);
        // Handing back the base pointer lets makers for different T share the one `request_maker`
        // type and sit in the same vector.
        return vx_owned_ptr<c_client_to_server_request>(std::move(request));
    };
}

// Sets the translation and leaves the rest of the matrix as its default constructor made it, so
// the position is the part a range check can object to.
vx_mat4d placed_at(const vx_vec3d& at)
{
    vx_mat4d m;
    m.set_translation(at);
    return m;
}

// The three fields must agree: `type` picks the table row, `make` must build a request of that
// type, and `reason` must match the row's answer letter for letter.
struct range_case
{
    // Counts from 1, since the client request table is indexed with `type - 1`.
    std::uint32_t type;
    request_maker make;
    // The reason its refusal line gives.
    const char* reason;
};

// One case per row of the table.
std::vector<range_case> range_cases()
{
    // Each reason is compared as a whole string and also looked for in the server's output, so
    // rewording one in the range table means changing it here too. A new row there needs a new
    // case here, or the coverage loop of the first test fails.
    return {
        {1, spoiled<c_client_to_server_request_set_input>([](auto& r) { r.input.axes[3] = 40.0f; }),
         "an input axis outside -1 to 1"},
        {6,
         spoiled<c_client_to_server_request_pickup_movable_object>(
             [](auto& r) {
                 r.position = {huge, 0, 0};
             }),
         "a position outside the map"},
        {9,
         spoiled<c_client_to_server_request_repair_vehicle>(
             [](auto& r) {
                 r.position = {0, far, 0};
             }),
         "a position outside the map"},
        {10,
         spoiled<c_client_to_server_request_use_vehicle_button>(
             [](auto& r) {
                 // A press point is measured in the body, not the world, so a mere 5000 is already
                 // refused.
                 r.position = {0, 0, 5000.0f};
             }),
         "a point outside the body"},
        {11,
         spoiled<c_client_to_server_request_set_vehicle_button_float_input>([](auto& r) { r.value = huge; }),
         "a keypad value out of range"},
        {15,
         spoiled<c_client_to_server_request_detach_from_ladder>(
             [](auto& r) {
                 r.position = {-huge, 0, 0};
             }),
         "a position outside the map"},
        {22,
         spoiled<c_client_to_server_request_teleport>(
             [](auto& r) {
                 r.position = {far, 0, far};
             }),
         "a position outside the map"},
        {32,
         spoiled<c_client_to_server_request_fast_travel>(
             [](auto& r) {
                 // Much nearer than `far`: this pins the map limit below 200000 rather than just
                 // catching absurd numbers.
                 r.position = {0, 0, 200000.0};
             }),
         "a position outside the map"},
        {33,
         spoiled<c_client_to_server_request_debug_spawn_vehicle>(
             [](auto& r) {
                 // Requests that carry a whole transform expect "the position is ..." where those
                 // with a bare position expect "a position ...".
                 r.transform = placed_at({far, 0, 0});
             }),
         "the position is outside the map"},
        {34,
         spoiled<c_client_to_server_request_debug_spawn_character>(
             [](auto& r) {
                 r.transform = placed_at({0, -far, 0});
             }),
         "the position is outside the map"},
        {35, spoiled<c_client_to_server_request_debug_spawn_animal>([](auto& r) { r.size = huge; }),
         "a size out of range"},
        {36, spoiled<c_client_to_server_request_spawn_creature>([](auto& r) { r.size = -1.0f; }),
         "a size out of range"},
        {37,
         spoiled<c_client_to_server_request_spawn_fish>(
             [](auto& r) {
                 r.direction = {huge, 0, 0};
             }),
         "a direction out of range"},
        // Values the handler clamps into 0 to 1 pass; an absurd one does not.
        {40, spoiled<c_client_to_server_request_set_weather_parameters>([](auto& r) { r.value_b = huge; }),
         "a weather value not finite or out of range"},
        {45,
         spoiled<c_client_to_server_request_set_authoritative_transform>(
             [](auto& r) {
                 r.world_position = {0, 1.0e7, 0};
             }),
         "a position outside the map"},
        {47, spoiled<c_client_to_server_request_set_time_of_day_percent>([](auto& r) { r.time = huge; }),
         "a fraction of the day not finite or out of range"},
        {54, spoiled<c_client_to_server_request_recover_character>([](auto& r) { r.amount = huge; }),
         "an amount out of range"},
        {55, spoiled<c_client_to_server_request_sync_character_health>([](auto& r) { r.health = -huge; }),
         "a health value out of range"},
        {56, spoiled<c_client_to_server_request_spawn_rogue_wave>([](auto& r) { r.magnitude = huge; }),
         "a magnitude outside 0 to 10"},
        {58,
         spoiled<c_client_to_server_request_spawn_whirlpool>(
             [](auto& r) {
                 r.position = {far, 0, 0};
             }),
         "a position outside the map"},
        {59,
         spoiled<c_client_to_server_request_spawn_tornado>(
             [](auto& r) {
                 r.position = {0, 0, -far};
             }),
         "a position outside the map"},
        {61, spoiled<c_client_to_server_request_spawn_meteor>([](auto& r) { r.magnitude = -1.0f; }),
         "a magnitude outside 0 to 10"},
        {62,
         spoiled<c_client_to_server_request_spawn_volcanic_eruption>(
             [](auto& r) {
                 r.position = {far, 0, 0};
             }),
         "a position outside the map"},
        {63, spoiled<c_client_to_server_request_spawn_emp>([](auto& r) { r.radius = huge; }),
         "a radius out of range"},
        {71, spoiled<c_client_to_server_request_set_wind_direction>([](auto& r) { r.direction = huge; }),
         "a direction out of range"},
        {73, spoiled<c_client_to_server_request_set_daylight_hours>([](auto& r) { r.sunset = 7.0f; }),
         "a fraction of the day outside 0 to 1"},
        {76,
         spoiled<c_client_to_server_request_discard_inventory_item>(
             [](auto& r)
             {
                 // The position is an ordinary one, so that the refusal can come from the
                 // velocity; a bad position would give another reason.
                 r.transform = placed_at({0, 5, 0});
                 r.velocity = {0, huge, 0};
             }),
         "a speed out of range"},
        {78,
         spoiled<c_client_to_server_request_on_use_inventory_equipment>(
             [](auto& r) {
                 r.position = {0, huge, 0};
             }),
         "a position outside the map"},
        {79, spoiled<c_client_to_server_request_play_equipment_sfx>([](auto& r) { r.value_a = huge; }),
         "a sound value out of range"},
        {84,
         spoiled<c_client_to_server_request_launch_flare>(
             [](auto& r)
             {
                 r.position = {0, 5, 0};
                 r.velocity = {huge, 0, 0};
             }),
         "a speed out of range"},
        {85,
         spoiled<c_client_to_server_request_launch_glowstick>(
             [](auto& r) {
                 r.position = {far, 5, 0};
             }),
         "a position outside the map"},
        {87, spoiled<c_client_to_server_request_damage_player>([](auto& r) { r.amount = huge; }),
         "an amount out of range"},
        {89,
         spoiled<c_client_to_server_request_place_bomb>(
             [](auto& r)
             {
                 // With a vehicle and a body named, the transform is expected to be judged as an
                 // offset within that body, hence a reason that does not speak of the map.
                 r.vehicle_id = 3;
                 r.body_index = 0;
                 r.transform = placed_at({0, far, 0});
             }),
         "an offset outside the body"},
        {91,
         spoiled<c_client_to_server_request_spawn_projectile>(
             [](auto& r)
             {
                 r.position = {0, 5, 0};
                 // A finite, moderate excess: the limit for a projectile's speed must lie below
                 // 2500.
                 r.velocity = {0, 0, 2500.0f};
             }),
         "a speed out of range"},
        {92,
         spoiled<c_client_to_server_request_spawn_grenade>(
             [](auto& r)
             {
                 r.position = {0, 5, 0};
                 r.velocity = {-huge, 0, 0};
             }),
         "a speed out of range"},
        {93,
         spoiled<c_client_to_server_request_spawn_coal>(
             [](auto& r) {
                 r.position = {far, 0, 0};
             }),
         "a position outside the map"},
        {96,
         spoiled<c_client_to_server_request_damage_raycast>(
             [](auto& r) {
                 // Spoils the end point alone, so a check that looked just at the start of the ray
                 // would fail this case.
                 r.end = {0, 0, far};
             }),
         "a position outside the map"},
        {98, spoiled<c_client_to_server_request_set_input_axis>([](auto& r) { r.value = -huge; }),
         "an input axis outside -1 to 1"},
        {102,
         spoiled<c_client_to_server_request_weld_drill_rods>(
             [](auto& r) {
                 r.transform = placed_at({far, 0, 0});
             }),
         "the position is outside the map"},
    };
}

// GoogleTest builds a new fixture object for each test, so the two tests do not share a client or
// its state.
class ServerRequestValueRanges : public server_test::vehicle_end_to_end_server
{
protected:
    ServerRequestValueRanges() : vehicle_end_to_end_server(ranges_answer_limit) {}

    void SetUp() override
    {
        // The order matters: the config is written into the opened folder with the admin's player
        // id, and must be there before the server starts and the client joins.
        open_folder("mv_server_ranges_");
        write_config(admin.player_id());
        start();
        join(admin, "Keeper");
    }

    void send(const request_maker& make)
    {
        // Captures the maker by copy, so it stays valid whenever the callback runs. The request is
        // built inside the callback and its ownership passes to the queue.
        admin.queue_requests([make](c_client_to_server_request_queue& requests) { requests.push(make()); });
    }
    // Pumps the admin until the console holds the line.
    bool pump_until_line(const std::string& line)
    {
        // Searches the output from its beginning, so a matching line printed earlier ends the wait
        // at once. Callers that need a particular refusal must pass text that tells it apart.
        return admin.pump_until([&] { return test_output().find(line) != std::string::npos; },
                                ranges_answer_limit);
    }

    c_server_test_client admin;
};

// Every row has its case, and every case is refused by its row; over UDP, each request an admin may
// send is refused with its line ("Dropped <what> of peer <n>: <reason>") and the world runs on.
TEST_F(ServerRequestValueRanges, EveryRequestWithARealOutOfRangeIsRefusedWithItsLine)
{
    const std::vector<range_case> cases = range_cases();
    std::set<std::uint32_t> covered;
    for (const range_case& c : cases)
        covered.insert(c.type);
    // Checks that no row lacks a case; the lookup of each case's row below checks the other
    // direction. EXPECT lets one run list all the uncovered types.
    for (const c_request_value_range_row& row : request_value_range_rows())
        EXPECT_TRUE(covered.contains(row.type)) << "no case for request " << row.type;

    const std::string peer = std::to_string(admin.session().local_peer_id());
    for (const range_case& c : cases)
    {
        SCOPED_TRACE("request " + std::to_string(c.type));
        const c_request_value_range_row* row = request_value_range_row(c.type);
        ASSERT_NE(row, nullptr);
        const vx_owned_ptr<c_client_to_server_request> request = c.make();
        // A null result means the values are acceptable. The test stops there, since sending such
        // a request would wait the whole time limit for a refusal that does not come.
        const char* problem = row->problem(*request);
        ASSERT_NE(problem, nullptr);
        EXPECT_STREQ(problem, c.reason);
        // Only the server's own client may send these; the rights refuse them first.
        const c_client_request_row& table_row = client_request_table()[c.type - 1];
        // Types skipped here have already had their direct check above; just the trip over the
        // network is left out.
        if (table_row.right == e_request_right::server_peer_only || table_row.handler == nullptr)
            continue;
        // Sends one case and waits for its line before the next, so a failure belongs to the
        // request named in the trace.
        send(c.make);
        EXPECT_TRUE(
            pump_until_line(std::string("Dropped ") + row->what + " of peer " + peer + ": " + c.reason))
            << test_output();
    }
    // The world runs on: the admin still hears its ticks.
    EXPECT_TRUE(pump_server_ticks(admin, 30));
}

// The attacks of the report: a damage of 3e38 twice, thrown objects at 1e300 and 3e38, a bomb far
// off: nothing of them is saved. A damage within range twice leaves the character at no health, not
// below.
TEST_F(ServerRequestValueRanges, AbsurdValuesNeverReachTheSaveAndDamageSaturates)
{
    // The second round matters for the accepted damage: it hits a character whose health the first
    // round has already lowered, which is where an unclamped subtraction would go negative.
    for (int i = 0; i < 2; ++i)
    {
        send(spoiled<c_client_to_server_request_damage_player>([](auto& r) { r.amount = huge; }));
        send(spoiled<c_client_to_server_request_spawn_grenade>(
            [](auto& r) {
                r.position = {far, far, -far};
            }));
        send(spoiled<c_client_to_server_request_launch_glowstick>(
            [](auto& r)
            {
                r.position = {0, 5, 0};
                r.velocity = {huge, -huge, huge};
            }));
        send(spoiled<c_client_to_server_request_place_bomb>(
            [](auto& r)
            {
                // Uses -1 for the ids, unlike the table's case with vehicle 3 and body 0. The
                // checks below look for the start of the refusal line and leave its reason open.
                r.vehicle_id = -1;
                r.body_index = -1;
                r.value = -1;
                r.transform = placed_at({far, 0, 0});
            }));
        send(spoiled<c_client_to_server_request_damage_player>([](auto& r)
                                                               { r.amount = request_damage_limit; }));
    }
    ASSERT_TRUE(pump_until_line("Dropped a bomb of peer")) << test_output();
    ASSERT_TRUE(save(admin)) << test_output();
    const std::string scene = file_text(m_folder + "saves/autosave_server/scene.xml");
    // An empty text would pass the searches below, which look for things that must be absent.
    ASSERT_FALSE(scene.empty());
    EXPECT_FALSE(server_test::holds_nan(scene));
    // No number of twenty digits or more.
    EXPECT_FALSE(std::regex_search(scene, std::regex("[0-9]{20}"))) << "a huge number was saved";
    // A minus sign right after the opening quote catches any negative health, "-inf" included.
    EXPECT_EQ(scene.find("pseudo_health=\"-"), std::string::npos);
    for (const char* line : {"Dropped a player damage of peer", "Dropped a grenade of peer",
                             "Dropped a glow stick of peer", "Dropped a bomb of peer"})
        EXPECT_NE(test_output().find(line), std::string::npos) << line << "\n" << test_output();
}

} // namespace
