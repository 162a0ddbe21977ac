#pragma once
// c_microprocessor_component_base: every block of a microcontroller design, the logic block types
// and the pin bridges alike. A block owns its pins as members and registers them in its input and
// output lists (non-owning) in pin order; pin n matches pin definition n of the block type's
// catalogue entry.
//
// The base record (design pass only): "id" (u32, default 0) and "pos" (child with "x" and "y",
// omitted at (0, 0)); binary u32, f32, f32. Blocks write the base first, then their pins, then
// their own keys.
//
// On the server the editor label keeps its texts and settings only; the text meshes and the
// property panel rows belong to the design editor.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_serialise_context.h"
#include "vehicle/microcontroller/graph/c_microprocessor_logic_node.h"
#include "vehicle/microcontroller/graph/microprocessor_tick_args.h"

#include <array>
#include <cstdint>

class c_lua_script_property_interface;
class c_ui_properties_builder;
class vx_resource_manager;

// One display line of a block's editor label.
struct microprocessor_property_line
{
    vx_string name;
    vx_string value;
};

// The settings of one text of the editor label.
struct microprocessor_label_text_settings
{
    float line_spacing = 0.8f;
    float layout_value = 0.0f;
    // The text is centred in this box.
    vx_vec2 box{0.65f, 0.25f};
    // Font units to editor units.
    float scale = 0.0007f;
    vx_color style_slot0{0, 0, 0, 200};
    // Unset (false) leaves the text mesh's own slot 1 colour.
    bool style_slot1_set = false;
    vx_color style_slot1{};
};

inline constexpr microprocessor_label_text_settings microprocessor_label_title_settings{
    0.8f, 0.0f, {0.65f, 0.25f}, 0.0007f, {0, 0, 0, 200}, false, {}};
inline constexpr microprocessor_label_text_settings microprocessor_label_detail_settings{
    0.8f, 0.0f, {0.65f, 0.25f}, 0.00065f, {0, 0, 0, 64}, true, {192, 120, 86, 255}};

// The block's label in the design editor: the title (the block type's name) and the detail text
// of its property lines, each with the settings it was last built with.
struct microprocessor_component_label
{
    vx_string title;
    vx_string detail;
    microprocessor_label_text_settings title_settings;
    microprocessor_label_text_settings detail_settings;
};

// Each line as "<0>" + name + ": <1>" + value, both lower-cased (ASCII capitals only), joined by
// "\n"; no lines give the empty text.
[[nodiscard]] vx_string format_label_detail(const vx_ring_array<microprocessor_property_line>& lines);

class c_microprocessor_component_base
{
public:
    c_microprocessor_component_base() = default;
    virtual ~c_microprocessor_component_base() = default;
    // Pins point at their block, and the design's lists hold blocks by address.
    c_microprocessor_component_base(const c_microprocessor_component_base&) = delete;
    c_microprocessor_component_base& operator=(const c_microprocessor_component_base&) = delete;

    // The block type id (bridges have their own numbering, 0 to 9).
    [[nodiscard]] virtual std::uint32_t get_type() const = 0;
    [[nodiscard]] virtual bool is_bridge() const { return false; }
    [[nodiscard]] virtual bool is_bridge_input() const { return false; }
    [[nodiscard]] virtual bool is_bridge_output() const { return false; }
    // "id" and "pos" in the design pass; blocks call this first.
    virtual void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node);
    // When the host resets its runtime state.
    virtual void reset_state() {}
    // When the host binds its parts: re-derive runtime data from the stored settings.
    virtual void rebuild_from_properties() {}
    virtual void load_script(c_lua_script_property_interface* properties, std::int32_t script_key)
    {
        (void)properties;
        (void)script_key;
    }
    virtual void close_script() {}
    // One evaluation; the argument comes unchanged from the host's tick.
    virtual void evaluate(microprocessor_tick_args& args) { (void)args; }
    // True exactly in the blocks that add property panel rows.
    [[nodiscard]] virtual bool has_properties() const { return false; }
    // The design editor's rows; nothing on the server.
    virtual void build_property_panel(c_ui_properties_builder& builder) { (void)builder; }
    // Appends the lines shown under the block's name on its editor label.
    virtual void collect_display_properties(vx_ring_array<microprocessor_property_line>& lines)
    {
        (void)lines;
    }
    [[nodiscard]] virtual vx_string get_property_name() const { return {}; }
    [[nodiscard]] virtual float get_property_number() const { return 0.0f; }
    [[nodiscard]] virtual vx_string get_property_text() const { return {}; }
    [[nodiscard]] virtual bool get_toggle_state() const { return false; }

    // Appends (name, value formatted with "%.2f").
    static void add_display_number(vx_ring_array<microprocessor_property_line>& lines, const vx_string& name,
                                   float value);
    // Builds or rebuilds the editor label from the title and this block's display lines.
    void build_label(const vx_string& title);
    // Drops the label (the editor releases its meshes through the manager).
    void release_label(vx_resource_manager* resources);

    // Unique among the blocks and bridges of one design; 0 until the design gives one.
    std::uint32_t id = 0;
    // Place on the design editor's grid.
    vx_vec2 pos;
    // Null until the editor builds it.
    vx_owned_ptr<microprocessor_component_label> label;
    // The block's pins in pin order (not owned: members of the block).
    vx_ring_array<c_microprocessor_logic_node_output*> outputs;
    vx_ring_array<c_microprocessor_logic_node_input*> inputs;

protected:
    // Gives the pin this block as owner and the next index, and appends it.
    void register_input(c_microprocessor_logic_node_input& pin);
    void register_output(c_microprocessor_logic_node_output& pin);
};
