/*
 * Declares one plain data class per event kind, which passes itself and its type id to
 * c_server_to_client_event_body as template arguments. Its fields() hands the members to
 * body_fields, and the order of that argument list is the order on the wire. Members are public
 * and hold only data, so nothing here acts on an event or checks its values. Events about the same
 * thing are tied together by a repeated key: a vehicle, object, map or tree id, or a tile's x and
 * z. Larger states travel as byte arrays that these classes carry without looking inside.
 */
#pragma once
// Server-to-client event kinds with type ids 41 to 86, each with its fields in wire order and the
// defaults it reads short with.

#include "net/messages/c_server_to_client_event.h"
#include "net/messages/server_to_client_event_records_1_86.h"

#include <array>
#include <cstdint>

// 41: a vehicle enters the world.
class c_server_to_client_event_add_vehicle final
    : public c_server_to_client_event_body<c_server_to_client_event_add_vehicle, 41>
{
public:
    // The label is a static constant and is not listed in fields(), so it takes no room in an
    // event object and is not part of the body.
    static constexpr const char* label = "add_vehicle";
    // The return type is deduced, so this body has to be visible wherever fields() is called. It
    // is also not const, so a const event cannot list its fields.
    auto fields()
    {
        // The matrix goes through as_transform because only a position and a rotation are sent;
        // any scale or shear in transform has no place in that form. Passing transform itself
        // would skip the conversion and change the body.
        return body_fields(as_transform(transform), name, text, position, vehicle_id, value, flag_a, flag_b,
                           flag_c, flag_d, flag_e);
    }

    // World transform, sent as position and rotation.
    vx_mat4d transform;
    vx_string name;
    vx_string text;
    // Sent in addition to the position held in transform. Nothing in this class keeps the two
    // equal, so whoever fills the event sets both.
    vx_vec3d position;
    std::uint32_t vehicle_id = 0;
    // There is no initializer here, so the value before reading is whatever the default
    // constructor of vx_x32 gives.
    vx_x32 value;
    // The flags close the body and start out false. A body that ends after flag_b, for example,
    // leaves flag_c, flag_d and flag_e false.
    bool flag_a = false;
    bool flag_b = false;
    bool flag_c = false;
    bool flag_d = false;
    bool flag_e = false;
};

// 42: a vehicle left the world.
class c_server_to_client_event_remove_vehicle final
    : public c_server_to_client_event_body<c_server_to_client_event_remove_vehicle, 42>
{
public:
    static constexpr const char* label = "remove_vehicle";
    auto fields() { return body_fields(vehicle_id); }

    // An id that was never read looks the same as a sent id of 0, so the member alone cannot tell
    // the two apart.
    std::uint32_t vehicle_id = 0;
};

// 43: a vehicle's full state.
class c_server_to_client_event_set_initial_vehicle_state final
    : public c_server_to_client_event_body<c_server_to_client_event_set_initial_vehicle_state, 43>
{
public:
    static constexpr const char* label = "set_initial_vehicle_state";
    // The id goes ahead of the bytes, so the vehicle is known before its state is reached.
    auto fields() { return body_fields(vehicle_id, state); }

    std::uint32_t vehicle_id = 0;
    // Raw bytes as far as this class is concerned; their layout is a matter between the code that
    // fills them and the code that unpacks them.
    vx_array<std::uint8_t> state;
};

// 44: a change to a vehicle's state.
class c_server_to_client_event_delta_update_vehicle_state final
    : public c_server_to_client_event_body<c_server_to_client_event_delta_update_vehicle_state, 44>
{
public:
    static constexpr const char* label = "delta_update_vehicle_state";
    // The member types match those of kinds 43 and 45, so nothing in the body tells a delta from a
    // full state or a physics state. Only the type id does.
    auto fields() { return body_fields(vehicle_id, delta); }

    std::uint32_t vehicle_id = 0;
    vx_array<std::uint8_t> delta;
};

// 45: a vehicle's physics state.
class c_server_to_client_event_sync_vehicle_physics final
    : public c_server_to_client_event_body<c_server_to_client_event_sync_vehicle_physics, 45>
{
public:
    static constexpr const char* label = "sync_vehicle_physics";
    auto fields() { return body_fields(vehicle_id, physics_state); }

    std::uint32_t vehicle_id = 0;
    vx_array<std::uint8_t> physics_state;
};

