// The real server program with an add-on of the project's own ("crate_field" beside this file): an
// environment-mod location of 210 crates (a 15 x 14 grid, 60 m apart) placed 200 times in the new world,
// 42,000 records. An admin's "?save a" writes every record under "dynamics" with ascending ids and the
// counter; a restart on that save writes the same records again under "?save b"; a client moved near a
// placement is told of the crates near it at their saved positions.

#include "engine/core/tests/file_text.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/saved_scene_text.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"
#include "world/objects/c_object_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds field_answer_limit{60000};
constexpr std::chrono::milliseconds field_stream_limit{15000};
constexpr std::size_t field_records = 42000;
// How far from the nearest crate the client stands.
constexpr double field_stand_off = 1500.0;
// A placement may land by a character's spawn: those crates come live and float, and are saved where
// the sea took them. Past this distance over the ground from every character (the streaming
// distance of 1,900 m with a margin) a crate was never live and keeps its placed record.
constexpr double field_live_reach = 2500.0;

// "?save <name>", and waits for the answer that it is done.
bool save_as(server_test::vehicle_end_to_end_server& server, c_server_test_client& client, const char* name,
             std::chrono::milliseconds limit)
{
    (void)server;
    const std::string done = "[Server]: Saving Game..";
    const auto count = [&]
    {
        std::size_t n = 0;
        for (const auto& update : client.rings().server_updates)
        {
            for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
            {
                if (event->type_id != c_server_to_client_event_chat_message::kind_id)
                    continue;
                const auto& chat = static_cast<const c_server_to_client_event_chat_message&>(*event);
                n += std::string(chat.sender_name.view()) + ": " + std::string(chat.message.view()) == done
                         ? 1
                         : 0;
            }
        }
        return n;
    };
    const std::size_t before = count();
    client.say((std::string("?save ") + name).c_str());
    return client.pump_until([&] { return count() > before; }, limit);
}

struct saved_object
{
    std::uint32_t id = 0;
    std::int32_t type = 0;
    // The "transform" element's text.
    std::string transform;
    std::array<double, 3> position{};
};

// Every "object" element of the save in order: id, transform text and position.
std::vector<saved_object> saved_objects(const std::string& dynamics)
{
    std::vector<saved_object> objects;
    for (std::size_t at = dynamics.find("<object "); at != std::string::npos;
         at = dynamics.find("<object ", at + 1))
    {
        saved_object object;
        object.id = static_cast<std::uint32_t>(std::stoull(attribute_in_tag(dynamics, at, "id")));
        const std::string type = attribute_in_tag(dynamics, at, "type");
        object.type = type.empty() ? 0 : std::stoi(type);
        const std::size_t next = dynamics.find("<object ", at + 1);
        const std::size_t transform = dynamics.find("<transform", at);
        if (transform != std::string::npos && transform < next)
        {
            object.transform = dynamics.substr(transform, dynamics.find('>', transform) - transform);
            for (std::size_t axis = 0; axis < 3; ++axis)
            {
                const std::string value =
                    attribute_in_tag(dynamics, transform, ("3" + std::to_string(axis)).c_str());
                object.position[axis] = value.empty() ? 0.0 : std::stod(value);
            }
        }
        objects.push_back(std::move(object));
    }
    return objects;
}

class ServerCrateField : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerCrateField() : vehicle_end_to_end_server(field_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_crate_field_");
        install_addon("crate_field", "crate_field", {"playlist.xml", "script.lua"},
                      {admin.player_id(), again.player_id()});
        start();
    }

    std::string saved_dynamics(const char* name) const
    {
        return dynamics_of(file_text(m_folder + "saves/" + name + "/scene.xml"));
    }

    c_server_test_client admin;
    c_server_test_client again;
};

double ground_distance(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    return std::hypot(a[0] - b[0], a[2] - b[2]);
}

// The characters' places in a save.
std::vector<std::array<double, 3>> character_places(const std::vector<saved_object>& objects)
{
    std::vector<std::array<double, 3>> places;
    for (const saved_object& object : objects)
        if (object.type == dynamic_object_type_character)
            places.push_back(object.position);
    return places;
}

// Whether `object` lies past field_live_reach from every one of `characters`.
bool beyond_characters(const saved_object& object, const std::vector<std::array<double, 3>>& characters)
{
    return std::ranges::none_of(characters, [&](const std::array<double, 3>& at)
                                { return ground_distance(at, object.position) <= field_live_reach; });
}

// The saved player's character and the crate nearest to it over the ground of those that lie far
// enough from it that the client standing off from the crate is past the live reach of the spawn;
// null when either is missing.
std::pair<const saved_object*, const saved_object*>
character_and_nearest_crate(const std::vector<saved_object>& objects)
{
    const saved_object* own = nullptr;
    for (const saved_object& object : objects)
        if (object.type == dynamic_object_type_character)
            own = &object;
    const saved_object* crate = nullptr;
    double nearest = 0.0;
    if (own != nullptr)
        for (const saved_object& object : objects)
        {
            if (object.type != dynamic_object_type_crate)
                continue;
            const double distance = ground_distance(object.position, own->position);
            if (distance <= field_live_reach + field_stand_off)
                continue;
            if (crate == nullptr || distance < nearest)
            {
                crate = &object;
                nearest = distance;
            }
        }
    return {own, crate};
}

