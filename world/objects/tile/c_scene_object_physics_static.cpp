/*
 * Gives tile objects their unmoving or kinematic collision, as one convex compound per static
 * object or a group of triangle meshes per mesh object. Both kinds go through the same stages: a
 * build step reads the mesh file into a pending body or group owned by the object, adding hands
 * that ownership to the scene, and removal asks the scene to destroy it. Once added, the object
 * keeps a plain pointer and its physics_scene, and the setters use these to pass on changes of
 * transform. The rest draws the same geometry for debugging, with colours and shading computed
 * here.
 */
#include "world/objects/tile/c_scene_object_physics_static.h"
#include "engine/core/math/vx_vec.h"

#include "engine/core/vx_debug_drawer.h"
#include "engine/physics/vx_bullet.h"
#include "engine/physics/vx_physics_commands_state.h"
#include "engine/physics/vx_physics_world.h"
#include "engine/serialise/formats/physics_mesh_file.h"
#include "world/objects/tile/c_scene_object_physics_mesh_static.h"

#include <array>
#include <cmath>
#include <cstring>

namespace
{

// Static physics meshes collide with everything.
constexpr std::int32_t physics_mesh_group = 2;
constexpr std::int32_t physics_mesh_mask = -1;
constexpr float physics_static_friction = 0.8f;

// Sets the collision margin of a convex compound once its create command has rebuilt the shape;
// it runs on the tick thread between steps, like every queued command.
class event_set_compound_margin final : public vx_physics_body_event
{
public:
    event_set_compound_margin(vx_physics_scene_object_convex_mesh* mesh, double margin_)
        : vx_physics_body_event(mesh), margin(margin_)
    {
    }
    void execute(vx_physics_scene&) override
    {
        auto* mesh = static_cast<vx_physics_scene_object_convex_mesh*>(object);
        if (mesh != nullptr && mesh->shape)
        {
            mesh->shape->setMargin(margin);
        }
    }

    double margin;
};

// Sets a triangle mesh's collision flags, keeping the custom-material flag its create command gave
// it (the scene smooths contacts on inner triangle edges through it).
class event_set_triangle_mesh_flags final : public vx_physics_body_event
{
public:
    event_set_triangle_mesh_flags(vx_physics_scene_object_triangle_mesh* mesh, std::int32_t flags_)
        : vx_physics_body_event(mesh), flags(flags_)
    {
    }
    void execute(vx_physics_scene&) override
    {
        if (vx_physics_rigid_body* body = target())
        {
            // setCollisionFlags replaces the whole set, so the material bit is read back from the
            // body when the command runs and merged in.
            body->setCollisionFlags(
                flags | (body->getCollisionFlags() & btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK));
        }
    }

    std::int32_t flags;
};

void set_triangle_mesh_flags(vx_physics_scene& physics, vx_physics_scene_object_triangle_mesh* body,
                             std::int32_t flags)
{
    // The cached flags change at once, the rigid body's own only when the queued command runs.
    body->collision_flags = flags;
    physics.push<event_set_triangle_mesh_flags>(body, flags);
}

// Four points of the piece off one plane.
bool piece_has_volume(const vx_physics_mesh_part& piece)
{
    // Fewer than four points always lie on one plane.
    const std::uint32_t n = piece.vertex_count();
    if (n < 4)
    {
        return false;
    }
    const auto at = [&](std::uint32_t i)
    {
        const vx_vec3& v = piece.vertices.at(i);
        return vx_vec3d{v.x, v.y, v.z};
    };
    const vx_vec3d p0 = at(0);
    double extent = 0.0;
    for (std::uint32_t i = 1; i < n; ++i)
    {
        extent = std::max(extent, (at(i) - p0).length());
    }
    // The tolerance grows with the piece: a farthest point 10 units from p0 gives 1e-5. The floor
    // keeps it above zero when all the points coincide.
    const double eps = 1e-6 * std::max(extent, 1e-9);
    // Looks for a first point clearly apart from p0, to span an edge; if there is none, the piece
    // is a single point.
    std::uint32_t i = 1;
    while (i < n && (at(i) - p0).length() <= eps)
    {
        ++i;
    }
    if (i == n)
    {
        return false;
    }
    const vx_vec3d e1 = at(i) - p0;
    vx_vec3d normal;
    // The search goes on from the edge's end, because the points skipped before it coincide with
    // p0 and cannot span a plane.
    for (++i; i < n; ++i)
    {
        normal = vx_vec3_ops::cross(e1, at(i) - p0);
        // The length of the cross product divided by that of e1 is the point's distance from the
        // edge's line; multiplying eps by the edge length instead avoids the division.
        if (normal.length() > eps * e1.length())
        {
            break;
        }
    }
    if (i >= n)
    {
        return false;
    }
    normal.normalise();
    // Earlier points lie on the edge's line or at p0, hence in the plane, so only the later ones
    // need a test.
    for (++i; i < n; ++i)
    {
        // With a normal of unit length the dot product is the distance from the plane, which makes
        // it comparable with eps. The sign depends on the side and is dropped.
        if (std::fabs(normal.dot(at(i) - p0)) > eps)
        {
            return true;
        }
    }
    return false;
}

} // namespace

