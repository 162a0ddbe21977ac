#pragma once
// c_scene_object_train_track: a piece of railway of a tile ("train_tracks"). Its links name the
// pieces of the same tile it joins, by their id; resolve_links points them at those pieces and
// drops the links whose piece is missing, remove_track takes a piece out with every link to it.

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "world/objects/tile/c_scene_object_keyed.h"

class c_scene_object_train_track;

// A link to a joined piece: the piece (null until resolved) and its id.
struct train_track_link
{
    c_scene_object_train_track* track = nullptr;
    vx_string id;
};

// A tile's pieces, in file order.
using train_track_list = vx_ring_array<vx_owned_ptr<c_scene_object_train_track>>;

class c_scene_object_train_track final : public c_scene_object_keyed<c_scene_object_train_track>
{
public:
    c_scene_object_train_track* as_train_track() override { return this; }

    // The base keys, then "links" with one "link" ("id") per link. Reading appends.
    void sync_tile_xml(vx_xml_document& document, vx_xml_node* node) override;
    // The base, then the links: XML as in the tile file; binary a u16 count and each id as a
    // length-prefixed text (reading empties the list first and stops where the stream ends).
    void serialise_xml(vx_archive& archive, vx_xml_node* node) override;

    static std::span<const tile_key<c_scene_object_train_track>> tile_keys() { return {}; }

    // 1. Every id shared with a later piece is renamed "duplicate_<n>" (n from the update thread's
    //    generator, 1000 to 59999), so the last of the pieces sharing an id keeps it.
    // 2. Each link points at the last piece of that id; a link naming no piece is removed, the
    //    later links keeping their order.
    // Hashed: the same renames, in the same order of draws, and the same links as the plain rule.
    static void resolve_links(train_track_list& tracks);
    // The rule as written, comparing every pair (quadratic); kept as the reference of the hashed
    // form.
    static void resolve_links_plain(train_track_list& tracks);

    // Removes every link to the piece from every piece of the list (their other links keep their
    // order), deletes it and moves the list's last entry into its place. False when the piece is
    // not in the list.
    static bool remove_track(train_track_list& tracks, const c_scene_object_train_track* track);

    // The text of a renamed id: "duplicate_" and (n mod 59000) + 1000.
    [[nodiscard]] static vx_string duplicate_id(std::uint32_t n);

    vx_ring_array<train_track_link> links;
    // Not in the file: the piece's node in the world's rail graph, set when the tile is added.
    std::uint32_t node_index = 0;
};
