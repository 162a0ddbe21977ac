// The runtime of a placed tile definition: ids, lookups, placing, linking, the per-tick update,
// the object state records and the release.

#include "engine/core/math/vx_mat.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/serialise/vx_binary_stream.h"
#include "vehicle/geometry/ladder_segment.h"
#include "world/tiles/c_scene_tile_definition.h"
#include "world/tiles/c_simulating_tile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace
{

// Calls f(list) for each list, stopping at the first call that returns true.
template <typename F, typename... L>
bool any_list(F&& f, L&... lists)
{
    // The fold runs left to right and short-circuits, so lists after the first hit are not
    // visited. With no lists at all it yields false.
    return (... || f(lists));
}

// The comma fold calls f on the lists strictly in argument order. Id numbering and the state
// records depend on that order, so the argument lists at those calls are not free to be
// rearranged.
template <typename F, typename... L>
void each_list(F&& f, L&... lists)
{
    (f(lists), ...);
}

// Hands the lists to f in the order the text-id look-up scans them.
template <typename F>
decltype(auto) with_scan_order_lists(c_scene_tile_definition& d, F&& f)
{
    // This order settles which object wins when two share a text id: if a mesh and a fire are both
    // called "a", find_object returns the mesh. It differs from the order in which the numeric ids
    // are given out.
    return f(d.meshes, d.physics_objects, d.physics_meshes, d.physics_dynamics, d.lights_omni, d.lights_spot,
             d.lights_tube, d.screens, d.edit_areas, d.interactables, d.door_logic_nodes, d.light_logic_nodes,
             d.hangar_door_logic_nodes, d.audio_logic_nodes, d.rotation_logic_nodes, d.tile_markers,
             d.mission_zones, d.dynamic_markers, d.ladders, d.perches, d.fires, d.train_tracks,
             d.volcano_markers, d.mineral_rocks);
}

// Each entry is dereferenced without a test, so the lists must hold no null pointers. The size is
// read again on each pass, but f must not erase entries, or the one that takes a freed slot could
// be passed over.
template <typename C, typename F>
void each_object(tile_object_list<C>& list, F&& f)
{
    for (std::uint32_t i = 0; i < list.size(); ++i)
    {
        f(*list.at(i));
    }
}

// Moves an object read tile-relative to tile (x, z).
void move_to_tile(vx_physics_scene& physics, c_scene_object& object, std::int32_t x, std::int32_t z)
{
    // The tile indices and the offset are added to what the object already holds, so this must run
    // once per placing; a second call would shift the object again.
    object.tile_x += x;
    object.tile_z += z;
    // A tile is 1000 units wide on x and z, and the height stays as it was. An object at local
    // (150, 10, 300) on tile (2, -1) ends at (2150, 10, -700). The product is formed in double, so
    // large tile indices do not overflow an integer.
    const vx_vec3d local = object.transform.translation();
    object.set_position(physics, {static_cast<double>(x) * 1000.0 + local.x, local.y,
                                  static_cast<double>(z) * 1000.0 + local.z});
}

// Takes the pointer by reference so that the holder's own field is reset. Only addresses are
// compared and the object is never read, which lets remove_object call this after the object has
// been deleted.
template <typename T>
void clear_if(T*& reference, const c_scene_object* object)
{
    if (reference == object)
    {
        reference = nullptr;
    }
}

} // namespace

// Numbers the objects from 1 upwards through the lists in the order given: with 3 meshes and 2
// omni lights, the meshes get 1 to 3 and the lights 4 and 5. The counter restarts on each call, so
// calling it again after a removal can give remaining objects other ids.
void c_scene_tile_definition::assign_object_ids()
{
    next_object_id = 0;
    each_list(
        [&](auto& list) {
            // The counter is raised before it is stored, so 0 is never handed out, and after the
            // walk next_object_id equals the highest id in use.
            each_object(list,
                        [&](c_scene_object& o) { o.index = static_cast<std::int32_t>(++next_object_id); });
        },
        meshes, lights_omni, lights_spot, lights_tube, edit_areas, interactables, door_logic_nodes,
        light_logic_nodes, hangar_door_logic_nodes, rotation_logic_nodes, audio_logic_nodes, screens,
        physics_meshes, physics_objects, physics_dynamics, tile_markers, mission_zones, dynamic_markers,
        train_tracks, ladders, perches, fires, volcano_markers, mineral_rocks);
}

