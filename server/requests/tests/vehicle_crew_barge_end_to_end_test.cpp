// The real server program with its default settings: an admin (A) spawns the crew barge on the
// water beside the start island and sits in its seat; a second player (B) asks for the same seat
// and is refused with one line, nothing relayed. A moves to the bed; B climbs the ladder and takes a handle
// with the right hand, then with the left. Each save, and a restart in between, shows who sits, climbs and
// holds where; neither can take the other out of a bed or off a ladder; once both let go every attachment is
// cleared. The console holds no error line.

#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/chat_lines.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace crew_barge_test
{

constexpr std::chrono::milliseconds crew_answer_limit{30000};
const vx_vec3d crew_barge_at{250.0, 0.5, 40.0};
const vx_vec3i seat_voxel{0, 2, -4};
const vx_vec3i bed_voxel{-2, 2, -1};
const vx_vec3i ladder_voxel{0, 0, 7};
const vx_vec3i handle_voxel{3, 2, 4};
// The seat point lies 0.45 m along the seat's up from its offset (the plain seat's is y 0.1).
constexpr double seat_point_height = 0.1 + 0.45;

// The element of the saved object record with this id in "scene.xml"; empty when none.
std::string saved_object(const std::string& scene, std::uint32_t id)
{
    const std::string key = " id=\"" + std::to_string(id) + "\"";
    for (std::size_t at = scene.find("<object "); at != std::string::npos;
         at = scene.find("<object ", at + 1))
    {
        const std::size_t tag_end = scene.find('>', at);
        if (scene.substr(at, tag_end - at).find(key) == std::string::npos)
            continue;
        const std::size_t end = scene.find("</object>", at);
        return scene.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }
    return {};
}

// The value of attribute `key` in the tag starting at `at`; `fallback` when the tag leaves it out.
std::string tag_value(const std::string& text, std::size_t at, const std::string& key, const char* fallback)
{
    const std::string tag = text.substr(at, text.find('>', at) - at);
    const std::size_t v = tag.find(" " + key + "=\"");
    if (v == std::string::npos)
        return fallback;
    const std::size_t start = v + key.size() + 3;
    return tag.substr(start, tag.find('"', start) - start);
}

// The attachment member `name` of a saved record as "vehicle body x,y,z attached" (left-out
// values read as their defaults); empty when the record has no such member.
std::string attachment(const std::string& record, const std::string& name)
{
    const std::size_t at = record.find("<" + name + " ") != std::string::npos ? record.find("<" + name + " ")
                                                                              : record.find("<" + name + ">");
    if (at == std::string::npos)
        return {};
    const std::size_t self_closed = record.find("/>", at);
    const std::size_t member_end = record.find("</" + name + ">", at);
    const std::size_t end =
        member_end != std::string::npos && member_end < self_closed ? member_end : self_closed;
    std::string voxel = "0,0,0";
    const std::size_t voxel_at = record.find("<voxel_position", at);
    if (voxel_at != std::string::npos && voxel_at < end)
        voxel = tag_value(record, voxel_at, "x", "0") + "," + tag_value(record, voxel_at, "y", "0") + "," +
                tag_value(record, voxel_at, "z", "0");
    return tag_value(record, at, "vehicle_id", "0") + " " + tag_value(record, at, "body_index", "0") + " " +
           voxel + " " + tag_value(record, at, "is_attached", "false");
}

std::string place(std::uint32_t vehicle, const vx_vec3i& voxel)
{
    return std::to_string(vehicle) + " 0 " + std::to_string(voxel.x) + "," + std::to_string(voxel.y) + "," +
           std::to_string(voxel.z) + " true";
}

// The index of the first component of the crew barge's file with this definition.
int component_index(const std::string& definition)
{
    const std::string vehicle = file_text(std::string(MV_SOURCE_DIR) + "/rom/data/debris/crew_barge.xml");
    const std::size_t target = vehicle.find("<c d=\"" + definition + "\">");
    if (target == std::string::npos)
        return -1;
    int index = 0;
    for (std::size_t at = vehicle.find("<c"); at != std::string::npos && at < target;
         at = vehicle.find("<c", at + 1))
    {
        const char next = vehicle[at + 2];
        index += next == '>' || next == ' ' ? 1 : 0;
    }
    return index;
}

// Whether the saved state shows someone in the component's seat (its "Seated" output on).
bool seat_taken(const std::string& state, int index)
{
    const std::string open = "<c_" + std::to_string(index);
    const std::size_t at = state.find(open + ">");
    if (at == std::string::npos)
        return false;
    const std::size_t end = state.find("</c_" + std::to_string(index) + ">", at);
    const std::size_t seated = state.find("<output_seated value=\"true\"", at);
    return seated != std::string::npos && seated < end;
}

class ServerCrewBarge : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerCrewBarge() : vehicle_end_to_end_server(crew_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_crew_barge_");
        m_a_key = m_folder + "a.key";
        m_b_key = m_folder + "b.key";
        start_and_join();
    }
    // Starts the program on the folder's saves with A as its admin, and joins A, then B.
    void start_and_join()
    {
        a = std::make_unique<c_server_test_client>(m_a_key);
        b = std::make_unique<c_server_test_client>(m_b_key);
        // Both are admins: B is put on the deck by a teleport, which takes an admin.
        std::ofstream(m_folder + "server_config.xml", std::ios::binary)
            << "<server_data port=\"" << m_port
            << "\" password=\"Harbour\" max_players=\"4\"><admins><id value=\""
            << static_cast<std::int64_t>(a->player_id()) << "\"/><id value=\""
            << static_cast<std::int64_t>(b->player_id()) << "\"/></admins></server_data>";
        start();
        join(*a, "Keeper");
        join(*b, "Diver");
        ASSERT_TRUE(pump_both([&] { return a->own_character() != 0 && b->own_character() != 0; }))
            << m_server->output();
    }
    void restart()
    {
        a.reset();
        b.reset();
        stop();
        start_and_join();
    }

    void spawn_barge()
    {
        a->queue_requests(
            [](c_client_to_server_request_queue& q)
            {
                auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
                request->transform.set_translation(crew_barge_at);
                request->file_path = vx_string("data/debris/crew_barge.xml");
                q.push(std::move(request));
            });
    }

    void seat_request(c_server_test_client& client, const vx_vec3i& voxel)
    {
        client.queue_requests(
            [character = client.own_character(), barge = barge_id(),
             voxel](c_client_to_server_request_queue& q)
            {
                // The one to seat, then the vehicle, its body and the seat's voxel.
                auto request = vx_make_owned<c_client_to_server_request_attach_character_to_seat>();
                request->vehicle_id = character;
                request->body_index = barge;
                request->seat_value = 0;
                request->voxel = voxel;
                q.push(std::move(request));
            });
    }
    void leave_seat(c_server_test_client& client)
    {
        client.queue_requests(
            [character = client.own_character()](c_client_to_server_request_queue& q)
            {
                auto request = vx_make_owned<c_client_to_server_request_detach_character_from_seat>();
                request->vehicle_id = character;
                q.push(std::move(request));
            });
    }
    void ladder_request(c_server_test_client& client, const vx_vec3i& voxel)
    {
        client.queue_requests(
            [character = client.own_character(), barge = barge_id(),
             voxel](c_client_to_server_request_queue& q)
            {
                // The one to climb, the vehicle, the body, the voxel, and -1 for a vehicle's ladder.
                auto request = vx_make_owned<c_client_to_server_request_attach_to_ladder>();
                request->vehicle_id = character;
                request->body_index = barge;
                request->value_a = 0;
                request->position = {vx_x32::of(voxel.x), vx_x32::of(voxel.y), vx_x32::of(voxel.z)};
                request->value_b = 0xffffffffu;
                q.push(std::move(request));
            });
    }
    void leave_ladder(c_server_test_client& client)
    {
        client.queue_requests(
            [character = client.own_character()](c_client_to_server_request_queue& q)
            {
                auto request = vx_make_owned<c_client_to_server_request_detach_from_ladder>();
                request->vehicle_id = character;
                q.push(std::move(request));
            });
    }
    // Takes (or lets go of) the handle with the right hand (the secondary one) or the left, in a
    // loose grip: the server holds B's character where B's client last put it (this one never
    // moves it), so a firm grip would turn the barge about its ladder towards B's look, every tick
    // until the save, and a loaded machine's slow save let it swing the handle out of reach.
    void handle_request(c_server_test_client& client, const vx_vec3i& voxel, bool right, bool attach)
    {
        client.queue_requests(
            [barge = barge_id(), voxel, right, attach](c_client_to_server_request_queue& q)
            {
                auto request = vx_make_owned<c_client_to_server_request_attach_to_handle>();
                request->vehicle_id = barge;
                request->body_index = 0;
                request->voxel = voxel;
                request->flag_a = attach;
                request->flag_b = false;
                request->flag_c = right;
                q.push(std::move(request));
            });
    }

    // Pumps both clients (a client left unread falls behind) until `done` holds.
    bool pump_both(const std::function<bool()>& done)
    {
        return c_server_test_client::pump_all_until({a.get(), b.get()}, done, crew_answer_limit);
    }
    // Events of the type the client received so far.
    template <typename Event>
    static std::size_t received(c_server_test_client& client)
    {
        std::size_t count = 0;
        for (const auto& update : client.rings().server_updates)
        {
            for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
                count += event->type_id == Event::kind_id ? 1 : 0;
        }
        return count;
    }
    // Sends the request and pumps until both clients heard the server pass it on: its own
    // client applied it in the same tick.
    template <typename Event>
    void relayed(const std::function<void()>& send)
    {
        const std::size_t a_before = received<Event>(*a);
        const std::size_t b_before = received<Event>(*b);
        send();
        ASSERT_TRUE(
            pump_both([&] { return received<Event>(*a) > a_before && received<Event>(*b) > b_before; }))
            << m_server->output();
    }

    // Sends a request the server drops with a console line holding `reason`: the line appears once
    // more, and neither client hears an event of the type.
    template <typename Event>
    void dropped(const char* reason, const std::function<void()>& send)
    {
        const auto lines = [&]
        {
            const std::string output = m_server->output();
            std::size_t count = 0;
            for (std::size_t at = output.find(reason); at != std::string::npos;
                 at = output.find(reason, at + 1))
                ++count;
            return count;
        };
        const std::size_t before = lines();
        const std::size_t a_before = received<Event>(*a);
        const std::size_t b_before = received<Event>(*b);
        send();
        ASSERT_TRUE(pump_both([&] { return lines() > before; })) << m_server->output();
        EXPECT_EQ(received<Event>(*a), a_before);
        EXPECT_EQ(received<Event>(*b), b_before);
    }

    // "?save", until the server answers that it is done; then the records of A and B.
    void save()
    {
        const std::string done = "[Server]: Saving Game..";
        const std::size_t before = server_test::chat_count(*a, done);
        a->say("?save");
        ASSERT_TRUE(pump_both([&] { return server_test::chat_count(*a, done) > before; }))
            << m_server->output();
        const std::string scene = file_text(m_folder + "saves/autosave_server/scene.xml");
        a_record = saved_object(scene, a_character);
        b_record = saved_object(scene, b_character);
        ASSERT_FALSE(a_record.empty()) << scene;
        ASSERT_FALSE(b_record.empty()) << scene;
        barge_state = state_file(barge_id());
        ASSERT_FALSE(barge_state.empty());
    }
    // The plain seat's point from the barge's saved transform (rows 0 to 2 its axes, row 3 its
    // origin), and A's saved position's distance from it.
    [[nodiscard]] double a_distance_from_seat_point() const
    {
        const std::size_t state = barge_state.find("<vehicle_state");
        const auto m = [&](const char* key)
        { return server_test::attribute_after(barge_state, state, "transform", key); };
        const double local[3] = {seat_voxel.x * 0.25, seat_voxel.y * 0.25 + seat_point_height,
                                 seat_voxel.z * 0.25};
        double world[3];
        for (int j = 0; j < 3; ++j)
        {
            const std::string col = std::to_string(j);
            world[j] = local[0] * m(("0" + col).c_str()) + local[1] * m(("1" + col).c_str()) +
                       local[2] * m(("2" + col).c_str()) + m(("3" + col).c_str());
        }
        const std::size_t at = a_record.find("<transform");
        const double saved[3] = {server_test::attribute_after(a_record, at, "transform", "30"),
                                 server_test::attribute_after(a_record, at, "transform", "31"),
                                 server_test::attribute_after(a_record, at, "transform", "32")};
        return std::sqrt((saved[0] - world[0]) * (saved[0] - world[0]) +
                         (saved[1] - world[1]) * (saved[1] - world[1]) +
                         (saved[2] - world[2]) * (saved[2] - world[2]));
    }

    [[nodiscard]] std::uint32_t barge_id() const { return spawned_id(0); }

    std::string m_a_key;
    std::string m_b_key;
    std::unique_ptr<c_server_test_client> a;
    std::unique_ptr<c_server_test_client> b;
    std::uint32_t a_character = 0;
    std::uint32_t b_character = 0;
    std::string a_record;
    std::string b_record;
    std::string barge_state;
};

