#pragma once
// c_scene_object_container: a container that owns scene objects kind by kind (a tile definition,
// for one). Objects find their parents through it when their runtime is created.

#include <cstdint>
#include <string_view>

class c_scene_object;

class c_scene_object_container
{
public:
    // The first object, in the order of the container's lists, whose id equals `id` byte for
    // byte; null when none.
    [[nodiscard]] virtual c_scene_object* find_object(std::string_view id) = 0;
    // The object numbered `index`, or null.
    [[nodiscard]] virtual c_scene_object* find_object_by_id(std::int32_t index) = 0;
    // An object's parent link was refused because it would close a loop.
    virtual void on_parent_loop(c_scene_object&) {}

protected:
    c_scene_object_container() = default;
    ~c_scene_object_container() = default;
    c_scene_object_container(const c_scene_object_container&) = default;
    c_scene_object_container& operator=(const c_scene_object_container&) = default;
};

// What create_runtime is given of the platform; the dedicated server passes the file lock, and no
// resource manager, so no render mesh is loaded.
class vx_fair_mutex;
struct scene_platform_context
{
    vx_fair_mutex* file_lock = nullptr;
};