// 46: two vehicles connect.
class c_server_to_client_event_create_connection final
    : public c_server_to_client_event_body<c_server_to_client_event_create_connection, 46>
{
public:
    static constexpr const char* label = "create_connection";
    // Each id is followed by its own voxel, one end of the connection at a time. Grouping the two
    // ids together would change the wire order even though the members stay the same.
    auto fields() { return body_fields(vehicle_id_a, voxel_a, vehicle_id_b, voxel_b); }

    std::uint32_t vehicle_id_a = 0;
    vx_vec3i voxel_a;
    std::uint32_t vehicle_id_b = 0;
    vx_vec3i voxel_b;
};

// 47: a vehicle connection breaks.
class c_server_to_client_event_destroy_connection final
    : public c_server_to_client_event_body<c_server_to_client_event_destroy_connection, 47>
{
public:
    static constexpr const char* label = "destroy_connection";
    // Names a single end, unlike kind 46 which names both, so the other vehicle has to be found
    // from the connection that is already known.
    auto fields() { return body_fields(vehicle_id, voxel); }

    std::uint32_t vehicle_id = 0;
    vx_vec3i voxel;
};

// 48: a train connector changes.
class c_server_to_client_event_set_train_connector_state final
    : public c_server_to_client_event_body<c_server_to_client_event_set_train_connector_state, 48>
{
public:
    static constexpr const char* label = "set_train_connector_state";
    // value_pair is passed as one argument but takes two places on the wire, ahead of value and
    // state.
    auto fields() { return body_fields(vehicle_id, voxel, position, value_pair, value, state); }

    std::uint32_t vehicle_id = 0;
    vx_vec3i voxel;
    vx_vec3d position;
    // Two values, each sent on its own.
    std::array<vx_x32, 2> value_pair{};
    vx_x32 value;
    bool state = false;
};

// 49: a force on a vehicle body.
class c_server_to_client_event_handle_force final
    : public c_server_to_client_event_body<c_server_to_client_event_handle_force, 49>
{
public:
    static constexpr const char* label = "handle_force";
    // body_index picks one body within the vehicle, so both numbers are needed to find the target.
    // impulse and point are vx_vec3, not the vx_vec3d used for the positions in this header.
    auto fields() { return body_fields(vehicle_id, body_index, impulse, point); }

    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    vx_vec3 impulse;
    vx_vec3 point;
};

// 50: a contact on a vehicle body.
class c_server_to_client_event_add_vehicle_physics_contact final
    : public c_server_to_client_event_body<c_server_to_client_event_add_vehicle_physics_contact, 50>
{
public:
    static constexpr const char* label = "add_vehicle_physics_contact";
    auto fields()
    {
        // vehicle_id comes second here, after value_a, while most vehicle events start with it.
        // Both are 32-bit unsigned, so swapping them would still compile and quietly send each in
        // the other's place.
        return body_fields(value_a, vehicle_id, body_index, vector_a, vector_b, amount, flag, value_b);
    }

    std::uint32_t value_a = 0;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    vx_vec3 vector_a;
    vx_vec3 vector_b;
    float amount = 0.0f;
    bool flag = false;
    float value_b = 0.0f;
};

// 51: fuel is bought from a vehicle.
class c_server_to_client_event_purchase_fuel_from_vehicle final
    : public c_server_to_client_event_body<c_server_to_client_event_purchase_fuel_from_vehicle, 51>
{
public:
    static constexpr const char* label = "purchase_fuel_from_vehicle";
    // amount is a float standing between 32-bit integers, so the arguments cannot be grouped by
    // type without changing the body.
    auto fields() { return body_fields(value_a, value_b, value_c, amount, value_d, value_e, position); }

    std::uint32_t value_a = 0;
    std::uint32_t value_b = 0;
    std::uint32_t value_c = 0;
    float amount = 0.0f;
    std::uint32_t value_d = 0;
    std::uint32_t value_e = 0;
    vx_vec3d position;
};

// 52: a vehicle on the map.
class c_server_to_client_event_add_map_vehicle final
    : public c_server_to_client_event_body<c_server_to_client_event_add_map_vehicle, 52>
{
public:
    static constexpr const char* label = "add_map_vehicle";
    // The rotation is already a quaternion, so position and rotation are listed directly and no
    // as_transform is needed. kind starts at 0, which is neither of its two listed values, so an
    // unread kind stands apart from both.
    auto fields() { return body_fields(vehicle_id, position, rotation, kind, flag); }

    std::uint32_t vehicle_id = 0;
    vx_vec3d position;
    vx_quat rotation;
    // 1 or 2.
    std::uint8_t kind = 0;
    bool flag = false;
};