// Scans the lists one entry at a time, so the cost grows with the number of objects. The result is
// null when no object carries the id, and before assign_object_ids has run the ids are not yet the
// tile's own numbering.
c_scene_object* c_scene_tile_definition::find_object_by_id(std::int32_t index)
{
    c_scene_object* found = nullptr;
    any_list(
        [&](auto& list)
        {
            for (std::uint32_t i = 0; i < list.size() && found == nullptr; ++i)
            {
                if (list.at(i)->index == index)
                {
                    // The list keeps ownership; the caller gets a plain pointer that is good only
                    // until the object is removed or the tile's objects are released.
                    found = list.at(i).get();
                }
            }
            return found != nullptr;
        },
        meshes, lights_omni, lights_spot, lights_tube, edit_areas, interactables, door_logic_nodes,
        light_logic_nodes, hangar_door_logic_nodes, rotation_logic_nodes, audio_logic_nodes, screens,
        physics_meshes, physics_objects, physics_dynamics, tile_markers, mission_zones, dynamic_markers,
        train_tracks, ladders, perches, fires, volcano_markers, mineral_rocks);
    return found;
}

// Only records a warning and changes neither object. The text holds the tile's path, the object's
// id and the parent id, so the faulty entry can be found in the tile's source.
void c_scene_tile_definition::on_parent_loop(c_scene_object& object)
{
    warnings.push_back(
        vx_string(("[WARNING] Tile \"" + std::string(source_path.view()) + "\": object \"" +
                   std::string(object.id.view()) + "\" names parent \"" +
                   std::string(object.parent_id.view()) + "\", which it carries itself; it stays unlinked\n")
                      .c_str()));
}

// Names are appended to unreadable and earlier entries stay, so one array can collect over several
// tiles. Two objects that use the same file can each add it, so the array may hold duplicates.
void c_scene_tile_definition::build_physics_shapes(vx_fair_mutex& file_lock,
                                                   vx_ring_array<vx_string>& unreadable)
{
    each_object(physics_objects,
                [&](c_scene_object_physics_static& object)
                {
                    // A true result is what puts the file on the unreadable list, so the return
                    // value must not be read as success. Objects without a file name are left out
                    // because there is no name to report.
                    if (object.build_shape(file_lock) && !object.file_name.is_empty())
                    {
                        unreadable.push_back(object.file_name);
                    }
                });
    each_object(physics_meshes,
                [&](c_scene_object_physics_mesh_static& object)
                {
                    if (object.build_shapes(file_lock) && !object.file_name.is_empty())
                    {
                        unreadable.push_back(object.file_name);
                    }
                });
}

// The comparison is exact, and the first match in scan order is returned. Later objects with the
// same text id cannot be reached by name, though find_object_by_id still tells them apart by
// number.
c_scene_object* c_scene_tile_definition::find_object(std::string_view id)
{
    // Objects without an id are never named.
    if (id.empty())
    {
        return nullptr;
    }
    c_scene_object* found = nullptr;
    with_scan_order_lists(*this,
                          [&](auto&... lists)
                          {
                              return any_list(
                                  [&](auto& list)
                                  {
                                      // The found test in the loop condition stops the scan within
                                      // a list, and the returned bool stops it across the lists;
                                      // both are needed for the first match to win.
                                      for (std::uint32_t i = 0; i < list.size() && found == nullptr; ++i)
                                      {
                                          if (list.at(i)->id.view() == id)
                                          {
                                              found = list.at(i).get();
                                          }
                                      }
                                      return found != nullptr;
                                  },
                                  lists...);
                          });
    return found;
}

