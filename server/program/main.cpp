/*
 * Puts the server together and hands it to server_main as two factories. The first makes the
 * session, the world and the logic states, moves them into parts and leaves pointers to them in
 * main's locals. The second uses those locals once the application state exists: it wires server
 * events and client requests to the world, then returns the function that handles each request
 * message. The small classes before main turn the request handler's interfaces into calls on the
 * scene, the tile grid and the running logic. Locals of main hold what the world and its scripts
 * point to, so they have to outlive both.
 */
#include "engine/core/data_file.h"
#include "engine/core/rate_limited_log.h"
#include "game/application/c_application_state_game.h"
#include "game/states/running/c_logic_state_provider.h"
#include "game/states/running/c_scene_server_hooks.h"
#include "net/messages/server_to_client_event_pushes.h"
#include "scripting/operations/c_script_operators.h"
#include "scripting/scene_addon_holder.h"
#include "server/app/server_main.h"
#include "server/events/c_server_event_application.h"
#include "server/requests/c_client_request_handler.h"
#include "server/requests/c_creative_spawn_requests.h"
#include "server/requests/c_drill_rod_requests.h"
#include "server/requests/c_object_requests.h"
#include "server/requests/c_vehicle_requests.h"
#include "server/session/c_logic_peer_session_adapter.h"
#include "server/session/c_scene_peer_session_adapter.h"
#include "server/session/c_script_session_adapter.h"
#include "server/session/c_session_hooks_adapter.h"
#include "settings/c_server_config.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "world/scene/c_scene.h"
#include "world/scene/vehicle_registry.h"

#include <memory>

namespace
{

// The answers of "?save" reach every joined player in this tick's update.
class session_save_chat final : public c_save_chat_sink
{
public:
    explicit session_save_chat(c_network_session& session) : m_session(session) {}

    void send_server_chat(const char* sender, const char* text) override
    {
        // The lambda captures sender and text by reference, so it has to run before this call
        // returns.
        m_session.for_each_joined_update(
            [&](c_server_to_client_event_list& events)
            { queue_event_chat_message(events, vx_string(sender), vx_string(text)); });
    }

    void send_admin_chat(const char* sender, const char* text) override
    {
        for (c_network_peer* peer : m_session.joined())
        {
            // A joined peer may have no update message, so that is tested before its event list is
            // touched. Such an admin misses the line, since nothing here keeps it for later.
            if (peer->admin_flag != 0 && peer->update_message != nullptr)
                queue_event_chat_message(peer->update_message->events, vx_string(sender), vx_string(text));
        }
    }

private:
    c_network_session& m_session;
};

// Request 33 spawns into the world's vehicle registry; request 88 clears a loaded body's fires;
// requests 10 and 11 find their control in a ready vehicle.
class registry_vehicle_spawner final : public c_vehicle_spawner,
                                       public c_vehicle_fire_control,
                                       public c_vehicle_control_access
{
public:
    registry_vehicle_spawner(c_scene& scene, vx_fair_mutex& file_lock, vx_log_output& log)
        : m_scene(scene), m_file_lock(file_lock), m_log(log)
    {
    }

    // Returns the id of the new vehicle, or 0 when the registry gives no record, so a caller has
    // to read 0 as a failed spawn.
    std::uint32_t spawn_vehicle_file(vx_string path, const vx_mat4d& transform,
                                     std::uint16_t peer_id) override
    {
        const vehicle_registry_record* record = m_scene.vehicle_registry.add_vehicle_file(
            m_file_lock, std::move(path), transform, data_location_rom, &m_log,
            {"request 33", "peer " + std::to_string(peer_id)});
        return record != nullptr ? record->id : 0;
    }

    // Finds the body by its unique_id, not by its index in the vehicle, and stops at the first
    // match. An unknown vehicle or body changes nothing.
    void extinguish_body_fires(std::uint32_t vehicle_id, std::int32_t body_unique_id) override
    {
        c_scene_vehicle* vehicle = m_scene.vehicles.get_vehicle(vehicle_id);
        if (vehicle == nullptr)
        {
            return;
        }
        for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle->bodies)
        {
            if (body->unique_id == body_unique_id)
            {
                body->extinguish_all_fires();
                return;
            }
        }
    }

