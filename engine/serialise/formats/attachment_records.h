#pragma once
// What a character or an object is attached to: a scene object, or a voxel of a vehicle body.
// Binary: an object attachment is 5 bytes, a vehicle attachment 21.

#include "engine/core/math/vx_vec_types.h"
#include "engine/serialise/vx_archive.h"

#include <cstdint>

struct c_object_attachment
{
    std::uint32_t scene_object_id = 0;
    bool is_attached = false;

    friend bool operator==(const c_object_attachment&, const c_object_attachment&) = default;
};

struct c_vehicle_attachment
{
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    // Voxel of that body.
    vx_vec3i voxel_position;
    bool is_attached = false;

    friend bool operator==(const c_vehicle_attachment&, const c_vehicle_attachment&) = default;
};

// "scene_object_id" (u32), "is_attached" (bool).
void serialise_object_attachment(c_object_attachment& record, vx_archive& archive, vx_xml_node* node);
// "vehicle_id", "body_index" (u32), "voxel_position" (child element "x", "y", "z"), "is_attached".
void serialise_vehicle_attachment(c_vehicle_attachment& record, vx_archive& archive, vx_xml_node* node);

// The record in a child element of this name, removed again when it ends empty.
void serialise_child_attachment_object(vx_archive& archive, vx_xml_node* parent, const char* name,
                                       c_object_attachment& record);
void serialise_child_attachment_vehicle(vx_archive& archive, vx_xml_node* parent, const char* name,
                                        c_vehicle_attachment& record);