// Finds the object by address, frees what its type holds outside the list, deletes it, then clears
// the pointers that logic objects and interactables keep to it. The result is false for null or
// for an object this tile does not own. After true, the caller's own pointer dangles and must be
// dropped.
bool c_scene_tile_definition::remove_object(const c_scene_object* object, vx_physics_scene& physics,
                                            vx_ring_array<ladder_segment*>& ladder_list,
                                            c_tile_world_hooks* world)
{
    if (object == nullptr)
    {
        return false;
    }
    // The lambda is compiled once per list, so entry has its concrete type and the if constexpr
    // chain picks that type's release without a cast. A new object type with outside resources
    // needs its own branch here, as well as handling in release_objects.
    const bool removed = any_list(
        [&](auto& list)
        {
            for (std::uint32_t i = 0; i < list.size(); ++i)
            {
                auto& entry = *list.at(i);
                if (&entry != object)
                {
                    continue;
                }
                using object_type = std::remove_reference_t<decltype(entry)>;
                // Its parent and children keep no pointer to it.
                entry.unlink();
                // Bodies, shapes and ladders are given back while the entry still exists, since
                // the calls are made on the entry itself. The track branch returns by itself, so
                // the erase at the end of the loop body is not reached for tracks.
                if constexpr (std::is_same_v<object_type, c_scene_object_physics_dynamic>)
                {
                    entry.destroy_body(physics);
                }
                else if constexpr (std::is_same_v<object_type, c_scene_object_physics_static> ||
                                   std::is_same_v<object_type, c_scene_object_physics_mesh_static>)
                {
                    entry.remove_from_physics(physics);
                }
                else if constexpr (std::is_same_v<object_type, c_scene_object_ladder>)
                {
                    entry.release_ladder(physics, ladder_list);
                }
                else if constexpr (std::is_same_v<object_type, c_scene_object_train_track>)
                {
                    // Every link to it goes with it.
                    return c_scene_object_train_track::remove_track(train_tracks, &entry);
                }
                else if constexpr (std::is_same_v<object_type, c_scene_object_logic_audio>)
                {
                    entry.play_ticks = 0;
                }
                else if constexpr (std::is_same_v<object_type, c_scene_object_light_spot> ||
                                   std::is_same_v<object_type, c_scene_object_screen>)
                {
                    entry.release_gpu(nullptr);
                }
                else if constexpr (std::is_same_v<object_type, c_scene_object_perch>)
                {
                    // No bird keeps it.
                    if (world != nullptr)
                        world->on_perch_removing(entry);
                }
                else if constexpr (std::is_same_v<object_type, c_scene_object_fire>)
                {
                    // The node is withdrawn only if it had been added and a world is present. It
                    // goes before the entry is erased, because the node is a member of the fire
                    // and would vanish with it.
                    if (entry.node_added && world != nullptr)
                    {
                        world->remove_fire_node(entry.node);
                        entry.layer_node.reset();
                        entry.node_added = false;
                    }
                }
                // Returning right after the erase matters: entry now refers to a deleted object,
                // and the slot at i may hold another one.
                list.erase_swap_last(i);
                return true;
            }
            return false;
        },
        meshes, lights_omni, lights_spot, lights_tube, edit_areas, interactables, door_logic_nodes,
        light_logic_nodes, rotation_logic_nodes, hangar_door_logic_nodes, audio_logic_nodes, screens,
        physics_objects, physics_meshes, physics_dynamics, tile_markers, mission_zones, dynamic_markers,
        train_tracks, ladders, perches, fires, volcano_markers, mineral_rocks);
    // When nothing was deleted there are no stale pointers to clear, so the walk over the logic
    // objects is skipped.
    if (!removed)
    {
        return false;
    }
    // No logic object or interactable keeps a pointer to the deleted one.
    each_object(door_logic_nodes,
                [&](c_scene_object_logic_two_pos& door)
                {
                    // Both fields are tested, since a door may name one object as its movable and
                    // its triggered target. The end poses need no clearing: they are copies made
                    // in link_logic_objects, not pointers.
                    clear_if(door.movable_object, object);
                    clear_if(door.triggered_object, object);
                });
    each_object(light_logic_nodes,
                [&](c_scene_object_logic_light& logic) { clear_if(logic.target_light, object); });
    each_object(rotation_logic_nodes,
                [&](c_scene_object_logic_rotation& logic) { clear_if(logic.target_object, object); });
    each_object(hangar_door_logic_nodes,
                [&](c_scene_object_logic_multi_switch& logic)
                {
                    // The loop does not stop at the first hit, because the same object can fill
                    // several target slots.
                    for (c_scene_object*& target : logic.target_objects)
                    {
                        clear_if(target, object);
                    }
                });
    each_object(interactables, [&](c_scene_object_interactable& interactable)
                { clear_if(interactable.target_object, object); });
    return true;
}

