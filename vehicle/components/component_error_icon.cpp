/*
 * Decides where a component's warning icon goes and what of it shows, and keeps the link state and
 * text behind such errors. Editor link changes are matched to ports by node type and position,
 * then counted on electric ports or marked on logic inputs.
 */
#include "vehicle/components/component_error_icon.h"

#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

#include <cmath>

component_icon_decision decide_error_icon(const vx_vec3d& point, const component_icon_camera& camera,
                                          float aspect, bool has_error, bool tooltip_open, bool show,
                                          const component_icon_elements& elements)
{
    const vx_mat4d& m = camera.view_projection;
    const double cx = m.at(0, 0) * point.x + m.at(0, 1) * point.y + m.at(0, 2) * point.z + m.at(0, 3);
    const double cy = m.at(1, 0) * point.x + m.at(1, 1) * point.y + m.at(1, 2) * point.z + m.at(1, 3);
    const double cw = m.at(3, 0) * point.x + m.at(3, 1) * point.y + m.at(3, 2) * point.z + m.at(3, 3);
    // A zero w has no projection, so the point falls to the screen centre instead of dividing by
    // zero.
    double x = cw != 0.0 ? cx / cw : 0.0;
    double y = cw != 0.0 ? cy / cw : 0.0;
    // With aspect 2, x 0.5 becomes 1.0; with aspect 0.5, y 0.5 becomes 1.0. An aspect of zero or
    // less changes neither.
    if (aspect > 1.0f)
        x *= aspect;
    else if (aspect > 0.0f)
        y /= aspect;

    vx_vec3d to_point = point - camera.position;
    const double length =
        std::sqrt(to_point.x * to_point.x + to_point.y * to_point.y + to_point.z * to_point.z);
    to_point = length > 0.0 ? to_point * (1.0 / length) : vx_vec3d{1.0, 0.0, 0.0};
    const double d =
        camera.forward.x * to_point.x + camera.forward.y * to_point.y + camera.forward.z * to_point.z;

    component_icon_decision decision;
    decision.screen = {static_cast<float>(x), static_cast<float>(y)};
    // The screen position is already filled in here, while every flag is still false.
    if (!has_error || !show)
        return decision;
    decision.create_icon = !elements.icon_exists;
    decision.icon_shown = true;
    decision.tooltip_shown = elements.tooltip_exists;
    decision.text_visible = elements.tooltip_exists;
    if (!tooltip_open && elements.tooltip_exists)
    {
        decision.tooltip_shown = false;
        decision.text_visible = false;
    }
    // Only the two shown flags drop behind the camera; `create_icon` and `text_visible` keep what
    // was decided above.
    if (d < 0.0)
    {
        decision.icon_shown = false;
        decision.tooltip_shown = false;
    }
    return decision;
}

bool component_node_is_at(const c_scene_vehicle_component_base& component,
                          const c_definition_logic_node* node, const vx_vec3i& offset, std::int32_t node_type)
{
    if (node == nullptr || static_cast<std::int32_t>(node->type) != node_type)
        return false;
    const auto along = [&](int axis)
    {
        // Dotting with the columns multiplies by the transpose, which undoes a rotation. With
        // columns (0,1,0), (-1,0,0), (0,0,1), offset (0,2,0) becomes (2,0,0).
        const vx_vec3i c = component.orientation.column(axis);
        return c.x * offset.x + c.y * offset.y + c.z * offset.z;
    };
    return node->position == vx_vec3i{along(0), along(1), along(2)};
}

void component_count_electric_link(const c_scene_vehicle_component_base& component,
                                   c_vehicle_electric_slot& port, const vx_vec3i& offset,
                                   std::int32_t node_type, std::int32_t flags)
{
    if (!component_node_is_at(component, port.node, offset, node_type))
        return;
    // A count, not a mark, lets a port with two links stay wired after one is removed.
    if (flags != 0)
        ++port.editor_connected;
    else if (port.editor_connected > 0)
        --port.editor_connected;
}

void component_mark_logic_links(const c_scene_vehicle_component_base& component,
                                std::initializer_list<c_vehicle_logic_slot*> inputs, const vx_vec3i& offset,
                                std::int32_t node_type, std::int32_t flags)
{
    for (c_vehicle_logic_slot* input : inputs)
    {
        if (component_node_is_at(component, input->node, offset, node_type))
            input->editor_connected = flags != 0 ? 1u : 0u;
    }
}

component_error_lines& component_error_lines::add(bool missing, const char* line)
{
    if (!missing)
        return *this;
    // The break goes between lines only: adding "a", skipping "b" and adding "c" gives "a", a
    // break, then "c", with none at the end.
    if (!m_text.empty())
        m_text.push_back('\n');
    m_text.append(line);
    return *this;
}
