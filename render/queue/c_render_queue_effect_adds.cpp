// The particle, effect, light and overlay entries' add operations.
#include "render/queue/c_render_queue.h"

#include "engine/platform/gpu/vx_camera.h"

#include "engine/core/math/vx_mat.h"

// Turns particles, effects, lights and name plates into queue entries: a call appends one entry to
// the list for its kind, then fills it in place through the reference that emplace_back returns.
// Transforms, points and boxes go through the relative_ helpers or place on the way in; a
// monitor's local transform and the name plate positions do not. Particle batches, textured meshes
// and fish each have a shared helper that takes the target list, so their public adds mostly just
// pick a list. Nothing is drawn, sorted or merged here, and a spot light without a shadow target
// is the one request that gets dropped.
void c_render_queue::add_particle_batch(vx_ring_array<particle_batch_entry>& list,
                                        const c_resource_handle* geometry, std::uint32_t index_count,
                                        const vx_mat4d& transform)
{
    // The color is not touched here, because just the bubble batches receive one, and they write
    // it after this helper returns.
    particle_batch_entry& entry = list.emplace_back();
    entry.geometry = geometry;
    entry.index_count = index_count;
    entry.transform = relative_transform(transform);
}

void c_render_queue::add_foam_particle_batch(const c_resource_handle* geometry, std::uint32_t index_count,
                                             const vx_mat4d& transform)
{
    add_particle_batch(foam_particle_batches, geometry, index_count, transform);
}

void c_render_queue::add_depth_particle_batch(const c_resource_handle* geometry, std::uint32_t index_count,
                                              const vx_mat4d& transform)
{
    add_particle_batch(depth_particle_batches, geometry, index_count, transform);
}

void c_render_queue::add_smoke_particle_batch(const c_resource_handle* geometry, std::uint32_t index_count,
                                              const vx_mat4d& transform)
{
    add_particle_batch(smoke_particle_batches, geometry, index_count, transform);
}

void c_render_queue::add_bubble_particle_batch(const c_resource_handle* geometry, std::uint32_t index_count,
                                               const vx_mat4d& transform, render_rgba8 color)
{
    add_particle_batch(bubble_particle_batches, geometry, index_count, transform);
    // back() is the entry the helper has just appended, so no other add to this list may come
    // between these two statements.
    bubble_particle_batches.back().color = color;
}

void c_render_queue::add_fire_particle_batch(const c_resource_handle* geometry, std::uint32_t index_count,
                                             const vx_mat4d& transform)
{
    add_particle_batch(fire_particle_batches, geometry, index_count, transform);
}

void c_render_queue::add_flare_particle_batch(const c_resource_handle* geometry, std::uint32_t index_count,
                                              const vx_mat4d& transform)
{
    add_particle_batch(flare_particle_batches, geometry, index_count, transform);
}

// Shares the weather_particles list with add_weather_particles_flagged, so sprites from both adds
// sit together in call order. This variant writes value and leaves flag as emplace_back made it.
void c_render_queue::add_weather_particles(const c_resource_handle* geometry, std::uint32_t index_count,
                                           const vx_mat4d& transform, float value)
{
    sprite_entry& entry = weather_particles.emplace_back();
    entry.geometry = geometry;
    entry.index_count = index_count;
    entry.transform = relative_transform(transform);
    entry.value = value;
}

void c_render_queue::add_weather_particles_flagged(const c_resource_handle* geometry,
                                                   std::uint32_t index_count, const vx_mat4d& transform)
{
    sprite_entry& entry = weather_particles.emplace_back();
    entry.geometry = geometry;
    entry.index_count = index_count;
    entry.transform = relative_transform(transform);
    // The counterpart of value in the plain weather add: a sprite from here carries flag 1 and has
    // no value passed in, so code that reads the list must not expect both to be filled.
    entry.flag = 1;
}