// Removes the pieces that are flat or hold a vertex that is not finite, keeps the order of the
// others and returns how many went. Of five pieces with two flat ones, three are kept and 2 is
// returned.
std::uint32_t physics_keep_solid_pieces(vx_array<vx_physics_mesh_part>& pieces)
{
    vx_array<vx_physics_mesh_part> kept;
    std::uint32_t count = 0;
    for (vx_physics_mesh_part& piece : pieces)
    {
        bool finite = true;
        for (const vx_vec3& v : piece.vertices)
        {
            finite = finite && vx_vec3_is_finite(v);
        }
        if (finite && piece_has_volume(piece))
        {
            ++count;
        }
    }
    // With nothing to drop the array stays untouched, and no vertices or indices are moved.
    if (count == pieces.size())
    {
        return 0;
    }
    kept.set_count(count);
    std::uint32_t k = 0;
    for (vx_physics_mesh_part& piece : pieces)
    {
        bool finite = true;
        for (const vx_vec3& v : piece.vertices)
        {
            finite = finite && vx_vec3_is_finite(v);
        }
        // This must be the same test as in the counting pass, since kept has exactly count places
        // and k would otherwise run past them or leave some empty.
        if (finite && piece_has_volume(piece))
        {
            kept.at(k).vertices = std::move(piece.vertices);
            kept.at(k).indices = std::move(piece.indices);
            ++k;
        }
    }
    const std::uint32_t dropped = pieces.size() - count;
    pieces = std::move(kept);
    return dropped;
}

c_scene_object_physics_static::~c_scene_object_physics_static() = default;

// Returns true on failure, that is for an empty file name or a file that could not be read; the
// object then has neither a body nor a pending one.
bool c_scene_object_physics_static::build_shape(vx_fair_mutex& file_lock)
{
    // The plain pointer is cleared before the reset, as it may point at the very body that the
    // reset frees.
    body = nullptr;
    pending_body.reset(nullptr);
    vx_array<vx_physics_mesh_part> pieces;
    if (file_name.is_empty() || physics_mesh_file_read(pieces, file_lock, file_name))
    {
        return true;
    }
    physics_keep_solid_pieces(pieces);
    pending_body = vx_make_owned<vx_physics_scene_object_convex_mesh>(transform.translation(), 0.0f, 0, 0);
    pending_body->pieces = std::move(pieces);
    pending_body->build();
    // Only a view of the pending body. It stays in use after add_to_physics_list has moved the
    // ownership to the scene; until then a null physics_scene marks the body as not yet added.
    body = pending_body.get();
    return false;
}

// Puts the built bodies of both lists into the scene. Objects without a pending body skip the
// physics part but still get their create_runtime call.
void c_scene_object_physics_static::add_to_physics_list(
    vx_ring_array<vx_owned_ptr<c_scene_object_physics_static>>& statics,
    vx_ring_array<vx_owned_ptr<c_scene_object_physics_mesh_static>>& meshes, scene_platform_context* platform,
    c_resource_manager_deferred* resources, c_scene_object_container& container, vx_physics_scene& physics)
{
    for (std::uint32_t i = 0; i < statics.size(); ++i)
    {
        c_scene_object_physics_static& object = *statics.at(i);
        if (object.pending_body)
        {
            // The plain pointer is taken first because the move empties pending_body, and the
            // calls below still need the body.
            vx_physics_scene_object_convex_mesh* added = object.pending_body.get();
            physics.create_convex_mesh(std::move(object.pending_body));
            physics.set_friction(added, physics_static_friction);
            physics.set_transform(added, object.transform);
            object.physics_scene = &physics;
            if (object.is_kinematic)
            {
                physics.set_collision_flags(added, added->collision_flags | physics_flags_kinematic);
            }
            if (object.physics_material == physics_material_lava)
            {
                physics.set_collision_flags(added, physics_flags_lava);
                physics.push<event_set_compound_margin>(added, physics_lava_margin);
                object.surface_tag = surface_tag_lava;
                // The body refers to the tag inside this object, so the object has to stay in
                // place until remove_from_physics clears the pointer.
                added->user_data = &object.surface_tag;
            }
        }
        object.create_runtime(platform, resources, container);
    }
    for (std::uint32_t i = 0; i < meshes.size(); ++i)
    {
        c_scene_object_physics_mesh_static& object = *meshes.at(i);
        object.add_to_physics(physics);
        object.create_runtime(platform, resources, container);
    }
}

