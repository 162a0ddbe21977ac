/*
 * Drives a properties panel as its owner and a user would, and checks both the text it shows and
 * the values it hands on. The fixture builds the panel from a scene object into a column of a dev
 * ui, lays it out and refreshes it. Simulated clicks and keys put action id 77 in the ui's queue;
 * apply() looks for it, empties the queue and lets the panel pass the change to the object. A
 * refresh() copies the object's values back into the rows. The object, the column and the ui must
 * outlive the panel.
 */
#include "engine/platform/dev_ui/vx_dev_ui.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_button_press.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_button_toggle.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_editbox.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_text.h"
#include "engine/platform/dev_ui/vx_dev_ui_layout_column.h"
#include "engine/platform/root/input_keys.h"
#include "engine/platform/root/vx_platform_api.h"
#include "world/objects/c_scene_object.h"
#include "world/objects/properties/c_properties_element_flag.h"
#include "world/objects/properties/c_properties_element_rgba.h"
#include "world/objects/properties/c_properties_element_rotation_f64.h"
#include "world/objects/properties/c_properties_element_xyz_f64.h"
#include "world/objects/properties/c_properties_panel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{

// A scene object with one row of every kind, bound to its own fields; the callbacks store what they
// are given.
class panel_object final : public c_scene_object
{
public:
    void build_property_panel(c_properties_panel& panel) override
    {
        // The lambdas capture nothing and find the object again through the last argument, so it
        // must stay at its address while the panel lives.
        panel.add_string(
            vx_string("Name"), &name, [](void* u, const vx_string& t) { self(u).name = t; }, this);
        panel.add_f32(
            vx_string("Mass"), &mass, [](void* u, float v) { self(u).mass = v; }, this);
        panel.add_u32(
            vx_string("Count"), &count, [](void* u, std::uint32_t v) { self(u).count = v; }, this);
        // The 1 is a bit index, not a mask: the row switches the value 2 in seasonal_flags,
        // without a callback.
        panel.add_flag(vx_string("Christmas"), &seasonal_flags, 1, this);
        panel.add_bool(
            vx_string("Lit"), &lit, [](void* u, bool on) { self(u).lit_calls.push_back(on); }, this);
        panel.add_xyz(
            vx_string("Offset"), &offset,
            [](void* u, float x, float y, float z) {
                self(u).offset = {x, y, z};
            },
            this);
        // Reads anchor for display, while a change lands in the translation of transform.
        panel.add_xyz_f64(vx_string("Position"), &anchor, this);
        panel.add_rotation_f64(vx_string("Rotation"), &transform, this);
        // The getter writes through v and the setter only records, so size_mode moves only when a
        // test assigns it.
        c_properties_element_mode* mode = panel.add_mode(
            vx_string("Size"), [](void* u, std::uint32_t& v) { v = self(u).size_mode; },
            [](void* u, std::uint32_t v) { self(u).set_calls.push_back(v); }, this);
        mode->add_option(0, vx_string("custom"));
        mode->add_option(1, vx_string("small boat"));
        panel.add_file(
            vx_string("Mesh"), mesh,
            [](void* u, const vx_string& path, scene_platform_context*, c_resource_manager_deferred*)
            { self(u).mesh = path; },
            this);
    }

    static panel_object& self(void* user) { return *static_cast<panel_object*>(user); }

    vx_string name{"boat"};
    float mass = 2.5f;
    std::uint32_t count = 3;
    std::uint8_t lit = 0;
    std::vector<bool> lit_calls;
    vx_vec3 offset{1.0f, 2.0f, 3.0f};
    vx_vec3d anchor{10.0, 20.0, 30.0};
    std::uint32_t size_mode = 1;
    std::vector<std::uint32_t> set_calls;
    vx_string mesh{"meshes/old.mesh"};
};

// Row indices of panel_object's panel.
enum : std::uint32_t
{
    // The values follow the order of the add calls in build_property_panel; a row inserted there
    // needs its name at the same place here.
    row_string,
    row_f32,
    row_u32,
    row_flag,
    row_bool,
    row_xyz,
    row_xyz_f64,
    row_rotation,
    row_mode,
    row_file,
};

class PropertiesPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The ui loads against the platform, the panel needs the column, and the rows must exist
        // before the layout. The refresh comes last and fills them from the object.
        platform = std::make_unique<vx_platform_api>();
        ui = std::make_unique<vx_dev_ui>();
        ui->load(*platform, manager);
        column = ui->add(vx_make_owned<vx_dev_ui_layout_column>(0, 0, 0, 400u, 4, 4, 0u));
        panel = std::make_unique<c_properties_panel>(*column, 77);
        object.build_property_panel(*panel);
        ui->layout_and_build();
        panel->refresh();
    }

    void TearDown() override
    {
        // The rows take their items out of the column when they are destroyed, so the panel has to
        // go while the ui still owns that column. This also ends the panel before object, which is
        // declared after it and would otherwise be destroyed first.
        panel.reset();
        ui.reset();
    }

    template <typename Row>
    Row& row(std::uint32_t i)
    {
        // The cast is unchecked, so Row has to be the kind that was added at index i.
        return static_cast<Row&>(*panel->rows.at(i));
    }

    // A press and release of button 0 over the element, as the overlay sees them.
    void click_on(vx_dev_ui_element* element)
    {
        // The button events carry no position, so the hovered element decides what is hit. Null
        // means a click on nothing, which takes the focus from an edit box.
        ui->set_hovered(element);
        ui->on_mouse_button(*platform, 0, 1);
        ui->on_mouse_button(*platform, 0, 0);
    }

    // Clicks into the box, types the text and, when asked, presses enter.
    void type(vx_dev_ui_item_editbox* box, const char* text, bool enter = true)
    {
        // The click gives the box focus, and the typed text then replaces the old content: 9 typed
        // over 2.50 reads 9, not 2.509.
        click_on(box);
        for (const char* c = text; *c != '\0'; ++c)
            box->on_char(ui->action_queue, static_cast<unsigned char>(*c));
        if (enter)
            box->on_key(ui->action_queue, input_key_enter, 1);
    }

    // Clicks the button, then applies as the owner does when the panel's action id comes.
    void click_and_apply(vx_dev_ui_element* button)
    {
        click_on(button);
        apply();
        ui->set_hovered(nullptr);
    }

    void apply()
    {
        const bool reported =
            std::find(ui->action_queue.begin(), ui->action_queue.end(), 77) != ui->action_queue.end();
        EXPECT_TRUE(reported) << "the panel's action id was not reported";
        // Emptied so that the next apply() can't mistake an old 77 for a new one.
        ui->action_queue.destroy();
        panel->apply(nullptr, nullptr);
    }

    static std::string text(const vx_dev_ui_item_editbox* box) { return std::string(box->text.view()); }

    vx_resource_manager manager;
    std::unique_ptr<vx_platform_api> platform;
    std::unique_ptr<vx_dev_ui> ui;
    vx_dev_ui_layout_column* column = nullptr;
    std::unique_ptr<c_properties_panel> panel;
    panel_object object;
};

} // namespace

TEST_F(PropertiesPanel, RefreshShowsTheBoundValues)
{
    EXPECT_EQ(panel->rows.size(), 10u);
    EXPECT_EQ(text(row<c_properties_element_string>(row_string).box), "boat");
    EXPECT_EQ(text(row<c_properties_element_f32>(row_f32).box), "2.50");
    EXPECT_EQ(text(row<c_properties_element_u32>(row_u32).box), "3");
    auto& xyz = row<c_properties_element_xyz>(row_xyz);
    EXPECT_EQ(text(xyz.boxes[0]), "1.00");
    EXPECT_EQ(text(xyz.boxes[2]), "3.00");
    EXPECT_EQ(text(row<c_properties_element_xyz_f64>(row_xyz_f64).boxes[1]), "20.00");
    // The rotation boxes take a turn to add, not a current angle, so they are empty at rest.
    EXPECT_EQ(text(row<c_properties_element_rotation_f64>(row_rotation).boxes[0]), "");
    // The label joins the row's name and the option whose value the getter returns: size_mode 1
    // gives "small boat".
    EXPECT_EQ(std::string(row<c_properties_element_mode>(row_mode).label_item->text.view()),
              "Size: small boat");
    EXPECT_EQ(std::string(row<c_properties_element_file>(row_file).file_text->text.view()),
              "meshes/old.mesh");
    EXPECT_EQ(row<c_properties_element_flag>(row_flag).toggle->on, 0);

    // Unbound rows show their defaults; the colour row is built directly, as a screen does.
    c_properties_element* rgba = panel->add_row(vx_make_owned<c_properties_element_rgba>(
        *column, 77, vx_string("Colour"), nullptr, nullptr, nullptr));
    c_properties_element* f32 = panel->add_row(vx_make_owned<c_properties_element_f32>(
        *column, 77, vx_string("Unbound"), nullptr, nullptr, nullptr));
    ui->layout_and_build();
    panel->refresh();
    EXPECT_EQ(text(static_cast<c_properties_element_rgba*>(rgba)->boxes[3]), "1.00");
    EXPECT_EQ(text(static_cast<c_properties_element_f32*>(f32)->box), "0.00");
}

