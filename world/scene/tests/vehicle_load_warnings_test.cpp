/*
 * Checks which notifications a loaded vehicle raises and who receives them. The first test feeds
 * hand-made notes to vehicle_load_warnings and compares text, kind and order on both sides of the
 * limits. The second sends a note through warn_on_vehicle_load to fake peers and reads their
 * events. The last derives a note from a real vehicle with vehicle_load_note_of, which ties the
 * hand-made notes to loaded data.
 */
#include "world/scene/vehicle_load_warnings.h"

#include "net/messages/server_to_client_events.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "world/scene/tests/fake_scene_session.h"
#include "world/scene/tests/vehicle_fixtures.h"
#include "world/scene/vehicle_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// These texts are compared whole, so a changed letter in the production text fails the tests.
constexpr const char* bodies_text =
    "Performance Warning: A vehicle has loaded that contains a large number of physics bodies.";
constexpr const char* shapes_text =
    "Performance Warning: A vehicle has loaded that contains a large number of physics shapes.";
constexpr const char* lights_text =
    "Performance Warning: A vehicle has loaded that contains a large number of lights.";
constexpr const char* monitors_text =
    "Performance Warning: A vehicle has loaded that contains a large number of monitors.";
constexpr const char* modified_text =
    "A vehicle has loaded that was created in a modified version of the game. This "
    "is not supported and may cause low framerate.";
constexpr const char* size10_text =
    "A vehicle has loaded with a large file size (>10MB) and may impact performance.";
constexpr const char* size14_text = "A vehicle has loaded with a large file size (>14MB) and may impact "
                                    "performance or fail to load correctly.";

// A note that raises nothing by itself. Each case changes it from here, so a warning can be traced
// to the changed field.
vehicle_load_note plain_note()
{
    vehicle_load_note note;
    note.has_vehicle = true;
    note.body_count = 1;
    note.shape_count = 1;
    return note;
}

// Voxel bounds of a size in metres (quarter-metre voxels from 0).
vehicle_load_note sized(double a, double b, double c)
{
    // 37.25 m becomes voxel 149 and still fits, while 37.5 m becomes 150 and no longer does.
    // voxel_min keeps its default.
    vehicle_load_note note = plain_note();
    note.voxel_max = {static_cast<std::int32_t>(a * 4), static_cast<std::int32_t>(b * 4),
                      static_cast<std::int32_t>(c * 4)};
    return note;
}