// Brings a loaded tile into the world at tile (x, z). The steps build on each other: statics
// first, then the move, then runtimes and bodies at the final place, then track links and ids. It
// must come before link_logic_objects, which copies world poses and reads the ids given here.
void c_scene_tile_definition::place_objects(std::int32_t x, std::int32_t z, vx_physics_scene& physics,
                                            vx_ring_array<ladder_segment*>& ladder_list,
                                            scene_platform_context* platform,
                                            c_resource_manager_deferred* resources)
{
    // 1. Static physics enters the scene (and links its parents while the tile is unmoved; the
    // link keeps relative transforms, which the move below does not change).
    c_scene_object_physics_static::add_to_physics_list(physics_objects, physics_meshes, platform, resources,
                                                       *this, physics);
    // 2. Every object moves to the tile.
    each_list([&](auto& list)
              { each_object(list, [&](c_scene_object& o) { move_to_tile(physics, o, x, z); }); },
              meshes, physics_objects, physics_meshes, physics_dynamics, screens, lights_omni, lights_spot,
              lights_tube, edit_areas, interactables, door_logic_nodes, light_logic_nodes,
              hangar_door_logic_nodes, audio_logic_nodes, rotation_logic_nodes, tile_markers, mission_zones,
              dynamic_markers, ladders, perches, fires, train_tracks, volcano_markers, mineral_rocks);
    // Without this copy the previous transform would still be the tile-relative one, so on tile
    // (3, 0) a mesh would seem to have jumped 3000 units since the last tick.
    each_object(meshes, [](c_scene_object_static_mesh& mesh) { mesh.transform_previous = mesh.transform; });
    // The statics linked at step 1 against unmoved parents; both moved by the same offset, so
    // their relative transforms still hold.

    // 3. Runtimes in the tile's order; each links its parent.
    const auto create = [&](c_scene_object& o) { o.create_runtime(platform, resources, *this); };
    each_object(meshes, create);
    each_object(physics_dynamics,
                [&](c_scene_object_physics_dynamic& dynamic)
                {
                    // The body is tried before the runtime is created. A warning is added only
                    // when the attempt failed and the object's values are also invalid; a failure
                    // with valid values passes silently here.
                    if (!dynamic.create_body(physics) && !dynamic.has_valid_body_values())
                    {
                        warnings.push_back(
                            vx_string(("[WARNING] Tile \"" + std::string(source_path.view()) +
                                       "\": dynamic object \"" + std::string(dynamic.id.view()) +
                                       "\" has a size or mass no box can have; it gets no body\n")
                                          .c_str()));
                    }
                    // The runtime is created whether or not there is a body, so an object with an
                    // impossible size or mass still exists in the tile and can be found and
                    // linked.
                    create(dynamic);
                });
    each_list([&](auto& list) { each_object(list, create); }, screens, lights_omni, lights_spot, lights_tube,
              edit_areas, interactables, door_logic_nodes, light_logic_nodes, hangar_door_logic_nodes,
              audio_logic_nodes, rotation_logic_nodes, tile_markers, mission_zones);
    each_object(ladders,
                [&](c_scene_object_ladder& ladder)
                {
                    create(ladder);
                    if (ladder.height_clamped)
                    {
                        char height[32];
                        // The height is formatted with %g so that the message shows 12.5 rather
                        // than 12.500000; the longest such text fits well within 32 characters.
                        std::snprintf(height, sizeof(height), "%g", static_cast<double>(ladder.height));
                        warnings.push_back(
                            vx_string(("[WARNING] Tile \"" + std::string(source_path.view()) +
                                       "\": ladder \"" + std::string(ladder.id.view()) +
                                       "\" has a height that is not a number from 0 to 100 m; it stands " +
                                       height + " m tall\n")
                                          .c_str()));
                    }
                    // Comes after the runtime call and the height warning. It is given the shared
                    // ladder list, and release_ladder is later called with that same kind of list
                    // to undo it, so both must be passed the same one.
                    ladder.create_ladder(physics, ladder_list);
                });
    each_list([&](auto& list) { each_object(list, create); }, fires, train_tracks, perches, dynamic_markers,
              volcano_markers, mineral_rocks);
    // 4. The tracks find their linked tracks of the tile.
    c_scene_object_train_track::resolve_links(train_tracks);
    // 5.
    assign_object_ids();
}