void c_render_queue::add_rain_splashes(const c_resource_handle* geometry, std::uint32_t index_count,
                                       const vx_mat4d& transform)
{
    sprite_entry& entry = rain_splashes.emplace_back();
    entry.geometry = geometry;
    entry.index_count = index_count;
    entry.transform = relative_transform(transform);
}

// Takes no index count, so that field of the sprite entry keeps whatever emplace_back gave it.
// Code that handles stars must not rely on a count set by the caller.
void c_render_queue::add_stars(const c_resource_handle* geometry, const vx_mat4d& transform, float value)
{
    sprite_entry& entry = stars.emplace_back();
    entry.geometry = geometry;
    entry.transform = relative_transform(transform);
    entry.value = value;
}

// Records no transform, previous transform or bounds, unlike the sprite adds above. The texture
// comes before the geometry here, and both have the same pointer type, so swapped arguments would
// still compile.
void c_render_queue::add_wind_lines(const c_resource_handle* texture, const c_resource_handle* geometry,
                                    std::uint32_t index_count)
{
    wind_line_entry& entry = wind_lines.emplace_back();
    entry.texture = texture;
    entry.geometry = geometry;
    entry.index_count = index_count;
}

// Common body of the additive and basic textured adds. It takes one transform, so callers have no
// way to pass a previous one.
void c_render_queue::add_textured(vx_ring_array<textured_entry>& list, const c_resource_handle* geometry,
                                  const c_resource_handle* texture, const vx_mat4d& transform,
                                  const vx_vec3& color)
{
    textured_entry& entry = list.emplace_back();
    entry.geometry = geometry;
    entry.texture = texture;
    entry.transform = relative_transform(transform);
    // Copies the matrix converted on the line above, so that line must run first. Current and
    // previous are then identical, and the entry describes no movement between frames.
    entry.transform_prev = entry.transform;
    entry.color = color;
}

void c_render_queue::add_additive_textured_mesh(const c_resource_handle* geometry,
                                                const c_resource_handle* texture, const vx_mat4d& transform,
                                                const vx_vec3& color)
{
    add_textured(additive_textured_meshes, geometry, texture, transform, color);
}

void c_render_queue::add_basic_textured_mesh(const c_resource_handle* geometry,
                                             const c_resource_handle* texture, const vx_mat4d& transform,
                                             const vx_vec3& color)
{
    add_textured(basic_textured_meshes, geometry, texture, transform, color);
}

// The matrix and the box are converted separately, each by its own helper, so the caller must pass
// a box that already matches the transform. The lod is stored as given, with no range check or
// cap.
void c_render_queue::add_water_surface(const c_resource_handle* geometry, const vx_mat4d& transform,
                                       const vx_aabbd& box, std::uint32_t lod)
{
    water_surface_entry& entry = water_surfaces.emplace_back();
    entry.geometry = geometry;
    entry.transform = relative_transform(transform);
    entry.bounds = relative_box(box);
    entry.lod = lod;
}

// The previous transform comes first in this parameter list, while the fish and monitor adds take
// the current one first. Both have the same type, so a swap compiles and would silently reverse
// the motion.
void c_render_queue::add_smoke_mesh(const c_resource_handle* geometry, const vx_mat4d& transform_prev,
                                    const vx_mat4d& transform, render_rgba8 color)
{
    smoke_entry& entry = smoke_meshes.emplace_back();
    entry.geometry = geometry;
    entry.transform = relative_transform(transform);
    entry.transform_prev = relative_transform(transform_prev);
    entry.color = color;
}

// As with the smoke mesh, the older value precedes the newer one in the parameters. The two points
// are positions and need relative_point, so that they end up in the same space as the converted
// transform and bounds.
void c_render_queue::add_volcanic_ash(const c_resource_handle* texture, const c_resource_handle* geometry,
                                      const vx_mat4d& transform, const vx_aabbd& box, float value_prev,
                                      float value, const vx_vec3d& point_a, const vx_vec3d& point_b,
                                      float material_value_0, float material_value_1)
{
    ash_entry& entry = volcanic_ash.emplace_back();
    entry.texture = texture;
    entry.geometry = geometry;
    entry.transform = relative_transform(transform);
    entry.bounds = relative_box(box);
    entry.value_prev = value_prev;
    entry.value = value;
    entry.point_a = relative_point(point_a);
    entry.point_b = relative_point(point_b);
    // Packs the two loose floats in order, so material_value_0 becomes element 0 and
    // material_value_1 element 1.
    entry.material_values = {material_value_0, material_value_1};
}

