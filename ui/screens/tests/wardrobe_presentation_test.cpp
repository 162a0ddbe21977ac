// The wardrobe's stand-in buttons without a window: their column, labels and release ids, and the
// queued ids handed to the state in order.

#include "engine/platform/dev_ui/vx_dev_ui_item_button_press.h"
#include "engine/platform/dev_ui/vx_dev_ui_layout_column.h"
#include "game/states/c_game_render_assets.h"
#include "ui/screens/c_wardrobe_presentation.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// Drives c_wardrobe_presentation with null constructor arguments and checks what it builds, queues
// and collects. One case walks the button column, pushes the release values into the root's queue
// and drains them through take_actions. The other goes through set_assets, build, set_shown,
// collect and draw, then reads the view's queue, and collects again after release and while
// hidden.
TEST(WardrobePresentation, CompleteAndExitSitInAColumnAtTheBottomRightAndQueueTheirIds)
{
    c_wardrobe_presentation presentation(nullptr, nullptr);
    presentation.build(nullptr, nullptr, nullptr, nullptr);
    vx_dev_ui& root = presentation.root();
    ASSERT_EQ(root.child_count(), 1u);
    auto* column = dynamic_cast<vx_dev_ui_layout_column*>(root.child(0));
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->alignment, 8);
    EXPECT_EQ(column->x, -5);
    EXPECT_EQ(column->y, 5);
    ASSERT_EQ(column->child_count(), 2u);
    std::vector<std::pair<std::string, std::int32_t>> buttons;
    for (std::uint32_t i = 0; i < column->child_count(); ++i)
    {
        auto* button = dynamic_cast<vx_dev_ui_item_button_press*>(column->child(i));
        ASSERT_NE(button, nullptr);
        buttons.emplace_back(button->label.c_str(), button->release_value);
        // What a click queues (pressing needs the window's context).
        dev_ui_push_action(root.action_queue, button->release_value);
    }
    EXPECT_EQ(buttons, (std::vector<std::pair<std::string, std::int32_t>>{{"Complete", 2}, {"Exit", 1}}));

    ui_action_queue actions;
    presentation.take_actions(actions);
    ASSERT_EQ(actions.size(), 2u);
    // First in, first out: Complete was pushed first, so its 2 comes out ahead of Exit's 1.
    EXPECT_EQ(actions.at(0), 2u);
    EXPECT_EQ(actions.at(1), 1u);
    EXPECT_EQ(root.action_queue.size(), 0u);
    EXPECT_FALSE(presentation.mouse_button(0, 1)) << "no window: the pointer is never taken";
}

// The view collects from the game's asset set: its sky sphere is drawn around the character; the
// set goes with the release.
TEST(WardrobePresentation, TheViewCollectsFromTheGamesAssetSet)
{
    const auto scene = std::make_unique<c_scene>(c_scene::without_workers);
    c_game_render_assets assets;
    auto* sphere = new c_resource_mesh(vx_string("sphere"));
    sphere->parts.set_count(1);
    sphere->parts.at(0).geometry.object = new c_resource_object_geometry;
    // The asset slot takes over the mesh; the raw pointer is kept for the address check below.
    assets.mesh_sky_sphere.reset_new(sphere);

    c_wardrobe_presentation presentation(nullptr, nullptr);
    presentation.set_assets(&assets);
    presentation.build(nullptr, nullptr, nullptr, scene.get());
    presentation.set_shown(true);
    const vx_vec3d eye{10.8, 1.6, 1003.0};
    const vx_vec3d character{10.0, 1.0, 1000.0};
    presentation.collect(eye, character);
    presentation.draw();
    ASSERT_EQ(presentation.view().queue().sky_meshes.size(), 1u);
    // Comparing addresses shows that the queue refers to the asset's own geometry, not to a copy,
    // so the mesh has to outlive that use.
    EXPECT_EQ(presentation.view().queue().sky_meshes.at(0).geometry, &sphere->parts.at(0).geometry);

    presentation.release();
    // Shown again, so the empty queue below can't be put down to the view being hidden.
    presentation.set_shown(true);
    presentation.collect(eye, character);
    presentation.draw();
    EXPECT_EQ(presentation.view().queue().sky_meshes.size(), 0u);

    // Hidden, it neither collects nor draws.
    presentation.set_shown(false);
    // Had this hidden call been taken, the camera would end at (0, 1, -4) instead of the earlier
    // eye at (10.8, 1.6, 1003).
    presentation.collect({0.0, 1.0, -4.0}, {0.0, 1.0, 0.0});
    presentation.set_shown(true);
    presentation.draw();
    EXPECT_EQ(presentation.view().queue().camera.transform.translation(), eye);
    assets.mesh_sky_sphere.reset();
}

} // namespace