// 53: a vehicle leaves the map.
class c_server_to_client_event_remove_map_vehicle final
    : public c_server_to_client_event_body<c_server_to_client_event_remove_map_vehicle, 53>
{
public:
    static constexpr const char* label = "remove_map_vehicle";
    auto fields() { return body_fields(vehicle_id); }

    std::uint32_t vehicle_id = 0;
};

// 54: a map vehicle moves.
class c_server_to_client_event_update_map_vehicle final
    : public c_server_to_client_event_body<c_server_to_client_event_update_map_vehicle, 54>
{
public:
    static constexpr const char* label = "update_map_vehicle";
    // Carries only the pose. A change of kind or flag cannot be sent this way, because those exist
    // only in kind 52.
    auto fields() { return body_fields(vehicle_id, position, rotation); }

    std::uint32_t vehicle_id = 0;
    vx_vec3d position;
    vx_quat rotation;
};

// 55: an object on the map.
class c_server_to_client_event_add_map_object final
    : public c_server_to_client_event_body<c_server_to_client_event_add_map_object, 55>
{
public:
    static constexpr const char* label = "add_map_object";
    auto fields()
    {
        // Neighbours of the same type, such as position_a and position_b or text_a and text_b, can
        // be swapped without a compile error, so check this order against the other end when
        // editing.
        return body_fields(value_a, value_b, position_a, position_b, value_c, value_d, text_a, text_b,
                           value_e, value_f, value_g);
    }

    std::uint32_t value_a = 0;
    std::uint32_t value_b = 0;
    vx_vec3d position_a;
    vx_vec3d position_b;
    vx_x32 value_c;
    vx_x32 value_d;
    vx_string text_a;
    vx_string text_b;
    // Starts at 1, not 0, so a body that stops before this field leaves 1.0 here.
    float value_e = 1.0f;
    std::uint32_t value_f = 0;
    // Signed so that it can hold -1, its value when the body ends early. As an unsigned 32-bit
    // member the same default would become 4294967295.
    std::int32_t value_g = -1;
};

// 56: an object leaves the map.
class c_server_to_client_event_remove_map_object final
    : public c_server_to_client_event_body<c_server_to_client_event_remove_map_object, 56>
{
public:
    static constexpr const char* label = "remove_map_object";
    auto fields() { return body_fields(map_object_id); }

    std::uint32_t map_object_id = 0;
};

// 57: a line on the map.
class c_server_to_client_event_add_map_line final
    : public c_server_to_client_event_body<c_server_to_client_event_add_map_line, 57>
{
public:
    static constexpr const char* label = "";
    auto fields() { return body_fields(position_a, position_b, value_a, value_b, value_c); }

    vx_vec3d position_a;
    vx_vec3d position_b;
    float value_a = 1.0f;
    vx_x32 value_b;
    // The same signed -1 default as value_g of kind 55, again in the last field of the body.
    std::int32_t value_c = -1;
};

// 58: a line leaves the map.
class c_server_to_client_event_remove_map_line final
    : public c_server_to_client_event_body<c_server_to_client_event_remove_map_line, 58>
{
public:
    static constexpr const char* label = "";
    auto fields() { return body_fields(map_line_id); }

    std::uint32_t map_line_id = 0;
};

// 59: every tree state.
class c_server_to_client_event_load_tree_states final
    : public c_server_to_client_event_body<c_server_to_client_event_load_tree_states, 59>
{
public:
    static constexpr const char* label = "load_tree_states";
    auto fields() { return body_fields(tree_states); }

    // One block for the whole set. There is no count or tree id beside it, so any such detail has
    // to be inside the bytes.
    vx_array<std::uint8_t> tree_states;
};

