#pragma once
// c_scene_object_tile_marker: a marker of a tile ("tile_markers"): a point with a purpose (fast
// travel, vista ends, a named position, loot, an NPC spot, a vehicle spawn, a map label, a fuel
// trade) and the few values its kind needs.

#include "world/objects/tile/c_scene_object_keyed.h"

#include <array>
#include <string_view>

// A numbered label of the developer panel's option lists.
struct tile_marker_label
{
    std::uint32_t value;
    std::string_view text;
};

class c_scene_object_tile_marker final : public c_scene_object
{
public:
    static constexpr std::uint32_t kind_loot = 9;
    static constexpr std::uint32_t kind_fuel_purchase = 14;
    static constexpr std::uint32_t fluid_diesel = 1;

    static constexpr std::array<tile_marker_label, 9> kind_labels{{
        {5, "fast travel"},
        {6, "vista from"},
        {7, "vista to"},
        {8, "position"},
        {9, "Loot"},
        {11, "NPC"},
        {12, "vehicle spawn"},
        {13, "map label"},
        {14, "fuel purchase"},
    }};
    static constexpr std::array<tile_marker_label, 13> icon_labels{{
        {0, "None"},
        {1, "Cross"},
        {2, "Wreckage"},
        {3, "Terminal"},
        {4, "Military"},
        {5, "Heritage"},
        {6, "Oil Rig"},
        {7, "Industrial"},
        {8, "Hospital"},
        {9, "Science"},
        {10, "Airport"},
        {11, "Coastguard"},
        {12, "Lighthouse"},
    }};
    static constexpr std::array<tile_marker_label, 2> loot_labels{
        {{0, "crate floating"}, {1, "chest sinking"}}};
    static constexpr std::array<tile_marker_label, 3> fluid_labels{
        {{1, "Diesel"}, {2, "Jet Fuel"}, {5, "Crude Oil"}}};

    // The kind's label, empty for a value the panel does not offer.
    [[nodiscard]] static std::string_view kind_label(std::uint32_t kind);
    [[nodiscard]] static std::string_view icon_label(std::uint32_t icon);

    c_scene_object_tile_marker* as_tile_marker() override { return this; }

    // Base keys, then "marker_type" (first, so the keys after it see the kind just read),
    // "is_in_ocean", "string_data", "icon"; "loot_type" only for loot markers; "fluid_type"
    // (default Diesel) and "fluid_is_sell" only for fuel purchase markers. A key not bound for
    // the kind reads as its default.
    void sync_tile_xml(vx_xml_document& document, vx_xml_node* node) override;
    // The archive form: the same without the fuel fields, which only tile files carry.
    void serialise_xml(vx_archive& archive, vx_xml_node* node) override;

    std::uint32_t marker_type = 0;
    std::uint32_t loot_type = 0;
    // Constructed as a cross; an absent key reads as none.
    std::uint32_t icon = 1;
    bool is_in_ocean = false;
    vx_string string_data;
    std::uint32_t fluid_type = fluid_diesel;
    bool fluid_is_sell = false;
    // Not in the file; its use comes with the marker's runtime.
    float marker_scale = 0.75f;
};
