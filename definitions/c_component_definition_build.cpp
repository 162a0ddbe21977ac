// The build of a definition variant: bounds, collision shape, mirrored geometry, coupling
// rotations and sounds.

#include "definitions/c_component_definition.h"
#include "definitions/geometry/block_orientation.h"
#include "definitions/surface_mirror.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "effects_audio/sound_bank/sound_name_check.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_bullet.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <utility>

namespace
{

constexpr std::uint32_t voxel_flag_physics = 1u << 0;
constexpr std::uint32_t definition_flag_locked_unless = 1u << 6;
constexpr std::uint32_t definition_flag_physics_box = 1u << 10;
constexpr std::int32_t definition_type_block = 0;
// Kinds above this have no build of their own.
constexpr std::int32_t definition_type_last = 59;
// Kind whose variants stay locked unless flag bit 6 is set.
constexpr std::int32_t definition_type_unlock_gated = 7;
// Starting value for the bounds in mirror_voxels: every minimum starts at 256 and every maximum at
// -256, so the first voxel replaces both. This holds for voxel positions from -256 to 256 on each
// axis; a voxel beyond that range could leave a bound stuck at its starting value.
constexpr std::int32_t mirrored_bounds_start = 256;
// Edge length that turns voxel positions into physics units. build_block_shape writes the same
// size as the literals 0.25 and 0.125 (half an edge), so these have to change together.
constexpr float voxel_size = 0.25f;

// Only the low three bits count. Flags 5 (x and z) give (-1, 1, -1), and flags 0 give all ones,
// which leaves everything it multiplies unchanged.
vx_vec3i signs_of(std::uint8_t mirror_flags)
{
    return {(mirror_flags & 1u) != 0 ? -1 : 1, (mirror_flags & 2u) != 0 ? -1 : 1,
            (mirror_flags & 4u) != 0 ? -1 : 1};
}

// Grows the box just enough to hold the position and never shrinks it, so the result depends on
// what the caller put in low and high beforehand: the origin in compute_voxel_bounds, an inverted
// box in mirror_voxels.
void widen(vx_vec3i& low, vx_vec3i& high, const vx_vec3i& position)
{
    low = {std::min(low.x, position.x), std::min(low.y, position.y), std::min(low.z, position.z)};
    high = {std::max(high.x, position.x), std::max(high.y, position.y), std::max(high.z, position.z)};
}

void scale(vx_vec3& value, const vx_vec3i& signs)
{
    value = {value.x * static_cast<float>(signs.x), value.y * static_cast<float>(signs.y),
             value.z * static_cast<float>(signs.z)};
}

void scale(vx_vec3i& value, const vx_vec3i& signs)
{
    value = vx_vec3i_mul(value, signs);
}

// Swaps two bits of a mask.
std::uint32_t swap_bits(std::uint32_t mask, std::uint32_t a, std::uint32_t b)
{
    // Both bits are read before either is cleared, otherwise the second write would use a lost
    // value. Swapping bits 0 and 3 of 000011 reads 1 and 0, clears to 000010 and returns 001010.
    const std::uint32_t bit_a = (mask >> a) & 1u;
    const std::uint32_t bit_b = (mask >> b) & 1u;
    mask &= ~((1u << a) | (1u << b));
    return mask | (bit_a << b) | (bit_b << a);
}

} // namespace