// 60: a tree of a tile group.
class c_server_to_client_event_update_tree final
    : public c_server_to_client_event_body<c_server_to_client_event_update_tree, 60>
{
public:
    static constexpr const char* label = "update_tree";
    // All five fields are listed whatever the action is, so the body has one shape. With action 2,
    // for example, tree_state is the field that matters, yet dynamic_id is still sent; the
    // receiver must look at action before using either.
    auto fields() { return body_fields(action, tile_group, tree_index, dynamic_id, tree_state); }

    // 0 makes the tree dynamic with dynamic_id; 1 to 3 set tree_state for that kind.
    std::uint32_t action = 0;
    // The tile group key.
    std::uint64_t tile_group = 0;
    std::uint32_t tree_index = 0;
    // Kind 61 uses this id to address trees, so an id given here with action 0 is the one later
    // changes refer to.
    std::uint32_t dynamic_id = 0;
    std::uint16_t tree_state = 0;
};

// 61: every dynamic tree with one id.
class c_server_to_client_event_update_tree_dynamic final
    : public c_server_to_client_event_body<c_server_to_client_event_update_tree_dynamic, 61>
{
public:
    static constexpr const char* label = "update_tree_dynamic";
    // There is no tile_group or tree_index: dynamic_id alone selects the trees, and one event can
    // therefore reach several of them.
    auto fields() { return body_fields(kind, dynamic_id, tree_state); }

    std::uint32_t kind = 0;
    std::uint32_t dynamic_id = 0;
    std::uint16_t tree_state = 0;
};

// 62: the environment, one archive image per owner.
class c_server_to_client_event_load_env_state final
    : public c_server_to_client_event_body<c_server_to_client_event_load_env_state, 62>
{
public:
    static constexpr const char* label = "load_env_state";
    auto fields()
    {
        // All six arguments have the same type, so a swapped pair compiles but delivers one
        // owner's image to another. A new owner's image belongs at the end, since inserting it
        // earlier shifts those after it.
        return body_fields(layers_state, ropes_state, birds_state, volcanoes_state, scene_state,
                           oil_map_state);
    }

    vx_array<std::uint8_t> layers_state;
    vx_array<std::uint8_t> ropes_state;
    vx_array<std::uint8_t> birds_state;
    vx_array<std::uint8_t> volcanoes_state;
    vx_array<std::uint8_t> scene_state;
    vx_array<std::uint8_t> oil_map_state;
};

// 63: every oil spill.
class c_server_to_client_event_load_oil_spill_states final
    : public c_server_to_client_event_body<c_server_to_client_event_load_oil_spill_states, 63>
{
public:
    static constexpr const char* label = "load_oil_spill_states";
    auto fields() { return body_fields(oil_spill_states); }

    vx_array<std::uint8_t> oil_spill_states;
};

// 64: the island tiles.
class c_server_to_client_event_initialise_island_positions final
    : public c_server_to_client_event_body<c_server_to_client_event_initialise_island_positions, 64>
{
public:
    static constexpr const char* label = "initialise_island_positions";
    // The entries go through as_island_positions, so their wire form is set by that adapter and
    // not by listing the array directly as kind 69 does.
    auto fields() { return body_fields(as_island_positions(islands)); }

    vx_ring_array<c_island_position_entry> islands;
};

// 65: a tile and its file.
class c_server_to_client_event_init_tile final
    : public c_server_to_client_event_body<c_server_to_client_event_init_tile, 65>
{
public:
    static constexpr const char* label = "init_tile";
    // Tile coordinates are signed, so tiles on the negative side of either axis can be named, such
    // as x = -3, z = 5. x goes before z in each tile event here.
    auto fields() { return body_fields(tile_x, tile_z, file_name, flag); }

    std::int32_t tile_x = 0;
    std::int32_t tile_z = 0;
    vx_string file_name;
    bool flag = false;
};

// 66: a tile is added.
class c_server_to_client_event_add_tile final
    : public c_server_to_client_event_body<c_server_to_client_event_add_tile, 66>
{
public:
    static constexpr const char* label = "add_tile";
    // Carries no file name, unlike kind 65, so the tile's file cannot be learned from this event.
    auto fields() { return body_fields(tile_x, tile_z, flag); }

    std::int32_t tile_x = 0;
    std::int32_t tile_z = 0;
    bool flag = false;
};

// 67: a tile is removed.
class c_server_to_client_event_remove_tile final
    : public c_server_to_client_event_body<c_server_to_client_event_remove_tile, 67>
{
public:
    static constexpr const char* label = "remove_tile";
    auto fields() { return body_fields(tile_x, tile_z); }

    std::int32_t tile_x = 0;
    std::int32_t tile_z = 0;
};

