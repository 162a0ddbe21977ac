/*
 * Drives vx_platform through a fake window layer and checks the input state and window sizes that
 * result. A test sets the layer's fields, calls a poll method, then reads what the platform
 * stored. poll_joysticks carries presence over from the layer, and poll_events reads axes and
 * buttons of present slots, turning button changes into events. Events pile up across polls, so
 * the expected counts are running totals.
 */
#include "engine/platform/root/vx_platform.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{

// A window layer whose answers the test sets.
class scripted_layer final : public vx_window_layer
{
public:
    // The slot is used as an index with no check, so the platform must ask only for slots 0 to 7.
    bool joystick_present(std::int32_t slot) override { return present[static_cast<std::size_t>(slot)]; }
    std::span<const float> joystick_axes(std::int32_t slot) override
    {
        return axes[static_cast<std::size_t>(slot)];
    }
    std::span<const std::uint8_t> joystick_buttons(std::int32_t slot) override
    {
        return buttons[static_cast<std::size_t>(slot)];
    }
    // The window pointer is ignored, which lets these tests run without a real window.
    vx_window_extent window_size(vx_window*) override { return window; }
    vx_window_extent framebuffer_size(vx_window*) override { return framebuffer; }
    void process_events() override { ++events_processed; }

    std::array<bool, 8> present{};
    std::array<std::vector<float>, 8> axes;
    std::array<std::vector<std::uint8_t>, 8> buttons;
    vx_window_extent window;
    vx_window_extent framebuffer;
    // Counts how often the platform passed event processing on to the layer.
    int events_processed = 0;
};

class PlatformInput : public ::testing::Test
{
protected:
    // Declared before the platform, which is built on it and sees later changes to its fields; it
    // is also destroyed after the platform.
    scripted_layer layer;
    vx_platform platform{layer};

    vx_ring_array<vx_joystick_button_event>& events() { return platform.input().joystick_button_events; }
    vx_joystick_state& joystick(std::size_t slot) { return platform.input().joysticks[slot]; }
};

TEST_F(PlatformInput, SlotsAreNumberedAndStartAbsent)
{
    for (std::size_t slot = 0; slot < 8; ++slot)
    {
        EXPECT_EQ(joystick(slot).index, static_cast<std::int32_t>(slot));
        EXPECT_FALSE(joystick(slot).present);
        EXPECT_FALSE(joystick(slot).acknowledged);
    }
}

TEST_F(PlatformInput, PresenceChangeClearsAcknowledgedEachTime)
{
    joystick(2).acknowledged = true;
    platform.poll_joysticks();
    EXPECT_TRUE(joystick(2).acknowledged) << "unchanged presence keeps the acknowledgement";

    // Covers arrival, removal and return: the acknowledgement is set by hand before each poll and
    // must be gone after it, whichever way presence changed.
    for (const bool present : {true, false, true})
    {
        layer.present[2] = present;
        joystick(2).acknowledged = true;
        platform.poll_joysticks();
        EXPECT_EQ(joystick(2).present, present);
        EXPECT_FALSE(joystick(2).acknowledged);
    }
    EXPECT_FALSE(joystick(3).present);
}

TEST_F(PlatformInput, HeldButtonGivesOneEventAndReleaseAnother)
{
    layer.present[1] = true;
    // Needed before poll_events, since buttons of a slot not yet marked present are skipped.
    platform.poll_joysticks();
    layer.buttons[1] = std::vector<std::uint8_t>(10, 0);
    layer.buttons[1][4] = 1;
    platform.poll_events();
    platform.poll_events();
    layer.buttons[1][4] = 0;
    platform.poll_events();

    // The first poll sees 0 to 1 and adds an event, the second sees no change, and the third sees
    // 1 to 0 and adds another.
    ASSERT_EQ(events().size(), 2u);
    EXPECT_EQ(events().at(0).joystick, 1);
    EXPECT_EQ(events().at(0).button, 4);
    EXPECT_EQ(events().at(0).down, 1);
    EXPECT_EQ(events().at(1).button, 4);
    EXPECT_EQ(events().at(1).down, 0);
    EXPECT_EQ(layer.events_processed, 3);
}

TEST_F(PlatformInput, OnlyEightAxesAnd48ButtonsAreTaken)
{
    layer.present[0] = true;
    platform.poll_joysticks();
    // Fills in a stale value, so the zeros expected for axes 3 to 7 prove that unreported axes are
    // reset rather than left as they were.
    joystick(0).axes.fill(9.0f);
    layer.axes[0] = {0.25f, -0.5f, 1.0f};
    layer.buttons[0] = std::vector<std::uint8_t>(60, 1);
    platform.poll_events();

    EXPECT_EQ(joystick(0).axes[0], 0.25f);
    EXPECT_EQ(joystick(0).axes[1], -0.5f);
    EXPECT_EQ(joystick(0).axes[2], 1.0f);
    for (std::size_t axis = 3; axis < 8; ++axis)
    {
        EXPECT_EQ(joystick(0).axes[axis], 0.0f) << axis;
    }
    // Of the 60 pressed buttons the first 48 give events, so the last one carries index 47.
    ASSERT_EQ(events().size(), 48u);
    EXPECT_EQ(events().back().button, 47);

    // Fewer buttons reported than before: the missing ones read as released.
    layer.buttons[0].resize(47);
    layer.axes[0] = std::vector<float>(12, 0.75f);
    platform.poll_events();
    // Buttons 0 to 46 are still held and add nothing; only button 47 changed, making 48 + 1.
    ASSERT_EQ(events().size(), 49u);
    EXPECT_EQ(events().back().button, 47);
    EXPECT_EQ(events().back().down, 0);
    EXPECT_EQ(joystick(0).axes[7], 0.75f);
}

TEST_F(PlatformInput, AbsentSlotsAreNotRead)
{
    layer.buttons[5] = {1, 1, 1};
    layer.axes[5] = {0.5f};
    // Slot 5 was never marked present, so its pressed buttons and its axis value must not reach
    // the platform.
    platform.poll_events();
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(joystick(5).axes[0], 0.0f);
}

TEST_F(PlatformInput, WindowSizeIsStoredAtLeastOneWithItsAspect)
{
    struct size_case
    {
        vx_window_extent window;
        vx_window_extent framebuffer;
        std::uint32_t width, height, framebuffer_width, framebuffer_height;
        float aspect;
    };
    // Each side is raised to at least 1 on its own, so 1920 by 0 becomes 1920 by 1 and a width of
    // -4 becomes 1. The aspect comes from the window, not the framebuffer: the third case expects
    // 1920 although its framebuffer is 1 by 1080. The lower bound also keeps the division away
    // from zero.
    const size_case cases[] = {
        {{800, 600}, {1600, 1200}, 800, 600, 1600, 1200, 800.0f / 600.0f},
        {{0, 0}, {0, 0}, 1, 1, 1, 1, 1.0f},
        {{1920, 0}, {-4, 1080}, 1920, 1, 1, 1080, 1920.0f},
        {{1, 1}, {1, 1}, 1, 1, 1, 1, 1.0f},
    };
    for (const size_case& c : cases)
    {
        layer.window = c.window;
        layer.framebuffer = c.framebuffer;
        platform.get_window_size();
        EXPECT_EQ(platform.get_width(), c.width);
        EXPECT_EQ(platform.get_height(), c.height);
        EXPECT_EQ(platform.get_framebuffer_width(), c.framebuffer_width);
        EXPECT_EQ(platform.get_framebuffer_height(), c.framebuffer_height);
        EXPECT_FLOAT_EQ(platform.get_aspect_ratio(), c.aspect);
    }
}

} // namespace
