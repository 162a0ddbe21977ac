#pragma once
// logic_script_operations: what the game logic and its states reach of the script operations. The
// operations live above the logic (scripting/operations/c_script_operators implements this); the
// server owns them for the whole run and plugs them into the logic before its states are made.

#include <cstdint>
#include <functional>

class c_addon_notifications;
class c_resource_manager_deferred;
class c_scene;
class c_scene_peer_session;
class script_operations;

class logic_script_operations
{
public:
    // What the world hands every script it starts.
    [[nodiscard]] virtual script_operations& operations() = 0;
    // The script phase starts.
    virtual void begin_script_tick() = 0;
    // The script phase ends: what the scripts owe the server's own request queue goes.
    virtual void end_script_tick() {}
    // The logic's links for the vehicle operations: the add-ons told of spawns, teleports and
    // despawns, and the characters freed from a vehicle; empty ones reach nothing.
    virtual void bind_logic_links(std::function<c_addon_notifications*()> addons,
                                  std::function<void(std::uint32_t vehicle_id)> eject_characters) = 0;
    // The running game's world and its render-resource manager, when the session starts.
    virtual void bind_world(c_scene* world, c_resource_manager_deferred* resource_manager) = 0;
    // The peers the operations' events go to; null: nobody.
    virtual void bind_session(c_scene_peer_session* session) = 0;
    // The add-ons that hear of the world's custom commands; null: none.
    virtual void bind_addons(c_addon_notifications* addons) = 0;

protected:
    logic_script_operations() = default;
    ~logic_script_operations() = default;
    logic_script_operations(const logic_script_operations&) = default;
    logic_script_operations& operator=(const logic_script_operations&) = default;
};