TEST_F(PropertiesPanel, TypedValuesReachTheCallbacks)
{
    type(row<c_properties_element_string>(row_string).box, "hull");
    apply();
    EXPECT_EQ(std::string(object.name.view()), "hull");

    struct f32_case
    {
        const char* typed;
        float expected;
    };
    // Parsing takes the leading number and ignores the rest, so "-1.5kg" gives -1.5; text without
    // a number gives 0. 2.75 and -1.5 are exact in binary, which allows comparing without a
    // tolerance.
    for (const f32_case& c :
         {f32_case{"2.75", 2.75f}, f32_case{"", 0.0f}, f32_case{"abc", 0.0f}, f32_case{"-1.5kg", -1.5f}})
    {
        SCOPED_TRACE(c.typed);
        // 9 matches none of the expected results, so a callback that never ran can't pass as a
        // parsed 0.
        object.mass = 9.0f;
        type(row<c_properties_element_f32>(row_f32).box, c.typed);
        apply();
        EXPECT_EQ(object.mass, c.expected);
    }

    type(row<c_properties_element_u32>(row_u32).box, "42");
    apply();
    EXPECT_EQ(object.count, 42u);

    // Typing 12.5 into the first box of (1, 2, 3).
    type(row<c_properties_element_xyz>(row_xyz).boxes[0], "12.5");
    apply();
    EXPECT_EQ(object.offset.x, 12.5f);
    EXPECT_EQ(object.offset.y, 2.0f);
    EXPECT_EQ(object.offset.z, 3.0f);

    // The double vector goes through single precision into the transform's translation.
    type(row<c_properties_element_xyz_f64>(row_xyz_f64).boxes[1], "7.1");
    apply();
    // The untouched components come from anchor, (10, 20, 30), and not from the translation being
    // written.
    EXPECT_EQ(object.transform.translation().x, 10.0);
    // 7.1 has no exact binary form, so the float widened to double differs from the double 7.1.
    EXPECT_EQ(object.transform.translation().y, static_cast<double>(7.1f));
    EXPECT_EQ(object.transform.translation().z, 30.0);
}

TEST_F(PropertiesPanel, ValuesThatAreNotFiniteAreRefused)
{
    const vx_mat4d before = object.transform;
    // 1e39 is finite as a double but lies above the float maximum of about 3.4e38, so it is
    // infinite in single precision and is refused as well, even by the double vector.
    for (const char* typed : {"inf", "nan", "-INFINITY", "1e39"})
    {
        SCOPED_TRACE(typed);
        type(row<c_properties_element_f32>(row_f32).box, typed);
        apply();
        EXPECT_EQ(object.mass, 2.5f);
        type(row<c_properties_element_xyz>(row_xyz).boxes[1], typed);
        apply();
        EXPECT_EQ(object.offset.y, 2.0f);
        type(row<c_properties_element_xyz_f64>(row_xyz_f64).boxes[0], typed);
        apply();
        type(row<c_properties_element_rotation_f64>(row_rotation).boxes[2], typed);
        apply();
        EXPECT_TRUE(object.transform == before);
    }
}

TEST_F(PropertiesPanel, AFocusedBoxKeepsItsTextUntilFocusLeaves)
{
    auto* box = row<c_properties_element_f32>(row_f32).box;
    type(box, "9", false);
    // A refresh must skip the focused box, or it would wipe out what the user is typing.
    panel->refresh();
    EXPECT_EQ(text(box), "9");
    // Losing focus drops the pending text instead of applying it, so the next refresh shows mass
    // again.
    click_on(nullptr);
    panel->refresh();
    EXPECT_EQ(text(box), "2.50");
    EXPECT_EQ(object.mass, 2.5f);
}

