/*
 * Carries a component definition between its in-memory fields and an archive, and loads one from
 * an XML file. A single serialise routine serves reading and writing, so the list of fields, names
 * and defaults exists once for both directions. Loading creates an XML archive, opens the file
 * into its document, finds the "definition" element and hands it to serialise, which fills the
 * fields in a fixed order and adds the weapon fields for weapons. Surfaces are held through owning
 * pointers, so copying a definition clones them, while moving and reset go through the defaulted
 * move operations.
 */
#include "definitions/c_component_definition.h"

#include "engine/core/data_file.h"
#include "engine/physics/vx_bullet.h"
#include "engine/serialise/formats/definition_enum_binders.h"

#include <string>

// Works in both directions through the references into voxel: a read stores into them and a write
// takes from them. The rotation is the one field handled differently for each archive kind.
void definition_voxel_serialise(c_definition_voxel& voxel, vx_archive& archive, vx_xml_node* element)
{
    archive.serialise_vec3i(element, "position", voxel.position, {});
    archive.serialise_u32(element, "flags", voxel.flags, 0);
    archive.serialise_u32(element, "physics_shape", voxel.physics_shape, 0);
    if (archive.is_binary())
    {
        // A binary stream gets the matrix without a name and without a test of its value. Leaving
        // it out when it is default would shift whatever follows, as a reader couldn't tell that
        // it was missing.
        archive.get_stream()->serialise_value(voxel.physics_shape_rotation);
    }
    else if (!archive.is_writing() || voxel.physics_shape_rotation != vx_mat3i())
    {
        // XML finds the matrix by name, so a writer can leave out one equal to vx_mat3i() and keep
        // the file small. The condition lets reading through whatever the current value is, since
        // that value says nothing about the file.
        archive.get_document()->serialise_elem_mat3i(element, "physics_shape_rotation",
                                                     voxel.physics_shape_rotation, vx_mat3i());
    }
    archive.serialise_u32(element, "buoy_pipes", voxel.buoy_pipes, 0);
}

// Forwards to the free function, so a change to the voxel format belongs there and reaches both
// callers' routes.
void c_definition_voxel::serialise(vx_archive& archive, vx_xml_node* element)
{
    definition_voxel_serialise(*this, archive, element);
}

// Both texts sit in a child element, "tooltip_properties", and not on the definition element
// itself. They come in as references so that a read can store into the caller's strings.
void definition_tooltip_properties_serialise(vx_string& description, vx_string& short_description,
                                             vx_archive& archive, vx_xml_node* element)
{
    archive.serialise_child(
        element, "tooltip_properties",
        [&](vx_xml_node* node)
        {
            // The lambda gets the child node, so these names are looked up there and can't clash
            // with attributes of the parent.
            archive.serialise_string(node, "description", description, "");
            archive.serialise_string(node, "short_description", short_description, "");
        },
        false);
}

namespace
{

// Clones each surface into a new object owned by the target list, so the two lists share no
// surface. It appends, which means the target must start out empty, as it does in the copy
// constructor. Order is kept, and an empty source leaves an empty list.
void copy_surfaces(const vx_ring_array<vx_owned_ptr<c_definition_surface>>& from,
                   vx_ring_array<vx_owned_ptr<c_definition_surface>>& to)
{
    // The final count is known, so room is made once before the appends.
    to.set_capacity(from.size());
    for (const vx_owned_ptr<c_definition_surface>& surface : from)
    {
        // Dereferences the pointer to reach the surface's copy constructor; a null entry in the
        // source is not allowed.
        to.push_back(vx_make_owned<c_definition_surface>(*surface));
    }
}

} // namespace