// Expects a record as read and runs once on it: a second run would mirror the already mirrored
// geometry again. The order matters. Seat axes are checked and bounds taken in the unmirrored
// frame, then the mirror loop moves the geometry, and the physics centre and surface meshes are
// taken from the moved result. The block shape is the exception, since it applies the signs itself
// and mirror_axis never touches physics_shape.
void c_component_definition::build(vx_fair_mutex& file_lock, c_resource_manager_deferred* resources,
                                   c_sound_bank& sound_bank, vx_log_output* log, bool surface_meshes)
{
    const vx_vec3i signs = signs_of(mirror_flags);

    check_seat_axes(log);
    // An empty compound is the default, so the record has a shape whatever its kind.
    // build_block_shape may replace it, and the physics box flag further down replaces either one.
    physics_shape = vx_make_owned<btCompoundShape>(true, 0);
    compute_voxel_bounds();

    if (type == definition_type_block)
    {
        build_block_shape();
    }
    else if (type > definition_type_block && type <= definition_type_last)
    {
        if (type == definition_type_unlock_gated && (flags & definition_flag_locked_unless) == 0)
        {
            is_unlocked = 0;
        }
        // Mirrored variants draw the meshes of variant 0.
        if (mirror_flags == 0)
        {
            load_meshes(file_lock, resources, log);
        }
    }

    part_matrix = vx_mat4();
    part_matrix.at(0, 0) = static_cast<float>(signs.x);
    part_matrix.at(1, 1) = static_cast<float>(signs.y);
    part_matrix.at(2, 2) = static_cast<float>(signs.z);
    // Holds 1 when an odd number of axes is mirrored, which is when part_matrix has a negative
    // determinant and turns the winding of triangles around. Flags 3 mirror two axes and give 0;
    // flags 7 mirror three and give 1.
    mirror_parity = static_cast<std::uint8_t>((std::popcount(static_cast<unsigned>(mirror_flags & 7u))) & 1u);

    // Combined mirrorings are made one axis after another because mirror_axis accepts a single
    // axis per call. Flags 5 call it for x and then for z.
    for (std::int32_t axis = 0; axis < 3; ++axis)
    {
        if ((mirror_flags & (1u << axis)) != 0)
        {
            mirror_axis(axis == 0, axis == 1, axis == 2);
        }
    }

    // Summed in double and narrowed once at the end, which keeps rounding small for long voxel
    // lists. Two physics voxels at x 0 and 1 sum to 0.25 and give a centre of 0.125.
    vx_vec3d centre_sum;
    std::uint32_t physics_voxels = 0;
    for (const c_definition_voxel& voxel : voxels)
    {
        if ((voxel.flags & voxel_flag_physics) != 0)
        {
            centre_sum.x += voxel.position.x * static_cast<double>(voxel_size);
            centre_sum.y += voxel.position.y * static_cast<double>(voxel_size);
            centre_sum.z += voxel.position.z * static_cast<double>(voxel_size);
            ++physics_voxels;
        }
    }
    // The zero test avoids dividing by zero for a record without physics voxels, whose centre is
    // then the origin.
    physics_centre = physics_voxels == 0 ? vx_vec3()
                                         : vx_vec3(static_cast<float>(centre_sum.x / physics_voxels),
                                                   static_cast<float>(centre_sum.y / physics_voxels),
                                                   static_cast<float>(centre_sum.z / physics_voxels));

    // Has to follow the mirror loop, because mirror_surfaces changes the surfaces these meshes are
    // built from.
    if (surface_meshes)
    {
        for (vx_owned_ptr<c_definition_surface>& surface : surfaces)
        {
            surface->build_meshes(false);
        }
        for (vx_owned_ptr<c_definition_surface>& surface : buoyancy_surfaces)
        {
            surface->build_meshes(true);
        }
    }

    for (c_definition_coupling& coupling : couplings)
    {
        coupling.matrix = face_orientation_to_matrix(coupling.orientation);
    }

    // Applies to any kind, blocks included, and discards the shape made earlier. Only the size of
    // the box is used here: corners -1 and 3 on an axis give a half extent of 2, without the
    // offset of their middle.
    if ((flags & definition_flag_physics_box) != 0)
    {
        // The file may give the corners in either order; the box is the same.
        const btVector3 half_extents(std::fabs(bb_physics_max.x - bb_physics_min.x) * 0.5,
                                     std::fabs(bb_physics_max.y - bb_physics_min.y) * 0.5,
                                     std::fabs(bb_physics_max.z - bb_physics_min.z) * 0.5);
        physics_shape = vx_make_owned<btBoxShape>(half_extents);
    }

    register_audio(sound_bank);
}

namespace
{

// Takes its argument by value, so check_seat_axes can test unit vectors while the record's own
// axes stay untouched until both have passed.
vx_vec3 normalised_copy(vx_vec3 v)
{
    v.normalise();
    return v;
}

} // namespace

