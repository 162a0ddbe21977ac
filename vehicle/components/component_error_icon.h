#pragma once
// The warning icon of a component with an error: where it goes on screen and whether it and its
// error tooltip show. The decision is a pure function; making and drawing the elements belongs to
// the client's UI and is a no-op on the server.

#include "definitions/microcontroller_records/c_definition_logic_node.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_string.h"

#include <initializer_list>
#include <string>

class c_scene_vehicle_component_base;
class c_vehicle_electric_slot;
class c_vehicle_logic_slot;

struct component_icon_camera
{
    vx_vec3d position;
    vx_mat4d view_projection;
    // Unit length.
    vx_vec3d forward{0.0, 0.0, -1.0};
};

// What the icon and its tooltip have now.
struct component_icon_elements
{
    bool icon_exists = false;
    bool tooltip_exists = false;
};

struct component_icon_decision
{
    // The icon is made first (square, size 0.1, anchor 4, sprite "warning").
    bool create_icon = false;
    bool icon_shown = false;
    bool tooltip_shown = false;
    bool text_visible = false;
    // Normalised screen position with the view's aspect applied.
    vx_vec2 screen;
};

// Projects the point (x times the aspect when it is above 1, else y divided by it); the icon
// shows at that point while there is an error and showing is asked; the tooltip shows with it
// while it is open; a point behind the camera hides both; no error hides both.
[[nodiscard]] component_icon_decision decide_error_icon(const vx_vec3d& point,
                                                        const component_icon_camera& camera, float aspect,
                                                        bool has_error, bool tooltip_open, bool show,
                                                        const component_icon_elements& elements);

// True when the node is of the type and sits at the offset from the component's voxel position
// (vehicle frame, turned into the component frame through its orientation).
[[nodiscard]] bool component_node_is_at(const c_scene_vehicle_component_base& component,
                                        const c_definition_logic_node* node, const vx_vec3i& offset,
                                        std::int32_t node_type);

// The editor linked (flags non-zero) or unlinked a node at the offset: an electric port there
// counts its links, never below zero.
void component_count_electric_link(const c_scene_vehicle_component_base& component,
                                   c_vehicle_electric_slot& port, const vx_vec3i& offset,
                                   std::int32_t node_type, std::int32_t flags);
// The same for logic inputs: each one there is marked linked or not.
void component_mark_logic_links(const c_scene_vehicle_component_base& component,
                                std::initializer_list<c_vehicle_logic_slot*> inputs, const vx_vec3i& offset,
                                std::int32_t node_type, std::int32_t flags);

// Whether a port the definition places has no wire in the editor.
template <typename Slot>
[[nodiscard]] bool component_port_unwired(const Slot& port)
{
    return port.node != nullptr && port.editor_connected == 0;
}

// A component's error lines: each missing wire adds its line, joined by '\n'.
class component_error_lines
{
public:
    component_error_lines& add(bool missing, const char* line);
    [[nodiscard]] vx_string text() const { return vx_string(std::string_view(m_text)); }

private:
    std::string m_text;
};