TEST_F(PropertiesPanel, ModeRowStepsThroughItsOptionsAndWraps)
{
    auto& mode = row<c_properties_element_mode>(row_mode);
    struct mode_case
    {
        std::uint32_t current;
        bool next;
        std::uint32_t expected;
    };
    // With the options 0 and 1, next from 1 wraps to 0 and prev from 0 wraps to 1. The 9 belongs
    // to no option, and from there both buttons go to the first one.
    const mode_case cases[] = {{1, false, 0}, {1, true, 0},  {0, false, 1},
                               {0, true, 1},  {9, false, 0}, {9, true, 0}};
    for (const mode_case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.current << (c.next ? " next" : " prev"));
        object.size_mode = c.current;
        object.set_calls.clear();
        click_and_apply(c.next ? mode.next : mode.prev);
        EXPECT_EQ(object.set_calls, (std::vector<std::uint32_t>{c.expected}));
    }
    object.size_mode = 9;
    panel->refresh();
    EXPECT_EQ(std::string(mode.label_item->text.view()), "Size: custom");

    // Without options: the label alone, and the buttons do nothing.
    auto* empty = panel->add_mode(
        vx_string("Empty"), [](void*, std::uint32_t& v) { v = 0; },
        [](void* u, std::uint32_t v) { panel_object::self(u).set_calls.push_back(v + 100); }, &object);
    ui->layout_and_build();
    panel->refresh();
    EXPECT_EQ(std::string(empty->label_item->text.view()), "Empty");
    object.set_calls.clear();
    // Both clicks still report the panel's id, which apply() insists on; with no option to choose,
    // the setter is just not called.
    click_and_apply(empty->next);
    click_and_apply(empty->prev);
    EXPECT_TRUE(object.set_calls.empty());
}

TEST_F(PropertiesPanel, FlagAndBoolRowsFollowTheirToggle)
{
    auto& flag = row<c_properties_element_flag>(row_flag);
    // Bit 0 is set beforehand to show that the row leaves its neighbours alone: 1 becomes 3 when
    // bit 1 goes on, and 1 again when it goes off.
    object.seasonal_flags = 1;
    panel->refresh();
    click_and_apply(flag.toggle);
    EXPECT_EQ(object.seasonal_flags, 3u);
    panel->refresh();
    EXPECT_EQ(flag.toggle->on, 1);
    EXPECT_EQ(flag.toggle->background, 0xff86863bu);
    click_and_apply(flag.toggle);
    EXPECT_EQ(object.seasonal_flags, 1u);
    panel->refresh();
    EXPECT_EQ(flag.toggle->on, 0);
    EXPECT_EQ(flag.toggle->background, 0xff404040u);

    auto& lit = row<c_properties_element_bool>(row_bool);
    // The field lit stays 0 throughout, yet the second click reports false: the row passes on the
    // toggle's own state, not the inverse of the field.
    click_and_apply(lit.toggle);
    click_and_apply(lit.toggle);
    EXPECT_EQ(object.lit_calls, (std::vector<bool>{true, false}));
    EXPECT_EQ(object.lit, 0);
}

TEST_F(PropertiesPanel, CopyAndPasteGoThroughThePanelsClipboard)
{
    auto& name = row<c_properties_element_string>(row_string);
    click_and_apply(name.copy);
    EXPECT_EQ(std::string(panel->clipboard.text.view()), "boat");
    object.name = vx_string("other");
    click_and_apply(name.paste);
    EXPECT_EQ(std::string(object.name.view()), "boat");

    auto& xyz = row<c_properties_element_xyz>(row_xyz);
    click_and_apply(xyz.copy);
    object.offset = {0.0f, 0.0f, 0.0f};
    click_and_apply(xyz.paste);
    EXPECT_EQ(object.offset.z, 3.0f);
    EXPECT_EQ(text(xyz.boxes[1]), "2.00");

    auto& position = row<c_properties_element_xyz_f64>(row_xyz_f64);
    click_and_apply(position.copy);
    EXPECT_EQ(panel->clipboard.vec3d.y, 20.0);
    click_and_apply(position.paste);
    EXPECT_EQ(object.transform.translation().z, 30.0);
}