TEST_F(ServerCrewBarge, OneOccupantASeatAndEveryLinkReachesTheSavesAndComesBack)
{
    const int seat = component_index("seat");
    const int bed = component_index("seat_bed");
    ASSERT_GE(seat, 0);
    ASSERT_GE(bed, 0);
    a_character = a->own_character();
    b_character = b->own_character();
    spawn_barge();
    ASSERT_TRUE(all_added(*a, 1)) << m_server->output();
    ASSERT_TRUE(pump_both([&] { return server_test::vehicle_added(*b, barge_id()); })) << m_server->output();

    // A sits down; B asks for the same seat and is refused.
    using seat_event = c_server_to_client_event_attach_character_to_seat;
    relayed<seat_event>([&] { seat_request(*a, seat_voxel); });
    dropped<seat_event>("the seat is occupied", [&] { seat_request(*b, seat_voxel); });
    save();
    EXPECT_EQ(attachment(a_record, "attachment_vehicle_seat"), place(barge_id(), seat_voxel)) << a_record;
    EXPECT_LT(a_distance_from_seat_point(), 0.5) << a_record << barge_state;
    EXPECT_EQ(attachment(b_record, "attachment_vehicle_seat"), "") << b_record;
    EXPECT_TRUE(seat_taken(barge_state, seat)) << barge_state;
    EXPECT_FALSE(seat_taken(barge_state, bed));

    // A moves to the bed; B climbs the ladder and takes one handle with the right hand, then the
    // same handle with the left.
    relayed<seat_event>([&] { seat_request(*a, bed_voxel); });
    // B stands on the deck first: a handle is taken only within reach.
    relayed<c_server_to_client_event_teleport_player>(
        [&]
        {
            b->queue_requests(
                [](c_client_to_server_request_queue& q)
                {
                    auto request = vx_make_owned<c_client_to_server_request_teleport>();
                    // Over the ladder: the server keeps B's character there, and one held off the
                    // ladder's line would drag the barge by it.
                    request->position =
                        crew_barge_at + vx_vec3d(ladder_voxel.x * 0.25, 1.0, ladder_voxel.z * 0.25);
                    q.push(std::move(request));
                });
        });
    relayed<c_server_to_client_event_attach_character_to_ladder>([&] { ladder_request(*b, ladder_voxel); });
    using handle_event = c_server_to_client_event_attach_to_handle;
    relayed<handle_event>([&] { handle_request(*b, handle_voxel, true, true); });
    relayed<handle_event>([&] { handle_request(*b, handle_voxel, false, true); });
    save();
    const auto expect_bed_ladder_and_left_hand = [&]
    {
        EXPECT_EQ(attachment(a_record, "attachment_vehicle_seat"), place(barge_id(), bed_voxel)) << a_record;
        EXPECT_EQ(attachment(b_record, "attachment_vehicle_seat"), "") << b_record;
        EXPECT_EQ(attachment(b_record, "attachment_vehicle_ladder"), place(barge_id(), ladder_voxel))
            << b_record;
        EXPECT_EQ(attachment(b_record, "attachment_vehicle_handle_left"), place(barge_id(), handle_voxel))
            << b_record << barge_state.substr(0, 600) << m_server->output();
        EXPECT_EQ(attachment(b_record, "attachment_vehicle_handle_right"), "") << b_record;
        EXPECT_FALSE(seat_taken(barge_state, seat)) << barge_state;
        EXPECT_TRUE(seat_taken(barge_state, bed)) << barge_state;
    };
    expect_bed_ladder_and_left_hand();

    // After a restart the records put both back where they were.
    restart();
    ASSERT_TRUE(pump_both([&] { return server_test::vehicle_added(*a, barge_id()); })) << m_server->output();
    EXPECT_EQ(a->own_character(), a_character);
    EXPECT_EQ(b->own_character(), b_character);
    // The bed is taken again within a few ticks of the barge coming back.
    const auto deadline = std::chrono::steady_clock::now() + crew_answer_limit;
    do
        save();
    while (!seat_taken(barge_state, bed) && std::chrono::steady_clock::now() < deadline);
    // It holds A: B is refused it and keeps the ladder and the handle.
    dropped<seat_event>("the seat is occupied", [&] { seat_request(*b, bed_voxel); });
    // Neither acts for the other's character: B asking A out of the bed and A asking B off the
    // ladder are dropped. An empty hand's release follows each in the same message and is relayed.
    const std::size_t unseated = received<c_server_to_client_event_detach_character_from_seat>(*a);
    const std::size_t off_ladder = received<c_server_to_client_event_detach_character_from_ladder>(*b);
    const auto ask_for_the_other = [&](c_server_test_client& sender, bool ladder, std::uint32_t other)
    {
        sender.queue_requests(
            [ladder, other, barge = barge_id()](c_client_to_server_request_queue& q)
            {
                if (ladder)
                {
                    auto request = vx_make_owned<c_client_to_server_request_detach_from_ladder>();
                    request->vehicle_id = other;
                    request->position = {0.0f, 10.0f, 0.0f};
                    q.push(std::move(request));
                }
                else
                {
                    auto request = vx_make_owned<c_client_to_server_request_detach_character_from_seat>();
                    request->vehicle_id = other;
                    q.push(std::move(request));
                }
                auto release = vx_make_owned<c_client_to_server_request_attach_to_handle>();
                release->vehicle_id = barge;
                release->voxel = handle_voxel;
                release->flag_c = true;
                q.push(std::move(release));
            });
    };
    relayed<handle_event>([&] { ask_for_the_other(*b, false, a_character); });
    relayed<handle_event>([&] { ask_for_the_other(*a, true, b_character); });
    EXPECT_EQ(received<c_server_to_client_event_detach_character_from_seat>(*a), unseated);
    EXPECT_EQ(received<c_server_to_client_event_detach_character_from_ladder>(*b), off_ladder);
    save();
    expect_bed_ladder_and_left_hand();

    // A leaves the bed; B lets go of the ladder and the handle: every member is cleared.
    relayed<c_server_to_client_event_detach_character_from_seat>([&] { leave_seat(*a); });
    relayed<c_server_to_client_event_detach_character_from_ladder>([&] { leave_ladder(*b); });
    relayed<handle_event>([&] { handle_request(*b, handle_voxel, false, false); });
    save();
    for (const char* member : {"attachment_vehicle_seat", "attachment_vehicle_ladder",
                               "attachment_vehicle_handle_left", "attachment_vehicle_handle_right",
                               "attachment_scene_ladder", "attachment_carrying_object", "attachment_animal"})
    {
        EXPECT_EQ(attachment(a_record, member), "") << member << a_record;
        EXPECT_EQ(attachment(b_record, member), "") << member << b_record;
    }
    EXPECT_FALSE(seat_taken(barge_state, seat)) << barge_state;
    EXPECT_FALSE(seat_taken(barge_state, bed)) << barge_state;

    EXPECT_EQ(m_server->output().find("[ERROR]"), std::string::npos) << m_server->output();
    // The requests naming the other's character were dropped for that reason.
    EXPECT_TRUE(m_server->wait_for_output("neither the sender's own nor carried by it", crew_answer_limit))
        << m_server->output();
}

} // namespace crew_barge_test
