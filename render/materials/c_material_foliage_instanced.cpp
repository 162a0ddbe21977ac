/*
 * Draws foliage in instanced batches with one program whose wind animation is switched at init by
 * a vertex define. bind uploads the view-projections and, for the moving variant, the wind state
 * in uniforms 9 to 13. draw uploads the per-batch uniforms 3 to 8, describes the geometry and
 * instance buffer in a record and hands that to draw_instanced_batches. It relies on a preceding
 * bind that succeeded.
 */
#include "render/materials/c_material_foliage_instanced.h"

#include "engine/platform/gpu/instanced_batches.h"

namespace
{
// Turns an unregistered handle into -1, the location OpenGL uses for an attribute that is not
// there, so draw can fill its record without null tests.
gl_int location_of(const vx_program_binding* handle)
{
    return handle != nullptr ? handle->location : -1;
}
} // namespace

void c_material_foliage_instanced::init(vx_resource_manager& manager,
                                        const c_persistent_data_graphics::data& settings, bool still_variant)
{
    // Kept so that bind can tell later which define the program was given.
    still = still_variant;
    velocity_enabled = opaque_family_init(*this, manager, "foliage_instanced", attribute_names, attributes,
                                          uniform_names, uniforms, settings, {{"CLIP_PLANE", "0"}});
    // program is dereferenced here, so this has to follow opaque_family_init.
    program->add_vertex_define("WIND_ANIMATION", still_variant ? "0" : "1");
}

void c_material_foliage_instanced::bind(const vx_camera& camera, const vx_mat4& previous, const vx_mat4& next,
                                        float time_phase, float wind_intensity, const vx_vec2& wind_normal_a,
                                        const vx_vec2& wind_normal_b, float wind_blend_factor) const
{
    // The order of the two tests matters: the shared bind has to run for the still variant as
    // well, and testing still first would skip it and leave the view-projections unset.
    if (!opaque_family_bind(*this, uniforms, camera, previous, next) || still)
    {
        return;
    }
    material_upload::scalar(uniforms[9], time_phase);
    material_upload::scalar(uniforms[10], wind_intensity);
    material_upload::vec2(uniforms[11], wind_normal_a.x, wind_normal_a.y);
    material_upload::vec2(uniforms[12], wind_normal_b.x, wind_normal_b.y);
    material_upload::scalar(uniforms[13], wind_blend_factor);
}

void c_material_foliage_instanced::draw(const vx_resource_geometry& geometry, std::uint32_t first,
                                        std::uint32_t count, const vx_resource_buffer_instance& instances,
                                        std::uint64_t first_instance_byte, std::uint32_t instance_count,
                                        const vx_vec3& offset, float light_factor, std::uint32_t colour,
                                        bool preview, bool force_colour, bool disable_colour_replace) const
{
    if (!began())
    {
        return;
    }
    // The same offset also goes to draw_instanced_batches below; the w component is unused padding
    // set to 0.
    material_upload::vec4(uniforms[3], offset.x, offset.y, offset.z, 0.0f);
    material_upload::colour_word(uniforms[4], colour);
    material_upload::boolean(uniforms[5], preview);
    material_upload::boolean(uniforms[6], force_colour);
    material_upload::boolean(uniforms[7], disable_colour_replace);
    material_upload::scalar(uniforms[8], light_factor);
    instanced_geometry_record record =
        instanced_record(program->program(), location_of(attributes[0]), -1, geometry, instances);
    // A byte offset, not an instance index: the caller has already multiplied by the instance
    // size.
    record.first_instance_byte = first_instance_byte;
    record.colour_attribute = location_of(attributes[1]);
    record.normal_attribute = location_of(attributes[2]);
    draw_instanced_batches(record, first, count, instance_count, offset);
}