// Has no transform: the two points and the box are all that place the tornado. Each is converted
// on its own, so the caller must keep them consistent with one another.
void c_render_queue::add_tornado(const c_resource_handle* geometry, const vx_vec3d& point_a,
                                 const vx_vec3d& point_b, float value, float value_2, render_rgba8 color,
                                 const vx_aabbd& box)
{
    tornado_entry& entry = tornadoes.emplace_back();
    entry.geometry = geometry;
    entry.point_a = relative_point(point_a);
    entry.point_b = relative_point(point_b);
    entry.value = value;
    entry.value_2 = value_2;
    entry.color = color;
    entry.bounds = relative_box(box);
}

// The only effect here besides heat sources that is queued without geometry or a box. Both
// positions pass through the same helper, so their difference still reflects the movement between
// frames.
void c_render_queue::add_shockwave(const vx_vec3d& position, const vx_vec3d& position_prev, float value,
                                   float value_2)
{
    shockwave_entry& entry = shockwaves.emplace_back();
    entry.position = relative_point(position);
    entry.position_prev = relative_point(position_prev);
    entry.value = value;
    entry.value_2 = value_2;
}

// Common body of the two fish adds, which differ just in the list they pass. The four material
// values are stored as one array, without being interpreted here.
void c_render_queue::add_fish(vx_ring_array<fish_entry>& list, const c_resource_handle* geometry,
                              const vx_mat4d& transform, const vx_mat4d& transform_prev, const vx_aabbd& box,
                              const std::array<float, 4>& material_values)
{
    fish_entry& entry = list.emplace_back();
    entry.geometry = geometry;
    // Hands both transforms and the box to place in one call, where the smoke and ash adds convert
    // their parts one by one.
    place(entry, transform, transform_prev, box);
    entry.material_values = material_values;
}

void c_render_queue::add_fish_mesh(const c_resource_handle* geometry, const vx_mat4d& transform,
                                   const vx_mat4d& transform_prev, const vx_aabbd& box,
                                   const std::array<float, 4>& material_values)
{
    add_fish(fish_meshes, geometry, transform, transform_prev, box, material_values);
}

void c_render_queue::add_fish_additive_mesh(const c_resource_handle* geometry, const vx_mat4d& transform,
                                            const vx_mat4d& transform_prev, const vx_aabbd& box,
                                            const std::array<float, 4>& material_values)
{
    add_fish(fish_additive_meshes, geometry, transform, transform_prev, box, material_values);
}

// Takes no geometry, only transforms and two textures. The textures are adjacent parameters of one
// type, as are the two bools, so argument order matters at the call site.
void c_render_queue::add_monitor_screen(const vx_mat4d& transform, const vx_mat4d& transform_prev,
                                        const vx_mat4d& local_transform, const c_resource_handle* texture,
                                        const c_resource_handle* texture_2, bool flag, bool cull_front,
                                        float value)
{
    monitor_entry& entry = monitor_screens.emplace_back();
    entry.transform = relative_transform(transform);
    entry.transform_prev = relative_transform(transform_prev);
    // This matrix is only converted to the vx_mat4 type and skips relative_transform. It is local
    // rather than placed in the world, so shifting its translation as well would move the screen
    // twice.
    entry.local_transform = vx_mat4_from_mat4d(local_transform);
    entry.texture = texture;
    entry.texture_2 = texture_2;
    entry.flag = flag;
    entry.cull_front = cull_front;
    entry.value = value;
}

