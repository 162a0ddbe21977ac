// The real server program with its default settings and an add-on of the project's own
// ("prop_drop" beside this file): its onCreate(true) drops ten crates, ten blue barrels and ten
// coal lumps 2 m above open water 300 m east of the base island and stands four people 20 m apart
// on the island's east quay by the dock. Props only go live near a player, so the admin's
// character waits by the drop: saves 10 s and 30 s of server time later hold the crates and
// barrels at the surface near where they fell and the coal deep down. The admin then walks to 6 m
// from the first person: after 5 s that person looks at it, and the one over 50 m away keeps its
// look. After a restart the props are where they were saved and the crates still float.

#include "engine/core/tests/file_text.h"
#include "server/requests/tests/saved_scene_text.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"
#include "world/objects/c_object_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds prop_answer_limit{30000};
constexpr const char* drop_scene = "saves/autosave_server/scene.xml";
constexpr const char* drop_data = "saves/autosave_server/script_data/0.xml";
// The add-on's rows: ten props each, 2.5 m apart along x from drop_x, dropped from 2 m.
constexpr double drop_x = 480.0;
constexpr double drop_spacing = 2.5;
constexpr double crate_z = -66.0;
constexpr double barrel_z = -60.0;
constexpr double coal_z = -54.0;
// The people stand on the quay at x 140, from z -90 every 20 m.
constexpr double people_x = 140.0;
constexpr double people_z = -90.0;
// Where the admin's character waits while the props settle: within 25 m of every prop.
const vx_vec3d by_the_drop{drop_x + 11.25, 0.5, -44.0};
// 6 m west of the first person.
const vx_vec3d by_the_first{people_x - 6.0, 2.5, people_z};

struct drop_record
{
    std::uint32_t id = 0;
    std::int32_t type = 0;
    std::string char_type;
    std::string text;
    vx_vec3d position;
    double yaw = 0.0;
    bool finite = true;
};

double prop_number(const std::string& text)
{
    return text.empty() ? 0.0 : std::strtod(text.c_str(), nullptr);
}

std::vector<drop_record> prop_drop_records(const std::string& dynamics)
{
    std::vector<drop_record> records;
    for (std::size_t at = dynamics.find("<object "); at != std::string::npos;
         at = dynamics.find("<object ", at + 1))
    {
        drop_record record;
        const std::size_t next = dynamics.find("<object ", at + 1);
        record.text = dynamics.substr(at, next == std::string::npos ? std::string::npos : next - at);
        record.id = static_cast<std::uint32_t>(std::stoull(attribute_in_tag(dynamics, at, "id")));
        record.type = static_cast<std::int32_t>(prop_number(attribute_in_tag(dynamics, at, "type")));
        const std::size_t char_type = record.text.find("<char_type");
        record.char_type = char_type != std::string::npos ? attribute_in_tag(record.text, char_type, "value")
                                                          : attribute_in_tag(record.text, 0, "char_type");
        const std::size_t transform = record.text.find("<transform");
        if (transform != std::string::npos)
            record.position = vx_vec3d(prop_number(attribute_in_tag(record.text, transform, "30")),
                                       prop_number(attribute_in_tag(record.text, transform, "31")),
                                       prop_number(attribute_in_tag(record.text, transform, "32")));
        const std::size_t look = record.text.find("<char_orientation");
        if (look != std::string::npos)
            record.yaw = prop_number(attribute_in_tag(record.text, look, "x"));
        record.finite = !server_test::holds_nan(record.text) && std::isfinite(record.position.x) &&
                        std::isfinite(record.position.y) && std::isfinite(record.position.z) &&
                        std::isfinite(record.yaw);
        records.push_back(std::move(record));
    }
    return records;
}

// The records of that type within 100 m of the drop, in x order (the add-on's drop order).
std::vector<drop_record> prop_records_of(const std::vector<drop_record>& records, std::int32_t type)
{
    std::vector<drop_record> found;
    for (const drop_record& record : records)
        if (record.type == type &&
            std::hypot(record.position.x - (drop_x + 11.25), record.position.z - barrel_z) < 100.0)
            found.push_back(record);
    std::sort(found.begin(), found.end(),
              [](const drop_record& a, const drop_record& b) { return a.id < b.id; });
    return found;
}

