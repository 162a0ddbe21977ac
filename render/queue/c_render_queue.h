#pragma once
// c_render_queue: one view's frame of draw lists. The scene collector and the editors fill a
// fresh queue through the add operations, the view culling marks entries visible, the frame
// pipeline draws the lists, and the queue is then destroyed whole.
//
// Every position that enters the queue is its world value plus `origin` (the camera position
// rounded to whole kilometres, negated), and every transform is narrowed to single precision after
// that shift, so what is near the camera stays small. Sort distances are taken from the unshifted
// world values. No GL call here: the queue is plain data.
//
// Used by one thread at a time; an owner that fills it elsewhere hands it over whole.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "render/queue/render_camera_record.h"
#include "render/queue/render_frame_parameters.h"
#include "render/queue/render_queue_entries.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <tuple>
#include <utility>

class vx_camera_perspective;

class c_render_queue : public render_queue_entries, public render_frame_parameters
{
public:
    static constexpr std::size_t list_count = 48;
    // Matrices of a bone palette at most.
    static constexpr std::uint32_t bone_limit = 64;

    // construct().
    c_render_queue();
    // destroy().
    ~c_render_queue();
    c_render_queue(const c_render_queue&) = delete;
    c_render_queue& operator=(const c_render_queue&) = delete;

    // Empty: origin zero, every list without storage, the camera record initialised and the frame
    // parameters at their defaults. Whatever the queue held is freed first.
    void construct();
    // Frees the lists from the last to the first (the skinned entries' palettes with them).
    void destroy();
    // As construct(), but every list keeps its block: an owner that keeps one queue from frame to
    // frame allocates only when a list outgrows its largest fill (and for the skinned palettes).
    void reset();
    [[nodiscard]] vx_vec3d& get_origin(vx_vec3d& out) const;
    // Sorts glass_meshes, then additive_meshes, by ascending sort distance (each only with more
    // than one entry).
    void sort_transparent();

    // ---- camera-relative conversion
    // The transform with the origin added to its translation, in single precision.
    [[nodiscard]] vx_mat4 relative_transform(const vx_mat4d& transform) const
    {
        vx_mat4 out;
        for (int i = 0; i < 16; ++i)
        {
            out.m[i] = static_cast<float>(transform.m[i]);
        }
        out.m[12] = static_cast<float>(transform.m[12] + origin.x);
        out.m[13] = static_cast<float>(transform.m[13] + origin.y);
        out.m[14] = static_cast<float>(transform.m[14] + origin.z);
        return out;
    }
    // The box with the origin added to both corners, still in double precision.
    [[nodiscard]] vx_aabbd relative_box(const vx_aabbd& box) const;
    [[nodiscard]] vx_vec3 relative_point(const vx_vec3d& point) const;
    // Squared distance from the view point to the translation of the world (unshifted) transform.
    [[nodiscard]] static float sort_distance(const vx_vec3d& view_point, const vx_mat4d& transform);

