// The body build on the loading worker, and the compound physics shape made when the vehicle
// enters the scene, with their inverses.

#include "definitions/c_component_definition.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_convex_hull.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/bodies/vehicle_body_build_seams.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_door.h"
#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"
#include "vehicle/components/c_scene_vehicle_component_force_emitter.h"
#include "vehicle/components/c_scene_vehicle_component_friction_block.h"
#include "vehicle/components/c_scene_vehicle_component_rx.h"
#include "vehicle/components/c_scene_vehicle_component_ski.h"
#include "vehicle/components/c_scene_vehicle_component_train.h"
#include "vehicle/components/c_scene_vehicle_component_wheel.h"
#include "vehicle/components/c_scene_vehicle_component_wheel_advanced.h"
#include "vehicle/components/sensor_contacts.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <optional>

// The jets read a body's owner record through the layout they know.
static_assert(sizeof(vehicle_body_tag) == sizeof(particle_strip_body_record) &&
              offsetof(vehicle_body_tag, kind) == offsetof(particle_strip_body_record, kind) &&
              offsetof(vehicle_body_tag, vehicle_id) == offsetof(particle_strip_body_record, vehicle_id) &&
              offsetof(vehicle_body_tag, body_index) == offsetof(particle_strip_body_record, body_index));

namespace
{

// Null until set_vehicle_compartment_rebuild stores something, and null makes build fall back to
// the body's own rebuild_compartments. It is atomic because builds run on the loading worker while
// the setter may be called from another thread.
std::atomic<vehicle_compartment_rebuild_fn> compartment_rebuild{nullptr};

// Definition flags read here.
constexpr std::uint32_t flag_own_physics = 0x1;
// Such a component adds its definition's whole physics shape as one child of the compound, besides
// whatever its flagged voxels add to the shape set.
constexpr std::uint32_t flag_box_shape = 0x400;

// Client bodies collide as group 128 against mask 32 and follow the authority's transforms.
constexpr std::int32_t client_body_group = 128;
constexpr std::int32_t client_body_mask = 32;

// One NaN or infinity among the sixteen elements is enough to refuse the matrix.
bool shape_finite_matrix(const vx_mat4d& m)
{
    for (double v : m.m)
    {
        if (!std::isfinite(v))
        {
            return false;
        }
    }
    return true;
}

vx_mat4d shape_widen(const vx_mat4& m)
{
    return vx_mat4d_from_mat4(m);
}

// The rotation part of a double transform times a vector.
vx_vec3d shape_rotate(const vx_mat4d& m, const vx_vec3d& v)
{
    return {m.at(0, 0) * v.x + m.at(0, 1) * v.y + m.at(0, 2) * v.z,
            m.at(1, 0) * v.x + m.at(1, 1) * v.y + m.at(1, 2) * v.z,
            m.at(2, 0) * v.x + m.at(2, 1) * v.y + m.at(2, 2) * v.z};
}

// The corners of a box piece's shape view (body metres).
vx_vec3 shape_piece_low(const c_vehicle_convex_piece& piece)
{
    // Cells are 0.25 m wide and centred on multiples of 0.25 m, so the low corner lies half a cell
    // below the lowest cell's centre: min.x = 2 gives 0.5 - 0.125 = 0.375.
    return {static_cast<float>(piece.min.x) * 0.25f - 0.125f,
            static_cast<float>(piece.min.y) * 0.25f - 0.125f,
            static_cast<float>(piece.min.z) * 0.25f - 0.125f};
}

// Counterpart of shape_piece_low. The maximum is inclusive, so half a cell is added: a piece whose
// min.x and max.x are both 2 reaches from 0.375 to 0.625, one full cell.
vx_vec3 shape_piece_high(const c_vehicle_convex_piece& piece)
{
    return {static_cast<float>(piece.max.x) * 0.25f + 0.125f,
            static_cast<float>(piece.max.y) * 0.25f + 0.125f,
            static_cast<float>(piece.max.z) * 0.25f + 0.125f};
}

// A piece's centre as its compound child is placed (body metres).
vx_vec3 shape_piece_centre(const c_vehicle_convex_piece& piece)
{
    // The two ends are summed before halving in floating point, so a piece with an even number of
    // cells keeps its half: cells 0 and 1 give 0.125, the plane between them.
    return {static_cast<float>(piece.min.x + piece.max.x) * 0.5f * 0.25f,
            static_cast<float>(piece.min.y + piece.max.y) * 0.5f * 0.25f,
            static_cast<float>(piece.min.z + piece.max.z) * 0.5f * 0.25f};
}

// The compound's children in piece order: each merged hull (its shape moved into `target`) and
// each box piece, then the box-shaped components, whose definitions keep their shapes. A piece
// with planes but no hull adds nothing. `on_piece` sees every piece with the hull it gave (null
// for a box piece or none).
template <typename Target, typename OnPiece>
void add_compound_children(Target& target, vehicle_body_load_data& load, const vx_vec3& centre_of_mass,
                           const OnPiece& on_piece)
{
    for (c_vehicle_convex_piece& piece : load.hulls.pieces)
    {
        const vx_vec3 m = shape_piece_centre(piece);
        vx_mat4d child;
        // The compound's origin is the centre of mass, not the grid origin, so each child is
        // placed relative to it. Leaving the subtraction out would shift the collision shape
        // against the body.
        child.set_translation(vx_vec3d_from_vec3(m - centre_of_mass));
        if (!piece.planes.empty())
        {
            // Has to come before the take below, which empties piece.hull. The raw pointer handed
            // out then refers to the shape the target owns, so it is good only as long as the
            // target keeps that shape.
            on_piece(piece, piece.hull.get());
            if (piece.hull)
            {
                target.add_owned_child(child, vx_owned_ptr<btCollisionShape>(piece.hull.take()));
            }
            continue;
        }
        // Half the width of the piece in metres, less 2 mm on each side so that neighbouring boxes
        // do not touch. Cells 0 to 3 give 4 * 0.125 - 0.002 = 0.498; a single cell gives 0.123.
        const vx_vec3 half(static_cast<float>(piece.max.x - piece.min.x + 1) * 0.125f - 0.002f,
                           static_cast<float>(piece.max.y - piece.min.y + 1) * 0.125f - 0.002f,
                           static_cast<float>(piece.max.z - piece.min.z + 1) * 0.125f - 0.002f);
        target.add_box(child, half);
        on_piece(piece, nullptr);
    }
    for (const c_vehicle_mesh_collision_entry& entry : load.hulls.mesh_collision_entries)
    {
        // The entry's transform already has the centre of mass taken off by add_collision_pieces,
        // so it is used as it stands; subtracting again would displace the shape.
        target.add_shared_child(shape_widen(entry.transform), entry.shape);
    }
}

// The definition's flag decides first, whatever the type. Without it solid rockets and jet engines
// still count, and steam components count only where the caller asks for them.
bool shape_makes_own_physics(const c_scene_vehicle_component_dynamic_base& component, bool steam_counts)
{
    const c_component_definition* definition = component.definition;
    if (definition != nullptr && (definition->flags & flag_own_physics) != 0)
    {
        return true;
    }
    const e_vehicle_component_type type = component.get_type();
    return type == e_vehicle_component_type::solid_rocket || type == e_vehicle_component_type::jet_engine ||
           (steam_counts && type == e_vehicle_component_type::steam);
}

// A null log drops the line, so callers report without testing the pointer themselves.
void build_log_line(vx_log_output* log, const char* text)
{
    if (log != nullptr)
    {
        log->write(text);
    }
}

// Face corners of a box piece (0 = minimum, 1 = maximum per axis x, y, z) and normals.
struct shape_view_face
{
    vx_vec3 normal;
    std::uint8_t corners[4][3];
};
// The corners of a face go round its edge in order, which lets add_shape_view_box split every face
// into two triangles with the same index pattern. A new corner order must keep the same turning
// sense, or that face would be wound against the other five.
constexpr shape_view_face shape_view_faces[6] = {
    {{-1, 0, 0}, {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}},
    {{1, 0, 0}, {{1, 1, 0}, {1, 1, 1}, {1, 0, 1}, {1, 0, 0}}},
    {{0, -1, 0}, {{1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 0, 0}}},
    {{0, 1, 0}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}},
    {{0, 0, -1}, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}},
    {{0, 0, 1}, {{1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}}},
};

} // namespace