// The light's two positions are converted, while color and radius are stored as given. No box is
// taken, so position and radius are the only extent the entry has.
void c_render_queue::add_omni_light(const vx_vec3d& position, const vx_vec3d& position_prev,
                                    const vx_vec3& color, float radius, bool flag, float material_value_0,
                                    float material_value_1, bool flare)
{
    omni_light_entry& entry = omni_lights.emplace_back();
    entry.position = relative_point(position);
    entry.position_prev = relative_point(position_prev);
    entry.color = color;
    entry.radius = radius;
    entry.flag = flag;
    entry.material_values = {material_value_0, material_value_1};
    entry.flare = flare;
}

// Builds the entry from three kinds of input: world positions and transforms that get converted, a
// light camera that is taken over, and a direction and light matrix stored as passed. The caller
// must therefore supply light_matrix already in the space its reader expects.
void c_render_queue::add_spot_light(const vx_vec3d& position, const vx_vec3& direction,
                                    const vx_camera_perspective& light_camera, const vx_mat4d& transform,
                                    const vx_mat4d& transform_prev, const vx_aabbd& box,
                                    const vx_mat4& light_matrix, const vx_vec3& color, float range,
                                    float angle, const c_resource_handle* ies_texture,
                                    const c_resource_handle* shadow_target, bool volumetric)
{
    // Tested before emplace_back, so a light without a shadow target leaves no half filled entry
    // in the list. The caller gets no sign that the light was dropped.
    if (shadow_target == nullptr)
    {
        return;
    }
    spot_light_entry& entry = spot_lights.emplace_back();
    place(entry, transform, transform_prev, box);
    entry.light_matrix = light_matrix;
    entry.camera.assign(light_camera);
    // Written after assign, so the camera is certain to hold the light's field of view. The same
    // value is also kept on the entry itself, and the two must stay equal.
    entry.camera.field_of_view = light_camera.field_of_view;
    entry.field_of_view = light_camera.field_of_view;
    entry.position = relative_point(position);
    entry.range = range;
    entry.angle = angle;
    // A direction has no position, so it must not go through relative_point as the light's
    // position does.
    entry.direction = direction;
    entry.color = color;
    entry.ies_texture = ies_texture;
    entry.shadow_target = shadow_target;
    entry.volumetric = volumetric;
}

// Derives the two end points of the tube from the converted transform, so they share the space of
// entry.transform and need no conversion of their own.
void c_render_queue::add_tube_light(const vx_mat4d& transform, float length, float radius,
                                    const vx_vec3& color)
{
    tube_light_entry& entry = tube_lights.emplace_back();
    entry.transform = relative_transform(transform);
    const vx_vec3 centre = entry.transform.translation();
    // Column 2 is the local z axis, which means the tube runs along z in its own space. The ends
    // lie exactly length apart only while this column has unit length, so the transform should
    // carry no scale on it.
    const vx_vec3 axis = entry.transform.column3(2);
    // Half the length goes to each side of the centre. With centre (10, 0, 0), axis (0, 0, 1) and
    // length 4, end_a is (10, 0, -2) and end_b is (10, 0, 2).
    entry.end_a = centre - axis * (length / 2.0f);
    entry.end_b = centre + axis * (length / 2.0f);
    entry.length = length;
    entry.radius = radius;
    entry.color = color;
}

void c_render_queue::add_heat_source(const vx_vec3d& position, float radius)
{
    heat_source_entry& entry = heat_sources.emplace_back();
    entry.position = relative_point(position);
    entry.radius = radius;
}

// Appends without looking for an earlier plate of the same peer_id, so calling it twice for one
// peer queues two plates.
void c_render_queue::add_name_plate(std::int32_t peer_id, const vx_vec3d& position,
                                    const vx_vec3d& position_prev, bool flag)
{
    name_plate_entry& entry = name_plates.emplace_back();
    entry.peer_id = peer_id;
    // Both positions are stored exactly as passed, without relative_point. Code that reads name
    // plates must not treat them like the converted positions of the other entries.
    entry.position = position;
    entry.position_prev = position_prev;
    entry.flag = flag;
}