// 68: a tile's state.
class c_server_to_client_event_update_tile_state final
    : public c_server_to_client_event_body<c_server_to_client_event_update_tile_state, 68>
{
public:
    static constexpr const char* label = "update_tile_state";
    auto fields() { return body_fields(tile_x, tile_z, state); }

    std::int32_t tile_x = 0;
    std::int32_t tile_z = 0;
    vx_array<std::uint8_t> state;
};

// 69: the map islands and the tiles already revealed.
class c_server_to_client_event_initialise_map_data final
    : public c_server_to_client_event_body<c_server_to_client_event_initialise_map_data, 69>
{
public:
    static constexpr const char* label = "initialise_map_data";
    // Both arrays are passed without an adapter, so their wire form depends on the entry types.
    // islands comes first, and revealed_tiles can only be reached after it has been read in full.
    auto fields() { return body_fields(islands, revealed_tiles); }

    vx_ring_array<c_map_island_entry> islands;
    vx_ring_array<c_revealed_tile_entry> revealed_tiles;
};

// 70: a tile is revealed.
class c_server_to_client_event_reveal_tile final
    : public c_server_to_client_event_body<c_server_to_client_event_reveal_tile, 70>
{
public:
    static constexpr const char* label = "reveal_tile";
    // Kinds 67 and 71 have the same two fields, so the type id alone decides whether a tile is
    // removed, revealed or bought.
    auto fields() { return body_fields(tile_x, tile_z); }

    std::int32_t tile_x = 0;
    std::int32_t tile_z = 0;
};

// 71: an island is bought.
class c_server_to_client_event_purchase_island final
    : public c_server_to_client_event_body<c_server_to_client_event_purchase_island, 71>
{
public:
    static constexpr const char* label = "purchase_island";
    auto fields() { return body_fields(tile_x, tile_z); }

    std::int32_t tile_x = 0;
    std::int32_t tile_z = 0;
};

// 72: map labels.
class c_server_to_client_event_set_map_label final
    : public c_server_to_client_event_body<c_server_to_client_event_set_map_label, 72>
{
public:
    static constexpr const char* label = "set_map_label";
    auto fields() { return body_fields(as_map_labels(labels)); }

    // Several labels fit in one event, but kind 73 takes a single id. Removing three labels
    // therefore takes three events.
    vx_ring_array<map_label_record> labels;
};

// 73: a map label is removed.
class c_server_to_client_event_remove_map_label final
    : public c_server_to_client_event_body<c_server_to_client_event_remove_map_label, 73>
{
public:
    static constexpr const char* label = "";
    auto fields() { return body_fields(map_label_id); }

    std::uint32_t map_label_id = 0;
};

// 74: an object enters the world.
class c_server_to_client_event_add_object final
    : public c_server_to_client_event_body<c_server_to_client_event_add_object, 74>
{
public:
    static constexpr const char* label = "add_object";
    auto fields() { return body_fields(object_id, object_data); }

    std::uint32_t object_id = 0;
    vx_array<std::uint8_t> object_data;
};

// 75: an object changes.
class c_server_to_client_event_update_object final
    : public c_server_to_client_event_body<c_server_to_client_event_update_object, 75>
{
public:
    static constexpr const char* label = "update_object";
    // Has the same shape as kinds 74 and 77. The bytes do not say here whether they are a whole
    // object, a change or physics state, so they must be unpacked according to the type id.
    auto fields() { return body_fields(object_id, update_data); }

    std::uint32_t object_id = 0;
    vx_array<std::uint8_t> update_data;
};

// 76: an object leaves the world.
class c_server_to_client_event_remove_object final
    : public c_server_to_client_event_body<c_server_to_client_event_remove_object, 76>
{
public:
    static constexpr const char* label = "remove_object";
    auto fields() { return body_fields(object_id); }

    std::uint32_t object_id = 0;
};

// 77: an object's physics state.
class c_server_to_client_event_sync_object_physics final
    : public c_server_to_client_event_body<c_server_to_client_event_sync_object_physics, 77>
{
public:
    static constexpr const char* label = "sync_object_physics";
    auto fields() { return body_fields(object_id, physics_state); }

    std::uint32_t object_id = 0;
    vx_array<std::uint8_t> physics_state;
};