// Passing null brings the body's own rebuild back. A build that has already read the pointer goes
// on with the one it read.
void set_vehicle_compartment_rebuild(vehicle_compartment_rebuild_fn rebuild)
{
    compartment_rebuild.store(rebuild);
}

vehicle_compartment_rebuild_fn get_vehicle_compartment_rebuild()
{
    return compartment_rebuild.load();
}

// ---- build ----------------------------------------------------------------------------------

void c_scene_vehicle_body::add_collision_pieces(c_vehicle_block_shape_set& hulls)
{
    // The loop below appends, so entries of an earlier build are dropped first; otherwise a second
    // build of the same load would add each box shape twice.
    hulls.mesh_collision_entries.destroy();
    for (const vx_owned_ptr<c_scene_vehicle_component_base>& held : components)
    {
        const c_scene_vehicle_component_base& component = *held;
        const c_component_definition* definition = component.definition;
        // Voxel shapes take their mirror flags from the definition and the box shape comes from it
        // too, so a component without one adds nothing to collide with.
        if (definition == nullptr)
        {
            continue;
        }
        for (const c_definition_voxel& voxel : component_voxel_source(component))
        {
            // Only voxels with bit 0 set carry a collision shape; the others occupy their cell
            // without adding to the hulls.
            if ((voxel.flags & 1u) == 0)
            {
                continue;
            }
            // The voxel's position is local to its component: it is turned first and then moved to
            // the component's cell. The other order would swing the component round the body's
            // origin.
            const vx_vec3i at = component.orientation * voxel.position + component.voxel_position;
            // A position outside the grid or one taken is refused by the set.
            static_cast<void>(hulls.add_shape(static_cast<std::int32_t>(voxel.physics_shape), at,
                                              definition->mirror_flags, component.orientation,
                                              voxel.physics_shape_rotation));
        }
        if ((definition->flags & flag_box_shape) != 0 && definition->physics_shape)
        {
            // The shape is centred on the definition's physics bounds, so that centre is turned
            // with the component, moved to its cell in metres and made relative to the centre of
            // mass. Unturned, with bounds 0 to 0.5 on x, cell 4 and a centre of mass at 0.3, x
            // becomes 0.25 + 1.0 - 0.3 = 0.95.
            const vx_mat3 r = component.orientation.to_mat3();
            const vx_vec3 c = (definition->bb_physics_min + definition->bb_physics_max) * 0.5f;
            const vx_vec3 p(static_cast<float>(component.voxel_position.x),
                            static_cast<float>(component.voxel_position.y),
                            static_cast<float>(component.voxel_position.z));
            c_vehicle_mesh_collision_entry entry;
            entry.transform.set_rotation(r);
            entry.transform.set_translation(r * c + p * 0.25f - centre_of_mass);
            // A borrowed pointer: the definition has to outlive both this entry and the compound
            // child made from it.
            entry.shape = definition->physics_shape.get();
            hulls.mesh_collision_entries.push_back(entry);
        }
    }
}

