#pragma once
// A headless overlay over a 400 x 300 framebuffer: a platform whose window layer reports that size,
// a resource manager that is never processed (nothing reaches a GPU) and the overlay loaded with
// the project's "small" font (the working folder is the source tree, so "rom/" resolves).

#include "engine/platform/dev_ui/vx_dev_ui.h"
#include "engine/platform/root/vx_platform_api.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

class sized_window_layer final : public vx_window_layer
{
public:
    sized_window_layer(std::int32_t w, std::int32_t h) : m_size{w, h} {}
    [[nodiscard]] bool joystick_present(std::int32_t) override { return false; }
    [[nodiscard]] std::span<const float> joystick_axes(std::int32_t) override { return {}; }
    [[nodiscard]] std::span<const std::uint8_t> joystick_buttons(std::int32_t) override { return {}; }
    [[nodiscard]] vx_window_extent window_size(vx_window*) override { return m_size; }
    [[nodiscard]] vx_window_extent framebuffer_size(vx_window*) override { return m_size; }
    void process_events() override {}

private:
    vx_window_extent m_size;
};

class DevUiFixture : public ::testing::Test
{
protected:
    static constexpr std::int32_t fb_width = 400;
    static constexpr std::int32_t fb_height = 300;

    void SetUp() override
    {
        std::filesystem::current_path(MV_SOURCE_DIR);
        platform = std::make_unique<vx_platform_api>(layer);
        platform->get_window_size();
        ui = std::make_unique<vx_dev_ui>();
        ui->load(*platform, manager);
    }

    void TearDown() override
    {
        ui.reset();
        platform.reset();
    }

    // The pointer over the pixel (x, y) counted from the framebuffer's bottom-left corner, as a
    // window reports it: whole pixels from the top-left corner, scaled to -1..1 with y = 1 at the top.
    bool point_at(std::int32_t px, std::int32_t py)
    {
        const float x = static_cast<float>(px) / fb_width * 2.0f - 1.0f;
        const float row_from_top = static_cast<float>(fb_height - 1 - py);
        const float y = 1.0f - row_from_top / fb_height * 2.0f;
        return ui->on_cursor(*platform, x, y, 0.0f, 0.0f);
    }

    void click()
    {
        ui->on_mouse_button(*platform, 0, 1);
        ui->on_mouse_button(*platform, 0, 0);
    }

    std::vector<std::int32_t> drain()
    {
        std::vector<std::int32_t> out(ui->action_queue.begin(), ui->action_queue.end());
        ui->action_queue.destroy();
        return out;
    }

    sized_window_layer layer{fb_width, fb_height};
    vx_resource_manager manager;
    std::unique_ptr<vx_platform_api> platform;
    std::unique_ptr<vx_dev_ui> ui;
};
