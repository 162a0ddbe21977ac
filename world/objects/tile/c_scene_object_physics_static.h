#pragma once
// c_scene_object_physics_static: an unmoving collision body of a tile built from the convex pieces
// of a physics mesh file ("physics_objects"); optionally kinematic, optionally lava.
//
// The tile's load task builds the body (build_shape, off the world-tick thread, touching only
// this object); placement queues it into the physics scene (add_to_physics_list); unloading
// queues its destroy (remove_from_physics). Bodies enter, move and leave the world only through
// the scene's command queue.

#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/physics/vx_physics_mesh.h"
#include "engine/physics/vx_physics_scene.h"
#include "world/objects/tile/c_scene_object_keyed.h"

class c_scene_object_physics_mesh_static;
class vx_debug_drawer;
struct tile_inventory;

// The kind in the first four bytes of a lava body's user data.
inline constexpr std::int32_t surface_tag_lava = 9;
// physics_material_type of lava.
inline constexpr std::uint32_t physics_material_lava = 1;
// Collision flags: static, kinematic, and kinematic without contact response (lava).
inline constexpr std::int32_t physics_flags_static = 1;
inline constexpr std::int32_t physics_flags_kinematic = 2;
inline constexpr std::int32_t physics_flags_lava = 6;
inline constexpr double physics_lava_margin = 0.25;

// Keeps the pieces of a physics mesh file that can make a collision shape: every vertex a finite
// number, and at least four points off one plane. Returns how many were dropped.
std::uint32_t physics_keep_solid_pieces(vx_array<vx_physics_mesh_part>& pieces);

// Developer drawing colours: convex piece c's outline colour, palette entry n mod 16, and the
// shade of a triangle against the fixed light.
[[nodiscard]] vx_color physics_debug_piece_colour(std::uint32_t c);
[[nodiscard]] vx_color physics_debug_palette_colour(std::uint32_t n);
[[nodiscard]] float physics_debug_shade(const vx_vec3d& v0, const vx_vec3d& v1, const vx_vec3d& v2);

class c_scene_object_physics_static final : public c_scene_object_keyed<c_scene_object_physics_static>
{
public:
    c_scene_object_physics_static* as_physics_static() override { return this; }

    static std::span<const tile_key<c_scene_object_physics_static>> tile_keys();

    ~c_scene_object_physics_static() override;

    // Reads the file into a compound of convex pieces (mass 0, group 0, mask 0), not yet in the
    // world. True when the file could not be read: the object then has no collision.
    bool build_shape(vx_fair_mutex& file_lock);
    // Queues every built body of both lists into the scene with its friction, transform, flags
    // and lava tag, then gives each object its create_runtime.
    static void add_to_physics_list(vx_ring_array<vx_owned_ptr<c_scene_object_physics_static>>& statics,
                                    vx_ring_array<vx_owned_ptr<c_scene_object_physics_mesh_static>>& meshes,
                                    scene_platform_context* platform, c_resource_manager_deferred* resources,
                                    c_scene_object_container& container, vx_physics_scene& physics);
    // Clears the body's user data and queues its destroy.
    void remove_from_physics(vx_physics_scene& physics);
    // Developer drawing of a tile's collision: the convex pieces as outlines, then the triangle
    // meshes filled with palette colours (shaded when asked).
    static void draw_physics_debug(vx_ring_array<vx_owned_ptr<c_scene_object_physics_static>>& statics,
                                   vx_ring_array<vx_owned_ptr<c_scene_object_physics_mesh_static>>& meshes,
                                   vx_debug_drawer& drawer, std::uint32_t season_flags, bool shade_meshes);

    // The translation, then the body when its cached transform differs.
    void set_position(vx_physics_scene& physics, const vx_vec3d& position) override;
    // The rotation, then the body as set_position does, so a turned object's body turns too.
    void set_rotation(vx_physics_scene& physics, const vx_mat3& rotation) override;
    // State record: transform, then transform_local; a read moves the body.
    void sync_state(vx_physics_scene& physics, vx_binary_stream& stream) override;

    // The scene the body was added to; null until added.
    vx_physics_scene* physics_scene = nullptr;
    // Built by build_shape and owned here until added; then the scene owns it. Null without one.
    vx_physics_scene_object_convex_mesh* body = nullptr;
    vx_owned_ptr<vx_physics_scene_object_convex_mesh> pending_body;
    vx_string file_name;
    std::uint32_t physics_material = 0;
    // 9 while a lava body is in the world; a lava body's user data points here.
    std::int32_t surface_tag = 0;
    bool is_kinematic = false;

    // Not in the file: the stock of its tile (ground that can be mined) while placed, set on lava
    // objects; not owned.
    tile_inventory* inventory = nullptr;
};
