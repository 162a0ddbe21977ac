#pragma once
// c_scene_object_keyed<C>: the base of the tile object classes. Its element of a tile file (and
// its archive record) holds the keys every scene object shares, then the keys of C's table
// (C::tile_keys()).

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

    void sync_tile_xml(vx_xml_document& document, vx_xml_node* node) override
    {
        sync_base_xml(document, node);
        tile_sync_keys<C>(document, node, static_cast<C&>(*this), C::tile_keys());
    }
    void serialise_xml(vx_archive& archive, vx_xml_node* node) override
    {
        c_scene_object::serialise_xml(archive, node);
        tile_archive_keys<C>(archive, node, static_cast<C&>(*this), C::tile_keys());
    }
};
