#pragma once
// c_scene_object_edit_grid: a vehicle edit area (workbench) of a tile ("edit_areas"): a box whose
// size comes from a preset or is set freely, and its world bounding box, kept up to date whenever
// the grid moves, turns or changes size.

#include "engine/core/math/geometry.h"
#include "world/objects/tile/c_scene_object_keyed.h"

#include <array>
#include <string_view>

// One grid preset: its size in metres and the developer panel's option text.
struct edit_grid_preset
{
    std::uint32_t value;
    vx_vec3 size;
    std::string_view text;
};

class c_scene_object_edit_grid final : public c_scene_object_keyed<c_scene_object_edit_grid>
{
public:
    // Presets 0 to 7; 0 ("custom") keeps `size` as stored, as does any value above 7.
    static constexpr std::array<edit_grid_preset, 8> presets{{
        {0, {0.0f, 0.0f, 0.0f}, "custom"},
        {1, {7.5f, 7.5f, 15.0f}, "small boat"},
        {2, {22.5f, 20.5f, 57.25f}, "large boat"},
        {3, {16.5f, 6.0f, 18.5f}, "small hangar"},
        {4, {36.5f, 10.0f, 35.0f}, "large hangar"},
        {5, {0.75f, 0.25f, 1.75f}, "bed"},
        {6, {36.5f, 20.5f, 36.5f}, "player base"},
        {7, {5.0f, 6.0f, 25.0f}, "train"},
    }};
    // The panel's option order of the preset row.
    static constexpr std::array<std::uint32_t, 8> preset_option_order{1, 2, 3, 4, 5, 6, 7, 0};

    c_scene_object_edit_grid* as_edit_grid() override { return this; }

    static std::span<const tile_key<c_scene_object_edit_grid>> tile_keys();

    // Width, height, length in metres.
    vx_vec3 size;
    bool is_static = false;
    bool is_invisible_vehicle = false;
    vx_string default_vehicle;
    std::uint32_t spawned_static_vehicle_id = 0;
    // Not in the file: the grid's second name (the vehicle last spawned on it), filled by the
    // vehicle code.
    vx_string vehicle_name;
    std::uint32_t grid_size = 0;
    // Not in the file: the world box that encloses the grid.
    vx_aabbd bounds;

    // Both key paths read or write the keys, then recompute the bounds. A size component that is
    // not a finite number reads as 0.
    void sync_tile_xml(vx_xml_document& document, vx_xml_node* node) override
    {
        c_scene_object_keyed::sync_tile_xml(document, node);
        after_keys();
    }
    void serialise_xml(vx_archive& archive, vx_xml_node* node) override
    {
        c_scene_object_keyed::serialise_xml(archive, node);
        after_keys();
    }

    void set_position(vx_physics_scene& physics, const vx_vec3d& position) override
    {
        c_scene_object::set_position(physics, position);
        update_bounds();
    }
    void set_rotation(vx_physics_scene& physics, const vx_mat3& rotation) override
    {
        c_scene_object::set_rotation(physics, rotation);
        update_bounds();
    }
    // Each component to the nearest quarter metre, then the bounds. Not all finite: ignored.
    void set_size(float x, float y, float z) override;
    void get_size(float& x, float& y, float& z) const override
    {
        x = size.x;
        y = size.y;
        z = size.z;
    }

    // The first "size" row: custom size (grid_size 0), then set_size.
    void set_size_typed(float x, float y, float z)
    {
        grid_size = 0;
        set_size(x, y, z);
    }
    // The preset row: stores the value, then the bounds.
    void set_grid_size(std::uint32_t value)
    {
        grid_size = value;
        update_bounds();
    }

    // A preset (1 to 7) replaces `size`; then `bounds` encloses the box of `size` centred on the
    // grid, placed by its transform.
    void update_bounds();

private:
    void after_keys();
};