void c_component_definition::check_seat_axes(vx_log_output* log)
{
    const auto usable = [](const vx_vec3& v)
    { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && v.length() > 1e-6f; };
    bool sound = usable(seat_up) && usable(seat_front);
    if (sound)
    {
        const vx_vec3 up = normalised_copy(seat_up);
        const vx_vec3 front = normalised_copy(seat_front);
        // For unit vectors the length of the cross product is the sine of the angle between them,
        // so this rejects axes within about 0.06 degrees of parallel or of opposite. Normalising
        // first keeps the limit independent of the lengths in the file.
        sound = vx_vec3_cross(up, front).length() > 1e-3f;
        if (sound)
        {
            seat_up = up;
            seat_front = front;
        }
    }
    if (sound)
        return;
    // Both axes are replaced even when only one is bad, since a default paired with an axis from
    // the file could again be parallel. This runs before mirroring, so the defaults are mirrored
    // like axes from the file.
    seat_up = {0.0f, 1.0f, 0.0f};
    seat_front = {0.0f, 0.0f, 1.0f};
    if (log != nullptr)
        log->write(("[WARNING] Component definition \"" + std::string(file_name.view()) +
                    ".xml\": \"seat_up\" and \"seat_front\" give no seat frame; the default axes are used\n")
                       .c_str());
}

void c_component_definition::compute_voxel_bounds()
{
    // Starting from zero keeps the origin inside the box: voxels at x 2 to 4 give bounds 0 to 4.
    // Without voxels, or without physics voxels, the matching bounds stay zero. Any mirrored
    // variant has these results replaced by mirror_voxels.
    voxel_min = voxel_max = voxel_physics_min = voxel_physics_max = vx_vec3i();
    for (const c_definition_voxel& voxel : voxels)
    {
        widen(voxel_min, voxel_max, voxel.position);
        if ((voxel.flags & voxel_flag_physics) != 0)
        {
            widen(voxel_physics_min, voxel_physics_max, voxel.position);
        }
    }
}

void c_component_definition::build_block_shape()
{
    // An unknown block type keeps the empty compound that build made.
    if (block_type < 0 || block_type > 9)
    {
        return;
    }
    if (block_type == 0)
    {
        // A cube centred on the origin is its own mirror image, so it needs no signs.
        physics_shape = vx_make_owned<btBoxShape>(btVector3(0.125, 0.125, 0.125));
        return;
    }
    const vx_vec3i signs = signs_of(mirror_flags);
    // Types 1 to 3 are one voxel long, 4 to 6 two and 7 to 9 four, while the remainder by 3 picks
    // the form below. Type 5 is therefore a corner (5 % 3 = 2) of length 2.
    const std::int32_t length = block_type <= 3 ? 1 : (block_type <= 6 ? 2 : 4);
    const double x = 0.125 * signs.x;
    const double y = 0.125 * signs.y;
    const double near_z = 0.125 * signs.z;
    // The near end stays half a voxel from the origin and the shape extends towards negative z, or
    // positive z when z is mirrored. Unmirrored, lengths 1, 2 and 4 end at -0.125, -0.375 and
    // -0.875.
    const double far_z = -(0.125 + (length - 1) * 0.25) * signs.z;

    // Wedge, corner and inverted corner; each row is one point.
    const double wedge[] = {-x, -y, near_z, x,  -y, near_z, x, y,  near_z,
                            -x, y,  near_z, -x, -y, far_z,  x, -y, far_z};
    const double corner[] = {-x, -y, near_z, x, -y, near_z, -x, y, near_z, -x, -y, far_z};
    const double inverted_corner[] = {-x,     -y, near_z, x,     -y, near_z, x,     y,  near_z, -x,   y,
                                      near_z, -x, -y,     far_z, x,  -y,     far_z, -x, y,      far_z};
    const double* points = nullptr;
    int count = 0;
    switch (block_type % 3)
    {
    case 1:
        points = wedge;
        count = 6;
        break;
    case 2:
        points = corner;
        count = 4;
        break;
    default:
        points = inverted_corner;
        count = 7;
        break;
    }
    // The hull copies the points, so the local arrays may go out of scope. It takes them as
    // btScalar, which ties this call to a double precision Bullet, and the stride is one row of
    // three doubles. Each count above must match the rows of its array.
    physics_shape = vx_make_owned<btConvexHullShape>(points, count, static_cast<int>(3 * sizeof(double)));
}

