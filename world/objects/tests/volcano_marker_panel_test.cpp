// The volcano marker's rows: its fields in table order, and a height map name stored in lower
// case when the volcano would accept it.

#include "engine/platform/dev_ui/vx_dev_ui.h"
#include "engine/platform/dev_ui/vx_dev_ui_layout_column.h"
#include "engine/platform/root/vx_platform_api.h"
#include "world/objects/properties/c_properties_element_f32.h"
#include "world/objects/properties/c_properties_element_string.h"
#include "world/objects/properties/c_properties_panel.h"
#include "world/objects/tile/c_scene_object_volcano_marker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

// Builds the marker's property panel on a layout column, then calls two of its rows' callbacks
// directly and compares the marker's fields after each call. One marker serves all the cases, so
// the value an earlier call stored is the value expected when a later call is refused.
TEST(VolcanoMarkerPanel, RowsInTableOrderAndTheNameRule)
{
    vx_resource_manager manager;
    auto platform = std::make_unique<vx_platform_api>();
    auto ui = std::make_unique<vx_dev_ui>();
    ui->load(*platform, manager);
    vx_dev_ui_layout_column* column =
        ui->add(vx_make_owned<vx_dev_ui_layout_column>(0, 0, 0, 400u, 4, 4, 0u));
    auto panel = std::make_unique<c_properties_panel>(*column, 7);
    c_scene_object_volcano_marker marker;
    marker.build_property_panel(*panel);
    ASSERT_EQ(panel->rows.size(), 8u);

    // The cast is unchecked and goes by position alone, so index 2 must stay the
    // heightmap_filename row.
    auto& name = static_cast<c_properties_element_string&>(*panel->rows.at(2));
    struct name_case
    {
        const char* typed;
        const char* stored;
    };
    // The order matters: the first name is accepted and lowered, the next three must leave it in
    // place, and the empty name is accepted and clears it.
    const name_case cases[] = {
        {"Graphics/Volcano/Cone_B.TXTR", "graphics/volcano/cone_b.txtr"},
        {"../../etc/passwd", "graphics/volcano/cone_b.txtr"},
        {"/x.txtr", "graphics/volcano/cone_b.txtr"},
        {"graphics/../../x.txtr", "graphics/volcano/cone_b.txtr"},
        {"", ""},
    };
    for (const name_case& c : cases)
    {
        name.callback(name.user, vx_string(c.typed));
        EXPECT_EQ(std::string(marker.heightmap_filename.view()), c.stored) << c.typed;
    }

    // The reach row takes finite values only.
    auto& reach = static_cast<c_properties_element_f32&>(*panel->rows.at(4));
    reach.callback(reach.user, 300.0f);
    // NaN equals nothing, so the check below would fail had it been stored over the 300.
    reach.callback(reach.user, std::nanf(""));
    EXPECT_EQ(marker.eruption_radius, 300.0f);
    // At scope exit the marker, declared after the panel, would be destroyed before the rows whose
    // callbacks write to it.
    panel.reset();
    ui.reset();
}