    // Writes position only when it returns a component; after a null result the caller's value is
    // unchanged.
    c_scene_vehicle_component_base* find_control(std::uint32_t vehicle_id, std::uint32_t body_index,
                                                 const vx_vec3i& voxel, vx_vec3d& position) override
    {
        c_scene_vehicle_component_base* component =
            m_scene.vehicles.find_component(vehicle_id, body_index, voxel);
        if (component == nullptr)
        {
            return nullptr;
        }
        // There is no null test here: this relies on find_component having just found a component
        // in that same vehicle and body.
        const c_scene_vehicle& vehicle = *m_scene.vehicles.get_vehicle(vehicle_id);
        const vx_vec3& centre = vehicle.bodies.at(body_index)->centre_of_mass;
        const vx_vec3i& at = component->voxel_position;
        // Voxel steps of 0.25 are turned into an offset from the centre of mass, then moved into
        // the world by the body's transform. For at.x = 8 and centre.x = 0.5 the local x is 8 *
        // 0.25 - 0.5 = 1.5. Leaving out the centre would shift the result by that much.
        position = vehicle.body_world_transform(body_index)
                       .transform_point(
                           vx_vec3d(at.x * 0.25 - centre.x, at.y * 0.25 - centre.y, at.z * 0.25 - centre.z));
        return component;
    }

private:
    c_scene& m_scene;
    vx_fair_mutex& m_file_lock;
    // Held by value, so the rate limiting carries on from one request to the next for as long as
    // the spawner lives.
    rate_limited_log m_log;
};

// Request 38 queues into the world's tile grid: only for a tile that is wanted in the world, so
// the queue stays within the peers times the active tiles.
class grid_tile_state_queue final : public c_tile_state_queue
{
public:
    explicit grid_tile_state_queue(c_scene& scene) : m_scene(scene) {}

    void queue_tile_state_request(std::uint16_t peer_id, std::int32_t x, std::int32_t z) override
    {
        // A request for an inactive tile is dropped without an answer. The result of queueing is
        // ignored too, so the peer learns nothing from this call either way.
        if (m_scene.tiles.is_tile_active(x, z))
            (void)m_scene.tiles.queue_tile_state_request(peer_id, x, z);
    }

private:
    c_scene& m_scene;
};

// The request rows' way to the running logic's request work; dropped before the states exist.
class logic_request_work final : public c_request_work
{
public:
    // Takes a reference to the caller's pointer and not a copy, so a later change of that pointer
    // is seen here. The variable itself must outlive this object.
    explicit logic_request_work(c_logic_state_provider*& states) : m_states(states) {}

    void map_vehicle_pressed(std::uint16_t peer_id, std::uint32_t vehicle_id) override
    {
        // The work is looked up on each call and never stored, because it can be missing even when
        // the states exist; the request is then dropped. The other methods follow the same path.
        if (c_server_request_work* work = m_states != nullptr ? m_states->request_work() : nullptr)
            work->serve_map_vehicle_pressed(peer_id, vehicle_id);
    }
    void character_request(std::uint16_t peer_id, c_client_to_server_request& request) override
    {
        if (c_server_request_work* work = m_states != nullptr ? m_states->request_work() : nullptr)
            work->serve_character_request(peer_id, request);
    }
    void use_workbench(std::uint16_t peer_id, std::uint32_t workbench_id) override
    {
        if (c_server_request_work* work = m_states != nullptr ? m_states->request_work() : nullptr)
            work->serve_use_workbench(peer_id, workbench_id);
    }
    void get_vehicle_data(std::uint16_t peer_id, std::uint32_t vehicle_id) override
    {
        if (c_server_request_work* work = m_states != nullptr ? m_states->request_work() : nullptr)
            work->serve_get_vehicle_data(peer_id, vehicle_id);
    }
    void edit_vehicle(std::uint16_t peer_id, std::uint32_t vehicle_id) override
    {
        if (c_server_request_work* work = m_states != nullptr ? m_states->request_work() : nullptr)
            work->serve_edit_vehicle(peer_id, vehicle_id);
    }
    void teleport_vehicle(std::uint16_t peer_id, std::uint32_t vehicle_id, bool despawn) override
    {
        if (c_server_request_work* work = m_states != nullptr ? m_states->request_work() : nullptr)
            work->serve_teleport_vehicle(peer_id, vehicle_id, despawn);
    }

private:
    c_logic_state_provider*& m_states;
};

} // namespace