void c_scene_vehicle_body::build(vehicle_body_load_data& load, std::uint32_t vehicle_id,
                                 vehicle_body_render_seam* render, vx_log_output* log,
                                 std::optional<std::chrono::steady_clock::time_point> deadline)
{
    // A process that draws nothing passes null and skips the chunk geometry; everything after it
    // is built all the same.
    if (render != nullptr)
    {
        render->rebuild_render_chunks(*this, load);
    }
    float total_mass = 0.0f;
    // Must come before the collision pieces and the relative bounds, which both subtract
    // centre_of_mass. With a stale value they would be placed about the wrong point.
    compute_centre_of_mass(centre_of_mass, total_mass, log);
    add_collision_pieces(load.hulls);
    compute_voxel_bounds(voxel_bounds);
    // A body without voxels keeps its relative bounds as they were instead of deriving them from
    // an empty box.
    if (component_voxels.count() != 0)
    {
        bounds_about_centre_of_mass.min = voxel_bounds.min - vx_vec3d_from_vec3(centre_of_mass);
        bounds_about_centre_of_mass.max = voxel_bounds.max - vx_vec3d_from_vec3(centre_of_mass);
    }
    // The openings and door seals are inputs of the compartment rebuild below, so they are made
    // first.
    build_door_openings(vehicle_id);
    // The pointer is read once, so the null test and the call see the same function even if the
    // setter runs in between. A replacement has to leave the voxel map, the compartments and
    // compartment_list filled as rebuild_compartments does, because the steps below read all
    // three.
    if (const vehicle_compartment_rebuild_fn rebuild = get_vehicle_compartment_rebuild(); rebuild != nullptr)
    {
        rebuild(*this, load.hulls);
    }
    else
    {
        rebuild_compartments(load.hulls, vehicle_id, log, deadline);
    }
    // These pieces are what prepare_physics_children and create_physics_shape turn into compound
    // children, so a load can go to either of them only after its build.
    load.hulls.build_convex_pieces();
    // One fire slot for each compartment, so the count is taken after the rebuild and not before
    // it.
    fires.resize_compartments(compartments.compartments.size());
    // The hook receives the index in `components`, which counts static components too. Looping
    // over dynamic_components instead would hand out different numbers.
    for (std::uint32_t i = 0; i < components.size(); ++i)
    {
        if (c_scene_vehicle_component_dynamic_base* dynamic = components.at(i)->as_dynamic_base();
            dynamic != nullptr)
        {
            dynamic->component_build_hook(i);
        }
    }
    // Comes last because it hands out the voxel map and the compartment list, both of which the
    // rebuild has just replaced.
    for (c_scene_vehicle_component_dynamic_base* component : dynamic_components)
    {
        component->bind_compartment(compartments.voxel_compartment_map, compartment_list,
                                    static_cast<std::uint32_t>(unique_id));
    }
}

