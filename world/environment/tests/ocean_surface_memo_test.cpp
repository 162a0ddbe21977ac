// The remembered sea query against the query itself: whatever changes between two asks (the
// position, the grid's triangles, another grid, the time, the event), the answer is the query's
// to the bit.

#include "world/environment/ocean_event.h"
#include "world/environment/ocean_surface.h"
#include "world/environment/ocean_surface_memo.h"
#include "world/environment/ocean_wave_field.h"
#include "world/environment/tests/flat_ocean_grid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Asks the remembered query and the plain one the same question around a chain of changes and
// demands bit-equal samples. The fixture ties one view to a grid, a profile and an event, and the
// changes are closures over that state. They run in order and are not undone, so each starts from
// what the earlier ones left. In each round the memo is asked before the change, so that it holds
// an old answer it could wrongly give back.
void fill_flat(ocean_lookup_grid& grid, double height)
{
    fill_flat_ocean_grid(grid, height, {0.5f, 0.0f, 0.25f});
}

bool same_bits(const ocean_surface_sample& a, const ocean_surface_sample& b)
{
    // Bytes rather than values: == would take -0.0 for 0.0 and would find a NaN different from
    // itself.
    return std::memcmp(&a.point, &b.point, sizeof(a.point)) == 0 &&
           std::memcmp(&a.water_velocity, &b.water_velocity, sizeof(a.water_velocity)) == 0 &&
           std::memcmp(&a.wave_height, &b.wave_height, sizeof(a.wave_height)) == 0;
}

class OceanSurfaceMemo : public ::testing::Test
{
protected:
    OceanSurfaceMemo()
    {
        ocean_build_profile_table(profile);
        fill_flat(*grid, 2.0);
        fill_flat(*other_grid, 3.0);
        view.grid = grid.get();
        view.profile = &profile;
        view.event = &event;
        view.wave_map_scale = 1.0f / 256000.0f;
        view.ocean_time = 100;
        start_event(event, {0.0f, 0.0f}, e_ocean_event_type::rogue_wave, 1.0f, 0.6f, 40);
    }

    std::unique_ptr<ocean_lookup_grid> grid = std::make_unique<ocean_lookup_grid>();
    std::unique_ptr<ocean_lookup_grid> other_grid = std::make_unique<ocean_lookup_grid>();
    ocean_profile_table profile{};
    ocean_event event;
    ocean_surface_view view;
    vx_vec3d position{30.0, 10.0, -12.5};
};

TEST_F(OceanSurfaceMemo, AnswersAsTheQueryWhateverChangedBetweenTwoAsks)
{
    struct change
    {
        // Also steers the check: a name containing "again" marks a change that must not move the
        // answer, so other entries have to avoid that word.
        std::string name;
        std::function<void()> apply;
    };
    // The order counts. Refilling the grid comes before switching to another, and the event's
    // strength and centre change before the event is dropped; afterwards they would no longer move
    // the answer. The refill keeps the grid's address, so comparing pointers alone would miss it.
    const std::vector<change> changes = {
        {"the same ask again", [] {}},
        {"the grid refilled higher", [&] { fill_flat(*grid, 5.0); }},
        {"another grid", [&] { view.grid = other_grid.get(); }},
        {"the time", [&] { view.ocean_time += 7; }},
        {"the event's strength", [&] { event.magnitude = 0.9f; }},
        {"the event's centre",
         [&] {
             event.origin = {10.0f, -4.0f};
         }},
        {"no event", [&] { view.event = nullptr; }},
        {"the position", [&] { position.x += 0.5; }},
        {"the same position asked again", [] {}},
    };
    for (const change& c : changes)
    {
        const ocean_surface_sample before = ocean_surface_at(view, position);
        ASSERT_TRUE(same_bits(ocean_surface_at_memo(view, position), before)) << c.name;
        c.apply();
        const ocean_surface_sample now = ocean_surface_at(view, position);
        // Each change moves the answer, or the memo could not be caught out by it.
        if (c.name.find("again") == std::string::npos)
            ASSERT_FALSE(same_bits(now, before)) << c.name;
        EXPECT_TRUE(same_bits(ocean_surface_at_memo(view, position), now)) << c.name;
    }
}

} // namespace