// Locals are destroyed in reverse order: addons first, then script_session, then peers, with
// script_operators last. Reordering the declarations changes what the scripts can still reach
// while they are torn down.
int main(int argc, char** argv)
{
    // What the add-on scripts act through; it outlives the logic, the world and their scripts.
    c_script_operators script_operators;
    // What the event application needs of the parts made by the first factory.
    c_logic_state_provider* states = nullptr;
    // Shared by the world, the logic states and the event application. It is empty until the first
    // factory has run, so the lambdas capture it by reference.
    std::shared_ptr<c_scene_peer_session_adapter> peers;
    // The add-on scripts' view of the session; it outlives the world and its scripts.
    std::shared_ptr<c_script_session_adapter> script_session;
    // The world's running add-ons; plugged into the world before its build, it outlives it. Its
    // scripts go before the session view and the operations they reach.
    scene_addon_holder addons;
    return server_main(
        argc, argv,
        [&states, &peers, &script_operators, &addons](c_application_state_game_parts& parts,
                                                      c_server_config& config, vx_log_output& log)
        {
            // The session comes first because the peer adapters, the world's log and the save chat
            // below are all built from it.
            auto session = std::make_unique<c_session_hooks_adapter>(config, log);
            auto world = std::make_unique<c_scene_server_hooks>();
            auto scene_peers = std::make_shared<c_scene_peer_session_adapter>(session->session());
            world->bind_peers(scene_peers);
            world->bind_log(session->session().log());
            // The states (and the logic with its views of the session) go before the session and
            // the world.
            auto provider = std::make_unique<c_logic_state_provider>(
                *world, scene_peers, std::make_shared<c_logic_peer_session_adapter>(session->session()), log,
                std::make_shared<session_save_chat>(session->session()));
            // Read once the start has loaded it.
            script_operators.configuration = &config;
            provider->bind_script_operations(script_operators);
            // The raw pointer is taken before the move below, which leaves provider empty. From
            // then on parts owns the states and this pointer only observes them.
            states = provider.get();
            peers = scene_peers;
            parts.states = std::move(provider);
            parts.session = std::move(session);
            // Has to happen before world is moved into parts two lines down; after that move the
            // local is null.
            world->scene().addons = &addons;
            parts.addons_in_world = &addons.scripts;
            parts.scene = std::move(world);
        },
        [&states, &peers, &script_session](c_session_hooks& session, c_application_state_game& state,
                                           vx_fair_mutex& file_lock)
        {
            // Bound here and not in the first factory because the add-ons belong to the
            // application state, which that factory is not given.
            if (states != nullptr)
                states->bind_upload_addons(state.addons());
            // The parts factory above made the session and the world.
            c_scene& scene = static_cast<c_scene_server_hooks&>(state.scene()).scene();
            // Made this late because it needs the address of the state's outgoing_requests, so the
            // state has to stay in place while scripts can use the session view.
            script_session = std::make_shared<c_script_session_adapter>(
                static_cast<c_session_hooks_adapter&>(session).session(), &state.outgoing_requests);
            // The scene gets a plain pointer; ownership stays with the shared pointer in main.
            scene.script_session = script_session.get();
            // A script's save goes where it asks, once; the world's save name stays.
            script_session->set_script_save([&state](const vx_string& name)
                                            { state.queue_save_scene(name); });
            auto events = std::make_shared<c_server_event_application>(
                state, static_cast<c_session_hooks_adapter&>(session).session(), *states, scene, peers);
            // Capturing events by value keeps the object alive for as long as the state holds this
            // function. The local owner is gone when the factory returns.
            state.set_event_application([events](vx_platform* platform, c_application_data* application,
                                                 c_server_to_client_event_list& list)
                                        { events->apply(platform, application, list); });
            // The save callback needs the handler that it is itself passed to, so it reads it
            // through this shared cell, filled right after construction. Until then the cell is
            // null, so the callback must not run inside the constructor. Keeping a plain pointer
            // in it also avoids a handler that owns itself.
            auto handler = std::make_shared<c_client_request_handler*>(nullptr);
            auto requests = std::make_shared<c_client_request_handler>(
                static_cast<c_session_hooks_adapter&>(session).session(), state.addons(), file_lock,
                [&state, &scene, handler]
                {
                    // The save started by this event takes the commands' follow-up work with it.
                    c_save_request_state& asked = (*handler)->save_state();
                    // Just a save asked for by command changes the world's save name and requests
                    // the copy; any other save leaves both as they are.
                    if (asked.save_by_command)
                    {
                        scene.save_name = asked.save_name;
                        scene.copy_save_after_save = true;
                    }
                    // Combined with the old value so that a reload still waiting from an earlier
                    // save is not lost when this one asks for none.
                    scene.reload_scripts_after_save = scene.reload_scripts_after_save || asked.reload_scripts;
                    // Both marks are cleared once taken over; otherwise the next ordinary save
                    // would repeat the command's follow-up work.
                    asked.save_by_command = false;
                    asked.reload_scripts = false;
                    // Queued last, after the name and the follow-up flags are in the scene.
                    state.queue_save_scene();
                });
            *handler = requests.get();
            auto vehicles = std::make_shared<registry_vehicle_spawner>(
                scene, file_lock, static_cast<c_session_hooks_adapter&>(session).session().log());
            // One object serves three interfaces, so the same pointer is handed over three times.
            // The handler gets plain pointers here and for the helpers below, and owns none of
            // them.
            requests->set_vehicle_spawner(vehicles.get());
            requests->set_vehicle_fire_control(vehicles.get());
            requests->set_vehicle_controls(vehicles.get());
            auto tiles = std::make_shared<grid_tile_state_queue>(scene);
            requests->set_tile_state_queue(tiles.get());
            auto work = std::make_shared<logic_request_work>(states);
            requests->set_request_work(work.get());
            auto objects = std::make_shared<c_object_requests>(
                static_cast<c_session_hooks_adapter&>(session).session(), scene, requests->budget());
            requests->set_object_requests(objects.get());
            auto drill_rods = std::make_shared<c_drill_rod_requests>(
                static_cast<c_session_hooks_adapter&>(session).session(), scene);
            requests->set_drill_rod_requests(drill_rods.get());
            auto creative = std::make_shared<c_creative_spawn_requests>(
                static_cast<c_session_hooks_adapter&>(session).session(), scene);
            requests->set_creative_spawn_requests(creative.get());
            // Takes the add-ons from the state and the budget from the handler, so it can be made
            // only after the handler exists.
            auto vehicle_requests =
                std::make_shared<c_vehicle_requests>(scene, state.addons(), requests->budget());
            requests->set_vehicle_requests(vehicle_requests.get());
            requests->set_world(&scene);
            requests->set_all_asleep_flag(state.all_asleep);
            // The captures keep the helpers alive: the handler holds plain pointers to them, and
            // the local owners end with this factory. Leaving one out, even though the body names
            // only requests, would leave the handler with a dangling pointer. A new helper has to
            // be added to this list as well.
            return [requests, vehicles, tiles, work, objects, drill_rods, creative,
                    vehicle_requests](c_network_message_client_to_server_request& message)
            { requests->handle_client_request(message); };
        });
}
