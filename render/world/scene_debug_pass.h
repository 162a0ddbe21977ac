#pragma once
// The world's developer layers over the frame: the scene's debug drawing through the platform's
// immediate lines, seen with the view's camera from its position.

#include <cstdint>

class c_scene;
class vx_camera;
class vx_platform_api;

void draw_scene_debug(c_scene& scene, vx_platform_api& platform, const vx_camera& camera,
                      std::uint32_t view_flags, std::uint32_t component_flags);