c_component_definition_parts::c_component_definition_parts() = default;
// Written by hand because the lists hold owning pointers, which need a new surface per entry
// rather than a copied pointer. A member that is not copied here is merely default-initialised in
// the new object, with no error from the compiler, so another list added to this type needs its
// own line.
c_component_definition_parts::c_component_definition_parts(const c_component_definition_parts& other)
{
    copy_surfaces(other.surfaces, surfaces);
    copy_surfaces(other.buoyancy_surfaces, buoyancy_surfaces);
}
// Moving hands over the lists without cloning surfaces. The noexcept matters to containers that
// fall back to copying when a move may throw, which here would clone both lists.
c_component_definition_parts::c_component_definition_parts(c_component_definition_parts&&) noexcept = default;
c_component_definition_parts&
c_component_definition_parts::operator=(c_component_definition_parts&&) noexcept = default;
c_component_definition_parts::~c_component_definition_parts() = default;

c_component_definition::c_component_definition() = default;
// The defaulted copy runs the parts' copy constructor for the two surface lists and copies the
// remaining members one by one, so the cloning above needs no repetition here.
c_component_definition::c_component_definition(const c_component_definition&) = default;
c_component_definition::c_component_definition(c_component_definition&&) noexcept = default;
c_component_definition& c_component_definition::operator=(c_component_definition&&) noexcept = default;
c_component_definition::~c_component_definition() = default;

// Move-assigns a freshly constructed definition, so a field added later is reset without a change
// here. The old surfaces are destroyed, and pointers or references to them dangle afterwards.
void c_component_definition::reset()
{
    *this = c_component_definition();
}