// The add-on's people (script characters), in spawn order.
std::vector<drop_record> prop_people_of(const std::vector<drop_record>& records)
{
    std::vector<drop_record> found;
    for (const drop_record& record : records)
        if (record.type == dynamic_object_type_character && record.char_type == "1")
            found.push_back(record);
    std::sort(found.begin(), found.end(),
              [](const drop_record& a, const drop_record& b) { return a.id < b.id; });
    return found;
}

const drop_record* prop_record_of(const std::vector<drop_record>& records, std::uint32_t id)
{
    for (const drop_record& record : records)
        if (record.id == id)
            return &record;
    return nullptr;
}

double prop_saved_value(const std::string& text, const std::string& name)
{
    std::smatch match;
    if (!std::regex_search(text, match, std::regex("name=\"" + name + "\"[^>]*value=\"([^\"]*)\"")))
        return std::nan("");
    return std::stod(match[1].str());
}

// The angle from a to b, folded into [0, pi].
double prop_angle_between(double a, double b)
{
    return std::fabs(std::remainder(a - b, 2.0 * std::numbers::pi));
}

class ServerPropDrop : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    // The props' 30 s and the walk-up's 5 s are game time, waited for in the server's ticks.
    ServerPropDrop() : vehicle_end_to_end_server(prop_answer_limit) { m_unpaced_ticks = true; }

    void SetUp() override
    {
        open_folder("mv_server_prop_drop_");
        install_addon("prop_drop", "prop_drop", {"playlist.xml", "script.lua"},
                      {admin.player_id(), again.player_id()});
        start();
    }

    std::vector<drop_record> saved_records() const
    {
        return prop_drop_records(dynamics_of(file_text(m_folder + drop_scene)));
    }

    // Stands the client's character at `at`, claiming the place, for `ticks` of the server's ticks
    // counted once the teleport has landed (claims before it would be held to walking).
    bool stand_for(c_server_test_client& client, const vx_vec3d& at, std::uint32_t ticks)
    {
        server_test::queue_teleport(client, at);
        pump_for(client, std::chrono::milliseconds(300));
        const std::uint32_t from = heard_tick(client);
        return server_test::pump_claiming_until(
            client, at, [&] { return heard_tick(client) >= from + ticks; },
            std::chrono::milliseconds(ticks * 100u) + m_answer_limit);
    }

    void expect_no_file_not_finite() const
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder + "saves"))
            if (entry.is_regular_file() && entry.path().extension() == ".xml")
                EXPECT_FALSE(server_test::holds_nan(file_text(entry.path().string()))) << entry.path();
    }

    c_server_test_client admin;
    c_server_test_client again;
};

