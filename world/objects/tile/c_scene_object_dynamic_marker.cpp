/*
 * Keeps one fixed table that pairs item values with labels, handed out whole as a span or searched
 * by value for a single label.
 */
#include "world/objects/tile/c_scene_object_dynamic_marker.h"

// The array is static so that the span outlives the call. Rows stand in display order, not by
// value: 32 sits between 11 and 13, and 12 and 24 have no row, so an index is not an item value.
std::span<const dynamic_marker_item_kind> c_scene_object_dynamic_marker::item_kinds()
{
    static const dynamic_marker_item_kind kinds[] = {
        {4, "Ball"},
        {5, "TV"},
        {9, "Chair"},
        {10, "Food Trolley"},
        {11, "Med Trolley"},
        {32, "Tool Trolley"},
        {13, "Office Chair"},
        {14, "Book"},
        {23, "Book 2"},
        {15, "Bottle"},
        {16, "Frying Pan"},
        {17, "Mug"},
        {18, "Saucepan"},
        {19, "Office Stool"},
        {20, "Telescope"},
        {21, "Log"},
        {22, "Bin"},
        {25, "Blue Barrel"},
        {26, "Buoyancy Ring"},
        {27, "Container"},
        {28, "Gas Canister"},
        {29, "Pallet"},
        {30, "Storage Bin"},
        {31, "Extinguisher"},
        {33, "Cafetiere"},
        {34, "Tools Drawer"},
        {35, "Glass"},
        {36, "Microwave"},
        {37, "Plate"},
        {38, "Closed Box"},
        {39, "Open Box"},
        {40, "Desk Lamp"},
        {41, "Eraser Board"},
        {42, "Folder"},
        {43, "Funnel"},
        {44, "Lamp"},
        {45, "Microscope"},
        {46, "Notebook"},
        {47, "Marker Pen"},
        {48, "Pencil"},
        {49, "Scales"},
        {50, "Science Beaker"},
        {51, "Science Cylinder"},
        {52, "Science Flask"},
        {53, "Tub 1"},
        {54, "Tub 2"},
        {55, "File stack"},
        {56, "Toxic Barrel"},
        {57, "Flare"},
        {69, "Coal"},
        {71, "Glowstick"},
    };
    return kinds;
}

// Searches row by row because the table is unsorted and has gaps. 23 gives "Book 2"; 0, which
// item_type starts with, has no row and gives null, so test the result before using it as text.
const char* c_scene_object_dynamic_marker::item_label(std::int32_t value)
{
    for (const dynamic_marker_item_kind& kind : item_kinds())
    {
        if (kind.value == value)
            return kind.label;
    }
    return nullptr;
}
