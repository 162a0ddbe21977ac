#pragma once
// c_scene_object_construction_info: the base of records that hold what is needed to build a scene
// object again; destroyed through the base.

class c_scene_object_construction_info
{
public:
    c_scene_object_construction_info() = default;
    c_scene_object_construction_info(const c_scene_object_construction_info&) = default;
    c_scene_object_construction_info& operator=(const c_scene_object_construction_info&) = default;
    virtual ~c_scene_object_construction_info() = default;
};
