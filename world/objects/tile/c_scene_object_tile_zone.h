#pragma once
// c_scene_object_tile_zone: a box of a tile that marks a region ("mission_zones"): an indoor area
// for sound reverb, a delivery, vehicle or character mission area, or a heated area.

#include "engine/core/math/geometry.h"
#include "engine/core/vx_shared_ptr.h"
#include "world/environment/world_heat_source.h"
#include "world/objects/tile/c_scene_object_keyed.h"

class c_scene_object_tile_zone final : public c_scene_object_keyed<c_scene_object_tile_zone>
{
public:
    static constexpr std::uint32_t zone_audio_indoor = 0;
    static constexpr std::uint32_t zone_heater = 4;

    c_scene_object_tile_zone* as_tile_zone() override { return this; }

    static std::span<const tile_key<c_scene_object_tile_zone>> tile_keys();

    // The keys (vectors that are not finite read 0), then update_bounds.
    void sync_tile_xml(vx_xml_document& document, vx_xml_node* node) override;
    void serialise_xml(vx_archive& archive, vx_xml_node* node) override;

    // The inner box (-size/2 to +size/2), the outer box (outer_offset -/+ size/2 * outer_scale) and
    // the inverse of the transform. A transform that cannot be inverted leaves the identity there
    // and both boxes empty.
    void update_bounds();

    void set_size(float x, float y, float z) override;
    void get_size(float& x, float& y, float& z) const override;
    void set_position(vx_physics_scene& physics, const vx_vec3d& position) override;
    void set_rotation(vx_physics_scene& physics, const vx_mat3& rotation) override;

    // The parent link, then the purchase link (a zone has no purchase point rule).
    void create_runtime(scene_platform_context* platform, c_resource_manager_deferred* resources,
                        c_scene_object_container& container) override;

    // A heater zone without a source takes one from `add_source` (the world layers' add_heat_source)
    // and makes it a box of its transform and size at strength 1. A transform that cannot be
    // inverted makes no source. Returns whether a source was added.
    template <typename AddSource>
    bool register_heater(AddSource&& add_source)
    {
        if (zone_type != zone_heater || heat_source || !has_usable_transform())
            return false;
        heat_source = add_source();
        if (!heat_source)
            return false;
        shape_heat_source();
        return true;
    }

    // True when the transform is finite and invertible.
    [[nodiscard]] bool has_usable_transform() const;

    vx_vec3 size;
    vx_vec3 outer_scale;
    vx_vec3 outer_offset;
    std::uint32_t zone_type = 0;
    float audio_reverb_gain = 0.0f;
    float audio_reverb_amount = 0.0f;
    // Not in the file: derived by update_bounds.
    vx_mat4d inverse_transform;
    vx_aabbd inner_bounds;
    vx_aabbd outer_bounds;
    // A heater's source in the world layers, released with the zone.
    vx_shared_ptr<world_heat_source> heat_source;

private:
    void shape_heat_source();
};
