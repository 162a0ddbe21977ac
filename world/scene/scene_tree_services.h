#pragma once
// scene_tree_services: the scene's side of what the tree manager reaches: the simulating vehicles'
// body boxes (state 5, every body with a physics object, its local bounds through its transform)
// and the authority's fall announcements (event 60 of kind 0 to every remote peer).

#include "world/environment/c_tree_manager.h"

#include <vector>

class c_scene_peer_session;
class c_vehicle_local_container;

class scene_tree_services final : public tree_vehicle_bodies, public tree_peers
{
public:
    explicit scene_tree_services(const c_vehicle_local_container& vehicles) : m_vehicles(vehicles) {}

    void visit_simulating_bodies(tree_body_visitor& visitor) const override;
    // Nothing without a session.
    void announce_tree_fall(std::uint64_t cell_key, std::uint32_t tree_index,
                            std::int32_t dynamic_id) override;
    // Events 60 (kinds 1..3) and 61 to every remote peer; nothing without a session.
    void announce_tree_update(std::int32_t kind, std::uint64_t cell_key, std::uint32_t tree_index,
                              tree_state state) override;
    void announce_dynamic_tree_update(std::int32_t kind, std::int32_t dynamic_id, tree_state state) override;

    // The tick's session (null: no peers).
    c_scene_peer_session* session = nullptr;

private:
    const c_vehicle_local_container& m_vehicles;
    // The visit's body objects in visiting order; storage kept between visits.
    mutable std::vector<const vx_physics_scene_object*> m_objects;
};
