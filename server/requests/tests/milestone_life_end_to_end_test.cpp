// The real server program with an add-on of the project's own ("milestone_life" beside this file):
// its onCreate(true) spawns a creature, a crate, a barrel, a script character and a wild shark by
// the start island. "?save" after 20 s writes the five records under "dynamics" where they rest; after
// a restart onCreate(false) spawns nothing, a joining client is told of the four on land at their
// saved places and receives their physics syncs, and a second save lists each of them once.

#include "engine/core/tests/file_text.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/saved_scene_text.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"
#include "world/objects/c_object_record.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds life_answer_limit{30000};
constexpr std::uint32_t life_rest_ticks = 20 * 60;
constexpr const char* life_scene = "saves/autosave_server/scene.xml";

struct life_object
{
    std::uint32_t id = 0;
    std::int32_t type = 0;
    // The whole element, for its other keys.
    std::string text;
    std::array<double, 3> position{};
    bool finite = true;

    [[nodiscard]] std::string key(const char* name) const
    {
        const std::size_t at = text.find(std::string("<") + name);
        if (at != std::string::npos)
            return attribute_in_tag(text, at, "value");
        return attribute_in_tag(text, 0, name);
    }
};

std::vector<life_object> life_objects(const std::string& dynamics)
{
    std::vector<life_object> objects;
    for (std::size_t at = dynamics.find("<object "); at != std::string::npos;
         at = dynamics.find("<object ", at + 1))
    {
        life_object object;
        const std::size_t next = dynamics.find("<object ", at + 1);
        object.text = dynamics.substr(at, next == std::string::npos ? std::string::npos : next - at);
        object.id = static_cast<std::uint32_t>(std::stoull(attribute_in_tag(dynamics, at, "id")));
        const std::string type = attribute_in_tag(dynamics, at, "type");
        object.type = type.empty() ? 0 : std::stoi(type);
        const std::size_t transform = object.text.find("<transform");
        if (transform != std::string::npos)
        {
            for (std::size_t axis = 0; axis < 3; ++axis)
            {
                const std::string value =
                    attribute_in_tag(object.text, transform, ("3" + std::to_string(axis)).c_str());
                object.position[axis] = value.empty() ? 0.0 : std::stod(value);
                object.finite = object.finite && std::isfinite(object.position[axis]);
            }
            const std::string row =
                object.text.substr(transform, object.text.find('>', transform) - transform);
            object.finite = object.finite && !server_test::holds_nan(row);
        }
        objects.push_back(std::move(object));
    }
    return objects;
}

const life_object* life_find(const std::vector<life_object>& objects, std::int32_t type)
{
    for (const life_object& object : objects)
        if (object.type == type)
            return &object;
    return nullptr;
}

double life_across(const life_object& object, double x, double z)
{
    return std::hypot(object.position[0] - x, object.position[2] - z);
}

class ServerMilestoneLife : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    // The things' 20 s of rest are game time, waited for in the server's ticks.
    ServerMilestoneLife() : vehicle_end_to_end_server(life_answer_limit) { m_unpaced_ticks = true; }

    void SetUp() override
    {
        open_folder("mv_server_life_");
        install_addon("milestone_life", "life", {"playlist.xml", "script.lua"},
                      {admin.player_id(), again.player_id()});
        start();
    }

    // Object ids of the events of that kind the client received, with the snapshot's position for
    // records added.
    template <typename Kind>
    std::map<std::uint32_t, vx_vec3d> received(c_server_test_client& client)
    {
        std::map<std::uint32_t, vx_vec3d> found;
        for (const auto& update : client.rings().server_updates)
        {
            for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
            {
                if (event->type_id != Kind::kind_id)
                    continue;
                const auto& e = static_cast<const Kind&>(*event);
                vx_vec3d position;
                if constexpr (std::is_same_v<Kind, c_server_to_client_event_add_object>)
                {
                    c_object_record record;
                    (void)record.read_binary_snapshot({e.object_data.data(), e.object_data.size()});
                    position = record.position();
                }
                found[e.object_id] = position;
            }
        }
        return found;
    }

    c_server_test_client admin;
    c_server_test_client again;
};

