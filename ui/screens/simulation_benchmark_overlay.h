#pragma once
// simulation_benchmark_overlay: what the HUD shows during a benchmark run, in the overlay's
// elements until the HUD exists: a bar at the top middle holding the title ("Benchmark", text 577)
// and the report file's path. Showing it hides the crosshair dot and the interaction ring and
// dot, which the HUD reads from here.

#include <cstdint>
#include <string_view>

class vx_dev_ui;
class vx_dev_ui_item_text;
class vx_dev_ui_layout_column;

class simulation_benchmark_overlay
{
public:
    static constexpr std::int32_t anchor_top_middle = 1;
    static constexpr std::int32_t bar_y = 5;
    static constexpr std::uint32_t bar_width = 760;
    // RGBA, red in the lowest byte: black at three quarters.
    static constexpr std::uint32_t bar_colour = 0xc0000000u;

    // Adds the bar, hidden, to the root.
    void populate(vx_dev_ui& root);
    // Shows the bar with the path and hides the crosshair and interaction marks. Before populate
    // only the marks change.
    void show(std::string_view path);

    [[nodiscard]] bool shown() const;
    [[nodiscard]] vx_dev_ui_layout_column* bar() const { return m_bar; }
    [[nodiscard]] vx_dev_ui_item_text* title() const { return m_title; }
    [[nodiscard]] vx_dev_ui_item_text* path_text() const { return m_path; }

    bool crosshair_dot_shown = true;
    bool interaction_ring_shown = true;
    bool interaction_dot_shown = true;

private:
    vx_dev_ui_layout_column* m_bar = nullptr;
    vx_dev_ui_item_text* m_title = nullptr;
    vx_dev_ui_item_text* m_path = nullptr;
};
