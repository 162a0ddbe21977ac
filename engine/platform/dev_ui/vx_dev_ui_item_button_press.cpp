/*
 * Draws a labelled box whose colour follows the pointer, and reports presses and releases as
 * action values. build styles the mesh, makes the label and sets the idle colour; the event
 * methods then change only the background, which render reads. The hovered and held flags are read
 * here but not written, so the caller has to keep them up to date.
 */
#include "engine/platform/dev_ui/vx_dev_ui_item_button_press.h"

#include "engine/platform/dev_ui/vx_dev_ui_context.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_editbox.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_text.h"

#include <utility>

vx_dev_ui_item_button_press::vx_dev_ui_item_button_press(vx_string label_, std::int32_t press_value_,
                                                         std::int32_t release_value_)
    : label(std::move(label_)), press_value(press_value_), release_value(release_value_)
{
    // The width stays 0 until it is set from outside, which has to happen before build.
    height = 20;
}

vx_dev_ui_item_button_press::~vx_dev_ui_item_button_press()
{
    // The mesh goes back through the context, so the context must still exist when the button is
    // destroyed.
    release();
}

void vx_dev_ui_item_button_press::rebuild()
{
    if (context != nullptr)
    {
        context->build_text(mesh, label.view());
    }
}

void vx_dev_ui_item_button_press::build()
{
    if (context == nullptr)
    {
        return;
    }
    // Alignment 4 is the centre, and render passes the same value to text_anchor. The box size is
    // stored in the mesh here, so a later resize reaches the text layout only through another
    // build.
    context->style_text(mesh, 4, static_cast<float>(width), static_cast<float>(height));
    mesh.set_slot(1, 0xFFACACACu);
    rebuild();
    background = context->colour(dev_ui_palette_item);
}

void vx_dev_ui_item_button_press::release()
{
    if (context != nullptr)
    {
        context->release_text(mesh);
    }
}

void vx_dev_ui_item_button_press::on_hover_enter()
{
    // A held button keeps its pressed colour while the pointer moves on and off it.
    if (enabled != 0 && held == 0)
    {
        background = context->colour(dev_ui_palette_hovered);
    }
}

void vx_dev_ui_item_button_press::on_hover_leave()
{
    if (enabled != 0 && held == 0)
    {
        background = context->colour(dev_ui_palette_item);
    }
}

void vx_dev_ui_item_button_press::on_press(vx_dev_ui_action_queue& actions)
{
    if (enabled == 0)
    {
        return;
    }
    background = context->colour(dev_ui_palette_pressed);
    if (press_value != 0)
    {
        dev_ui_push_action(actions, press_value);
    }
}

void vx_dev_ui_item_button_press::on_release(vx_dev_ui_action_queue& actions)
{
    if (enabled == 0)
    {
        return;
    }
    // The hover changes skipped during the hold are made up for here: the colour depends on where
    // the pointer is now.
    background = context->colour(hovered != 0 ? dev_ui_palette_hovered : dev_ui_palette_item);
    if (release_value != 0)
    {
        dev_ui_push_action(actions, release_value);
    }
    // The callback runs last, after the release value has been queued.
    if (callback != nullptr)
    {
        callback(callback_argument);
    }
}

void vx_dev_ui_item_button_press::render(vx_platform_api&, const vx_camera& camera, std::int32_t at_x,
                                         std::int32_t at_y)
{
    if (context == nullptr)
    {
        return;
    }
    dev_ui_draw_box(*context, camera, at_x, at_y, width, height, background);
    if (mesh.geometry != nullptr)
    {
        const vx_dev_ui_text_position p =
            text_anchor(4, mesh.measured_width, mesh.measured_height, at_x, at_y);
        dev_ui_draw_text(*context, camera, mesh, p.x, p.y);
    }
}

void vx_dev_ui_item_button_press::set_label(vx_string label_)
{
    // Without a context only the string changes, and build makes the mesh from it later.
    label = std::move(label_);
    rebuild();
}