// Turns the text ids stored in the logic objects into pointers and start states. It relies on
// place_objects having run: poses are copied in world space, and each light's seed is its id. An
// id that matches nothing leaves a null target and adds no warning here.
void c_scene_tile_definition::link_logic_objects(vx_physics_scene& physics, c_sound_bank* sound_bank,
                                                 void* audio_context)
{
    each_object(door_logic_nodes,
                [&](c_scene_object_logic_two_pos& door)
                {
                    door.movable_object = find_object(door.target_movable.view());
                    door.triggered_object = door.target_triggered.is_empty()
                                                ? nullptr
                                                : find_object(door.target_triggered.view());
                    // The two end objects are used only during this call. Their poses are copied
                    // into the door, so removing them later does not disturb its movement.
                    const c_scene_object* a = find_object(door.target_a.view());
                    const c_scene_object* b = find_object(door.target_b.view());
                    if (a != nullptr)
                    {
                        door.position_a = a->get_position();
                        door.rotation_a = vx_quat_from_mat3(a->transform.to_mat3());
                    }
                    if (b != nullptr)
                    {
                        door.position_b = b->get_position();
                        door.rotation_b = vx_quat_from_mat3(b->transform.to_mat3());
                    }
                    // Both ends must exist. If only one is found, its pose is still stored, but
                    // has_ends stays false.
                    door.has_ends = a != nullptr && b != nullptr;
                    // Applied last, once the movable object, both end poses and has_ends are set.
                    door.apply_pose(physics);
                });
    each_object(rotation_logic_nodes,
                [&](c_scene_object_logic_rotation& logic)
                {
                    logic.target_object = find_object(logic.target.view());
                    if (logic.target_object != nullptr)
                    {
                        // Takes the target's rotation at this moment as the base. Linking again
                        // after the target has turned would make the turned rotation the new base.
                        logic.base_rotation = logic.target_object->transform.to_mat3();
                    }
                });
    each_object(light_logic_nodes,
                [&](c_scene_object_logic_light& logic)
                {
                    logic.target_light = find_object(logic.target.view());
                    // Seeding from the id gives each light in the tile a different start value,
                    // and the same one on each load as long as the numbering is unchanged.
                    logic.random_state = static_cast<std::uint32_t>(logic.index);
                    logic.apply_light_state(logic.is_on);
                });
    each_object(hangar_door_logic_nodes,
                [&](c_scene_object_logic_multi_switch& logic)
                {
                    // The arrays are parallel: slot i of target_objects belongs to name i of
                    // targets. Empty names set null rather than being skipped, so a slot keeps no
                    // pointer from an earlier linking.
                    for (std::uint32_t i = 0; i < logic.target_objects.size(); ++i)
                    {
                        logic.target_objects[i] =
                            logic.targets[i].is_empty() ? nullptr : find_object(logic.targets[i].view());
                    }
                });
    each_object(audio_logic_nodes,
                [&](c_scene_object_logic_audio& logic) { logic.load_sounds(sound_bank, audio_context); });
}