// 78: a flare is lit or put out.
class c_server_to_client_event_set_flare_lit final
    : public c_server_to_client_event_body<c_server_to_client_event_set_flare_lit, 78>
{
public:
    static constexpr const char* label = "set_flare_lit";
    // Sends the resulting state, not a toggle, so applying the same event twice ends in the same
    // place as applying it once.
    auto fields() { return body_fields(object_id, is_lit); }

    std::uint32_t object_id = 0;
    bool is_lit = false;
};

// 79: a fire is lit or put out.
class c_server_to_client_event_set_fire_lit final
    : public c_server_to_client_event_body<c_server_to_client_event_set_fire_lit, 79>
{
public:
    static constexpr const char* label = "set_fire_lit";
    auto fields() { return body_fields(object_id, is_lit); }

    std::uint32_t object_id = 0;
    bool is_lit = false;
};

// 80: a fire explodes.
class c_server_to_client_event_set_fire_explode final
    : public c_server_to_client_event_body<c_server_to_client_event_set_fire_explode, 80>
{
public:
    static constexpr const char* label = "set_fire_explode";
    auto fields() { return body_fields(object_id); }

    std::uint32_t object_id = 0;
};

// 81: a fire's size.
class c_server_to_client_event_sync_fire_magnitude final
    : public c_server_to_client_event_body<c_server_to_client_event_sync_fire_magnitude, 81>
{
public:
    static constexpr const char* label = "sync_fire_magnitude";
    // Repeats the lit state that kind 79 also carries, so a size update can change whether the
    // fire burns. A body that ends after magnitude leaves is_lit false.
    auto fields() { return body_fields(object_id, magnitude, is_lit); }

    std::uint32_t object_id = 0;
    float magnitude = 0.0f;
    bool is_lit = false;
};

// 82: a peer's character moves at once.
class c_server_to_client_event_teleport_player final
    : public c_server_to_client_event_body<c_server_to_client_event_teleport_player, 82>
{
public:
    static constexpr const char* label = "teleport_player";
    auto fields() { return body_fields(peer_id, position, flag); }

    // Peer ids are 16 bits wide, up to 65535, while object and vehicle ids here use 32. Widening
    // this one would change the body.
    std::uint16_t peer_id = 0;
    vx_vec3d position;
    bool flag = false;
};

// 83: an object moves at once.
class c_server_to_client_event_teleport_dynamic_object final
    : public c_server_to_client_event_body<c_server_to_client_event_teleport_dynamic_object, 83>
{
public:
    // The label is shorter than the class name, which says dynamic_object, so a search for one
    // does not find the other.
    static constexpr const char* label = "teleport_object";
    auto fields() { return body_fields(object_id, position, flag); }

    std::uint32_t object_id = 0;
    vx_vec3d position;
    bool flag = false;
};

// 84: the world clock.
class c_server_to_client_event_set_time_of_day final
    : public c_server_to_client_event_body<c_server_to_client_event_set_time_of_day, 84>
{
public:
    static constexpr const char* label = "set_time_of_day";
    // The smaller unit goes first: 14:30 is sent as value_a = 30, then value_b = 14. Left at their
    // defaults the two read as midnight. No range is checked here.
    auto fields() { return body_fields(value_a, value_b); }

    // Minute.
    std::uint32_t value_a = 0;
    // Hour.
    std::uint32_t value_b = 0;
};

// 85: the world date.
class c_server_to_client_event_set_game_date final
    : public c_server_to_client_event_body<c_server_to_client_event_set_game_date, 85>
{
public:
    static constexpr const char* label = "set_game_date";
    // Day, month, year: 25 March 2024 is sent as 25, 3, 2024. All three are plain 32-bit integers,
    // so a swapped day and month would still compile. The zero defaults are not a real day or
    // month, so an unread date can be recognised.
    auto fields() { return body_fields(value_a, value_b, value_c); }

    // Day.
    std::uint32_t value_a = 0;
    // Month.
    std::uint32_t value_b = 0;
    // Year.
    std::uint32_t value_c = 0;
};

// 86: whether the clock steps.
class c_server_to_client_event_set_time_of_day_stepping final
    : public c_server_to_client_event_body<c_server_to_client_event_set_time_of_day_stepping, 86>
{
public:
    static constexpr const char* label = "set_time_of_day_stepping";
    auto fields() { return body_fields(stepping); }

    // Starts false, so an event whose body is empty means the clock does not step.
    bool stepping = false;
};
