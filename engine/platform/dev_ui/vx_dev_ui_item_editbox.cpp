/*
 * Lets the user type a short text into a box and signals through the action queue when it is
 * entered. Focus starts editing with an empty text, on_char and on_key change it, and each change
 * rebuilds the mesh that render draws. The queue carries only the box's fixed action value, so the
 * typed text has to be read from the text member. The background shows whether the box is idle,
 * hovered or being edited. The box drawing helper here also serves other items.
 */
#include "engine/platform/dev_ui/vx_dev_ui_item_editbox.h"

#include "engine/core/rate_limited_log.h"
#include "engine/platform/dev_ui/vx_dev_ui_context.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_text.h"
#include "engine/platform/root/input_keys.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace
{

rate_limited_log& editbox_log()
{
    rate_limited_log& log = console_rate_limited_log();
    return log;
}

} // namespace

void dev_ui_draw_box(const vx_dev_ui_context& context, const vx_camera& camera, std::int32_t at_x,
                     std::int32_t at_y, std::uint32_t width, std::uint32_t height, std::uint32_t colour)
{
    // There is no program before the context is loaded or after it is released, and the box is
    // then skipped.
    if (context.material_ui_quad.program == nullptr)
    {
        return;
    }
    vx_mat4 world;
    // The quad has unit size, so the scale is the box size in pixels.
    world.set_scale(static_cast<float>(width), static_cast<float>(height), 1.0f);
    world.set_translation({static_cast<float>(at_x), static_cast<float>(at_y), 0.0f});
    context.material_ui_quad.begin(camera);
    context.material_ui_quad.draw_quad(world, colour, 1.0f);
    context.material_ui_quad.end();
}

vx_dev_ui_item_editbox::vx_dev_ui_item_editbox(vx_string text_, std::int32_t value_)
    : text(std::move(text_)), value(value_)
{
    height = 20;
    // The limit must hold from the start, as on_char only checks it before appending.
    if (text.length() > max_text_bytes)
    {
        text.set_length(max_text_bytes);
    }
}

vx_dev_ui_item_editbox::~vx_dev_ui_item_editbox()
{
    release();
}

void vx_dev_ui_item_editbox::rebuild()
{
    if (context != nullptr)
    {
        context->build_text(mesh, text.view());
    }
}

void vx_dev_ui_item_editbox::build()
{
    if (context == nullptr)
    {
        return;
    }
    context->style_text(mesh, 4, static_cast<float>(width), static_cast<float>(height));
    mesh.set_slot(1, 0xFFACACACu);
    rebuild();
    background = context->colour(dev_ui_palette_item);
}

void vx_dev_ui_item_editbox::release()
{
    if (context != nullptr)
    {
        context->release_text(mesh);
    }
}

void vx_dev_ui_item_editbox::on_focus(vx_dev_ui_action_queue&)
{
    editing = 1;
    text.clear();
    // Without the rebuild the old text would stay on screen while the stored one is empty.
    rebuild();
    background = context->colour(dev_ui_palette_editing);
}

void vx_dev_ui_item_editbox::on_unfocus(vx_dev_ui_action_queue& actions)
{
    editing = 0;
    background = context->colour(dev_ui_palette_item);
    // Leaving the box reports the value even when nothing was typed or enter has already pushed
    // it.
    dev_ui_push_action(actions, value);
}

void vx_dev_ui_item_editbox::on_hover_enter()
{
    if (held == 0)
    {
        background = context->colour(dev_ui_palette_hovered);
    }
}

void vx_dev_ui_item_editbox::on_hover_leave()
{
    // Editing is tested first, because entering with the pointer may have replaced the editing
    // colour, which has to come back when it leaves.
    if (editing != 0)
    {
        background = context->colour(dev_ui_palette_editing);
    }
    else if (held == 0)
    {
        background = context->colour(dev_ui_palette_item);
    }
}

bool vx_dev_ui_item_editbox::on_char(vx_dev_ui_action_queue&, std::uint32_t character)
{
    // At 255 bytes one more fits; at 256 the character is refused. Returning true still marks it
    // as consumed.
    if (text.length() >= max_text_bytes)
    {
        char line[96];
        std::snprintf(line, sizeof line,
                      "dev ui: an edit box holds at most %u bytes; a character was refused", max_text_bytes);
        editbox_log().write("dev ui edit box", line);
        return true;
    }
    // Only the low byte is kept: 0x41 appends 'A', while 0x20AC appends the single byte 0xAC. The
    // view's explicit length of 1 means that a zero byte is appended too.
    const char byte[2] = {static_cast<char>(character & 0xFFu), '\0'};
    text = vx_string_concat(text, vx_string(std::string_view(byte, 1)));
    rebuild();
    return true;
}

bool vx_dev_ui_item_editbox::on_key(vx_dev_ui_action_queue& actions, std::int32_t key, std::int32_t action)
{
    // Action 1 is the press; other actions are consumed without effect.
    if (action != 1)
    {
        return true;
    }
    if (key == input_key_enter || key == input_key_num_enter)
    {
        // Enter doesn't end editing, so losing focus later pushes the value a second time.
        dev_ui_push_action(actions, value);
    }
    else if (key == input_key_backspace && !text.is_empty())
    {
        // One byte goes per press, matching the one byte that on_char adds. The empty test above
        // keeps the length from going below zero.
        text.set_length(text.length() - 1);
        rebuild();
    }
    return true;
}

void vx_dev_ui_item_editbox::render(vx_platform_api&, const vx_camera& camera, std::int32_t at_x,
                                    std::int32_t at_y)
{
    if (context == nullptr)
    {
        return;
    }
    dev_ui_draw_box(*context, camera, at_x, at_y, width, height, background);
    if (mesh.geometry != nullptr)
    {
        // This is the position text_anchor gives for alignment 4: with width 101 and text 31 wide,
        // the shift is 50 + 0.5.
        const float tx = static_cast<float>(at_x) + static_cast<float>(width / 2) +
                         dev_ui_frac(mesh.measured_width * 0.5f);
        const float ty = static_cast<float>(at_y) + static_cast<float>(height / 2) +
                         dev_ui_frac(mesh.measured_height * 0.5f);
        dev_ui_draw_text(*context, camera, mesh, tx, ty);
    }
}

void vx_dev_ui_item_editbox::set_text(vx_string text_)
{
    text = std::move(text_);
    // Cut before the rebuild, so the mesh shows the text that is kept.
    if (text.length() > max_text_bytes)
    {
        text.set_length(max_text_bytes);
    }
    rebuild();
}