void c_scene_vehicle_body::rebuild_compartments(c_vehicle_block_shape_set& hulls, std::uint32_t vehicle_id,
                                                vx_log_output* log,
                                                std::optional<std::chrono::steady_clock::time_point> deadline)
{
    // The limited log lives in this frame and the context only points at it, so the context must
    // not be kept beyond this call. Without a log the optional stays empty and the context's
    // pointer is left at its default.
    std::optional<rate_limited_log> lines;
    vehicle_surface_walk_context context;
    if (log != nullptr)
    {
        context.log = &lines.emplace(*log);
    }
    context.vehicle_id = vehicle_id;
    context.body_id = static_cast<std::uint32_t>(unique_id);
    context.deadline = deadline;
    // The lambda answers whether a cell of this body is occupied, so the compartments can ask
    // about cells without knowing how the voxels are stored.
    compartments.rebuild(
        components, dynamic_components,
        [this](const vx_vec3i& cell) { return component_voxels.contains(cell); }, openings, door_seals, hulls,
        context);
    // Raw pointers in the order of compartments.compartments, so an index means the same in both.
    // The list has to be refilled after each rebuild, since the old pointers may name compartments
    // that are gone.
    compartment_list.destroy();
    for (const vx_owned_ptr<c_vehicle_compartment>& compartment : compartments.compartments)
    {
        compartment_list.push_back(compartment.get());
    }
    // The oil the flow moves is booked to the vehicle.
    compartments.vehicle_id = vehicle_id;
    // The water-level query never sees the compartments of the last build.
    compartments.take_water_snapshot();
}

// ---- attach -------------------------------------------------------------------------------

bool c_scene_vehicle_body::attach(vehicle_body_render_seam* render, vx_physics_scene& scene,
                                  const vx_mat4d& vehicle_transform, vehicle_body_load_data& load,
                                  bool authority, vx_log_output* log)
{
    // The wake trail is sized on every process; its geometry only where something draws.
    float wake_size = 0.0f;
    // A static body leaves no wake, so its trail and random sequence are not touched.
    if (!is_static)
    {
        vx_vec3i min;
        vx_vec3i max;
        if (component_voxels.count() != 0 && component_voxels.occupied_bounds(min, max))
        {
            const double dz = max.z - min.z;
            const double dx = max.x - min.x;
            // The horizontal diagonal of the occupied cells in metres; height does not count.
            // Spans of 30 and 40 cells give 0.25 * 50 = 12.5. Spans are differences of cell
            // indices, so a single voxel gives 0.
            wake_size = static_cast<float>(0.25 * std::sqrt(dz * dz + dx * dx));
        }
        wake_trail_size(trail, wake_trail_capacity, wake_size);
        // Each body's wakes draw their own sequence.
        wake_random = static_cast<std::uint32_t>(unique_id) * 2654435761u + 1u;
    }
    // Kept so that rebuild_damage_chunk, release and clear can reach the seam when their caller
    // has none to give.
    render_seam = render;
    if (render != nullptr)
    {
        // The uploads come before the physics shape and are not undone when that fails. After a
        // false return they are still held, and release or clear gives them back through
        // render_seam.
        render->upload_render_chunks(*this, load);
        render->upload_compartment_meshes(*this);
        render->create_quad_geometry(*this);
        render->create_particle_quads(*this);
        if (!is_static)
        {
            render->create_wake_geometry(*this, wake_trail_capacity, wake_size);
        }
    }
    const bool with_view = render != nullptr && render->draws_shape_view();
    // With the view on, this also fills shape_view.pieces, which the mesh step below needs; that
    // is why the mesh is built afterwards and only on success.
    const bool made = create_physics_shape(scene, load, vehicle_transform, authority, with_view, log);
    if (made && render != nullptr)
    {
        render->build_shape_view_mesh(*this);
    }
    return made;
}

