#pragma once
// vx_dev_ui_composite: an element that owns child elements and passes build, release, layout and
// pass_down to each of them in order, renders the visible ones and finds the one under a point.

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/platform/dev_ui/vx_dev_ui_element.h"

class vx_dev_ui_composite : public vx_dev_ui_element
{
public:
    vx_dev_ui_composite() = default;
    // Deletes the children in order.
    ~vx_dev_ui_composite() override;

    void build() override;
    void release() override;
    void layout() override;
    // None when not visible; else the element found in the first visible child whose rectangle holds
    // the point; none when no child gives one.
    [[nodiscard]] vx_dev_ui_element* find_at_point(std::int32_t at_x, std::int32_t at_y, std::int32_t px,
                                                   std::int32_t py) override;
    void pass_down() override;
    void render(vx_platform_api& platform, const vx_camera& camera, std::int32_t at_x,
                std::int32_t at_y) override;

    // Gives the element (and the elements below it) this composite's context and appends it; the
    // composite owns it from then on.
    vx_dev_ui_element* add_child(vx_owned_ptr<vx_dev_ui_element> element);
    template <typename T>
    T* add(vx_owned_ptr<T> element)
    {
        return static_cast<T*>(add_child(vx_owned_ptr<vx_dev_ui_element>(std::move(element))));
    }
    // When the element is a child: releases and deletes it and closes the gap. Other elements: nothing.
    virtual void remove_child(vx_dev_ui_element* element);
    // Releases and deletes every child.
    void remove_all_children();

    [[nodiscard]] std::uint32_t child_count() const { return children.size(); }
    [[nodiscard]] vx_dev_ui_element* child(std::uint32_t i) const { return children.at(i).get(); }

    // Sets the context of the element and of every element below it.
    static void assign_context(vx_dev_ui_element& element, vx_dev_ui_context* context_);

protected:
    // Layout of every child in order.
    void layout_children();

    vx_ring_array<vx_owned_ptr<vx_dev_ui_element>> children;
};