void c_scene_object_physics_static::remove_from_physics(vx_physics_scene& physics)
{
    // For a body that was never added this frees what body points at; physics_scene is still null
    // then, so the branch below does not touch it.
    pending_body.reset(nullptr);
    if (body != nullptr && physics_scene != nullptr)
    {
        // The tag belongs to this object, so the body lets go of it before it is handed over for
        // destruction.
        body->user_data = nullptr;
        physics.destroy_convex_mesh(body);
    }
    body = nullptr;
    physics_scene = nullptr;
    surface_tag = 0;
}

void c_scene_object_physics_static::set_position(vx_physics_scene& physics, const vx_vec3d& position)
{
    c_scene_object::set_position(physics, position);
    if (body == nullptr)
    {
        return;
    }
    if (physics_scene == nullptr)
    {
        // Not yet in the world: the body is made where the object is.
        body->transform = transform;
        return;
    }
    // A bytewise comparison, so an unchanged transform costs no command. Values that are equal but
    // differ in their bits, such as 0.0 and -0.0, merely cause one more.
    if (std::memcmp(&body->transform, &transform, sizeof(vx_mat4d)) == 0)
    {
        return;
    }
    // A kinematic body travels to the new transform over the next step; a static one is put there.
    if (is_kinematic)
    {
        physics.set_transform_kinematic(body, transform);
    }
    else
    {
        physics.set_transform(body, transform);
    }
}

void c_scene_object_physics_static::set_rotation(vx_physics_scene& physics, const vx_mat3& rotation)
{
    c_scene_object::set_rotation(physics, rotation);
    // The base has stored the new rotation by now, so passing the unchanged translation sends the
    // whole transform to the body by the rules of set_position.
    set_position(physics, transform.translation());
}

void c_scene_object_physics_static::sync_state(vx_physics_scene& physics, vx_binary_stream& stream)
{
    if (sync_transforms(stream))
    {
        // Goes through the setter rather than leaving the new transform in the object alone, so
        // that the body follows it.
        set_position(physics, transform.translation());
    }
}

