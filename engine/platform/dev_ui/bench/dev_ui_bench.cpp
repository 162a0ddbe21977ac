// The developer overlay's CPU work per frame outside GL, headless: a panel of 60 items (20 texts,
// 20 edit boxes, 20 toggles) in one column at the framebuffer's top-left.
// - Pointer: on_cursor over the whole column, one position per iteration (the hit test walks the
//   children). Goal: well under 1 % of a 16.7 ms frame.
// - Layout: layout_and_build of the panel (every text mesh laid out again), what a panel costs when
//   its rows change; not a per-frame cost.
// Measured (bench preset, this machine, 8 cores shared): 133 ns per pointer position (0.001 % of
// the frame), 51 us per layout and build of the 60 items.

#include "engine/platform/dev_ui/vx_dev_ui.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_button_toggle.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_editbox.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_text.h"
#include "engine/platform/dev_ui/vx_dev_ui_layout_column.h"
#include "engine/platform/root/vx_platform_api.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace
{

class sized_layer final : public vx_window_layer
{
public:
    [[nodiscard]] bool joystick_present(std::int32_t) override { return false; }
    [[nodiscard]] std::span<const float> joystick_axes(std::int32_t) override { return {}; }
    [[nodiscard]] std::span<const std::uint8_t> joystick_buttons(std::int32_t) override { return {}; }
    [[nodiscard]] vx_window_extent window_size(vx_window*) override { return {1280, 720}; }
    [[nodiscard]] vx_window_extent framebuffer_size(vx_window*) override { return {1280, 720}; }
    void process_events() override {}
};

struct panel
{
    panel()
    {
        std::filesystem::current_path(MV_SOURCE_DIR);
        platform = std::make_unique<vx_platform_api>(layer);
        platform->get_window_size();
        ui = std::make_unique<vx_dev_ui>();
        ui->load(*platform, manager);
        auto* column = ui->add(vx_make_owned<vx_dev_ui_layout_column>(0, 0, 0, 300u, 2, 4, 0xFF202020u));
        for (int i = 0; i < 20; ++i)
        {
            column->add(vx_make_owned<vx_dev_ui_item_text>(vx_string("Ambient light intensity")));
            column->add(vx_make_owned<vx_dev_ui_item_editbox>(vx_string("0.75"), i));
            column->add(vx_make_owned<vx_dev_ui_item_button_toggle>(vx_string("Draw shadows"), i, -i));
        }
        ui->layout_and_build();
        ui->draw(*platform);
    }

    sized_layer layer;
    vx_resource_manager manager;
    std::unique_ptr<vx_platform_api> platform;
    std::unique_ptr<vx_dev_ui> ui;
};

void BM_DevUiPointerOverPanel(benchmark::State& state)
{
    panel p;
    int step = 0;
    for (auto _ : state)
    {
        // Down the column and back, 720 rows.
        const float y = 1.0f - static_cast<float>(step % 720) / 360.0f;
        benchmark::DoNotOptimize(p.ui->on_cursor(*p.platform, -0.9f, y, 0.0f, 0.0f));
        ++step;
    }
}
BENCHMARK(BM_DevUiPointerOverPanel);

void BM_DevUiLayoutAndBuildPanel(benchmark::State& state)
{
    panel p;
    for (auto _ : state)
    {
        // Each mesh releases its previous geometry, which was never made on a GPU: it goes at once.
        p.ui->layout_and_build();
    }
}
BENCHMARK(BM_DevUiLayoutAndBuildPanel)->Unit(benchmark::kMicrosecond);

} // namespace