// Each field is passed by reference along with its name and, in the plain calls, a default.
// Changing a name or default changes how existing files are understood. The order matters too: a
// binary stream holds at least some values by position alone, and the weapon branch needs type to
// be known. Nothing is reset first, so load into a fresh or reset definition if old contents must
// not linger.
void c_component_definition::serialise(vx_archive& archive, vx_xml_node* element)
{
    definition_tooltip_properties_serialise(description, short_description, archive, element);
    serialise_sfx_datas(archive, element, sfx_datas, skipped_sfx_datas);
    // The ordinary and the buoyancy surfaces share one helper and thus one format; the element
    // name is what keeps the two lists apart in XML.
    serialise_surfaces(archive, element, "surfaces", surfaces);
    serialise_surfaces(archive, element, "buoyancy_surfaces", buoyancy_surfaces);
    serialise_logic_nodes(archive, element, logic_nodes);
    serialise_couplings(archive, element, couplings);
    serialise_voxels(archive, element, voxels);
    archive.serialise_vec3i(element, "voxel_min", voxel_min, {});
    archive.serialise_vec3i(element, "voxel_max", voxel_max, {});
    archive.serialise_vec3i(element, "voxel_physics_min", voxel_physics_min, {});
    archive.serialise_vec3i(element, "voxel_physics_max", voxel_physics_max, {});

    archive.serialise_string(element, "name", name, "");
    serialise_attr_category(archive, element, category);
    // Must stay ahead of the weapon branch further down, which tests type: on a read, the test
    // would otherwise see the value from before the load.
    serialise_attr_definition_type(archive, element, type);
    archive.serialise_float(element, "mass", mass, 0.0f);
    archive.serialise_u32(element, "value", value, 0);
    archive.serialise_u32(element, "flags", flags, 0);
    archive.serialise_string(element, "tags", tags, "");
    archive.serialise_vec3(element, "bb_physics_min", bb_physics_min, {});
    archive.serialise_vec3(element, "bb_physics_max", bb_physics_max, {});
    archive.serialise_float(element, "phys_collision_dampen", phys_collision_dampen, 0.0f);
    archive.serialise_vec3i(element, "compartment_sample_pos", compartment_sample_pos, {});

    archive.serialise_string(element, "audio_filename_start", audio_filename_start, "");
    archive.serialise_string(element, "audio_filename_loop", audio_filename_loop, "");
    archive.serialise_string(element, "audio_filename_end", audio_filename_end, "");
    archive.serialise_string(element, "audio_filename_start_b", audio_filename_start_b, "");
    archive.serialise_string(element, "audio_filename_loop_b", audio_filename_loop_b, "");
    archive.serialise_string(element, "audio_filename_end_b", audio_filename_end_b, "");
    archive.serialise_float(element, "audio_gain", audio_gain, 0.0f);

    archive.serialise_string(element, "mesh_data_name", mesh_data_name, "");
    archive.serialise_string(element, "mesh_0_name", mesh_0_name, "");
    archive.serialise_string(element, "mesh_1_name", mesh_1_name, "");
    archive.serialise_string(element, "mesh_2_name", mesh_2_name, "");
    archive.serialise_string(element, "mesh_editor_only_name", mesh_editor_only_name, "");

    serialise_attr_block_type(archive, element, block_type);
    archive.serialise_string(element, "child_name", child_name, "");
    archive.serialise_string(element, "extender_name", extender_name, "");
    serialise_attr_constraint_type(archive, element, constraint_type);
    serialise_attr_constraint_axis(archive, element, constraint_axis);
    archive.serialise_float(element, "constraint_range_of_motion", constraint_range_of_motion, 0.0f);
    archive.serialise_vec3(element, "constraint_pos_parent", constraint_pos_parent, {});
    archive.serialise_vec3(element, "constraint_pos_child", constraint_pos_child, {});
    archive.serialise_vec3i(element, "voxel_location_child", voxel_location_child, {});
    archive.serialise_float(element, "max_motor_force", max_motor_force, 0.0f);
    // The default is not zero here, nor for the cable radius below, so a file without the
    // attribute doesn't stand for 0.
    archive.serialise_float(element, "max_motor_speed", max_motor_speed, 5.0f);
    archive.serialise_float(element, "cable_radius", cable_radius, 0.02f);
    archive.serialise_float(element, "cable_length", cable_length, 0.0f);

    serialise_attr_seat_pose(archive, element, seat_pose);
    archive.serialise_float(element, "seat_health_per_sec", seat_health_per_sec, 0.0f);
    archive.serialise_vec3(element, "seat_offset", seat_offset, {});
    // Front defaults to +z and up to +y, two unit vectors at right angles, so a seat with neither
    // in its file still has a usable orientation.
    archive.serialise_vec3(element, "seat_front", seat_front, {0.0f, 0.0f, 1.0f});
    archive.serialise_vec3(element, "seat_up", seat_up, {0.0f, 1.0f, 0.0f});
    archive.serialise_vec3(element, "seat_camera", seat_camera, {});
    archive.serialise_vec3(element, "seat_render", seat_render, {});

    archive.serialise_float(element, "buoy_radius", buoy_radius, 0.0f);
    archive.serialise_float(element, "buoy_factor", buoy_factor, 0.0f);
    archive.serialise_float(element, "buoy_force", buoy_force, 0.0f);

    archive.serialise_float(element, "force_emitter_max_force", force_emitter_max_force, 0.0f);
    archive.serialise_float(element, "force_emitter_max_vector", force_emitter_max_vector, 0.0f);
    archive.serialise_vec3(element, "force_dir", force_dir, {});
    archive.serialise_s32(element, "force_emitter_default_pitch", force_emitter_default_pitch, 0);
    archive.serialise_float(element, "force_emitter_blade_height", force_emitter_blade_height, 0.0f);
    // The emitter defaults mix 0 and nonzero values: speed 1, blade length 4 and blade efficiency
    // 0.01, beside a force and blade height of 0. Check the call before assuming what an absent
    // attribute means.
    archive.serialise_float(element, "force_emitter_rotation_speed", force_emitter_rotation_speed, 1.0f);
    archive.serialise_float(element, "force_emitter_blade_physics_length", force_emitter_blade_physics_length,
                            4.0f);
    archive.serialise_float(element, "force_emitter_blade_efficiency", force_emitter_blade_efficiency, 0.01f);
    archive.serialise_float(element, "force_emitter_efficiency", force_emitter_efficiency, 1.0f);

    archive.serialise_float(element, "engine_max_force", engine_max_force, 0.0f);
    archive.serialise_float(element, "engine_frictionless_force", engine_frictionless_force, 0.0f);
    serialise_attr_trans_conn_type(archive, element, trans_conn_type);

    archive.serialise_float(element, "wheel_radius", wheel_radius, 0.0f);
    archive.serialise_float(element, "wheel_wishbone_length", wheel_wishbone_length, 1.25f);
    archive.serialise_float(element, "wheel_suspension_height", wheel_suspension_height, 1.0f);
    archive.serialise_float(element, "wheel_wishbone_margin", wheel_wishbone_margin, 0.085f);
    archive.serialise_float(element, "wheel_suspension_offset", wheel_suspension_offset, 0.25f);
    archive.serialise_float(element, "wheel_wishbone_offset", wheel_wishbone_offset, 0.0f);
    // The binder works on a signed integer by reference while wheel_type is unsigned, so the value
    // travels through a local: a stored 3 becomes 3 and comes back as 3. Without the assignment
    // after the call, a type read from the file would be lost. On a write the round trip leaves
    // the field as it was.
    auto wheel = static_cast<std::int32_t>(wheel_type);
    serialise_attr_wheel_type(archive, element, wheel);
    wheel_type = static_cast<std::uint32_t>(wheel);
    serialise_attr_button_type(archive, element, button_type);

    archive.serialise_vec3i(element, "light_position", light_position, {});
    archive.serialise_vec3(element, "light_color", light_color, {});
    archive.serialise_float(element, "light_intensity", light_intensity, 0.0f);
    archive.serialise_float(element, "light_range", light_range, 0.0f);
    archive.serialise_string(element, "light_ies_map", light_ies_map, "");
    archive.serialise_float(element, "light_fov", light_fov, 0.0f);
    serialise_attr_light_type(archive, element, light_type);
    // Defaults to +y, unlike seat_front with its +z, so there is no common forward axis to rely on
    // across the fields.
    archive.serialise_vec3i(element, "light_forward", light_forward, {0, 1, 0});

    archive.serialise_vec3(element, "door_size", door_size, {});
    archive.serialise_float(element, "door_lower_limit", door_lower_limit, 0.0f);
    archive.serialise_float(element, "door_upper_limit", door_upper_limit, 0.0f);
    archive.serialise_bool(element, "door_flipped", door_flipped, false);
    serialise_attr_custom_door_type(archive, element, custom_door_type);
    // The three door defaults are the unit axes: normal z, side x and up y. They form a
    // right-angled frame, so a file that overrides one of them should normally override the others
    // to match.
    archive.serialise_vec3i(element, "door_normal", door_normal, {0, 0, 1});
    archive.serialise_vec3i(element, "door_side", door_side, {1, 0, 0});
    archive.serialise_vec3i(element, "door_up", door_up, {0, 1, 0});
    // Both distances default to 1 rather than 0, so a door that leaves them out still has an
    // extent to each side.
    archive.serialise_u32(element, "door_side_dist", door_side_dist, 1);
    archive.serialise_u32(element, "door_up_dist", door_up_dist, 1);
    archive.serialise_vec3i(element, "door_base_pos", door_base_pos, {});
    archive.serialise_vec3i(element, "dynamic_body_position", dynamic_body_position, {});
    archive.serialise_vec3(element, "dynamic_rotation_axes", dynamic_rotation_axes, {});
    archive.serialise_vec3(element, "dynamic_side_axis", dynamic_side_axis, {});
    archive.serialise_float(element, "dynamic_min_rotation", dynamic_min_rotation, 0.0f);
    archive.serialise_float(element, "dynamic_max_rotation", dynamic_max_rotation, 0.0f);

    serialise_attr_logic_gate_type(archive, element, logic_gate_type);
    archive.serialise_u32(element, "logic_gate_subtype", logic_gate_subtype, 0);
    serialise_attr_indicator_type(archive, element, indicator_type);
    serialise_attr_connector_type(archive, element, connector_type);
    archive.serialise_vec3(element, "magnet_offset", magnet_offset, {});
    archive.serialise_float(element, "magnet_force", magnet_force, 0.0f);
    // Axis defaults to +y and up to +x. They must not be parallel if a frame is to be built from
    // them, and the defaults keep to that.
    archive.serialise_vec3(element, "connector_axis", connector_axis, {0.0f, 1.0f, 0.0f});
    archive.serialise_vec3(element, "connector_up", connector_up, {1.0f, 0.0f, 0.0f});
    serialise_attr_gyro_type(archive, element, gyro_type);
    archive.serialise_u32(element, "reward_tier", reward_tier, 1);
    archive.serialise_u32(element, "revision", revision, 0);
    archive.serialise_float(element, "rudder_surface_area", rudder_surface_area, 1.0f);
    archive.serialise_float(element, "pump_pressure", pump_pressure, 0.0f);
    serialise_attr_water_component_type(archive, element, water_component_type);
    serialise_attr_torque_component_type(archive, element, torque_component_type);
    serialise_attr_jet_engine_component_type(archive, element, jet_engine_component_type);
    // Two lists of the same kind pass through one helper; as with the surfaces, the element name
    // tells previous from next.
    serialise_jet_engine_connections(archive, element, "jet_engine_connections_prev",
                                     jet_engine_connections_prev);
    serialise_jet_engine_connections(archive, element, "jet_engine_connections_next",
                                     jet_engine_connections_next);

    archive.serialise_vec3i(element, "particle_direction", particle_direction, {0, 1, 0});
    archive.serialise_vec3(element, "particle_offset", particle_offset, {});
    archive.serialise_vec3(element, "particle_bounds", particle_bounds, {0.2f, 0.2f, 0.2f});
    archive.serialise_float(element, "particle_speed", particle_speed, 0.05f);

    serialise_attr_inventory_class(archive, element, inventory_class);
    archive.serialise_s32(element, "inventory_default_item", inventory_default_item, 0);
    serialise_attr_electric_type(archive, element, electric_type);
    archive.serialise_float(element, "electric_charge_capacity", electric_charge_capacity, 0.0f);
    archive.serialise_float(element, "electric_magnitude", electric_magnitude, 0.0f);
    serialise_attr_composite_type(archive, element, composite_type);
    // By default the min field holds the larger number, 1.22 against 0.5. Code using the pair
    // can't assume that min is less than or equal to max, for instance in a clamp.
    archive.serialise_float(element, "camera_fov_min", camera_fov_min, 1.22f);
    archive.serialise_float(element, "camera_fov_max", camera_fov_max, 0.5f);
    archive.serialise_float(element, "monitor_border", monitor_border, 0.0f);
    archive.serialise_float(element, "monitor_inset", monitor_inset, 0.0f);

    // Weapon fields take part for this type alone. For another type they are neither written nor
    // read, so such attributes in a file are ignored and the members keep the values they had. In
    // a binary stream the branch also decides how much data lies here, so reader and writer must
    // agree on type.
    if (type == definition_type_weapon)
    {
        serialise_weapon(archive, element);
    }

    // From here on the fields are common to all types again, weapons included.
    archive.serialise_float(element, "rx_range", rx_range, 10.0f);
    archive.serialise_float(element, "rx_length", rx_length, 1.0f);
    serialise_attr_rocket_type(archive, element, rocket_type);
    archive.serialise_float(element, "radar_range", radar_range, 20000.0f);
    archive.serialise_float(element, "radar_speed", radar_speed, 0.05f);
    archive.serialise_vec3(element, "rope_hook_offset", rope_hook_offset, {});
    serialise_attr_engine_module_type(archive, element, engine_module_type);
    serialise_attr_steam_component_type(archive, element, steam_component_type);
    serialise_attr_nuclear_component_type(archive, element, nuclear_component_type);
    serialise_attr_radar_type(archive, element, radar_type);
    serialise_attr_tool_type(archive, element, tool_type);
    serialise_attr_oil_component_type(archive, element, oil_component_type);
    archive.serialise_float(element, "piston_len", piston_len, 0.44f);
    archive.serialise_float(element, "piston_cam", piston_cam, 0.075f);
}

