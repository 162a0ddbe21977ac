#pragma once
// c_tornado: a column of wind between a base near the ground or sea and a top 750 to 3000 m up.
// It grows to full strength, lives for its lifespan, fades and is removed by the weather that
// holds it. It raises the weather around it and adds its own wind; on the authority it sends a
// damage ray through its lower column each tick; it throws up debris that follows its wind.
//
// Everything runs on the scene tick's thread; the damage rays go through the thread-safe request
// queue of the server's own client.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/serialise/vx_archive.h"
#include "net/messages/c_client_to_server_request.h"

#include <cstdint>
#include <span>

class vehicle_ocean;
class vx_physics_scene;

// One particle of debris or spray.
struct tornado_debris
{
    vx_vec3d position;
    vx_vec3 velocity;
    float size = 0.0f;
    std::int32_t life = 0;
    std::int32_t remaining = 0;
    std::uint8_t colour[4] = {};
};

// One debris vertex as the renderer takes it: 36 bytes.
struct tornado_debris_vertex
{
    float position[3];
    std::uint32_t colour;
    float uv[2];
    float unused[2];
    float shade;
};
static_assert(sizeof(tornado_debris_vertex) == 36);

// What one tornado tick needs of the world.
struct tornado_tick_context
{
    // The server's own client's outgoing requests; null: no damage rays.
    c_client_to_server_request_queue* requests = nullptr;
    // Null while a physics step runs or without a physics world: nothing is hit.
    vx_physics_scene* physics = nullptr;
    const vehicle_ocean* ocean = nullptr;
    // The weather's wind at the top, metres per tick.
    float wind_x = 0.0f;
    float wind_z = 0.0f;
    std::uint64_t network_tick = 0;
    // Damage rays only on the authority with the switch "vehicle_damage" on.
    bool authority = false;
    bool vehicle_damage = false;
};

class c_tornado
{
public:
    static constexpr std::uint32_t max_debris = 60;
    static constexpr std::uint32_t max_debris_quads = 1024;
    static constexpr float default_influence_radius = 3000.0f;
    static constexpr float wind_limit = 100.0f;

    // The column's radius factor at normalised height g: 1 at the base, about 12.09 at the top.
    [[nodiscard]] static float profile(float g);
    // The axis point at normalised height g.
    [[nodiscard]] vx_vec3d axis_at(float g) const;

    // The tick's eleven steps, in order.
    void tick(const tornado_tick_context& context);
    // The wind the tornado adds at a position, m/s, at most 100 long.
    [[nodiscard]] vx_vec3 wind_at(const vx_vec3d& position) const;
    // Fills at most 1,024 quads (four vertices each) into `out` (cut to its room) and gives the
    // number of vertices written.
    std::uint32_t build_debris_geometry(const vx_vec3& camera_right, const vx_vec3& camera_up,
                                        std::span<tornado_debris_vertex> out) const;
    void serialise(vx_archive& archive, vx_xml_node* node);
    // After a load: drops a tornado whose positions are not finite (false), clamps the rest so
    // the tick and wind_at stay finite.
    [[nodiscard]] bool sanitise_loaded();

    // The generator's next draw, 0..1.
    float draw();

    vx_vec3d base_pos;
    vx_vec3d top_pos;
    float base_radius_inner = 10.0f;
    float base_radius_outer = 30.0f;
    bool is_active = true;
    float active_factor = 0.0f;
    float lifespan = 180.0f;
    float intensity = 1.0f;
    float top_radius_squared = 0.0f;
    float influence_radius = default_influence_radius;
    std::int32_t debris_spawn_counter = 0;
    vx_ring_array<tornado_debris> debris;
    float swirl_phase = 0.0f;
    std::uint32_t random_state = 0;
    // Damage rays sent, for the tests and the status.
    std::uint32_t damage_rays = 0;

private:
    void push_damage_ray(c_client_to_server_request_queue& requests);
    void spawn_debris(bool over_land);
};
