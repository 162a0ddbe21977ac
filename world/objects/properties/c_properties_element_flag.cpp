/*
 * Shows one bit of a borrowed 32-bit word as a toggle and flips it on a click. Unlike rows that
 * report through a callback, apply writes the word itself, then passes the new state to the scene
 * object if there is one. Painting is left to refresh, which goes through properties_show_toggle.
 */
#include "world/objects/properties/c_properties_element_flag.h"

#include "engine/platform/dev_ui/vx_dev_ui_context.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_button_toggle.h"
#include "world/objects/c_scene_object.h"

#include <utility>

void properties_show_toggle(vx_dev_ui_item_button_toggle& toggle, bool on)
{
    toggle.on = on ? 1 : 0;
    // Colours come from the context, so a toggle without one stores its state and keeps its
    // background.
    if (toggle.context == nullptr)
    {
        return;
    }
    const std::uint32_t entry = on                    ? dev_ui_palette_pressed
                                : toggle.hovered != 0 ? dev_ui_palette_hovered
                                                      : dev_ui_palette_item;
    toggle.background = toggle.context->colour(entry);
}

c_properties_element_flag::c_properties_element_flag(vx_dev_ui_composite& composite_, std::int32_t action_id_,
                                                     vx_string label, std::uint32_t* word_,
                                                     std::uint32_t bit_, c_scene_object* user_)
    : c_properties_element(composite_, action_id_), word(word_), bit(bit_), user(user_)
{
    toggle = static_cast<vx_dev_ui_item_button_toggle*>(
        add_item(new vx_dev_ui_item_button_toggle(std::move(label), action_id_, action_id_)));
}

void c_properties_element_flag::refresh()
{
    // Shifting a 32-bit word by 32 or more is undefined, so bit is checked before the shift. Word
    // 0x20 with bit 5 gives 1, which is on.
    const bool on = word != nullptr && bit < 32 && (*word >> bit & 1u) != 0;
    properties_show_toggle(*toggle, on);
}

void c_properties_element_flag::apply(scene_platform_context*, c_resource_manager_deferred*,
                                      c_properties_clipboard&)
{
    if (!clicked(toggle) || word == nullptr || bit >= 32)
    {
        return;
    }
    *word ^= 1u << bit;
    // Read after the flip, so the object gets the new state: word 4 with bit 2 becomes 0 and sends
    // false.
    const bool on = (*word >> bit & 1u) != 0;
    if (user != nullptr)
    {
        user->set_seasonal_flag(bit, on);
    }
}