// Continues the same element and archive that serialise is working on. It doesn't test the type
// itself, so a caller has to do that, and has to call it at the same point when reading and when
// writing.
void c_component_definition::serialise_weapon(vx_archive& archive, vx_xml_node* element)
{
    serialise_attr_weapon_type(archive, element, weapon_type);
    serialise_attr_weapon_class(archive, element, weapon_class);
    serialise_attr_weapon_belt_type(archive, element, weapon_belt_type);
    archive.serialise_u32(element, "weapon_ammo_capacity", weapon_ammo_capacity, 0);
    archive.serialise_bool(element, "weapon_ammo_feed", weapon_ammo_feed, false);
    // Counted in voxels and 8 when absent, while the ammo capacity above falls back to 0.
    archive.serialise_u32(element, "weapon_barrel_length_voxels", weapon_barrel_length_voxels, 8);
    archive.serialise_vec3i(element, "weapon_breech_position", weapon_breech_position, {});
    // Defaults to -z, the reverse of the default seat and door directions.
    archive.serialise_vec3i(element, "weapon_breech_normal", weapon_breech_normal, {0, 0, -1});
    // Offset and velocity both default to +x, 0.4 and 4.0, so with the defaults the motion leads
    // away from the origin and not back across it.
    archive.serialise_vec3(element, "weapon_cart_position", weapon_cart_position, {0.4f, 0.0f, 0.0f});
    archive.serialise_vec3(element, "weapon_cart_velocity", weapon_cart_velocity, {4.0f, 0.0f, 0.0f});
}

