/*
 * Builds a hidden bar with a title and a path line under the given root, then reveals it when a
 * benchmark run is shown. The three element pointers are set together in populate, so a test of
 * m_bar covers the other two.
 */
#include "ui/screens/simulation_benchmark_overlay.h"

#include "definitions/text_table.h"
#include "engine/platform/dev_ui/vx_dev_ui.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_text.h"
#include "engine/platform/dev_ui/vx_dev_ui_layout_column.h"

#include <string>

namespace
{

constexpr text_id benchmark_title_text = 577;
constexpr std::int32_t bar_padding = 10;
constexpr std::int32_t centred_text = 1;

} // namespace

void simulation_benchmark_overlay::populate(vx_dev_ui& root)
{
    m_bar = root.add(vx_make_owned<vx_dev_ui_layout_column>(anchor_top_middle, 0, bar_y, bar_width,
                                                            bar_padding, bar_padding, bar_colour));
    m_bar->visible = 0;
    vx_string title;
    m_title = m_bar->add(vx_make_owned<vx_dev_ui_item_text>(text_table_get(title, benchmark_title_text)));
    m_title->text_alignment = centred_text;
    m_path = m_bar->add(vx_make_owned<vx_dev_ui_item_text>(vx_string()));
    m_path->text_alignment = centred_text;
}

void simulation_benchmark_overlay::show(std::string_view path)
{
    crosshair_dot_shown = false;
    interaction_ring_shown = false;
    interaction_dot_shown = false;
    if (m_bar == nullptr)
        return;
    m_bar->visible = 1;
    // A string_view need not end in a null character, so the path goes through a std::string,
    // whose c_str does.
    m_path->set_text(vx_string(std::string(path).c_str()));
}

bool simulation_benchmark_overlay::shown() const
{
    return m_bar != nullptr && m_bar->visible != 0;
}