    // ---- mesh and depth entries (a single override colour fills the first of the three)
    void add_opaque_mesh(const c_resource_handle* geometry, std::uint32_t index_start,
                         std::uint32_t index_count, const vx_mat4d& transform, const vx_mat4d& transform_prev,
                         const vx_aabbd& box, float light_factor, const render_override_colors& colors,
                         bool is_preview, bool is_force_color, bool decal, bool cull_front,
                         bool is_disable_color_replace);
    void add_opaque_mesh_late(const c_resource_handle* geometry, std::uint32_t index_start,
                              std::uint32_t index_count, const vx_mat4d& transform,
                              const vx_mat4d& transform_prev, const vx_aabbd& box, float light_factor,
                              const render_override_colors& colors, bool cull_front,
                              bool is_disable_color_replace);
    // Light factor 1, decal 1.
    void add_damaged_mesh(const c_resource_handle* geometry, std::uint32_t index_start,
                          std::uint32_t index_count, const vx_mat4d& transform,
                          const vx_mat4d& transform_prev, const vx_aabbd& box, bool cull_front);
    // No box stored.
    void add_animated_vertex_mesh(const c_resource_handle* geometry, std::uint32_t index_start,
                                  std::uint32_t index_count, const vx_mat4d& transform,
                                  const vx_mat4d& transform_prev, float light_factor, render_rgba8 color,
                                  bool cull_front);
    // The whole geometry, no box.
    void add_sky_mesh(const c_resource_handle* geometry, const vx_mat4d& transform,
                      const vx_mat4d& transform_prev, float light_factor, render_rgba8 color);
    void add_glass_mesh(const vx_vec3d& view_point, const c_resource_handle* geometry,
                        std::uint32_t index_start, std::uint32_t index_count, const vx_mat4d& transform,
                        const vx_mat4d& transform_prev, const vx_aabbd& box, float light_factor,
                        render_rgba8 color, bool cull_front);
    void add_additive_mesh(const vx_vec3d& view_point, const c_resource_handle* geometry,
                           std::uint32_t index_start, std::uint32_t index_count, const vx_mat4d& transform,
                           const vx_mat4d& transform_prev, const vx_aabbd& box, float light_factor,
                           render_rgba8 color, float intensity, bool cull_front, bool is_force_color);
    void add_lava_mesh(const vx_vec3d& view_point, const c_resource_handle* geometry,
                       const vx_mat4d& transform, const vx_mat4d& transform_prev, const vx_aabbd& box,
                       float light_factor, render_rgba8 color, float intensity);
    void add_opaque_dither_mesh(const c_resource_handle* geometry, const vx_mat4d& transform,
                                const vx_mat4d& transform_prev, const vx_aabbd& box, float light_factor,
                                render_rgba8 color, float dither_opacity);
    void add_opaque_clip_mesh(const c_resource_handle* geometry, std::uint32_t index_start,
                              std::uint32_t index_count, const vx_mat4d& transform,
                              const vx_mat4d& transform_prev, const vx_aabbd& box, float light_factor,
                              render_rgba8 color, bool is_preview, bool is_force_color, bool decal,
                              const render_clip_plane& clip_plane, bool cull_front,
                              bool is_disable_color_replace);
    void add_glass_clip_mesh(const vx_vec3d& view_point, const c_resource_handle* geometry,
                             std::uint32_t index_start, std::uint32_t index_count, const vx_mat4d& transform,
                             const vx_mat4d& transform_prev, const vx_aabbd& box, float light_factor,
                             render_rgba8 color, const render_clip_plane& clip_plane, bool cull_front);
    void add_additive_clip_mesh(const vx_vec3d& view_point, const c_resource_handle* geometry,
                                std::uint32_t index_start, std::uint32_t index_count,
                                const vx_mat4d& transform, const vx_mat4d& transform_prev,
                                const vx_aabbd& box, float light_factor, render_rgba8 color, float intensity,
                                const render_clip_plane& clip_plane, bool cull_front, bool is_force_color);
    // The skinned adds copy the first bone_count matrices of the skinning scratch array and of the
    // caller's previous palette; bone_count is held to 64 and to the palette's length (logged).
    void add_opaque_anim_mesh(const c_resource_handle* geometry, const vx_mat4d& transform,
                              const vx_mat4d& transform_prev, const vx_aabbd& box, float light_factor,
                              render_rgba8 color, bool is_force_color, std::span<const vx_mat4> palette_prev,
                              std::uint32_t bone_count, std::int32_t bone_clip_index, float bone_clip_weight);
    void add_glass_anim_mesh(const vx_vec3d& view_point, const c_resource_handle* geometry,
                             const vx_mat4d& transform, const vx_mat4d& transform_prev, const vx_aabbd& box,
                             float light_factor, std::span<const vx_mat4> palette_prev,
                             std::uint32_t bone_count, render_rgba8 color, std::int32_t bone_clip_index,
                             float bone_clip_weight);
    // No box stored.
    void add_additive_anim_mesh(const c_resource_handle* geometry, const vx_mat4d& transform,
                                const vx_mat4d& transform_prev, float light_factor, render_rgba8 color,
                                bool is_force_color, std::span<const vx_mat4> palette_prev,
                                std::uint32_t bone_count, float intensity, std::int32_t bone_clip_index,
                                float bone_clip_weight);
    // A kind outside 0..2 or a negative lod adds nothing (logged); a lod above 2 becomes 2.
    void add_foliage_instances(std::int32_t kind, std::int32_t lod, bool is_static,
                               const c_resource_handle* instances, std::uint32_t instance_count,
                               const vx_mat4d& transform, const vx_mat4d& transform_prev, const vx_aabbd& box,
                               float light_factor, render_rgba8 color);
    void add_shadow_caster(const c_resource_handle* geometry, std::uint32_t index_start,
                           std::uint32_t index_count, const vx_mat4d& transform,
                           const vx_mat4d& transform_prev, const vx_aabbd& box, bool cull_front,
                           bool transparent);
    // As add_foliage_instances for kind and lod.
    void add_shadow_caster_instanced(std::int32_t kind, std::int32_t lod, const c_resource_handle* instances,
                                     std::uint32_t instance_count, const vx_mat4d& transform,
                                     const vx_mat4d& transform_prev, const vx_aabbd& box);
    // The palette is the skinning scratch array's first bone_count (at most 64) matrices.
    void add_shadow_caster_skinned(const c_resource_handle* geometry, const vx_mat4d& transform,
                                   const vx_mat4d& transform_prev, const vx_aabbd& box,
                                   std::uint32_t bone_count, bool transparent);
    void add_stencil_volume(const c_resource_handle* geometry, const vx_mat4d& transform,
                            const vx_mat4d& transform_prev, const vx_aabbd& box);
    void add_stencil_only_volume(const c_resource_handle* geometry, const vx_mat4d& transform,
                                 const vx_mat4d& transform_prev, const vx_aabbd& box);
    // The box shifted, then its maximum y replaced by the height (not shifted).
    void add_height_volume(const c_resource_handle* geometry, const vx_mat4d& transform,
                           const vx_mat4d& transform_prev, const vx_aabbd& box, float height);