// Has two results, giving three outcomes. If loading fails, read is false and the node null; if
// the document lacks the element, read is true and the node null; otherwise read is true and the
// node is returned. The node belongs to the archive's document, so the archive must outlive its
// use, and it must be an XML archive, since the file is loaded into that document.
vx_xml_node* component_definition_open_file(vx_fair_mutex& file_lock, const vx_string& path,
                                            vx_archive& archive, bool& read, vx_log_output* log,
                                            std::uint8_t location_kind)
{
    // Puts the path into the message, as a failed load in a large folder is otherwise hard to
    // trace. With a null log the failure is silent and shows only in the results.
    const auto report = [&](const char* what)
    {
        if (log != nullptr)
        {
            log->write(
                (std::string("[ERROR] Component definition ") + what + ": " + path.c_str() + "\n").c_str());
        }
    };
    // Assigned on each call, so the caller's initial value of read has no effect.
    read = archive.get_document()->load_file(file_lock, location_kind, path);
    if (!read)
    {
        report("could not be read or parsed");
        return nullptr;
    }
    // Takes the first "definition" below the root; further ones in the same file are not looked
    // at.
    vx_xml_node* element = vx_xml_document::first_child(archive.root(), "definition");
    if (element == nullptr)
    {
        // Logged as an error, yet read stays true, because the file itself was loaded. The null
        // node returned below carries this case.
        report("has no \"definition\" element");
    }
    return element;
}

// The result says whether the file was read and parsed, not whether a definition was filled. A
// well-formed file without a "definition" element returns true and leaves the definition as it
// was, so a caller that must tell the difference needs the log or the contents, or can call
// component_definition_open_file directly.
bool component_definition_load_file(vx_fair_mutex& file_lock, const vx_string& path,
                                    c_component_definition& definition, vx_log_output* log,
                                    std::uint8_t location_kind)
{
    // Local to the call and alive until it returns, which keeps the element valid throughout
    // serialise. What the definition keeps must therefore be its own data and not point into the
    // document.
    vx_archive archive(e_archive_mode::xml, false);
    bool read = false;
    // A null element covers both failures, so serialise is not reached and the definition is not
    // left half filled by them.
    if (vx_xml_node* element =
            component_definition_open_file(file_lock, path, archive, read, log, location_kind))
    {
        definition.serialise(archive, element);
    }
    return read;
}
