#pragma once
// scene_object_upkeep: the scene's record upkeep step. Every live record is updated once, in the
// order of the live list, with the world around it; then one pass sticks the bombs that wait for
// their vehicle or record. The events the upkeep raises go to every remote peer with an update open, as the
// tick's other events do.

#include "world/live_objects/c_object_live_set.h"

class c_scene;
class c_scene_peer_session;

// The weather's wind and the loaded vehicles' main bodies.
class scene_live_surroundings final : public live_object_surroundings
{
public:
    explicit scene_live_surroundings(c_scene& scene) : m_scene(scene) {}
    [[nodiscard]] vx_vec3 wind_at(const vx_vec3d& position) const override;
    bool vehicle_body_transform(std::int32_t vehicle_id, vx_mat4d& out) const override;

private:
    c_scene& m_scene;
};

// Chaff, explosions and grenade detonations for the session's peers; nothing without a session.
class scene_upkeep_events final : public object_upkeep_events
{
public:
    explicit scene_upkeep_events(c_scene_peer_session* session) : m_session(session) {}
    void spawn_chaff(const vx_vec3d& position, float value) override;
    void spawn_explosion(const vx_vec3d& position, float magnitude, float second) override;
    void detonate_grenade(std::uint32_t object_id) override;

private:
    c_scene_peer_session* m_session;
};

// What holds the record's live object or is stuck to it lets go (a carrier, a vehicle body,
// another record), and what a character or creature carries or sits in forgets it, so that
// nothing keeps a pointer to it once it goes.
void live_object_release_links(vx_physics_scene& physics, c_object_record& record);

// One upkeep step: every live record's update, then the bomb pass.
void scene_object_upkeep(c_scene& scene, c_scene_peer_session* session, bool authority, std::uint32_t tick);