void c_component_definition::mirror_axis(bool mirror_x, bool mirror_y, bool mirror_z)
{
    if (static_cast<int>(mirror_x) + static_cast<int>(mirror_y) + static_cast<int>(mirror_z) != 1)
    {
        return;
    }
    const vx_vec3i signs(mirror_x ? -1 : 1, mirror_y ? -1 : 1, mirror_z ? -1 : 1);

    mirror_voxels(signs);

    scale(voxel_location_child, signs);
    scale(constraint_pos_parent, signs);
    scale(constraint_pos_child, signs);
    scale(light_position, signs);
    scale(light_forward, signs);
    for (c_definition_logic_node& node : logic_nodes)
    {
        scale(node.position, signs);
        // Only these two node types have their orientation mirrored as a face; for the others just
        // the position moves.
        if (node.type == e_logic_node_type::power || node.type == e_logic_node_type::fluid)
        {
            node.orientation = mirror_face(node.orientation, signs);
        }
    }
    scale(magnet_offset, signs);
    scale(connector_axis, signs);
    scale(connector_up, signs);
    for (auto* list : {&jet_engine_connections_prev, &jet_engine_connections_next})
    {
        for (jet_engine_connection& connection : *list)
        {
            scale(connection.pos, signs);
            scale(connection.normal, signs);
        }
    }
    scale(dynamic_body_position, signs);
    scale(dynamic_side_axis, signs);
    scale(seat_offset, signs);
    scale(seat_front, signs);
    scale(seat_up, signs);
    scale(force_dir, signs);
    // A single number that follows the y axis, so its sign changes only when y is mirrored.
    force_emitter_blade_height *= static_cast<float>(signs.y);

    scale(bb_physics_min, signs);
    scale(bb_physics_max, signs);
    // Negating a range reverses its ends: -1 to 3 becomes 1 to -3 and is swapped back to -3 to 1.
    // All three axes are tested, so corners given in reverse order in the file are sorted here as
    // well.
    for (int axis = 0; axis < 3; ++axis)
    {
        if (bb_physics_min[axis] > bb_physics_max[axis])
        {
            std::swap(bb_physics_min[axis], bb_physics_max[axis]);
        }
    }

    mirror_surfaces(signs);

    // Only the z mirror reverses the door's travel. Limits -1 and 0.5 become 1 and -0.5, then are
    // swapped so the lower one stays first.
    if (mirror_z)
    {
        door_lower_limit = -door_lower_limit;
        door_upper_limit = -door_upper_limit;
        if (door_lower_limit > door_upper_limit)
        {
            std::swap(door_lower_limit, door_upper_limit);
        }
        door_flipped = true;
    }
}

void c_component_definition::mirror_voxels(const vx_vec3i& signs)
{
    const vx_vec3i empty_min(mirrored_bounds_start, mirrored_bounds_start, mirrored_bounds_start);
    const vx_vec3i empty_max(-mirrored_bounds_start, -mirrored_bounds_start, -mirrored_bounds_start);
    // The unmirrored bounds are thrown away rather than scaled. Voxels at x 2 to 4 mirrored in x
    // now give -4 to -2, where compute_voxel_bounds had 0 to 4. If no voxel contributes, the
    // inverted start values remain.
    voxel_min = voxel_physics_min = empty_min;
    voxel_max = voxel_physics_max = empty_max;
    const std::int32_t axis = mirrored_axis(signs);
    for (c_definition_voxel& voxel : voxels)
    {
        scale(voxel.position, signs);
        widen(voxel_min, voxel_max, voxel.position);
        if ((voxel.flags & voxel_flag_physics) != 0)
        {
            widen(voxel_physics_min, voxel_physics_max, voxel.position);
        }
        if (axis >= 0)
        {
            // Bits 0-2 are the +x, +y, +z faces, bits 3-5 the opposite ones.
            const auto bit = static_cast<std::uint32_t>(axis);
            // Mirroring exchanges the two opposite faces of the axis and leaves the other four
            // bits alone. For x, a pipe on +x only (mask 1) becomes one on -x (mask 8).
            voxel.buoy_pipes = swap_bits(voxel.buoy_pipes, bit, bit + 3);
        }
    }
}

