#pragma once
// c_scene_ropes: the world's ropes. Active ropes have a physics rope and are simulated every
// tick; inactive ropes wait for the vehicles at their ends. Vehicles report their life through
// c_scene_ropes_base; the game logic and scripts make and remove ropes between hooks and to
// characters.

#include "engine/core/math/geometry.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/serialise/vx_archive.h"
#include "vehicle/scene/c_scene_ropes_base.h"
#include "world/objects/ropes/rope_record.h"

#include <cstdint>

class c_scene_vehicle;
class c_scene_vehicle_body;
class c_scene_vehicle_component_rope_hook;
class vehicle_ocean;

// The world's loaded vehicles by world id.
class rope_vehicle_lookup
{
public:
    virtual ~rope_vehicle_lookup() = default;
    // The loaded vehicle of the id, or null.
    [[nodiscard]] virtual c_scene_vehicle* find_loaded_vehicle(std::uint32_t vehicle_id) const = 0;
};

using rope_list = vx_ring_array<vx_owned_ptr<rope_record>>;
// The vehicle bodies whose compartments rope nodes may lie in (not owned).
using rope_body_list = vx_ring_array<const c_scene_vehicle_body*>;

class c_scene_ropes final : public c_scene_ropes_base
{
public:
    // Link ropes one vehicle may bring, and ropes in the world (both lists).
    static constexpr std::uint32_t max_vehicle_link_ropes = 64;
    static constexpr std::uint32_t max_ropes = 2048;
    // The length limit a maximum length of 0 stands for.
    static constexpr float default_max_length = 40.0f;

    c_scene_ropes() = default;
    ~c_scene_ropes() override;
    c_scene_ropes(const c_scene_ropes&) = delete;
    c_scene_ropes& operator=(const c_scene_ropes&) = delete;

    // Reads or writes "inactive_ropes" then "active_ropes". Reading empties both lists first and
    // leaves every read rope inactive, the read active ones last (unless keeps_written_lists); a
    // rope whose anchor names no vehicle is dropped with one line. A rope held by a character is
    // not written.
    void sync_rope_lists(vx_archive& archive, vx_xml_node* node);

    rope_record* create_rope(c_resource_manager_deferred* resources, vx_physics_scene* physics,
                             c_scene_vehicle* vehicle_a, c_scene_vehicle_component_rope_hook* hook_a,
                             c_scene_vehicle* vehicle_b, c_scene_vehicle_component_rope_hook* hook_b,
                             std::uint32_t rope_type, float max_length, bool activate);
    rope_record* create_rope_to_character(c_resource_manager_deferred* resources, vx_physics_scene* physics,
                                          c_scene_vehicle* vehicle, c_scene_vehicle_component_rope_hook* hook,
                                          rope_character* character, std::uint32_t rope_type, float length);
    bool attach_rope_to_character(c_resource_manager_deferred* resources, vx_physics_scene* physics,
                                  c_scene_vehicle* vehicle, c_scene_vehicle_component_rope_hook* hook,
                                  rope_character* character, rope_record* rope);
    bool activate_rope(c_resource_manager_deferred* resources, vx_physics_scene* physics,
                       c_scene_vehicle* vehicle_a, c_scene_vehicle_component_rope_hook* hook_a,
                       c_scene_vehicle* vehicle_b, c_scene_vehicle_component_rope_hook* hook_b,
                       rope_record* rope);
    [[nodiscard]] bool can_connect_hooks(std::uint32_t rope_type, c_scene_vehicle_component_rope_hook* hook_a,
                                         c_scene_vehicle_component_rope_hook* hook_b, float max_length,
                                         bool& too_far) const;
    [[nodiscard]] bool can_connect_character(std::uint32_t rope_type, const rope_character* character,
                                             c_scene_vehicle_component_rope_hook* hook, float max_length,
                                             bool& too_far) const;
    // The position in the active list of the first rope with an end on the hook; -1 for none.
    [[nodiscard]] std::int32_t find_rope_by_hook(const c_scene_vehicle_component_rope_hook* hook) const;
    void remove_rope(c_resource_manager_deferred* resources, vx_physics_scene* physics, rope_record* rope);
    // Every rope of both lists with exactly one end on the vehicle goes.
    void remove_external_ropes(c_resource_manager_deferred* resources, vx_physics_scene* physics,
                               std::uint32_t vehicle_id);

    [[nodiscard]] static std::uint32_t rope_type_from_item(std::uint32_t item);
    [[nodiscard]] static std::uint32_t item_from_rope_type(std::uint32_t rope_type);

    void on_vehicle_spawned(c_resource_manager_deferred* resources, vx_physics_scene* physics,
                            c_scene_vehicle& vehicle) override;
    void on_vehicle_loaded(c_resource_manager_deferred* resources, vx_physics_scene* physics,
                           c_scene_vehicle& vehicle) override;
    void on_vehicle_unloaded(c_resource_manager_deferred* resources, vx_physics_scene* physics,
                             std::uint32_t vehicle_id) override;
    void on_vehicle_removed(c_resource_manager_deferred* resources, vx_physics_scene* physics,
                            std::uint32_t vehicle_id) override;
    [[nodiscard]] bool get_vehicle_link_bounds(vx_aabbd& bounds, std::uint32_t vehicle_id) override;
    void on_vehicle_teleported(c_resource_manager_deferred* resources, vx_physics_scene* physics,
                               std::uint32_t vehicle_id) override;

    // Once per world tick on the tick thread, between physics steps: removals, buoyancy, the
    // mesh (with a resource manager), spooling, winches and bounds.
    void update(c_resource_manager_deferred* resources, vx_physics_scene& physics, const vehicle_ocean* ocean,
                const rope_body_list& bodies);

    // Deletes every rope, releasing its physics rope and geometry.
    void clear(c_resource_manager_deferred* resources, vx_physics_scene* physics);

    rope_list active;
    rope_list inactive;
    // Not owned; null finds no vehicle.
    const rope_vehicle_lookup* vehicles = nullptr;
    // This process decides (the server).
    bool is_authority = true;
    // A copy that is only written out again (the save worker's scene read from its snapshot):
    // reading keeps each rope in the list it was written in, with no physics rope.
    bool keeps_written_lists = false;

private:
    // Release, then the record leaves its list.
    void release(c_resource_manager_deferred* resources, vx_physics_scene* physics, rope_record& rope);
    void deactivate(c_resource_manager_deferred* resources, vx_physics_scene* physics, std::uint32_t index);
    [[nodiscard]] bool hook_ends_active_rope(const c_scene_vehicle_component_rope_hook* hook) const;
    [[nodiscard]] bool at_capacity() const;
    void warn_capacity(std::uint32_t vehicle_id);

    std::uint32_t m_last_capacity_warning = 0;
};

// How far the node is under water (at most 1, 0 when dry): the first body holding it in a
// compartment gives the level, else the sea.
[[nodiscard]] float rope_node_submersion(const vehicle_ocean* ocean, const rope_body_list& bodies,
                                         const rope_record& rope, std::uint32_t node);
