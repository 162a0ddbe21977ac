#pragma once
// c_scene_object_ladder: a ladder of a tile ("ladders"). Placed, it stands on a thin static box of
// the physics scene and adds one segment, carried by that box, to the world's ladder list.

#include "vehicle/geometry/ladder_segment.h"
#include "world/objects/tile/c_scene_object_keyed.h"

class vx_physics_scene_object_box;

class c_scene_object_ladder final : public c_scene_object_keyed<c_scene_object_ladder>
{
public:
    // The box's half width and half depth, and how far in front of the box the segment runs.
    static constexpr float half_width = 0.375f;
    static constexpr float half_depth = 0.125f;
    static constexpr double segment_offset = 0.5;
    // The tallest ladder, for file values and the developer panel alike; the panel's shortest.
    static constexpr float max_height = 100.0f;
    static constexpr float min_panel_height = 1.0f;

    c_scene_object_ladder* as_ladder() override { return this; }

    static std::span<const tile_key<c_scene_object_ladder>> tile_keys();

    // The keys; a height read is made finite and kept within 0 to 100 m.
    void sync_tile_xml(vx_xml_document& document, vx_xml_node* node) override;
    void serialise_xml(vx_archive& archive, vx_xml_node* node) override;

    // A height from a file: not finite reads 0, then 0 to 100 m.
    [[nodiscard]] static float file_height(float value);
    // A height typed into the panel: 1 to 100 m (not finite: 1).
    [[nodiscard]] static float panel_height(float value);
    // The panel's "height" row: stores the clamped value in `height` and the segment's reach; the
    // box and the ends keep their size until the ladder is made again.
    void set_panel_height(float value);

    // Makes the box (standing on the object's origin, `height` tall) and the segment (in the box's
    // frame, 0.5 m in front of it). Nothing when the ladder was made already.
    void create_ladder(vx_physics_scene& physics, vx_ring_array<ladder_segment*>& ladder_list);
    // Takes the segment out of the list (its climbers leave first) and queues the box's
    // destruction; each once.
    void release_ladder(vx_physics_scene& physics, vx_ring_array<ladder_segment*>& ladder_list);

    // The translation, and the box moves as `create_ladder` placed it; a rotation does not move it.
    void set_position(vx_physics_scene& physics, const vx_vec3d& position) override;

    // The segment's climbing orientation in the box's frame: a quarter turn about x.
    [[nodiscard]] static vx_mat3 climbing_orientation();

    ladder_segment* segment = nullptr;
    vx_physics_scene_object_box* physics_box = nullptr;
    float height = 1.0f;
    // Not in the file: set when a height read was not a number or outside 0 to 100 m (the tile
    // names such ladders in its warnings).
    bool height_clamped = false;

private:
    // A height just read: kept within range, and noted when it was not.
    void take_read_height();
    // The box's transform: the object's, its translation moved to the box's centre.
    [[nodiscard]] vx_mat4d box_transform() const;
};
