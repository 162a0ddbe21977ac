#pragma once
// simulation_dev_overlay: the simulation state's developer overlay: a tab column at the top right
// and the four panels "general", "render", "ocean" and "spawn" below it at the middle right, each a
// black column of rows of buttons, toggles, selectors and edit boxes whose action ids go to the
// state's UI actions. Every column starts hidden; F1 shows the tabs.
//
// populate makes the elements (no GPU work); load and layout_and_build of the root come from the
// owner where a window exists.

#include "engine/platform/dev_ui/vx_dev_ui.h"
#include "game/states/running/dev_overlay_controls.h"

#include <array>
#include <cstdint>

class vx_dev_ui_layout_column;
class vx_dev_ui_item_selector;
class vx_dev_ui_item_editbox;
class vx_dev_ui_item_button_toggle;
class vx_dev_ui_item_button_press;

struct simulation_dev_overlay
{
    static constexpr std::uint32_t black = 0xff000000u;
    static constexpr std::int32_t padding = 10;
    static constexpr std::int32_t edge = 5;
    static constexpr std::uint32_t panel_width = 400;
    static constexpr std::uint32_t ocean_width = 250;

    // The root's children in order: the tab column, then the panels general, render, ocean, spawn.
    void populate(vx_dev_ui& root);
    // The tab column when `tabs`, and with it exactly the panel of `panel` (0 general, 1 render,
    // 2 ocean, 3 spawn).
    void show(bool tabs, std::uint32_t panel);

    [[nodiscard]] std::int32_t selector_value(e_dev_selector which) const;
    [[nodiscard]] const vx_string& editbox_text(e_dev_editbox which) const;

    vx_dev_ui_layout_column* tab_column = nullptr;
    // By panel index.
    std::array<vx_dev_ui_layout_column*, 4> panels{};
    std::array<vx_dev_ui_item_selector*, static_cast<std::size_t>(e_dev_selector::count)> selectors{};
    std::array<vx_dev_ui_item_editbox*, static_cast<std::size_t>(e_dev_editbox::count)> editboxes{};
    vx_dev_ui_item_button_toggle* record_toggle = nullptr;
    vx_dev_ui_item_button_press* pause_button = nullptr;
};

// The name of a creature kind as the world's creature table has it: its mesh's name, without
// the folder, the "animal_" prefix and the extension.
[[nodiscard]] vx_string dev_overlay_creature_name(std::int32_t kind);
