#pragma once
// c_spawning_world: what the spawning state asks of the world while the player waits to appear;
// c_spawning_scene_world answers it from the world container.

#include <cstdint>

class c_scene;

class c_spawning_world
{
public:
    virtual ~c_spawning_world() = default;

    // Not on the authority: the tile streaming step and the loaded vehicles' state requests.
    virtual void update_client_streaming() = 0;
    // The local player's record exists and the tile under it exists and is not simulating.
    [[nodiscard]] virtual bool local_tile_loading() const = 0;
    // The streaming has load groups pending.
    [[nodiscard]] virtual bool load_groups_pending() const = 0;
    // An entry of the tile grid's streaming list is not simulating.
    [[nodiscard]] virtual bool tiles_loading() const = 0;
    // The game data records that the local player's look was chosen.
    [[nodiscard]] virtual bool local_look_chosen() const = 0;
    // Every live character gets its attachments back from its record; one waiting for placement
    // settles for three ticks.
    virtual void place_characters() = 0;
    // The environment-audio records' flag (set while spawning).
    virtual void hold_environment_audio() = 0;
};

class c_spawning_scene_world final : public c_spawning_world
{
public:
    explicit c_spawning_scene_world(c_scene& world) : m_world(world) {}

    void update_client_streaming() override;
    [[nodiscard]] bool local_tile_loading() const override;
    [[nodiscard]] bool load_groups_pending() const override;
    [[nodiscard]] bool tiles_loading() const override;
    [[nodiscard]] bool local_look_chosen() const override;
    void place_characters() override;
    void hold_environment_audio() override;

private:
    c_scene& m_world;
};