TEST_F(ServerMilestoneLife, TheAddonsThingsLiveRestAreSavedAndComeBackToAJoiningClient)
{
    join(admin, "Keeper");
    // 20 s of the server's ticks with the player by them: time to fall, and to slide, sink or
    // drift away if they do not truly rest.
    ASSERT_TRUE(pump_server_ticks(admin, life_rest_ticks)) << m_server->output();
    ASSERT_TRUE(save(admin)) << m_server->output();
    const std::string first_text = dynamics_of(file_text(m_folder + life_scene));
    const std::vector<life_object> first = life_objects(first_text);
    const std::uint32_t first_counter =
        static_cast<std::uint32_t>(std::stoul(attribute_in_tag(first_text, 0, "object_counter")));
    const life_object* creature = life_find(first, dynamic_object_type_creature);
    const life_object* crate = life_find(first, 2);
    const life_object* barrel = life_find(first, 6);
    // The add-on's shark has size 1; wild sharks of the open sea are drawn 0.5 to 2.
    const life_object* shark = nullptr;
    for (const life_object& object : first)
        if (object.type == dynamic_object_type_animal && object.key("animal_scale") == "1")
            shark = &object;
    const life_object* character = nullptr;
    for (const life_object& object : first)
        if (object.type == dynamic_object_type_character && object.key("char_type") == "1")
            character = &object;
    ASSERT_TRUE(creature && crate && barrel && character) << dynamics_of(file_text(m_folder + life_scene));
    EXPECT_EQ(creature->key("creature_type"), "28");
    EXPECT_EQ(character->key("char_outfit"), "3");
    // The creature wanders by itself; it stays by the place it was dropped.
    EXPECT_LT(life_across(*creature, 16.0, 8.0), 30.0);
    EXPECT_LT(life_across(*crate, 20.0, 10.0), 1.5);
    EXPECT_LT(life_across(*barrel, 20.0, 6.0), 1.5);
    EXPECT_LT(life_across(*character, 12.0, 4.0), 1.5);
    // Dropped from 4 m, they lie on the island, neither in the air nor sunk below the sea.
    for (const life_object* object : {creature, crate, barrel, character})
    {
        EXPECT_GT(object->position[1], 0.0) << object->text;
        EXPECT_LT(object->position[1], 4.0) << object->text;
    }
    // The wild shark lives until it unloads, then is discarded; it swims in the water.
    ASSERT_NE(shark, nullptr) << dynamics_of(file_text(m_folder + life_scene));
    EXPECT_LT(shark->position[1], 0.0) << "in the water";
    EXPECT_EQ(shark->key("is_discard"), "true");
    EXPECT_EQ(shark->key("pseudo_health"), "500");
    for (const life_object& object : first)
        EXPECT_TRUE(object.finite) << object.text;

    stop();
    start();
    join(again, "Keeper");
    const std::set<std::uint32_t> land = {creature->id, crate->id, barrel->id, character->id};
    ASSERT_TRUE(again.pump_until(
        [&]
        {
            const auto added = received<c_server_to_client_event_add_object>(again);
            for (const std::uint32_t id : land)
                if (added.count(id) == 0)
                    return false;
            return true;
        },
        life_answer_limit))
        << m_server->output();
    const auto added = received<c_server_to_client_event_add_object>(again);
    for (const life_object* object : {creature, crate, barrel, character})
    {
        const vx_vec3d at = added.at(object->id);
        EXPECT_NEAR(at.x, object->position[0], 0.5) << object->id;
        EXPECT_NEAR(at.y, object->position[1], 0.5) << object->id;
        EXPECT_NEAR(at.z, object->position[2], 0.5) << object->id;
    }
    EXPECT_TRUE(again.pump_until(
        [&]
        {
            const auto synced = received<c_server_to_client_event_sync_object_physics>(again);
            return synced.count(crate->id) != 0 && synced.count(barrel->id) != 0 &&
                   synced.count(character->id) != 0;
        },
        std::chrono::milliseconds(10000)))
        << "physics syncs of the crate, the barrel and the character";

    ASSERT_TRUE(save(again)) << m_server->output();
    const std::string second_text = dynamics_of(file_text(m_folder + life_scene));
    const std::vector<life_object> second = life_objects(second_text);
    std::map<std::uint32_t, int> seen;
    std::uint32_t largest = 0;
    for (const life_object& object : second)
    {
        ++seen[object.id];
        largest = std::max(largest, object.id);
    }
    for (const std::uint32_t id : land)
        EXPECT_EQ(seen[id], 1) << id;
    for (const auto& [id, count] : seen)
        EXPECT_EQ(count, 1) << "id " << id << " saved more than once";
    // The counter holds the last id given out, so the next is above every saved one; records made
    // after the restart (the joiner's character) continue the first save's counter.
    EXPECT_GE(std::stoul(attribute_in_tag(second_text, 0, "object_counter")), largest);
    std::set<std::uint32_t> first_ids;
    for (const life_object& object : first)
        first_ids.insert(object.id);
    std::size_t made_after = 0;
    for (const life_object& object : second)
    {
        if (first_ids.count(object.id) != 0)
            continue;
        ++made_after;
        EXPECT_GT(object.id, first_counter) << object.text;
    }
    EXPECT_GT(made_after, 0u) << "the joiner's character is a new record";
    // No add-on spawn on the loaded world: no second crate.
    std::size_t crates = 0;
    for (const life_object& object : second)
        crates += object.type == 2 ? 1 : 0;
    EXPECT_EQ(crates, 1u);
}

} // namespace
