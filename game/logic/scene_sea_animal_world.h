#pragma once
// scene_sea_animal_world: the sea animals' view of the world container: its object registry,
// its local vehicle container, its tiles, its physics scene and the session's peers.

#include "game/logic/sea_animal_behaviour.h"

#include "game/logic/scene_peer_list.h"

class c_scene;
class c_scene_peer_session;

class scene_sea_animal_world final : public with_scene_peers<sea_animal_world>
{
public:
    scene_sea_animal_world(c_scene& scene, c_scene_peer_session* session) : m_scene(scene), m_session(session)
    {
    }

    // Every live animal's behaviour (authority only), the peers listed once for the pass.
    void update_all(std::uint32_t& random);

    [[nodiscard]] sea_animal_settings settings() override;
    [[nodiscard]] std::uint32_t object_count() override;
    [[nodiscard]] std::optional<sea_animal_prey> object_at(std::uint32_t index) override;
    [[nodiscard]] std::optional<sea_animal_prey> find_object(std::uint32_t object_id) override;
    [[nodiscard]] std::uint32_t vehicle_count() override;
    [[nodiscard]] sea_animal_vehicle vehicle_at(std::uint32_t index) override;
    [[nodiscard]] std::optional<sea_animal_vehicle> find_vehicle(std::uint32_t vehicle_id) override;
    [[nodiscard]] bool is_invulnerable(std::uint32_t vehicle_id) override;
    [[nodiscard]] bool body_local_point(std::uint32_t vehicle_id, std::uint32_t body_index,
                                        const vx_vec3d& world, vx_vec3d& local) override;
    void add_vehicle_contact(const vehicle_contact_record& record) override;
    [[nodiscard]] std::optional<float> terrain_height(const vx_vec3d& position) override;
    [[nodiscard]] std::optional<vx_vec2i> island_tile_at(const vx_vec3d& position) override;
    [[nodiscard]] std::optional<vx_vec2i> nearest_open_ocean_tile(const vx_vec3d& position,
                                                                  double radius) override;
    [[nodiscard]] std::optional<sea_animal_ray_hit> ray_cast(const vx_vec3d& from,
                                                             const vx_vec3d& to) override;

private:
    c_scene& m_scene;
    c_scene_peer_session* m_session;
};