// Draws the convex pieces as coloured outlines and, if shade_meshes is set, the triangle meshes as
// filled triangles. Objects out of season are left out.
void c_scene_object_physics_static::draw_physics_debug(
    vx_ring_array<vx_owned_ptr<c_scene_object_physics_static>>& statics,
    vx_ring_array<vx_owned_ptr<c_scene_object_physics_mesh_static>>& meshes, vx_debug_drawer& drawer,
    std::uint32_t season_flags, bool shade_meshes)
{
    for (std::uint32_t s = 0; s < statics.size(); ++s)
    {
        const c_scene_object_physics_static& object = *statics.at(s);
        if (!object.in_season(season_flags) || object.body == nullptr)
        {
            continue;
        }
        for (std::uint32_t c = 0; c < object.body->pieces.size(); ++c)
        {
            const vx_physics_mesh_part& piece = object.body->pieces.at(c);
            const vx_color colour = physics_debug_piece_colour(c);
            // Adding to t rather than subtracting from the size avoids unsigned wrap on an empty
            // list. A leftover is ignored: 7 indices give the triangles at 0 and 3.
            for (std::uint32_t t = 0; t + 2 < piece.indices.size(); t += 3)
            {
                const auto point = [&](std::uint32_t k)
                {
                    const vx_vec3& v = piece.vertices.at(piece.indices.at(t + k));
                    return vx_vec3d{v.x, v.y, v.z};
                };
                drawer.draw_line(object.transform, point(0), point(1), colour);
                drawer.draw_line(object.transform, point(1), point(2), colour);
                drawer.draw_line(object.transform, point(2), point(0), colour);
            }
        }
    }
    // The filled triangles start from a cleared depth buffer, so what was drawn before does not
    // hide them; the depth state is switched off again at the end.
    drawer.clear_depth();
    drawer.set_depth_state(true, true);
    for (std::uint32_t i = 0; i < meshes.size(); ++i)
    {
        const c_scene_object_physics_mesh_static& object = *meshes.at(i);
        // Before the object is added its geometry is in pending_group, afterwards in mesh_group,
        // so it can be drawn at either stage.
        const vx_physics_mesh_group* group =
            object.mesh_group != nullptr ? object.mesh_group : object.pending_group.get();
        if (!object.in_season(season_flags) || group == nullptr || !shade_meshes)
        {
            continue;
        }
        for (std::uint32_t j = 0; j < group->parts.size(); ++j)
        {
            // Adding both indices gives neighbouring pieces of one object different colours:
            // object 2, piece 3 takes entry 5.
            const vx_color base = physics_debug_palette_colour(i + j);
            const vx_physics_mesh_part& piece = group->parts.at(j);
            // Here each run of three vertices is a triangle, without going through the indices as
            // the convex pieces do.
            for (std::uint32_t t = 0; t + 2 < piece.vertex_count(); t += 3)
            {
                const auto point = [&](std::uint32_t k)
                {
                    const vx_vec3& v = piece.vertices.at(t + k);
                    return vx_vec3d{v.x, v.y, v.z};
                };
                const float shade = physics_debug_shade(point(0), point(1), point(2));
                // The shade lies between 0 and 1, so the product fits a byte again: 200 at 0.5
                // becomes 100.
                const auto scaled = [shade](std::uint8_t v)
                { return static_cast<std::uint8_t>(static_cast<float>(v) * shade); };
                drawer.draw_triangle_filled(object.transform, point(0), point(1), point(2),
                                            vx_color{scaled(base.r), scaled(base.g), scaled(base.b), 255});
            }
        }
    }
    drawer.set_depth_state(false, false);
}

vx_color physics_debug_piece_colour(std::uint32_t c)
{
    // The products are 64-bit, so a large piece number does not overflow. Piece 0 is black, piece
    // 1 is (41, 71, 52), and piece 7 wraps to (32, 242, 109).
    const auto channel = [](std::uint64_t v) { return static_cast<std::uint8_t>(v % 255u); };
    return vx_color{channel(41ull * c), channel(71ull * c), channel(52ull * c), 255};
}

vx_color physics_debug_palette_colour(std::uint32_t n)
{
    static constexpr std::array<std::uint32_t, 16> palette{
        0xffe8f1ffu, 0xff532b1du, 0xff53257eu, 0xff518700u, 0xff3652abu, 0xff4f575fu,
        0xffc7c3c2u, 0xffe424fbu, 0xff4d00ffu, 0xff00a3ffu, 0xff27ffffu, 0xff56e700u,
        0xffffad29u, 0xff9c7683u, 0xffa877ffu, 0xffaaccffu};
    // The palette repeats after 16 entries, so 17 gives the same colour as 1. Red is taken from
    // the lowest byte and alpha from the highest.
    const std::uint32_t v = palette[n % 16u];
    const auto channel = [v](int shift) { return static_cast<std::uint8_t>((v >> shift) & 0xffu); };
    return vx_color{channel(0), channel(8), channel(16), channel(24)};
}

float physics_debug_shade(const vx_vec3d& v0, const vx_vec3d& v1, const vx_vec3d& v2)
{
    vx_vec3d n = vx_vec3_ops::cross(v2 - v0, v1 - v0);
    // A triangle without area has no normal, and normalising a zero vector would divide by zero,
    // so a fixed axis stands in.
    if (n.length_squared() == 0.0)
    {
        n = {1.0, 0.0, 0.0};
    }
    else
    {
        n.normalise();
    }
    vx_vec3d light{-1.0, -3.0, -2.0};
    light.normalise();
    // Maps the dot product from -1..1 to 1..0: a normal against the light gives 1, one across it
    // 0.5. For n = (0, 1, 0) the dot product is about -0.80 and the shade about 0.90.
    return static_cast<float>(0.5 - 0.5 * n.dot(light));
}

// ---- physics mesh static

