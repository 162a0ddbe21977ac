#pragma once
// Whether a ray that passes over ghosts and objects without contact response stops at an object,
// as ray_cast_all_solid decides: for the filters of ray_cast_first.

class vx_physics_scene_object;

// False for a ghost and for an object without contact response; true otherwise, and for null
// (a Bullet object without a scene object, such as a rope).
[[nodiscard]] bool vx_physics_is_solid(const vx_physics_scene_object* object);
