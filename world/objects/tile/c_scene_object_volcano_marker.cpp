/*
 * Fills a property panel with one row per editable field of the marker. A row gets the field's
 * address and a setter without captures; the marker itself travels as the user pointer, which the
 * setter casts back. Edits pass through these setters, which keep the old value when a number is
 * not finite or a height map name is refused.
 */
#include "world/objects/tile/c_scene_object_volcano_marker.h"

#include "world/objects/properties/c_properties_panel.h"
#include "world/objects/tile/volcano_heightmap_name.h"

#include <cmath>
#include <string>

namespace
{

c_scene_object_volcano_marker& marker_of(void* user)
{
    return *static_cast<c_scene_object_volcano_marker*>(user);
}

// NaN and both infinities leave the field as it was.
void set_finite(float& field, float value)
{
    if (std::isfinite(value))
        field = value;
}

} // namespace

void c_scene_object_volcano_marker::build_property_panel(c_properties_panel& panel)
{
    panel.add_f32(
        vx_string("radius"), &radius, [](void* user, float v) { set_finite(marker_of(user).radius, v); },
        this);
    panel.add_f32(
        vx_string("height"), &height, [](void* user, float v) { set_finite(marker_of(user).height, v); },
        this);
    panel.add_string(
        vx_string("heightmap filename"), &heightmap_filename,
        [](void* user, const vx_string& text)
        {
            // Lowering comes before the check because the folder and extension tests are
            // case-sensitive: "Graphics/Cone.TXTR" matches them only as "graphics/cone.txtr".
            // Empty text skips the check, so the name can be cleared.
            std::string lower(text.view());
            for (char& c : lower)
            {
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
            }
            // A name the volcano would refuse is not taken.
            if (lower.empty() || volcano_heightmap_name_usable(lower))
                marker_of(user).heightmap_filename = vx_string(std::string_view(lower));
        },
        this);
    panel.add_xyz(
        vx_string("heightmap_size"), &heightmap_size,
        [](void* user, float x, float y, float z)
        {
            // One bad component drops the whole edit, so a vector is not half updated.
            if (std::isfinite(x) && std::isfinite(y) && std::isfinite(z))
                marker_of(user).heightmap_size = {x, y, z};
        },
        this);
    panel.add_f32(
        vx_string("eruption_radius"), &eruption_radius,
        [](void* user, float v) { set_finite(marker_of(user).eruption_radius, v); }, this);
    panel.add_u32(
        vx_string("particle_effect"), &particle_effect,
        [](void* user, std::uint32_t v) { marker_of(user).particle_effect = v; }, this);
    panel.add_xyz(
        vx_string("particle_offset"), &particle_offset,
        [](void* user, float x, float y, float z)
        {
            if (std::isfinite(x) && std::isfinite(y) && std::isfinite(z))
                marker_of(user).particle_offset = {x, y, z};
        },
        this);
    panel.add_f32(
        vx_string("particle_radius"), &particle_radius,
        [](void* user, float v) { set_finite(marker_of(user).particle_radius, v); }, this);
}