// Makes the compound's children ahead of the scene entry, so that create_physics_shape only has to
// take them over. The body itself is not changed, but the hulls move out of the load's pieces, so
// the load is used up for a second preparation. It needs the centre of mass and pieces of a
// finished build.
void c_scene_vehicle_body::prepare_physics_children(vehicle_body_load_data& load) const
{
    auto children = vx_make_owned<vx_physics_compound_children>();
    // Gets one entry for each piece, null for box pieces and pieces without a hull, so that index
    // i names the same piece in both arrays. create_physics_shape compares the two counts before
    // it relies on this.
    load.prepared_hulls.destroy();
    add_compound_children(*children, load, centre_of_mass,
                          [&](const c_vehicle_convex_piece&, const c_vehicle_convex_hull* hull)
                          { load.prepared_hulls.push_back(hull); });
    load.children = std::move(children);
}

// Works out the same world transform as create_physics_shape and tests it together with the centre
// of mass, the box shape transforms and the mass. It changes nothing, so it can be asked before an
// entry into the scene is tried.
bool c_scene_vehicle_body::physics_shape_is_finite(const vx_mat4d& vehicle_transform,
                                                   const vehicle_body_load_data& load) const
{
    vx_mat4d w = vehicle_transform * shape_widen(local_transform);
    w.set_translation(w.translation() + shape_rotate(w, vx_vec3d_from_vec3(centre_of_mass)));
    bool finite = shape_finite_matrix(w) && vx_vec3_is_finite(centre_of_mass);
    for (const c_vehicle_mesh_collision_entry& entry : load.hulls.mesh_collision_entries)
    {
        finite = finite && shape_finite_matrix(shape_widen(entry.transform));
    }
    // A negative mass is refused like NaN or infinity. Zero passes here, and create_physics_shape
    // deals with it.
    return finite && std::isfinite(mass) && mass >= 0.0f;
}