// Runs one tick. Logic objects go before the meshes, physics objects and lights, so those update
// after the logic has acted in the same tick. Ladders, perches, train tracks, dynamic and volcano
// markers and mineral rocks get no update here.
void c_scene_tile_definition::update_objects(vx_physics_scene& physics, float wind_speed,
                                             c_tile_fire_vehicles* vehicles)
{
    const auto update = [&](c_scene_object& o) { o.update(physics); };
    each_object(door_logic_nodes, update);
    each_object(light_logic_nodes, update);
    each_object(audio_logic_nodes, update);
    each_object(rotation_logic_nodes,
                [&](c_scene_object_logic_rotation& logic)
                {
                    // Set before the update so that it works with this tick's wind. The factor is
                    // not clamped: a speed of 30 gives 0.5 and 90 gives 1.5.
                    logic.wind_factor = wind_speed / 60.0f;
                    logic.update(physics);
                });
    each_list([&](auto& list) { each_object(list, update); }, hangar_door_logic_nodes, meshes,
              physics_objects, physics_meshes, physics_dynamics, lights_omni, lights_spot, lights_tube,
              screens, edit_areas, tile_markers, mission_zones, interactables);
    for (std::uint32_t i = 0; i < fires.size(); ++i)
    {
        c_scene_object_fire& fire = *fires.at(i);
        // Only the fire's own update is skipped when physics owns it. Its node is still refreshed
        // below, it still acts on vehicles, and it can still light other fires.
        if (!fire.owned_by_physics)
        {
            fire.update(physics);
        }
        // Copied after the update, so the node carries this tick's values when it is handed to the
        // vehicles further down.
        fire.node.position = fire.transform.translation();
        fire.node.intensity = fire.magnitude;
        fire.node.radius = fire.size;
        fire.node.armed = fire.armed;
        // The layer node is optional. It is filled from the fire's node rather than from the fire,
        // which keeps the two identical.
        if (fire.layer_node)
        {
            fire.layer_node->position = fire.node.position;
            fire.layer_node->intensity = fire.node.intensity;
            fire.layer_node->radius = fire.node.radius;
            fire.layer_node->armed = fire.node.armed;
        }
        if (vehicles != nullptr)
        {
            vehicles->fire_acts_on_vehicles(fire.node);
        }
        // Written as a negated comparison so that a NaN magnitude is also turned away. A fire at
        // exactly 0.5 does not spread yet.
        if (!(fire.magnitude > 0.5f))
        {
            continue;
        }
        const vx_vec3d centre = fire.transform.translation();
        for (std::uint32_t j = 0; j < fires.size(); ++j)
        {
            c_scene_object_fire& other = *fires.at(j);
            // Only a fire at exactly zero can be lit. One that is already burning, however weakly,
            // is left alone, so a neighbour cannot set it back to the starting value.
            if (j == i || other.magnitude != 0.0f)
            {
                continue;
            }
            const vx_vec3d d = other.transform.translation() - centre;
            // Sizes of 2 and 3 give a reach of 10. Squared distance is compared with 100, which
            // saves the square root; a fire exactly 10 away is not lit.
            const double reach = static_cast<double>(other.size) + static_cast<double>(fire.size) + 5.0;
            if (d.x * d.x + d.y * d.y + d.z * d.z < reach * reach)
            {
                // The start value lies far below the 0.5 threshold, so a newly lit fire must grow
                // before it can spread. If it comes later in the list, its update still runs in
                // this tick; an earlier one waits for the next.
                other.magnitude = 0.001f;
            }
        }
    }
}

// The list order and the entry order are the record's layout, as no id or count is put into the
// stream here. A tile that reads the records must hold the same objects in the same order as the
// one that wrote them; one missing mesh would shift everything after it.
void c_scene_tile_definition::sync_object_states(vx_physics_scene& physics, vx_binary_stream& stream)
{
    each_list([&](auto& list)
              { each_object(list, [&](c_scene_object& o) { o.sync_state(physics, stream); }); },
              interactables, meshes, physics_objects, physics_meshes, physics_dynamics, lights_omni,
              lights_spot, lights_tube, door_logic_nodes, light_logic_nodes, rotation_logic_nodes,
              hangar_door_logic_nodes, audio_logic_nodes, fires);
}