TEST_F(ServerPropDrop, PropsFloatOrSinkByTypeAndAPersonTurnsToAPlayerWhoComesNear)
{
    join(admin, "Keeper");
    admin.notify_waiting_to_spawn();
    ASSERT_TRUE(admin.pump_until([&] { return admin.own_character() != 0; }, prop_answer_limit))
        << m_server->output();
    // 10 s, then 20 s more, by the drop.
    ASSERT_TRUE(stand_for(admin, by_the_drop, ticks_in(std::chrono::seconds(10)))) << m_server->output();
    ASSERT_TRUE(save(admin)) << m_server->output();
    const std::vector<drop_record> early = saved_records();
    ASSERT_TRUE(stand_for(admin, by_the_drop, ticks_in(std::chrono::seconds(20)))) << m_server->output();
    ASSERT_TRUE(save(admin)) << m_server->output();
    const std::vector<drop_record> settled = saved_records();
    const std::string data = file_text(m_folder + drop_data);

    const std::vector<drop_record> crates = prop_records_of(settled, 2);
    const std::vector<drop_record> barrels = prop_records_of(settled, 25);
    const std::vector<drop_record> coal = prop_records_of(settled, 69);
    ASSERT_EQ(crates.size(), 10u) << data;
    ASSERT_EQ(barrels.size(), 10u) << data;
    ASSERT_EQ(coal.size(), 10u) << data;
    EXPECT_EQ(prop_records_of(early, 2).size(), 10u);
    double worst_surface = 0.0;
    double worst_drift = 0.0;
    for (const auto& [row, z] : {std::pair{&crates, crate_z}, std::pair{&barrels, barrel_z}})
    {
        for (std::size_t i = 0; i < row->size(); ++i)
        {
            const drop_record& prop = row->at(i);
            EXPECT_TRUE(prop.finite) << prop.text;
            const double drift = std::hypot(
                prop.position.x - (drop_x + drop_spacing * static_cast<double>(i)), prop.position.z - z);
            worst_surface = std::max(worst_surface, std::fabs(prop.position.y));
            worst_drift = std::max(worst_drift, drift);
            EXPECT_LT(std::fabs(prop.position.y), 1.0) << "at the surface: " << prop.text;
            EXPECT_LT(drift, 30.0) << prop.text;
        }
    }
    const double coal_floor = prop_saved_value(data, "coal_floor");
    double highest_coal = -1e9;
    for (const drop_record& lump : coal)
    {
        EXPECT_TRUE(lump.finite) << lump.text;
        highest_coal = std::max(highest_coal, lump.position.y);
        const bool deep = lump.position.y <= -5.0;
        const bool on_floor = lump.position.y < coal_floor + 1.0;
        EXPECT_TRUE(deep || on_floor) << "coal at " << lump.position.y << ", floor " << coal_floor;
    }
    RecordProperty("crate_barrel_worst_height_drift",
                   std::to_string(worst_surface) + " " + std::to_string(worst_drift));
    RecordProperty("coal_highest_floor", std::to_string(highest_coal) + " " + std::to_string(coal_floor));
    for (const drop_record& record : early)
        EXPECT_TRUE(record.finite) << record.text;

    // The walk-up: 5 s 6 m from the first person.
    const std::vector<drop_record> people_before = prop_people_of(settled);
    ASSERT_EQ(people_before.size(), 4u) << dynamics_of(file_text(m_folder + drop_scene));
    ASSERT_TRUE(stand_for(admin, by_the_first, ticks_in(std::chrono::seconds(5)))) << m_server->output();
    ASSERT_TRUE(save(admin)) << m_server->output();
    const std::vector<drop_record> walked = saved_records();
    const drop_record* own = prop_record_of(walked, admin.own_character());
    ASSERT_NE(own, nullptr);
    const drop_record* first = prop_record_of(walked, people_before.front().id);
    const drop_record* farthest = prop_record_of(walked, people_before.back().id);
    ASSERT_TRUE(first != nullptr && farthest != nullptr);
    ASSERT_GT(std::hypot(farthest->position.x - own->position.x, farthest->position.z - own->position.z),
              50.0);
    const double towards =
        std::atan2(own->position.x - first->position.x, own->position.z - first->position.z);
    const double first_off = prop_angle_between(first->yaw, towards);
    const double farthest_moved = prop_angle_between(farthest->yaw, people_before.back().yaw);
    RecordProperty("own_x_z_first_yaw_towards",
                   std::to_string(own->position.x) + " " + std::to_string(own->position.z) + " " +
                       std::to_string(first->yaw) + " " + std::to_string(towards));
    RecordProperty("first_yaw_off_farthest_moved",
                   std::to_string(first_off) + " " + std::to_string(farthest_moved));
    EXPECT_LT(first_off, 0.3) << first->text << own->text;
    EXPECT_LT(farthest_moved, 0.05) << farthest->text;

    // A restart on that save, the admin back by the drop: the props lie where they were saved and
    // the crates still float a while later.
    stop();
    start();
    join(again, "Keeper");
    again.notify_waiting_to_spawn();
    ASSERT_TRUE(again.pump_until([&] { return again.own_character() != 0; }, prop_answer_limit))
        << m_server->output();
    ASSERT_TRUE(save(again)) << m_server->output();
    const std::vector<drop_record> loaded = saved_records();
    for (const std::int32_t type : {2, 25, 69})
    {
        for (const drop_record& prop : prop_records_of(walked, type))
        {
            const drop_record* back = prop_record_of(loaded, prop.id);
            ASSERT_NE(back, nullptr) << prop.text;
            EXPECT_LT(back->position.distance(prop.position), 0.01) << back->text;
        }
    }
    ASSERT_TRUE(stand_for(again, by_the_drop, ticks_in(std::chrono::seconds(5)))) << m_server->output();
    ASSERT_TRUE(save(again)) << m_server->output();
    for (const drop_record& crate : prop_records_of(saved_records(), 2))
        EXPECT_LT(std::fabs(crate.position.y), 1.0) << "still afloat: " << crate.text;
    expect_no_file_not_finite();
}

} // namespace