// Puts the body into the scene as one compound and gives the components their own bodies. A false
// return comes before anything is created and leaves physics_object as it was. Success uses up the
// load's prepared children, and release is needed before the body can be attached again.
bool c_scene_vehicle_body::create_physics_shape(vx_physics_scene& scene, vehicle_body_load_data& load,
                                                const vx_mat4d& vehicle_transform, bool authority,
                                                bool with_shape_view, vx_log_output* log)
{
    if (physics_object != nullptr)
    {
        // Attached once per entry into the scene; a second object would be left behind.
        char line[160];
        std::snprintf(line, sizeof(line), "vehicle %u body %d: already in the physics scene\n",
                      collision_identity.vehicle_id, unique_id);
        build_log_line(log, line);
        return false;
    }
    // 1. The body's world transform, its origin moved to the centre of mass.
    vx_mat4d w = vehicle_transform * shape_widen(local_transform);
    // Bullet turns a body about its origin, so the origin has to be the centre of mass. The offset
    // is rotated into the world first: an unturned body at (10, 0, 0) with its centre of mass at
    // (0, 1, 0) is placed at (10, 1, 0). process_physics_results takes the offset off again.
    w.set_translation(w.translation() + shape_rotate(w, vx_vec3d_from_vec3(centre_of_mass)));

    // Nothing that is not finite reaches the physics scene.
    float body_mass = mass;
    if (!physics_shape_is_finite(vehicle_transform, load))
    {
        char line[160];
        std::snprintf(line, sizeof(line), "vehicle %u body %d: physics shape is not finite, not attached\n",
                      collision_identity.vehicle_id, unique_id);
        build_log_line(log, line);
        return false;
    }
    // A static body keeps its 0, which is how Bullet marks something that never moves.
    if (body_mass == 0.0f && !is_static)
    {
        // Bullet would make it immovable.
        char line[160];
        std::snprintf(line, sizeof(line), "vehicle %u body %d: weighs 0 kg, built with 1 kg\n",
                      collision_identity.vehicle_id, unique_id);
        build_log_line(log, line);
        body_mass = 1.0f;
    }

    // 2. The compound.
    vx_physics_scene_object_compound_shape* object =
        authority ? scene.create_compound_shape(w.translation(), body_mass, 0, 0, false, false)
                  : scene.create_compound_shape(w.translation(), body_mass, client_body_group,
                                                client_body_mask, true, false);
    physics_object = object;
    // Creation took only the position, so this sets the rotation as well, before any children are
    // added.
    scene.set_transform(object, w);

    // 3 and 4. The children, as the load prepared them, else made here.
    const auto view_piece = [&](const c_vehicle_convex_piece& piece, const c_vehicle_convex_hull* hull)
    {
        // Both ways of getting children below go through this lambda, so the view can be switched
        // off in one place.
        if (!with_shape_view)
        {
            return;
        }
        // No planes means a plain box, drawn from its cell corners. A piece with planes but no
        // hull has no collision child, so it is not drawn either.
        if (piece.planes.empty())
        {
            add_shape_view_box(shape_piece_low(piece), shape_piece_high(piece));
        }
        else if (hull != nullptr)
        {
            add_shape_view_hull(*hull, shape_piece_centre(piece));
        }
    };
    // The order of the tests matters: the children are moved out only once the counts agree. If
    // any test fails they are made here from the pieces.
    const bool prepared = load.children && load.prepared_hulls.size() == load.hulls.pieces.size() &&
                          object->take_children(std::move(*load.children));
    if (prepared)
    {
        // Taking prepared children over calls no lambda, so the view is filled in a loop of its
        // own. The hull pointers noted by the preparation still hold, as those shapes now belong
        // to the compound.
        for (std::uint32_t i = 0; with_shape_view && i < load.hulls.pieces.size(); ++i)
        {
            view_piece(load.hulls.pieces.at(i), load.prepared_hulls.at(i));
        }
    }
    else
    {
        add_compound_children(*object, load, centre_of_mass, view_piece);
    }
    // The prepared hulls are raw pointers to shapes the compound owns, so they are dropped here
    // instead of outliving it in the load.
    load.children.destroy();
    load.prepared_hulls.destroy();
    // 5. Damping, friction, gravity.
    scene.set_damping(object, 0.1f, 0.1f);
    scene.set_friction(object, 0.8f);
    scene.set_gravity(object, mass_ratio);
    // 6. The rotation once more in single precision.
    const vx_mat3 r =
        vx_mat3_multiply(vx_mat4_from_mat4d(vehicle_transform).to_mat3(), local_transform.to_mat3());
    // Only the rotation is replaced; the translation is read back from the object, so the position
    // set in step 1 stays.
    vx_mat4d turned = object->get_transform();
    turned.set_rotation(r);
    scene.set_transform(object, turned);
    // 7. Contacts name the vehicle and the body.
    object->user_data.store(&collision_identity);
    object->radar_signature =
        sensor_radar_signature(physics_owner_record::kind_vehicle_body, components.size());
    // 8. Components with bodies of their own.
    for (c_scene_vehicle_component_dynamic_base* component : dynamic_components)
    {
        // Set for every friction block, outside the test for own physics, because a block needs it
        // even when it makes no body.
        if (auto* pad = component_cast<c_scene_vehicle_component_friction_block>(component))
            pad->physics_authority = authority;
        if (shape_makes_own_physics(*component, true))
        {
            // The authority flags are set before create_physics below, so that a component already
            // knows its role while its body is made.
            if (c_scene_vehicle_component_train* train = component->as_train())
                train->physics_authority = authority;
            if (auto* ski = component_cast<c_scene_vehicle_component_ski>(component))
                ski->physics_authority = authority;
            if (c_scene_vehicle_component_force_emitter* emitter = component->as_force_emitter())
                emitter->physics_authority = authority;
            // Both road wheels.
            if (auto* wheel = component_cast<c_scene_vehicle_component_wheel_base>(component))
                wheel->physics_authority = authority;
            if (c_scene_vehicle_component_rx* antenna = component->as_rx())
                antenna->physics_authority = authority;
            if (c_scene_vehicle_component_door* door = component->as_door())
                door->physics_authority = authority;
            // The component gets the finished compound and the centre of mass it is built around,
            // so this cannot move ahead of the transform steps above.
            component->create_physics(scene, object, centre_of_mass);
        }
    }
    // 9. Parts sent beside the bodies.
    moving_parts.destroy();
    // A second loop, so that every component has made its bodies before the extra ones are
    // gathered. The list starts empty and follows the order of dynamic_components.
    for (c_scene_vehicle_component_dynamic_base* component : dynamic_components)
    {
        (void)component->collect_extra_bodies(moving_parts, true);
    }
    return true;
}