void c_scene_tile_definition::write_object_states(vx_binary_stream& stream)
{
    // Writing reads the objects only; no command reaches this scene.
    vx_physics_scene unused;
    sync_object_states(unused, stream);
}

// Takes the tile's objects out of the world. Markers, edit areas, interactables, train tracks,
// mineral rocks and logic objects stay in their lists, while the other lists are emptied. All
// objects are unlinked before the first list is destroyed, so that no unlink reaches a parent or
// child already deleted.
void c_scene_tile_definition::release_objects(vx_physics_scene& physics,
                                              vx_ring_array<ladder_segment*>& ladder_list,
                                              c_resource_manager_deferred* resources)
{
    // The objects that stay keep no pointer to those deleted here.
    with_scan_order_lists(*this,
                          [&](auto&... lists)
                          {
                              return each_list([](auto& list)
                                               { each_object(list, [](c_scene_object& o) { o.unlink(); }); },
                                               lists...);
                          });
    perches.destroy();
    // The same pattern repeats below: the release runs over the whole list first, then the list is
    // destroyed, because the release calls need the objects alive.
    each_object(meshes, [&](c_scene_object_static_mesh& mesh) { mesh.release_mesh(resources); });
    meshes.destroy();
    each_object(physics_objects,
                [&](c_scene_object_physics_static& object) { object.remove_from_physics(physics); });
    physics_objects.destroy();
    each_object(physics_meshes,
                [&](c_scene_object_physics_mesh_static& object) { object.remove_from_physics(physics); });
    physics_meshes.destroy();
    // Bodies leave the physics scene before their owners are deleted, so the scene passed in must
    // be the one that place_objects filled.
    each_object(physics_dynamics,
                [&](c_scene_object_physics_dynamic& dynamic) { dynamic.destroy_body(physics); });
    physics_dynamics.destroy();
    lights_omni.destroy();
    each_object(lights_spot, [&](c_scene_object_light_spot& light) { light.release_gpu(resources); });
    lights_spot.destroy();
    lights_tube.destroy();
    each_object(screens, [&](c_scene_object_screen& screen) { screen.release_gpu(resources); });
    screens.destroy();
    each_object(ladders, [&](c_scene_object_ladder& ladder) { ladder.release_ladder(physics, ladder_list); });
    ladders.destroy();
    fires.destroy();
    mission_zones.destroy();
    // Logic objects keep their pointers until destroyed; the objects they named are gone.
    each_object(door_logic_nodes, [](c_scene_object_logic_two_pos& door)
                { door.movable_object = door.triggered_object = nullptr; });
    // Targets are cleared without checking which list they were in, so a logic object also loses a
    // target that still exists. Using the tile again therefore needs a new link_logic_objects
    // call.
    each_object(light_logic_nodes, [](c_scene_object_logic_light& logic) { logic.target_light = nullptr; });
    each_object(rotation_logic_nodes,
                [](c_scene_object_logic_rotation& logic) { logic.target_object = nullptr; });
    // Each slot is set to null while the target names stay in place, so the pointers can be looked
    // up again.
    each_object(hangar_door_logic_nodes,
                [](c_scene_object_logic_multi_switch& logic) { logic.target_objects.fill(nullptr); });
    each_object(interactables,
                [](c_scene_object_interactable& interactable) { interactable.target_object = nullptr; });
}

void c_scene_tile_definition::register_heaters(c_tile_world_hooks& world)
{
    // The zone receives a callback instead of a finished heat source, so a source is added only if
    // register_heater calls it. The result is dropped, so the caller does not learn which zones
    // registered one.
    each_object(mission_zones, [&](c_scene_object_tile_zone& zone)
                { (void)zone.register_heater([&] { return world.add_heat_source(); }); });
}