    // ---- particle, effect, light and overlay entries
    void add_foam_particle_batch(const c_resource_handle* geometry, std::uint32_t index_count,
                                 const vx_mat4d& transform);
    void add_depth_particle_batch(const c_resource_handle* geometry, std::uint32_t index_count,
                                  const vx_mat4d& transform);
    void add_smoke_particle_batch(const c_resource_handle* geometry, std::uint32_t index_count,
                                  const vx_mat4d& transform);
    void add_bubble_particle_batch(const c_resource_handle* geometry, std::uint32_t index_count,
                                   const vx_mat4d& transform, render_rgba8 color);
    void add_fire_particle_batch(const c_resource_handle* geometry, std::uint32_t index_count,
                                 const vx_mat4d& transform);
    void add_flare_particle_batch(const c_resource_handle* geometry, std::uint32_t index_count,
                                  const vx_mat4d& transform);
    void add_weather_particles(const c_resource_handle* geometry, std::uint32_t index_count,
                               const vx_mat4d& transform, float value);
    void add_weather_particles_flagged(const c_resource_handle* geometry, std::uint32_t index_count,
                                       const vx_mat4d& transform);
    void add_rain_splashes(const c_resource_handle* geometry, std::uint32_t index_count,
                           const vx_mat4d& transform);
    void add_stars(const c_resource_handle* geometry, const vx_mat4d& transform, float value);
    void add_wind_lines(const c_resource_handle* texture, const c_resource_handle* geometry,
                        std::uint32_t index_count);
    void add_additive_textured_mesh(const c_resource_handle* geometry, const c_resource_handle* texture,
                                    const vx_mat4d& transform, const vx_vec3& color);
    void add_basic_textured_mesh(const c_resource_handle* geometry, const c_resource_handle* texture,
                                 const vx_mat4d& transform, const vx_vec3& color);
    void add_water_surface(const c_resource_handle* geometry, const vx_mat4d& transform, const vx_aabbd& box,
                           std::uint32_t lod);
    // The previous transform comes first.
    void add_smoke_mesh(const c_resource_handle* geometry, const vx_mat4d& transform_prev,
                        const vx_mat4d& transform, render_rgba8 color);
    void add_volcanic_ash(const c_resource_handle* texture, const c_resource_handle* geometry,
                          const vx_mat4d& transform, const vx_aabbd& box, float value_prev, float value,
                          const vx_vec3d& point_a, const vx_vec3d& point_b, float material_value_0,
                          float material_value_1);
    void add_tornado(const c_resource_handle* geometry, const vx_vec3d& point_a, const vx_vec3d& point_b,
                     float value, float value_2, render_rgba8 color, const vx_aabbd& box);
    void add_shockwave(const vx_vec3d& position, const vx_vec3d& position_prev, float value, float value_2);
    void add_fish_mesh(const c_resource_handle* geometry, const vx_mat4d& transform,
                       const vx_mat4d& transform_prev, const vx_aabbd& box,
                       const std::array<float, 4>& material_values);
    void add_fish_additive_mesh(const c_resource_handle* geometry, const vx_mat4d& transform,
                                const vx_mat4d& transform_prev, const vx_aabbd& box,
                                const std::array<float, 4>& material_values);
    // The local transform is narrowed without the origin.
    void add_monitor_screen(const vx_mat4d& transform, const vx_mat4d& transform_prev,
                            const vx_mat4d& local_transform, const c_resource_handle* texture,
                            const c_resource_handle* texture_2, bool flag, bool cull_front, float value);
    void add_omni_light(const vx_vec3d& position, const vx_vec3d& position_prev, const vx_vec3& color,
                        float radius, bool flag, float material_value_0, float material_value_1, bool flare);
    // Nothing without a shadow target.
    void add_spot_light(const vx_vec3d& position, const vx_vec3& direction,
                        const vx_camera_perspective& light_camera, const vx_mat4d& transform,
                        const vx_mat4d& transform_prev, const vx_aabbd& box, const vx_mat4& light_matrix,
                        const vx_vec3& color, float range, float angle, const c_resource_handle* ies_texture,
                        const c_resource_handle* shadow_target, bool volumetric);
    // The ends lie length / 2 either way along the transform's z axis.
    void add_tube_light(const vx_mat4d& transform, float length, float radius, const vx_vec3& color);
    void add_heat_source(const vx_vec3d& position, float radius);
    // World positions kept in double precision, not shifted.
    void add_name_plate(std::int32_t peer_id, const vx_vec3d& position, const vx_vec3d& position_prev,
                        bool flag);