// ---- shape view ---------------------------------------------------------------------------

void c_scene_vehicle_body::add_shape_view_box(const vx_vec3& min, const vx_vec3& max)
{
    // The piece is added before the colour is chosen, so the first piece takes palette entry 1 and
    // the sixteenth wraps round to entry 0.
    vehicle_shape_view_piece& piece = shape_view.pieces.push_back({});
    const vx_color colour = palette16_color(shape_view.pieces.size() % 16);
    // Every face gets four vertices of its own, 24 in all, because a vertex shared between faces
    // could carry only one of their normals.
    for (std::uint32_t f = 0; f < 6; ++f)
    {
        const shape_view_face& face = shape_view_faces[f];
        for (const auto& corner : face.corners)
        {
            const vx_vec3 p(corner[0] != 0 ? max.x : min.x, corner[1] != 0 ? max.y : min.y,
                            corner[2] != 0 ? max.z : min.z);
            piece.vertices.push_back({p, colour, face.normal});
        }
        // The first vertex of the face; the two triangles are (b, b+3, b+1) and (b+1, b+3, b+2).
        // Face 2 starts at 8 and gives 8, 11, 9 and 9, 11, 10. They run the opposite way round to
        // the face normal, as in add_shape_view_hull.
        const auto b = static_cast<std::uint16_t>(4 * f);
        for (std::uint16_t i : {b, static_cast<std::uint16_t>(b + 3), static_cast<std::uint16_t>(b + 1),
                                static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 3),
                                static_cast<std::uint16_t>(b + 2)})
        {
            piece.indices.push_back(i);
        }
    }
}

// Draws the hull Bullet collides with, moved from its own centre to its place in the body. Every
// triangle has three vertices of its own and one flat normal.
void c_scene_vehicle_body::add_shape_view_hull(const c_vehicle_convex_hull& hull, const vx_vec3& centre)
{
    vehicle_shape_view_piece& piece = shape_view.pieces.push_back({});
    const vx_color colour = palette16_color(shape_view.pieces.size() % 16);
    const vx_ring_array<std::uint32_t>& triangles = hull.triangle_indices;
    // The piece was already added above, so a hull without triangles leaves an empty one, and the
    // colours of later pieces still move on by one.
    if (triangles.size() < 3)
    {
        return;
    }
    const auto count = static_cast<std::uint32_t>(hull.getNumPoints());
    for (std::uint32_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const std::uint32_t a = triangles.at(t);
        const std::uint32_t b = triangles.at(t + 1);
        const std::uint32_t c = triangles.at(t + 2);
        // Indices are 16 bits wide, so a triangle that would take the piece past 65535 vertices is
        // dropped, as is one naming a point the hull does not have. That leaves room for 21845
        // triangles in a piece.
        if (a >= count || b >= count || c >= count || piece.vertices.size() + 3 > 0xFFFF)
        {
            continue;
        }
        // The points as the hull stores them, without Bullet's local scaling.
        const btVector3* points = hull.getUnscaledPoints();
        const vx_vec3d centre_d = vx_vec3d_from_vec3(centre);
        const vx_vec3d pa = vx_vec3d(points[a].x(), points[a].y(), points[a].z()) + centre_d;
        const vx_vec3d pb = vx_vec3d(points[b].x(), points[b].y(), points[b].z()) + centre_d;
        const vx_vec3d pc = vx_vec3d(points[c].x(), points[c].y(), points[c].z()) + centre_d;
        vx_vec3d n = vx_vec3d_cross(pb - pa, pc - pa);
        const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // A triangle with no area has no direction; it takes the upward normal instead of a
        // division by zero.
        n = length > 0.0 ? n / length : vx_vec3d(0, 1, 0);
        const vx_vec3 normal = vx_vec3_from_vec3d(n);
        const auto first = static_cast<std::uint16_t>(piece.vertices.size());
        piece.vertices.push_back({vx_vec3_from_vec3d(pa), colour, normal});
        piece.vertices.push_back({vx_vec3_from_vec3d(pb), colour, normal});
        piece.vertices.push_back({vx_vec3_from_vec3d(pc), colour, normal});
        // Wound a, c, b, against the normal worked out from a, b, c, to match the boxes.
        piece.indices.push_back(first);
        piece.indices.push_back(static_cast<std::uint16_t>(first + 2));
        piece.indices.push_back(static_cast<std::uint16_t>(first + 1));
    }
}

