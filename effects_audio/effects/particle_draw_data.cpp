/*
 * Turns the manager's particles into quads for the GPU. Under build_draw_data, emitters, fires,
 * forest fires, flares and sparks are written to staging arrays, their quads are counted in
 * particle_draw_data, and the vertices are queued for upload when there is something to show.
 * Indices are filled once, when the geometries are created, so later updates carry vertices alone.
 * Flames of fire effects are appended to the array the fire emitters began, so that array is
 * uploaded after both have run. A full array leaves particles out and raises the capped counter.
 */
#include "effects_audio/effects/particle_draw_data.h"

#include "effects_audio/effects/c_particle_effect_fire.h"
#include "effects_audio/effects/c_particle_effect_flare.h"
#include "effects_audio/effects/c_particle_effect_forest_fire.h"
#include "effects_audio/effects/c_particle_manager.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/rate_limited_log.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/vx_geometry_data.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

constexpr std::uint32_t quad_limit = particle_draw_data::quad_limit;

vx_vec3 narrow(const vx_vec3d& v)
{
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

bool finite(const vx_vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Red lands in the lowest byte and alpha in the highest: (255, 192, 32, 255) gives 0xFF20C0FF.
// Nothing is masked, so an argument above 255 would spill into the next channel.
std::uint32_t pack(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a)
{
    return r | (g << 8) | (b << 16) | (a << 24);
}

// Per channel end + int((start - end) x life) with the life held to 0..1.
std::uint32_t particle_colour(const emitter_particle& p, float life)
{
    const auto channel = [&](std::uint8_t start, std::uint8_t end)
    {
        // Signed, because the end may be the brighter one. From 0 to 255 at life 0.5 the
        // difference is -255, the product -127.5 is cut to -127, and the channel becomes 128.
        const int difference = static_cast<int>(start) - static_cast<int>(end);
        return static_cast<std::uint32_t>(end + static_cast<int>(static_cast<float>(difference) * life));
    };
    return pack(channel(p.start_colour.r, p.end_colour.r), channel(p.start_colour.g, p.end_colour.g),
                channel(p.start_colour.b, p.end_colour.b), channel(p.start_colour.a, p.end_colour.a));
}

// The corner offsets c_k of a billboard in the A-B plane.
struct billboard_corners
{
    // The corners sit at half of a and b to either side of the centre, so a and b are the quad's
    // diagonals, not its edges. They go round the quad in order, and corner k takes
    // particle_corner_uv[k]. Built once per pass and scaled by each particle's size.
    billboard_corners(const vx_vec3& a, const vx_vec3& b) : offset{b * -0.5f, a * 0.5f, b * 0.5f, a * -0.5f}
    {
    }
    vx_vec3 offset[4];
};

// Colour, size, fade and values of one particle; false for a particle that adds no quad.
struct particle_look
{
    std::uint32_t colour = 0;
    float size = 0.0f;
    float fade = 0.0f;
    float value_a = 0.0f;
    float value_b = 0.0f;
};

// Fills the look from the particle's remaining life. Size runs from scale_end at life 0 to
// scale_start at life 1: with a start of 1 and an end of 3, a life of 0.25 gives 2.5 before
// size_factor. On false the look may be untouched or half new, so callers must skip the particle.
bool look_of(const emitter_particle& p, const particle_definition& definition, particle_look& out)
{
    // Written as a negated comparison so that a NaN life is turned away too.
    if (!(p.life > 0.0f))
        return false;
    const float life = std::min(p.life, 1.0f);
    out.colour = particle_colour(p, life);
    out.size =
        (definition.scale_end + (definition.scale_start - definition.scale_end) * life) * p.size_factor;
    // A particle that does not dissolve gets -1, a value outside the 0..1 of the ones that do.
    out.fade = definition.is_dissolve ? life : -1.0f;
    out.value_a = p.random_a;
    out.value_b = p.random_b;
    return std::isfinite(out.size) && finite(narrow(p.position));
}

void write_particle(particle_vertex& v, const vx_vec3& position, const particle_look& look, const vx_vec2& uv)
{
    v.position = position;
    v.colour = look.colour;
    v.uv = uv;
    v.fade = look.fade;
    v.value_a = look.value_a;
    v.value_b = look.value_b;
}

void write_fire(particle_fire_vertex& v, const vx_vec3& position, const vx_vec2& uv, float a, float b,
                float c)
{
    v.position = position;
    v.uv = uv;
    v.values[0] = a;
    v.values[1] = b;
    v.values[2] = c;
}

template <typename T, std::uint32_t V>
T* vertices_of(vx_geometry_data<V>& data)
{
    // The caller indexes the raw bytes as an array of T, so T must be exactly as large as the
    // vertex stride. The pointer belongs to data and ends with it.
    static_assert(sizeof(T) == V);
    return reinterpret_cast<T*>(data.vertex_bytes.data());
}

// Smoothstep of the early life of a flame particle: grows over the first eighth.
float flame_growth(float o)
{
    // Here o is the share of life left, 1 at birth. At o = 1 the result is 0, at 0.9375 it is 0.5,
    // and from 0.875 down it stays 1. The clamp keeps an o above 1 at 0.
    const float t = std::clamp((1.0f - o) * 8.0f, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Billboards of one emitter into the particle or the fire array; stops once either array is full.
void build_billboards(const c_particle_emitter& emitter, const billboard_corners& corners,
                      particle_vertex* particles, particle_fire_vertex* fire, particle_draw_data& data)
{
    const particle_definition& definition = *emitter.definition;
    // A reference to the counter in data, so quads are appended after those of earlier emitters
    // and the count is up to date when this returns.
    std::uint32_t& quads = definition.is_fire ? data.fire_quads : data.particle_quads;
    particle_look look;
    for (const emitter_particle& p : emitter.particles)
    {
        // Counts once for the emitter, however many particles are left over. The test comes before
        // any write, as the index 4 * quads + k is not checked again.
        if (data.particle_quads >= quad_limit || data.fire_quads >= quad_limit)
        {
            ++data.capped;
            return;
        }
        if (!look_of(p, definition, look))
            continue;
        const vx_vec3 centre = narrow(p.position);
        for (std::uint32_t k = 0; k < 4; ++k)
        {
            const vx_vec3 position = centre + corners.offset[k] * look.size;
            if (definition.is_fire)
                write_fire(fire[4 * quads + k], position, particle_corner_uv[k], look.fade, look.value_a,
                           look.value_b);
            else
                write_particle(particles[4 * quads + k], position, look, particle_corner_uv[k]);
        }
        ++quads;
    }
}

// The texture's u stays at its middle while v runs from 0 to 1 across the ribbon's width, so
// nothing repeats or stretches along the strip.
constexpr vx_vec2 strip_uv[4] = {{0.5f, 0.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 0.0f}};

// One strip quad from two edges: (p - zp P, p + zp P, q + zq Q, q - zq Q), each vertex with its
// own point's look.
struct strip_end
{
    // The axis is already scaled by the point's size and reaches from the centre to one edge, so
    // the ribbon is twice that wide. The look is borrowed and must outlive the call that writes
    // the quad.
    vx_vec3 centre;
    vx_vec3 axis;
    const particle_look* look;
};

void write_strip_quad(particle_vertex* out, const strip_end& from, const strip_end& to)
{
    const vx_vec3 points[4] = {from.centre - from.axis, from.centre + from.axis, to.centre + to.axis,
                               to.centre - to.axis};
    const particle_look* looks[4] = {from.look, from.look, to.look, to.look};
    for (std::uint32_t k = 0; k < 4; ++k)
        write_particle(out[k], points[k], *looks[k], strip_uv[k]);
}

// The quad and its reverse: four quads for the two axes.
void write_strip_pair(particle_vertex* out, std::uint32_t& quads, const strip_end& from, const strip_end& to)
{
    // With from and to swapped, the four corners come out in exactly the reverse order, which
    // turns the winding round and makes the ribbon visible from both sides under back-face
    // culling.
    write_strip_quad(out + 4 * quads, from, to);
    // The back face: the same edges swapped.
    write_strip_quad(out + 4 * (quads + 1), to, from);
    quads += 2;
}

// Crossed ribbons along a strip's points, with joins between segments that follow on.
void build_strip(const c_particle_emitter& emitter, particle_vertex* out, std::uint32_t& quads,
                 std::uint32_t& capped)
{
    const particle_definition& definition = *emitter.definition;
    const vx_ring_array<emitter_particle>& points = emitter.particles;
    bool join = false;
    vx_vec3 previous[2];
    particle_look look_a;
    particle_look look_b;
    // Each turn handles the segment that ends at point i, so a strip of no points or one draws
    // nothing.
    for (std::uint32_t i = 1; i < points.size(); ++i)
    {
        // One segment can write eight quads, two pairs for the join and two for itself, with no
        // further check on the way, so room is tested ahead of it.
        if (quads + particle_draw_data::strip_margin > quad_limit - 1)
        {
            ++capped;
            return;
        }
        const emitter_particle& a = points.at(i - 1);
        const emitter_particle& b = points.at(i);
        const vx_vec3 pa = narrow(a.position);
        const vx_vec3 pb = narrow(b.position);
        const vx_vec3 along = pb - pa;
        // A point with strip_end set closes its strip, so no ribbon leads on from it. The negated
        // comparison also drops a NaN distance, and points 0.01 apart or closer give no usable
        // direction to normalise.
        if (a.strip_end != 0 || !(along.length() > 0.01f) || !finite(along))
            continue;
        if (!look_of(a, definition, look_a) || !look_of(b, definition, look_b))
            continue;
        vx_vec3 d = along;
        d.normalise();
        // A nearly vertical direction is almost parallel to (0, 1, 0) and their cross product
        // would be close to zero, so the z axis stands in. A direction along x gives side (0, 0,
        // 1) and up (0, 1, 0).
        const vx_vec3 reference =
            std::fabs(d.y) > 0.99f ? vx_vec3{0.0f, 0.0f, 1.0f} : vx_vec3{0.0f, 1.0f, 0.0f};
        vx_vec3 side = vx_vec3_ops::cross(d, reference);
        side.normalise();
        // Side and d are unit vectors at right angles, so up needs no normalising.
        const vx_vec3 up = vx_vec3_ops::cross(side, d);
        const vx_vec3 axes[2] = {up, side};
        // A join has both of its ends at the same point, one with the axes of the last drawn
        // segment and one with the new axes, and fills the wedge that opens where the strip bends.
        for (int k = 0; k < 2 && join; ++k)
        {
            write_strip_pair(out, quads, strip_end{pa, previous[k] * look_a.size, &look_a},
                             strip_end{pa, axes[k] * look_a.size, &look_a});
        }
        // Each end is scaled by its own point's size, so the ribbon tapers between points of
        // different size.
        for (int k = 0; k < 2; ++k)
        {
            write_strip_pair(out, quads, strip_end{pa, axes[k] * look_a.size, &look_a},
                             strip_end{pb, axes[k] * look_b.size, &look_b});
        }
        // The axes are kept for a join at the next drawn segment, unless this one ended at a
        // closing point.
        join = b.strip_end == 0;
        if (join)
        {
            previous[0] = up;
            previous[1] = side;
        }
    }
}

// Four fire vertices of a flame particle of an effect at intensity x scale.
bool write_flame(particle_fire_vertex* out, const effect_fire_particle& p, const billboard_corners& corners,
                 float size)
{
    const vx_vec3 centre = narrow(p.position);
    // Tested before the first write: on false the slot is untouched, and the caller reuses it by
    // not advancing its count.
    if (!std::isfinite(size) || !finite(centre))
        return false;
    for (std::uint32_t k = 0; k < 4; ++k)
        write_fire(out[k], centre + corners.offset[k] * size, particle_corner_uv[k], p.brightness, p.random_a,
                   p.random_b);
    return true;
}

} // namespace

// The release queues through the manager each handle points to, so those managers must still exist
// at this moment.
particle_draw_data::~particle_draw_data()
{
    particle_draw_data_release(*this);
}

// Creates whichever of the six geometries are still missing. A handle that is already filled is
// left alone, so calling again makes no second copy, and a null manager makes nothing.
void particle_quads_create_geometry_4096(particle_draw_data& data, c_resource_manager_deferred* manager)
{
    if (manager == nullptr)
        return;
    const auto create36 = [&](c_resource_handle& handle, bool corners)
    {
        if (!handle.empty())
            return;
        manager->create_geometry(handle);
        vx_geometry_data<36> geometry(particle_draw_data::vertex_limit, particle_draw_data::index_limit);
        // The index pattern for the full number of quads goes up here once; the per-frame arrays
        // are built with an index limit of 0.
        geometry.fill_quad_indices(quad_limit);
        if (corners)
        {
            particle_vertex* vertices = vertices_of<particle_vertex>(geometry);
            for (std::uint32_t v = 0; v < particle_draw_data::vertex_limit; ++v)
                vertices[v].uv = particle_corner_uv[v % 4];
        }
        manager->queue_update_geometry(handle, geometry);
    };
    const auto create28 = [&](c_resource_handle& handle)
    {
        if (!handle.empty())
            return;
        manager->create_geometry(handle);
        vx_geometry_data<28> geometry(particle_draw_data::vertex_limit, particle_draw_data::index_limit);
        geometry.fill_quad_indices(quad_limit);
        manager->queue_update_geometry(handle, geometry);
    };
    create36(data.particle_geometry, true);
    create28(data.spark_geometry);
    create36(data.fire_geometry, false);
    create36(data.forest_fire_geometry, false);
    create36(data.flare_geometry, false);
    create28(data.spare_geometry);
}

void particle_draw_data_release(particle_draw_data& data)
{
    for (c_resource_handle* handle : {&data.particle_geometry, &data.spark_geometry, &data.fire_geometry,
                                      &data.forest_fire_geometry, &data.flare_geometry, &data.spare_geometry})
    {
        // Queued before the clear below, since the handle still has to name the object. Once
        // cleared, a second release, such as the destructor's after an explicit one, finds nothing
        // to destroy.
        if (handle->manager != nullptr && !handle->empty())
            handle->manager->queue_destroy_object(*handle);
        handle->clear();
    }
    // With the geometries gone, the counts of the last build must not ask for quads from them.
    data.fire_quads = data.flare_quads = data.forest_fire_quads = data.particle_quads = data.spark_quads = 0;
}

void particle_draw_data_report_caps(const particle_draw_data& data, rate_limited_log* log)
{
    // The capped counter tells how often an array was found full, not how many particles were
    // lost.
    if (log == nullptr || data.capped == 0)
        return;
    log->write("particle_quads", "Particle quads: full geometries left particles undrawn " +
                                     std::to_string(data.capped) + " times in a frame");
}

// Builds one frame's quads. With null resources the arrays and counts are still worked out but
// nothing is uploaded. A kind without quads uploads nothing either and its geometry keeps older
// vertices, so drawing has to go by the counts.
void c_particle_manager::build_draw_data(c_resource_manager_deferred* resources, const vx_vec3& a,
                                         const vx_vec3& b, particle_draw_data& data)
{
    data.particle_quads = 0;
    data.fire_quads = 0;
    data.capped = 0;
    vx_geometry_data<36> particle_array(particle_draw_data::vertex_limit, 0);
    vx_geometry_data<32> fire_array(particle_draw_data::vertex_limit, 0);
    particle_vertex* particles = vertices_of<particle_vertex>(particle_array);
    particle_fire_vertex* fire_vertices = vertices_of<particle_fire_vertex>(fire_array);
    const billboard_corners corners(a, b);
    for (const vx_shared_ptr<c_particle_emitter>& handle : emitters)
    {
        if (!handle)
            continue;
        const c_particle_emitter& emitter = *handle;
        // A strip goes to the particle array even when its definition is also marked as fire.
        const bool fire = emitter.definition->is_fire && !emitter.definition->is_strip;
        if ((fire ? data.fire_quads : data.particle_quads) >= quad_limit)
        {
            // An emitter without particles loses nothing to the full array and is not counted. The
            // loop goes on, because a later emitter may belong to the other array.
            data.capped += emitter.particles.empty() ? 0 : 1;
            continue;
        }
        if (emitter.definition->is_strip)
            build_strip(emitter, particles, data.particle_quads, data.capped);
        else
            build_billboards(emitter, corners, particles, fire_vertices, data);
    }
    // Must run before the fire upload below, as it appends to the same array and raises the same
    // count. The three after it use arrays of their own.
    build_fire_effect_vertices(fire_vertices, a, b, data);
    build_forest_fire_vertices(resources, a, b, data);
    build_flare_vertices(resources, a, b, data);
    build_spark_vertices(resources, data);
    if (resources != nullptr && data.particle_quads > 0 && !data.particle_geometry.empty())
        resources->queue_update_geometry_vertices(data.particle_geometry, particle_array);
    if (resources != nullptr && data.fire_quads > 0 && !data.fire_geometry.empty())
        resources->queue_update_geometry_vertices(data.fire_geometry, fire_array);
}

void c_particle_manager::build_fire_effect_vertices(particle_fire_vertex* staging, const vx_vec3& a,
                                                    const vx_vec3& b, particle_draw_data& data) const
{
    const billboard_corners corners(a, b);
    for (const c_particle_effect_fire* effect : fire_effects)
    {
        const float intensity = effect->intensity;
        // A base life of 0 or less would spoil the division below, and the negated comparison
        // rejects a NaN intensity.
        if (effect->particles.empty() || !(intensity > 0.0f) || effect->base_life <= 0)
            continue;
        for (const effect_fire_particle& p : effect->particles)
        {
            if (data.fire_quads >= quad_limit)
            {
                ++data.capped;
                return;
            }
            if (p.life == 0)
                continue;
            const float o = static_cast<float>(p.life) / static_cast<float>(effect->base_life);
            // At intensity 1, with half the life left and a particle size of 1, growth is complete
            // and the size is 0.5 * 0.15 * 20 = 1.5.
            const float size = intensity * o * 0.15f * flame_growth(o) * 20.0f * p.size;
            if (write_flame(staging + 4 * data.fire_quads, p, corners, size))
                ++data.fire_quads;
        }
    }
}

void c_particle_manager::build_forest_fire_vertices(c_resource_manager_deferred* resources, const vx_vec3& a,
                                                    const vx_vec3& b, particle_draw_data& data) const
{
    data.forest_fire_quads = 0;
    vx_geometry_data<32> array(particle_draw_data::vertex_limit, 0);
    particle_fire_vertex* staging = vertices_of<particle_fire_vertex>(array);
    const billboard_corners corners(a, b);
    for (const c_particle_effect_forest_fire* effect : forest_fire_effects)
    {
        const float z = effect->value * effect->intensity;
        if (effect->particles.empty() || !(z > 0.0f) || effect->base_life <= 0)
            continue;
        for (const effect_fire_particle& p : effect->particles)
        {
            if (data.forest_fire_quads >= quad_limit)
            {
                ++data.capped;
                // Leaves this effect alone, so each later one that still has something to show
                // adds to capped as well.
                break;
            }
            if (p.life == 0)
                continue;
            const float o = static_cast<float>(p.life) / static_cast<float>(effect->base_life);
            // The particle's own size plays no part here. With z = 1 and half the life left the
            // size is 0.5 * 0.3 * 20 = 3.
            const float size = z * o * 0.3f * flame_growth(o) * 20.0f;
            if (write_flame(staging + 4 * data.forest_fire_quads, p, corners, size))
                ++data.forest_fire_quads;
        }
    }
    if (resources != nullptr && data.forest_fire_quads > 0 && !data.forest_fire_geometry.empty())
        resources->queue_update_geometry_vertices(data.forest_fire_geometry, array);
}

void c_particle_manager::build_flare_vertices(c_resource_manager_deferred* resources, const vx_vec3& a,
                                              const vx_vec3& b, particle_draw_data& data) const
{
    data.flare_quads = 0;
    vx_geometry_data<36> array(particle_draw_data::vertex_limit, 0);
    particle_vertex* staging = vertices_of<particle_vertex>(array);
    const billboard_corners corners(a, b);
    // Raises the channel to the power 2.2 before scaling it to a byte, so 0.5 becomes 55 rather
    // than 127. The clamp keeps the result within the byte that pack expects.
    const auto channel = [](float c)
    { return static_cast<std::uint32_t>(std::pow(std::clamp(c, 0.0f, 1.0f), 2.2f) * 255.0f); };
    for (const c_particle_effect_flare* effect : flare_effects)
    {
        for (const effect_flare_particle& p : effect->particles)
        {
            if (data.flare_quads >= quad_limit)
            {
                ++data.capped;
                break;
            }
            if (p.life == 0)
                continue;
            const vx_vec3 centre = narrow(p.position);
            // Alpha shrinks the quad instead of going into the colour, whose alpha byte stays at
            // 255.
            const float z = p.size * p.alpha;
            if (!std::isfinite(z) || !finite(centre))
                continue;
            particle_look look;
            // A NaN channel reads as 0 through the clamp's comparisons.
            look.colour = pack(channel(std::isnan(p.colour.x) ? 0.0f : p.colour.x),
                               channel(std::isnan(p.colour.y) ? 0.0f : p.colour.y),
                               channel(std::isnan(p.colour.z) ? 0.0f : p.colour.z), 255);
            look.fade = 1.0f - p.scale;
            look.value_a = p.random_a;
            look.value_b = p.random_b;
            particle_vertex* out = staging + 4 * data.flare_quads;
            for (std::uint32_t k = 0; k < 4; ++k)
                write_particle(out[k], centre + corners.offset[k] * z, look, particle_corner_uv[k]);
            ++data.flare_quads;
        }
    }
    if (resources != nullptr && data.flare_quads > 0 && !data.flare_geometry.empty())
        resources->queue_update_geometry_vertices(data.flare_geometry, array);
}

void c_particle_manager::build_spark_vertices(c_resource_manager_deferred* resources,
                                              particle_draw_data& data) const
{
    // Reset before the early return, so a frame without batches does not keep the last frame's
    // count.
    data.spark_quads = 0;
    if (batches.empty())
        return;
    vx_geometry_data<28> array(particle_draw_data::vertex_limit, 0);
    particle_spark_vertex* staging = vertices_of<particle_spark_vertex>(array);
    constexpr std::uint32_t tail = 0xFF000000u;
    for (const vx_shared_ptr<particle_batch>& batch : batches)
    {
        if (!batch)
            continue;
        if (data.spark_quads > particle_draw_data::spark_quad_limit - 1)
        {
            data.capped += batch->sparks.empty() ? 0 : 1;
            continue;
        }
        for (const spark_particle& spark : batch->sparks)
        {
            if (data.spark_quads > particle_draw_data::spark_quad_limit - 1)
            {
                ++data.capped;
                break;
            }
            if (!(spark.life > 0.0f))
                continue;
            // A spark fades during its last second: at 0.5 s left the head is (127, 96, 16), and
            // above 1 s it keeps full colour. The tail is opaque black throughout.
            const float l = std::min(spark.life, 1.0f);
            const std::uint32_t head =
                pack(static_cast<std::uint32_t>(255.0f * l), static_cast<std::uint32_t>(192.0f * l),
                     static_cast<std::uint32_t>(32.0f * l), 255);
            const vx_vec3 p = narrow(spark.position);
            // Direction is not normalised, so a direction of length 2 doubles the streak.
            const vx_vec3 e = p + spark.direction * spark.length;
            if (!finite(p) || !finite(e))
                continue;
            // A spark takes sixteen vertices: the side ribbon and the up ribbon seen from the
            // front, then both again from the back.
            particle_spark_vertex* out = staging + 4 * data.spark_quads;
            const vx_vec3 widths[2] = {spark.side * 0.025f, spark.up * 0.025f};
            for (int r = 0; r < 2; ++r)
            {
                // The order runs from tail to head and back to the tail, and the colours follow
                // it, so each ribbon blends from black to the head's colour.
                const vx_vec3 corners[4] = {p + widths[r], e + widths[r], e - widths[r], p - widths[r]};
                const std::uint32_t colours[4] = {tail, head, head, tail};
                for (int k = 0; k < 4; ++k)
                {
                    // Front face, then the back face with the vertices reversed.
                    out[4 * r + k].position = corners[k];
                    out[4 * r + k].colour = colours[k];
                    out[8 + 4 * r + k].position = corners[3 - k];
                    out[8 + 4 * r + k].colour = colours[3 - k];
                }
            }
            data.spark_quads += 4;
        }
    }
    if (resources != nullptr && data.spark_quads > 0 && !data.spark_geometry.empty())
        resources->queue_update_geometry_vertices(data.spark_geometry, array);
}