    // Entries per list, in table order.
    [[nodiscard]] std::array<std::uint32_t, list_count> list_sizes() const;

    // The camera-relative offset: the camera position rounded to whole kilometres, negated.
    vx_vec3d origin;

    vx_ring_array<mesh_entry> sky_meshes;
    vx_ring_array<particle_batch_entry> foam_particle_batches;
    vx_ring_array<particle_batch_entry> depth_particle_batches;
    vx_ring_array<particle_batch_entry> smoke_particle_batches;
    vx_ring_array<particle_batch_entry> bubble_particle_batches;
    vx_ring_array<particle_batch_entry> fire_particle_batches;
    vx_ring_array<particle_batch_entry> flare_particle_batches;
    vx_ring_array<sprite_entry> weather_particles;
    vx_ring_array<sprite_entry> rain_splashes;
    vx_ring_array<foliage_entry> foliage_instances;
    vx_ring_array<foliage_entry> foliage_instances_static;
    vx_ring_array<mesh_entry> opaque_meshes;
    vx_ring_array<dither_mesh_entry> opaque_dither_meshes;
    vx_ring_array<clip_mesh_entry> opaque_clip_meshes;
    vx_ring_array<mesh_entry> opaque_meshes_late;
    vx_ring_array<mesh_entry> damaged_meshes;
    vx_ring_array<skinned_mesh_entry> opaque_anim_meshes;
    vx_ring_array<skinned_mesh_entry> additive_anim_meshes;
    vx_ring_array<mesh_entry> animated_vertex_meshes;
    vx_ring_array<mesh_entry> glass_meshes;
    vx_ring_array<skinned_mesh_entry> glass_anim_meshes;
    vx_ring_array<mesh_entry> additive_meshes;
    vx_ring_array<mesh_entry> lava_meshes;
    vx_ring_array<clip_mesh_entry> glass_clip_meshes;
    vx_ring_array<clip_mesh_entry> additive_clip_meshes;
    vx_ring_array<textured_entry> additive_textured_meshes;
    vx_ring_array<textured_entry> basic_textured_meshes;
    vx_ring_array<depth_entry> shadow_casters;
    vx_ring_array<instanced_depth_entry> shadow_casters_instanced;
    vx_ring_array<skinned_depth_entry> shadow_casters_skinned;
    vx_ring_array<depth_entry> stencil_volumes;
    vx_ring_array<depth_entry> stencil_only_volumes;
    vx_ring_array<depth_entry> height_volumes;
    vx_ring_array<water_surface_entry> water_surfaces;
    vx_ring_array<wind_line_entry> wind_lines;
    vx_ring_array<sprite_entry> stars;
    vx_ring_array<monitor_entry> monitor_screens;
    vx_ring_array<shockwave_entry> shockwaves;
    vx_ring_array<tornado_entry> tornadoes;
    vx_ring_array<ash_entry> volcanic_ash;
    vx_ring_array<fish_entry> fish_meshes;
    vx_ring_array<fish_entry> fish_additive_meshes;
    vx_ring_array<smoke_entry> smoke_meshes;
    vx_ring_array<omni_light_entry> omni_lights;
    vx_ring_array<spot_light_entry> spot_lights;
    vx_ring_array<tube_light_entry> tube_lights;
    vx_ring_array<heat_source_entry> heat_sources;
    vx_ring_array<name_plate_entry> name_plates;