// ---- release and clear --------------------------------------------------------------------

void c_scene_vehicle_body::release(vehicle_body_render_seam* render, vx_physics_scene& scene,
                                   vx_ring_array<const void*>* scene_ladders)
{
    // The tick lists go first, so that nothing steps a component whose physics is being taken away
    // below.
    tick_lists.clear();
    moving_parts.destroy();
    wheel_groups.destroy();
    for (c_scene_vehicle_component_dynamic_base* component : dynamic_components)
    {
        component->unbind_named_parts();
        if (shape_makes_own_physics(*component, false))
        {
            // The component's own bodies go while the compound they were created with still
            // exists; it is destroyed further down.
            component->release_physics(scene);
        }
    }
    if (render != nullptr)
    {
        // Needs the seals themselves, so it has to run before door_seals is destroyed. Unlike the
        // body resources below, it has no fallback to the stored seam.
        render->release_door_seals(*this);
    }
    // The chunk geometry goes with the scene; an attach uploads it again.
    if (vehicle_body_render_seam* seam = render != nullptr ? render : render_seam; seam != nullptr)
    {
        // render_seam is left set here, so a clear after a release reaches this call a second
        // time.
        seam->release_body_resources(*this);
    }
    door_seals.destroy();
    // The cast gives null when there is no object, so releasing a body that was never attached, or
    // was already released, destroys nothing.
    if (auto* compound = dynamic_cast<vx_physics_scene_object_compound_shape*>(physics_object);
        compound != nullptr)
    {
        scene.destroy_compound_shape(compound);
    }
    // The null pointer is what lets the body attach again, and it makes process_physics_results,
    // queue_rotor_hits and handle_collisions return at once.
    physics_object = nullptr;
    if (scene_ladders != nullptr)
    {
        // Takes this body's segments out of the scene's list by address, before the segments
        // themselves are released below; otherwise the list would keep pointers to them.
        for (ladder_segment* segment : ladder_segments)
        {
            for (std::uint32_t i = 0; i < scene_ladders->size(); ++i)
            {
                if (scene_ladders->at(i) == segment)
                {
                    scene_ladders->erase_at(i);
                    // Erasing shifts the later entries down, so the inner loop stops here and
                    // starts afresh for the next segment.
                    break;
                }
            }
        }
    }
    // The segments still held go (no list of segments was given here).
    vx_ring_array<ladder_segment*> no_list;
    release_ladder_segments(no_list, &scene);
}

void c_scene_vehicle_body::clear(vehicle_body_render_seam* render)
{
    // A tick task still running may read the components and lists emptied below, so it has to
    // finish first.
    wait_tick_task();
    // Without a seam given, the one of the attach releases what it uploaded.
    if (render == nullptr)
    {
        render = render_seam;
    }
    if (render != nullptr)
    {
        render->release_body_resources(*this);
    }
    render_seam = nullptr;
    // The voxels point at their components, so they are dropped ahead of the components.
    component_voxels.clear();
    // Nothing may point at the components once they go.
    tick_lists.clear();
    fires.burnt_components.destroy();
    dynamic_components.destroy();
    // Counted up so that a comparison with an earlier revision shows the list has changed, even
    // though it is now empty.
    ++dynamic_revision;
    components.destroy();
    block_chunks.clear();
    damage_chunks.clear();
    shape_view.pieces.destroy();
    shape_view.geometry = nullptr;
    // The borrowed pointers go before the compartments that own what they point to.
    compartment_list.destroy();
    compartments.reset();
    compartments.compartments.destroy();
}