TEST_F(PropertiesPanel, RotationRowTurnsAboutTheWorldAxis)
{
    // The bound matrix: a quarter turn about x, translated.
    object.transform.set_rotation_x(1.5707963267948966);
    object.transform.set_translation({5.0, 6.0, 7.0});
    auto& rotation = row<c_properties_element_rotation_f64>(row_rotation);
    type(rotation.boxes[1], "90");
    apply();
    // A quarter turn about y after it: x goes to -z, the old y (now +z) to +x, the old z (now -y)
    // stays -y.
    const double expected[3][3] = {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}};
    // The rows of expected are the images of the axes, that is the matrix columns, so its first
    // index pairs with the column in at(r, c). The tolerance covers the rounding of sine and
    // cosine.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(object.transform.at(r, c), expected[c][r], 1e-6) << c << ", " << r;
    EXPECT_EQ(object.transform.translation().y, 6.0);
    // A focused box keeps its text, so the focus has to go before the refresh can empty it.
    click_on(nullptr);
    panel->refresh();
    EXPECT_EQ(text(rotation.boxes[1]), "");

    click_and_apply(rotation.reset);
    // The rotation part is back at identity: element (0, 0) was about 0 and (1, 2) about -1 before
    // the reset.
    EXPECT_TRUE(object.transform.at(0, 0) == 1.0 && object.transform.at(2, 1) == 0.0 &&
                object.transform.at(1, 2) == 0.0);
    EXPECT_EQ(object.transform.translation().z, 7.0);
}

TEST_F(PropertiesPanel, FileRowTakesATypedPathBelowRom)
{
    const std::filesystem::path before = std::filesystem::current_path();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("mv_properties_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "rom" / "meshes");
    std::ofstream(folder / "rom" / "meshes" / "a.mesh") << "mesh";
    // The row looks for "rom/" from the working directory, so the test moves into the prepared
    // folder. This affects the whole process and is undone at the end.
    std::filesystem::current_path(folder);

    auto& file = row<c_properties_element_file>(row_file);
    EXPECT_EQ(file.path_box->visible, 0);
    click_and_apply(file.browse);
    EXPECT_EQ(file.path_box->visible, 1);
    // Paths that name nothing below "rom/" pass nothing on.
    for (const char* typed :
         {"C:\\games\\rom\\meshes\\missing.mesh", "/data/rom/../rom/meshes/a.mesh", "/data/rom/meshes",
          "/data/rom/", "/data/r0m/meshes/a.mesh", "/data/rom//etc/passwd"})
    {
        // In order: a file that doesn't exist, a path with "..", a directory, nothing after
        // "rom/", no folder named rom, and a rest that starts with a slash and would be absolute.
        SCOPED_TRACE(typed);
        type(file.path_box, typed);
        apply();
        EXPECT_EQ(std::string(object.mesh.view()), "meshes/old.mesh");
        EXPECT_EQ(file.path_box->visible, 1);
    }
    // The part up to "rom" is cut off and the backslashes become slashes, leaving "meshes/a.mesh",
    // which exists below the local rom folder. The typed games folder itself need not exist.
    type(file.path_box, "C:\\games\\rom\\meshes\\a.mesh");
    apply();
    EXPECT_EQ(std::string(object.mesh.view()), "meshes/a.mesh");
    EXPECT_EQ(std::string(file.file_text->text.view()), "meshes/a.mesh");
    EXPECT_EQ(file.path_box->visible, 0);

    // The process has to leave the folder first, since some platforms refuse to remove a working
    // directory.
    std::filesystem::current_path(before);
    std::filesystem::remove_all(folder);
}

TEST_F(PropertiesPanel, RowsTakeTheirItemsAwayWhenTheyGo)
{
    const std::uint32_t items = column->child_count();
    EXPECT_GT(items, 10u);
    // A focused box of a row that goes leaves no pointer behind.
    type(row<c_properties_element_f32>(row_f32).box, "1", false);
    // Erasing changes the positions of other rows, so the row_ names can't be relied on after
    // this.
    panel->rows.erase_at(row_f32);
    EXPECT_EQ(ui->ui_context.focused, nullptr);
    EXPECT_EQ(column->child_count(), items - 2);
    panel.reset();
    EXPECT_EQ(column->child_count(), 0u);
    // The ui handles one more click after the rows are gone, which must not reach an element that
    // went with them.
    click_on(nullptr);
}