    render_camera_record camera;

private:
    // The 48 lists in table order.
    auto lists()
    {
        return std::tie(
            sky_meshes, foam_particle_batches, depth_particle_batches, smoke_particle_batches,
            bubble_particle_batches, fire_particle_batches, flare_particle_batches, weather_particles,
            rain_splashes, foliage_instances, foliage_instances_static, opaque_meshes, opaque_dither_meshes,
            opaque_clip_meshes, opaque_meshes_late, damaged_meshes, opaque_anim_meshes, additive_anim_meshes,
            animated_vertex_meshes, glass_meshes, glass_anim_meshes, additive_meshes, lava_meshes,
            glass_clip_meshes, additive_clip_meshes, additive_textured_meshes, basic_textured_meshes,
            shadow_casters, shadow_casters_instanced, shadow_casters_skinned, stencil_volumes,
            stencil_only_volumes, height_volumes, water_surfaces, wind_lines, stars, monitor_screens,
            shockwaves, tornadoes, volcanic_ash, fish_meshes, fish_additive_meshes, smoke_meshes, omni_lights,
            spot_lights, tube_lights, heat_sources, name_plates);
    }
    auto lists() const { return const_cast<c_render_queue*>(this)->lists(); }

    // The entry's index range, transforms and box, camera-relative.
    template <typename Entry>
    void place(Entry& entry, const vx_mat4d& transform, const vx_mat4d& transform_prev,
               const vx_aabbd& box) const
    {
        entry.transform = relative_transform(transform);
        entry.transform_prev = relative_transform(transform_prev);
        entry.bounds = relative_box(box);
    }
    // The palette length an add may copy: bone_count held to 64 and to `available` (logged).
    static std::uint32_t palette_length(std::uint32_t bone_count, std::size_t available);
    // The skinned mesh's head and its two palettes.
    skinned_mesh_entry& add_skinned(vx_ring_array<skinned_mesh_entry>& list,
                                    const c_resource_handle* geometry, const vx_mat4d& transform,
                                    const vx_mat4d& transform_prev, float light_factor, render_rgba8 color,
                                    std::span<const vx_mat4> palette_prev, std::uint32_t bone_count,
                                    std::int32_t bone_clip_index, float bone_clip_weight);
    // False (logged) for a kind outside 0..2 or a negative lod.
    static bool instance_kind_valid(std::int32_t kind, std::int32_t lod);
    void add_particle_batch(vx_ring_array<particle_batch_entry>& list, const c_resource_handle* geometry,
                            std::uint32_t index_count, const vx_mat4d& transform);
    void add_textured(vx_ring_array<textured_entry>& list, const c_resource_handle* geometry,
                      const c_resource_handle* texture, const vx_mat4d& transform, const vx_vec3& color);
    void add_fish(vx_ring_array<fish_entry>& list, const c_resource_handle* geometry,
                  const vx_mat4d& transform, const vx_mat4d& transform_prev, const vx_aabbd& box,
                  const std::array<float, 4>& material_values);
    void add_volume(vx_ring_array<depth_entry>& list, const c_resource_handle* geometry,
                    const vx_mat4d& transform, const vx_mat4d& transform_prev, const vx_aabbd& box);
};

// Sorts the entries at positions first..last of the list by ascending sort distance (float order;
// equal keys in either order). Positions count from the list's front.
void render_queue_sort(vx_ring_array<c_render_queue::mesh_entry>& list, std::uint32_t first,
                       std::uint32_t last);