TEST(VehicleLoadWarnings, EachLimitRaisesItsOwnNotification)
{
    struct warning_case
    {
        const char* name;
        vehicle_load_note note;
        // Text and kind of each warning, in the order they must come out.
        std::vector<std::pair<std::string, std::uint32_t>> expected;
    };
    // Applies one change to a fresh plain note, so cases share no state.
    auto with = [](auto change)
    {
        vehicle_load_note note = plain_note();
        change(note);
        return note;
    };
    // Limits are tested as pairs: the limit itself is silent and one more warns. The static and
    // no-vehicle rows set 99 bodies, well above 50, so their empty result comes from the flag
    // alone.
    const std::vector<warning_case> cases = {
        {"a small vehicle", plain_note(), {}},
        {"50 bodies", with([](vehicle_load_note& n) { n.body_count = 50; }), {}},
        {"51 bodies", with([](vehicle_load_note& n) { n.body_count = 51; }), {{bodies_text, 7}}},
        {"2000 shapes", with([](vehicle_load_note& n) { n.shape_count = 2000; }), {}},
        {"2001 shapes", with([](vehicle_load_note& n) { n.shape_count = 2001; }), {{shapes_text, 7}}},
        {"50 lights", with([](vehicle_load_note& n) { n.light_count = 50; }), {}},
        {"51 lights", with([](vehicle_load_note& n) { n.light_count = 51; }), {{lights_text, 7}}},
        {"30 monitors", with([](vehicle_load_note& n) { n.monitor_count = 30; }), {}},
        {"31 monitors", with([](vehicle_load_note& n) { n.monitor_count = 31; }), {{monitors_text, 7}}},
        {"12 MiB", with([](vehicle_load_note& n) { n.file_size = 12u << 20; }), {{size10_text, 7}}},
        {"15 MiB", with([](vehicle_load_note& n) { n.file_size = 15u << 20; }), {{size14_text, 10}}},
        {"exactly 10 MiB", with([](vehicle_load_note& n) { n.file_size = 10u << 20; }), {}},
        {"fits the first editor box", sized(37.25, 10.75, 35.75), {}},
        {"fits the second editor box", sized(23.25, 21.25, 58.0), {}},
        {"fits neither", sized(37.5, 10.75, 35.75), {{modified_text, 10}}},
        {"too tall for both", sized(20.0, 21.5, 20.0), {{modified_text, 10}}},
        {"static record", with([](vehicle_load_note& n) { n.record_static = true, n.body_count = 99; }), {}},
        {"static vehicle",
         with([](vehicle_load_note& n) { n.vehicle_static = true, n.body_count = 99; }),
         {}},
        {"no vehicle", with([](vehicle_load_note& n) { n.has_vehicle = false, n.body_count = 99; }), {}},
        {"all in order",
         with(
             [](vehicle_load_note& n)
             {
                 // 400 voxels are 100 m on each axis, too large for either box.
                 n.voxel_max = {400, 400, 400};
                 n.body_count = 60;
                 n.shape_count = 3000;
                 n.light_count = 60;
                 n.monitor_count = 40;
                 n.file_size = 15u << 20;
             }),
         {{modified_text, 10},
          {bodies_text, 7},
          {shapes_text, 7},
          {lights_text, 7},
          {monitors_text, 7},
          {size14_text, 10}}},
    };
    for (const warning_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Six places are enough although there are seven texts, because the two size texts exclude
        // each other: 15 MiB raises just the 14 MB one.
        vehicle_load_warning out[6];
        const std::uint32_t count = vehicle_load_warnings(c.note, out);
        std::vector<std::pair<std::string, std::uint32_t>> got;
        for (std::uint32_t i = 0; i < count; ++i)
            got.emplace_back(out[i].text, out[i].kind);
        EXPECT_EQ(got, c.expected);
    }
}

TEST(VehicleLoadWarnings, NotificationsGoToEveryPeerWithAnUpdate)
{
    fake_session session;
    session.add(0, "host");
    session.add(2, "Diver");
    // This peer takes no updates and must be passed over.
    session.add(3, "Asleep").update = false;
    vehicle_load_note note = plain_note();
    note.body_count = 51;
    // 11 MiB lies between the two size limits, so together with the 51 bodies each receiving peer
    // gets two notifications.
    note.file_size = 11u << 20;
    warn_on_vehicle_load(session, note);
    for (std::uint32_t i = 0; i < 2; ++i)
    {
        const fake_peer& peer = session.peers[i];
        ASSERT_EQ(peer.types(), (std::vector<std::uint32_t>{120, 120}));
        // The cast is unchecked. It holds because the assertion above has confirmed the event's
        // type.
        const auto& first =
            static_cast<const c_server_to_client_event_add_hud_notification&>(*peer.events[0]);
        EXPECT_EQ(first.title.view(), "WARNING");
        EXPECT_EQ(first.text.view(), bodies_text);
        EXPECT_EQ(first.kind.as<std::uint32_t>(), 7u);
    }
    EXPECT_TRUE(session.peers[2].events.empty());
}

TEST(VehicleLoadWarnings, NoteOfALoadedVehicle)
{
    vehicle_registry_record record;
    vx_mat4d at;
    c_scene_vehicle vehicle(at);
    fixture_vehicles::load_text(vehicle, vehicle_two_bodies);
    const vehicle_load_note note = vehicle_load_note_of(record, &vehicle);
    EXPECT_TRUE(note.has_vehicle);
    EXPECT_EQ(note.body_count, 2u);
    // Nine blocks give two shapes: the eight blocks of the cube count as one.
    EXPECT_EQ(note.shape_count, 2u);
    // The size is that of the text as loaded, in bytes.
    EXPECT_EQ(note.file_size, vehicle_two_bodies.size());
    EXPECT_EQ(note.voxel_max.x, 4);
    EXPECT_EQ(note.voxel_max.y, 2);
    // A missing vehicle is accepted and gives a note that raises no warning.
    EXPECT_FALSE(vehicle_load_note_of(record, nullptr).has_vehicle);
}

} // namespace
