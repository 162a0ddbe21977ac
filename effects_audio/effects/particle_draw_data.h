#pragma once
// particle_draw_data: the five persistent quad geometries the frame draws every live particle with
// (plus a spare one), and the quads the last build wrote into each. Once per frame the particle
// manager turns its particles into quads on the CPU, in world coordinates, and hands the staging
// arrays to the deferred manager as whole-buffer vertex updates; the collector then draws quad
// count x 6 indices of each geometry.
//
// Every geometry holds 4096 quads (16,384 vertices, 24,576 16-bit indices); quads past that are
// not drawn: emitters late in the list lose theirs first, strips stop 16 quads early and sparks
// stop at 1024 quads (256 sparks). Without a deferred manager (the dedicated server) no geometry is
// made and nothing is handed over; the counts still tell what a frame would draw.

#include "engine/core/math/vx_vec_types.h"
#include "engine/platform/gpu/c_resource_object.h"

#include <cstddef>
#include <cstdint>

class c_resource_manager_deferred;
class rate_limited_log;

struct particle_draw_data
{
    static constexpr std::uint32_t quad_limit = 4096;
    static constexpr std::uint32_t vertex_limit = 4 * quad_limit;
    static constexpr std::uint32_t index_limit = 6 * quad_limit;
    // Strips stop while fewer than this many quads are left.
    static constexpr std::uint32_t strip_margin = 16;
    static constexpr std::uint32_t spark_quad_limit = 1024;

    particle_draw_data() = default;
    // particle_draw_data_release.
    ~particle_draw_data();
    particle_draw_data(const particle_draw_data&) = delete;
    particle_draw_data& operator=(const particle_draw_data&) = delete;

    // 32-byte vertices: fire particles of emitters and fire effects.
    c_resource_handle fire_geometry;
    // 36-byte vertices: flare effects.
    c_resource_handle flare_geometry;
    // 32-byte vertices: forest-fire effects.
    c_resource_handle forest_fire_geometry;
    std::uint32_t fire_quads = 0;
    std::uint32_t flare_quads = 0;
    std::uint32_t forest_fire_quads = 0;
    // 36-byte vertices: emitter billboards and strips.
    c_resource_handle particle_geometry;
    std::uint32_t particle_quads = 0;
    // 28-byte vertices: sparks.
    c_resource_handle spark_geometry;
    std::uint32_t spark_quads = 0;
    // 28-byte vertices, made with the others and filled elsewhere.
    c_resource_handle spare_geometry;
    // How often the last build stopped at a full geometry with particles, strip points or sparks
    // left (the collector reports it through particle_draw_data_report_caps).
    std::uint32_t capped = 0;
};

// Position, colour (red in the low byte), texture u and v, fade, two per-particle values.
struct particle_vertex
{
    vx_vec3 position;
    std::uint32_t colour = 0;
    vx_vec2 uv;
    float fade = 0.0f;
    float value_a = 0.0f;
    float value_b = 0.0f;
};
// Position, texture u and v, three per-particle values.
struct particle_fire_vertex
{
    vx_vec3 position;
    vx_vec2 uv;
    float values[3] = {0.0f, 0.0f, 0.0f};
};
// Position and colour; the three values after them are not written.
struct particle_spark_vertex
{
    vx_vec3 position;
    std::uint32_t colour = 0;
    float unused[3] = {0.0f, 0.0f, 0.0f};
};

static_assert(sizeof(particle_vertex) == 36 && offsetof(particle_vertex, colour) == 12 &&
              offsetof(particle_vertex, uv) == 16 && offsetof(particle_vertex, fade) == 24);
static_assert(sizeof(particle_fire_vertex) == 32 && offsetof(particle_fire_vertex, uv) == 12 &&
              offsetof(particle_fire_vertex, values) == 20);
static_assert(sizeof(particle_spark_vertex) == 28 && offsetof(particle_spark_vertex, colour) == 12);

// Texture coordinates of billboard corners 0..3.
inline constexpr vx_vec2 particle_corner_uv[4] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};

// Makes the six geometries (particle, spark, fire, forest fire, flare, spare) where a handle is
// empty and queues their 4096 quads' indices and initial vertices: the particle geometry's corner
// texture coordinates, zeros elsewhere. Nothing without a manager.
void particle_quads_create_geometry_4096(particle_draw_data& data, c_resource_manager_deferred* manager);
// Queues the destroy of every geometry on the manager that made it; the counts go to 0.
void particle_draw_data_release(particle_draw_data& data);
// One line (rate-limited) when the last build left particles out: "Particle quads: full geometries
// left particles undrawn <n> times in a frame". Nothing without a log or when nothing was left out.
void particle_draw_data_report_caps(const particle_draw_data& data, rate_limited_log* log);
