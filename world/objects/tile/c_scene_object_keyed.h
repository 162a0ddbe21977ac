#pragma once
// c_scene_object_keyed<C>: the base of the tile object classes. Its element of a tile file (and
// its archive record) holds the keys every scene object shares, then the keys of C's table
// (C::tile_keys()).
//
// The two members and every class's key table are compiled once, in c_scene_object_keyed.cpp, for
// the classes listed below: otherwise each file that makes or deletes one of these objects
// compiled the tables and the key walks of every class again.

#include "engine/core/vx_owned_ptr.h"
#include "engine/serialise/vx_binary_stream.h"
#include "world/objects/c_scene_object.h"
#include "world/objects/c_scene_object_container.h"
#include "world/objects/tile/tile_key.h"

template <typename C>
class c_scene_object_keyed : public c_scene_object
{
public:
    using c_scene_object::c_scene_object;

    void sync_tile_xml(vx_xml_document& document, vx_xml_node* node) override;
    void serialise_xml(vx_archive& archive, vx_xml_node* node) override;
};

// Every keyed class, here and in the explicit instantiations of c_scene_object_keyed.cpp.
class c_scene_object_dynamic_marker;
class c_scene_object_edit_grid;
class c_scene_object_fire;
class c_scene_object_interactable;
class c_scene_object_ladder;
class c_scene_object_light_omni;
class c_scene_object_light_spot;
class c_scene_object_light_tube;
class c_scene_object_logic_audio;
class c_scene_object_logic_light;
class c_scene_object_logic_multi_switch;
class c_scene_object_logic_rotation;
class c_scene_object_logic_two_pos;
class c_scene_object_mineral_rock;
class c_scene_object_perch;
class c_scene_object_physics_dynamic;
class c_scene_object_physics_mesh_static;
class c_scene_object_physics_static;
class c_scene_object_screen;
class c_scene_object_static_mesh;
class c_scene_object_tile_zone;
class c_scene_object_train_track;
class c_scene_object_volcano_marker;

extern template class c_scene_object_keyed<c_scene_object_dynamic_marker>;
extern template class c_scene_object_keyed<c_scene_object_edit_grid>;
extern template class c_scene_object_keyed<c_scene_object_fire>;
extern template class c_scene_object_keyed<c_scene_object_interactable>;
extern template class c_scene_object_keyed<c_scene_object_ladder>;
extern template class c_scene_object_keyed<c_scene_object_light_omni>;
extern template class c_scene_object_keyed<c_scene_object_light_spot>;
extern template class c_scene_object_keyed<c_scene_object_light_tube>;
extern template class c_scene_object_keyed<c_scene_object_logic_audio>;
extern template class c_scene_object_keyed<c_scene_object_logic_light>;
extern template class c_scene_object_keyed<c_scene_object_logic_multi_switch>;
extern template class c_scene_object_keyed<c_scene_object_logic_rotation>;
extern template class c_scene_object_keyed<c_scene_object_logic_two_pos>;
extern template class c_scene_object_keyed<c_scene_object_mineral_rock>;
extern template class c_scene_object_keyed<c_scene_object_perch>;
extern template class c_scene_object_keyed<c_scene_object_physics_dynamic>;
extern template class c_scene_object_keyed<c_scene_object_physics_mesh_static>;
extern template class c_scene_object_keyed<c_scene_object_physics_static>;
extern template class c_scene_object_keyed<c_scene_object_screen>;
extern template class c_scene_object_keyed<c_scene_object_static_mesh>;
extern template class c_scene_object_keyed<c_scene_object_tile_zone>;
extern template class c_scene_object_keyed<c_scene_object_train_track>;
extern template class c_scene_object_keyed<c_scene_object_volcano_marker>;
