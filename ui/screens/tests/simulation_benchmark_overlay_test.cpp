// The benchmark run's bar in the simulation presentation without a window: hidden until the report
// starts, then the title and the report's path, with the crosshair and interaction marks hidden.

#include "definitions/text_table.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_text.h"
#include "engine/platform/dev_ui/vx_dev_ui_layout_column.h"
#include "ui/screens/c_simulation_presentation.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(SimulationBenchmarkOverlay, TheBarShowsTheTitleAndPathAndHidesTheMarksOnlyWhenTheReportStarts)
{
    text_table_fill_builtin();
    c_simulation_presentation presentation(nullptr, nullptr);
    presentation.build(nullptr, nullptr, nullptr, nullptr);
    simulation_benchmark_overlay& overlay = presentation.benchmark();
    ASSERT_NE(overlay.bar(), nullptr);
    EXPECT_FALSE(overlay.shown());
    EXPECT_EQ(overlay.bar()->alignment, 1);
    EXPECT_EQ(overlay.bar()->y, 5);
    EXPECT_STREQ(overlay.title()->text.c_str(), "Benchmark");
    EXPECT_TRUE(overlay.crosshair_dot_shown && overlay.interaction_ring_shown &&
                overlay.interaction_dot_shown);

    const std::string path = "/home/player/.local/share/marlinvale/island_01-02-2026_03-04-05.txt";
    presentation.show_benchmark_overlay(path);
    EXPECT_TRUE(overlay.shown());
    EXPECT_EQ(std::string(overlay.path_text()->text.c_str()), path);
    EXPECT_FALSE(overlay.crosshair_dot_shown || overlay.interaction_ring_shown ||
                 overlay.interaction_dot_shown);

    // A later report shows its own path; leaving the world drops the bar with the overlay.
    presentation.show_benchmark_overlay("");
    EXPECT_STREQ(overlay.path_text()->text.c_str(), "");
    presentation.release(nullptr, nullptr);
    EXPECT_EQ(presentation.benchmark().bar(), nullptr);
    EXPECT_TRUE(presentation.benchmark().crosshair_dot_shown);
}

} // namespace