void c_component_definition::mirror_surfaces(const vx_vec3i& signs)
{
    for (auto* list : {&surfaces, &buoyancy_surfaces})
    {
        for (vx_owned_ptr<c_definition_surface>& surface : *list)
        {
            mirror_surface(*surface, signs);
        }
    }
}

namespace
{

// One console line about this definition's sounds, for variant 0 only (the other seven read the
// same file).
void write_sound_line(const c_component_definition& definition, c_sound_bank& bank, const std::string& text)
{
    if (definition.mirror_flags != 0)
        return;
    vx_log_output& log = log_or_console(bank.log);
    log.write(("[WARNING] Component definition \"" + std::string(definition.file_name.view()) +
               ".xml\": " + text + "\n")
                  .c_str());
}

// The bank's copy of a name from the file, or the empty name (and the name emptied) when the
// name is refused.
vx_string register_sound_name(const c_component_definition& definition, c_sound_bank& bank, const char* key,
                              vx_string& name)
{
    // The check and the emptying run for every variant, so all of them stay silent alike;
    // write_sound_line limits just the message to variant 0.
    const e_sound_name_check check = check_sound_name(name.view());
    if (check != e_sound_name_check::ok)
    {
        write_sound_line(definition, bank,
                         std::string("\"") + key + "\" refused, " + sound_name_check_text(check) +
                             "; that sound stays silent");
        name = vx_string();
        return vx_string();
    }
    return sound_bank_get_or_add(bank, name);
}

} // namespace

void c_component_definition::register_audio(c_sound_bank& sound_bank)
{
    static constexpr const char* keys[] = {"audio_filename_start",  "audio_filename_loop",
                                           "audio_filename_end",    "audio_filename_start_b",
                                           "audio_filename_loop_b", "audio_filename_end_b"};
    vx_string* const names[] = {&audio_filename_start,   &audio_filename_loop,   &audio_filename_end,
                                &audio_filename_start_b, &audio_filename_loop_b, &audio_filename_end_b};
    // The arrays keys, names and registered_audio are matched by index, so an entry added or moved
    // in one has to be added or moved in the others. An empty name is skipped and its slot left as
    // it was.
    for (std::size_t i = 0; i < registered_audio.size(); ++i)
    {
        if (!names[i]->is_empty())
        {
            registered_audio[i] = register_sound_name(*this, sound_bank, keys[i], *names[i]);
        }
    }
    if (skipped_sfx_datas != 0)
    {
        write_sound_line(*this, sound_bank,
                         std::to_string(skipped_sfx_datas) + " \"sfx_data\" elements past " +
                             std::to_string(sfx_data_max_count) + " skipped");
    }
    // Counts every element from 0, including those without skipped layers, so the number in the
    // message is the element's place in the list.
    std::uint32_t index = 0;
    for (sfx_data& data : sfx_datas)
    {
        if (data.skipped_layers != 0)
        {
            write_sound_line(*this, sound_bank,
                             "\"sfx_data\" " + std::to_string(index) + ": " +
                                 std::to_string(data.skipped_layers) + " \"sfx_layer\" elements past " +
                                 std::to_string(sfx_layer_max_count) + " skipped");
        }
        ++index;
        for (sfx_layer& layer : data.layers)
        {
            const std::pair<const char*, vx_string*> files[] = {{"sfx_filename_start", &layer.filename_start},
                                                                {"sfx_filename_loop", &layer.filename_loop},
                                                                {"sfx_filename_end", &layer.filename_end}};
            for (const auto& [key, file] : files)
            {
                // Unlike the six names above, which keep their text beside registered_audio, a
                // layer's file name is overwritten with the bank's copy. A refused name ends up
                // empty.
                if (!file->is_empty())
                {
                    *file = register_sound_name(*this, sound_bank, key, *file);
                }
            }
        }
    }
}