TEST_F(ServerCrateField, FortyTwoThousandCratesComeBackAfterARestartAndReachAClientNearThem)
{
    // The field's placements are ocean tiles drawn at random (the draws are seeded from the clock):
    // the client is moved near the crate nearest to its character, wherever that lies.
    c_server_test_client& watcher = admin;
    join(watcher, "Keeper");
    ASSERT_TRUE(save_as(*this, watcher, "a", field_answer_limit)) << m_server->output();
    const std::string first_text = saved_dynamics("a");
    const std::vector<saved_object> first = saved_objects(first_text);
    ASSERT_GE(first.size(), field_records);
    ASSERT_EQ(first.front().id, 1u);
    for (std::size_t i = 1; i < first.size(); ++i)
        ASSERT_LT(first[i - 1].id, first[i].id) << "ids ascend";
    EXPECT_EQ(attribute_in_tag(first_text, 0, "object_counter"), std::to_string(first.back().id));
    const auto [own, beside] = character_and_nearest_crate(first);
    ASSERT_NE(own, nullptr) << "the keeper's character is saved";
    ASSERT_NE(beside, nullptr);
    // Within the streaming distance (1,900 m) of the nearest crate but not among the field's crates,
    // so that the part of the field that comes live stays small: on the way from that crate to the
    // character, at most field_stand_off from the crate.
    const double off_x = own->position[0] - beside->position[0];
    const double off_z = own->position[2] - beside->position[2];
    const double off = std::hypot(off_x, off_z);
    const double keep = off > field_stand_off ? field_stand_off / off : 1.0;
    const vx_vec3d stand{beside->position[0] + off_x * keep, 5.0, beside->position[2] + off_z * keep};

    // The crates the client was told of lie where the save put them, of those that were never live.
    std::map<std::uint32_t, std::array<double, 3>> saved_at;
    const std::vector<std::array<double, 3>> first_characters = character_places(first);
    for (const saved_object& object : first)
        if (beyond_characters(object, first_characters))
            saved_at[object.id] = object.position;
    // (told, told at their saved positions)
    const auto crates_told = [&]
    {
        std::size_t told = 0;
        std::size_t matched = 0;
        server_test::for_each_added_object(
            watcher,
            [&](std::uint32_t id, const c_object_record& record)
            {
                if (record.type != dynamic_object_type_crate || !record.is_mission)
                    return;
                const auto found = saved_at.find(id);
                if (found == saved_at.end())
                    return;
                ++told;
                bool same = true;
                for (std::size_t axis = 0; axis < 3; ++axis)
                    same = same && std::fabs(record.transform[12 + static_cast<int>(axis)] -
                                             found->second[axis]) < 1e-5;
                matched += same ? 1 : 0;
            });
        return std::pair<std::size_t, std::size_t>{told, matched};
    };
    const auto diagnosis = [&]
    {
        std::size_t adds = 0;
        for (const auto& update : watcher.rings().server_updates)
            for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
                adds += event->type_id == c_server_to_client_event_add_object::kind_id ? 1 : 0;
        return "; add events " + std::to_string(adds) + ", standing at " + std::to_string(stand.x) + " " +
               std::to_string(stand.z);
    };
    // The field's crates spread over 840 m of their tile: some rows of the nearest placement lie
    // within the streaming distance of the place.
    ASSERT_TRUE(server_test::stand_until(
        watcher, stand, [&] { return crates_told().first >= 10; }, field_stream_limit))
        << diagnosis();
    pump_for(watcher, std::chrono::milliseconds(500));
    const auto [told, matched] = crates_told();
    EXPECT_EQ(matched, told) << "every crate told lies where the save put it";

    stop();
    start();
    join(again, "Keeper");
    ASSERT_TRUE(save_as(*this, again, "b", field_answer_limit)) << m_server->output();
    // The same records with the same transforms; only the second player's new character is added,
    // and the players' characters stand where their clients put them. The server starts on the
    // save it made when the world was new, so crates live by a character in either run have moved.
    const std::vector<saved_object> second = saved_objects(saved_dynamics("b"));
    ASSERT_GE(second.size(), first.size());
    const std::vector<std::array<double, 3>> second_characters = character_places(second);
    std::size_t compared = 0;
    for (std::size_t i = 0; i < first.size(); ++i)
    {
        ASSERT_EQ(second[i].id, first[i].id);
        if (first[i].type != dynamic_object_type_character && beyond_characters(first[i], first_characters) &&
            beyond_characters(first[i], second_characters))
        {
            ASSERT_EQ(second[i].transform, first[i].transform) << first[i].id;
            ++compared;
        }
    }
    // The placements by the spawn take a few hundred crates out at most.
    EXPECT_GE(compared, field_records / 2);
    for (std::size_t i = first.size(); i < second.size(); ++i)
        EXPECT_EQ(second[i].type, dynamic_object_type_character) << second[i].id;
}

} // namespace