bool c_scene_object_physics_mesh_static::build_shapes(vx_fair_mutex& file_lock)
{
    mesh_group = nullptr;
    pending_group = vx_make_owned<vx_physics_mesh_group>();
    if (file_name.is_empty() || physics_mesh_file_read(pending_group->parts, file_lock, file_name))
    {
        // Without a pending group add_to_physics returns at once, so a failed read leaves the
        // object without collision.
        pending_group.reset(nullptr);
        return true;
    }
    for (std::uint32_t p = 0; p < pending_group->parts.size(); ++p)
    {
        // The body is given the address of its part, so the parts array must not be resized from
        // here on.
        auto mesh = vx_make_owned<vx_physics_scene_object_triangle_mesh>(
            transform.translation(), 0.0f, physics_mesh_group, physics_mesh_mask,
            &pending_group->parts.at(p));
        // A piece without a whole triangle (or with a vertex that is not a finite number) makes no
        // body.
        bool finite = true;
        for (const vx_vec3& v : pending_group->parts.at(p).vertices)
        {
            finite = finite && vx_vec3_is_finite(v);
        }
        // The finite test comes first, so build never runs on a bad vertex. A rejected piece stays
        // in parts, which means that parts and objects need not match index by index.
        if (finite && mesh->build())
        {
            pending_group->add_object(std::move(mesh));
        }
    }
    pending_group->update_bounds();
    return false;
}

void c_scene_object_physics_mesh_static::add_to_physics(vx_physics_scene& physics)
{
    if (!pending_group)
    {
        return;
    }
    // The scene takes the group over, and from here on mesh_group is only a view of it.
    mesh_group = physics.create_triangle_meshes_prebuilt(std::move(pending_group));
    physics_scene = &physics;
    if (mesh_group == nullptr)
    {
        return;
    }
    const bool lava = physics_material == physics_material_lava;
    if (lava)
    {
        surface_tag = surface_tag_lava;
    }
    for (vx_physics_scene_object_triangle_mesh* body : mesh_group->objects)
    {
        // The bodies were built with a translation alone, so the rotation reaches them only
        // through this call.
        physics.set_transform(body, transform);
        physics.set_friction(body, physics_static_friction);
        if (lava)
        {
            set_triangle_mesh_flags(physics, body, physics_flags_lava);
            // Not yet in the world: the create command is still queued.
            if (body->shape)
            {
                body->shape->setMargin(physics_lava_margin);
            }
            // All bodies of the group share this object's one tag, so the object must not move
            // while they use it.
            body->user_data = &surface_tag;
        }
        else
        {
            set_triangle_mesh_flags(physics, body, physics_flags_static);
        }
    }
}

void c_scene_object_physics_mesh_static::remove_from_physics(vx_physics_scene& physics)
{
    pending_group.reset(nullptr);
    if (mesh_group != nullptr && physics_scene != nullptr)
    {
        physics.destroy_triangle_meshes(mesh_group);
    }
    // The tile's index holds its own pointer to the group and would otherwise keep naming it after
    // removal. Dropping tile_slot as well makes a second call harmless to the index.
    if (tile_slot != nullptr)
    {
        *tile_slot = nullptr;
        tile_slot = nullptr;
    }
    mesh_group = nullptr;
    physics_scene = nullptr;
    surface_tag = 0;
}

void c_scene_object_physics_mesh_static::set_position(vx_physics_scene& physics, const vx_vec3d& position)
{
    c_scene_object::set_position(physics, position);
    // A group still pending needs nothing here, because add_to_physics applies the transform of
    // that moment.
    if (mesh_group == nullptr || physics_scene == nullptr)
    {
        return;
    }
    for (vx_physics_scene_object_triangle_mesh* body : mesh_group->objects)
    {
        if (std::memcmp(&body->transform, &transform, sizeof(vx_mat4d)) != 0)
        {
            physics.set_transform(body, transform);
        }
    }
}

void c_scene_object_physics_mesh_static::set_rotation(vx_physics_scene& physics, const vx_mat3& rotation)
{
    c_scene_object::set_rotation(physics, rotation);
    // Run after the base has stored the rotation, so the bodies compare against and receive the
    // complete new transform.
    set_position(physics, transform.translation());
}

void c_scene_object_physics_mesh_static::sync_state(vx_physics_scene& physics, vx_binary_stream& stream)
{
    if (sync_transforms(stream))
    {
        // A transform that was read may equal the current one; set_position then finds no
        // difference and queues nothing.
        set_position(physics, transform.translation());
    }
}
