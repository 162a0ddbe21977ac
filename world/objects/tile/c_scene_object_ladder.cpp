/*
 * Keeps a ladder's height within bounds and makes, moves and releases the physics box and list
 * segment that stand for it. Both are built from one `height` in a single call, and the segment's
 * ends are relative to the box, so moving the box is enough to move the climbing line. Reads go
 * through the shared key walk first and are corrected afterwards.
 */
#include "world/objects/tile/c_scene_object_ladder.h"

#include "engine/core/math/vx_mat.h"
#include "engine/physics/vx_physics_scene.h"

#include <algorithm>
#include <cmath>

void c_scene_object_ladder::sync_tile_xml(vx_xml_document& document, vx_xml_node* node)
{
    c_scene_object_keyed::sync_tile_xml(document, node);
    if (!document.is_writing())
        take_read_height();
}

void c_scene_object_ladder::serialise_xml(vx_archive& archive, vx_xml_node* node)
{
    c_scene_object_keyed::serialise_xml(archive, node);
    if (!archive.is_writing())
        take_read_height();
}

void c_scene_object_ladder::take_read_height()
{
    const float kept = file_height(height);
    // Compared before `height` is overwritten. A NaN equals nothing, so it is flagged as well: 250
    // becomes 100 and NaN becomes 0, both noted, while 40 passes unflagged.
    height_clamped = !(kept == height);
    height = kept;
}

float c_scene_object_ladder::file_height(float value)
{
    // std::clamp would let a NaN through, hence the test first; an infinite height therefore gives
    // 0, not 100.
    return std::isfinite(value) ? std::clamp(value, 0.0f, max_height) : 0.0f;
}

float c_scene_object_ladder::panel_height(float value)
{
    return std::isfinite(value) ? std::clamp(value, min_panel_height, max_height) : min_panel_height;
}

void c_scene_object_ladder::set_panel_height(float value)
{
    height = panel_height(value);
    if (segment != nullptr)
        segment->reach = height;
}

vx_mat3 c_scene_object_ladder::climbing_orientation()
{
    const float angle = 1.5707964f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    vx_mat3 r;
    r.set_column(0, {1.0f, 0.0f, 0.0f});
    r.set_column(1, {0.0f, c, s});
    r.set_column(2, {0.0f, -s, c});
    return r;
}

vx_mat4d c_scene_object_ladder::box_transform() const
{
    const float half = height / 2.0f;
    vx_mat4d box = transform;
    // The offset goes through the full transform, so a tilted ladder's box is centred along its
    // own y axis: a height of 4 puts the centre 2 up that axis from the origin.
    box.set_translation(
        vx_mat4d::transformed_point(transform, vx_vec3d{0.0, static_cast<double>(half), 0.0}));
    return box;
}

void c_scene_object_ladder::create_ladder(vx_physics_scene& physics,
                                          vx_ring_array<ladder_segment*>& ladder_list)
{
    if (physics_box != nullptr || segment != nullptr)
        return;
    height = file_height(height);
    const float half = height / 2.0f;
    const vx_mat4d box = box_transform();
    physics_box = physics.create_box(box.translation(), vx_vec3{half_width, half, half_depth}, 0.0f, 0, 0,
                                     false, false);
    // create_box received only the centre; the object's rotation reaches the box here.
    physics.set_transform(physics_box, box);
    const double h = static_cast<double>(half);
    // The ends are measured from the box's centre, so a height of 4 runs from y = -2 to y = 2.
    segment = ladder_list_add(ladder_list, physics_box, {0.0, -h, segment_offset}, {0.0, h, segment_offset},
                              climbing_orientation());
    segment->source = this;
}

void c_scene_object_ladder::release_ladder(vx_physics_scene& physics,
                                           vx_ring_array<ladder_segment*>& ladder_list)
{
    // The segment goes first because it is carried by the box. Clearing both pointers afterwards
    // lets create_ladder run again.
    if (segment != nullptr)
        (void)ladder_list_remove(ladder_list, segment, &physics);
    segment = nullptr;
    if (physics_box != nullptr)
        physics.destroy_box(physics_box);
    physics_box = nullptr;
}

void c_scene_object_ladder::set_position(vx_physics_scene& physics, const vx_vec3d& position)
{
    c_scene_object::set_position(physics, position);
    if (physics_box != nullptr)
        physics.set_transform(physics_box, box_transform());
}
